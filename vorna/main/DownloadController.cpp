#include "DownloadController.h"

#include "EventLog.h"
#include "FtpDriver.h"
#include "ResumePlan.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "TextFormats.h"
#include "UrlCleaner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kRun = QStringLiteral("Run");
const QString kDownload = QStringLiteral("Download");
const QString kPause = QStringLiteral("Pause");
const QString kStop = QStringLiteral("Stop");

const QString kDownloading = QStringLiteral("Downloading ...");
const QString kPausedText = QStringLiteral("Download Paused");
const QString kResumedText = QStringLiteral("Download Resumed");
const QString kReconnectingText = QStringLiteral("Reconnecting\u2026");
const QString kAbortedText = QStringLiteral("Download Aborted");
const QString kCompletedText = QStringLiteral("Download Completed");
const QString kInterruptedText = QStringLiteral("Download Interrupted");
const QString kFailedText = QStringLiteral("Download Failed");

// The event log's account of the redirections Clean URL followed; empty when none.
QString redirectionsText(const QString &from, const UrlCleaner::Result &result)
{
    if (result.redirections.isEmpty())
        return {};
    return QStringLiteral("Redirected from %1:\r\n").arg(from) + result.redirections
        + QStringLiteral("Final address: %1\r\n\r\n").arg(result.finalUrl);
}

} // namespace

