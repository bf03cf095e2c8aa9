#include "Download.h"

#include "DownloadPrompts.h"
#include "EventLog.h"
#include "ResumePlan.h"
#include "Settings.h"
#include "SettingsStore.h"

#include <QFile>
#include <QFileInfo>

Download::Download(DownloadPrompts &prompts, EventLog &log, const SettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_prompts(prompts)
    , m_log(log)
    , m_settings(settings)
    , m_http(m_session, log, settings)
    , m_pieces(m_http, m_session, log)
{
    connect(&m_pieces, &Transport::ended, this, &Download::onEnded);
    connect(&m_pieces, &Transport::serverNamedFile, this, &Download::serverNamedFile);
    connect(&m_autoResume, &AutoResume::attemptDue, this, &Download::resumeAutomatically);
}

Download::~Download()
{
    shutdown();
}

void Download::setFtpTransport(std::unique_ptr<PieceTransport> transport)
{
    if (m_ftpPieces && m_transport == m_ftpPieces.get())
        halt();
    m_ftpPieces.reset();
    m_ftp = std::move(transport);
    if (!m_ftp)
        return;
    m_ftpPieces = std::make_unique<Pieces>(*m_ftp, m_session, m_log);
    connect(m_ftpPieces.get(), &Transport::ended, this, &Download::onEnded);
}

bool Download::overFtp() const
{
    return m_request.DownloadURL.isFtp() && !m_request.ProxyFtp;
}

QString Download::pieceState() const
{
    const Pieces *pieces = overFtp() ? m_ftpPieces.get() : &m_pieces;
    return pieces && pieces->plan() ? pieces->plan()->toText() : QString();
}

bool Download::setPieceState(const QString &text)
{
    if (text.isEmpty()) {
        m_givenPieces.reset();
        return true;
    }
    std::optional<PiecePlan> plan = PiecePlan::fromText(text);
    if (!plan)
        return false;
    m_givenPieces = std::move(plan);
    return true;
}

bool Download::takePieces()
{
    std::optional<PiecePlan> pieces = std::exchange(m_givenPieces, std::nullopt);
    // The pieces describe the file on disk, whichever address it came from: continued as one
    // stream, its holes would pass for bytes done. A resume from another address (a mirror)
    // continues them too, each piece checked against what that server sends.
    const QByteArray kept = platform::file::StoredPieces(m_request.TargetFile);
    if (!kept.isEmpty()) {
        pieces = PiecePlan::fromText(QString::fromLatin1(kept));
        // Continued as one stream, the file's holes would pass for bytes done.
        if (!pieces) {
            onEnded(TransferEnd::failed(TransferCause::LocalFile,
                QStringLiteral("The record of the pieces of \"%1\" cannot be read, so it cannot be resumed. "
                               "Download it again from the start.")
                    .arg(m_request.TargetFile)));
            return false;
        }
    }
    if (Pieces *continued = overFtp() ? m_ftpPieces.get() : &m_pieces)
        continued->setPlan(std::move(pieces));
    return true;
}

qint64 Download::sizeOnDisk()
{
    return m_held && !m_transport ? m_target.length() : -1;
}

void Download::setAddress(const DownloadUrl &given)
{
    // A login in a web address goes with the download, never with the address that the
    // log, a proxy's request line and the stored origin show.
    const bool loginInAddress = given.isValid() && given.hasLogin() && !given.isFtp();
    if (loginInAddress)
        m_login = given.login();
    const DownloadUrl url = loginInAddress ? given.withoutLogin() : given;
    DownloadRequest &way = m_request;
    way.DownloadURL = url;
    // Another address: what a server named the last one's file is no name for this one.
    m_session.ServerFileName.clear();
    way.Fields = m_ownFields;
    way.ServerLogin = url.isFtp() ? Login() : m_login;
    if (const QByteArray cookies = m_cookies ? m_cookies->valueFor(url) : QByteArray(); !cookies.isEmpty())
        way.Fields.append({ "Cookie", cookies });
    const ProxyChoice proxy = ProxyChoice::chosen(m_proxy, m_settings, m_proxyPassword);
    const bool httpProxy = proxy.kind == ProxyChoice::Kind::Http;
    // The HTTP proxy carries http:// and ftp:// requests itself; an https:// connection
    // only passes through it (CONNECT), and the exchange inside the tunnel is the direct
    // one. A SOCKS5 proxy carries every connection so, and resolves the names itself.
    way.Secure = url.isSecure();
    way.UseProxy = httpProxy && !way.Secure;
    way.Tunnel = (httpProxy && way.Secure) || proxy.kind == ProxyChoice::Kind::Socks5;
    way.TunnelSocks = proxy.kind == ProxyChoice::Kind::Socks5;
    way.TunnelHost = way.Tunnel ? proxy.host : QString();
    way.TunnelPort = way.Tunnel ? proxy.port : QString();
    way.ProxyLogin = m_proxyLoginAnswer.isEmpty() ? proxy.login : m_proxyLoginAnswer;
    if (!way.UseProxy) {
        way.ServerHost = url.hostAndPort();
        way.ServerPort = way.Secure ? QStringLiteral("443") : QStringLiteral("80");
        way.ProxyFtp = false;
    } else {
        way.ServerHost = proxy.host;
        way.ServerPort = proxy.port;
        way.ProxyFtp = proxy.ftpThroughHttp;
    }
}

void Download::setProxy(std::optional<ProxyChoice> proxy)
{
    m_proxy = std::move(proxy);
}

void Download::setOwnFields(QList<RequestField> fields, std::shared_ptr<const CookiesFile> cookies)
{
    m_ownFields = std::move(fields);
    m_cookies = std::move(cookies);
}

bool Download::hold(bool resume)
{
    // Every start begins unpaused, whatever ended the transfer before it.
    m_session.Paused = false;
    m_session.TransferBegun = false;
    m_session.KnownVersion = {};
    m_storedLoginsTried.clear();
    planFresh();
    m_autoResume.restart();
    const int connections
        = m_connections.value_or(m_settings.readInt16(settings::kConnections, settings::kConnectionsDefault));
    for (Pieces *pieces : { &m_pieces, m_ftpPieces.get() }) {
        if (!pieces)
            continue;
        pieces->setConnections(connections);
        // A fresh download has no pieces yet.
        if (!resume)
            pieces->setPlan(std::nullopt);
    }
    if (!resume)
        m_givenPieces.reset();
    // The lock is taken before anything is changed: a second download into a file that
    // one is writing is refused with the file as it was.
    m_createdTarget = !QFileInfo::exists(m_request.TargetFile);
    if (!m_target.openCreatingLater(m_request.TargetFile)) {
        m_createdTarget = false;
        onEnded(TransferEnd::failed(TransferCause::LocalFile, m_target.cannotWriteText()));
        return false;
    }
    m_held = true;
    if (resume) {
        const bool rollback = m_settings.readIsNonZero(settings::kRollback, QStringLiteral("1"));
        const qint16 rollbackAmount = m_settings.readInt16(settings::kRollbackAmount, QStringLiteral("1024"));
        planResume(rollback ? rollbackAmount : 0);
        // The version the partial file came from, when an earlier run kept it with the file.
        m_session.KnownVersion
            = platform::file::StoredValidators(m_request.TargetFile, m_request.DownloadURL.text())
                  .value_or(platform::file::FileValidators {});
        if (!takePieces())
            return false;
    }
    // An overwritten file is emptied by the transport once the server has answered (HTTP:
    // the answer accepted; FTP: the transfer about to start), so a refused or unreachable
    // download leaves it as it was.
    return true;
}

bool Download::moveTargetBeforeWriting(const QString &path)
{
    if (!m_held || !m_target.moveBeforeCreating(path))
        return false;
    m_request.TargetFile = path;
    return true;
}

void Download::begin()
{
    startTransport();
}

void Download::planResume(qint64 rollbackAmount)
{
    const bool verify = m_settings.readIsNonZero(settings::kVerifyResume, QStringLiteral("1"));
    const ResumePlan plan = ResumePlan::make(m_target.length(), rollbackAmount, verify);
    m_request.ResumeMode = true;
    m_request.ResumeOffset = plan.writeFrom;
    m_request.RequestOffset = plan.requestFrom;
    m_request.RollbackAmount = rollbackAmount;
    m_request.VerifyResume = verify;
}

void Download::planFresh()
{
    m_request.ResumeMode = false;
    m_request.ResumeOffset = 0;
    m_request.RequestOffset = 0;
    m_request.RollbackAmount = 0;
    m_request.VerifyResume = false;
}

void Download::startTransport()
{
    m_transport = overFtp() ? m_ftpPieces.get() : &m_pieces;
    if (!m_transport) {
        onEnded(TransferEnd::failed(
            TransferCause::BadUrl, QStringLiteral("FTP downloads are not available in this build.")));
        return;
    }
    // Every attempt asks for the version the download began with.
    m_request.Validators = m_session.KnownVersion;
    m_request.RateLimits = { m_limit, RateLimit::program() };
    m_transport->start(m_request, m_target);
}

void Download::halt()
{
    if (Transport *running = std::exchange(m_transport, nullptr))
        running->stop();
}

void Download::onEnded(const TransferEnd &reported)
{
    // The transport has let go of the file: it may be read here again.
    m_transport = nullptr;
    if (reported.outcome == TransferOutcome::Completed) {
        complete();
        return;
    }
    if ((reported.serverStatus == 401 || reported.serverStatus == 407) && answerLoginQuestion(reported))
        return;
    // Only a part that exists is said to be kept.
    TransferEnd end = m_target.isOpen() && m_target.length() > 0 ? reported : reported.withNoPart();
    if (end.retryable && waitToResume(end))
        return;
    if (end.retryable && m_autoResume.attemptsMade() > 0)
        end.message += QStringLiteral("\r\n\r\nAutomatic resume gave up after %1 attempts.")
                           .arg(m_autoResume.attemptsMade());
    emit settling(end);
    if (end.offerRestart) {
        const QString question = end.message + QStringLiteral("\r\n\r\nDownload it again from the start?");
        if (m_prompts.askYesNo(question, QStringLiteral("File Changed"), DownloadPrompts::Icon::Question)) {
            // Out of the handler that reported the change: the new connection starts afresh.
            QMetaObject::invokeMethod(this, &Download::restartFromScratch, Qt::QueuedConnection);
            return;
        }
    }
    // A file this transfer created and never wrote to is not left behind; a file whose
    // sum did not match is kept whatever it holds, for the user to judge.
    if (m_createdTarget && end.cause != TransferCause::ChecksumMismatch && m_target.isOnDisk()
        && m_target.length() == 0)
        QFile::remove(m_target.path());
    release();
    emit finished(end);
}

bool Download::answerLoginQuestion(const TransferEnd &end)
{
    const bool proxy = end.serverStatus == 407;
    if (proxy && !m_request.UseProxy)
        return false;
    const QString place = proxy ? LoginStore::proxyPlace(m_request.ServerHost, m_request.ServerPort)
                                : LoginStore::serverPlace(m_request.DownloadURL);
    Login &current = proxy ? m_request.ProxyLogin : m_request.ServerLogin;
    std::optional<Login> given;
    if (m_loginStore && !m_storedLoginsTried.contains(place)) {
        m_storedLoginsTried << place;
        if (const std::optional<Login> stored = m_loginStore->find(place); stored && *stored != current)
            given = stored;
    }
    if (!given) {
        const std::optional<DownloadPrompts::LoginAnswer> answer
            = m_prompts.askLogin(place, end.message, current);
        if (!answer || answer->login.isEmpty())
            return false;
        if (answer->remember && m_loginStore && !m_loginStore->remember(place, answer->login))
            m_log.addText(
                QStringLiteral("The login for %1 could not be remembered: there is no secret store.\r\n")
                    .arg(place));
        given = answer->login;
    }
    current = *given;
    (proxy ? m_proxyLoginAnswer : m_login) = *given;
    // Nothing of the file was written: the same request goes again, out of the handler
    // that reported the question.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_held && !m_transport && !m_session.Paused)
                startTransport();
        },
        Qt::QueuedConnection);
    return true;
}

