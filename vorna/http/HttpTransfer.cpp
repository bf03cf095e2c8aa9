#include "HttpTransfer.h"

#include "EventLog.h"
#include "HttpDigest.h"
#include "LocalFileName.h"
#include "file/FileOrigin.h"
#include "file/TargetFile.h"
#include "http/ContentDisposition.h"
#include "net/SocketControl.h"

#include <algorithm>
#include <cerrno>

HttpTransfer::HttpTransfer(
    DownloadSession &session, platform::net::SocketControl &socket, EventLog &log, EndHandler onEnded)
    : m_session(session)
    , m_socket(socket)
    , m_log(log)
    , m_onEnded(std::move(onEnded))
{
    m_inactivity.setSingleShot(true);
    QObject::connect(&m_inactivity, &QTimer::timeout, [this] { onInactive(); });
}

void HttpTransfer::begin(
    const DownloadRequest &request, platform::file::TargetFile &target, int timeoutSeconds)
{
    // A challenge answers only the server and login it came from.
    if (request.DownloadURL.text() != m_request.DownloadURL.text()
        || request.ServerLogin != m_request.ServerLogin)
        m_serverLogin.reset();
    if (request.ServerHost != m_request.ServerHost || request.ProxyLogin != m_request.ProxyLogin)
        m_proxyLogin.reset();
    m_challengesTaken = 0;
    m_request = request;
    m_stopAt = request.RangeEnd;
    m_target = &target;
    m_header.reset();
    m_body.reset();
    m_writer.reset();
    m_checkReported = false;
    m_connected = false;
    m_session.ResponseHeader.clear();
    m_timeoutSeconds = timeoutSeconds;
    m_inactivity.start(timeoutSeconds * 1000);
    m_pacer.cancel();
    m_pacer.setLimits(request.RateLimits);
}

void HttpTransfer::abandon()
{
    m_inactivity.stop();
    m_pacer.cancel();
    m_target = nullptr;
    m_body.reset();
    m_writer.reset();
}

void HttpTransfer::onConnected()
{
    if (!isActive())
        return;
    m_connected = true;
    try {
        m_socket.SendData(requestText());
    } catch (const platform::net::SocketError &) {
        // The Close or Error event that follows reports the broken connection.
    }
    m_session.StartTime = sessionClock();
}

void HttpTransfer::onDataArrival()
{
    if (!isActive())
        return;
    m_inactivity.start(m_timeoutSeconds * 1000);
    readOn();
}

void HttpTransfer::readOn()
{
    // While the disk is behind or a speed limit is spent, the bytes stay in the socket: its
    // buffer is bounded, so TCP holds the server back. Bytes left there raise no new event
    // (a TLS socket has taken them from the network already), so this reads on as far as
    // the writer has room and the limits allow, and the writer or the pacer calls again.
    while (isActive() && m_socket.BytesReceived() > 0) {
        const qint64 room = m_writer ? m_writer->room() : -1;
        if (room == 0)
            return;
        if (!m_pacer.isLimited()) {
            takeData(room);
            if (m_read.isEmpty())
                return;
            continue;
        }
        const qint64 waiting = m_socket.BytesReceived();
        const qint64 allowed = m_pacer.allow(room < 0 ? waiting : std::min(room, waiting));
        if (allowed == 0)
            return;
        takeData(allowed);
        m_pacer.giveBack(allowed - m_read.size());
        // One share a turn: the other connections under the same limit read in between.
        if (isActive() && m_socket.BytesReceived() > 0)
            m_pacer.yieldTurn();
        return;
    }
}

void HttpTransfer::takeData(qint64 maxBytes)
{
    m_socket.GetData(m_read, maxBytes);
    if (m_header.isComplete()) {
        takeBody(m_read);
        return;
    }
    switch (m_header.feed(m_read)) {
    case http::ResponseHeaderReader::Result::NeedMore:
        return;
    case http::ResponseHeaderReader::Result::Invalid:
        end(TransferEnd::failed(
            TransferCause::Invalid, QStringLiteral("The server did not send a valid HTTP response.")));
        return;
    case http::ResponseHeaderReader::Result::Complete:
        if (takeHeader())
            takeBody(m_header.takeBody());
        return;
    }
}

