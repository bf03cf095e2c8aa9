/*
 * Carries one HTTP download through the socket's events. onConnected sends the request and starts
 * the clock. onDataArrival feeds each read to the header reader until the header is whole, then
 * judges the status in takeHeader and writes every body piece at the session's BytesReceived
 * offset. Each failure goes through fail, which closes the socket, shows a message and calls the
 * failure handler. The reader's completion decides whether a read is header or body, so
 * prepareConnection must reset it before each connect.
 */
#include "HttpTransfer.h"

#include "EventLog.h"
#include "TextFormats.h"
#include "net/SocketControl.h"

#include <QFile>

namespace {

// Joined with CRLF line ends into one text for the message box.
const QString kNotFoundMessage = QStringList{
    QStringLiteral("The file requested was not found on the server!"),
    QString(),
    QStringLiteral("Possible Reasons:"),
    QStringLiteral("- File Does Not Exist On Server"),
    QStringLiteral("- URL Given Was Script And Data Returned Was Invalid"),
    QStringLiteral("- URL Entered Was Incorrect"),
    QStringLiteral("- Server Is Excessively Busy"),
    QString(),
    QStringLiteral("You may reattempt to download.  If its still failure then most likely invalid url."),
}.join(QStringLiteral("\r\n"));

} // namespace

HttpTransfer::HttpTransfer(DownloadSession &session, platform::net::SocketControl &socket, DownloadView &view,
                           DownloadPrompts &prompts, EventLog &log, FailureHandler onFailure, CloseHandler onClosed)
    : m_session(session)
    , m_socket(socket)
    , m_view(view)
    , m_prompts(prompts)
    , m_log(log)
    , m_onFailure(std::move(onFailure))
    , m_onClosed(std::move(onClosed))
{
}

void HttpTransfer::onConnected()
{
    try {
        m_socket.SendData(http::BuildRequest(m_session));
    } catch (const platform::net::SocketError &) {
        // The Close or Error event that follows reports the broken connection.
    }
    // The clock is set even when the send threw, so measureSpeed counts from the moment the
    // request went out.
    m_session.StartTime = sessionClock();
}

void HttpTransfer::onDataArrival()
{
    const QByteArray data = m_socket.GetData();
    if (!m_header.isComplete()) {
        switch (m_header.feed(data)) {
        case http::ResponseHeaderReader::Result::NeedMore:
            return;
        case http::ResponseHeaderReader::Result::Invalid:
            fail(QStringLiteral("The server did not send a valid HTTP response."), QStringLiteral("Download Failed"),
                 DownloadPrompts::Icon::Error);
            return;
        case http::ResponseHeaderReader::Result::Complete:
            if (!takeHeader())
                return;
            // The bytes of this read that came after the header are the first body data; they go
            // through writeBody like any later read.
            m_session.ReceiveBuffer = m_header.takeBody();
            break;
        }
    } else {
        // Once the header is whole, every read is body data as it stands.
        m_session.ReceiveBuffer = data;
    }
    if (writeBody())
        measureSpeed();
}

bool HttpTransfer::takeHeader()
{
    const int status = m_header.statusCode();
    // A resume needs exactly 206; a 200 would carry the file from its first byte, while the
    // session writes from ResumeOffset on. This is checked before the 404 test, so a resumed 404
    // reports no resuming support.
    if (m_session.ResumeMode && status != 206) {
        fail(QStringLiteral("Server did not accept resuming."), QStringLiteral("No Resuming Support"),
             DownloadPrompts::Icon::Error);
        return false;
    }
    if (status == 404) {
        fail(kNotFoundMessage, QStringLiteral("File Not Found"), DownloadPrompts::Icon::None);
        return false;
    }
    // Interim 1xx answers were passed over by the reader; any other status outside 2xx, redirects
    // included, ends the transfer with the server's status line shown.
    if (status < 200 || status > 299) {
        fail(QStringLiteral("The server refused the download:\r\n%1").arg(m_header.statusLine()),
             QStringLiteral("Download Failed"), DownloadPrompts::Icon::Error);
        return false;
    }

    m_session.ResponseHeader += QString::fromLatin1(m_header.header());
    bool ok = false;
    const qint64 length = http::HeaderValue(m_session.ResponseHeader, QStringLiteral("Content-Length:"))
                              .value_or(QString())
                              .trimmed()
                              .toLongLong(&ok);
    // A missing, unparsable, zero or negative Content-Length leaves the total unknown (0).
    // Example: resume at offset 1000 with Content-Length 500 gives BytesReceived 1000 and
    // TotalSize 1500.
    const qint64 bodySize = ok && length > 0 ? length : 0;
    if (m_session.ResumeMode) {
        m_session.BytesReceived = m_session.ResumeOffset;
        m_session.TotalSize = bodySize > 0 ? bodySize + m_session.ResumeOffset : 0;
    } else {
        m_session.TotalSize = bodySize;
    }
    m_log.replaceAll(m_session.ResponseHeader);
    return true;
}

bool HttpTransfer::writeBody()
{
    if (m_session.ReceiveBuffer.isEmpty())
        return true;
    // Opened and closed for every piece, never truncated: a resume writes into the file in place.
    QFile file(m_session.TargetFile);
    // ReadWrite opens without truncating. The && chain skips the seek and write after a failed
    // open, and errorString then names the step that failed. A short write also counts as failure.
    const bool written = file.open(QIODevice::ReadWrite) && file.seek(m_session.BytesReceived)
        && file.write(m_session.ReceiveBuffer) == m_session.ReceiveBuffer.size();
    const QString error = file.errorString();
    file.close();
    if (!written) {
        fail(QStringLiteral("Cannot write to \"%1\": %2").arg(m_session.TargetFile, error),
             QStringLiteral("Download Failed"), DownloadPrompts::Icon::Error);
        return false;
    }
    // Advanced only after a whole write, so the next piece lands right after this one.
    m_session.BytesReceived += m_session.ReceiveBuffer.size();
    return true;
}

void HttpTransfer::measureSpeed()
{
    // In a resume, only this connection's bytes count toward the speed: ResumeOffset 1000 and
    // BytesReceived 1500 give 500 bytes over the elapsed time.
    const qint64 counted = m_session.ResumeMode ? m_session.BytesReceived - m_session.ResumeOffset
                                                : m_session.BytesReceived;
    m_session.TransferSpeed = textformats::TransferSpeed(counted, sessionClock() - m_session.StartTime);
}

void HttpTransfer::onClosed()
{
    // Before a whole header, a close is a failure. After it, the close marks the end of the body
    // and goes to the close handler.
    if (!m_header.isComplete()) {
        fail(QStringLiteral("The server closed the connection without sending a response."),
             QStringLiteral("Download Failed"), DownloadPrompts::Icon::Error);
        return;
    }
    m_onClosed();
}

void HttpTransfer::onError(int number, const QString &description)
{
    fail(QStringLiteral("The connection to %1 failed: %2 (%3)").arg(m_session.ServerHost, description).arg(number),
         QStringLiteral("Connection Failed"), DownloadPrompts::Icon::Error);
}

void HttpTransfer::fail(const QString &message, const QString &title, DownloadPrompts::Icon icon)
{
    // Nothing more is read from this connection, whatever the message box lets through.
    m_socket.Close();
    m_prompts.showMessage(message, title, icon);
    m_onFailure(message);
}
