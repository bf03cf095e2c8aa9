#pragma once

#include "AutoResume.h"
#include "DownloadPrompts.h"
#include "DownloadSession.h"
#include "DownloadView.h"
#include "HttpTransfer.h"
#include "TransferOutcome.h"
#include "UrlCleaner.h"
#include "file/TargetFile.h"
#include "net/SocketControl.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>

class EventLog;
class FtpDriver;
class SettingsStore;

// The logic of the download window: the start command, pause, resume and stop, the
// toolbar, the URL box's rules and the two progress timers, on one DownloadSession. It
// shows and asks through the view and prompts it is given and reads the settings it is
// given, so it runs without widgets.
//
// A transfer holds its target file open and locked from its start to its end (pauses
// included), and every way it ends goes through one place that shows the cause and puts
// the window back to idle.
class DownloadController : public QObject {
    Q_OBJECT

public:
    // The fast timer ticks about as often as a 1 ms timer did on the system the program
    // came from (its timer granularity), so an idle program costs no CPU.
    static constexpr int kFastTickMs = 15;
    // While nothing changes, the display ticks this slowly; the first tick that sees a
    // change goes back to the fast pace.
    static constexpr int kQuietTickMs = 250;

    DownloadController(DownloadView &view, DownloadPrompts &prompts, EventLog &log,
        const SettingsStore &settings, QObject *parent = nullptr);
    ~DownloadController() override;

    // Optional collaborators; without them "Clean URL" leaves the box alone and ftp://
    // URLs are refused with a message. The FTP driver works on this controller's session
    // and target, so the controller owns it: it ends before them, never after.
    void setUrlCleaner(UrlCleaner *cleaner) { m_cleaner = cleaner; }
    void setFtpDriver(std::unique_ptr<FtpDriver> driver);

    DownloadSession &session() { return m_session; }
    const DownloadSession &session() const { return m_session; }
    platform::net::SocketControl &downloadSocket() { return m_sckDownload; }
    // The automatic resume after a dropped connection (tests shorten its seconds).
    AutoResume &autoResume() { return m_autoResume; }

    // Toolbar click by key; unknown keys and disabled buttons do nothing.
    void onToolbarButton(const QString &key);
    bool isButtonEnabled(const QString &key) const;

    void BeginDownload();
    void StartUpdate(const DownloadUrl &strURL);
    void StartDownload(const QString &sTargetFile);
    void Reset();
    void CloseSocket();
    static bool TargetFileExists(const QString &path);
    // The first of "name (1).ext", "name (2).ext", ... beside path that does not exist.
    static QString FreeFileName(const QString &path);

    void PauseResume();
    void StopDownload();
    void RunDownloadedFile();
    void CleanUrl();
    // The program is ending: whatever runs ends at once, as Stop ends it but without a
    // word; the partial file stays.
    void Shutdown();

    // A drop on the URL box, which may start a download.
    void OnUrlDropped(const QString &text);

    // One tick of each progress timer (the timers call these; tests may too).
    void UpdateProgressTick();
    void TimeLeftTick();
    bool isTimeLeftTimerActive() const { return m_tmrTimeLeft.isActive(); }
    bool isProgressTimerActive() const { return m_tmrUpdateProgress.isActive(); }
    bool isPaused() const { return m_pauseShowsResume; }
    // A transfer runs or is paused: its target file is held.
    bool isTransferring() const { return m_target.isOpen(); }

signals:
    // A transfer has ended, or a start ended without starting one; end tells why, for a
    // front end that tells the causes apart.
    void transferFinished(TransferOutcome outcome, const QString &text, const TransferEnd &end);
    // Asks the front end to open a file or address with the desktop's default handler.
    void openRequested(const QString &target);

private:
    void setButton(const QString &key, bool enabled);
    void setPausedLook(bool paused);
    void showStatus(const QString &text);
    bool openTarget(const QString &path);
    void planResume(qint64 rollbackAmount);
    void connectDownloadSocket();
    void runFtpDriver();
    void endTransfer(const TransferEnd &reported);
    bool waitToResume(const TransferEnd &end);
    void resumeAutomatically();
    void continueFromFile();
    void finishCompleted();
    void restartFromScratch();
    // The received size as the file holds it, for every end.
    void showSizeOnDisk();
    bool refuseUrl(const DownloadUrl &url);
    UrlCleaner::Outcome::Kind cleanUrlStep();
    void endSilentStart(const DownloadUrl &url);

    DownloadView &m_view;
    DownloadPrompts &m_prompts;
    EventLog &m_log;
    const SettingsStore &m_settings;
    UrlCleaner *m_cleaner = nullptr;
    // What the last Clean URL has for the event log: the redirections it followed, or why
    // it could not run.
    QString m_cleanedRedirections;
    // The size the last Clean URL's final answer announced, with the address it belongs to.
    struct CleanedSize {
        QString url;
        qint64 size = -1;
    } m_cleanedSize;
    bool m_cleaning = false; // the Clean URL step waits for the server
    bool m_stopWhileCleaning = false;

    DownloadSession m_session;
    platform::file::TargetFile m_target;
    bool m_createdTarget = false; // the target did not exist before this transfer
    QString m_completedFile; // what "Run" opens: the last download that completed
    // Bytes the disk has not taken yet stay bounded: past this the socket stops reading
    // and TCP holds the server back, however far the disk lags. It also sizes each read
    // (and the TLS layer's copy of it): below the allocator's 128 KiB mapping threshold,
    // the buffers of one read are reused by the next instead of being mapped, faulted in
    // page by page and handed back every time, which cost HTTPS four times curl's CPU.
    static constexpr qint64 kDownloadReadBufferSize = 64 * 1024;
    platform::net::SocketControl m_sckDownload;
    HttpTransfer m_http;
    QTimer m_tmrUpdateProgress;
    QTimer m_tmrTimeLeft;
    AutoResume m_autoResume;
    // Declared after the session and the target it uses, so it is destroyed before them.
    std::unique_ptr<FtpDriver> m_ftpDriver;

    QMap<QString, bool> m_buttons;
    bool m_pauseShowsResume = false; // the "Pause" button shows its resume picture
    bool m_sizeKnownText = false; // lblSize shows a size, not "Unknown"
    // BytesReceived and TotalSize as the last progress tick saw them.
    std::pair<qint64, qint64> m_shownProgress { -1, -1 };
    // While a resume has received nothing: the count it started from.
    std::optional<qint64> m_bytesAtReconnect;
};
