/*
 * Keeps the list of downloads, its store, and the Download objects for the entries that run.
 * Entries move between Waiting, Running, Paused, Stopped, Failed and Done. schedule, always posted
 * through the event loop, starts Waiting entries in list order until maxRunning are running.
 * startEntry takes an entry through the optional URL cleaner, the file-exists prompt and the
 * cookies file before it builds a Download. Every end comes back through onFinished, which frees
 * the Download and schedules again, while a timer copies running progress into the entries and the
 * store.
 */
#include "DownloadList.h"

#include "CookiesFile.h"
#include "Download.h"
#include "DownloadStore.h"
#include "DownloadUrl.h"
#include "EndPresentation.h"
#include "LocalNames.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "UrlCleaner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr int kMostAtOnce = 64; // a "Max Downloads" beyond it is a typing error

// What the list says of an end that did not complete.
QString causeText(const TransferEnd &end)
{
    // An empty message falls back to the title of the end's presentation, and CRLF pairs become
    // spaces so the cause fits one list line.
    const QString words = end.message.trimmed();
    if (words.isEmpty())
        return presentationOf(end).title;
    const QString line = QString(words).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // The message sets the two sums side by side; the line leads with what happened.
    return end.cause == TransferCause::ChecksumMismatch
        ? presentationOf(end).title + QStringLiteral(": ") + line
        : line;
}

} // namespace

DownloadList::DownloadList(DownloadPrompts &prompts, EventLog &log, const SettingsStore &settings,
    DownloadStore *store, QObject *parent)
    : QObject(parent)
    , m_prompts(prompts)
    , m_log(log)
    , m_settings(settings)
    , m_store(store)
{
    // startEntry starts the timer, and recordProgress stops it once nothing runs.
    m_recordTimer.setInterval(kRecordIntervalMs);
    connect(&m_recordTimer, &QTimer::timeout, this, &DownloadList::recordProgress);
}

DownloadList::~DownloadList()
{
    shutdown();
}

void DownloadList::restore()
{
    if (!m_store)
        return;
    // A load error is reported, but whatever entries came back are still listed.
    const QList<ListEntry> stored = m_store->load();
    if (!m_store->lastError().isEmpty())
        emit storeFailed(m_store->lastError());
    for (ListEntry entry : stored) {
        // It ran when the program ended, however it ended: it runs again, from its file.
        if (entry.state == EntryState::Running)
            entry.state = EntryState::Waiting;
        m_entries.append(entry);
        emit entryAdded(int(m_entries.size()) - 1);
    }
    // Starting is deferred to the event loop, so restore returns before any entry runs.
    scheduleSoon();
}

DownloadList::Added DownloadList::add(
    const QString &url, const QString &targetFile, const DownloadOptions &options)
{
    return append(url, targetFile, options, false);
}

DownloadList::Added DownloadList::append(
    const QString &url, const QString &targetFile, const DownloadOptions &options, bool serverMayName)
{
    // An id of 0 in the result means nothing was added; the text says why.
    const DownloadUrl address = DownloadUrl::parse(url);
    if (address.isEmpty())
        return { 0, QStringLiteral("There is no address to download.") };
    if (!address.isValid())
        return { 0, address.error() };
    ListEntry entry;
    entry.url = address.text();
    entry.targetFile = QFileInfo(targetFile).absoluteFilePath();
    entry.options = options;
    entry.serverMayName = serverMayName;
    // With no store, or one that refused the entry, the entry still joins the list, under an id
    // counted down from m_nextMemoryId.
    if (!m_store || !m_store->add(entry)) {
        if (m_store)
            emit storeFailed(m_store->lastError());
        entry.id = m_nextMemoryId--;
    }
    m_entries.append(entry);
    emit entryAdded(int(m_entries.size()) - 1);
    scheduleSoon();
    return { entry.id, {} };
}

DownloadList::Added DownloadList::addToFolder(
    const QString &url, const QString &folder, const DownloadOptions &options)
{
    const DownloadUrl address = DownloadUrl::parse(url);
    // An address that does not parse goes through add for its refusal text. Otherwise the file is
    // named after the address inside folder, numbered when that name is taken, and the server may
    // rename it later.
    if (!address.isValid())
        return add(url, QString(), options);
    return append(url, freePath(QDir(folder).filePath(localnames::forUrl(address))), options, true);
}

