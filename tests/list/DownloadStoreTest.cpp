// The list's database: what it keeps, a damaged one set aside, an older one brought up to
// date in place, and no password or credential on disk.
#include "DownloadStore.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(DownloadStore, KeepsEntriesAndTheirProgressAcrossOpenings)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("nested/state/downloads.db");
    ListEntry first;
    first.url = "http://example.com/a.iso";
    first.targetFile = "/tmp/a.iso";
    ListEntry second;
    second.url = "ftp://example.com/b.tar.gz";
    second.targetFile = "/tmp/b.tar.gz";
    {
        DownloadStore store(path);
        ASSERT_TRUE(store.isOpen()) << store.notice().toStdString();
        ASSERT_TRUE(store.add(first)) << store.lastError().toStdString();
        ASSERT_TRUE(store.add(second));
        first.state = EntryState::Failed;
        first.cause = "The server refused";
        first.totalSize = 5'000'000'000; // beyond 32 bits
        first.bytesReceived = 4'000'000'000;
        first.begun = true;
        ASSERT_TRUE(store.save({ &first }));
        ASSERT_TRUE(store.saveOrder({ second.id, first.id }));
    }
    DownloadStore store(path);
    EXPECT_TRUE(store.notice().isEmpty());
    const QList<ListEntry> loaded = store.load();
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[0].id, second.id);
    EXPECT_EQ(loaded[0].state, EntryState::Waiting);
    const ListEntry &back = loaded[1];
    EXPECT_EQ(back.url, first.url);
    EXPECT_EQ(back.targetFile, first.targetFile);
    EXPECT_EQ(back.state, EntryState::Failed);
    EXPECT_EQ(back.cause, first.cause);
    EXPECT_EQ(back.totalSize, first.totalSize);
    EXPECT_EQ(back.bytesReceived, first.bytesReceived);
    EXPECT_TRUE(back.begun);
    ASSERT_TRUE(store.remove(second.id));
    EXPECT_EQ(store.load().size(), 1);
}

