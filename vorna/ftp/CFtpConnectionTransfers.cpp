// Data connections (PASV, PORT) and the transfers over them (RETR, STOR).

#include "CFtpConnection.h"

#include "CFtpConnectionGuard.h"
#include "FtpReply.h"
#include "LocalFileSink.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>

using namespace platform::net;

namespace {

qint32 s_nextDataPort = 0; // unset until the first PORT of the program run

// Listening ports tried by one PORT before it gives up.
constexpr int kPortAttempts = 50;

} // namespace

void CFtpConnection::closeData()
{
    if (m_dataHandlerDepth > 0)
        m_dataClosePending = true;
    else
        data().Close();
}

short CFtpConnection::dataState()
{
    return m_dataClosePending ? short(sckClosed) : data().State();
}

bool CFtpConnection::dataEnded()
{
    const short state = dataState();
    return state == sckClosed || state == sckClosing || state == sckError;
}

void CFtpConnection::resetData()
{
    m_dataClosePending = false;
    data().Close();
    m_dataError.reset();
}

qint32 CFtpConnection::NextDataPort()
{
    if (s_nextDataPort == 0 || s_nextDataPort >= 32767)
        s_nextDataPort = 1100;
    else
        ++s_nextDataPort;
    return s_nextDataPort;
}

// ---- opening the data connection ----------------------------------------------------

bool CFtpConnection::controlIsIPv6()
{
    return QHostAddress(m_controlPeer).protocol() == QAbstractSocket::IPv6Protocol;
}

bool CFtpConnection::ProcessPASVCommand()
{
    return guarded("ProcessPASVCommand", false, [this] {
        emit StateChanged(FTP_ESTABLISHING_DATA_CONNECTION);
        // PASV can only name an IPv4 address (RFC 2428 adds EPSV for the rest).
        if (controlIsIPv6())
            return ProcessEPSVCommand();
        const Exchange result = exchange("PASV");
        if (!result.answered)
            return false;
        const int code = GetReplyCode(result.reply);
        if (code == 227)
            return MakePassiveDataConnection(result.reply);
        // A server that refuses PASV may still speak EPSV.
        if (code >= 500 && code <= 599)
            return ProcessEPSVCommand();
        mapFailure(result.reply);
        return false;
    });
}

bool CFtpConnection::ProcessEPSVCommand()
{
    return guarded("ProcessEPSVCommand", false, [this] {
        const Exchange result = exchange("EPSV");
        if (!result.answered)
            return false;
        if (GetReplyCode(result.reply) != 229) {
            mapFailure(result.reply);
            return false;
        }
        // "229 Entering Extended Passive Mode (|||port|)": the delimiter is whatever
        // character follows the parenthesis, three times, then the port and once more.
        const QString text = QString::fromUtf8(result.reply).trimmed();
        const qsizetype open = text.indexOf(QLatin1Char('('));
        const qsizetype close = text.indexOf(QLatin1Char(')'), open);
        const QString inside = open < 0 || close < 0 ? QString() : text.mid(open + 1, close - open - 1);
        const QChar delimiter = inside.isEmpty() ? QChar() : inside.front();
        const QStringList fields = inside.split(delimiter);
        bool ok = fields.size() == 5 && delimiter.unicode() >= 33 && delimiter.unicode() <= 126
            && fields[0].isEmpty() && fields[1].isEmpty() && fields[2].isEmpty() && fields[4].isEmpty()
            && !fields[3].isEmpty() && fields[3].size() <= 5;
        const int port = ok ? fields[3].toInt(&ok) : 0;
        if (!ok || port < 1 || port > 65535 || fields[3].startsWith(QLatin1Char('+'))) {
            setError(ftperror::InvalidReply, tr("Invalid server reply: %1").arg(text));
            return false;
        }
        return connectPassive(port);
    });
}