QString DownloadList::freePath(const QString &path, qint64 forId) const
{
    // Entries still waiting have not made their files yet: their names are taken too.
    const auto taken = [&](const QString &candidate) {
        // A candidate is taken if it exists on disk or is another entry's target; forId lets an
        // entry being renamed pass over its own name.
        return QFileInfo::exists(candidate)
            || std::any_of(m_entries.cbegin(), m_entries.cend(),
                [&](const ListEntry &entry) { return entry.id != forId && entry.targetFile == candidate; });
    };
    QString free = path;
    // Every numbered form is derived from path, not from the last candidate, so n counts 1, 2, 3
    // on the original name.
    for (int n = 1; taken(free); ++n)
        free = localnames::numbered(path, n);
    return free;
}

ListEntry *DownloadList::find(qint64 id)
{
    const int row = rowOf(id);
    // The pointer stays good only until m_entries changes, so code that may re-enter the event
    // loop looks the entry up again.
    return row < 0 ? nullptr : &m_entries[row];
}

int DownloadList::rowOf(qint64 id) const
{
    for (int row = 0; row < m_entries.size(); ++row)
        if (m_entries[row].id == id)
            return row;
    return -1;
}

const ListEntry *DownloadList::entry(qint64 id) const
{
    const int row = rowOf(id);
    return row < 0 ? nullptr : &m_entries[row];
}

Download *DownloadList::download(qint64 id) const
{
    const auto running = m_running.find(id);
    return running == m_running.end() ? nullptr : running->second;
}

int DownloadList::runningCount() const
{
    return int(std::count_if(m_entries.cbegin(), m_entries.cend(),
        [](const ListEntry &entry) { return entry.state == EntryState::Running; }));
}

double DownloadList::speedOf(qint64 id) const
{
    const Download *running = download(id);
    // A download that is not holding its file reports 0 rather than a measured speed.
    return running && running->isHeld() ? measuredSpeed(running->session()) : 0;
}

int DownloadList::maxRunning() const
{
    // A value set on the list wins over the setting, and the setting is clamped to 1..kMostAtOnce,
    // so 0 cannot stop the list and a typo such as 500 cannot flood it.
    if (m_maxRunning > 0)
        return m_maxRunning;
    const int setting = m_settings.readInt16(settings::kMaxDownloads, settings::kMaxDownloadsDefault);
    return std::clamp(setting, 1, kMostAtOnce);
}

void DownloadList::scheduleSoon()
{
    // From the event loop, never from inside a download's handler: a start may wait for
    // the redirect step, and an ended download is deleted once its handler has returned.
    if (std::exchange(m_schedulePending, true))
        return;
    // std::exchange sets the flag and returns its old value, so any number of calls before the
    // loop runs post one schedule.
    QMetaObject::invokeMethod(this, &DownloadList::schedule, Qt::QueuedConnection);
}

void DownloadList::schedule()
{
    // The flag is cleared first, so a scheduleSoon from inside a start posts a fresh pass.
    m_schedulePending = false;
    // A start under way waits for its redirect step; it schedules again when it is done.
    if (m_cleaningId != 0)
        return;
    // Each pass takes the first Waiting entry. startEntry makes it Running, or ends it at once, so
    // it is never picked twice, and the loop stops when nothing waits or a start is in its
    // redirect step.
    while (runningCount() < maxRunning()) {
        const auto next = std::find_if(m_entries.cbegin(), m_entries.cend(),
            [](const ListEntry &entry) { return entry.state == EntryState::Waiting; });
        if (next == m_entries.cend())
            break;
        startEntry(next->id);
        if (m_cleaningId != 0)
            break;
    }
    updateBusy();
}

