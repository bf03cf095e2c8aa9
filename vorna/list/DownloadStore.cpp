/*
 * Keeps the list of downloads in an SQLite database through Qt SQL. The constructor opens it with
 * openAt, which sets the journal and sync modes, checks the file, brings its schema up to the last
 * of schemaSteps and proves the table has every column the queries name. A database that fails
 * this is renamed aside with its -wal and -shm companions, and an empty one is opened in its
 * place; when that fails too, m_open stays false and each change returns false through fail with
 * the opening notice. load, add, save, remove and saveOrder all use the one named connection. Each
 * change that touches many rows runs in one transaction, so a failure leaves the rows as they
 * were.
 */
#include "DownloadStore.h"

#include "Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace {

// Each step takes the database from the version before it to its own (the first from
// none): a new database takes them all, one an earlier program wrote takes those it lacks,
// in place, so no list is ever set aside for being older.
const QList<QStringList> &schemaSteps()
{
    // Steps are applied in order, starting from the database's user_version, so a new step only
    // goes at the end and an existing one never changes: a database at version 1 takes the second
    // and third groups, and one at 3 takes none.
    static const QList<QStringList> steps {
        { QStringLiteral("CREATE TABLE downloads ("
                         " id INTEGER PRIMARY KEY,"
                         " position INTEGER NOT NULL,"
                         " url TEXT NOT NULL,"
                         " target TEXT NOT NULL,"
                         " state TEXT NOT NULL,"
                         " cause TEXT NOT NULL DEFAULT '',"
                         " total INTEGER NOT NULL DEFAULT 0,"
                         " received INTEGER NOT NULL DEFAULT 0,"
                         " begun INTEGER NOT NULL DEFAULT 0)") },
        { QStringLiteral("ALTER TABLE downloads ADD COLUMN checksum TEXT NOT NULL DEFAULT ''"),
            QStringLiteral("ALTER TABLE downloads ADD COLUMN rate_limit INTEGER NOT NULL DEFAULT 0"),
            QStringLiteral("ALTER TABLE downloads ADD COLUMN fields TEXT NOT NULL DEFAULT ''"),
            QStringLiteral("ALTER TABLE downloads ADD COLUMN cookies TEXT NOT NULL DEFAULT ''"),
            QStringLiteral("ALTER TABLE downloads ADD COLUMN server_names INTEGER NOT NULL DEFAULT 0") },
        { QStringLiteral("ALTER TABLE downloads ADD COLUMN connections INTEGER NOT NULL DEFAULT 0") },
    };
    return steps;
}

// load reads these columns by index in this order: value(0) is id and value(13) is connections.
// openAt selects them too, so a table missing any of them is refused when it is opened.
const QString kColumns = QStringLiteral("id, url, target, state, cause, total, received, begun, checksum, "
                                        "rate_limit, fields, cookies, server_names, connections");

// A sum as the database keeps it: "SHA-256=<hex>", read back as the command line reads one.
QString checksumText(const std::optional<Checksum> &sum)
{
    // The algorithm's name, '=' and the hex digest; load hands that text back to
    // Checksum::fromAssignment. No sum gives a null text, which textValue stores as empty.
    return sum ? sum->algorithmName() + QLatin1Char('=') + sum->hex() : QString();
}

// Fields one a line, "Name: value": no value holds a line break.
QString fieldsText(const QList<RequestField> &fields)
{
    // Names are read as Latin-1 and values as UTF-8, one field a line, so an empty list gives an
    // empty text.
    QStringList lines;
    for (const RequestField &field : fields)
        lines << QString::fromLatin1(field.name) + QStringLiteral(": ") + QString::fromUtf8(field.value);
    return lines.join(QLatin1Char('\n'));
}

QList<RequestField> fieldsRead(const QString &text)
{
    QList<RequestField> fields;
    QString ignored;
    // Empty lines are skipped, and a line that requestfield::parse refuses is dropped with its
    // reason unread, so a damaged row loses that field rather than the whole entry.
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (const std::optional<RequestField> field = requestfield::parse(line, &ignored))
            fields.append(*field);
    return fields;
}

