#include "FtpDownloadDriver.h"

#include "AutoResume.h"
#include "CFtpConnection.h"
#include "DownloadPrompts.h"
#include "DownloadSession.h"
#include "DownloadWriter.h"
#include "EventLog.h"
#include "FtpClientSetup.h"
#include "FtpError.h"
#include "RatePacer.h"
#include "ResumePlan.h"
#include "Settings.h"
#include "SettingsStore.h"

#include "file/FileOrigin.h"
#include "file/TargetFile.h"
#include "net/SocketErrors.h"

#include <algorithm>
#include <memory>

namespace {

// Runs one step of the client; an error it raises ends the step like any failure of it.
template <typename Step> bool attempt(Step step, QString *failure)
{
    failure->clear();
    try {
        return step();
    } catch (const platform::net::NumberedError &error) {
        *failure = error.description();
    }
    return false;
}

// What went wrong with a download the server did not confirm, in words for the user.
QString failureReason(const CFtpConnection &client, const QString &raised)
{
    if (!raised.isEmpty())
        return raised;
    switch (client.FtpGetLastError()) {
    case ftperror::TimedOut:
        return QStringLiteral("Nothing came from the server for %1 seconds.").arg(client.Timeout());
    case ftperror::InvalidArgument: // nothing was sent, so the server's last words would mislead
    case ftperror::InvalidReply:
        return client.GetFtpErrorDescription();
    default:
        // A broken connection is no answer of the server's: its last reply ("150 Sending")
        // would name the wrong cause.
        if (client.FtpGetLastError() < ftperror::GreetingServiceReadyLater
            && !client.GetFtpErrorDescription().isEmpty())
            return client.GetFtpErrorDescription();
        return client.GetLastServerResponse();
    }
}

// The kind of failure a reply code stands for: the server said no, or a transfer that had
// begun broke (no data connection, a transfer aborted, no reply at all).
TransferCause causeOfReply(int code)
{
    if (code == 425 || code == 426 || code < 400)
        return TransferCause::BrokeOff;
    return TransferCause::Refused;
}

} // namespace

// Passes the stream on up to where the connection stops: what lies beyond is another
// connection's, and is never written. At the end the connection is dropped (onEnd), not
// aborted: a server that reads no command while it sends (vsftpd) would answer ABOR only
// once the data connection closed, and that close waits for this read to end.
class StopAtSink : public platform::file::ByteSink {
public:
    StopAtSink(DownloadWriter &writer, const std::atomic<qint64> &end, std::function<void()> onEnd)
        : m_writer(writer)
        , m_end(end)
        , m_onEnd(std::move(onEnd))
    {
    }

    bool take(QByteArrayView bytes) override
    {
        const qint64 end = m_end.load();
        if (m_reached || end <= 0)
            return m_reached || m_writer.take(bytes);
        const qint64 room = end - m_writer.position();
        if (room > 0 && !m_writer.take(bytes.first(std::min<qint64>(room, bytes.size()))))
            return false;
        endIfReached();
        return true;
    }
    // Ends the transfer when the writer has reached the end, also one moved back to bytes
    // already taken: the server's next bytes may be long in coming.
    void endIfReached()
    {
        const qint64 end = m_end.load();
        if (!m_reached && end > 0 && m_writer.position() >= end) {
            m_reached = true;
            m_onEnd();
        }
    }
    QString errorString() const override { return m_writer.errorString(); }
    // Every byte up to the end came; the transfer was ended there.
    bool reached() const { return m_reached; }

private:
    DownloadWriter &m_writer;
    const std::atomic<qint64> &m_end;
    std::function<void()> m_onEnd;
    bool m_reached = false;
};