DownloadController::DownloadController(DownloadView &view, DownloadPrompts &prompts, EventLog &log,
    const SettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_prompts(prompts)
    , m_log(log)
    , m_settings(settings)
    , m_http(m_session, m_sckDownload, log, [this](const TransferEnd &end) { endTransfer(end); })
{
    m_sckDownload.setReadBufferSize(kDownloadReadBufferSize);
    connect(&m_sckDownload, &platform::net::SocketControl::Connected, this, [this] { m_http.onConnected(); });
    connect(
        &m_sckDownload, &platform::net::SocketControl::DataArrival, this, [this] { m_http.onDataArrival(); });
    connect(&m_sckDownload, &platform::net::SocketControl::Closed, this, [this] { m_http.onClosed(); });
    connect(&m_sckDownload, &platform::net::SocketControl::Error, this,
        [this](int number, const QString &description) { m_http.onError(number, description); });

    // Idle: nothing to run, pause or stop before the first transfer.
    setButton(kRun, false);
    setButton(kDownload, true);
    setButton(kPause, false);
    setButton(kStop, false);
    setPausedLook(false);

    // The timers run only while a transfer runs: an idle window costs nothing.
    m_tmrUpdateProgress.setInterval(kFastTickMs);
    connect(&m_tmrUpdateProgress, &QTimer::timeout, this, &DownloadController::UpdateProgressTick);
    m_tmrTimeLeft.setInterval(1000);
    connect(&m_tmrTimeLeft, &QTimer::timeout, this, &DownloadController::TimeLeftTick);
    connect(&m_autoResume, &AutoResume::attemptDue, this, &DownloadController::resumeAutomatically);
}

DownloadController::~DownloadController()
{
    Shutdown();
}

void DownloadController::setFtpDriver(std::unique_ptr<FtpDriver> driver)
{
    m_ftpDriver = std::move(driver);
}

void DownloadController::setButton(const QString &key, bool enabled)
{
    m_buttons[key] = enabled;
    m_view.setButtonEnabled(key, enabled);
}

bool DownloadController::isButtonEnabled(const QString &key) const
{
    return m_buttons.value(key, true);
}

void DownloadController::setPausedLook(bool paused)
{
    m_pauseShowsResume = paused;
    m_view.setPauseButtonPaused(paused);
}

void DownloadController::showStatus(const QString &text)
{
    m_view.showStatusLabel(text);
    m_view.setStatusBarText(text);
}

void DownloadController::onToolbarButton(const QString &key)
{
    if (!isButtonEnabled(key))
        return;
    if (key == kRun)
        RunDownloadedFile();
    else if (key == kDownload)
        BeginDownload();
    else if (key == kPause)
        PauseResume();
    else if (key == kStop)
        StopDownload();
}

void DownloadController::OnUrlDropped(const QString &text)
{
    m_view.setUrlText(DownloadUrl::trimmed(text));
    if (m_settings.readIsOne(settings::kDownloadDrop, QStringLiteral("0")))
        BeginDownload();
}

void DownloadController::CleanUrl()
{
    cleanUrlStep();
}

UrlCleaner::Outcome::Kind DownloadController::cleanUrlStep()
{
    using Kind = UrlCleaner::Outcome::Kind;
    m_cleanedRedirections.clear();
    m_cleanedSize = {};
    const QString url = m_view.urlText();
    if (url.isEmpty() || !m_cleaner)
        return Kind::Failed;
    m_view.setBusyCursor(true);
    m_cleaning = true;
    Kind kind = Kind::Failed;
    try {
        const UrlCleaner::Outcome cleaned = m_cleaner->clean(url);
        kind = cleaned.kind;
        if (cleaned.result) {
            m_view.setUrlText(cleaned.result->finalUrl);
            m_cleanedRedirections = redirectionsText(url, *cleaned.result);
            m_cleanedSize = { cleaned.result->finalUrl, cleaned.result->size.value_or(-1) };
        } else if (kind == Kind::Unavailable) {
            m_cleanedRedirections
                = QStringLiteral("Clean URL skipped: the tragget control cannot be used (%1). "
                                 "The address is requested as given.\r\n\r\n")
                      .arg(cleaned.note);
        }
    } catch (const std::exception &error) {
        m_prompts.showMessage(
            QStringLiteral("An unexpected error has occurred\r\n") + QString::fromUtf8(error.what()),
            settings::kApplicationTitle, DownloadPrompts::Icon::None);
    }
    m_cleaning = false;
    m_view.setBusyCursor(false);
    return kind;
}

bool DownloadController::refuseUrl(const DownloadUrl &url)
{
    if (url.isValid())
        return false;
    m_prompts.showMessage(url.error(), QStringLiteral("Invalid URL"), DownloadPrompts::Icon::Error);
    return true;
}

void DownloadController::BeginDownload()
{
    // A drop may start a download; one transfer at a time.
    if (!isButtonEnabled(kDownload))
        return;
    // The address as given is judged before the redirect step asks its server anything.
    const DownloadUrl given = DownloadUrl::parse(m_view.urlText());
    if (!given.isEmpty() && refuseUrl(given)) {
        const TransferEnd end = TransferEnd::nothingStarted(TransferCause::BadUrl);
        emit transferFinished(end.outcome, end.message, end);
        return;
    }
    // Stop ends the Clean URL step as it ends a transfer, and nothing else starts meanwhile.
    setButton(kDownload, false);
    setButton(kStop, true);
    m_stopWhileCleaning = false;
    const UrlCleaner::Outcome::Kind cleaned = cleanUrlStep();
    setButton(kStop, false);
    setButton(kDownload, true);
    if (m_stopWhileCleaning || cleaned == UrlCleaner::Outcome::Kind::Cancelled)
        return; // StopDownload has ended this start and said so; no connection follows
    if (cleaned == UrlCleaner::Outcome::Kind::TimedOut) {
        endSilentStart(given);
        return;
    }
    m_session.RedirectChain = m_cleanedRedirections;
    // The address Clean URL ended at, or the one given: read once for the whole download.
    const DownloadUrl url = DownloadUrl::parse(m_view.urlText());
    if (url.isEmpty() || refuseUrl(url)) {
        const TransferEnd end = TransferEnd::nothingStarted(TransferCause::BadUrl);
        emit transferFinished(end.outcome, end.message, end);
        return;
    }

    const bool proxyOn = m_settings.readIsOne(settings::kProxyUse, QStringLiteral("0"));
    // The proxy carries http:// and ftp:// requests itself; an https:// connection only
    // passes through it (CONNECT), and the exchange inside the tunnel is the direct one.
    m_session.Secure = url.isSecure();
    m_session.UseProxy = proxyOn && !m_session.Secure;
    m_session.Tunnel = proxyOn && m_session.Secure;
    m_session.TunnelHost = m_session.Tunnel ? m_settings.read(settings::kProxyIP, QString()) : QString();
    m_session.TunnelPort = m_session.Tunnel ? m_settings.read(settings::kProxyPort, QString()) : QString();
    if (!m_session.UseProxy) {
        m_session.ServerHost = url.text();
        m_session.ServerPort = m_session.Secure ? QStringLiteral("443") : QStringLiteral("80");
        m_session.ProxyFtp = false;
    } else {
        m_session.ServerHost = m_settings.read(settings::kProxyIP, QString());
        m_session.ServerPort = m_settings.read(settings::kProxyPort, QString());
        // Missing or unreadable: ftp:// URLs go directly, as with the proxy off.
        m_session.ProxyFtp = m_settings.readIsOne(settings::kProxyFtp, QStringLiteral("0"));
    }
    StartUpdate(url);

    const QString target = m_prompts.askSavePath(m_session.RemoteFileName, QStringLiteral("All Files|*.*"));
    m_session.TargetFile = target;
    if (target.isEmpty()) {
        const TransferEnd end = TransferEnd::nothingStarted(TransferCause::ByUser);
        emit transferFinished(end.outcome, end.message, end);
        return;
    }
    m_view.setLabelText(DownloadView::Label::SavingTo, target);
    StartDownload(target);
}

void DownloadController::endSilentStart(const DownloadUrl &url)
{
    // The transfer would wait on the same silence again: this time-out is the download's
    // one, ended with the words and cause the transfer gives a server that never answers.
    const TransferEnd end
        = TransferEnd::silent(url.host(), m_settings.timeoutSeconds(settings::kHttpTimeout)).withNoPart();
    showStatus(kInterruptedText);
    m_prompts.showMessage(end.message, end.title, end.icon);
    emit transferFinished(end.outcome, end.message, end);
}

void DownloadController::StartUpdate(const DownloadUrl &strURL)
{
    m_session.BytesReceived = 0;
    if (strURL.isEmpty())
        return;
    m_session.DownloadURL = strURL;
    // The save dialog's proposal stops before a colon, as the program has always
    // proposed it (an FTP port after the name is gone already).
    const QString name = strURL.fileName();
    m_session.RemoteFileName = name.left(name.indexOf(QLatin1Char(':')));
    if (!m_session.UseProxy)
        m_session.ServerHost = strURL.hostAndPort();
}

bool DownloadController::TargetFileExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

bool DownloadController::openTarget(const QString &path)
{
    m_createdTarget = !QFileInfo::exists(path);
    if (m_target.openCreatingLater(path))
        return true;
    m_createdTarget = false;
    endTransfer(TransferEnd::failed(TransferCause::LocalFile, m_target.cannotWriteText()));
    return false;
}

void DownloadController::planResume(qint64 rollbackAmount)
{
    const ResumePlan plan = ResumePlan::make(m_target.length(), rollbackAmount,
        m_settings.readIsNonZero(settings::kVerifyResume, QStringLiteral("1")));
    m_session.ResumeMode = true;
    m_session.ResumeOffset = plan.writeFrom;
    m_session.RequestOffset = plan.requestFrom;
}

void DownloadController::StartDownload(const QString &sTargetFile)
{
    setButton(kPause, true);
    setButton(kStop, true);
    setButton(kDownload, false);
    // Every start begins unpaused, whatever ended the transfer before it, and "Run" no
    // longer names the file of the transfer before.
    m_session.Paused = false;
    setButton(kRun, false);
    m_session.ResumeMode = false;
    m_session.ResumeOffset = 0;
    m_session.RequestOffset = 0;
    m_session.TargetFile = sTargetFile;
    m_session.TransferBegun = false;
    m_session.Validators = {};
    m_autoResume.restart();

    DownloadPrompts::ExistChoice choice = DownloadPrompts::Overwrite;
    if (TargetFileExists(sTargetFile)) {
        // The server's size where the Clean URL step just heard it for this very address.
        const qint64 remoteSize = m_cleanedSize.url == m_view.urlText() ? m_cleanedSize.size : -1;
        choice = m_prompts.askFileExists(sTargetFile, remoteSize);
        if (choice == DownloadPrompts::NewName) {
            choice = DownloadPrompts::Overwrite;
            m_session.TargetFile = FreeFileName(sTargetFile);
            m_view.setLabelText(DownloadView::Label::SavingTo, m_session.TargetFile);
        }
        if (choice == DownloadPrompts::Cancel) {
            setButton(kPause, false);
            setButton(kStop, false);
            setButton(kDownload, true);
            // Nothing started: the last download's file can still be run.
            setButton(kRun, QFileInfo::exists(m_completedFile));
            const TransferEnd end = TransferEnd::nothingStarted(TransferCause::ByUser);
            emit transferFinished(end.outcome, end.message, end);
            return;
        }
    }
    // The lock is taken before anything is changed: a second download into a file that
    // one is writing is refused with the file as it was.
    if (!openTarget(m_session.TargetFile))
        return;
    if (choice == DownloadPrompts::Resume) {
        const bool rollback = m_settings.readIsNonZero(settings::kRollback, QStringLiteral("1"));
        const qint16 rollbackAmount = m_settings.readInt16(settings::kRollbackAmount, QStringLiteral("1024"));
        planResume(rollback ? rollbackAmount : 0);
        // The version the partial file came from, when an earlier run kept it with the file.
        m_session.Validators = platform::file::StoredValidators(sTargetFile, m_session.DownloadURL.text())
                                   .value_or(platform::file::FileValidators {});
    }
    // An overwritten file is emptied by the transport once the server has answered (HTTP:
    // the answer accepted; FTP: the transfer about to start), so a refused or unreachable
    // download leaves it as it was.

    // Nothing of the transfer before stays on show beside this one.
    for (const DownloadView::Label label : { DownloadView::Label::Received, DownloadView::Label::Size,
             DownloadView::Label::Speed, DownloadView::Label::Remaining, DownloadView::Label::Elapsed })
        m_view.setLabelText(label, QString());
    m_session.FtpMode = false;
    m_shownProgress = { -1, -1 };
    m_tmrUpdateProgress.start();
    m_tmrTimeLeft.start();
    // Shown before the transport starts: the FTP driver runs to its end inside this call.
    m_view.showProgressBar();
    m_view.setStatusBarText(kDownloading);
    if (m_session.DownloadURL.isFtp() && !m_session.ProxyFtp) {
        m_session.FtpMode = true;
        runFtpDriver();
    } else {
        connectDownloadSocket();
    }
}

void DownloadController::connectDownloadSocket()
{
    const http::Endpoint endpoint = http::ConnectEndpoint(m_session);
    m_http.begin(m_target, m_settings.timeoutSeconds(settings::kHttpTimeout));
    m_sckDownload.setSecure(m_session.Secure);
    m_sckDownload.setCaFile(m_session.Secure ? m_settings.caFile() : QString());
    if (m_session.Tunnel)
        m_sckDownload.setTunnelProxy(m_session.TunnelHost, m_session.TunnelPort, http::kUserAgent);
    else
        m_sckDownload.clearTunnelProxy();
    try {
        m_sckDownload.Connect(endpoint.host, endpoint.port);
    } catch (const platform::net::SocketError &error) {
        m_http.onError(error.number(), error.description());
    }
}

void DownloadController::runFtpDriver()
{
    if (!m_ftpDriver) {
        endTransfer(TransferEnd::failed(
            TransferCause::BadUrl, QStringLiteral("FTP downloads are not available in this build.")));
        return;
    }
    const TransferEnd end = m_ftpDriver->run(m_target);
    // Pause and Stop have put the window in their own state already.
    if (end.outcome != TransferOutcome::Aborted)
        endTransfer(end);
}

void DownloadController::endTransfer(const TransferEnd &reported)
{
    if (reported.outcome == TransferOutcome::Completed) {
        finishCompleted();
        return;
    }
    // Only a part that exists is said to be kept.
    TransferEnd end = m_target.isOpen() && m_target.length() > 0 ? reported : reported.withNoPart();
    if (end.retryable && waitToResume(end))
        return;
    if (end.retryable && m_autoResume.attemptsMade() > 0)
        end.message += QStringLiteral("\r\n\r\nAutomatic resume gave up after %1 attempts.")
                           .arg(m_autoResume.attemptsMade());
    CloseSocket();
    m_http.abandon();
    showSizeOnDisk();
    // The window says how it ended before the message about why comes up.
    showStatus(end.outcome == TransferOutcome::Interrupted ? kInterruptedText : kFailedText);
    if (end.offerRestart) {
        const QString question = end.message + QStringLiteral("\r\n\r\nDownload it again from the start?");
        if (m_prompts.askYesNo(question, end.title, DownloadPrompts::Icon::Question)) {
            // Out of the handler that reported the change: the new connection starts afresh.
            QMetaObject::invokeMethod(this, &DownloadController::restartFromScratch, Qt::QueuedConnection);
            return;
        }
    } else if (!end.alreadyShown && !end.message.isEmpty()) {
        m_prompts.showMessage(end.message, end.title, end.icon);
    }
    // A file this transfer created and never wrote to is not left behind.
    if (m_createdTarget && m_target.isOnDisk() && m_target.length() == 0)
        QFile::remove(m_target.path());
    Reset();
    emit transferFinished(end.outcome, end.message, end);
}

bool DownloadController::waitToResume(const TransferEnd &end)
{
    const std::optional<QString> announced
        = m_autoResume.scheduleNext(AutoResume::attemptsAllowed(m_settings));
    if (!announced)
        return false;
    // The file stays held through the wait; Stop ends the wait as it ends a transfer.
    CloseSocket();
    m_tmrTimeLeft.stop();
    m_log.addText(end.message + QStringLiteral("\r\n") + *announced + QStringLiteral("\r\n"));
    showStatus(*announced);
    return true;
}

void DownloadController::resumeAutomatically()
{
    // A pause, a stop or the end of the program cancels the wait; this guards the rest.
    if (!isTransferring() || m_session.Paused)
        return;
    continueFromFile();
}

void DownloadController::continueFromFile()
{
    // Resumed only once bytes come again; until then it is an attempt.
    m_view.setStatusBarText(kReconnectingText);
    m_bytesAtReconnect = m_session.BytesReceived;
    m_tmrTimeLeft.start();
    m_view.showProgressBar();
    // The file's bytes stay; the transfer continues from its length, checked as every
    // resume is. With nothing on disk it starts afresh: a server that ignores ranges would
    // refuse a resume that has nothing to continue.
    if (m_target.length() > 0) {
        planResume(0);
    } else {
        m_session.ResumeMode = false;
        m_session.ResumeOffset = 0;
        m_session.RequestOffset = 0;
    }
    if (m_session.FtpMode)
        runFtpDriver();
    else
        connectDownloadSocket();
}

void DownloadController::restartFromScratch()
{
    m_session.ResumeMode = false;
    m_session.ResumeOffset = 0;
    m_session.RequestOffset = 0;
    m_session.BytesReceived = 0;
    m_session.TotalSize = 0;
    m_view.drawProgressBar(0);
    m_view.showProgressBar();
    m_view.setStatusBarText(kDownloading);
    if (m_session.FtpMode)
        runFtpDriver();
    else
        connectDownloadSocket();
}

void DownloadController::Reset()
{
    m_autoResume.cancel();
    CloseSocket();
    m_http.abandon();
    m_target.close();
    m_tmrUpdateProgress.stop();
    m_tmrTimeLeft.stop();
    m_session.PercentDone = 0;
    m_session.StartTime = 0;
    m_session.BytesReceived = 0;
    m_session.TotalSize = 0;
    m_session.ResponseHeader.clear();
    m_session.ResumeMode = false;
    m_session.Paused = false;
    m_session.ElapsedHours = 0;
    m_session.ElapsedMinutes = 0;
    m_session.ElapsedSeconds = 0;
    m_view.drawProgressBar(0);
    setButton(kDownload, true);
    setButton(kPause, false);
    setButton(kStop, false);
    // The next transfer starts with a pause button that pauses.
    if (m_pauseShowsResume)
        setPausedLook(false);
}

void DownloadController::CloseSocket()
{
    // Closing is immediate here, so one pass suffices.
    if (m_sckDownload.State() != platform::net::sckClosed) {
        m_sckDownload.Close();
        m_sckDownload.setLocalPort(0);
    }
}

void DownloadController::finishCompleted()
{
    // The last piece may have come after the last fast tick; show the final sizes.
    UpdateProgressTick();
    CloseSocket();
    m_http.abandon();
    showSizeOnDisk();
    // Only a file whose every byte reached the disk is complete.
    if (!m_target.close()) {
        endTransfer(TransferEnd::failed(TransferCause::LocalFile, m_target.cannotWriteText()));
        return;
    }
    m_view.bringToFront();
    m_view.setLabelText(DownloadView::Label::Speed, QStringLiteral("0"));
    m_view.setLabelText(DownloadView::Label::Elapsed,
        textformats::ElapsedText(m_session.ElapsedHours, m_session.ElapsedMinutes, m_session.ElapsedSeconds));
    m_completedFile = m_session.TargetFile;
    setButton(kRun, true);
    showStatus(kCompletedText);
    Reset();
    emit transferFinished(TransferOutcome::Completed, kCompletedText, TransferEnd::completed());
}

void DownloadController::UpdateProgressTick()
{
    // A tick that finds nothing new draws nothing, and the ticks slow down until something
    // changes: a stalled or paced transfer wakes the program a few times a second.
    const std::pair progress { m_session.BytesReceived, m_session.TotalSize };
    const bool moved = std::exchange(m_shownProgress, progress) != progress;
    const int pace = moved ? kFastTickMs : kQuietTickMs;
    if (m_tmrUpdateProgress.interval() != pace)
        m_tmrUpdateProgress.setInterval(pace);
    if (m_session.BytesReceived <= 0 || !moved)
        return;
    if (m_bytesAtReconnect && *m_bytesAtReconnect != m_session.BytesReceived) {
        m_bytesAtReconnect.reset();
        m_view.setStatusBarText(kResumedText);
    }
    m_view.setLabelText(DownloadView::Label::Received, textformats::SizeText(m_session.BytesReceived));
    if (m_session.TotalSize == 0) {
        m_view.setLabelText(DownloadView::Label::Size, QStringLiteral("Unknown"));
        return;
    }
    m_view.setLabelText(DownloadView::Label::Size, textformats::SizeText(m_session.TotalSize));
    m_session.PercentDone = textformats::PercentOf(m_session.BytesReceived, m_session.TotalSize);
    m_view.drawProgressBar(m_session.PercentDone);
}

void DownloadController::TimeLeftTick()
{
    // The transport measures as bytes come; while none come, the speed shown falls here.
    if (m_session.StartTime > 0)
        m_session.TransferSpeed = measuredSpeed(m_session);
    // Completion is decided by the transfer that checked the bytes, never by a count here.
    if (m_session.TotalSize <= 0 || m_session.BytesReceived <= 0 || m_session.TransferSpeed <= 0
        || m_session.TotalSize <= m_session.BytesReceived)
        return;
    if (++m_session.ElapsedSeconds == 60) {
        m_session.ElapsedSeconds = 0;
        if (++m_session.ElapsedMinutes == 60) {
            m_session.ElapsedMinutes = 0;
            ++m_session.ElapsedHours;
        }
    }
    setButton(kRun, false);
    m_view.setLabelText(DownloadView::Label::Elapsed,
        textformats::ElapsedText(m_session.ElapsedHours, m_session.ElapsedMinutes, m_session.ElapsedSeconds));
    const double remaining
        = double(m_session.TotalSize - m_session.BytesReceived) / 1024.0 / m_session.TransferSpeed;
    m_view.setLabelText(DownloadView::Label::Remaining, textformats::ConvertTime(std::floor(remaining)));
    m_view.setLabelText(DownloadView::Label::Speed, textformats::SpeedText(m_session.TransferSpeed));
}

void DownloadController::PauseResume()
{
    if (!isTransferring())
        return;
    setButton(kPause, true);
    setButton(kDownload, false);

    if (!m_pauseShowsResume) {
        m_autoResume.cancel();
        // Stop stays: it ends the paused transfer as it ends a running one.
        setPausedLook(true);
        m_session.Paused = true;
        m_tmrTimeLeft.stop();
        showStatus(kPausedText);
        if (m_session.FtpMode) {
            if (m_ftpDriver)
                m_ftpDriver->cancelTransfer();
            return;
        }
        m_http.abandon();
        m_session.StartTime = 0;
        m_session.ResponseHeader.clear();
        CloseSocket();
        return;
    }

    setButton(kStop, true);
    setPausedLook(false);
    m_session.Paused = false;
    // The user's resume is a fresh start for the automatic attempts too.
    m_autoResume.restart();
    continueFromFile();
}

void DownloadController::StopDownload()
{
    if (m_cleaning) {
        // The start ends here: the step's connection is dropped and no transfer follows.
        if (std::exchange(m_stopWhileCleaning, true))
            return;
        if (m_cleaner)
            m_cleaner->cancel();
        showStatus(kAbortedText);
        emit transferFinished(TransferOutcome::Aborted, kAbortedText, TransferEnd::endedByUser());
        return;
    }
    if (isTransferring()) {
        if (m_session.FtpMode && m_ftpDriver)
            m_ftpDriver->breakConnection();
        m_http.abandon();
        showSizeOnDisk();
        showStatus(kAbortedText);
        Reset();
    }
    setButton(kDownload, true);
    emit transferFinished(TransferOutcome::Aborted, kAbortedText, TransferEnd::endedByUser());
}

void DownloadController::Shutdown()
{
    m_autoResume.cancel();
    if (m_session.FtpMode && m_ftpDriver)
        m_ftpDriver->breakConnection();
    m_http.abandon();
    CloseSocket();
    m_target.close();
    m_tmrUpdateProgress.stop();
    m_tmrTimeLeft.stop();
}

void DownloadController::RunDownloadedFile()
{
    emit openRequested(m_completedFile);
}

void DownloadController::showSizeOnDisk()
{
    // The counts may lag the file by what came after the last tick; the file is the truth.
    m_bytesAtReconnect.reset();
    if (!m_target.isOpen())
        return;
    const qint64 onDisk = m_target.length();
    if (onDisk > 0)
        m_view.setLabelText(DownloadView::Label::Received, textformats::SizeText(onDisk));
}

QString DownloadController::FreeFileName(const QString &path)
{
    const QFileInfo info(path);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // Counted before the last suffix only: "a.tar.gz" becomes "a.tar (1).gz".
    for (int n = 1;; ++n) {
        const QString candidate
            = info.dir().filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}
