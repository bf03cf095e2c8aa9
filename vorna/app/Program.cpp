#include "Program.h"

#include "FtpTransport.h"
#include "MainWindowPrompts.h"

Program::Program(const SettingsStore &settings, Options options)
    : m_windowPrompts(options.prompts ? nullptr : std::make_unique<MainWindowPrompts>(&m_window))
    , m_prompts(options.prompts ? *options.prompts : *m_windowPrompts)
    , m_log(&m_window)
    , m_controller(m_window, m_prompts, m_log, settings)
    , m_options(&m_window, &m_log)
    , m_speedLimit(settings)
{
    // Also without a usable control: each download then says in the event log why Clean
    // URL did not run.
    if (options.cleanUrl) {
        m_cleaner.emplace(settings);
        m_controller.setUrlCleaner(&*m_cleaner);
    }
    FtpTransport::attachTo(m_controller.download(), m_prompts, m_log, settings);
    m_window.attachSettings(settings);
    m_window.attach(m_controller);
    m_window.attachEventLog(m_log);
    // The settings window loads hidden with the main window's load, which looks at its
    // start-up box.
    m_window.attachOptions(m_options);
    // The window's unload ends the program: whatever transfers ends at once (an FTP
    // transfer on its thread included), the partial file keeping what was written for a
    // later download to resume.
    QObject::connect(&m_window, &frmMain::exitRequested, &m_controller, &DownloadController::Shutdown);
    // A "Speed Limit" saved in the settings window holds for the running downloads at once.
    QObject::connect(&m_options, &OptionsWindow::closed, &m_speedLimit, &ProgramSpeedLimit::apply);
}
