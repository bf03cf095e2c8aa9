/*
 * Drives an FTP dialogue over two sockets: control carries commands and replies, data carries
 * transfers. Socket signals reach handlers that append reply bytes to m_replyBuffer and record
 * errors, while each public call sends a command and then turns the event loop in waitFor until a
 * complete reply, a time-out, an overlong reply or a socket error ends the wait. An error raised
 * inside a handler cannot be thrown through the event loop, so it is kept and rethrown by the next
 * wait. Failures mostly come back as false, with m_errorCode and m_errorDescription set; socket
 * errors that map to no FTP code escape as FtpError.
 */
#include "CFtpConnection.h"

#include "CFtpConnectionGuard.h"
#include "DoEvents2.h"
#include "FtpError.h"
#include "FtpReply.h"

using namespace platform::net;

CFtpConnection::CFtpConnection(QObject *parent)
    : QObject(parent)
{
    connect(&control(), &SocketControl::DataArrival, this, &CFtpConnection::onControlDataArrival);
    connect(&control(), &SocketControl::Error, this, &CFtpConnection::onControlError);
    connect(&data(), &SocketControl::ConnectionRequest, this, &CFtpConnection::onDataConnectionRequest);
    connect(&data(), &SocketControl::DataArrival, this, &CFtpConnection::onDataArrival);
    connect(&data(), &SocketControl::SendComplete, this, &CFtpConnection::onDataSendComplete);
    // The lambda passes on only the bytes sent and drops the signal's second count.
    connect(&data(), &SocketControl::SendProgress, this,
        [this](qint64 bytesSent, qint64) { onDataSendProgress(bytesSent); });
    connect(&data(), &SocketControl::Error, this, &CFtpConnection::onDataError);
}

CFtpConnection::~CFtpConnection()
{
    // The connection is broken while the handlers are still connected; only afterwards are the
    // signals cut, so no socket signal reaches an object being destroyed.
    BreakeConnection();
    m_sockets.disconnect(this);
    control().disconnect(this);
    data().disconnect(this);
    m_timeout.StopTimer();
}

void CFtpConnection::DoEvents2()
{
    ::DoEvents2();
}

QString CFtpConnection::GetLastServerResponse() const
{
    return QString::fromUtf8(m_lastServerResponse);
}

QString CFtpConnection::stateName(qint32 state)
{
    // Each name sits at the index of its state constant, so the list must follow the constants'
    // order.
    static const char *const names[] = {
        "FTP_CONNECTION_RESOLVING_HOST",
        "FTP_CONNECTION_HOST_RESOLVED",
        "FTP_CONNECTION_CONNECTED",
        "FTP_CONNECTION_AUTHENTICATION",
        "FTP_USER_LOGGED",
        "FTP_ESTABLISHING_DATA_CONNECTION",
        "FTP_DATA_CONNECTION_ESTABLISHED",
        "FTP_RETRIEVING_DIRECTORY_INFO",
        "FTP_DIRECTORY_INFO_COMPLETED",
        "FTP_TRANSFER_STARTING",
        "FTP_TRANSFER_COMLETED",
    };
    // Any number outside the known states gives an empty text.
    if (state < 0 || state > FTP_TRANSFER_COMLETED)
        return {};
    return QString::fromLatin1(names[state]);
}

void CFtpConnection::setTimeout(qint16 NewValue)
{
    m_timeoutValue = NewValue;
    m_timeout.setTimeoutValue(NewValue);
}

void CFtpConnection::setTransferMode(qint32 NewValue)
{
    // An unchanged mode sends no TYPE command, and a refused TYPE leaves the old mode recorded.
    if (NewValue == m_transferMode)
        return;
    BusyScope busy(*this);
    if (ProcessTYPECommand(NewValue))
        m_transferMode = NewValue;
}

// ---- errors -------------------------------------------------------------------------

void CFtpConnection::setError(qint32 code, const QString &description)
{
    m_errorCode = code;
    m_errorDescription = description;
}

bool CFtpConnection::MapSocketError(qint32 number, const QString &description)
{
    // The description is kept even when the socket error has no FTP code and false is returned.
    m_errorDescription = description;
    const qint32 code = ftperror::codeForSocketError(number);
    if (code < 0)
        return false;
    m_errorCode = code;
    return true;
}

