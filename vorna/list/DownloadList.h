#pragma once

#include "DownloadPrompts.h"
#include "ListEntry.h"
#include "TransferOutcome.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <map>

class Download;
class DownloadStore;
class EventLog;
class SettingsStore;
class UrlCleaner;

// The list of downloads: each entry a full Download when it runs, at most "Max Downloads"
// at once and the others waiting in order, kept in a store (when one is given) at each
// change of state and every second of progress, so a crash loses no entry and a restart
// continues what ran. It shows nothing: the Downloads window and vorna-get show it.
class DownloadList : public QObject {
    Q_OBJECT

public:
    // Gives each new download what the list cannot: its FTP transport.
    using Equip = std::function<void(Download &)>;
    // What a start does when the file of an entry that never began exists already.
    enum class WhenTargetExists {
        TakeFreeName, // saves beside it under the first free "name (n).ext"
        Ask, // asks the prompts, as a single download does
    };
    // How often a running download's progress is recorded.
    static constexpr int kRecordIntervalMs = 1000;

    DownloadList(DownloadPrompts &prompts, EventLog &log, const SettingsStore &settings,
        DownloadStore *store = nullptr, QObject *parent = nullptr);
    ~DownloadList() override;

    void setEquip(Equip equip) { m_equip = std::move(equip); }
    // Optional: each start then asks it where redirections lead, as the window's
    // Download does.
    void setUrlCleaner(UrlCleaner *cleaner) { m_cleaner = cleaner; }
    // At most n at once; 0 (the default) reads "Max Downloads" at each start.
    void setMaxRunning(int n) { m_maxRunning = n; }
    void setWhenTargetExists(WhenTargetExists rule) { m_whenExists = rule; }

    // Takes the stored list; what was running or waiting when the program last ended
    // (however it ended) starts again by itself, each partial file checked as every
    // resume is.
    void restore();

    struct Added {
        qint64 id = 0; // 0 when the address was refused
        QString error; // why it was refused
    };
    // Adds the address at the end of the list, to be saved as targetFile with options; it
    // starts when a place is free.
    Added add(const QString &url, const QString &targetFile, const DownloadOptions &options = {});
    // The same, saved in folder under the address's own name, or beside a file of that
    // name under the first free "name (n).ext". A name the server gives before a byte is
    // written takes its place, made free in the same way.
    Added addToFolder(const QString &url, const QString &folder, const DownloadOptions &options = {});

    // A stopped, paused or failed entry goes back in line; a finished one stays done.
    void start(qint64 id);
    // Both end the transfer and keep the part on disk; a paused entry is resumed with
    // start(), from its file, checked as every resume is.
    void pause(qint64 id);
    void stop(qint64 id);
    // The entry's own speed limit in bytes a second, 0 for none: a running transfer follows
    // it at once, and it is kept with the entry.
    void setRateLimit(qint64 id, qint64 bytesPerSecond);
    // The entry's own number of connections, 0 for the program's setting, kept with the
    // entry: it counts from the entry's next start, since a running transfer has already
    // shared its file among the connections it has.
    void setConnections(qint64 id, int count);
    // Takes the entry off the list; deleteFile deletes its file too, whole or partial.
    void remove(qint64 id, bool deleteFile);
    // Moves the entry by places (negative: up), within the list.
    void move(qint64 id, int places);
    // The program is ending: every transfer ends at once, and each entry stays as it
    // stood, so the next start continues it.
    void shutdown();

    const QList<ListEntry> &entries() const { return m_entries; }
    // The entry's row, or -1.
    int rowOf(qint64 id) const;
    const ListEntry *entry(qint64 id) const;
    // The running download of an entry, or null.
    Download *download(qint64 id) const;
    int runningCount() const;
    // Thousands of bytes a second a running entry receives now; 0 otherwise.
    double speedOf(qint64 id) const;

signals:
    void entryAdded(int row);
    void entryChanged(int row);
    void entryRemoved(int row);
    void entryMoved(int from, int to);
    // A transfer of the entry ended: completed, failed, or ended by the user.
    void entryFinished(qint64 id, const TransferEnd &end);
    // Whether any download runs: the program keeps the system awake while one does.
    void busyChanged(bool busy);
    // The store could not record a change; the list goes on in memory.
    void storeFailed(const QString &message);

private:
    ListEntry *find(qint64 id);
    void scheduleSoon();
    void schedule();
    int maxRunning() const;
    void startEntry(qint64 id);
    Added append(
        const QString &url, const QString &targetFile, const DownloadOptions &options, bool serverMayName);
    void takeServerName(qint64 id, const QString &name);
    // path, or the first free "name (n).ext" beside it: a file on disk or another entry's
    // target takes a name.
    QString freePath(const QString &path, qint64 forId = 0) const;
    void endEntry(qint64 id, EntryState state, const QString &cause = {});
    void onFinished(qint64 id, const TransferEnd &end);
    void halt(qint64 id, EntryState state);
    void recordProgress();
    void record(const QList<const ListEntry *> &entries);
    void record(const ListEntry &entry) { record(QList<const ListEntry *> { &entry }); }
    void changed(qint64 id);
    void updateBusy();

    DownloadPrompts &m_prompts;
    EventLog &m_log;
    const SettingsStore &m_settings;
    DownloadStore *m_store;
    Equip m_equip;
    UrlCleaner *m_cleaner = nullptr;
    int m_maxRunning = 0;
    WhenTargetExists m_whenExists = WhenTargetExists::TakeFreeName;

    QList<ListEntry> m_entries; // in list order; ids of entries never stored count down from -1
    std::map<qint64, Download *> m_running; // owned; deleted once their end is handled
    qint64 m_cleaningId = 0; // the entry whose redirect step runs
    bool m_schedulePending = false;
    bool m_busy = false;
    QString m_lastStoreError; // said once until the store works again
    QTimer m_recordTimer;
    qint64 m_nextMemoryId = -1;
};
