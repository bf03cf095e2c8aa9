#include "DownloadController.h"

#include "EventLog.h"
#include "FtpDriver.h"
#include "Settings.h"
#include "TextFormats.h"
#include "UrlCleaner.h"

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
const QString kAbortedText = QStringLiteral("Download Aborted");
const QString kCompletedText = QStringLiteral("Download Completed");
const QString kInterruptedText = QStringLiteral("Download Interrupted");

qint64 fileLength(const QString &path)
{
    return QFileInfo(path).size();
}

} // namespace

DownloadController::DownloadController(DownloadView &view, DownloadPrompts &prompts, EventLog &log, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_prompts(prompts)
    , m_log(log)
    , m_http(
          m_session, m_sckDownload, view, prompts, log, [this](const QString &message) { failTransfer(message); },
          [this] { onHttpClosed(); })
{
    connect(&m_sckDownload, &platform::net::SocketControl::Connected, this, [this] { m_http.onConnected(); });
    connect(&m_sckDownload, &platform::net::SocketControl::DataArrival, this, [this] { m_http.onDataArrival(); });
    connect(&m_sckDownload, &platform::net::SocketControl::Closed, this, [this] { m_http.onClosed(); });
    connect(&m_sckDownload, &platform::net::SocketControl::Error, this,
            [this](int number, const QString &description) { m_http.onError(number, description); });

    // Idle: nothing to run, pause or stop before the first transfer.
    setButton(kRun, false);
    setButton(kDownload, true);
    setButton(kPause, false);
    setButton(kStop, false);
    setPausedLook(false);

    m_tmrUpdateProgress.setInterval(kFastTickMs);
    connect(&m_tmrUpdateProgress, &QTimer::timeout, this, &DownloadController::UpdateProgressTick);
    m_tmrUpdateProgress.start();
    m_tmrTimeLeft.setInterval(1000);
    connect(&m_tmrTimeLeft, &QTimer::timeout, this, &DownloadController::TimeLeftTick);
    m_tmrTimeLeft.start();
}

DownloadController::~DownloadController()
{
    CloseSocket();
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

QString DownloadController::TrimmedUrl(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

void DownloadController::OnUrlDropped(const QString &text)
{
    m_view.setUrlText(TrimmedUrl(text));
    if (settings::readIsOne(settings::kDownloadDrop, QStringLiteral("0")))
        BeginDownload();
}

void DownloadController::CleanUrl()
{
    const QString url = m_view.urlText();
    if (url.isEmpty() || !m_cleaner)
        return;
    m_view.setBusyCursor(true);
    try {
        if (const std::optional<QString> finalUrl = m_cleaner->finalUrl(url))
            m_view.setUrlText(*finalUrl);
    } catch (const std::exception &error) {
        m_prompts.showMessage(QStringLiteral("An unexpected error has occurred\r\n") + QString::fromUtf8(error.what()),
                              settings::kApplicationTitle, DownloadPrompts::Icon::None);
    }
    m_view.setBusyCursor(false);
}

bool DownloadController::refuseUrl(const QString &url)
{
    if (http::HasControlCharacter(url)) {
        m_prompts.showMessage(QStringLiteral("The URL contains a line break or another control character "
                                             "and cannot be requested."),
                              QStringLiteral("Invalid URL"), DownloadPrompts::Icon::Error);
        return true;
    }
    const QString lower = url.toLower();
    const bool ftp = lower.startsWith(QStringLiteral("ftp://"));
    if (!ftp && !lower.startsWith(QStringLiteral("http://"))) {
        m_prompts.showMessage(QStringLiteral("Only http:// and ftp:// addresses can be downloaded."),
                              QStringLiteral("Invalid URL"), DownloadPrompts::Icon::Error);
        return true;
    }
    return false;
}

void DownloadController::BeginDownload()
{
    // A drop may start a download; one transfer at a time.
    if (!isButtonEnabled(kDownload))
        return;
    CleanUrl();
    const QString url = TrimmedUrl(m_view.urlText());
    if (url.isEmpty() || refuseUrl(url)) {
        emit transferFinished(TransferOutcome::Cancelled, QString());
        return;
    }

    m_session.UseProxy = settings::readIsOne(settings::kProxyUse, QStringLiteral("0"));
    if (!m_session.UseProxy) {
        m_session.ServerHost = m_view.urlText();
        m_session.ServerPort = QStringLiteral("80");
        m_session.ProxyFtp = false;
    } else {
        m_session.ServerHost = settings::read(settings::kProxyIP, QString());
        m_session.ServerPort = settings::read(settings::kProxyPort, QString());
        // Missing or unreadable: ftp:// URLs go directly, as with the proxy off.
        m_session.ProxyFtp = settings::readIsOne(settings::kProxyFtp, QStringLiteral("0"));
    }
    StartUpdate(m_view.urlText());

    const QString target = m_prompts.askSavePath(m_session.RemoteFileName, QStringLiteral("All Files|*.*"));
    m_session.TargetFile = target;
    if (target.isEmpty()) {
        emit transferFinished(TransferOutcome::Cancelled, QString());
        return;
    }
    m_view.setLabelText(DownloadView::Label::SavingTo, target);
    StartDownload(target);
}

void DownloadController::StartUpdate(const QString &strURL)
{
    m_session.BytesReceived = 0;
    if (strURL.isEmpty())
        return;
    m_session.DownloadURL = strURL;
    QString rest = strURL;
    if (const qsizetype scheme = rest.indexOf(QStringLiteral("://")); scheme >= 0)
        rest = rest.mid(scheme + 3);
    const qsizetype firstSlash = rest.indexOf(QLatin1Char('/'));
    if (firstSlash < 0)
        return;
    QString last = rest.mid(rest.lastIndexOf(QLatin1Char('/')) + 1);
    if (const qsizetype colon = last.indexOf(QLatin1Char(':')); colon >= 0)
        last = last.left(colon);
    m_session.RemoteFileName = last;
    if (!m_session.UseProxy)
        m_session.ServerHost = rest.left(firstSlash);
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

    const bool rollback = settings::readIsNonZero(settings::kRollback, QStringLiteral("1"));
    const qint16 rollbackAmount = settings::readInt16(settings::kRollbackAmount, QStringLiteral("1024"));

    if (TargetFileExists(sTargetFile)) {
        switch (m_prompts.askFileExists(sTargetFile)) {
        case DownloadPrompts::Cancel:
            setButton(kPause, false);
            setButton(kStop, false);
            setButton(kDownload, true);
            emit transferFinished(TransferOutcome::Cancelled, QString());
            return;
        case DownloadPrompts::Resume: {
            m_session.ResumeMode = true;
            const qint64 length = fileLength(sTargetFile);
            m_session.ResumeOffset = length;
            if (rollback && rollbackAmount > 0 && rollbackAmount < length)
                m_session.ResumeOffset = length - rollbackAmount;
            break;
        }
        case DownloadPrompts::Overwrite:
            if (QFile file(sTargetFile); !file.remove()) {
                // Writing from offset 0 over a longer file would leave its old tail behind.
                m_prompts.showMessage(QStringLiteral("Cannot overwrite \"%1\": %2").arg(sTargetFile, file.errorString()),
                                      QStringLiteral("Download Failed"), DownloadPrompts::Icon::Error);
                failTransfer(file.errorString());
                return;
            }
            m_session.ResumeMode = false;
            break;
        }
    }

    m_session.TargetFile = sTargetFile;
    m_session.FtpMode = false;
    // Shown before the transport starts: the FTP driver runs to its end inside this call.
    m_view.showProgressBar();
    m_view.setStatusBarText(kDownloading);
    const QString lower = m_view.urlText().toLower();
    if (lower.startsWith(QStringLiteral("ftp://")) && !m_session.ProxyFtp) {
        m_session.FtpMode = true;
        runFtpDriver();
        // A paused transfer keeps "Download" off: a new start would take over its session.
        if (!m_session.Paused)
            setButton(kDownload, true);
    } else if (lower.startsWith(QStringLiteral("ftp://")) || lower.startsWith(QStringLiteral("http://"))) {
        connectDownloadSocket();
    } else {
        failTransfer(QStringLiteral("Only http:// and ftp:// addresses can be downloaded."));
    }
}

void DownloadController::connectDownloadSocket()
{
    const http::Endpoint endpoint = http::ConnectEndpoint(m_session);
    m_http.prepareConnection();
    try {
        m_sckDownload.Connect(endpoint.host, endpoint.port);
    } catch (const platform::net::SocketError &error) {
        m_http.onError(error.number(), error.description());
    }
}

void DownloadController::runFtpDriver()
{
    if (!m_ftpDriver) {
        m_prompts.showMessage(QStringLiteral("FTP downloads are not available in this build."),
                              QStringLiteral("Download Failed"), DownloadPrompts::Icon::Error);
        failTransfer(QStringLiteral("FTP downloads are not available in this build."));
        return;
    }
    m_session.FtpCompleted = false;
    m_ftpDriver->run();
    if (m_session.FtpCompleted)
        emit transferFinished(TransferOutcome::Completed, kCompletedText);
    else if (!m_session.Paused)
        emit transferFinished(TransferOutcome::Failed, QStringLiteral("The FTP transfer did not complete."));
}

void DownloadController::Reset()
{
    CloseSocket();
    m_session.ReceiveBuffer.clear();
    m_session.PercentDone = 0;
    m_session.StartTime = 0;
    m_session.BytesReceived = 0;
    m_session.TotalSize = 0;
    m_session.ResponseHeader.clear();
    m_session.ResumeMode = false;
    m_session.ElapsedHours = 0;
    m_session.ElapsedMinutes = 0;
    m_session.ElapsedSeconds = 0;
    m_view.drawProgressBar(0);
    setButton(kDownload, true);
    setButton(kPause, false);
    setButton(kStop, false);
    // The next transfer starts with a pause button that pauses.
    if (m_pauseShowsResume) {
        setPausedLook(false);
        m_session.Paused = false;
        m_tmrTimeLeft.start();
    }
}

void DownloadController::CloseSocket()
{
    // Closing is immediate here, so one pass suffices; the target file is never held open.
    if (m_sckDownload.State() != platform::net::sckClosed) {
        m_sckDownload.Close();
        m_sckDownload.setLocalPort(0);
    }
}

void DownloadController::failTransfer(const QString &message)
{
    Reset();
    emit transferFinished(TransferOutcome::Failed, message);
}

void DownloadController::onHttpClosed()
{
    m_sckDownload.Close();
    if (m_session.TotalSize > 0 && m_session.BytesReceived < m_session.TotalSize) {
        // The partial file stays; pause and resume continue it from its length.
        showStatus(kInterruptedText);
        emit transferFinished(TransferOutcome::Interrupted, kInterruptedText);
        return;
    }
    m_view.bringToFront();
    // Every byte is in (or the size was never known, which no tick would ever finish):
    // finish now rather than on the next one-second tick.
    finishCompleted();
}

void DownloadController::finishCompleted()
{
    // The last piece may have come after the last fast tick; show the final sizes.
    UpdateProgressTick();
    m_view.setLabelText(DownloadView::Label::Speed, QStringLiteral("0"));
    CloseSocket();
    m_view.setLabelText(DownloadView::Label::Elapsed, textformats::ElapsedText(m_session.ElapsedHours,
                                                                              m_session.ElapsedMinutes,
                                                                              m_session.ElapsedSeconds));
    setButton(kRun, true);
    showStatus(kCompletedText);
    Reset();
    emit transferFinished(TransferOutcome::Completed, kCompletedText);
}

void DownloadController::UpdateProgressTick()
{
    if (m_session.BytesReceived <= 0)
        return;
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
    if (m_session.TotalSize <= 0 || m_session.BytesReceived <= 0 || m_session.TransferSpeed <= 0)
        return;
    if (m_session.TotalSize <= m_session.BytesReceived) {
        finishCompleted();
        return;
    }
    // An interrupted transfer waits for resume; its clock does not run.
    if (m_sckDownload.State() == platform::net::sckClosed && !m_session.FtpMode)
        return;
    if (++m_session.ElapsedSeconds == 60) {
        m_session.ElapsedSeconds = 0;
        if (++m_session.ElapsedMinutes == 60) {
            m_session.ElapsedMinutes = 0;
            ++m_session.ElapsedHours;
        }
    }
    setButton(kRun, false);
    m_view.setLabelText(DownloadView::Label::Elapsed, textformats::ElapsedText(m_session.ElapsedHours,
                                                                              m_session.ElapsedMinutes,
                                                                              m_session.ElapsedSeconds));
    const double remaining = double(m_session.TotalSize - m_session.BytesReceived) / 1024.0 / m_session.TransferSpeed;
    m_view.setLabelText(DownloadView::Label::Remaining, textformats::ConvertTime(std::floor(remaining)));
    m_view.setLabelText(DownloadView::Label::Speed, textformats::SpeedText(m_session.TransferSpeed));
}

void DownloadController::PauseResume()
{
    setButton(kPause, true);
    setButton(kDownload, false);
    if (m_session.TotalSize <= m_session.BytesReceived)
        return;

    if (!m_pauseShowsResume) {
        setButton(kStop, false);
        setPausedLook(true);
        m_view.setStatusBarText(kPausedText);
        m_session.Paused = true;
        m_tmrTimeLeft.stop();
        if (m_session.FtpMode) {
            showStatus(kPausedText);
            if (m_ftpDriver)
                m_ftpDriver->cancelTransfer();
            return;
        }
        if (m_sckDownload.State() == platform::net::sckClosed)
            return;
        m_session.ReceiveBuffer.clear();
        m_session.StartTime = 0;
        m_session.ResponseHeader.clear();
        CloseSocket();
        showStatus(kPausedText);
        return;
    }

    setButton(kStop, true);
    m_view.setStatusBarText(kResumedText);
    setPausedLook(false);
    m_session.Paused = false;
    m_tmrTimeLeft.start();
    if (m_session.FtpMode) {
        m_view.showProgressBar();
        m_session.ResumeOffset = fileLength(m_session.TargetFile);
        m_session.ResumeMode = true;
        runFtpDriver();
        return;
    }
    if (m_sckDownload.State() != platform::net::sckClosed)
        return;
    m_view.showProgressBar();
    m_session.ResumeOffset = fileLength(m_session.TargetFile);
    m_session.ResumeMode = true;
    connectDownloadSocket();
}

void DownloadController::StopDownload()
{
    if (m_session.FtpMode) {
        m_session.Paused = true;
        if (m_ftpDriver && m_ftpDriver->breakConnection()) {
            showStatus(kAbortedText);
            Reset();
        }
    } else if (m_sckDownload.State() != platform::net::sckClosed || m_pauseShowsResume) {
        // A paused transfer has no open socket; stopping it ends it all the same.
        showStatus(kAbortedText);
        CloseSocket();
        Reset();
    }
    setButton(kDownload, true);
    emit transferFinished(TransferOutcome::Aborted, kAbortedText);
}

void DownloadController::RunDownloadedFile()
{
    emit openRequested(m_session.TargetFile);
}
