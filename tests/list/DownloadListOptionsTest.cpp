// What a list entry asks of its download besides the address: the sum the file must have,
// a speed limit changed while it runs, the user's own request fields and cookies, and the
// name the server gives a file saved under the address's own.
#include "Download.h"
#include "DownloadList.h"
#include "DownloadStore.h"
#include "EventLog.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "common/FileHash.h"
#include "common/ScriptedPrompts.h"
#include "common/Wait.h"
#include "main/HttpAnswers.h"
#include "main/MeteredServer.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct NoLog : EventLog {
    void addText(const QString &) override { }
    void replaceAll(const QString &) override { }
};

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The whole content, or the part a range asks for, named by the server as name.
ScriptedHttpServer::Handler namingServer(const QByteArray &content, const QByteArray &name)
{
    return [content, name](const QByteArray &request) {
        const qint64 from = httpanswers::rangeStart(request);
        QByteArray answer
            = from < 0 ? httpanswers::okResponse(content) : httpanswers::partialResponse(content, from);
        answer.insert(
            answer.indexOf("\r\n") + 2, "Content-Disposition: attachment; filename=\"" + name + "\"\r\n");
        return ScriptedResponse { { answer } };
    };
}

} // namespace

class DownloadListOptions : public ::testing::Test {
protected:
    std::unique_ptr<DownloadList> makeList(DownloadStore *store = nullptr)
    {
        return std::make_unique<DownloadList>(prompts, log, settings, store);
    }
    static bool settled(const DownloadList &list)
    {
        return std::none_of(list.entries().cbegin(), list.entries().cend(), [](const ListEntry &entry) {
            return entry.state == EntryState::Running || entry.state == EntryState::Waiting;
        });
    }

    QTemporaryDir dir;
    FixedSettings settings { { settings::kAutoResume, "0" }, { settings::kMaxDownloads, "4" } };
    ScriptedPrompts prompts;
    NoLog log;
};

