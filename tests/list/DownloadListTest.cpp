// The list of downloads: several at once within "Max Downloads", each to its own file,
// pause, stop and start again from the file, and a restart that continues what ran.
#include "DownloadList.h"
#include "Download.h"
#include "DownloadStore.h"
#include "EventLog.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "common/FileHash.h"
#include "common/ScriptedPrompts.h"
#include "common/Wait.h"
#include "main/HttpAnswers.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct NoLog : EventLog {
    void addText(const QString &) override { }
    void replaceAll(const QString &) override { }
};

QByteArray sha1Of(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

// A file served slowly enough that a test can act while it runs: 64 KiB pieces 20 ms
// apart, ranges honoured.
struct SlowFile {
    explicit SlowFile(int size)
        : content(httpanswers::body(size))
        , server(httpanswers::rangeServer(content, 64 * 1024, 20))
    {
    }
    QString url(const QString &name) const
    {
        return QStringLiteral("http://%1/%2").arg(server.hostAndPort(), name);
    }
    // The offsets the server was asked to start at: -1 for a request of the whole file.
    QList<qint64> startsAsked() const
    {
        QList<qint64> starts;
        for (const QByteArray &request : server.requests())
            starts << httpanswers::rangeStart(request);
        return starts;
    }

    QByteArray content;
    ScriptedHttpServer server;
};

} // namespace

class DownloadListTest : public ::testing::Test {
protected:
    std::unique_ptr<DownloadList> makeList(DownloadStore *store = nullptr)
    {
        auto list = std::make_unique<DownloadList>(prompts, log, settings, store);
        QObject::connect(list.get(), &DownloadList::entryChanged, list.get(),
            [raw = list.get(), this](int) { mostRunning = std::max(mostRunning, raw->runningCount()); });
        return list;
    }
    static EntryState stateOf(const DownloadList &list, qint64 id) { return list.entry(id)->state; }
    bool allSettled(const DownloadList &list) const
    {
        for (const ListEntry &entry : list.entries())
            if (entry.state == EntryState::Running || entry.state == EntryState::Waiting)
                return false;
        return true;
    }

    QTemporaryDir dir;
    FixedSettings settings { { settings::kAutoResume, "0" }, { settings::kMaxDownloads, "2" } };
    ScriptedPrompts prompts;
    NoLog log;
    int mostRunning = 0;
};

TEST_F(DownloadListTest, RunsAtMostMaxDownloadsAtOnceAndAStopOfOneLeavesTheOthers)
{
    SlowFile served(1 << 20);
    auto list = makeList();
    std::vector<qint64> ids;
    for (const char *name : { "a.bin", "b.bin", "c.bin", "d.bin" })
        ids.push_back(list->add(served.url(name), dir.filePath(name)).id);
    ASSERT_TRUE(waitUntil([&] { return list->runningCount() == 2; }));
    EXPECT_EQ(stateOf(*list, ids[2]), EntryState::Waiting) << "the third waits in line";

    // The first is stopped once bytes have come: its part stays, and the third takes its place.
    ASSERT_TRUE(waitUntil([&] { return QFile(dir.filePath("a.bin")).size() > 0; }));
    list->stop(ids[0]);
    EXPECT_EQ(stateOf(*list, ids[0]), EntryState::Stopped);
    ASSERT_TRUE(waitUntil([&] { return allSettled(*list); }, 30000));

    EXPECT_EQ(mostRunning, 2);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(stateOf(*list, ids[i]), EntryState::Done) << i;
        EXPECT_EQ(sha1OfFile(list->entry(ids[i])->targetFile), sha1Of(served.content)) << i;
        EXPECT_EQ(list->entry(ids[i])->bytesReceived, served.content.size()) << i;
    }
    const qint64 part = QFile(dir.filePath("a.bin")).size();
    EXPECT_GT(part, 0);
    EXPECT_LT(part, served.content.size());
    EXPECT_EQ(sha1OfFile(dir.filePath("a.bin")), sha1Of(served.content.left(part)))
        << "the stopped part is a prefix";

    // Started again, it continues from its file instead of fetching it anew.
    list->start(ids[0]);
    ASSERT_TRUE(waitUntil([&] { return allSettled(*list); }, 30000));
    EXPECT_EQ(stateOf(*list, ids[0]), EntryState::Done);
    EXPECT_EQ(sha1OfFile(dir.filePath("a.bin")), sha1Of(served.content));
    EXPECT_GT(served.startsAsked().last(), 0) << "the restart asked for a range";
}

TEST_F(DownloadListTest, AFailureKeepsItsCauseAndTheRestGoOn)
{
    SlowFile served(256 * 1024);
    ScriptedHttpServer missing([](const QByteArray &) {
        return ScriptedResponse { { ScriptedResponse::response("HTTP/1.0 404 Not Found", {}, "gone") } };
    });
    auto list = makeList();
    const qint64 lost
        = list->add(QStringLiteral("http://%1/lost.bin").arg(missing.hostAndPort()), dir.filePath("lost.bin"))
              .id;
    const qint64 good = list->add(served.url("good.bin"), dir.filePath("good.bin")).id;
    ASSERT_TRUE(waitUntil([&] { return allSettled(*list); }, 30000));

    EXPECT_EQ(stateOf(*list, lost), EntryState::Failed);
    EXPECT_TRUE(list->entry(lost)->cause.contains("was not found")) << list->entry(lost)->cause.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("lost.bin"))) << "a refused download leaves no empty file";
    EXPECT_EQ(stateOf(*list, good), EntryState::Done);
    EXPECT_EQ(sha1OfFile(dir.filePath("good.bin")), sha1Of(served.content));
}