void DownloadList::startEntry(qint64 id)
{
    ListEntry *entry = find(id);
    // The entry is Running, and recorded, before the redirect step or the prompt, so it counts
    // toward maxRunning and a pause during either finds it Running.
    entry->state = EntryState::Running;
    entry->cause.clear();
    record(*entry);
    changed(id);

    const DownloadUrl given = DownloadUrl::parse(entry->url);
    DownloadUrl url = given;
    if (!url.isValid()) {
        onFinished(id, TransferEnd::failed(TransferCause::BadUrl, url.error()));
        return;
    }
    QString redirections;
    if (m_cleaner) {
        // While the cleaner waits for its server, m_cleaningId makes schedule passes do nothing
        // and lets halt cancel this step; scheduleSoon then catches up on the skipped passes.
        m_cleaningId = id;
        const UrlCleaner::Outcome cleaned = m_cleaner->clean(entry->url);
        m_cleaningId = 0;
        scheduleSoon();
        // The redirect step waited for its server, and the user may have acted meanwhile.
        entry = find(id);
        if (!entry || entry->state != EntryState::Running)
            return;
        if (cleaned.kind == UrlCleaner::Outcome::Kind::TimedOut) {
            // A cleaner that timed out ends the start as a silent host after the HTTP timeout,
            // with withNoPart set on the end.
            const TransferEnd silent
                = TransferEnd::silent(url.host(), m_settings.timeoutSeconds(settings::kHttpTimeout));
            onFinished(id, silent.withNoPart());
            return;
        }
        // Only a cleaned result replaces the address and brings its redirection chain; any other
        // outcome keeps the address as given.
        if (cleaned.kind == UrlCleaner::Outcome::Kind::Cleaned && cleaned.result) {
            url = DownloadUrl::parse(cleaned.result->finalUrl);
            redirections = cleaned.result->redirections;
            if (!url.isValid()) {
                onFinished(id, TransferEnd::failed(TransferCause::BadUrl, url.error()));
                return;
            }
        }
    }

    bool resume = false;
    // A begun entry resumes only when its file already holds bytes. A fresh entry whose target
    // exists asks the user, or without Ask takes a new name beside the file.
    if (entry->begun) {
        resume = QFileInfo(entry->targetFile).size() > 0;
    } else if (QFileInfo::exists(entry->targetFile)) {
        DownloadPrompts::ExistChoice choice = DownloadPrompts::NewName;
        if (m_whenExists == WhenTargetExists::Ask) {
            choice = m_prompts.askFileExists(entry->targetFile, -1);
            entry = find(id);
            if (!entry || entry->state != EntryState::Running)
                return;
        }
        if (choice == DownloadPrompts::Cancel) {
            onFinished(id, TransferEnd::nothingStarted(TransferCause::ByUser));
            return;
        }
        // NewName picks a free name beside the file and Resume continues it; any other choice
        // keeps the name without resuming.
        if (choice == DownloadPrompts::NewName)
            entry->targetFile = localnames::freeBeside(entry->targetFile);
        resume = choice == DownloadPrompts::Resume;
    }

    // The cookies are read at each start: the file may have been renewed since the last.
    std::shared_ptr<CookiesFile> cookies;
    if (!entry->options.cookiesFile.isEmpty()) {
        cookies = std::make_shared<CookiesFile>();
        if (!cookies->load(entry->options.cookiesFile)) {
            // An unreadable cookies file fails the start before any Download is made.
            onFinished(id, TransferEnd::failed(TransferCause::LocalFile, cookies->errorText()).withNoPart());
            return;
        }
    }

    auto *running = new Download(m_prompts, m_log, m_settings, this);
    if (m_equip)
        m_equip(*running);
    // The Download is registered before hold, because a hold that fails ends through finished at
    // once and onFinished must find it to free it.
    m_running[id] = running;
    connect(running, &Download::finished, this, [this, id](const TransferEnd &end) { onFinished(id, end); });
    connect(running, &Download::serverNamedFile, this,
        [this, id](const QString &name) { takeServerName(id, name); });
    // The fields go with every address set after them.
    running->setOwnFields(entry->options.fields, std::move(cookies));
    running->setExpectedChecksum(entry->options.expectedChecksum);
    running->setRateLimit(entry->options.rateLimit);
    if (entry->options.connections > 0)
        running->setConnections(entry->options.connections);
    // A login in the address goes with the download, never with the address it shows, and
    // on after a redirection only where it may.
    if (given.hasLogin() && !given.isFtp())
        running->setLogin(given.login().keptFor(given, url));
    running->setAddress(url.hasLogin() && !url.isFtp() ? url.withoutLogin() : url);
    running->setRedirectChain(redirections);
    running->setTargetFile(entry->targetFile);
    // begun is set, and recorded, before the hold, so a later start resumes from the file instead
    // of prompting again.
    entry->begun = true;
    record(*entry);
    if (!m_recordTimer.isActive())
        m_recordTimer.start();
    // A file that cannot be held ends the download at once, through finished().
    if (running->hold(resume))
        running->begin();
}

