// The directory listing: LIST over a data connection, read into CFTPFiles.

#include "CFtpConnection.h"

#include "CFtpConnectionGuard.h"
#include "FtpListing.h"
#include "FtpReply.h"

using namespace platform::net;

bool CFtpConnection::ProcessLISTCommand()
{
    return guarded("ProcessLISTCommand", false, [this] { return runTransferCommand("LIST", QString(), {}, {}); });
}

bool CFtpConnection::EnumFiles(CFTPFiles &oFiles)
{
    BusyScope busy(*this);
    if (!(m_passiveMode ? ProcessPASVCommand() : ProcessPORTCommand()))
        return false;
    emit StateChanged(FTP_RETRIEVING_DIRECTORY_INFO);
    if (!ProcessLISTCommand())
        return false;
    if (waitFor([this] { return dataEnded(); }, Watch::None) == WaitResult::TimedOut && !m_lastServerResponse.startsWith("226"))
        return false;
    oFiles = ftplisting::ParseListing(QString::fromUtf8(m_dataBuffer));
    emit StateChanged(FTP_DIRECTORY_INFO_COMPLETED);
    m_dataBuffer.clear();
    return true;
}
