#include "Program.h"

#include "FtpTransport.h"
#include "MainWindowPrompts.h"
#include "OpenOrSay.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "ShowInFolder.h"
#include "ShowInFront.h"
#include "TextFormats.h"
#include "tray/SysTray.h"

#include <QDir>
#include <QStandardPaths>

Program::Program(const SettingsStore &settings, Options options)
    : m_logins(options.logins ? *options.logins : m_secretStore)
    , m_windowPrompts(options.prompts ? nullptr : std::make_unique<MainWindowPrompts>(&m_window))
    , m_prompts(options.prompts ? *options.prompts : *m_windowPrompts)
    , m_log(&m_window)
    , m_controller(m_window, m_prompts, m_log, settings)
    , m_options(&m_window, &m_log)
    , m_speedLimit(settings)
    , m_settings(settings)
    , m_store(options.listFile.isEmpty() ? nullptr : std::make_unique<DownloadStore>(options.listFile))
    , m_list(m_prompts, m_listLog, settings, m_store.get())
    , m_downloads(m_list, [this] { return downloadFolder(); })
    , m_shownEntry(m_list, m_window, [this] { return m_controller.isTransferring(); })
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

    QObject::connect(&m_list, &DownloadList::entryFinished, &m_notifier,
        [this](qint64 id, const TransferEnd &end) { notifyEnd(id, end); });
    QObject::connect(&m_notifier, &DesktopNotifier::openRequested, &m_downloads,
        [this](const QString &file) { OpenOrSay(&m_downloads, file); });
    QObject::connect(&m_notifier, &DesktopNotifier::showInFolderRequested, &m_downloads,
        [this](const QString &file) { ShowInFolder(&m_downloads, file); });
    QObject::connect(&m_list, &DownloadList::busyChanged, &m_inhibitor, &SleepInhibitor::setBusy);
    QObject::connect(&m_downloads, &DownloadsWindow::entrySelected, &m_shownEntry, &ListEntryDisplay::show);
    QObject::connect(&m_list, &DownloadList::entryChanged, &m_downloads, [this] { updateTrayTip(); });
    QObject::connect(&m_list, &DownloadList::busyChanged, &m_downloads, [this] { updateTrayTip(); });
}

void Program::notifyEnd(qint64 id, const TransferEnd &end)
{
    const ListEntry *entry = m_list.entry(id);
    if (!entry || end.outcome == TransferOutcome::Aborted)
        return; // the user's own stop needs no word
    if (end.outcome == TransferOutcome::Completed)
        m_notifier.notify(QStringLiteral("Download Completed"), entry->fileName(), entry->targetFile);
    else
        m_notifier.notify(
            QStringLiteral("Download Failed"), QStringLiteral("%1: %2").arg(entry->fileName(), entry->cause));
}

void Program::updateTrayTip()
{
    int running = 0;
    qint64 received = 0;
    qint64 total = 0;
    for (const ListEntry &entry : m_list.entries()) {
        if (entry.state != EntryState::Running)
            continue;
        ++running;
        received += entry.bytesReceived;
        total += std::max(entry.totalSize, entry.bytesReceived);
    }
    QString tip = settings::kApplicationTitle;
    if (running > 0)
        tip += QStringLiteral("\n%1 running: %2 of %3")
                   .arg(running == 1 ? QStringLiteral("1 download")
                                     : QStringLiteral("%1 downloads").arg(running),
                       textformats::SizeText(received), textformats::SizeText(total));
    if (m_window.cSysTray1())
        m_window.cSysTray1()->setToolTip(tip);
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
    // A "Speed Limit" saved in the settings window holds for the running downloads at once.
    QObject::connect(&m_options, &OptionsWindow::closed, &m_speedLimit, &ProgramSpeedLimit::apply);
}
