#include "Program.h"

#include "FtpTransport.h"
#include "MainWindowPrompts.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "ShowInFront.h"

#include <QDir>
#include <QStandardPaths>

Program::Program(const SettingsStore &settings, Options options)
    : m_windowPrompts(options.prompts ? nullptr : std::make_unique<MainWindowPrompts>(&m_window))
    , m_prompts(options.prompts ? *options.prompts : *m_windowPrompts)
    , m_log(&m_window)
    , m_controller(m_window, m_prompts, m_log, settings)
    , m_options(&m_window, &m_log)
    , m_settings(settings)
    , m_store(options.listFile.isEmpty() ? nullptr : std::make_unique<DownloadStore>(options.listFile))
    , m_list(m_prompts, m_listLog, settings, m_store.get())
    , m_downloads(m_list, [this] { return downloadFolder(); })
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

    m_list.setEquip([this, &settings](Download &download) {
        FtpTransport::attachTo(download, m_prompts, m_listLog, settings);
    });
    if (options.cleanUrl) {
        m_listCleaner.emplace(settings);
        m_list.setUrlCleaner(&*m_listCleaner);
    }
    m_window.attachDownloadList();
    QObject::connect(
        &m_window, &frmMain::downloadListRequested, &m_downloads, [this] { ShowInFront(m_downloads); });
    QObject::connect(&m_window, &frmMain::addToListRequested, &m_downloads,
        [this](const QString &url) { addToList({ url }); });
    const auto say = [this](const QString &text) {
        m_prompts.showMessage(text, QStringLiteral("Downloads"), DownloadPrompts::Icon::Warning);
    };
    QObject::connect(&m_downloads, &DownloadsWindow::problem, &m_downloads, say);
    QObject::connect(&m_list, &DownloadList::storeFailed, &m_downloads, say);
    // Every transfer ends at once; each entry stays as it stood, for the next start.
    QObject::connect(&m_window, &frmMain::exitRequested, &m_list, &DownloadList::shutdown);
}

void Program::restoreList()
{
    if (m_store && !m_store->notice().isEmpty())
        m_prompts.showMessage(m_store->notice(), QStringLiteral("Downloads"), DownloadPrompts::Icon::Warning);
    m_list.restore();
}

void Program::addToList(const QStringList &urls)
{
    if (urls.isEmpty()) {
        m_window.bringToFront();
        return;
    }
    m_downloads.addText(urls.join(QLatin1Char('\n')));
    ShowInFront(m_downloads);
}

QString Program::downloadFolder() const
{
    QString folder = m_settings.read(settings::kDownloadFolder, QString()).trimmed();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QDir().mkpath(folder);
    return folder;
}
