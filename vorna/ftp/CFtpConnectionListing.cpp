// The directory listing: LIST over a data connection, read into CFTPFiles.

#include "CFtpConnection.h"

#include "CFtpConnectionGuard.h"
#include "FtpListing.h"
#include "FtpReply.h"

using namespace platform::net;

bool CFtpConnection::ProcessLISTCommand()
{
    return guarded("ProcessLISTCommand", false, [this] {
        if (!sendCommand("LIST", QString()))
            return false;
        QByteArray reply;
        const auto finalReply = [&] {
            while (hasCompleteReply()) {
                const int code = GetReplyCode(m_replyBuffer);
                if (code != 150 && code != 125) {
                    reply = ftpreply::takeComplete(m_replyBuffer);
                    return true;
                }
                ftpreply::takeComplete(m_replyBuffer);
            }
            return false;
        };
        if (waitFor(finalReply, Watch::Control) == WaitResult::TimedOut)
            return false;
        const int code = GetReplyCode(reply);
        if (code == 226 || code == 250)
            return true;
        mapFailure(reply);
        return false;
    });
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