void DownloadList::takeServerName(qint64 id, const QString &name)
{
    ListEntry *entry = find(id);
    Download *running = download(id);
    if (!entry || !running || !entry->serverMayName)
        return;
    // The server's name goes into the target's folder. A path equal to the current one is kept;
    // any other is made free of existing files and of other entries.
    const QString named = QDir(QFileInfo(entry->targetFile).absolutePath()).filePath(name);
    const QString path = named == entry->targetFile ? named : freePath(named, id);
    // Only a file of which nothing is on disk yet moves; one that holds bytes keeps its name.
    if (running->moveTargetBeforeWriting(path))
        entry->targetFile = path;
    // The first name a server gives decides.
    entry->serverMayName = false;
    record(*entry);
    changed(id);
}

void DownloadList::setRateLimit(qint64 id, qint64 bytesPerSecond)
{
    ListEntry *entry = find(id);
    if (!entry)
        return;
    // Negative limits become 0 (none), and a running download takes the new limit at once.
    entry->options.rateLimit = std::max<qint64>(0, bytesPerSecond);
    if (Download *running = download(id))
        running->setRateLimit(entry->options.rateLimit);
    record(*entry);
    changed(id);
}

void DownloadList::setConnections(qint64 id, int count)
{
    ListEntry *entry = find(id);
    if (!entry)
        return;
    // The count is clamped and only stored: a running download keeps its own until the entry's
    // next start applies it.
    entry->options.connections = std::clamp(count, 0, settings::kMostConnections);
    record(*entry);
    changed(id);
}

void DownloadList::onFinished(qint64 id, const TransferEnd &end)
{
    // The Download is freed with deleteLater, since this may run inside its own finished signal.
    if (Download *ended = download(id)) {
        m_running.erase(id);
        ended->deleteLater();
    }
    if (ListEntry *entry = find(id)) {
        // A completed file's size on disk becomes both the received and the total figure.
        if (end.outcome == TransferOutcome::Completed) {
            entry->bytesReceived = QFileInfo(entry->targetFile).size();
            entry->totalSize = entry->bytesReceived;
            endEntry(id, EntryState::Done);
        } else if (entry->state == EntryState::Running) {
            // Not ended by a pause or stop of the list's own.
            entry->bytesReceived = std::max<qint64>(0, QFileInfo(entry->targetFile).size());
            endEntry(id, EntryState::Failed, causeText(end));
        }
    }
    // entryFinished is emitted for every end, including one caused by the list's own pause or
    // stop.
    emit entryFinished(id, end);
    scheduleSoon();
}

void DownloadList::endEntry(qint64 id, EntryState state, const QString &cause)
{
    ListEntry *entry = find(id);
    entry->state = state;
    entry->cause = cause;
    record(*entry);
    changed(id);
    scheduleSoon();
}

void DownloadList::start(qint64 id)
{
    ListEntry *entry = find(id);
    // Running, Waiting and Done entries are left alone; any other is set Waiting and starts when
    // schedule reaches it.
    if (!entry || entry->state == EntryState::Running || entry->state == EntryState::Waiting
        || entry->state == EntryState::Done)
        return;
    endEntry(id, EntryState::Waiting);
}

void DownloadList::pause(qint64 id)
{
    halt(id, EntryState::Paused);
}