void CFtpConnection::MapReplyCode(int code)
{
    QString description = m_errorDescription;
    // codeForReply may replace the description; a negative code leaves both the code and the
    // description as they were.
    const qint32 errorCode = ftperror::codeForReply(code, &description);
    if (errorCode < 0)
        return;
    m_errorCode = errorCode;
    m_errorDescription = description;
}

void CFtpConnection::mapFailure(const QByteArray &reply)
{
    const int code = GetReplyCode(reply);
    // A non-empty reply with no readable code is an invalid reply; an empty one goes on to
    // MapReplyCode with code 0.
    if (code == 0 && !reply.isEmpty()) {
        setError(
            ftperror::InvalidReply, tr("Invalid server reply: %1").arg(QString::fromUtf8(reply).trimmed()));
        return;
    }
    MapReplyCode(code);
}

void CFtpConnection::settleError(const char *procedure, const NumberedError &error)
{
    // A socket error with an FTP code becomes the stored error; any other error leaves as an
    // FtpError that names the failing procedure.
    if (MapSocketError(error.number(), error.description()))
        return;
    throw FtpError(ftperror::reraisedNumber(error.number()),
        QStringLiteral("CFtpConnection.") + QString::fromLatin1(procedure), error.description());
}

int CFtpConnection::LastReplyCode() const
{
    return ftpreply::code(m_lastServerResponse);
}

int CFtpConnection::GetReplyCode(const QByteArray &text) const
{
    return ftpreply::code(text);
}

void CFtpConnection::keepHandlerError(const FtpError &error)
{
    // Only the first error is kept, so later handler errors cannot hide the cause.
    if (!m_keptError)
        m_keptError = error;
}

void CFtpConnection::throwKeptError()
{
    if (!m_keptError)
        return;
    const FtpError error = *m_keptError;
    // The kept error is cleared before it is thrown, so it is thrown once.
    m_keptError.reset();
    throw error;
}

QString CFtpConnection::replyTooLongText()
{
    return tr("The server's reply grew past %1 KiB without ending; the connection was closed.")
        .arg(ftpreply::ReplyBuffer::kMaxReplySize / 1024);
}

// ---- waiting and the command exchange -----------------------------------------------

CFtpConnection::WaitResult CFtpConnection::waitFor(const std::function<bool()> &ready, Watch watch)
{
    // The time-out is stopped on every way out of the wait, a throw included.
    m_timeout.StartTimer();
    struct StopOnExit {
        CTimeout &timeout;
        ~StopOnExit() { timeout.StopTimer(); }
    } stop { m_timeout };
    // Each pass processes events, rethrows a kept handler error, then checks an overlong reply,
    // the time-out, readiness and finally the watched socket, in that order.
    for (;;) {
        DoEvents2();
        throwKeptError();
        // A wait nested inside this one (a command issued from a handler) stops the shared
        // timer when it ends; this wait must stay bounded all the same.
        if (!m_timeout.isRunning())
            m_timeout.StartTimer();
        if (m_replyTooLong) {
            setError(ftperror::InvalidReply, replyTooLongText());
            return WaitResult::Failed;
        }
        // Each chunk that arrives resets the timer, so this fires only after that long with no
        // incoming data.
        if (m_timeout.Timeout()) {
            m_errorCode = ftperror::TimedOut;
            return WaitResult::Failed;
        }
        if (ready())
            return WaitResult::Ready;
        // Under Watch::Control a closed control connection ends the wait with a throw; Watch::None
        // watches no socket, and Watch::Data only reports data-socket errors.
        if (watch == Watch::Control) {
            if (m_controlError) {
                const auto [number, text] = *m_controlError;
                m_controlError.reset();
                throw SocketError(number, text);
            }
            const short state = control().State();
            if (state != sckConnected)
                throw SocketError(sckNotConnected, tr("The control connection is closed."));
        } else if (watch == Watch::Data && m_dataError) {
            const auto [number, text] = *m_dataError;
            m_dataError.reset();
            throw SocketError(number, text);
        }
    }
}

bool CFtpConnection::hasCompleteReply() const
{
    return m_replyBuffer.hasComplete();
}

