#include "VornaGetFixture.h"
#include "servers/ScriptedSocks5Proxy.h"

TEST_F(VornaGet, DownloadsOverFtpByteForByte)
{
    const ToolRun run = vornaGet(
        { "-o", target(), QStringLiteral("ftp://127.0.0.1:%1/pub/big100.bin").arg(RealServers::ftpPort()) });
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("Download Completed")) << run.out.toStdString();
    EXPECT_EQ(sha1OfFile(target()), sha1OfFile(RealServers::ftpRoot() + "/pub/big100.bin"));
}

TEST_F(VornaGet, ListsAnFtpFolder)
{
    const ToolRun run
        = vornaGet({ "--list", QStringLiteral("ftp://127.0.0.1:%1/pub/").arg(RealServers::ftpPort()) });
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    const auto big = std::find_if(
        lines.begin(), lines.end(), [](const QString &line) { return line.endsWith("\tbig100.bin"); });
    ASSERT_NE(big, lines.end()) << run.out.toStdString();
    EXPECT_TRUE(big->startsWith(QStringLiteral("file\t%1\t").arg(100 * 1024 * 1024))) << big->toStdString();
    EXPECT_TRUE(run.out.contains("\thello.txt\n"));

    const ToolRun missing
        = vornaGet({ "--list", QStringLiteral("ftp://127.0.0.1:%1/nowhere/").arg(RealServers::ftpPort()) });
    EXPECT_EQ(missing.exitCode, 4) << "refused";
    EXPECT_FALSE(missing.err.isEmpty());
}

TEST_F(VornaGet, FtpEndsHaveTheirExitStatus)
{
    const ToolRun missing = vornaGet({ "-o", target(),
        QStringLiteral("ftp://127.0.0.1:%1/pub/no-such-file").arg(RealServers::ftpPort()) });
    EXPECT_EQ(missing.exitCode, 4) << missing.err.toStdString();
    EXPECT_TRUE(missing.err.contains("status 550")) << missing.err.toStdString();
    EXPECT_FALSE(QFile::exists(target()));

    const ToolRun named = vornaGet(
        { QStringLiteral("ftp://127.0.0.1:%1/pub/hello.txt").arg(RealServers::ftpPort()) }, dir.path());
    EXPECT_EQ(named.exitCode, 0) << named.err.toStdString();
    EXPECT_EQ(sha1OfFile(target("hello.txt")), sha1OfFile(RealServers::ftpRoot() + "/pub/hello.txt"));
}

TEST_F(VornaGet, ASocks5ProxyCarriesBothFtpConnectionsAndResolvesTheName)
{
    ScriptedSocks5Proxy proxy;
    proxy.addHost("ftp.only-the-proxy-knows.test", QStringLiteral("127.0.0.1"));
    proxy.requireLogin("ftpproxy", "s0cks");
    const QString url
        = QStringLiteral("ftp://ftp.only-the-proxy-knows.test:%1/pub/hello.txt").arg(RealServers::ftpPort());
    const ToolRun run = vornaGet({ "-o", target(), "--proxy",
        QStringLiteral("socks5h://ftpproxy:s0cks@127.0.0.1:") + QString::number(proxy.port()), url });
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QFile served(RealServers::ftpRoot() + "/pub/hello.txt");
    ASSERT_TRUE(served.open(QIODevice::ReadOnly));
    QFile got(target());
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), served.readAll());
    // The control connection by name, the data connection to the address PASV named.
    ASSERT_GE(proxy.connects().size(), 2);
    EXPECT_TRUE(proxy.connects().constFirst().startsWith("ftp.only-the-proxy-knows.test:"));
    EXPECT_FALSE((run.out + run.err).contains("s0cks"));
}