bool HttpTransfer::takeHeader()
{
    // Each answer's header stands on its own: a resumed connection must not read the
    // size of the answer before it.
    m_session.ResponseHeader = QString::fromLatin1(m_header.header());
    // The redirections that led here stay on show above the answer they led to.
    m_log.replaceAll(m_request.RedirectChain + m_session.ResponseHeader);

    if ((m_header.statusCode() == 401 || m_header.statusCode() == 407) && answerChallenge())
        return false;

    const http::RequestedRange asked { m_request.ResumeMode, m_request.RequestOffset, m_request.Validators,
        m_request.RangeEnd, m_request.AskRanges };
    const http::AnswerVerdict verdict = http::JudgeAnswer(m_header, asked, m_target->length());
    if (verdict.kind == http::AnswerVerdict::Kind::Changed) {
        end(DownloadWriter::changedEnd());
        return false;
    }
    if (verdict.kind != http::AnswerVerdict::Kind::Accept) {
        TransferEnd refusal = TransferEnd::failed(http::causeOf(verdict.kind), verdict.message);
        if (refusal.cause == TransferCause::Refused || refusal.cause == TransferCause::NotFound)
            refusal.serverStatus = m_header.statusCode();
        if (refusal.serverStatus == 401 || refusal.serverStatus == 407)
            refusal.message = loginRefusedText();
        end(refusal.curableIf(verdict.retryable));
        return false;
    }
    m_session.TransferBegun = true;
    takeServerName();
    m_session.TotalSize = verdict.totalSize.value_or(0);
    // A fresh download leaves nothing of an earlier file behind the new one, and a known
    // size is reserved before the first byte, so a full disk shows now.
    const bool fresh = !m_request.ResumeMode;
    if ((fresh && !m_target->truncate())
        || (m_session.TotalSize > 0 && !m_target->reserve(m_session.TotalSize))) {
        end(m_target->errorNumber() == EFBIG
                ? impossibleSize()
                : TransferEnd::failed(TransferCause::LocalFile, m_target->cannotWriteText()));
        return false;
    }
    const qint64 writeFrom = fresh ? 0 : m_request.ResumeOffset;
    if (fresh) {
        m_session.KnownVersion = verdict.validators;
        // Where the file system keeps no attributes, a resume in a later run compares bytes only.
        platform::file::StoreOrigin(m_target->path(), m_request.DownloadURL.text(), verdict.validators);
    } else if (m_request.Validators.isEmpty()) {
        // A partial file of unknown version: the bytes compared decide whether this answer
        // continues it, and a failed comparison ends the transfer. Later resumes of this run
        // ask for the version this answer named.
        m_session.KnownVersion = verdict.validators;
    }
    m_session.BytesReceived = writeFrom;
    m_session.SpeedFrom = writeFrom;
    if (m_onAccepted)
        m_onAccepted(verdict, m_header.header());
    m_body.emplace(verdict.bodyReader());
    m_writer.emplace(*m_target, verdict.bodyOffset, writeFrom, m_request.WriteBuffers);
    QList<Checksum> sums = http::ServerChecksums(m_header.header());
    if (m_request.ExpectedChecksum)
        sums.prepend(*m_request.ExpectedChecksum);
    if (m_stopAt == 0)
        m_writer->expect(sums);
    m_writer->observeWrites(m_observer);
    m_writer->setRoomHandler([this] { onDataArrival(); });
    return true;
}

void HttpTransfer::stopAt(qint64 end)
{
    m_stopAt = end;
    if (!isActive() || !m_writer || m_writer->position() < end)
        return;
    // Not from within the caller, which may be deciding the other connections' pieces.
    QTimer::singleShot(0, &m_inactivity, [this, end] {
        if (isActive() && m_writer && m_stopAt == end && m_writer->position() >= end)
            this->end(TransferEnd::completed());
    });
}