bool CFtpConnection::sendCommand(const QByteArray &verb, const QString &argument, const QByteArray &echo)
{
    const QByteArray encoded = argument.toUtf8();
    // The argument is checked after UTF-8 encoding, and a refused one is never sent.
    if (!ftpreply::isSafeArgument(encoded)) {
        setError(ftperror::InvalidArgument,
            tr("The argument of %1 holds a line break and was not sent.").arg(QString::fromLatin1(verb)));
        return false;
    }
    const QByteArray line = verb + encoded + "\r\n";
    control().SendData(line);
    // When echo is given it is reported in place of the line actually sent.
    emit ReplyMessage(QString::fromUtf8(echo.isEmpty() ? line : echo));
    return true;
}

CFtpConnection::Exchange CFtpConnection::exchange(
    const QByteArray &verb, const QString &argument, const QByteArray &echo)
{
    Exchange result;
    if (!sendCommand(verb, argument, echo))
        return result;
    // On a failed wait answered stays false and the error fields tell why.
    if (waitFor([this] { return hasCompleteReply(); }, Watch::Control) != WaitResult::Ready)
        return result;
    result.answered = true;
    result.reply = m_replyBuffer.takeComplete();
    return result;
}

// ---- the reply reader ---------------------------------------------------------------

void CFtpConnection::onControlDataArrival()
{
    QByteArray chunk;
    // A read in a bad socket state is retried, with an event pass between tries, for six attempts
    // in all before the chunk is dropped; any other error is kept for the next wait.
    for (int attempt = 0;; ++attempt) {
        try {
            chunk = control().GetData();
            break;
        } catch (const SocketError &error) {
            if (error.number() != sckBadState) {
                keepHandlerError(FtpError(error.number(), QString(), error.description()));
                return;
            }
            if (attempt == 5)
                return;
            DoEvents2();
        }
    }
    if (chunk.isEmpty())
        return;
    m_replyBuffer.append(chunk);
    // Only the latest chunk is kept here, not the whole reply.
    m_lastServerResponse = chunk;
    m_timeout.Reset();
    if (m_replyBuffer.overflowed()) {
        // A reply that never ends (one "220-" line after another) would keep every wait
        // alive and the buffer growing: the dialogue is beyond repair, so it ends here.
        m_replyBuffer.clear();
        m_replyTooLong = true;
        abortTransfer({ ftperror::InvalidReply, replyTooLongText() });
        control().Close();
    } else if (GetReplyCode(chunk) == 426) {
        if (m_downloading || m_uploading)
            abortTransfer(transferAborted());
        control().Close();
        m_busy = false;
    }
    // What the server said is reported for every chunk, including one that ended the dialogue.
    const QByteArray echo = ftpreply::echo(chunk);
    if (!echo.isEmpty())
        emit ReplyMessage(QString::fromUtf8(echo));
}

void CFtpConnection::onControlError(int number, const QString &description)
{
    // Only recorded here; waitFor under Watch::Control throws it, and Connect checks it itself.
    m_controlError = std::make_pair(number, description);
}

// ---- connection ---------------------------------------------------------------------