FtpDownloadDriver::FtpDownloadDriver(DownloadSession &session, DownloadPrompts &prompts, EventLog &log,
    const SettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_prompts(prompts)
    , m_log(log)
    , m_settings(settings)
{
}

FtpDownloadDriver::~FtpDownloadDriver()
{
    if (m_client)
        m_client->BreakeConnection();
}

bool FtpDownloadDriver::ended() const
{
    return m_cancelled || m_endedByUser || m_session.Paused;
}

bool FtpDownloadDriver::askRetry(const QString &text, bool errorIcon)
{
    if (sharesFile()) {
        m_unasked = true;
        m_cancelled = true;
        return false;
    }
    const bool retry = m_prompts.askRetryCancel(text, settings::kApplicationTitle,
        errorIcon ? DownloadPrompts::Icon::Error : DownloadPrompts::Icon::None);
    m_cancelled = !retry;
    return retry;
}

std::optional<TransferEnd> FtpDownloadDriver::curableEnd(const CFtpConnection &client, const QString &raised,
    platform::file::TargetFile &target, TransferCause cause) const
{
    // An error the client raised has no code of its own to judge by.
    if (!raised.isEmpty() || AutoResume::attemptsAllowed(m_settings) == 0
        || !ftperror::isCurable(client.FtpGetLastError(), m_session.TransferBegun))
        return std::nullopt;
    const QString reason = failureReason(client, raised);
    return (target.length() > 0 ? TransferEnd::interrupted(reason) : TransferEnd::failed(cause, reason))
        .curableIf(true);
}

TransferEnd FtpDownloadDriver::run(const DownloadRequest &request, platform::file::TargetFile &target)
{
    // A run already stands below this call (a resume clicked inside a pause's wait): its
    // connection must not be replaced under it.
    if (m_client)
        return TransferEnd::endedByUser();
    m_cancelled = false;
    m_endedByUser = false;
    m_unasked = false;
    m_rangesTaken = false;
    m_versionChanged = false;
    m_request = request;
    m_quiet = request.RangeEnd > 0;
    // A connection fetches one piece after another: what it counts starts at this one's.
    if (m_quiet)
        m_session.BytesReceived = request.ResumeOffset;

    const FtpAddress url = m_request.DownloadURL.ftpFile();
    if (!url.valid)
        return TransferEnd::failed(TransferCause::BadUrl, url.error);

    auto owned = std::make_unique<CFtpConnection>();
    CFtpConnection &client = *owned;
    m_client = owned.get();
    m_target = &target;
    connect(&client, &CFtpConnection::StateChanged, this, &FtpDownloadDriver::onStateChanged);
    connect(&client, &CFtpConnection::ReplyMessage, this, &FtpDownloadDriver::onReplyMessage);
    connect(&client, &CFtpConnection::DownloadProgress, this, &FtpDownloadDriver::onDownloadProgress);
    connect(&client, &CFtpConnection::TotalSizeFound, this, &FtpDownloadDriver::onTotalSizeFound);
    prepareFtpClient(client, url, m_settings);
    client.setDataPacing(
        [pacer = std::make_shared<BlockingPacer>(m_request.RateLimits,
             FtpSocketContainer::kDataReadBufferSize)](qint64 taken) { return pacer->paceAfter(taken); });
    if (m_request.Tunnel && m_request.TunnelSocks)
        client.setTunnelProxy({ platform::net::TunnelKind::Socks5, m_request.TunnelHost, m_request.TunnelPort,
            {}, m_request.ProxyLogin.user, m_request.ProxyLogin.password });

    const TransferEnd end = download(client, url, target);
    m_session.FtpCompleted = end.outcome == TransferOutcome::Completed;

    // No QUIT: the connection is dropped. The client goes once the events that may still
    // name it have been handled.
    m_client = nullptr;
    m_target = nullptr;
    client.disconnect(this);
    client.BreakeConnection();
    owned.release()->deleteLater();
    return end;
}

TransferEnd FtpDownloadDriver::download(
    CFtpConnection &client, const FtpAddress &url, platform::file::TargetFile &target)
{
    QString failure;
    // What the user saw last in a Retry/Cancel question, and its kind: the cause when they
    // cancel.
    QString lastQuestion;
    TransferCause lastCause = TransferCause::Unreachable;
    int lastStatus = 0;
    const auto ask = [&](const QString &text, bool errorIcon, TransferCause cause, int status) {
        // A piece's connection asks no one: its end tells what the server said.
        lastQuestion = sharesFile() ? text + QStringLiteral("\r\n") + failureReason(client, failure) : text;
        lastCause = cause;
        lastStatus = status;
        askRetry(text, errorIcon);
    };
    // The server's reply code when the failure is its answer, not a broken connection.
    const auto replyCode = [&]() { return failure.isEmpty() ? client.LastReplyCode() : 0; };

    while (!ended()) {
        if (attempt([&] { return client.Connect(url.host, url.port); }, &failure))
            break;
        if (std::optional<TransferEnd> cured
            = curableEnd(client, failure, target, TransferCause::Unreachable))
            return *cured;
        ask(QStringLiteral("Error occured while conencting to server: \r\n") + url.host, true,
            TransferCause::Unreachable, 0);
    }
    // A file in the login folder needs no change of folder; vsftpd and proftpd refuse an
    // empty CWD.
    while (!ended() && !url.directory.isEmpty()) {
        if (attempt([&] { return client.SetCurrentDirectory(url.directory); }, &failure))
            break;
        const int code = replyCode();
        if (std::optional<TransferEnd> cured = curableEnd(client, failure, target, causeOfReply(code)))
            return *cured;
        ask(QStringLiteral("Error occured while changing server directory to: \r\n") + url.directory, true,
            causeOfReply(code), code);
    }
    // Only a first connection that could share the file asks: one stream asks as it always did.
    if (!ended() && m_request.AskRanges)
        m_rangesTaken = client.RestartsStreams();
    if (!ended()) {
        m_session.StartTime = sessionClock();
        m_session.FtpCompleted = false;
        emit sessionChanged();
    }

    // The version of the file, where the server tells it: a resume continues only the one
    // the part on disk came from. Without MDTM the bytes compared are the only check.
    const QByteArray stamp = ended() ? QByteArray() : client.ModificationTime(url.fileName);
    const QByteArray &knownStamp = m_request.Validators.lastModified;
    if (m_request.ResumeMode && !stamp.isEmpty() && !knownStamp.isEmpty() && stamp != knownStamp)
        return DownloadWriter::changedEnd();

    const bool verify = m_settings.readIsNonZero(settings::kVerifyResume, QStringLiteral("1"));
    bool resume = m_request.ResumeMode;
    if (resume && knownStamp.isEmpty())
        m_session.KnownVersion.lastModified = stamp;
    while (!ended()) {
        ResumePlan plan;
        if (m_request.RangeEnd > 0) {
            // A piece is planned by whoever runs the pieces, checked within its own bytes.
            plan = { m_request.RequestOffset, m_request.ResumeOffset };
        } else if (resume) {
            // The rollback does not apply to FTP: the restart point is the file's length.
            plan = ResumePlan::make(target.length(), 0, verify);
        } else if (!target.truncate()) {
            return TransferEnd::failed(TransferCause::LocalFile, target.cannotWriteText());
        } else {
            m_session.KnownVersion = { {}, stamp, std::nullopt };
            // Where the file system keeps no attributes, a later run compares bytes only.
            platform::file::StoreOrigin(target.path(), m_request.DownloadURL.text(), m_session.KnownVersion);
        }
        m_session.BytesReceived = plan.writeFrom;
        m_session.SpeedFrom = plan.writeFrom;
        emit sessionChanged();

        DownloadWriter writer(target, plan.requestFrom, plan.writeFrom, m_request.WriteBuffers);
        // A piece sums nothing: the file is summed once it is whole.
        if (m_request.ExpectedChecksum && m_request.RangeEnd == 0)
            writer.expect({ *m_request.ExpectedChecksum });
        writer.observeWrites(observer());
        StopAtSink sink(writer, m_stopAt, [&client] { client.BreakeConnection(); });
        m_writer = &writer;
        m_sink = &sink;
        const bool confirmed
            = attempt([&] { return client.DownloadFile(url.fileName, sink, 1, plan.requestFrom); }, &failure);
        m_writer = nullptr;
        m_sink = nullptr;
        // All that came is on disk before the run is judged, paused or stopped.
        writer.finish();
        if (writer.checkDecided() && !m_quiet)
            m_log.addText(DownloadWriter::checkReport(writer));
        if (m_endedByUser || m_session.Paused)
            return TransferEnd::endedByUser();

        if (m_versionChanged)
            return DownloadWriter::changedEnd();
        if (writer.failure() != DownloadWriter::Failure::None)
            return writer.failureEnd();
        if (sink.reached()) {
            m_session.BytesReceived = writer.writtenEnd();
            emit sessionChanged();
            return TransferEnd::completed();
        }

        const qint64 size = m_session.TotalSize;
        if (resume && size > 0 && plan.writeFrom > size)
            return TransferEnd::failed(TransferCause::LocalFileLonger,
                QStringLiteral("The local file (%1 bytes) is longer than the file on the "
                               "server (%2 bytes). It was left as it is.")
                    .arg(plan.writeFrom)
                    .arg(size));
        if (confirmed) {
            if (size > 0 && writer.writtenEnd() < size)
                return TransferEnd::dropped(
                    QStringLiteral("The server ended the transfer after %1 of %2 bytes.")
                        .arg(writer.writtenEnd())
                        .arg(size));
            if (size > 0 && writer.writtenEnd() > size)
                return TransferEnd::failed(TransferCause::Invalid,
                    QStringLiteral("The server sent %1 bytes of a file it lists with %2 bytes.")
                        .arg(writer.writtenEnd())
                        .arg(size));
            if (!writer.verified())
                return TransferEnd::failed(TransferCause::ResumeRefused,
                    QStringLiteral("The server ended the transfer before the resume could "
                                   "be checked."));
            QString report;
            const TransferEnd end = writer.completedEnd(&report);
            if (!report.isEmpty())
                m_log.addText(report);
            return end;
        }
        // What came before the failure is correct and stays: a retry continues it.
        if (writer.writtenEnd() > plan.writeFrom)
            resume = true;
        if (failure.isEmpty() && client.LastReplyCode() == 504 && !sharesFile()) {
            m_prompts.showMessage(QStringLiteral("Server did not accept resuming."),
                QStringLiteral("No Resuming Support"), DownloadPrompts::Icon::Error);
            resume = false;
            continue;
        }
        const int code = replyCode();
        if (std::optional<TransferEnd> cured = curableEnd(client, failure, target, causeOfReply(code)))
            return *cured;
        ask(QStringLiteral("Server returned the following error:\r\n") + failureReason(client, failure)
                + QStringLiteral("\r\n"),
            false, causeOfReply(code), code);
    }
    if (m_endedByUser || m_session.Paused)
        return TransferEnd::endedByUser();
    TransferEnd end = target.length() > 0 ? TransferEnd::interrupted(lastQuestion)
                                          : TransferEnd::failed(lastCause, lastQuestion);
    end.alreadyShown = !m_unasked;
    end.cause = lastCause;
    end.serverStatus = lastStatus;
    return end;
}

void FtpDownloadDriver::settleWriter()
{
    // The caller may close the target as soon as this returns, while the run still
    // unwinds: what came is written now, and nothing that comes later is.
    if (m_writer && m_writer->finish())
        m_writer->refuse(QStringLiteral("The transfer was ended."));
}

void FtpDownloadDriver::endIfStopReached()
{
    if (m_sink)
        m_sink->endIfReached();
}

void FtpDownloadDriver::cancelTransfer()
{
    if (!m_client)
        return;
    // A piece's connection is dropped: an ABOR taken while a read is under way waits for a
    // server that reads no command while it sends (vsftpd) until the time-out, as the data
    // connection cannot close before that read ends. The next run logs in anew anyway.
    if (sharesFile()) {
        breakConnection();
        return;
    }
    m_endedByUser = true;
    settleWriter();
    try {
        m_client->CancelTransfer();
    } catch (const platform::net::NumberedError &) {
        // A pause never fails: the driver ends its run whatever ABOR did.
    }
}

bool FtpDownloadDriver::breakConnection()
{
    if (!m_client)
        return false;
    m_endedByUser = true;
    settleWriter();
    m_client->BreakeConnection();
    return true;
}

void FtpDownloadDriver::onStateChanged(qint32 state)
{
    if (state == CFtpConnection::FTP_TRANSFER_STARTING) {
        m_session.TransferBegun = true;
        emit sessionChanged();
    }
    if (m_quiet)
        return;
    const QString name = CFtpConnection::stateName(state);
    if (!name.isEmpty())
        m_log.addText(name + QStringLiteral("\r\n"));
}

void FtpDownloadDriver::onReplyMessage(const QString &message)
{
    if (!m_quiet)
        m_log.addText(message);
}

void FtpDownloadDriver::onDownloadProgress(qint64 bytes)
{
    // The client counts from its restart point; the bytes it compared are not new ones.
    m_session.BytesReceived = m_writer ? m_writer->writtenEnd() : bytes;
    m_session.TransferSpeed = measuredSpeed(m_session);
    emit sessionChanged();
}

void FtpDownloadDriver::onTotalSizeFound(qint64 size)
{
    m_session.TotalSize = size;
    emit sessionChanged();
    if (m_request.RangeEnd > 0) {
        // Every piece comes from the file the first answer named, or from none.
        if (m_writer && m_request.Validators.length && size != *m_request.Validators.length) {
            m_versionChanged = true;
            m_writer->refuse(DownloadWriter::changedMessage());
            return;
        }
    } else if (m_target && m_writer && size > 0 && !m_target->reserve(size)) {
        // A full disk shows before the first byte: the writer refuses the transfer then.
        m_writer->refuse(m_target->cannotWriteText());
        return;
    }
    if (m_onAnswer) {
        m_onAnswer({ size, m_rangesTaken, {}, {} });
        // The answer may have asked to see what this run writes.
        if (m_writer)
            m_writer->observeWrites(observer());
    }
}

void FtpDownloadDriver::observeWrites(const platform::file::QueuedFileWriter::WrittenObserver &observer)
{
    const QMutexLocker lock(&m_observerMutex);
    m_observer = observer;
}

platform::file::QueuedFileWriter::WrittenObserver FtpDownloadDriver::observer()
{
    const QMutexLocker lock(&m_observerMutex);
    return m_observer;
}
