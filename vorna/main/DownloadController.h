#pragma once

#include "Download.h"
#include "DownloadPrompts.h"
#include "DownloadView.h"
#include "TransferOutcome.h"
#include "UrlCleaner.h"

#include <QObject>
#include <QTimer>

#include <optional>
#include <utility>

class EventLog;
class SettingsStore;

// The logic of the download window: the start command, pause, resume and stop, the
// toolbar, the URL box's rules and the two progress timers, showing one Download. It
// shows and asks through the view and prompts it is given and reads the settings it is
// given, so it runs without widgets. Every way a transfer ends comes through one place
// that shows the cause and puts the window back to idle.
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

    // Optional; without it "Clean URL" leaves the box alone.
    void setUrlCleaner(UrlCleaner *cleaner) { m_cleaner = cleaner; }
    // The web server's login for the next address started (vorna-get's --user); a login
    // written in the address itself wins. It stays with that server only.
    void setLogin(const Login &login) { m_login = { login, {} }; }

    Download &download() { return m_download; }
    DownloadSession &session() { return m_download.session(); }
    const DownloadSession &session() const { return m_download.session(); }
    platform::net::SocketControl &downloadSocket() { return m_download.httpTransport().socket(); }
    AutoResume &autoResume() { return m_download.autoResume(); }

    // Toolbar click by key; unknown keys and disabled buttons do nothing.
    void onToolbarButton(const QString &key);
    bool isButtonEnabled(const QString &key) const;

    void BeginDownload();
    void StartUpdate(const DownloadUrl &strURL);
    void StartDownload(const QString &sTargetFile);
    void Reset();
    static bool TargetFileExists(const QString &path);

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
    bool isTransferring() const { return m_download.isHeld(); }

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
    void showReconnecting();
    void showWaitToResume(const QString &announcement);
    void showRestart();
    void showSettling(const TransferEnd &end);
    void showEnd(const TransferEnd &end);
    void showCompleted();
    // The received size as the file holds it, for every end.
    void showSizeOnDisk();
    bool refuseUrl(const DownloadUrl &url);
    UrlCleaner::Outcome::Kind cleanUrlStep();
    void endSilentStart(const DownloadUrl &url);
    // Takes a login out of the address given (and out of the URL box), to keep it for
    // that server; forgets a login kept for another server. The address without a login.
    DownloadUrl takeLogin(const DownloadUrl &given);
    // The address the redirect step asks for: with the login kept for its server.
    QString addressToClean(const QString &text) const;

    DownloadView &m_view;
    DownloadPrompts &m_prompts;
    EventLog &m_log;
    const SettingsStore &m_settings;
    UrlCleaner *m_cleaner = nullptr;
    // The login and the address it was given for (empty until the first start with it).
    struct KeptLogin {
        Login login;
        DownloadUrl forUrl;
    } m_login;
    // What the last Clean URL has for the event log: the redirections it followed, or why
    // it could not run.
    QString m_cleanedRedirections;
    // The size the last Clean URL's final answer announced and the name it gave the file,
    // with the address they belong to.
    struct CleanedSize {
        QString url;
        qint64 size = -1;
        QString fileName;
    } m_cleanedSize;
    bool m_cleaning = false; // the Clean URL step waits for the server
    bool m_stopWhileCleaning = false;

    Download m_download;
    QString m_completedFile; // what "Run" opens: the last download that completed
    QTimer m_tmrUpdateProgress;
    QTimer m_tmrTimeLeft;

    QMap<QString, bool> m_buttons;
    bool m_pauseShowsResume = false; // the "Pause" button shows its resume picture
    bool m_sizeKnownText = false; // lblSize shows a size, not "Unknown"
    // BytesReceived and TotalSize as the last progress tick saw them.
    std::pair<qint64, qint64> m_shownProgress { -1, -1 };
    // While a resume has received nothing: the count it started from.
    std::optional<qint64> m_bytesAtReconnect;
};
