#pragma once

#include "DownloadController.h"
#include "EventLogWindow.h"
#include "LumbroUrlCleaner.h"
#include "MainWindowPrompts.h"
#include "OptionsWindow.h"
#include "SecretLoginStore.h"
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

private:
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
};