bool Download::waitToResume(const TransferEnd &end)
{
    const std::optional<QString> announced
        = m_autoResume.scheduleNext(AutoResume::attemptsAllowed(m_settings));
    if (!announced)
        return false;
    // The file stays held through the wait; a stop ends the wait as it ends a transfer.
    m_log.addText(end.message + QStringLiteral("\r\n") + *announced + QStringLiteral("\r\n"));
    emit waitingToResume(*announced);
    return true;
}

void Download::resumeAutomatically()
{
    // A pause, a stop or the end of the program cancels the wait; this guards the rest.
    if (!m_held || m_session.Paused)
        return;
    continueFromFile();
}

void Download::continueFromFile()
{
    emit reconnecting();
    // The file's bytes stay; the transfer continues from its length, checked as every
    // resume is. With nothing on disk it starts afresh: a server that ignores ranges would
    // refuse a resume that has nothing to continue.
    if (m_target.length() > 0)
        planResume(0);
    else
        planFresh();
    startTransport();
}

void Download::restartFromScratch()
{
    if (!m_held)
        return; // stopped or ended meanwhile
    planFresh();
    m_session.BytesReceived = 0;
    m_session.TotalSize = 0;
    emit restarting();
    startTransport();
}

void Download::complete()
{
    emit settling(TransferEnd::completed());
    // Only a file whose every byte reached the disk is complete.
    if (!m_target.close()) {
        onEnded(TransferEnd::failed(TransferCause::LocalFile, m_target.cannotWriteText()));
        return;
    }
    release();
    emit finished(TransferEnd::completed());
}