// Text as the database takes it: a null text would be bound as NULL.
QVariant textValue(const QString &text)
{
    // The text columns are NOT NULL, so binding NULL would make the insert or update fail; an
    // empty text is bound instead.
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

QString errorOf(const QSqlQuery &query)
{
    return query.lastError().text();
}

} // namespace

DownloadStore::DownloadStore(const QString &path)
    : m_path(path)
    , m_connection(QStringLiteral("downloads-%1").arg(reinterpret_cast<quintptr>(this)))
{
    // Opening a database in a folder that does not exist would fail, so the folder chain is made
    // first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString why;
    if (openAt(&why))
        return;
    // What cannot be read is kept for whoever wants to look into it, and the list begins
    // anew beside it.
    const QString aside = path + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const bool setAside = QFile::rename(path, aside);
    // In WAL mode SQLite keeps recent commits in the -wal file and its shared index in -shm; they
    // move with the database so that the new file does not take them up.
    for (const char *companion : { "-wal", "-shm" })
        QFile::rename(path + QLatin1String(companion), aside + QLatin1String(companion));
    QString again;
    // The database is opened again only after it was moved aside: with the file still in place,
    // the second opening would meet the same damage.
    if (setAside && openAt(&again)) {
        m_notice
            = QStringLiteral("The list of downloads in \"%1\" could not be read (%2). It was set aside as "
                             "\"%3\", and the list starts empty.")
                  .arg(QDir::toNativeSeparators(path), why, QDir::toNativeSeparators(aside));
        return;
    }
    // Reached when the file could not be moved, or when the new one failed too. The reason is the
    // second opening's when the move worked, and the first opening's otherwise; m_open stays
    // false.
    m_notice = QStringLiteral("The list of downloads cannot be kept in \"%1\" (%2). Downloads added now are "
                              "forgotten when the program ends.")
                   .arg(QDir::toNativeSeparators(path), setAside ? again : why);
}

