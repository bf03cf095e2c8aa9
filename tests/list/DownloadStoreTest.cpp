// The list's database: what it keeps, a damaged one set aside, and no password on disk.
#include "DownloadStore.h"

#include <QDir>
#include <QFile>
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
