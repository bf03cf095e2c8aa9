// The program's list of downloads as a user meets it, the program run as a child process:
// addresses handed to it at start and by a second start, kill -9 in the middle of three
// downloads, and the next start finishing them byte for byte from their parts.
#include "DownloadStore.h"
#include "Settings.h"
#include "common/FileHash.h"
#include "common/Wait.h"
#include "main/HttpAnswers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Serves every path with content, 64 KiB every 20 ms, ranges honoured; a HEAD gets the
// header alone.
ScriptedHttpServer::Handler slowFiles(const QByteArray &content)
{
    return [content](const QByteArray &request) {
        if (request.startsWith("HEAD ")) {
            const QByteArray whole = httpanswers::okResponse(content);
            return ScriptedResponse { { whole.left(whole.indexOf("\r\n\r\n") + 4) } };
        }
        return httpanswers::rangeServer(content, 64 * 1024, 20)(request);
    };
}

// One user's desktop: its own state, settings, runtime and download folders.
class Desktop {
public:
    Desktop()
    {
        for (const char *folder : { "state", "config", "runtime", "Downloads" })
            QDir(m_home.path()).mkpath(folder);
        QFile::setPermissions(
            path("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile dirs(path("config/user-dirs.dirs"));
        EXPECT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOWNLOAD_DIR=\"" + path("Downloads").toUtf8() + "\"\n");
        // One stream a download: what a resume fetches again is measured as a stream's.
        const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", path("config").toLocal8Bit());
        EXPECT_TRUE(settings::save(settings::kConnections, "1"));
        qputenv("XDG_CONFIG_HOME", previous);
    }
    QString path(const QString &relative) const { return m_home.filePath(relative); }
    QString listFile() const { return path("state/vornafetch/downloads.db"); }

    std::unique_ptr<QProcess> start(const QStringList &urls) const
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home.path());
        env.insert("XDG_STATE_HOME", path("state"));
        env.insert("XDG_CONFIG_HOME", path("config"));
        env.insert("XDG_RUNTIME_DIR", path("runtime"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(VORNA_BIN_DIR "/VORNA"), urls);
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    // The list as the program last recorded it.
    QList<ListEntry> list() const
    {
        DownloadStore store(listFile());
        return store.load();
    }

private:
    QTemporaryDir m_home;
};

bool allDone(const QList<ListEntry> &entries, qsizetype count)
{
    return entries.size() == count
        && std::all_of(entries.cbegin(), entries.cend(),
            [](const ListEntry &entry) { return entry.state == EntryState::Done; });
}

} // namespace

TEST(ProgramList, AKilledProgramFinishesEveryDownloadOnItsNextStartAndTakesAddressesFromASecond)
{
    const QByteArray content = httpanswers::body(3 << 20);
    const QByteArray sum = QCryptographicHash::hash(content, QCryptographicHash::Sha1);
    ScriptedHttpServer server(slowFiles(content));
    const auto url
        = [&](const char *name) { return QStringLiteral("http://%1/%2").arg(server.hostAndPort(), name); };
    Desktop desktop;
    const auto file = [&](const char *name) { return desktop.path("Downloads/") + name; };

    // Three addresses at the first start: all three run at once (Max Downloads is 3).
    std::unique_ptr<QProcess> first = desktop.start({ url("a.bin"), url("b.bin"), url("c.bin") });
    ASSERT_TRUE(waitUntil(
        [&] {
            return QFile(file("a.bin")).size() > 256 * 1024 && QFile(file("b.bin")).size() > 256 * 1024
                && QFile(file("c.bin")).size() > 256 * 1024;
        },
        30000));
    first->kill(); // SIGKILL: no handler runs, nothing is saved at the end
    first->waitForFinished();
    const QList<ListEntry> killed = desktop.list();
    ASSERT_EQ(killed.size(), 3) << "every entry was recorded before the kill";
    const qint64 partOfA = QFile(file("a.bin")).size();
    ASSERT_LT(partOfA, content.size()) << "the kill came in the middle";

    // The next start continues them by itself; a second start meanwhile hands its address over.
    std::unique_ptr<QProcess> second = desktop.start({});
    ASSERT_TRUE(waitUntil([&] { return QFile(file("a.bin")).size() > partOfA; }, 30000));
    std::unique_ptr<QProcess> third = desktop.start({ url("d.bin") });
    ASSERT_TRUE(third->waitForFinished(10000)) << "a second start ends at once";
    EXPECT_EQ(third->exitCode(), 0);
    ASSERT_TRUE(waitUntil([&] { return allDone(desktop.list(), 4); }, 60000));
    second->kill();
    second->waitForFinished();

    for (const char *name : { "a.bin", "b.bin", "c.bin", "d.bin" })
        EXPECT_EQ(sha1OfFile(file(name)), sum) << name;
    // a.bin went on from its part instead of from the start: less the rollback and the span a
    // resume compares (together well under 128 KiB).
    qsizetype fetched = 0;
    for (const QByteArray &request : server.requests())
        if (request.startsWith("GET /a.bin"))
            fetched += content.size() - std::max<qint64>(0, httpanswers::rangeStart(request));
    EXPECT_LT(fetched, content.size() * 2 - partOfA + 128 * 1024)
        << "no more than the part after the kill (and what a resume compares) was fetched again";
}
