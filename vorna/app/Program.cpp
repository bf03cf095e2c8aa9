#include "Program.h"

#include "FtpTransport.h"
#include "MainWindowPrompts.h"

Program::Program(const SettingsStore &settings, Options options)
    : m_logins(options.logins ? *options.logins : m_secretStore)
    , m_windowPrompts(options.prompts ? nullptr : std::make_unique<MainWindowPrompts>(&m_window))
    , m_prompts(options.prompts ? *options.prompts : *m_windowPrompts)
    , m_log(&m_window)
    , m_controller(m_window, m_prompts, m_log, settings)
    , m_options(&m_window, &m_log)
{
    // Also without a usable control: each download then says in the event log why Clean
    // URL did not run.
    if (options.cleanUrl) {
        m_cleaner.emplace(settings);
        m_controller.setUrlCleaner(&*m_cleaner);
    }
    FtpTransport::attachTo(m_controller.download(), m_prompts, m_log, settings);
    // Logins the user asked to remember, and the settings' proxy password, come from the
    // secret store, never from the settings file.
    m_controller.download().setLoginStore(&m_logins);
    const auto proxyPassword = [this, &settings] {
        const ProxyChoice proxy = ProxyChoice::fromSettings(settings);
        const std::optional<Login> login = m_logins.find(LoginStore::proxyPlace(proxy.host, proxy.port));
        return login && login->user == proxy.login.user ? login->password : QString();
    };
    m_controller.download().setProxyPassword(proxyPassword);
    if (m_cleaner)
        m_cleaner->setProxyPassword(proxyPassword);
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
}