bool CFtpConnection::MakePassiveDataConnection(const QByteArray &reply)
{
    return guarded("MakePassiveDataConnection", false, [&] {
        // h1,h2,h3,h4,p1,p2, with or without the parentheses around them.
        static const QRegularExpression numbers(
            QStringLiteral("(\\d{1,3}),(\\d{1,3}),(\\d{1,3}),(\\d{1,3}),(\\d{1,3}),(\\d{1,3})"));
        const QString text = QString::fromUtf8(reply);
        const qsizetype open = text.indexOf(QLatin1Char('('));
        const QRegularExpressionMatch match = numbers.match(text, open < 0 ? 3 : open);
        bool inRange = match.hasMatch();
        for (int i = 1; inRange && i <= 6; ++i)
            inRange = match.captured(i).toInt() <= 255;
        if (!inRange) {
            setError(ftperror::InvalidReply, tr("Invalid server reply: %1").arg(text.trimmed()));
            return false;
        }
        return connectPassive(match.captured(5).toInt() * 256 + match.captured(6).toInt());
    });
}

bool CFtpConnection::connectPassive(int port)
{
    // The data connection goes to the host the control connection talks to, whatever
    // address the reply names: a server must not send the client to another host.
    const QString host = m_controlPeer;
    resetData();
    data().setLocalPort(0);
    data().Connect(host, QString::number(port));
    if (waitFor([this] { return dataState() == sckConnected; }, Watch::Data) != WaitResult::Ready)
        return false;
    emit StateChanged(FTP_DATA_CONNECTION_ESTABLISHED);
    const QString shownHost = controlIsIPv6() ? QStringLiteral("[%1]").arg(host) : host;
    emit ReplyMessage(QStringLiteral("Connecting to: %1:%2\r\n").arg(shownHost).arg(port));
    return true;
}

bool CFtpConnection::ProcessPORTCommand()
{
    return guarded("ProcessPORTCommand", false, [this] {
        emit StateChanged(FTP_ESTABLISHING_DATA_CONNECTION);
        QHostAddress localAddress(control().LocalIP());
        bool isV4 = false;
        const quint32 local = localAddress.toIPv4Address(&isV4);
        // PORT can only name an IPv4 address; EPRT (RFC 2428) names any.
        const bool extended = !isV4 && localAddress.protocol() == QAbstractSocket::IPv6Protocol;
        if (!isV4 && !extended) {
            setError(ftperror::codeForSocketError(sckAddressNotAvailable),
                tr("The control connection has no address a data connection can be offered on: %1.")
                    .arg(control().LocalIP()));
            return false;
        }
        localAddress.setScopeId(QString());
        qint32 port = 0;
        std::optional<SocketError> lastFailure;
        for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
            port = NextDataPort();
            try {
                resetData();
                data().setLocalPort(quint16(port));
                data().Listen();
                lastFailure.reset();
                break;
            } catch (const SocketError &error) {
                lastFailure = error; // taken: the next port is tried
            }
        }
        if (lastFailure)
            throw *lastFailure;
        const Exchange result = extended
            ? exchange("EPRT ", QStringLiteral("|2|%1|%2|").arg(localAddress.toString()).arg(port))
            : exchange("PORT ",
                QStringLiteral("%1,%2,%3,%4,%5,%6")
                    .arg(local >> 24)
                    .arg((local >> 16) & 0xff)
                    .arg((local >> 8) & 0xff)
                    .arg(local & 0xff)
                    .arg(port / 256)
                    .arg(port % 256));
        if (!result.answered)
            return false;
        if (GetReplyCode(result.reply) == 200) {
            emit StateChanged(FTP_DATA_CONNECTION_ESTABLISHED);
            return true;
        }
        mapFailure(result.reply);
        return false;
    });
}

void CFtpConnection::onDataConnectionRequest(int requestID)
{
    DataHandlerScope scope(*this);
    // Only the server we talk to may open the data connection; any other peer is refused.
    if (data().RemoteHostIP() != m_controlPeer)
        return;
    try {
        data().Accept(requestID);
    } catch (const SocketError &error) {
        m_dataError = std::make_pair(error.number(), error.description());
    }
}

void CFtpConnection::onDataError(int number, const QString &description)
{
    m_dataError = std::make_pair(number, description);
}

// ---- receiving ----------------------------------------------------------------------