QByteArray HttpTransfer::requestText()
{
    DownloadRequest sent = m_request;
    const QByteArray target = http::RequestTarget(m_request);
    // Only a proxy that carries the request itself reads its login from it; a tunnel's
    // proxy has its own from the socket.
    for (auto [exchange, login] : { std::pair { &m_serverLogin, m_request.ServerLogin },
             std::pair { &m_proxyLogin, m_request.UseProxy ? m_request.ProxyLogin : Login() } }) {
        if (const std::optional<RequestField> credentials = exchange->nextCredentials(login, target))
            sent.Fields.append(*credentials);
    }
    return http::BuildRequest(sent);
}

bool HttpTransfer::answerChallenge()
{
    // A server that asks on and on, whatever it is given, is refused.
    constexpr int kMostChallenges = 4;
    if (m_challengesTaken >= kMostChallenges)
        return false;
    const bool proxy = m_header.statusCode() == 407;
    if (proxy && !m_request.UseProxy)
        return false;
    http::LoginExchange &exchange = proxy ? m_proxyLogin : m_serverLogin;
    if (!exchange.takeChallenge(m_header.header(), proxy ? m_request.ProxyLogin : m_request.ServerLogin))
        return false;
    ++m_challengesTaken;
    reconnect();
    return true;
}

void HttpTransfer::reconnect()
{
    // HTTP/1.0: the answer's connection ends with it; the next request needs its own.
    m_socket.Close();
    m_header.reset();
    m_connected = false;
    QTimer::singleShot(0, &m_inactivity, [this] {
        if (!isActive())
            return;
        const http::Endpoint endpoint = http::ConnectEndpoint(m_request);
        try {
            m_socket.Connect(endpoint.host, endpoint.port);
        } catch (const platform::net::SocketError &error) {
            onError(error.number(), error.description());
        }
    });
}

QString HttpTransfer::loginRefusedText() const
{
    const QString status = m_header.statusLine();
    if (m_header.statusCode() == 407) {
        if (m_request.ProxyLogin.isEmpty())
            return QStringLiteral("The proxy asks for a user name and password (\"Proxy User\"):\r\n%1")
                .arg(status);
        return QStringLiteral("The proxy refused the user name and password given for user \"%1\":\r\n%2")
            .arg(m_request.ProxyLogin.user, status);
    }
    if (m_request.ServerLogin.isEmpty())
        return QStringLiteral("The server asks for a user name and password:\r\n%1").arg(status);
    return QStringLiteral("The server refused the user name and password given for user \"%1\":\r\n%2")
        .arg(m_request.ServerLogin.user, status);
}

void HttpTransfer::takeServerName()
{
    const std::optional<QString> proposed = http::DispositionFileNameOf(m_header.header());
    const QString name = proposed ? localname::fromServer(*proposed) : QString();
    if (name.isEmpty() || name == m_session.ServerFileName)
        return;
    m_session.ServerFileName = name;
    if (m_onNamed)
        m_onNamed(name);
}

TransferEnd HttpTransfer::impossibleSize() const
{
    // The length the server names is beyond what any file here can have: no disk space
    // would help, so the local disk is not the one to blame.
    return TransferEnd::failed(TransferCause::Invalid,
        QStringLiteral("The server gives the file a length of %1 bytes, more than a file on the file system "
                       "of \"%2\" can hold; it cannot be stored. Nothing was written.")
            .arg(m_session.TotalSize)
            .arg(m_target->path()));
}

void HttpTransfer::takeBody(QByteArrayView bytes)
{
    if (bytes.isEmpty() || !m_body)
        return;
    const http::HttpBodyReader::Status status = m_body->feed(bytes, [this](QByteArrayView piece) {
        // What lies beyond the stop is another connection's to fetch.
        if (m_stopAt > 0)
            piece = piece.first(
                qsizetype(std::clamp<qint64>(m_stopAt - m_writer->position(), 0, piece.size())));
        return piece.isEmpty() || m_writer->take(piece);
    });
    if (m_onProgress)
        m_onProgress(m_writer->writtenEnd());
    else
        m_session.BytesReceived = m_writer->writtenEnd();
    if (!m_checkReported && m_writer->checkDecided()) {
        m_checkReported = true;
        m_log.addText(DownloadWriter::checkReport(*m_writer));
    }
    if (m_writer->failure() != DownloadWriter::Failure::None) {
        end(m_writer->failureEnd());
        return;
    }
    m_session.TransferSpeed = measuredSpeed(m_session);
    if (m_stopAt > 0 && m_writer->position() >= m_stopAt)
        end(TransferEnd::completed());
    else if (status == http::HttpBodyReader::Status::Invalid)
        end(TransferEnd::failed(TransferCause::Invalid, m_body->errorText()));
    else if (status == http::HttpBodyReader::Status::Complete)
        end(TransferEnd::completed());
}

