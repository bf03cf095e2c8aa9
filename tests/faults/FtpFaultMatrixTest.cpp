// The fault matrix for FTP: a scripted server that misbehaves, pyftpdlib and vsftpd, each
// case through the window's logic and through vorna-get.

#include "FaultMatrix.h"

#include "Settings.h"
#include "servers/RealServers.h"
#include "servers/ScriptedFtpServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <list>

#include <algorithm>
#include <functional>

using namespace faults;

namespace {

const QByteArray kRemote = remoteContent(200'000);
const QByteArray kPartial = kRemote.left(150'000);

const Before kNew { std::nullopt, false, {} };
const Before kResume { kPartial, true, {} };
// The same file after a change only in its first bytes, far before the span a resume compares.
const QByteArray kNewHead = QByteArray(1000, 'N') + kRemote.mid(1000);
// A partial file that an earlier run kept with the modification time MDTM gave then.
const Before kResumeOfStamp { kPartial, true, {}, CutOff::None, 0,
    platform::file::FileValidators { {}, "20261214080000", {} } };
// Where a resume of kPartial asks the server to restart: the compared span before its end.
const qint64 kRestart = kPartial.size() - 64 * 1024;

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
    const char *url = "ftp://127.0.0.1:{port}/file.bin"; // {port}: the server's port
};

// A server that knows only the decoded login and path: any other form of them is refused.
void serveDecodedOnly(ScriptedFtpServer &s)
{
    script(s, { FtpStep::send("550 No such file.\r\n") });
    s.on("USER", { FtpStep::send("530 Unknown user.\r\n") });
    s.onLine("USER us er", { FtpStep::send("331 Password required.\r\n") });
    s.on("PASS", { FtpStep::send("530 Login incorrect.\r\n") });
    s.onLine("PASS p@ss", { FtpStep::send("230 Logged in.\r\n") });
    s.on("CWD", { FtpStep::send("550 No such folder.\r\n") });
    s.onLine("CWD /my dir", { FtpStep::send("250 Directory changed.\r\n") });
    s.onLine("RETR my file.bin",
        { FtpStep::send("150 Sending.\r\n"), FtpStep::sendData(kRemote), FtpStep::closeData(),
            FtpStep::send("226 Done.\r\n") });
}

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
        { "resume in a later run: MDTM tells another time", kResumeOfStamp,
            [](ScriptedFtpServer &s) {
                script(s,
                    { FtpStep::send("150 Sending.\r\n"), FtpStep::sendData(kNewHead.mid(kRestart)),
                        FtpStep::closeData(), FtpStep::send("226 Done.\r\n") });
                s.on("MDTM", { FtpStep::send("213 20261215090000\r\n") });
            },
            Expect::leaves(
                kPartial, QStringLiteral("The file on the server has changed since the partial download.")) },
        { "resume in a later run: MDTM tells the same time", kResumeOfStamp,
            [](ScriptedFtpServer &s) {
                script(s,
                    { FtpStep::send("150 Sending.\r\n"), FtpStep::sendData(kRemote.mid(kRestart)),
                        FtpStep::closeData(), FtpStep::send("226 Done.\r\n") });
                s.on("MDTM", { FtpStep::send("213 20261214080000\r\n") });
            },
            Expect::complete(kRemote) },
        { "resume in a later run: no MDTM, the bytes compared decide", kResumeOfStamp,
            [](ScriptedFtpServer &s) {
                script(s,
                    { FtpStep::send("150 Sending.\r\n"), FtpStep::sendData(kRemote.mid(kRestart)),
                        FtpStep::closeData(), FtpStep::send("226 Done.\r\n") });
            },
            Expect::complete(kRemote) },
        { "REST refused: the file starts over", kResume,
            [](ScriptedFtpServer &s) {
                script(s,
                    { FtpStep::send("150 Sending.\r\n"), FtpStep::sendData(kRemote), FtpStep::closeData(),
                        FtpStep::send("226 Done.\r\n") });
                s.on("REST", { FtpStep::send("504 Restart not supported.\r\n") });
            },
            Expect::complete(kRemote) },
        { "SIZE answered: a folder listing beyond 64 MiB is never asked for", kNew,
            [](ScriptedFtpServer &s) {
                script(s,
                    { FtpStep::send("150 Sending.\r\n"), FtpStep::sendData(kRemote), FtpStep::closeData(),
                        FtpStep::send("226 Done.\r\n") });
                s.on("SIZE", { FtpStep::send("213 200000\r\n") });
                s.on("LIST",
                    { FtpStep::send("150 Here comes the listing.\r\n"),
                        FtpStep::sendData(QByteArray("-rw-r--r-- 1 owner group 5 Jan 01 2020 other.bin\r\n")
                                              .repeated(1'400'000)),
                        FtpStep::closeData(), FtpStep::send("226 Listing sent.\r\n") });
            },
            Expect::complete(kRemote) },
        { "SIZE answered, no listing: 226 after fewer bytes", kNew,
            [](ScriptedFtpServer &s) {
                script(s,
                    { FtpStep::send("150 Sending.\r\n"), FtpStep::sendData(kRemote.left(120'000)),
                        FtpStep::closeData(), FtpStep::send("226 Done.\r\n") });
                s.on("SIZE", { FtpStep::send("213 200000\r\n") });
                s.on("LIST", { FtpStep::send("502 Command not implemented.\r\n") });
            },
            Expect::leaves(
                kRemote.left(120'000), QStringLiteral("ended the transfer after 120000 of 200000 bytes")) },
        { "no SIZE: the file's own listing tells the size", kNew,
            [](ScriptedFtpServer &s) {
                script(s,
                    { FtpStep::send("150 Sending.\r\n"), FtpStep::sendData(kRemote.left(120'000)),
                        FtpStep::closeData(), FtpStep::send("226 Done.\r\n") });
                s.on("LIST", { FtpStep::send("550 Give a name.\r\n") });
                s.onLine("LIST file.bin",
                    { FtpStep::send("150 Here comes the listing.\r\n"), listing(200'000),
                        FtpStep::closeData(), FtpStep::send("226 Listing sent.\r\n") });
            },
            Expect::leaves(
                kRemote.left(120'000), QStringLiteral("ended the transfer after 120000 of 200000 bytes")) },
        { "PASV refused, EPSV answered", kNew,
            [](ScriptedFtpServer &s) {
                script(s,
                    { FtpStep::send("150 Sending.\r\n"), FtpStep::sendData(kRemote), FtpStep::closeData(),
                        FtpStep::send("226 Done.\r\n") });
                s.on("PASV", { FtpStep::send("502 PASV not implemented.\r\n") });
                s.on("EPSV", { FtpStep::extendedPassive() });
            },
            Expect::complete(kRemote) },
        { "percent-encoded login and path", kNew, serveDecodedOnly, Expect::complete(kRemote),
            "ftp://us%20er:p%40ss@127.0.0.1:{port}/my%20dir/my%20file.bin" },
        { "encoded line break in the path", kNew, serveDecodedOnly,
            Expect::leaves(std::nullopt, QStringLiteral("encoded line break or NUL")),
            "ftp://127.0.0.1:{port}/my%20file.bin%0D%0ADELE%20x" },
        { "encoded NUL in the password", kNew, serveDecodedOnly,
            Expect::leaves(std::nullopt, QStringLiteral("encoded line break or NUL")),
            "ftp://us%20er:p%00@127.0.0.1:{port}/my%20dir/my%20file.bin" },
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
    void serveFile(const QString &path, const QByteArray &content)
    {
        EXPECT_TRUE(served.emplace_back(path, content).written()) << path.toStdString();
    }

    QTemporaryDir dir;
    std::list<ServedFile> served;
};

} // namespace

TEST_F(FtpFaultMatrix, ScriptedServer)
{
    for (const ScriptedCase &c : scriptedCases()) {
        ScriptedFtpServer server;
        c.serve(server);
        expectBothWays(c.name,
            QString::fromLatin1(c.url).replace(QStringLiteral("{port}"), server.portText()), target(),
            c.before, c.expect);
        if (!c.expect.cause.contains(QStringLiteral("line break")))
            continue;
        EXPECT_TRUE(server.commands().isEmpty()) << c.name << ": the address reached the server";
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

// The control connection over IPv6: passive through EPSV, active through EPRT.
TEST_F(FtpFaultMatrix, ScriptedServerOverIPv6)
{
    const FtpScript whole { FtpStep::send("150 Sending.\r\n"), FtpStep::sendData(kRemote),
        FtpStep::closeData(), FtpStep::send("226 Done.\r\n") };
    {
        ScriptedFtpServer server;
        ASSERT_TRUE(server.listenOnIPv6());
        script(server, whole);
        server.on("PASV", { FtpStep::send("500 PASV cannot name an IPv6 address.\r\n") });
        server.on("EPSV", { FtpStep::extendedPassive() });
        expectBothWays("IPv6, passive", QStringLiteral("ftp://[::1]:%1/file.bin").arg(server.port()),
            target(), kNew, Expect::complete(kRemote));
    }
    {
        ScriptedFtpServer server;
        ASSERT_TRUE(server.listenOnIPv6());
        script(server,
            { FtpStep::send("150 Sending.\r\n"), FtpStep::connectActive(QStringLiteral("::1")),
                FtpStep::sendData(kRemote), FtpStep::closeData(), FtpStep::send("226 Done.\r\n") });
        server.on("SIZE", { FtpStep::send("213 200000\r\n") });
        server.on("PORT", { FtpStep::send("500 PORT cannot name an IPv6 address.\r\n") });
        server.on("EPRT", { FtpStep::send("200 EPRT ok.\r\n") });
        expectBothWays("IPv6, active", QStringLiteral("ftp://[::1]:%1/file.bin").arg(server.port()), target(),
            { std::nullopt, false, { { settings::kFtpPasv, "0" } } }, Expect::complete(kRemote));
        EXPECT_TRUE(std::any_of(server.commands().begin(), server.commands().end(),
            [](const QByteArray &line) { return line.startsWith("EPRT |2|::1|"); }));
    }
}

TEST_F(FtpFaultMatrix, PyftpdlibOverIPv6)
{
    ASSERT_NE(RealServers::ftpPort(), 0) << "the real_ftp fixture did not run";
    serveFile(RealServers::ftpRoot() + "/pub/matrix6.bin", kRemote);
    const QString url = QStringLiteral("ftp://[::1]:%1/pub/matrix6.bin").arg(RealServers::ftpPort());
    expectBothWays("IPv6, passive", url, target(), kNew, Expect::complete(kRemote));
    expectBothWays("IPv6, active", url, target(), { std::nullopt, false, { { settings::kFtpPasv, "0" } } },
        Expect::complete(kRemote));
}