TEST_F(DownloadListTest, AddingRefusesWhatCannotBeFetchedAndNamesFilesApart)
{
    auto list = makeList();
    QFile existing(dir.filePath("file.zip"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    existing.close();

    // Nothing listens there: the entries fail, but their names are what is tested.
    const struct {
        const char *url;
        const char *expectedName; // empty: refused
    } cases[] = {
        { "http://127.0.0.1:9/file.zip", "file (1).zip" },
        { "http://127.0.0.1:9/file.zip", "file (2).zip" }, // a listed entry's name is taken too
        { "http://127.0.0.1:9/", "index.html" },
        { "gopher://127.0.0.1/file.zip", "" },
        { "", "" },
    };
    for (const auto &c : cases) {
        const DownloadList::Added added = list->addToFolder(c.url, dir.path());
        if (QByteArray(c.expectedName).isEmpty()) {
            EXPECT_EQ(added.id, 0) << c.url;
            EXPECT_FALSE(added.error.isEmpty()) << c.url;
            continue;
        }
        ASSERT_NE(added.id, 0) << c.url << ": " << added.error.toStdString();
        EXPECT_EQ(list->entry(added.id)->fileName(), c.expectedName) << c.url;
    }
    EXPECT_EQ(list->entries().size(), 3);
    ASSERT_TRUE(waitUntil([&] { return allSettled(*list); }, 30000));
    QFile kept(dir.filePath("file.zip"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "mine") << "a file that was there is never touched";
}

TEST_F(DownloadListTest, ARestartContinuesWhatRanFromItsFileAndKeepsTheOrder)
{
    SlowFile served(2 << 20);
    const QString storePath = dir.filePath("state/downloads.db");
    qint64 first = 0;
    qint64 second = 0;
    qint64 partAtEnd = 0;
    {
        DownloadStore store(storePath);
        ASSERT_TRUE(store.isOpen()) << store.notice().toStdString();
        auto list = makeList(&store);
        list->setMaxRunning(1);
        first = list->add(served.url("one.bin"), dir.filePath("one.bin")).id;
        second = list->add(served.url("two.bin"), dir.filePath("two.bin")).id;
        list->move(second, -1);
        ASSERT_TRUE(waitUntil([&] { return QFile(dir.filePath("two.bin")).size() > 256 * 1024; }));
        // The program ends in the middle: nothing is said, each entry stays as it stood.
        list->shutdown();
        partAtEnd = QFile(dir.filePath("two.bin")).size();
    }
    DownloadStore store(storePath);
    ASSERT_TRUE(store.notice().isEmpty()) << store.notice().toStdString();
    auto list = makeList(&store);
    list->restore();
    ASSERT_EQ(list->entries().size(), 2);
    EXPECT_EQ(list->entries()[0].id, second) << "the order moved to stays";
    EXPECT_EQ(list->entries()[1].id, first);
    ASSERT_TRUE(waitUntil([&] { return allSettled(*list); }, 30000));
    for (const qint64 id : { first, second }) {
        EXPECT_EQ(stateOf(*list, id), EntryState::Done);
        EXPECT_EQ(sha1OfFile(list->entry(id)->targetFile), sha1Of(served.content));
    }
    // two.bin went on from its part (less at most the rollback), not from the start.
    const QList<qint64> starts = served.startsAsked();
    EXPECT_TRUE(
        std::any_of(starts.cbegin(), starts.cend(), [&](qint64 at) { return at > 0 && at <= partAtEnd; }));
    // And the store holds what the list shows.
    const QList<ListEntry> stored = store.load();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].state, EntryState::Done);
    EXPECT_EQ(stored[0].bytesReceived, served.content.size());
}

TEST_F(DownloadListTest, RemovingKeepsOrDeletesTheFileAsAsked)
{
    SlowFile served(2 << 20);
    auto list = makeList();
    const qint64 kept = list->add(served.url("kept.bin"), dir.filePath("kept.bin")).id;
    const qint64 gone = list->add(served.url("gone.bin"), dir.filePath("gone.bin")).id;
    ASSERT_TRUE(waitUntil([&] {
        return QFile(dir.filePath("kept.bin")).size() > 0 && QFile(dir.filePath("gone.bin")).size() > 0;
    }));
    list->remove(kept, false);
    list->remove(gone, true);
    EXPECT_TRUE(list->entries().isEmpty());
    EXPECT_EQ(list->runningCount(), 0);
    EXPECT_TRUE(QFile::exists(dir.filePath("kept.bin")));
    EXPECT_FALSE(QFile::exists(dir.filePath("gone.bin")));
    // Nothing is written after the removal.
    const qint64 size = QFile(dir.filePath("kept.bin")).size();
    QTest::qWait(200);
    EXPECT_EQ(QFile(dir.filePath("kept.bin")).size(), size);
}