QString HttpTransfer::progressText() const
{
    if (m_session.TotalSize > 0)
        return QStringLiteral("%1 of %2 bytes").arg(m_session.BytesReceived).arg(m_session.TotalSize);
    return QStringLiteral("%1 bytes").arg(m_session.BytesReceived);
}

void HttpTransfer::takeRest()
{
    while (isActive() && m_socket.BytesReceived() > 0) {
        takeData();
        m_pacer.charge(m_read.size());
    }
}

void HttpTransfer::onClosed()
{
    takeRest();
    if (!isActive())
        return;
    if (!m_header.isComplete()) {
        end(TransferEnd::failed(TransferCause::BrokeOff,
            QStringLiteral("The server closed the connection without sending a response."))
                .curableIf(m_session.TransferBegun));
        return;
    }
    if (m_body && m_body->completeOnClose() && m_writer->verified()) {
        end(TransferEnd::completed());
        return;
    }
    end(TransferEnd::dropped(
        QStringLiteral("The server closed the connection after %1.").arg(progressText())));
}

void HttpTransfer::onError(int number, const QString &description)
{
    takeRest();
    if (!isActive())
        return;
    // A connection the server broke before it answered broke off as a close does: it was
    // no failure to connect.
    if (!m_header.isComplete() && m_connected) {
        end(TransferEnd::failed(TransferCause::BrokeOff,
            QStringLiteral("The connection to %1 broke before the server answered: %2 (%3).")
                .arg(m_request.ServerHost, description)
                .arg(number))
                .curableIf(m_session.TransferBegun));
        return;
    }
    if (!m_header.isComplete()) {
        QString text = QStringLiteral("The connection to %1 failed: %2 (%3)")
                           .arg(m_request.ServerHost, description)
                           .arg(number);
        if (number == platform::net::sckCertificateAuthorityInvalid)
            text += QStringLiteral(
                "\r\n\r\nA certificate authority of your own can be trusted with the \"CA File\" setting.");
        const TransferEnd failure = TransferEnd::failed(TransferCause::Unreachable, text);
        // The first connection of a download that fails most likely names a wrong address;
        // once the server has answered, it is a server away for a moment. A certificate
        // that was refused stays refused, however often it is asked again.
        const bool certificateRefused = number >= platform::net::sckCertificateDateInvalid
            && number <= platform::net::sckCertificateRevoked;
        end(failure.curableIf(m_session.TransferBegun && !certificateRefused));
        return;
    }
    // A reset is never the end of a body, even of one whose length was not told.
    end(TransferEnd::dropped(QStringLiteral("The connection to %1 broke after %2: %3 (%4).")
                                 .arg(m_request.ServerHost, progressText(), description)
                                 .arg(number)));
}

void HttpTransfer::onInactive()
{
    if (!isActive())
        return;
    end(TransferEnd::silent(m_request.ServerHost, m_timeoutSeconds).curableIf(m_session.TransferBegun));
}

void HttpTransfer::end(const TransferEnd &outcome)
{
    // Nothing more is read from this connection, whatever the message box lets through.
    m_socket.Close();
    // Everything taken is on disk before the end is told; a write that failed meanwhile
    // is the cause to tell, whatever the connection did.
    TransferEnd told = m_writer && !m_writer->finish() ? m_writer->failureEnd() : outcome;
    if (told.outcome == TransferOutcome::Completed && m_writer) {
        QString report;
        told = m_writer->completedEnd(&report);
        if (!report.isEmpty())
            m_log.addText(report);
    }
    abandon();
    m_onEnded(told);
}
