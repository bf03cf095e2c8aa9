#include "DownloadController.h"

#include "EndPresentation.h"
#include "EventLog.h"
#include "LocalNames.h"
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
    , m_download(prompts, log, settings)
{
    connect(&m_download, &Download::reconnecting, this, &DownloadController::showReconnecting);
    connect(&m_download, &Download::waitingToResume, this, &DownloadController::showWaitToResume);
    connect(&m_download, &Download::restarting, this, &DownloadController::showRestart);
    connect(&m_download, &Download::settling, this, &DownloadController::showSettling);
    connect(&m_download, &Download::finished, this, &DownloadController::showEnd);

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
}

DownloadController::~DownloadController()
{
    Shutdown();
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
    if (const DownloadUrl given = DownloadUrl::parse(m_view.urlText()); given.isValid())
        takeLogin(given);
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
        const UrlCleaner::Outcome cleaned = m_cleaner->clean(addressToClean(url));
        kind = cleaned.kind;
        if (cleaned.result) {
            // The step's own address may carry the login back: the box never shows it.
            const QString finalUrl = DownloadUrl::parse(cleaned.result->finalUrl).withoutLogin().text();
            m_view.setUrlText(finalUrl);
            m_cleanedRedirections = redirectionsText(url, *cleaned.result);
            m_cleanedRedirections.replace(cleaned.result->finalUrl, finalUrl);
            m_cleanedSize = { finalUrl, cleaned.result->size.value_or(-1), cleaned.result->fileName };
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
    const DownloadUrl asked = given.isEmpty() ? given : takeLogin(given);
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
    m_download.setRedirectChain(m_cleanedRedirections);
    // The address Clean URL ended at, or the one given: read once for the whole download.
    const DownloadUrl url = DownloadUrl::parse(m_view.urlText());
    if (url.isEmpty() || refuseUrl(url)) {
        const TransferEnd end = TransferEnd::nothingStarted(TransferCause::BadUrl);
        emit transferFinished(end.outcome, end.message, end);
        return;
    }

    // A login goes on after the redirections only where no stranger can read it.
    m_download.setLogin(m_login.login.keptFor(asked, url));
    StartUpdate(url);

    const QString target = m_prompts.askSavePath(session().RemoteFileName, QStringLiteral("All Files|*.*"));
    m_download.setTargetFile(target);
    if (target.isEmpty()) {
        const TransferEnd end = TransferEnd::nothingStarted(TransferCause::ByUser);
        emit transferFinished(end.outcome, end.message, end);
        return;
    }
    m_view.setLabelText(DownloadView::Label::SavingTo, target);
    StartDownload(target);
}

DownloadUrl DownloadController::takeLogin(const DownloadUrl &given)
{
    // FTP keeps its own login rules: the FTP client reads the address's login itself.
    if (given.isFtp())
        return given;
    if (given.hasLogin()) {
        m_login = { given.login(), given.withoutLogin() };
        m_view.setUrlText(m_login.forUrl.text());
        return m_login.forUrl;
    }
    if (m_login.forUrl.isEmpty())
        m_login.forUrl = given;
    else if (!m_login.forUrl.sameServer(given))
        m_login = {};
    return given;
}

QString DownloadController::addressToClean(const QString &text) const
{
    const DownloadUrl url = DownloadUrl::parse(text);
    if (m_login.login.isEmpty() || url.isFtp() || !m_login.forUrl.sameServer(url))
        return text;
    return url.textWithLogin(m_login.login);
}

void DownloadController::endSilentStart(const DownloadUrl &url)
{
    // The transfer would wait on the same silence again: this time-out is the download's
    // one, ended with the words and cause the transfer gives a server that never answers.
    const TransferEnd end
        = TransferEnd::silent(url.host(), m_settings.timeoutSeconds(settings::kHttpTimeout)).withNoPart();
    showStatus(kInterruptedText);
    const EndPresentation shown = presentationOf(end);
    m_prompts.showMessage(end.message, shown.title, shown.icon);
    emit transferFinished(end.outcome, end.message, end);
}

void DownloadController::StartUpdate(const DownloadUrl &strURL)
{
    session().BytesReceived = 0;
    if (strURL.isEmpty())
        return;
    m_download.setAddress(strURL);
    // The save dialog's proposal stops before a colon, as the program has always
    // proposed it (an FTP port after the name is gone already).
    const QString name = strURL.fileName();
    session().RemoteFileName = name.left(name.indexOf(QLatin1Char(':')));
    // The name the server gives the file, where Clean URL just heard it for this address,
    // is the better proposal: a script's address names the script, not the file.
    if (m_cleanedSize.url == strURL.text() && !m_cleanedSize.fileName.isEmpty()) {
        session().ServerFileName = m_cleanedSize.fileName;
        session().RemoteFileName = m_cleanedSize.fileName;
    }
}

bool DownloadController::TargetFileExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

void DownloadController::StartDownload(const QString &sTargetFile)
{
    setButton(kPause, true);
    setButton(kStop, true);
    setButton(kDownload, false);
    // "Run" no longer names the file of the transfer before.
    setButton(kRun, false);
    m_download.setTargetFile(sTargetFile);

    DownloadPrompts::ExistChoice choice = DownloadPrompts::Overwrite;
    if (TargetFileExists(sTargetFile)) {
        // The server's size where the Clean URL step just heard it for this very address.
        const qint64 remoteSize = m_cleanedSize.url == m_view.urlText() ? m_cleanedSize.size : -1;
        choice = m_prompts.askFileExists(sTargetFile, remoteSize);
        if (choice == DownloadPrompts::NewName) {
            choice = DownloadPrompts::Overwrite;
            m_download.setTargetFile(localnames::freeBeside(sTargetFile));
            m_view.setLabelText(DownloadView::Label::SavingTo, m_download.request().TargetFile);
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
    if (!m_download.hold(choice == DownloadPrompts::Resume))
        return;

    // Nothing of the transfer before stays on show beside this one.
    for (const DownloadView::Label label : { DownloadView::Label::Received, DownloadView::Label::Size,
             DownloadView::Label::Speed, DownloadView::Label::Remaining, DownloadView::Label::Elapsed })
        m_view.setLabelText(label, QString());
    m_shownProgress = { -1, -1 };
    m_tmrUpdateProgress.start();
    m_tmrTimeLeft.start();
    m_view.showProgressBar();
    m_view.setStatusBarText(kDownloading);
    m_download.begin();
}

void DownloadController::showReconnecting()
{
    // Resumed only once bytes come again; until then it is an attempt.
    m_view.setStatusBarText(kReconnectingText);
    m_bytesAtReconnect = session().BytesReceived;
    m_tmrTimeLeft.start();
    m_view.showProgressBar();
}

void DownloadController::showWaitToResume(const QString &announcement)
{
    m_tmrTimeLeft.stop();
    showStatus(announcement);
}

void DownloadController::showRestart()
{
    m_view.drawProgressBar(0);
    m_view.showProgressBar();
    m_view.setStatusBarText(kDownloading);
}

void DownloadController::showSettling(const TransferEnd &end)
{
    if (end.outcome == TransferOutcome::Completed) {
        // The last piece may have come after the last fast tick: the final figures show.
        UpdateProgressTick();
        m_view.setLabelText(DownloadView::Label::Speed, QStringLiteral("0"));
        m_view.setLabelText(DownloadView::Label::Elapsed,
            textformats::ElapsedText(
                session().ElapsedHours, session().ElapsedMinutes, session().ElapsedSeconds));
    }
    showSizeOnDisk();
    // The window says how it ended before the message about why comes up.
    if (end.outcome == TransferOutcome::Interrupted)
        showStatus(kInterruptedText);
    else if (end.outcome == TransferOutcome::Failed)
        showStatus(kFailedText);
}

void DownloadController::showEnd(const TransferEnd &end)
{
    switch (end.outcome) {
    case TransferOutcome::Completed:
        showCompleted();
        break;
    case TransferOutcome::Aborted:
    case TransferOutcome::Cancelled:
        showStatus(kAbortedText);
        break;
    case TransferOutcome::Interrupted:
    case TransferOutcome::Failed:
        // A changed file's question has said it all already, whatever the answer.
        if (!end.offerRestart && !end.alreadyShown && !end.message.isEmpty()) {
            const EndPresentation shown = presentationOf(end);
            m_prompts.showMessage(end.message, shown.title, shown.icon);
        }
        break;
    }
    Reset();
    QString text = end.message;
    if (end.outcome == TransferOutcome::Completed)
        text = kCompletedText;
    else if (end.outcome == TransferOutcome::Aborted)
        text = kAbortedText;
    emit transferFinished(end.outcome, text, end);
}

void DownloadController::showCompleted()
{
    // Every byte is on disk: the file can be run.
    m_view.bringToFront();
    m_completedFile = m_download.request().TargetFile;
    setButton(kRun, true);
    showStatus(kCompletedText);
}

void DownloadController::Reset()
{
    m_download.stop();
    m_tmrUpdateProgress.stop();
    m_tmrTimeLeft.stop();
    m_view.drawProgressBar(0);
    setButton(kDownload, true);
    setButton(kPause, false);
    setButton(kStop, false);
    // The next transfer starts with a pause button that pauses.
    if (m_pauseShowsResume)
        setPausedLook(false);
}

void DownloadController::UpdateProgressTick()
{
    // A tick that finds nothing new draws nothing, and the ticks slow down until something
    // changes: a stalled or paced transfer wakes the program a few times a second.
    const std::pair progress { session().BytesReceived, session().TotalSize };
    const bool moved = std::exchange(m_shownProgress, progress) != progress;
    const int pace = moved ? kFastTickMs : kQuietTickMs;
    if (m_tmrUpdateProgress.interval() != pace)
        m_tmrUpdateProgress.setInterval(pace);
    if (session().BytesReceived <= 0 || !moved)
        return;
    if (m_bytesAtReconnect && *m_bytesAtReconnect != session().BytesReceived) {
        m_bytesAtReconnect.reset();
        m_view.setStatusBarText(kResumedText);
    }
    m_view.setLabelText(DownloadView::Label::Received, textformats::SizeText(session().BytesReceived));
    if (session().TotalSize == 0) {
        m_view.setLabelText(DownloadView::Label::Size, QStringLiteral("Unknown"));
        return;
    }
    m_view.setLabelText(DownloadView::Label::Size, textformats::SizeText(session().TotalSize));
    session().PercentDone = textformats::PercentOf(session().BytesReceived, session().TotalSize);
    m_view.drawProgressBar(session().PercentDone);
}

void DownloadController::TimeLeftTick()
{
    // The transport measures as bytes come; while none come, the speed shown falls here.
    if (session().StartTime > 0)
        session().TransferSpeed = measuredSpeed(session());
    // Completion is decided by the transfer that checked the bytes, never by a count here.
    if (session().TotalSize <= 0 || session().BytesReceived <= 0 || session().TransferSpeed <= 0
        || session().TotalSize <= session().BytesReceived)
        return;
    if (++session().ElapsedSeconds == 60) {
        session().ElapsedSeconds = 0;
        if (++session().ElapsedMinutes == 60) {
            session().ElapsedMinutes = 0;
            ++session().ElapsedHours;
        }
    }
    setButton(kRun, false);
    m_view.setLabelText(DownloadView::Label::Elapsed,
        textformats::ElapsedText(session().ElapsedHours, session().ElapsedMinutes, session().ElapsedSeconds));
    m_view.setLabelText(DownloadView::Label::Remaining,
        textformats::TimeLeftText(session().TotalSize, session().BytesReceived, session().TransferSpeed));
    m_view.setLabelText(DownloadView::Label::Speed, textformats::SpeedText(session().TransferSpeed));
}

void DownloadController::PauseResume()
{
    if (!isTransferring())
        return;
    setButton(kPause, true);
    setButton(kDownload, false);

    if (!m_pauseShowsResume) {
        // Stop stays: it ends the paused transfer as it ends a running one.
        setPausedLook(true);
        m_download.pause();
        m_tmrTimeLeft.stop();
        showStatus(kPausedText);
        return;
    }

    setButton(kStop, true);
    setPausedLook(false);
    m_download.resume();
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
        m_download.stop(); // its end shows and resets the window
        return;
    }
    setButton(kDownload, true);
    emit transferFinished(TransferOutcome::Aborted, kAbortedText, TransferEnd::endedByUser());
}

void DownloadController::Shutdown()
{
    m_download.shutdown();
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
    const qint64 onDisk = m_download.sizeOnDisk();
    if (onDisk > 0)
        m_view.setLabelText(DownloadView::Label::Received, textformats::SizeText(onDisk));
}