void CFtpConnection::onDataArrival(qint64 bytesTotal)
{
    if (bytesTotal == 0 || m_dataClosePending)
        return;
    m_timeout.Reset();
    // Until RETR's 150 reply the bytes stay in the socket: its buffer is bounded, so TCP
    // holds the server back, and startDownload takes them. Only a connection the peer has
    // closed gives them up now, or its close would lose them.
    if (m_downloading && !m_fileOpen && dataState() == sckConnected)
        return;
    DataHandlerScope scope(*this);
    // One buffer for every read: a handler run below may read again, but only once the
    // piece it holds has been taken.
    QByteArray &piece = m_dataRead;
    data().GetData(piece);
    while (!piece.isEmpty()) {
        if (m_downloading) {
            if (!m_fileOpen) {
                m_preBuffer += piece;
                break;
            }
            if (!deliver(piece))
                return;
        } else {
            m_listing.feed(piece);
            if (m_abandoned)
                return;
        }
        // Yield to the rest of the program before the next piece, but without
        // DoEvents2's sleep: data is flowing, and a millisecond per piece capped the
        // transfer rate at what the socket buffers in that time.
        QCoreApplication::processEvents();
        if (dataState() == sckConnected)
            data().GetData(piece);
        else
            piece.resize(0);
    }
    m_timeout.Reset();
}

bool CFtpConnection::deliver(QByteArrayView piece)
{
    if (!m_sink)
        return false;
    if (!m_sink->take(piece)) {
        const Abandonment refused { ftperror::LocalWriteFailed, m_sink->errorString() };
        try {
            cancelTransfer(refused);
        } catch (const NumberedError &) {
            // The transfer has already failed for the local reason; how the server took the
            // ABOR changes nothing about it.
        }
        return false;
    }
    m_downloadBytes += piece.size();
    emit DownloadProgress(m_downloadBytes);
    pace(piece.size());
    return true;
}

void CFtpConnection::pace(qint64 bytesTaken)
{
    if (!m_pacing)
        return;
    const qint64 holdAtMost = m_pacing(bytesTaken);
    if (holdAtMost > 0 && holdAtMost != data().readBufferSize())
        data().setReadBufferSize(holdAtMost);
}

bool CFtpConnection::ProcessRESTCommand(qint64 lStartPoint)
{
    return simpleCommand("ProcessRESTCommand", "REST ", QString::number(lStartPoint), 350);
}

void CFtpConnection::startDownload()
{
    m_fileOpen = true;
    if (!m_preBuffer.isEmpty()) {
        const QByteArray early = std::exchange(m_preBuffer, {});
        if (!deliver(early))
            return;
    }
    // What is waiting in the socket, the bytes that came before the 150 among them.
    if (dataState() == sckConnected && data().BytesReceived() > 0)
        QMetaObject::invokeMethod(
            this, [this] { onDataArrival(data().BytesReceived()); }, Qt::QueuedConnection);
}

bool CFtpConnection::ProcessRETRCommand(const QString &sFileName, qint64)
{
    return guarded("ProcessRETRCommand", false, [&] {
        m_listing = ftplisting::ListingReader();
        return runTransferCommand("RETR ", sFileName, [&] {
            // The 150 reply is taken before the sink gets bytes: the first progress report
            // may already run a handler that issues a command of its own (a pause sends ABOR).
            startDownload();
            emit StateChanged(FTP_TRANSFER_STARTING);
        });
    });
}

bool CFtpConnection::openDataConnection()
{
    return m_passiveMode ? ProcessPASVCommand() : ProcessPORTCommand();
}

bool CFtpConnection::DownloadFile(
    const QString &sFileName, platform::file::ByteSink &sink, qint32 vTransferMode, qint64 lStartPoint)
{
    m_abandoned.reset();
    m_preBuffer.clear();
    BusyScope busy(*this);
    // Errors reach the caller, but never with the transfer half set up.
    TransferScope transfer { *this };

    if (!ProcessTYPECommand(vTransferMode))
        return false;
    m_transferMode = vTransferMode;
    if (const std::optional<qint64> size = remoteSize(sFileName))
        emit TotalSizeFound(*size);
    // Cancelled or broken while the size was asked: nothing more is started.
    if (m_abandoned)
        return failAbandoned();
    if (!openDataConnection())
        return false;
    m_downloadBytes = qMax<qint64>(lStartPoint, 0);
    if (lStartPoint > 0 && !ProcessRESTCommand(lStartPoint))
        return false;
    m_sink = &sink;
    // The first read is already as small as the limit wants it.
    pace(0);
    m_downloading = true;
    m_dataError.reset();
    if (!ProcessRETRCommand(sFileName, lStartPoint))
        return false;
    // The final reply is in; the data connection must end too, and end cleanly.
    if (waitFor([this] { return dataEnded() || m_abandoned; }, Watch::None) != WaitResult::Ready)
        return false;
    if (m_abandoned)
        return failAbandoned();
    if (m_dataError) {
        const auto [number, text] = *std::exchange(m_dataError, std::nullopt);
        if (!MapSocketError(number, text))
            throw SocketError(number, text);
        return false;
    }
    emit StateChanged(FTP_TRANSFER_COMLETED);
    return true;
}

