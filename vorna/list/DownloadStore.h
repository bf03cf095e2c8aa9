#pragma once

#include "ListEntry.h"

#include <QList>
#include <QString>

// The list of downloads on disk: an SQLite database (through Qt SQL, in WAL mode, every
// change committed before it returns), so the list and each download's progress survive
// a crash or a power cut. A database that cannot be read is set aside beside it, never
// deleted, and a new one is begun; one an earlier version wrote is brought up to date in
// place. Passwords in addresses and request fields that carry credentials are never stored.
class DownloadStore {
public:
    // Opens the database at path, creating it and its folder when missing.
    explicit DownloadStore(const QString &path);
    ~DownloadStore();
    DownloadStore(const DownloadStore &) = delete;
    DownloadStore &operator=(const DownloadStore &) = delete;

    // Where the program keeps its list: "vornafetch/downloads.db" in XDG_STATE_HOME.
    static QString defaultPath();

    // False when not even a new database could be begun; the list then lives for this run.
    bool isOpen() const { return m_open; }
    // What the user must hear about the opening (a database set aside, or none kept);
    // empty when all went well.
    const QString &notice() const { return m_notice; }
    // Why the last change could not be written.
    const QString &lastError() const { return m_lastError; }

    // The entries in list order.
    QList<ListEntry> load();
    // Stores a new entry at the end of the list and gives it its id.
    bool add(ListEntry &entry);
    // Writes the entries' states, causes, sizes, files, speed limits and whether the server
    // may still name them, in one commit.
    bool save(const QList<const ListEntry *> &entries);
    bool remove(qint64 id);
    // The list's order, first to last.
    bool saveOrder(const QList<qint64> &ids);

private:
    bool openAt(QString *why);
    bool fail(const QString &what, const QString &why);

    QString m_path;
    QString m_connection;
    bool m_open = false;
    QString m_notice;
    QString m_lastError;
};
