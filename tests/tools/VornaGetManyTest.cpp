// vorna-get with several URLs: -i reads them from a file or standard input, -j runs
// several at once; each has its own cause, and the exit status is that of the worst.
#include "VornaGetFixture.h"

#include <QCryptographicHash>
#include <QDir>

namespace {

// Files of their own in the folder nginx serves, removed again after the test.
struct ServedFiles {
    // Writes three files of 1, 2 and 3 MiB into the folder nginx serves. The process id in each
    // name keeps test processes running at once from sharing a file. The SHA-1 of each is kept in
    // sums under the same index as its name, for comparison with what vorna-get saves.
    ServedFiles()
    {
        for (int i = 0; i < 3; ++i) {
            const QString name
                = QStringLiteral("many-%1-%2.bin").arg(QCoreApplication::applicationPid()).arg(i);
            // The size is (i + 1) << 20, so i = 0 gives 1,048,576 bytes and i = 2 gives 3,145,728
            // bytes.
            QByteArray content((i + 1) << 20, Qt::Uninitialized);
            for (qsizetype at = 0; at < content.size(); ++at)
                content[at] = char((at * (i + 3) + at / 509) & 0xff);
            QFile file(RealServers::httpRoot() + "/" + name);
            // A failed open is reported with EXPECT so the loop still writes and records the other
            // files; the sum is then of content that may not be on disk, and the download checks
            // fail instead.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
            names << name;
            sums << QCryptographicHash::hash(content, QCryptographicHash::Sha1);
        }
    }
    // The destructor runs when the test body leaves scope, failed expectations included, so the
    // served folder is left without these files.
    ~ServedFiles()
    {
        for (const QString &name : std::as_const(names))
            QFile::remove(RealServers::httpRoot() + "/" + name);
    }
    // i must be 0, 1 or 2, an index into names.
    QString url(int i) const { return RealServers::httpBaseUrl() + "/" + names[i]; }

    QStringList names;
    QList<QByteArray> sums;
};

} // namespace

TEST_F(VornaGet, AnInputFileWithABadLineDownloadsTheGoodOnesAndExitsWithTheWorst)
{
    const ServedFiles served;
    const QString list = dir.filePath("urls.txt");
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The list's lines are: 1 a comment, 2 url(0), 3 empty, 4 url(1) padded with spaces, 5 a
    // gopher address, 6 a missing file on nginx, 7 url(2). Only the five address lines count as
    // downloads, which is why the summary reads 3 of 5.
    file.write(("# what to fetch\n" + served.url(0) + "\n\n  " + served.url(1) + "  \ngopher://127.0.0.1/x\n"
        + RealServers::httpBaseUrl() + "/no-such-file.bin\n" + served.url(2) + "\n")
                   .toUtf8());
    file.close();

    // -j 2 runs two downloads at a time from the list; no -o is given, so each file takes its
    // URL's name in dir.
    const ToolRun run = vornaGet({ "--no-clean", "-j", "2", "-i", list }, dir.path());

    EXPECT_EQ(run.exitCode, 4) << "the refused download is the worst\n" << run.err.toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sha1OfFile(dir.filePath(served.names[i])), served.sums[i]) << i;
    EXPECT_TRUE(run.err.contains("line 5: ")) << "the bad line is named\n" << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("line 6: ")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("was not found")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("3 of 5 downloads completed, 2 failed")) << run.err.toStdString();
    // The address nginx does not have leaves no file of that name behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("no-such-file.bin")));
}

TEST_F(VornaGet, AddressesFromStandardInputRunSeveralAtOnce)
{
    const ServedFiles served;
    const QByteArray input = (served.url(0) + "\n" + served.url(1) + "\n" + served.url(2) + "\n").toUtf8();
    bool written = false;
    // "-" as the argument of -i makes vorna-get read the list from standard input, fed here by the
    // callback.
    const ToolRun run = vornaGet({ "--no-clean", "-j", "3", "-i", "-" }, dir.path(), [&](QProcess &process) {
        // std::exchange lets only the first call write the list. Closing the write channel ends
        // standard input, which tells vorna-get the list is complete.
        if (!std::exchange(written, true)) {
            process.write(input);
            process.closeWriteChannel();
        }
    });
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sha1OfFile(dir.filePath(served.names[i])), served.sums[i]) << i;
    // With no failure the summary is looked for on standard output, while the failing run above
    // finds it on standard error.
    EXPECT_TRUE(run.out.contains("3 of 3 downloads completed")) << run.out.toStdString();
}

TEST_F(VornaGet, SeveralUrlsKeepTheExistingFileRuleOfOne)
{
    const ServedFiles served;
    QFile existing(dir.filePath(served.names[1]));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    existing.close();

    // url(1) would be saved over the existing file in dir. The run must refuse that one with exit
    // 2 and still fetch url(0).
    const ToolRun run = vornaGet({ "--no-clean", served.url(0), served.url(1) }, dir.path());
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("left alone")) << run.err.toStdString();
    EXPECT_EQ(sha1OfFile(dir.filePath(served.names[0])), served.sums[0]);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "mine");
}

TEST_F(VornaGet, ListOptionsThatCannotRunAreRefusedBeforeAnythingIsFetched)
{
    const struct {
        QStringList arguments;
        const char *expected;
    } cases[] = {
        { { "-j", "0", "-i", "urls.txt" }, "-j takes a whole number" },
        { { "-j", "many", "http://127.0.0.1/a" }, "-j takes a whole number" },
        { { "-o", "out.bin", "-i", "urls.txt" }, "-o names one file" },
        { { "-i", "no-such-list.txt" }, "cannot read no-such-list.txt" },
    };
    // urls.txt exists so the -i cases fail on their options and not on a missing list; only the
    // last case names a list that is absent.
    QFile list(dir.filePath("urls.txt"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("http://127.0.0.1:9/a.bin\n");
    list.close();
    for (const auto &c : cases) {
        const ToolRun run = vornaGet(c.arguments, dir.path());
        EXPECT_EQ(run.exitCode, 2) << c.expected;
        EXPECT_TRUE(run.err.contains(c.expected)) << run.err.toStdString();
        // After each refusal dir holds only urls.txt, so nothing was downloaded or created.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "urls.txt" }) << c.expected;
    }
}