bool CFtpConnection::DownloadFile(
    const QString &sFileName, const QString &sLocalFileName, qint32 vTransferMode, qint64 lStartPoint)
{
    m_localFile = sLocalFileName;
    LocalFileSink file(sLocalFileName, lStartPoint);
    if (!DownloadFile(sFileName, file, vTransferMode, lStartPoint))
        return false;
    if (!file.finish()) {
        setError(ftperror::LocalWriteFailed, file.errorString());
        return false;
    }
    return true;
}

// ---- sending ------------------------------------------------------------------------

bool CFtpConnection::ProcessSTORCommand(
    const QString &sLocalFileName, const QString &sRemoteFileName, qint64 lStartPoint)
{
    return guarded("ProcessSTORCommand", false, [&] {
        m_listing = ftplisting::ListingReader();
        return runTransferCommand("STOR ", sRemoteFileName, [&] {
            emit StateChanged(FTP_TRANSFER_STARTING);
            m_localFile = sLocalFileName;
            UploadData(lStartPoint);
        });
    });
}

bool CFtpConnection::runTransferCommand(
    const QByteArray &verb, const QString &argument, const std::function<void()> &onPreliminary)
{
    if (!sendCommand(verb, argument))
        return false;
    QByteArray reply;
    const auto finalReply = [&] {
        // Cancelled, broken or refused while waiting: the reply that may still come
        // belongs to the abort, and stays for whoever asked for it.
        if (m_abandoned)
            return true;
        while (hasCompleteReply()) {
            const QByteArray next = m_replyBuffer.takeComplete();
            const int code = GetReplyCode(next);
            if (code != 150 && code != 125) {
                reply = next;
                return true;
            }
            if (onPreliminary)
                onPreliminary();
            if (m_abandoned)
                return true;
        }
        return false;
    };
    if (waitFor(finalReply, Watch::Control) != WaitResult::Ready)
        return false;
    if (m_abandoned)
        return failAbandoned();
    const int code = GetReplyCode(reply);
    if (code == 226 || code == 250)
        return true;
    mapFailure(reply);
    return false;
}

bool CFtpConnection::sendUploadPiece(const QByteArray &piece)
{
    if (waitFor([this] { return dataState() == sckConnected; }, Watch::Data) != WaitResult::Ready)
        return false;
    // An empty last piece (a length that is a whole number of blocks, or an empty file)
    // brings no send-complete event: the upload ends here.
    if (piece.isEmpty())
        finishUpload();
    else
        data().SendData(piece);
    return true;
}

void CFtpConnection::UploadData(qint64 lStartPoint)
{
    const auto readPiece = [this](qint64 size) {
        const QByteArray piece = m_file.read(size);
        if (piece.size() != size)
            throw FtpError(ftperror::kFileAccessError, QString(), m_file.errorString());
        return piece;
    };
    try {
        if (!m_fileOpen) {
            m_fileOpen = true;
            m_file.setFileName(m_localFile);
            if (!m_file.open(QIODevice::ReadOnly))
                throw FtpError(ftperror::kFileNotFound, QString(), m_file.errorString());
            qint64 remaining = m_file.size();
            if (lStartPoint > 0) {
                if (!m_file.seek(lStartPoint))
                    throw FtpError(ftperror::kFileAccessError, QString(), m_file.errorString());
                m_uploadBytes = lStartPoint;
                remaining = qMax<qint64>(0, remaining - lStartPoint);
            }
            m_blockCount = remaining / m_blockSize;
            m_lastBlockSize = qint16(remaining % m_blockSize);
            m_nextBlock = 0;
            QByteArray piece;
            if (m_blockCount != 0) {
                piece = readPiece(m_blockSize);
                m_nextBlock = 1;
            } else {
                piece = readPiece(m_lastBlockSize);
            }
            sendUploadPiece(piece);
        } else if (m_nextBlock > 0 && m_nextBlock < m_blockCount) {
            const QByteArray piece = readPiece(m_blockSize);
            ++m_nextBlock;
            data().SendData(piece);
        } else if (m_nextBlock == 0) {
            finishUpload();
        } else {
            const QByteArray piece = readPiece(m_lastBlockSize);
            m_nextBlock = 0;
            sendUploadPiece(piece);
        }
    } catch (const NumberedError &error) {
        closeLocalFile();
        settleError("UploadData", error);
    }
}

