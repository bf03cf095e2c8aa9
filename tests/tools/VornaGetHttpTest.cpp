#include "VornaGetFixture.h"

#include <QDir>

TEST_F(VornaGet, DownloadsOverHttpByteForByte)
{
    const ToolRun run = vornaGet({ "-o", target(), RealServers::httpBaseUrl() + "/big100.bin" });
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("Download Completed")) << run.out.toStdString();
    EXPECT_EQ(sha1OfFile(target()), sha1OfFile(RealServers::httpRoot() + "/big100.bin"));
}

TEST_F(VornaGet, AnExistingFileIsLeftAloneWithoutAFlagAndResumedWithOne)
{
    const QString source = RealServers::httpRoot() + "/big100.bin";
    QFile in(source);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QFile partial(target());
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.write(in.read(10'000'000));
    partial.close();

    const ToolRun refused = vornaGet({ "-o", target(), RealServers::httpBaseUrl() + "/big100.bin" });
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_EQ(QFileInfo(target()).size(), 10'000'000);

    const ToolRun resumed
        = vornaGet({ "--resume", "-o", target(), RealServers::httpBaseUrl() + "/big100.bin" });
    EXPECT_EQ(resumed.exitCode, 0) << resumed.err.toStdString();
    EXPECT_EQ(sha1OfFile(target()), sha1OfFile(source));
}

TEST_F(VornaGet, FailuresExitNonZeroWithTheMessage)
{
    struct Case {
        const char *why;
        QStringList arguments;
        const char *expected;
    };
    const Case cases[] = {
        { "not found", { "-o", target(), RealServers::httpBaseUrl() + "/no-such-file" },
            "The file requested was not found on the server!" },
        { "unsupported scheme", { "-o", target(), "gopher://127.0.0.1/x" },
            "Only http://, https:// and ftp://" },
        { "no URL", { "-o", target() }, "usage:" },
    };
    for (const Case &c : cases) {
        const ToolRun run = vornaGet(c.arguments);
        EXPECT_NE(run.exitCode, 0) << c.why;
        EXPECT_TRUE(run.err.contains(c.expected)) << c.why << ": " << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(target())) << c.why;
    }
}

TEST_F(VornaGet, RealServerEndsHaveTheirExitStatus)
{
    const QString source = RealServers::httpRoot() + "/big100.bin";
    QFile in(source);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QFile longer(target("longer.bin"));
    ASSERT_TRUE(longer.open(QIODevice::WriteOnly));
    longer.write(in.readAll() + QByteArray(5000, 'L'));
    longer.close();
    const QByteArray before = sha1OfFile(target("longer.bin"));

    const ToolRun missing = vornaGet({ "-o", target(), RealServers::httpBaseUrl() + "/no-such-file" });
    EXPECT_EQ(missing.exitCode, 4) << missing.err.toStdString();
    EXPECT_TRUE(missing.err.contains("status 404")) << missing.err.toStdString();

    const ToolRun longerRun
        = vornaGet({ "--resume", "-o", target("longer.bin"), RealServers::httpBaseUrl() + "/big100.bin" });
    EXPECT_EQ(longerRun.exitCode, 7) << longerRun.err.toStdString();
    EXPECT_EQ(sha1OfFile(target("longer.bin")), before);
}

TEST_F(VornaGet, SavesUnderTheUrlsNameAndIntoAPipe)
{
    const ToolRun named = vornaGet({ RealServers::httpBaseUrl() + "/big100.bin?session=1&x=/y" }, dir.path());
    EXPECT_EQ(named.exitCode, 0) << named.err.toStdString();
    EXPECT_EQ(sha1OfFile(target("big100.bin")), sha1OfFile(RealServers::httpRoot() + "/big100.bin"));

    const ToolRun piped
        = vornaGet({ "-q", "-o", "-", RealServers::httpBaseUrl() + "/big100.bin" }, dir.path());
    EXPECT_EQ(piped.exitCode, 0) << piped.err.toStdString();
    EXPECT_TRUE(piped.err.isEmpty()) << "-q prints nothing but errors: " << piped.err.toStdString();
    EXPECT_EQ(QCryptographicHash::hash(piped.outBytes, QCryptographicHash::Sha1),
        sha1OfFile(RealServers::httpRoot() + "/big100.bin"));
}

TEST_F(VornaGet, WithoutOutputTheFileTakesTheNameTheServerGivesIt)
{
    struct Case {
        const char *form;
        QStringList options;
        QString name;
    };
    const Case cases[] = {
        { "plain", {}, QStringLiteral("plain-name.txt") },
        { "quoted", {}, QStringLiteral("quoted; name.txt") },
        { "utf8", {}, QStringLiteral("\u20ac rates.txt") },
        { "path", {}, QStringLiteral("evil.txt") },
        { "dotdot", {}, QStringLiteral("hello.txt") },
        { "hidden", {}, QStringLiteral("_bashrc") },
        { "plain", { "--no-content-disposition" }, QStringLiteral("hello.txt") },
    };
    const QByteArray served = "hello from nginx\n";
    for (const Case &c : cases) {
        const QString form = QString::fromLatin1(c.form);
        const QString folder = dir.filePath(form + c.options.join(QString()));
        ASSERT_TRUE(QDir().mkpath(folder));
        const ToolRun run = vornaGet(
            c.options + QStringList { RealServers::httpBaseUrl() + "/named/" + form + "/hello.txt" }, folder);
        EXPECT_EQ(run.exitCode, 0) << c.form << ": " << run.err.toStdString();
        // Nothing but the one file, in the folder the run was started in.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot),
            QStringList { c.name })
            << c.form;
        QFile file(QDir(folder).filePath(c.name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << c.form;
        EXPECT_EQ(file.readAll(), served) << c.form;
        EXPECT_TRUE(run.out.contains(QStringLiteral("Saving to: \"%1\"").arg(file.fileName())))
            << c.form << ": " << run.out.toStdString();
    }
}

TEST_F(VornaGet, AFileTheServersNameMeetsIsNotOverwrittenWithoutAFlag)
{
    QFile existing(dir.filePath("plain-name.txt"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    existing.close();
    const QString url = RealServers::httpBaseUrl() + "/named/plain/hello.txt";

    const ToolRun refused = vornaGet({ url }, dir.path());
    EXPECT_NE(refused.exitCode, 0);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "mine");
    existing.close();

    const ToolRun replaced = vornaGet({ "--overwrite", url }, dir.path());
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "hello from nginx\n");
}