TEST_F(DownloadListOptions, AWrongSumFailsAsAMismatchAndKeepsTheFileARightOneCompletes)
{
    const QByteArray content = httpanswers::body(300'000);
    ScriptedHttpServer server(httpanswers::rangeServer(content));
    const QByteArray right = QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
    const QByteArray wrong = QByteArray(right).replace(0, 4, "0000");
    auto list = makeList();
    const struct {
        const char *name;
        QByteArray sum;
        EntryState state;
    } cases[] = {
        { "right.bin", "sha256=" + right, EntryState::Done },
        { "wrong.bin", "SHA-256=" + wrong, EntryState::Failed },
    };
    QList<qint64> ids;
    for (const auto &c : cases) {
        DownloadOptions options;
        options.expectedChecksum = Checksum::fromAssignment(QString::fromLatin1(c.sum));
        ASSERT_TRUE(options.expectedChecksum.has_value()) << c.name;
        ids << list->add(QStringLiteral("http://%1/%2").arg(server.hostAndPort(), c.name),
                       dir.filePath(c.name), options)
                   .id;
    }
    ASSERT_TRUE(waitUntil([&] { return settled(*list); }, 30000));
    for (int i = 0; i < 2; ++i) {
        const ListEntry &entry = *list->entry(ids[i]);
        EXPECT_EQ(entry.state, cases[i].state) << cases[i].name << ": " << entry.cause.toStdString();
        EXPECT_EQ(readFile(dir.filePath(cases[i].name)), content) << cases[i].name << ": the file is kept";
    }
    const QString cause = list->entry(ids[1])->cause;
    EXPECT_TRUE(cause.startsWith("Checksum mismatch")) << cause.toStdString();
    EXPECT_TRUE(cause.contains(QString::fromLatin1(wrong)) && cause.contains(QString::fromLatin1(right)))
        << "both sums are shown: " << cause.toStdString();
}

TEST_F(DownloadListOptions, HeadersRefererAndCookiesReachTheServerAtEachStart)
{
    const QByteArray content = httpanswers::body(20'000);
    ScriptedHttpServer server(httpanswers::rangeServer(content));
    writeFile(dir.filePath("cookies.txt"), "127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tabc123\n");
    DownloadOptions options;
    options.fields = { { "X-Custom", "one two" }, { "Authorization", "Bearer t0ken" },
        { "Referer", "http://example.org/page" } };
    options.cookiesFile = dir.filePath("cookies.txt");
    auto list = makeList();
    const qint64 id = list->add(QStringLiteral("http://%1/file.bin").arg(server.hostAndPort()),
                              dir.filePath("file.bin"), options)
                          .id;
    ASSERT_TRUE(waitUntil([&] { return settled(*list); }));
    ASSERT_EQ(list->entry(id)->state, EntryState::Done) << list->entry(id)->cause.toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray request = server.requests().first();
    for (const char *field : { "X-Custom: one two\r\n", "Authorization: Bearer t0ken\r\n",
             "Referer: http://example.org/page\r\n", "Cookie: session=abc123\r\n" })
        EXPECT_TRUE(request.contains(field)) << field << " in " << request.toStdString();
    EXPECT_EQ(request.count("Referer:"), 1) << "the user's referer replaces the program's own";

    // A cookies file that is gone by the next start fails the entry with the reason.
    QFile::remove(dir.filePath("cookies.txt"));
    QFile::remove(dir.filePath("file.bin"));
    const qint64 again = list->add(QStringLiteral("http://%1/again.bin").arg(server.hostAndPort()),
                                 dir.filePath("again.bin"), options)
                             .id;
    ASSERT_TRUE(waitUntil([&] { return settled(*list); }));
    EXPECT_EQ(list->entry(again)->state, EntryState::Failed);
    EXPECT_TRUE(list->entry(again)->cause.contains("cookies.txt")) << list->entry(again)->cause.toStdString();
    EXPECT_EQ(server.requests().size(), 1) << "nothing was asked without the cookies";
}

TEST_F(DownloadListOptions, AFolderEntryTakesTheServersNameMadeFreeButAFileWithBytesKeepsItsOwn)
{
    const QByteArray content = httpanswers::body(50'000);
    ScriptedHttpServer server(namingServer(content, "report.pdf"));
    writeFile(dir.filePath("report.pdf"), "mine");
    DownloadStore store(dir.filePath("state/downloads.db"));
    auto list = makeList(&store);
    // A part on disk is continued, as the user chose.
    list->setWhenTargetExists(DownloadList::WhenTargetExists::Ask);
    prompts.existChoice = DownloadPrompts::Resume;
    const QString base = QStringLiteral("http://%1/").arg(server.hostAndPort());
    QList<qint64> ids;
    ids << list->addToFolder(base + "get?id=1", dir.path()).id
        << list->addToFolder(base + "get?id=2", dir.path()).id
        << list->add(base + "fixed.bin", dir.filePath("fixed.bin")).id
        << list->addToFolder(base + "held.bin", dir.path()).id;
    // Written before the entry starts: its file holds bytes when the server names it.
    writeFile(list->entry(ids[3])->targetFile, content.left(10'000));
    ASSERT_TRUE(waitUntil([&] { return settled(*list); }, 30000));
    const QStringList expected { dir.filePath("report (1).pdf"), dir.filePath("report (2).pdf"),
        dir.filePath("fixed.bin"), dir.filePath("held.bin") };
    for (int i = 0; i < ids.size(); ++i) {
        const ListEntry &entry = *list->entry(ids[i]);
        EXPECT_EQ(entry.state, EntryState::Done) << i << ": " << entry.cause.toStdString();
        EXPECT_EQ(entry.targetFile, expected[i]) << i;
        EXPECT_EQ(readFile(expected[i]), content) << i;
    }
    EXPECT_EQ(readFile(dir.filePath("report.pdf")), "mine") << "a file that was there is never touched";
    EXPECT_FALSE(QFile::exists(dir.filePath("get"))) << "nothing is left under the address's name";
    EXPECT_FALSE(QFile::exists(dir.filePath("report (3).pdf")));
    const QList<ListEntry> stored = store.load();
    ASSERT_EQ(stored.size(), ids.size());
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ(stored[i].targetFile, expected[i]) << i << ": the new name is kept";
}

TEST_F(DownloadListOptions, ALimitSetWhileTheEntryRunsHoldsAtTheServer)
{
    MeteredServer server;
    auto list = makeList();
    const qint64 id = list->add(server.url(), dir.filePath("endless.bin")).id;
    ASSERT_TRUE(waitUntil([&] { return server.sent() > 4 * 1024 * 1024; }))
        << "without a limit it runs as fast as loopback allows";

    constexpr qint64 limit = 256 * 1024;
    list->setRateLimit(id, limit);
    EXPECT_EQ(list->entry(id)->options.rateLimit, limit);
    // The buffers between server and client fill first; then the window is measured.
    const auto runFor = [](int ms) {
        QElapsedTimer timer;
        timer.start();
        waitUntil([&] { return timer.elapsed() >= ms; }, ms + 1000);
    };
    runFor(1500);
    // The rate the download read, and what the server sent besides: no more than the
    // kernel's buffers between can hold (the receive buffer still grows while it runs).
    const auto read = [&] { return list->download(id)->session().BytesReceived; };
    const qint64 sentBefore = server.sent();
    const qint64 readBefore = read();
    QElapsedTimer window;
    window.start();
    runFor(2500);
    const double rate = double(read() - readBefore) * 1e9 / double(window.nsecsElapsed());
    EXPECT_LE(rate, limit * 1.12);
    EXPECT_GE(rate, limit * 0.5);
    EXPECT_LE(server.sent() - sentBefore, read() - readBefore + 512 * 1024);
    list->stop(id);
}