void CFtpConnection::finishUpload()
{
    closeData();
    closeLocalFile();
    emit StateChanged(FTP_TRANSFER_COMLETED);
    m_uploadBytes = 0;
    m_blockCount = 0;
    m_lastBlockSize = 0;
    m_fileOpen = false;
    m_uploading = false;
}

void CFtpConnection::onDataSendComplete()
{
    DataHandlerScope scope(*this);
    if (m_uploading) {
        try {
            UploadData(0);
        } catch (const FtpError &error) {
            keepHandlerError(error);
        }
    }
    m_timeout.Reset();
}

void CFtpConnection::onDataSendProgress(qint64 bytesSent)
{
    if (!m_uploading)
        return;
    m_uploadBytes += bytesSent;
    emit UploadProgress(m_uploadBytes);
}

bool CFtpConnection::UploadFile(
    const QString &sLocalFileName, const QString &sRemoteFileName, qint32 vTransferMode, qint64 lStartPoint)
{
    m_abandoned.reset();
    BusyScope busy(*this);
    TransferScope transfer { *this };

    if (vTransferMode != m_transferMode) {
        if (!ProcessTYPECommand(vTransferMode))
            return false;
        m_transferMode = vTransferMode;
    }
    if (!openDataConnection())
        return false;
    if (lStartPoint > 0 && !ProcessRESTCommand(lStartPoint))
        return false;
    m_localFile = sLocalFileName;
    m_uploading = true;
    m_fileOpen = false;
    m_uploadBytes = 0;
    if (!ProcessSTORCommand(sLocalFileName, sRemoteFileName, lStartPoint))
        return false;
    // The server has confirmed the upload; the close is only waited for to report it.
    if (waitFor([this] { return dataEnded(); }, Watch::None) == WaitResult::Ready)
        emit StateChanged(FTP_TRANSFER_COMLETED);
    return true;
}

// ---- ending a transfer --------------------------------------------------------------

void CFtpConnection::closeLocalFile()
{
    if (m_file.isOpen())
        m_file.close();
}

CFtpConnection::Abandonment CFtpConnection::transferAborted()
{
    QString description;
    return { ftperror::codeForReply(426, &description), description };
}

void CFtpConnection::abortTransfer(const Abandonment &reason)
{
    if (!m_abandoned)
        m_abandoned = reason;
    endTransfer();
}

void CFtpConnection::endTransfer()
{
    closeData();
    if (m_downloading || m_uploading) {
        closeLocalFile();
        m_listing = ftplisting::ListingReader();
        m_downloadBytes = 0;
        m_uploadBytes = 0;
        m_downloading = false;
        m_uploading = false;
    }
    m_sink = nullptr;
    m_preBuffer.clear();
    m_fileOpen = false;
}

bool CFtpConnection::failAbandoned()
{
    setError(m_abandoned->code, m_abandoned->description);
    return false;
}

bool CFtpConnection::cancelTransfer(const Abandonment &reason)
{
    abortTransfer(reason);
    const bool result = ProcessABORCommand();
    m_timeout.StopTimer();
    return result;
}

bool CFtpConnection::CancelTransfer()
{
    BusyScope busy(*this);
    return cancelTransfer(transferAborted());
}

void CFtpConnection::BreakeConnection()
{
    abortTransfer(transferAborted());
    m_busy = false;
    m_timeout.StopTimer();
}