void DownloadList::stop(qint64 id)
{
    halt(id, EntryState::Stopped);
}

void DownloadList::halt(qint64 id, EntryState state)
{
    ListEntry *entry = find(id);
    if (!entry || entry->state == EntryState::Done)
        return;
    const bool wasRunning = entry->state == EntryState::Running;
    // Set first: the download's end reports a stop of the list's own.
    endEntry(id, state, {});
    if (!wasRunning)
        return;
    // A start still in its redirect step is cancelled there; startEntry then sees the new state
    // and returns.
    if (m_cleaningId == id && m_cleaner)
        m_cleaner->cancel();
    if (Download *running = download(id))
        running->stop();
    // What the file holds now is what a start continues from.
    if ((entry = find(id)) != nullptr && entry->begun) {
        entry->bytesReceived = std::max<qint64>(0, QFileInfo(entry->targetFile).size());
        record(*entry);
        changed(id);
    }
}

void DownloadList::remove(qint64 id, bool deleteFile)
{
    const int row = rowOf(id);
    if (row < 0)
        return;
    const QString file = m_entries[row].targetFile;
    // The entry is halted first, so nothing runs for it when it leaves the list and its file is
    // deleted.
    halt(id, EntryState::Stopped);
    if (m_store && !m_store->remove(id))
        emit storeFailed(m_store->lastError());
    m_entries.removeAt(row);
    emit entryRemoved(row);
    if (deleteFile)
        QFile::remove(file);
}

void DownloadList::move(qint64 id, int places)
{
    const int from = rowOf(id);
    if (from < 0)
        return;
    // The target is clamped to the list's ends: moving the first row up by 3 gives 0, and nothing
    // happens.
    const int to = std::clamp(from + places, 0, int(m_entries.size()) - 1);
    if (to == from)
        return;
    m_entries.move(from, to);
    if (m_store) {
        // The store is given the whole new order of ids, not only the moved one.
        QList<qint64> order;
        order.reserve(m_entries.size());
        for (const ListEntry &entry : std::as_const(m_entries))
            order.append(entry.id);
        if (!m_store->saveOrder(order))
            emit storeFailed(m_store->lastError());
    }
    emit entryMoved(from, to);
}

void DownloadList::shutdown()
{
    m_recordTimer.stop();
    // Progress is written once more before the downloads shut down.
    recordProgress();
    // Every download is shut down before any is deleted.
    for (const auto &[id, running] : m_running)
        running->shutdown();
    // Their entries stay "running" in the store: the next start continues them.
    for (const auto &[id, running] : m_running)
        delete running;
    m_running.clear();
}

void DownloadList::recordProgress()
{
    QList<const ListEntry *> moved;
    for (const auto &[id, running] : m_running) {
        ListEntry *entry = find(id);
        if (!entry || !running->isHeld())
            continue;
        const DownloadSession &session = running->session();
        // Only entries whose figures changed are copied, and all of them are written in one save.
        if (session.BytesReceived == entry->bytesReceived && session.TotalSize == entry->totalSize)
            continue;
        entry->bytesReceived = session.BytesReceived;
        entry->totalSize = session.TotalSize;
        moved.append(entry);
        changed(id);
    }
    if (!moved.isEmpty())
        record(moved);
    // The timer stops itself once nothing runs, and the next startEntry restarts it.
    if (m_running.empty())
        m_recordTimer.stop();
}

void DownloadList::record(const QList<const ListEntry *> &entries)
{
    if (!m_store)
        return;
    if (m_store->save(entries)) {
        m_lastStoreError.clear();
        return;
    }
    // Said once while the same fault lasts, not once a second.
    if (m_store->lastError() != std::exchange(m_lastStoreError, m_store->lastError()))
        emit storeFailed(m_store->lastError());
}

void DownloadList::changed(qint64 id)
{
    const int row = rowOf(id);
    if (row >= 0)
        emit entryChanged(row);
}

void DownloadList::updateBusy()
{
    const bool busy = runningCount() > 0;
    // busyChanged fires only when running changes between none and some, not on every pass.
    if (busy != std::exchange(m_busy, busy))
        emit busyChanged(busy);
}