DownloadStore::~DownloadStore()
{
    {
        // The handle lives in its own scope so that it is gone before removeDatabase, which warns
        // and leaves the connection alone while any handle to it still exists.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QString DownloadStore::defaultPath()
{
    // For example, with the variable unset and home /home/u, the result is
    // /home/u/.local/state/vornafetch/downloads.db.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // Only an absolute path counts, as the base directory rules say.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/vornafetch/downloads.db");
}

bool DownloadStore::openAt(QString *why)
{
    {
        // The constructor can call this twice, so the connection left by a first failed attempt is
        // closed and removed before the name is registered again.
        QSqlDatabase old = QSqlDatabase::database(m_connection, false);
        old.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    // why takes the driver's error, which the constructor puts into the notice.
    if (!db.open()) {
        *why = db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    // WAL: a reader never waits for the writer, and a crash mid-commit leaves the last
    // whole commit. FULL: each commit is on disk when it returns, so a power cut loses none.
    const auto run = [&](const QString &statement) {
        if (query.exec(statement))
            return true;
        *why = errorOf(query);
        return false;
    };
    if (!run(QStringLiteral("PRAGMA journal_mode=WAL")) || !run(QStringLiteral("PRAGMA synchronous=FULL")))
        return false;
    // quick_check returns one row reading 'ok' when it finds nothing wrong; any other first row,
    // or no row, counts as damage. why keeps a query error when there was one, and takes a general
    // reason otherwise.
    if (!run(QStringLiteral("PRAGMA quick_check")) || !query.next()
        || query.value(0).toString() != QLatin1String("ok")) {
        if (why->isEmpty())
            *why = QStringLiteral("the database is damaged");
        return false;
    }
    // user_version is 0 in a new database, so a new file takes every step.
    if (!run(QStringLiteral("PRAGMA user_version")) || !query.next())
        return false;
    const int version = query.value(0).toInt();
    const int current = int(schemaSteps().size());
    // A version above the number of steps comes from a later program whose columns this one may
    // not know; returning false here makes the constructor set the file aside rather than change
    // it.
    if (version > current) {
        *why = QStringLiteral("it was written by a later version of the program");
        return false;
    }
    if (version < current) {
        // All steps or none: a step cut short leaves the version the database had.
        if (!db.transaction()) {
            *why = db.lastError().text();
            return false;
        }
        // step is both the index into schemaSteps and the version it lifts the database from:
        // version 1 runs schemaSteps()[1] and [2] and then writes 3.
        for (qsizetype step = version; step < current; ++step)
            for (const QString &statement : schemaSteps()[step])
                if (!run(statement)) {
                    db.rollback();
                    return false;
                }
        // user_version is written inside the same transaction, so the version and the columns
        // change together or not at all.
        if (!run(QStringLiteral("PRAGMA user_version=%1").arg(current)) || !db.commit()) {
            db.rollback();
            return false;
        }
    }
    // A table that is not the one this program writes is as unreadable as a damaged one.
    if (!run(QStringLiteral("SELECT position, %1 FROM downloads LIMIT 0").arg(kColumns)))
        return false;
    m_open = true;
    return true;
}

bool DownloadStore::fail(const QString &what, const QString &why)
{
    // Always returns false so that callers can return its result directly; lastError keeps only
    // the latest failure.
    m_lastError = QStringLiteral("The list of downloads could not be saved (%1): %2").arg(what, why);
    return false;
}

QList<ListEntry> DownloadStore::load()
{
    QList<ListEntry> entries;
    if (!m_open)
        return entries;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    // Rows are read once and in order, which lets the driver skip caching them.
    query.setForwardOnly(true);
    // Sorting by position and then id keeps rows of equal position in the order they were added.
    if (!query.exec(QStringLiteral("SELECT %1 FROM downloads ORDER BY position, id").arg(kColumns))) {
        fail(QStringLiteral("reading it"), errorOf(query));
        return entries;
    }
    while (query.next()) {
        ListEntry entry;
        entry.id = query.value(0).toLongLong();
        entry.url = query.value(1).toString();
        entry.targetFile = query.value(2).toString();
        // A state word the program does not know reads as Waiting, so such an entry goes back in
        // line.
        entry.state = stateNamed(query.value(3).toString());
        entry.cause = query.value(4).toString();
        entry.totalSize = query.value(5).toLongLong();
        entry.bytesReceived = query.value(6).toLongLong();
        entry.begun = query.value(7).toBool();
        // Only a non-empty column is parsed; an empty one leaves expectedChecksum empty.
        if (const QString sum = query.value(8).toString(); !sum.isEmpty())
            entry.options.expectedChecksum = Checksum::fromAssignment(sum);
        entry.options.rateLimit = query.value(9).toLongLong();
        entry.options.fields = fieldsRead(query.value(10).toString());
        entry.options.cookiesFile = query.value(11).toString();
        entry.serverMayName = query.value(12).toBool();
        // Connections read from disk are held between 0 and settings::kMostConnections, so an
        // out-of-range value never reaches a download.
        entry.options.connections = std::clamp(query.value(13).toInt(), 0, settings::kMostConnections);
        entries.append(entry);
    }
    return entries;
}

bool DownloadStore::add(ListEntry &entry)
{
    if (!m_open)
        return fail(QStringLiteral("adding a download"), m_notice);
    QSqlQuery query(QSqlDatabase::database(m_connection));
    // The new row's position is one past the largest present (1 in an empty table), so it lands at
    // the end whatever gaps removals have left.
    query.prepare(
        QStringLiteral("INSERT INTO downloads (position, url, target, state, cause, total, received, begun, "
                       "checksum, rate_limit, fields, cookies, server_names, connections) "
                       "VALUES ((SELECT IFNULL(MAX(position), 0) + 1 FROM downloads), ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?)"));
    // shownUrl drops an address's password and keptFields drops request fields that carry
    // credentials, so neither is written to disk.
    query.addBindValue(textValue(entry.shownUrl()));
    query.addBindValue(textValue(entry.targetFile));
    query.addBindValue(stateName(entry.state));
    query.addBindValue(textValue(entry.cause));
    query.addBindValue(entry.totalSize);
    query.addBindValue(entry.bytesReceived);
    query.addBindValue(entry.begun);
    query.addBindValue(textValue(checksumText(entry.options.expectedChecksum)));
    query.addBindValue(entry.options.rateLimit);
    query.addBindValue(textValue(fieldsText(entry.options.keptFields())));
    query.addBindValue(textValue(entry.options.cookiesFile));
    query.addBindValue(entry.serverMayName);
    query.addBindValue(entry.options.connections);
    if (!query.exec())
        return fail(QStringLiteral("adding a download"), errorOf(query));
    // The INTEGER PRIMARY KEY that SQLite chose becomes the caller's id for the entry, replacing
    // whatever id it had before.
    entry.id = query.lastInsertId().toLongLong();
    return true;
}

bool DownloadStore::save(const QList<const ListEntry *> &entries)
{
    if (!m_open)
        return fail(QStringLiteral("recording progress"), m_notice);
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    if (!db.transaction())
        return fail(QStringLiteral("recording progress"), db.lastError().text());
    QSqlQuery query(db);
    // Only the columns that change over a download's life are written; url, checksum, fields and
    // cookies keep what add stored.
    query.prepare(
        QStringLiteral("UPDATE downloads SET target = ?, state = ?, cause = ?, total = ?, received = ?, "
                       "begun = ?, rate_limit = ?, server_names = ?, connections = ? WHERE id = ?"));
    // One prepared statement is bound and run again for each entry; the binds must follow the
    // placeholders' order, with id last.
    for (const ListEntry *entry : entries) {
        query.addBindValue(textValue(entry->targetFile));
        query.addBindValue(stateName(entry->state));
        query.addBindValue(textValue(entry->cause));
        query.addBindValue(entry->totalSize);
        query.addBindValue(entry->bytesReceived);
        query.addBindValue(entry->begun);
        query.addBindValue(entry->options.rateLimit);
        query.addBindValue(entry->serverMayName);
        query.addBindValue(entry->options.connections);
        query.addBindValue(entry->id);
        if (!query.exec()) {
            // The error is read before rollback, which could replace it; the rollback undoes every
            // row this call had already updated.
            const QString why = errorOf(query);
            db.rollback();
            return fail(QStringLiteral("recording progress"), why);
        }
    }
    if (!db.commit())
        return fail(QStringLiteral("recording progress"), db.lastError().text());
    return true;
}

bool DownloadStore::remove(qint64 id)
{
    if (!m_open)
        return fail(QStringLiteral("removing a download"), m_notice);
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("DELETE FROM downloads WHERE id = ?"));
    query.addBindValue(id);
    // Removing an id that has no row also succeeds, since the DELETE simply affects nothing.
    if (!query.exec())
        return fail(QStringLiteral("removing a download"), errorOf(query));
    return true;
}

bool DownloadStore::saveOrder(const QList<qint64> &ids)
{
    if (!m_open)
        return fail(QStringLiteral("reordering"), m_notice);
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    if (!db.transaction())
        return fail(QStringLiteral("reordering"), db.lastError().text());
    QSqlQuery query(db);
    query.prepare(QStringLiteral("UPDATE downloads SET position = ? WHERE id = ?"));
    // Positions are rewritten from 1 in the given order, so ids [7, 3] give row 7 position 1 and
    // row 3 position 2. An id with no row changes nothing, and a row left out keeps its old
    // position.
    for (int position = 0; position < ids.size(); ++position) {
        query.addBindValue(position + 1);
        query.addBindValue(ids[position]);
        if (!query.exec()) {
            const QString why = errorOf(query);
            db.rollback();
            return fail(QStringLiteral("reordering"), why);
        }
    }
    if (!db.commit())
        return fail(QStringLiteral("reordering"), db.lastError().text());
    return true;
}