bool CFtpConnection::Connect(const QString &sFTPServer, const QString &sFTPServerPort)
{
    // A new dialogue starts with an empty buffer and clears the overlong-reply flag, which would
    // otherwise end every wait at once.
    m_replyBuffer.clear();
    m_replyTooLong = false;
    BusyScope busy(*this);
    // Empty arguments keep the server and port of the previous call.
    if (!sFTPServer.isEmpty())
        m_ftpServer = sFTPServer;
    if (!sFTPServerPort.isEmpty())
        m_ftpServerPort = sFTPServerPort;
    // With no server known the call fails without setting an error.
    if (m_ftpServer.isEmpty())
        return false;

    bool loggedIn = false;
    try {
        control().Close();
        // Local port 0 lets the system choose the local port.
        control().setLocalPort(0);
        m_controlError.reset();
        control().Connect(m_ftpServer, m_ftpServerPort);
        const auto connected = [this] {
            const short state = control().State();
            // While the host is being resolved these states may be reported on every pass of the
            // wait.
            if (state == sckResolvingHost)
                emit StateChanged(FTP_CONNECTION_RESOLVING_HOST);
            else if (state == sckHostResolved)
                emit StateChanged(FTP_CONNECTION_HOST_RESOLVED);
            // A refused or failed connection ends the wait at once, not at the time-out.
            return state == sckConnected || m_controlError.has_value();
        };
        // Watch::None keeps the not-yet-connected socket from counting as a closed control
        // connection.
        if (waitFor(connected, Watch::None) == WaitResult::Ready && !m_controlError) {
            m_controlPeer = control().RemoteHostIP();
            // Through a SOCKS5 proxy the peer's address is the proxy's to know: the data
            // connection goes to the name the proxy resolved for this one.
            if (m_controlPeer.isEmpty())
                m_controlPeer = m_ftpServer;
            emit StateChanged(FTP_CONNECTION_CONNECTED);
            QByteArray greeting;
            // If the wait fails the greeting stays empty, its code reads 0, and the error set by
            // the wait (such as TimedOut) stands.
            if (waitFor([this] { return hasCompleteReply(); }, Watch::Control) == WaitResult::Ready)
                greeting = m_replyBuffer.takeComplete();
            switch (GetReplyCode(greeting)) {
            case 220: {
                const int user = ProcessUSERCommand();
                // A 230 logs in at once; a 331 asks for the password, and only a 230 to PASS
                // counts as logged in.
                loggedIn = user == 230 || (user == 331 && ProcessPASSCommand() == 230);
                // PWD runs only after a login, to record the starting directory.
                if (loggedIn)
                    ProcessPWDCommand();
                break;
            }
            case 120:
                m_errorCode = ftperror::GreetingServiceReadyLater;
                break;
            case 421:
                m_errorCode = ftperror::ServiceNotAvailable;
                break;
            case 0:
                if (!greeting.isEmpty())
                    mapFailure(greeting);
                break;
            default:
                break;
            }
        } else if (m_controlError) {
            const auto [number, text] = *m_controlError;
            m_controlError.reset();
            throw SocketError(number, text);
        }
    } catch (const NumberedError &error) {
        // Either stores the mapped error, so the call returns false, or rethrows.
        settleError("Connect", error);
    }
    if (loggedIn)
        emit StateChanged(FTP_USER_LOGGED);
    return loggedIn;
}

bool CFtpConnection::CloseConnection()
{
    BusyScope busy(*this);
    // While a transfer runs, nothing is sent and neither connection is closed.
    if (m_downloading || m_uploading) {
        setError(ftperror::TransferInProgress, tr("Can't close control connection. Transfer in progress."));
        return false;
    }
    // The data and control connections close whatever QUIT returns; the result reports only QUIT.
    const bool result = ProcessQUITCommand();
    closeData();
    control().Close();
    return result;
}

// ---- public wrappers ----------------------------------------------------------------

bool CFtpConnection::SetCurrentDirectory(const QString &sNewDirectory)
{
    BusyScope busy(*this);
    return ProcessCWDCommand(sNewDirectory);
}

bool CFtpConnection::SetParentAsCurrentDirectory()
{
    BusyScope busy(*this);
    return ProcessCDUPCommand();
}

bool CFtpConnection::DeleteFile(const QString &sFileName)
{
    BusyScope busy(*this);
    return ProcessDELECommand(sFileName);
}

bool CFtpConnection::RemoveDirectory(const QString &sDirName)
{
    BusyScope busy(*this);
    return ProcessRMDCommand(sDirName);
}

bool CFtpConnection::CreateDirectory(const QString &sDirName)
{
    BusyScope busy(*this);
    return ProcessMKDCommand(sDirName);
}

bool CFtpConnection::RenameFile(const QString &sOldFileName, const QString &sNewFileName)
{
    BusyScope busy(*this);
    // RNTO is sent only after RNFR succeeds.
    return ProcessRNFRCommand(sOldFileName) && ProcessRNTOCommand(sNewFileName);
}

QString CFtpConnection::GetCurrentDirectory()
{
    BusyScope busy(*this);
    // A failed PWD gives an empty text rather than the previously recorded directory.
    return ProcessPWDCommand() ? m_currentDirectory : QString();
}