void Download::pause()
{
    if (!m_held || m_session.Paused)
        return;
    m_autoResume.cancel();
    if (Transport *running = std::exchange(m_transport, nullptr))
        running->pause();
    m_session.Paused = true;
    m_session.StartTime = 0;
    m_session.ResponseHeader.clear();
}

void Download::resume()
{
    if (!m_held || !m_session.Paused)
        return;
    m_session.Paused = false;
    // The user's resume is a fresh start for the automatic attempts too.
    m_autoResume.restart();
    continueFromFile();
}

void Download::stop()
{
    if (!m_held)
        return;
    halt();
    emit settling(TransferEnd::endedByUser());
    release();
    emit finished(TransferEnd::endedByUser());
}

void Download::shutdown()
{
    halt();
    m_autoResume.cancel();
    m_target.close();
    m_held = false;
}

void Download::release()
{
    m_autoResume.cancel();
    halt();
    m_target.close();
    m_held = false;
    m_session.PercentDone = 0;
    m_session.StartTime = 0;
    m_session.BytesReceived = 0;
    m_session.TotalSize = 0;
    m_session.ResponseHeader.clear();
    planFresh();
    m_session.Paused = false;
    m_session.ElapsedHours = 0;
    m_session.ElapsedMinutes = 0;
    m_session.ElapsedSeconds = 0;
}