TEST(DownloadStore, ADamagedDatabaseIsSetAsideAndTheListStartsEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("downloads.db");
    const struct {
        const char *what;
        QByteArray content;
    } cases[] = {
        { "not a database at all", QByteArray("this is no database\n").repeated(300) },
        // A real header with its pages cut away.
        { "a database cut short",
            QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\x01') + QByteArray(4000, '\xff') },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
        {
            QFile damaged(path);
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
            damaged.write(c.content);
        }
        DownloadStore store(path);
        ASSERT_TRUE(store.isOpen());
        EXPECT_TRUE(store.notice().contains("could not be read")) << store.notice().toStdString();
        EXPECT_TRUE(store.load().isEmpty());
        // What was there is kept, under the name the notice gives.
        const QStringList aside = QDir(dir.path()).entryList({ "downloads.db.damaged-*" }, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(store.notice().contains(aside.first()));
        EXPECT_EQ(readAll(dir.filePath(aside.first())), c.content);
        // And the new list works.
        ListEntry entry;
        entry.url = "http://example.com/x";
        entry.targetFile = "/tmp/x";
        EXPECT_TRUE(store.add(entry));
        EXPECT_EQ(store.load().size(), 1);
    }
}

TEST(DownloadStore, APasswordInAnAddressNeverReachesTheDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("downloads.db");
    {
        DownloadStore store(path);
        ListEntry entry;
        entry.url = "http://user:s3cr3tpass@example.com/file.bin";
        entry.targetFile = "/tmp/file.bin";
        ASSERT_TRUE(store.add(entry));
        EXPECT_EQ(store.load().first().url, "http://user@example.com/file.bin");
    }
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
        EXPECT_FALSE(readAll(dir.filePath(name)).contains("s3cr3tpass")) << name.toStdString();
}

TEST(DownloadStore, AFolderThatCannotBeMadeLeavesTheListInMemoryWithAClearNotice)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath("state"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    DownloadStore store(dir.filePath("state/vornafetch/downloads.db"));
    EXPECT_FALSE(store.isOpen());
    EXPECT_TRUE(store.notice().contains("cannot be kept")) << store.notice().toStdString();
    ListEntry entry;
    EXPECT_FALSE(store.add(entry));
    EXPECT_FALSE(store.lastError().isEmpty());
}

TEST(DownloadStore, KeepsEachEntrysOptionsButNoCredentialField)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("downloads.db");
    ListEntry entry;
    entry.url = "http://example.com/disk.iso";
    entry.targetFile = "/tmp/disk.iso";
    entry.serverMayName = true;
    entry.options.expectedChecksum = Checksum::fromAssignment(QStringLiteral("md5=") + QString(32, 'a'));
    entry.options.rateLimit = 300 * 1024;
    entry.options.connections = 8;
    entry.options.cookiesFile = "/home/u/cookies.txt";
    const QList<RequestField> kept { { "X-Token-Kind", "plain: yes" }, { "Referer", "http://example.com/" } };
    entry.options.fields = kept;
    for (const char *secret : { "Authorization", "proxy-authorization", "Cookie" })
        entry.options.fields.append(RequestField { secret, "s3cr3tvalue" });
    {
        DownloadStore store(path);
        ASSERT_TRUE(store.add(entry)) << store.lastError().toStdString();
        // A limit and connections changed later, and a name the server gave, are kept too.
        entry.options.rateLimit = 50 * 1024;
        entry.options.connections = 2;
        entry.serverMayName = false;
        ASSERT_TRUE(store.save({ &entry }));
    }
    DownloadStore store(path);
    const QList<ListEntry> loaded = store.load();
    ASSERT_EQ(loaded.size(), 1);
    const DownloadOptions &back = loaded.first().options;
    ASSERT_TRUE(back.expectedChecksum.has_value());
    EXPECT_EQ(*back.expectedChecksum, *entry.options.expectedChecksum);
    EXPECT_EQ(back.rateLimit, 50 * 1024);
    EXPECT_EQ(back.connections, 2);
    EXPECT_EQ(back.cookiesFile, entry.options.cookiesFile);
    EXPECT_EQ(back.fields, kept) << "credentials live for the run only";
    EXPECT_FALSE(loaded.first().serverMayName);
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
        EXPECT_FALSE(readAll(dir.filePath(name)).contains("s3cr3tvalue")) << name.toStdString();
}

TEST(DownloadStore, AListTheEarlierVersionWroteIsKeptAndTakesOptionsFromThenOn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("downloads.db");
    {
        // The database as the first version of the list wrote it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        for (const char *statement : {
                 "CREATE TABLE downloads (id INTEGER PRIMARY KEY, position INTEGER NOT NULL, url TEXT NOT "
                 "NULL,"
                 " target TEXT NOT NULL, state TEXT NOT NULL, cause TEXT NOT NULL DEFAULT '',"
                 " total INTEGER NOT NULL DEFAULT 0, received INTEGER NOT NULL DEFAULT 0,"
                 " begun INTEGER NOT NULL DEFAULT 0)",
                 "INSERT INTO downloads VALUES (7, 1, 'http://example.com/old.bin', '/tmp/old.bin', "
                 "'paused', '',"
                 " 1000, 400, 1)",
                 "PRAGMA user_version=1",
             })
            ASSERT_TRUE(query.exec(QString::fromLatin1(statement))) << statement;
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));

    ListEntry added;
    {
        DownloadStore store(path);
        EXPECT_TRUE(store.notice().isEmpty()) << store.notice().toStdString();
        const QList<ListEntry> loaded = store.load();
        ASSERT_EQ(loaded.size(), 1);
        EXPECT_EQ(loaded.first().id, 7);
        EXPECT_EQ(loaded.first().url, "http://example.com/old.bin");
        EXPECT_EQ(loaded.first().state, EntryState::Paused);
        EXPECT_EQ(loaded.first().bytesReceived, 400);
        EXPECT_TRUE(loaded.first().begun);
        EXPECT_EQ(loaded.first().options.rateLimit, 0);
        EXPECT_EQ(loaded.first().options.connections, 0) << "the program's setting";
        EXPECT_FALSE(loaded.first().options.expectedChecksum.has_value());
        added.url = "http://example.com/new.bin";
        added.targetFile = "/tmp/new.bin";
        added.options.rateLimit = 2048;
        added.options.connections = 3;
        ASSERT_TRUE(store.add(added)) << store.lastError().toStdString();
    }
    DownloadStore store(path);
    EXPECT_TRUE(store.notice().isEmpty()) << store.notice().toStdString();
    const QList<ListEntry> loaded = store.load();
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[1].options.rateLimit, 2048);
    EXPECT_EQ(loaded[1].options.connections, 3);
    EXPECT_TRUE(QDir(dir.path()).entryList({ "*.damaged-*" }, QDir::Files).isEmpty())
        << "nothing was set aside";
}
