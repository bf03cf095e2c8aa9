#pragma once

#include "DesktopNotifier.h"
#include "DownloadController.h"
#include "DownloadList.h"
#include "DownloadStore.h"
#include "DownloadsWindow.h"
#include "EventLogWindow.h"
#include "ListEntryDisplay.h"
#include "LumbroUrlCleaner.h"
#include "MainWindowPrompts.h"
#include "OptionsWindow.h"
#include "ProgramSpeedLimit.h"
#include "SecretLoginStore.h"
#include "SleepInhibitor.h"
#include "frmMain.h"

#include <memory>
#include <optional>

class DownloadPrompts;
class SettingsStore;

// The program's parts wired as they run: the main window showing a download controller,
// the event log, the settings window, FTP, and Clean URL through the tragget control. The
// program makes one; tests and benchmarks make theirs with their own prompts and settings.
class Program {
public:
    struct Options {
        DownloadPrompts *prompts = nullptr; // null: the window's own dialogs
        bool cleanUrl = true; // false: Clean URL leaves the address alone
        // The database of the list of downloads; empty: the list lives for this run only.
        QString listFile;
        // Where remembered logins are kept; null: the desktop's secret store.
        LoginStore *logins = nullptr;
    };

    // settings (and the prompts given) must outlive the program.
    Program(const SettingsStore &settings, Options options);
    explicit Program(const SettingsStore &settings)
        : Program(settings, Options {})
    {
    }

    frmMain &window() { return m_window; }
    EventLogWindow &log() { return m_log; }
    OptionsWindow &options() { return m_options; }
    DownloadController &controller() { return m_controller; }
    DownloadList &list() { return m_list; }
    DownloadsWindow &downloads() { return m_downloads; }

    // Takes the stored list: says what the user must hear about it, and continues what
    // ran when the program last ended.
    void restoreList();
    // Adds the addresses to the list, into the download folder, and shows the Downloads
    // window; without addresses it only shows the program.
    void addToList(const QStringList &urls);
    // "Download Folder", or the desktop's download folder; made when missing.
    QString downloadFolder() const;

private:
    void notifyEnd(qint64 id, const TransferEnd &end);
    // The tray's tooltip sums up the running downloads.
    void updateTrayTip();

    // The window first, and the prompts and the log before the download that uses them:
    // each part goes before what it uses.
    frmMain m_window;
    SecretLoginStore m_secretStore;
    LoginStore &m_logins;
    std::unique_ptr<MainWindowPrompts> m_windowPrompts;
    DownloadPrompts &m_prompts;
    EventLogWindow m_log;
    DownloadController m_controller;
    std::optional<LumbroUrlCleaner> m_cleaner;
    OptionsWindow m_options;
    // "Speed Limit" on the budget the downloads share, while the program runs.
    ProgramSpeedLimit m_speedLimit;
    const SettingsStore &m_settings;
    std::unique_ptr<DownloadStore> m_store;
    // The list's downloads keep no dialogue: the event log shows the main window's.
    NoEventLog m_listLog;
    DownloadList m_list;
    // Its own: the list's redirect steps never wait inside the main window's.
    std::optional<LumbroUrlCleaner> m_listCleaner;
    DownloadsWindow m_downloads;
    ListEntryDisplay m_shownEntry;
    DesktopNotifier m_notifier;
    SleepInhibitor m_inhibitor;
};
