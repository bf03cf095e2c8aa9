// The fault matrix for FTP: a scripted server that misbehaves, pyftpdlib and vsftpd, each
// case through the window's logic and through vorna-get.

#include "FaultMatrix.h"

#include "Settings.h"
#include "servers/RealServers.h"
#include "servers/ScriptedFtpServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace faults;

namespace {

const QByteArray kRemote = remoteContent(200'000);
const QByteArray kPartial = kRemote.left(150'000);

const Before kNew { std::nullopt, false, {} };
const Before kResume { kPartial, true, {} };

FtpStep listing(qint64 size)
{
    return FtpStep::sendData(
        "-rw-r--r-- 1 owner group " + QByteArray::number(size) + " Jan 01 2020 file.bin\r\n");
}

// A server that logs in, lists file.bin with its size and answers RETR with retr.
void script(ScriptedFtpServer &server, const FtpScript &retr, qint64 listedSize = 200'000)
{
    server.acceptLogin();
    server.on("PASV", { FtpStep::passive() });
    server.on("LIST",
        { FtpStep::send("150 Here comes the listing.\r\n"), listing(listedSize), FtpStep::closeData(),
            FtpStep::send("226 Listing sent.\r\n") });
    server.on("REST", { FtpStep::send("350 Restarting.\r\n") });
    server.on("RETR", retr);
}

struct ScriptedCase {
    const char *name;
    Before before;
    std::function<void(ScriptedFtpServer &)> serve;
    Expect expect;
};

QList<ScriptedCase> scriptedCases()
{
    return {
        { "whole file", kNew,
            [](ScriptedFtpServer &s) {
                script(s,
                    { FtpStep::send("150 Sending.\r\n"), FtpStep::sendData(kRemote), FtpStep::closeData(),
                        FtpStep::send("226 Done.\r\n") });
            },
            Expect::complete(kRemote) },
        { "226 after fewer bytes than listed", kNew,
            [](ScriptedFtpServer &s) {
                script(s,
                    { FtpStep::send("150 Sending.\r\n"), FtpStep::sendData(kRemote.left(120'000)),
                        FtpStep::closeData(), FtpStep::send("226 Done.\r\n") });
            },
            Expect::leaves(
                kRemote.left(120'000), QStringLiteral("ended the transfer after 120000 of 200000 bytes")) },
        { "data connection reset", kNew,
            [](ScriptedFtpServer &s) {
                script(s,
                    { FtpStep::send("150 Sending.\r\n"), FtpStep::sendData(kRemote.left(90'000)),
                        FtpStep::resetData(),
                        FtpStep::send("426 Connection closed; transfer aborted.\r\n") });
            },
            Expect::leavesPrefix(kRemote, 0, QStringLiteral("Server returned the following error")) },
        { "server stalls in the data", kNew,
            [](ScriptedFtpServer &s) {
                script(s, { FtpStep::send("150 Sending.\r\n"), FtpStep::sendData(kRemote.left(40'000)) });
            },
            Expect::leaves(
                kRemote.left(40'000), QStringLiteral("Nothing came from the server for 2 seconds")) },
        { "multi-line greeting that never ends", kNew,
            [](ScriptedFtpServer &s) {
                FtpScript endless;
                for (int i = 0; i < 4000; ++i)
                    endless << FtpStep::send("220-" + QByteArray(100, 'w') + "\r\n") << FtpStep::pause(1);
                s.setGreeting(endless);
            },
            Expect::leaves(std::nullopt, QStringLiteral("Error occured while conencting to server")) },
        { "REST refused: the file starts over", kResume,
            [](ScriptedFtpServer &s) {
                script(s,
                    { FtpStep::send("150 Sending.\r\n"), FtpStep::sendData(kRemote), FtpStep::closeData(),
                        FtpStep::send("226 Done.\r\n") });
                s.on("REST", { FtpStep::send("504 Restart not supported.\r\n") });
            },
            Expect::complete(kRemote) },
        { "reply that holds escape sequences", kNew,
            [](ScriptedFtpServer &s) {
                script(s, { FtpStep::send("550 \x1b]0;owned\x07No \x1b[2Jsuch file.\r\n") });
            },
            Expect::leaves(std::nullopt, QStringLiteral("550")) },
        { "server stalls in the data, then a crash",
            { std::nullopt, false, { { settings::kFtpTimeout, "60" } }, CutOff::Crash, 40'000 },
            [](ScriptedFtpServer &s) {
                script(s, { FtpStep::send("150 Sending.\r\n"), FtpStep::sendData(kRemote.left(40'000)) });
            },
            Expect::leaves(kRemote.left(40'000), QString()) },
    };
}

class FtpFaultMatrix : public ::testing::Test {
protected:
    QString target() const { return dir.filePath(QStringLiteral("target.bin")); }
    // Writes content where a real server serves it; removed at the end of the test.
    QString serveFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(content);
        file.setPermissions(file.permissions() | QFileDevice::ReadOther);
        served << path;
        return path;
    }
    void TearDown() override
    {
        for (const QString &path : served)
            QFile::remove(path);
    }

    QTemporaryDir dir;
    QStringList served;
};

} // namespace

TEST_F(FtpFaultMatrix, ScriptedServer)
{
    for (const ScriptedCase &c : scriptedCases()) {
        ScriptedFtpServer server;
        c.serve(server);
        expectBothWays(c.name, QStringLiteral("ftp://127.0.0.1:%1/file.bin").arg(server.port()), target(),
            c.before, c.expect);
    }
}

TEST_F(FtpFaultMatrix, Pyftpdlib)
{
    ASSERT_NE(RealServers::ftpPort(), 0) << "the real_ftp fixture did not run";
    serveFile(RealServers::ftpRoot() + "/pub/matrix.bin", kRemote);
    const QString url = QStringLiteral("ftp://127.0.0.1:%1/pub/matrix.bin").arg(RealServers::ftpPort());
    QList<RealServerCase> cases = realServerCases(kRemote);
    cases.append({ "active mode", { std::nullopt, false, { { settings::kFtpPasv, "0" } } },
        Expect::complete(kRemote) });
    for (const RealServerCase &c : cases) {
        expectBothWays(c.name, url, target(), c.before, c.expect);
    }
}
