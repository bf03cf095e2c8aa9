// The directory listing: LIST over a data connection, read into CFTPFiles.

#include "CFtpConnection.h"

#include "CFtpConnectionGuard.h"
#include "FtpListing.h"
#include "FtpReply.h"

using namespace platform::net;

bool CFtpConnection::ProcessLISTCommand()
{
    return guarded("ProcessLISTCommand", false, [this] { return runTransferCommand("LIST", QString(), {}); });
}

bool CFtpConnection::EnumFiles(CFTPFiles &oFiles)
{
    m_abandoned.reset();
    return listFiles(oFiles);
}

bool CFtpConnection::listFiles(CFTPFiles &oFiles)
{
    BusyScope busy(*this);
    if (!openDataConnection())
        return false;
    emit StateChanged(FTP_RETRIEVING_DIRECTORY_INFO);
    if (!ProcessLISTCommand())
        return false;
    if (waitFor([this] { return dataEnded(); }, Watch::None) != WaitResult::Ready
        && !m_lastServerResponse.startsWith("226"))
        return false;
    if (m_abandoned)
        return failAbandoned();
    oFiles = ftplisting::ParseListing(QString::fromUtf8(m_dataBuffer));
    emit StateChanged(FTP_DIRECTORY_INFO_COMPLETED);
    m_dataBuffer.clear();
    return true;
}
