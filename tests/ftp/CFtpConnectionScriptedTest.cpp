// The client's exact dialogue, against a scripted server on loopback.

#include "FtpClientRecorder.h"

#include "CFtpConnection.h"
#include "DownloadUrl.h"
#include "FtpClientSetup.h"
#include "FtpError.h"
#include "FtpSettings.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "common/ClosedPort.h"
#include "common/TempConfigHome.h"
#include "common/Wait.h"
#include "file/ByteSink.h"
#include "servers/ScriptedFtpServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Step = FtpStep;

// Fixture shared by every test here: a temporary config home, a temporary folder for local files,
// a scripted server on loopback, the client under test and a recorder attached to it. Members are
// built in declaration order and destroyed in reverse, so the recorder is built after the client
// it references and destroyed before it.
class ScriptedFtp : public ::testing::Test {
protected:
    // A fatal failure here keeps Google Test from running the test body, so no test runs without
    // its temporary folder.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Every fixture test starts from the same time-out. Tests that need a shorter or longer
        // wait set their own.
        client.setTimeout(5);
    }

    // Scripts the default login replies, sets a named user with a password and connects. It
    // returns Connect's result so callers can wrap it in ASSERT_TRUE. A successful login leaves
    // USER, PASS and PWD as the server's first three commands.
    bool login()
    {
        server.acceptLogin();
        client.setUserName(QStringLiteral("joe"));
        client.setPassword(QStringLiteral("secret"));
        return client.Connect(QStringLiteral("127.0.0.1"), server.portText());
    }

    // Drops the three login commands (USER, PASS, PWD), so tests compare only what their own calls
    // sent. It holds only after a login that went through all three.
    QList<QByteArray> commandsAfterLogin() const { return server.commands().mid(3); }

    QString localPath(const QString &name) const { return dir.filePath(name); }

    // Gives "<missing>" for a file that cannot be opened, so a missing file never matches an
    // expected empty content.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // The ASSERT only leaves this helper; the calling test goes on. The failure is still recorded.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    TempConfigHome config;
    QTemporaryDir dir;
    ScriptedFtpServer server;
    CFtpConnection client;
    // Built from the client, so it records the log lines, states, sizes and progress the client
    // reports during each test.
    FtpClientRecorder recorder { client };
};

// ---- login -------------------------------------------------------------------------

TEST_F(ScriptedFtp, LoginSendsUserPassPwdAndReportsInOrder)
{
    // The login itself sends PWD, so its reply has to be scripted before connecting.
    server.on("PWD", { Step::send("257 \"/home/joe\" is current.\r\n") });
    ASSERT_TRUE(login());
    server.on("PWD", { Step::send("257 \"/home/joe\" is current.\r\n") });

    // The login dialogue is exactly these three lines, each with its CRLF, in this order.
    EXPECT_EQ(server.commands(), QList<QByteArray>({ "USER joe\r\n", "PASS secret\r\n", "PWD\r\n" }));
    // States are compared as the raw numbers the client reports, in the order they arrived.
    EXPECT_EQ(recorder.states, QList<qint32>({ 2, 3, 4 }));
    EXPECT_EQ(client.CurrentDirectory(), QStringLiteral("/"));
    EXPECT_FALSE(client.Busy());
    // The log shows the dialogue, never the password.
    EXPECT_TRUE(recorder.log.contains(QStringLiteral("USER joe\r\n")));
    // The mask is ten asterisks while "secret" has six letters, so the log does not reveal the
    // password's length either.
    EXPECT_TRUE(recorder.log.contains(QStringLiteral("PASS **********\r\n")));
    EXPECT_FALSE(recorder.log.contains(QStringLiteral("secret")));
    // The server's default greeting is logged line for line, CRLF included.
    EXPECT_TRUE(recorder.log.contains(QStringLiteral("220 Scripted server ready.\r\n")));
}

TEST_F(ScriptedFtp, AnonymousLoginUsesThePasswordItIsGiven)
{
    // No user name is set, so the client logs in as anonymous with the built-in default password.
    server.acceptLogin();
    ASSERT_TRUE(client.Connect(QStringLiteral("127.0.0.1"), server.portText()));
    EXPECT_EQ(server.commands().mid(0, 2),
        QList<QByteArray>(
            { "USER anonymous\r\n", "PASS " + ftpsettings::kAnonymousPasswordDefault.toUtf8() + "\r\n" }));
    // Pins the default's length, so any change to the constant shows up here.
    EXPECT_EQ(ftpsettings::kAnonymousPasswordDefault.size(), 17);

    // The driver gives the client "FTP Anonymous Password" from the settings it is given.
    const FixedSettings given { { ftpsettings::kAnonymousPassword, QStringLiteral("ops@example.org") } };
    CFtpConnection second;
    // Applies the given settings to a second client. The empty password set below is what makes
    // the anonymous password come from those settings.
    prepareFtpClient(second, FtpAddress {}, given);
    second.setUserName(QStringLiteral("anonymous"));
    second.setPassword(QString());
    second.setTimeout(5);
    ASSERT_TRUE(second.Connect(QStringLiteral("127.0.0.1"), server.portText()));
    // Both clients talk to the same server, so its command list keeps growing. The first login
    // took indexes 0 to 2 (USER, PASS, PWD), the second client's USER is 3 and its PASS is 4.
    EXPECT_EQ(server.commands().at(4), QByteArray("PASS ops@example.org\r\n"));
}

TEST_F(ScriptedFtp, NamedUserWithoutPasswordSendsNothing)
{
    server.acceptLogin();
    client.setUserName(QStringLiteral("joe"));
    // A named user without a password fails before any command is written. The server still
    // accepted the TCP connection, as the two recorded states show.
    EXPECT_FALSE(client.Connect(QStringLiteral("127.0.0.1"), server.portText()));
    EXPECT_TRUE(server.commands().isEmpty());
    EXPECT_EQ(recorder.states, QList<qint32>({ 2, 3 }));
}

// Greetings and replies that come in pieces and over several lines are taken whole.
TEST_F(ScriptedFtp, MultiLineRepliesInPiecesAreTakenWhole)
{
    // The greeting arrives in three pieces, and one CR and its LF are split between two of them.
    // The client must wait for the "220 " line that ends the reply, not stop at the first line end
    // or the first pause.
    server.setGreeting({ Step::send("220-Welcome to the"), Step::pause(40),
        Step::send(" server\r\n220-Rules:\r"), Step::pause(40), Step::send("\n220 Ready.\r\n") });
    server.acceptLogin();
    server.on("PASS",
        { Step::send("230-Hello"), Step::pause(40), Step::send("\r\n230-"), Step::pause(40),
            Step::send("still greeting\r\n230 Logged in.\r\n") });
    // Even the reply code is split ("25" then "7"), so the code is read only once the line is
    // complete.
    server.on("PWD",
        { Step::send("25"), Step::pause(30), Step::send("7 \"/pu"), Step::pause(30),
            Step::send("b\" ok\r\n") });
    client.setUserName(QStringLiteral("joe"));
    client.setPassword(QStringLiteral("pw"));
    ASSERT_TRUE(client.Connect(QStringLiteral("127.0.0.1"), server.portText()));
    EXPECT_EQ(server.commands(), QList<QByteArray>({ "USER joe\r\n", "PASS pw\r\n", "PWD\r\n" }));
    // The quoted directory is put back together from the pieces "/pu" and "b".
    EXPECT_EQ(client.CurrentDirectory(), QStringLiteral("/pub"));
    // A chunk without its line end loses its last two characters in the log.
    EXPECT_TRUE(recorder.log.contains(QStringLiteral("220-Welcome to t\r\n")));
    // Only the last piece received is kept as the last response, not the whole reassembled reply.
    EXPECT_EQ(client.GetLastServerResponse(), QStringLiteral("b\" ok\r\n"));
}

TEST_F(ScriptedFtp, RepliesFollowingEachOtherInOneChunkAreKeptForTheNextCommand)
{
    server.acceptLogin();
    // USER and PASS replies arrive together: the second waits in the buffer for PASS.
    server.on("USER", { Step::send("331 Password required.\r\n") });
    client.setUserName(QStringLiteral("joe"));
    client.setPassword(QStringLiteral("pw"));
    ASSERT_TRUE(client.Connect(QStringLiteral("127.0.0.1"), server.portText()));
    // Two complete replies in one chunk: CWD consumes the 250, and the 200 stays in the client's
    // buffer.
    server.on("CWD", { Step::send("250 CWD ok.\r\n200 Extra reply.\r\n") });
    // Scripted to fail. If TYPE's reply were taken from this script, the mode would stay
    // unchanged, so a mode of 1 proves the buffered 200 was used.
    server.on("TYPE", { Step::send("500 never used\r\n") });
    EXPECT_TRUE(client.SetCurrentDirectory(QStringLiteral("pub")));
    client.setTransferMode(1); // finds the 200 left in the buffer
    EXPECT_EQ(client.TransferMode(), 1);
}

TEST_F(ScriptedFtp, GreetingsThatRefuseTheLogin)
{
    // Each case pairs a greeting with the error code Connect must leave behind.
    struct Case {
        QByteArray greeting;
        qint32 error;
    };
    const Case cases[] = {
        { "120 Service ready in 5 minutes.\r\n", 37 },
        { "421 Too many users.\r\n", 41 },
        { "hello, no code here\r\n", ftperror::InvalidReply },
    };
    for (const Case &c : cases) {
        // A server built with a script uses it as its greeting in place of the default. A fresh
        // server and client per case keep one case's failure out of the next.
        ScriptedFtpServer refusing({ Step::send(c.greeting) });
        refusing.acceptLogin();
        CFtpConnection fresh;
        fresh.setTimeout(5);
        EXPECT_FALSE(fresh.Connect(QStringLiteral("127.0.0.1"), refusing.portText()))
            << c.greeting.constData();
        EXPECT_EQ(fresh.FtpGetLastError(), c.error) << c.greeting.constData();
        // Nothing is sent after a refusing greeting, not even USER.
        EXPECT_TRUE(refusing.commands().isEmpty());
        EXPECT_FALSE(fresh.Busy());
    }
}

TEST_F(ScriptedFtp, RejectedPasswordReports530)
{
    server.acceptLogin();
    server.on("PASS", { Step::send("530 Login incorrect.\r\n") });
    client.setUserName(QStringLiteral("joe"));
    client.setPassword(QStringLiteral("wrong"));
    // The login ends at the rejected PASS, so no PWD follows and the states stop where they did
    // for the missing password.
    EXPECT_FALSE(client.Connect(QStringLiteral("127.0.0.1"), server.portText()));
    EXPECT_EQ(client.FtpGetLastError(), 52);
    EXPECT_EQ(client.GetFtpErrorDescription(), QStringLiteral("Not logged in."));
    EXPECT_EQ(recorder.states, QList<qint32>({ 2, 3 }));
}

TEST_F(ScriptedFtp, RefusedConnectionFailsAtOnceWithItsCode)
{
    // A port with nothing listening on it, so the connection attempt is refused.
    const quint16 port = closedPort();
    // The refusal has to show up as error 6 well before this long time-out runs out.
    client.setTimeout(30); // the refusal must end the wait, not the time-out
    EXPECT_FALSE(client.Connect(QStringLiteral("127.0.0.1"), QString::number(port)));
    EXPECT_EQ(client.FtpGetLastError(), 6);
    EXPECT_FALSE(client.Busy());
}

TEST_F(ScriptedFtp, PassWaitEndsWhenTheServerCloses)
{
    server.acceptLogin();
    // The "230-" line opens a multi-line reply, and then the control connection closes before the
    // reply ends. The client must treat the close as a failure instead of waiting out the time-out
    // set below.
    server.on("PASS", { Step::send("230-Welcome\r\n"), Step::closeControl() });
    client.setUserName(QStringLiteral("joe"));
    client.setPassword(QStringLiteral("pw"));
    client.setTimeout(30);
    EXPECT_FALSE(client.Connect(QStringLiteral("127.0.0.1"), server.portText()));
    EXPECT_EQ(client.FtpGetLastError(), 23); // not connected
}

// ---- commands ----------------------------------------------------------------------

TEST_F(ScriptedFtp, CommandRepliesAndTheirErrors)
{
    ASSERT_TRUE(login());
    // One row per command: the verb whose reply is scripted, the reply, the client call, the exact
    // line expected on the wire, the expected result, and the error and description to check.
    struct Case {
        QByteArray verb;
        QByteArray reply;
        std::function<bool(CFtpConnection &)> call;
        QByteArray sent;
        bool result;
        // An empty description likewise skips the description check.
        qint32 error; // -1: no error expected
        QString description;
    };
    const Case cases[] = {
        { "CWD", "250 ok\r\n", [](CFtpConnection &c) { return c.SetCurrentDirectory("pub"); }, "CWD pub\r\n",
            true, -1, {} },
        { "CWD", "550 No such directory.\r\n",
            [](CFtpConnection &c) { return c.SetCurrentDirectory("nope"); }, "CWD nope\r\n", false, 54,
            "Requested action not taken. File unavailable (e.g., file not found, no access)." },
        { "CDUP", "250 ok\r\n", [](CFtpConnection &c) { return c.SetParentAsCurrentDirectory(); }, "CDUP\r\n",
            true, -1, {} },
        { "DELE", "450 Busy.\r\n", [](CFtpConnection &c) { return c.DeleteFile("a b.txt"); },
            "DELE a b.txt\r\n", false, 44, "Requested file action not taken." },
        { "DELE", "452 Full.\r\n", [](CFtpConnection &c) { return c.DeleteFile("x"); }, "DELE x\r\n", false,
            46, "Requested action not taken. Insufficient storage space in system." },
        { "MKD", "257 \"/new\" created\r\n", [](CFtpConnection &c) { return c.CreateDirectory("new"); },
            "MKD new\r\n", true, -1, {} },
        { "RMD", "502 No.\r\n", [](CFtpConnection &c) { return c.RemoveDirectory("old"); }, "RMD old\r\n",
            false, 49, "Command not implemented." },
        { "RMD", "garbage without a code\r\n", [](CFtpConnection &c) { return c.RemoveDirectory("old"); },
            "RMD old\r\n", false, ftperror::InvalidReply, {} },
    };
    for (const Case &c : cases) {
        server.on(c.verb, { Step::send(c.reply) });
        // The server's command list only grows, so the count taken before the call tells whether
        // this call's line has arrived.
        const qsizetype before = server.commands().size();
        EXPECT_EQ(c.call(client), c.result) << c.sent.constData();
        // Waits until the server has recorded the new line before comparing it with the expected
        // one.
        ASSERT_TRUE(waitUntil([&] { return server.commands().size() > before; }));
        EXPECT_EQ(server.commands().last(), c.sent);
        if (c.error >= 0) {
            EXPECT_EQ(client.FtpGetLastError(), c.error) << c.sent.constData();
        }
        if (!c.description.isEmpty()) {
            EXPECT_EQ(client.GetFtpErrorDescription(), c.description) << c.sent.constData();
        }
        // Every command, whether it succeeded or failed, must leave the client idle.
        EXPECT_FALSE(client.Busy());
    }
}

TEST_F(ScriptedFtp, RenameSendsRntoOnlyAfterRnfrSucceeded)
{
    ASSERT_TRUE(login());
    server.on("RNFR", { Step::send("350 Ready for RNTO.\r\n") });
    server.on("RNTO", { Step::send("250 Renamed.\r\n") });
    EXPECT_TRUE(client.RenameFile(QStringLiteral("a"), QStringLiteral("b")));
    // A 550 to RNFR ends the rename, so no RNTO for "d" appears in the list below.
    server.on("RNFR", { Step::send("550 No such file.\r\n") });
    EXPECT_FALSE(client.RenameFile(QStringLiteral("c"), QStringLiteral("d")));
    EXPECT_EQ(commandsAfterLogin(), QList<QByteArray>({ "RNFR a\r\n", "RNTO b\r\n", "RNFR c\r\n" }));
}

TEST_F(ScriptedFtp, PwdWithoutQuotesKeepsTheDirectory)
{
    ASSERT_TRUE(login());
    server.on("PWD", { Step::send("257 \"/srv\" here\r\n") });
    // The path is taken from between the quotes of the 257 reply.
    EXPECT_EQ(client.GetCurrentDirectory(), QStringLiteral("/srv"));
    server.on("PWD", { Step::send("257 no quotes here\r\n") });
    // With no quotes, GetCurrentDirectory returns an empty string and the stored directory keeps
    // "/srv" from the last good reply.
    EXPECT_EQ(client.GetCurrentDirectory(), QString());
    EXPECT_EQ(client.CurrentDirectory(), QStringLiteral("/srv"));
}

TEST_F(ScriptedFtp, TransferModeSendsTypeOnlyOnChange)
{
    ASSERT_TRUE(login());
    // The mode after login already matches, so no TYPE is sent.
    client.setTransferMode(0);
    EXPECT_TRUE(commandsAfterLogin().isEmpty());
    // The number 7 goes out as "TYPE I", and TransferMode reports back the value set.
    client.setTransferMode(7);
    EXPECT_EQ(commandsAfterLogin(), QList<QByteArray>({ "TYPE I\r\n" }));
    EXPECT_EQ(client.TransferMode(), 7);
    server.on("TYPE", { Step::send("504 No.\r\n") });
    // The 504 is refused, so the mode stays at 7 and the error is 51.
    client.setTransferMode(0);
    EXPECT_EQ(client.TransferMode(), 7);
    EXPECT_EQ(client.FtpGetLastError(), 51);
}

TEST_F(ScriptedFtp, LineBreaksInArgumentsAreRefusedBeforeSending)
{
    ASSERT_TRUE(login());
    // Each argument below carries CR, LF or both, and each call fails with nothing written to the
    // server.
    EXPECT_FALSE(client.SetCurrentDirectory(QStringLiteral("pub\r\nDELE important")));
    EXPECT_EQ(client.FtpGetLastError(), ftperror::InvalidArgument);
    EXPECT_FALSE(client.DeleteFile(QStringLiteral("x\nRMD /")));
    EXPECT_FALSE(client.RenameFile(QStringLiteral("a\rb"), QStringLiteral("c")));
    // The download is refused too, before any of its setup commands.
    EXPECT_FALSE(client.DownloadFile(QStringLiteral("f\r\nDELE f"), localPath("f"), 1, 0));
    // The login's fields too: nothing of the user name goes out.
    ScriptedFtpServer other;
    other.acceptLogin();
    CFtpConnection second;
    second.setTimeout(5);
    second.setUserName(QStringLiteral("joe\r\nSITE EXEC"));
    second.setPassword(QStringLiteral("pw"));
    EXPECT_FALSE(second.Connect(QStringLiteral("127.0.0.1"), other.portText()));
    EXPECT_EQ(second.FtpGetLastError(), ftperror::InvalidArgument);
    EXPECT_TRUE(other.commands().isEmpty());

    // All lines the main server received, joined together. A line break that got through would
    // show the injected verb, so would any command the refused calls sent.
    QByteArray everything;
    for (const QByteArray &line : server.commands())
        everything += line;
    EXPECT_FALSE(everything.contains("DELE"));
    EXPECT_FALSE(everything.contains("RMD"));
    EXPECT_FALSE(everything.contains("RNFR"));
    EXPECT_FALSE(everything.contains("RETR"));
}

TEST_F(ScriptedFtp, SilentServerTimesOut)
{
    ASSERT_TRUE(login());
    // An empty script: the server reads CWD and never answers.
    server.on("CWD", {});
    client.setTimeout(1);
    EXPECT_FALSE(client.SetCurrentDirectory(QStringLiteral("pub")));
    EXPECT_EQ(client.FtpGetLastError(), 58);
    EXPECT_FALSE(client.Busy());
    // Unlike a 426 or an overlong reply, a time-out leaves the control connection open.
    EXPECT_TRUE(server.controlConnected()); // the connection stays open
}

// A server that drips one "220-" line after another never ends its reply; every piece
// resets the time-out. The client gives up once the reply passes its bound.
TEST_F(ScriptedFtp, AReplyThatNeverEndsFailsOnceTooLong)
{
    // Each line is 4 + 200 + 2 = 206 bytes, so 2000 of them come to 412000 bytes. At 206 bytes a
    // line, 64 KiB (65536 bytes) is passed on the 319th line, long before the script ends.
    FtpScript endless;
    const QByteArray line = "220-" + QByteArray(200, 'x') + "\r\n";
    for (int i = 0; i < 2000; ++i) { // 400 KiB, far past the bound, then silence
        endless << Step::send(line) << Step::pause(1);
    }
    // The final silence keeps the connection open, so only the length bound can end the wait
    // before this pause ends.
    endless << Step::pause(60000);

    ScriptedFtpServer dripping(endless);
    CFtpConnection greeted;
    // The time-out is reset by each piece, so even 30 cannot run out while lines keep coming.
    greeted.setTimeout(30);
    EXPECT_FALSE(greeted.Connect(QStringLiteral("127.0.0.1"), dripping.portText()));
    EXPECT_EQ(greeted.FtpGetLastError(), ftperror::InvalidReply);
    EXPECT_TRUE(greeted.GetFtpErrorDescription().contains(QStringLiteral("64 KiB")))
        << greeted.GetFtpErrorDescription().toStdString();
    EXPECT_FALSE(greeted.Busy());
    // After this failure the client drops the control connection, which the server sees closing.
    EXPECT_TRUE(waitUntil([&] { return !dripping.controlConnected(); }));

    // The same for the reply to a command.
    ASSERT_TRUE(login());
    client.setTimeout(30);
    // The same endless script, now used as the reply to CWD instead of the greeting.
    server.on("CWD", endless);
    EXPECT_FALSE(client.SetCurrentDirectory(QStringLiteral("pub")));
    EXPECT_EQ(client.FtpGetLastError(), ftperror::InvalidReply);
    EXPECT_FALSE(client.Busy());
    EXPECT_TRUE(waitUntil([&] { return !server.controlConnected(); }));
}

TEST_F(ScriptedFtp, Reply426ClosesTheControlConnection)
{
    ASSERT_TRUE(login());
    server.on("CWD", { Step::send("426 Connection closed; transfer aborted.\r\n") });
    EXPECT_FALSE(client.SetCurrentDirectory(QStringLiteral("pub")));
    EXPECT_EQ(client.FtpGetLastError(), 43);
    EXPECT_FALSE(client.Busy());
    // A 426 makes the client close the control connection.
    EXPECT_TRUE(waitUntil([&] { return !server.controlConnected(); }));
    // The next command fails at once: the client must connect again.
    EXPECT_FALSE(client.SetCurrentDirectory(QStringLiteral("pub")));
    EXPECT_EQ(client.FtpGetLastError(), 4);
}

TEST_F(ScriptedFtp, CloseConnectionSendsQuit)
{
    ASSERT_TRUE(login());
    // The close succeeds, with QUIT as the only command after login, and then the server sees the
    // connection end.
    EXPECT_TRUE(client.CloseConnection());
    EXPECT_EQ(commandsAfterLogin(), QList<QByteArray>({ "QUIT\r\n" }));
    EXPECT_TRUE(waitUntil([&] { return !server.controlConnected(); }));
}

// ---- data connections --------------------------------------------------------------

const QByteArray kListing = "drwxr-xr-x 2 ftp ftp 4096 Jan 10 12:30 pub\r\n"
                            "-rw-r--r-- 1 ftp ftp 12 Mar 3 2001 File.bin\r\n";

FtpScript listScript()
{
    // The data connection is closed before the final 226, the order these list scripts follow.
    return { Step::send("150 Here it comes.\r\n"), Step::sendData(kListing), Step::closeData(),
        Step::send("226 Done.\r\n") };
}

TEST_F(ScriptedFtp, PassiveConnectsToTheControlPeerWhateverThe227Says)
{
    ASSERT_TRUE(login());
    client.setPassiveMode(true);
    server.on("PASV", { Step::passive(QStringLiteral("10,9,8,7")) });
    server.on("LIST", listScript());
    CFTPFiles files;
    ASSERT_TRUE(client.EnumFiles(files));
    ASSERT_EQ(files.Count(), 2);
    // Item counts from 1 here: with Count() of 2, Item(2) is the second listed entry.
    EXPECT_EQ(files.Item(2).Filename(), QStringLiteral("File.bin"));
    EXPECT_EQ(server.dataConnections(), 1);
    EXPECT_TRUE(
        recorder.log.contains(QStringLiteral("Connecting to: 127.0.0.1:%1\r\n").arg(server.passivePort())));
    // The advertised address never appears in the log.
    EXPECT_FALSE(recorder.log.contains(QStringLiteral("10.9.8.7")));
    EXPECT_EQ(recorder.states.mid(3), QList<qint32>({ 5, 6, 7, 8 }));
    EXPECT_EQ(commandsAfterLogin(), QList<QByteArray>({ "PASV\r\n", "LIST\r\n" }));
}

TEST_F(ScriptedFtp, MalformedPassiveRepliesFailCleanly)
{
    ASSERT_TRUE(login());
    client.setPassiveMode(true);
    // In order: only five numbers, a port byte of 999 (outside 0..255), and no numbers at all.
    for (const QByteArray &reply : { QByteArray("227 Entering Passive Mode (127,0,0,1,4).\r\n"),
             QByteArray("227 Entering Passive Mode (127,0,0,1,4,999).\r\n"),
             QByteArray("227 Entering Passive Mode.\r\n") }) {
        server.on("PASV", { Step::send(reply) });
        CFTPFiles files;
        EXPECT_FALSE(client.EnumFiles(files)) << reply.constData();
        EXPECT_EQ(client.FtpGetLastError(), ftperror::InvalidReply);
    }
    // None of the three replies leads to a data connection.
    EXPECT_EQ(server.dataConnections(), 0);
}

TEST_F(ScriptedFtp, ActiveModeListensOnConsecutivePortsAndTakesOnlyTheControlPeer)
{
    ASSERT_TRUE(login());
    client.setPassiveMode(false);
    // A 200 to PORT is needed before the client sends LIST.
    server.on("PORT", { Step::send("200 PORT ok.\r\n") });
    // A connection from another address is refused; the one from the server is taken.
    server.on("LIST",
        { Step::send("150 Here it comes.\r\n"), Step::connectActive(QStringLiteral("127.0.0.2")),
            Step::pause(200), Step::connectActive(), Step::sendData(kListing), Step::closeData(),
            Step::send("226 Done.\r\n") });
    CFTPFiles files;
    ASSERT_TRUE(client.EnumFiles(files));
    EXPECT_EQ(files.Count(), 2);
    EXPECT_EQ(server.refusedActiveConnections(), 1);

    ASSERT_TRUE(client.EnumFiles(files));
    // Each listing costs two commands (PORT, LIST), so the two PORT lines are at indexes 0 and 2.
    const QList<QByteArray> ports = { commandsAfterLogin().at(0), commandsAfterLogin().at(2) };
    const auto portOf = [](const QByteArray &line) {
        // Strips "PORT " (5 characters) and splits on commas. The first four fields are the
        // address and the last two the port bytes.
        const QList<QByteArray> parts = line.trimmed().mid(5).split(',');
        EXPECT_EQ(parts.mid(0, 4).join('.'), QByteArray("127.0.0.1"));
        // For example, "PORT 127,0,0,1,4,76" gives 4 * 256 + 76 = 1100.
        return parts[4].toInt() * 256 + parts[5].toInt();
    };
    // The second listing listens on the next port after the first.
    EXPECT_EQ(portOf(ports[1]), portOf(ports[0]) + 1);
    EXPECT_GE(portOf(ports[0]), 1100);
}

TEST(FtpDataPort, CountsFrom1100AndWraps)
{
    // The counter is program-wide; other tests may have moved it, so follow it from here.
    qint32 previous = CFtpConnection::NextDataPort();
    EXPECT_GE(previous, 1100);
    EXPECT_LE(previous, 32767);
    // The range 1100..32767 holds 31668 ports, so 40000 calls wrap at least once from wherever the
    // counter stands.
    for (int i = 0; i < 40000; ++i) {
        const qint32 next = CFtpConnection::NextDataPort();
        // After 32767 the next port is 1100. Otherwise each port is one more than the last.
        EXPECT_EQ(next, previous == 32767 ? 1100 : previous + 1);
        previous = next;
    }
}

// ---- downloads ---------------------------------------------------------------------

class ScriptedDownload : public ScriptedFtp {
protected:
    // Each download test starts logged in, in passive mode, with a default 227 reply and a LIST
    // script that gives the size fallback of 12 bytes for "file.bin".
    void SetUp() override
    {
        ScriptedFtp::SetUp();
        ASSERT_TRUE(login());
        client.setPassiveMode(true);
        server.on("PASV", { Step::passive() });
        server.on("LIST", listScript());
    }
};

TEST_F(ScriptedDownload, DataBeforeThe150IsWrittenFirst)
{
    // Six bytes arrive before the 150. They must come first in the file, ahead of the four sent
    // after it.
    server.on("RETR",
        { Step::sendData("early-"), Step::pause(100), Step::send("150 Opening.\r\n"), Step::pause(50),
            Step::sendData("late"), Step::closeData(), Step::send("226 Done.\r\n") });
    ASSERT_TRUE(client.DownloadFile(QStringLiteral("file.bin"), localPath("out"), 1, 0));
    EXPECT_EQ(readFile(localPath("out")), QByteArray("early-late"));
    // Progress ends at 6 + 4 = 10 bytes written.
    EXPECT_EQ(recorder.downloadProgress.last(), 10);
    EXPECT_EQ(recorder.totalSize, 12); // the listing's "File.bin", found ignoring case
    EXPECT_EQ(recorder.states.count(9), 1);
    EXPECT_EQ(recorder.states.last(), 10);
    // No SIZE here (502): the listing of the file alone tells it.
    EXPECT_EQ(commandsAfterLogin(),
        QList<QByteArray>({ "TYPE I\r\n", "SIZE file.bin\r\n", "PASV\r\n", "LIST file.bin\r\n", "PASV\r\n",
            "RETR file.bin\r\n" }));
    EXPECT_FALSE(client.Busy());
}

TEST_F(ScriptedDownload, TheSizeComesFromSizeInBinaryTypeWithoutAListing)
{
    // 123456789012 does not fit in 32 bits, so it must be kept as a 64-bit value.
    server.on("SIZE", { Step::send("213 123456789012\r\n") });
    server.on("RETR",
        { Step::send("150 Opening.\r\n"), Step::sendData("abc"), Step::closeData(),
            Step::send("226 Done.\r\n") });
    ASSERT_TRUE(client.DownloadFile(QStringLiteral("my file.bin"), localPath("out"), 1, 0));
    EXPECT_EQ(recorder.totalSize, 123456789012);
    // A valid SIZE reply means no LIST is sent.
    EXPECT_EQ(commandsAfterLogin(),
        QList<QByteArray>({ "TYPE I\r\n", "SIZE my file.bin\r\n", "PASV\r\n", "RETR my file.bin\r\n" }));
    EXPECT_TRUE(recorder.log.contains(QStringLiteral("213 123456789012")));
}

TEST_F(ScriptedDownload, ASizeReplyThatIsNoSizeFallsBackToTheFilesListing)
{
    // In order: letters after digits, a negative value, no digits, 25 digits (too large for a
    // 64-bit count), and a 550. Each falls back to the listing.
    for (const QByteArray &reply :
        { QByteArray("213 12a\r\n"), QByteArray("213 -5\r\n"), QByteArray("213 \r\n"),
            QByteArray("213 1234567890123456789012345\r\n"), QByteArray("550 Could not get size.\r\n") }) {
        server.on("SIZE", { Step::send(reply) });
        server.on("RETR",
            { Step::send("150 Opening.\r\n"), Step::sendData("abc"), Step::closeData(),
                Step::send("226 Done.\r\n") });
        // Reset on every round, so a 12 left over from an earlier round cannot pass the check.
        recorder.totalSize = -1;
        ASSERT_TRUE(client.DownloadFile(QStringLiteral("file.bin"), localPath("out"), 1, 0))
            << reply.constData();
        EXPECT_EQ(recorder.totalSize, 12) << reply.constData();
        EXPECT_TRUE(server.commands().contains("LIST file.bin\r\n")) << reply.constData();
    }
}

TEST_F(ScriptedDownload, AFolderListedInsteadOfTheFileGivesOnlyTheFilesSize)
{
    // A server that ignores LIST's argument and lists the folder, with a folder of the same
    // name first.
    server.on("LIST",
        { Step::send("150 Here it comes.\r\n"),
            Step::sendData("drwxr-xr-x 2 ftp ftp 4096 Jan 10 12:30 file.bin\r\n"
                           "-rw-r--r-- 1 ftp ftp 99 Mar 3 2001 other.bin\r\n"
                           "-rw-r--r-- 1 ftp ftp 77 Mar 3 2001 file.bin\r\n"),
            Step::closeData(), Step::send("226 Done.\r\n") });
    server.on("RETR",
        { Step::send("150 Opening.\r\n"), Step::sendData("abc"), Step::closeData(),
            Step::send("226 Done.\r\n") });
    ASSERT_TRUE(client.DownloadFile(QStringLiteral("file.bin"), localPath("out"), 1, 0));
    EXPECT_EQ(recorder.totalSize, 77);
}

TEST_F(ScriptedDownload, RestartOffsetKeepsTheStartAndNeverShortens)
{
    // The local file starts with 2000 bytes, and the download restarts at 1000.
    writeFile(localPath("out"), QByteArray(2000, 'a'));
    server.on("REST", { Step::send("350 Restarting at 1000.\r\n") });
    server.on("RETR",
        { Step::send("150 Opening.\r\n"), Step::sendData("xyz"), Step::closeData(),
            Step::send("226 Done.\r\n") });
    ASSERT_TRUE(client.DownloadFile(QStringLiteral("file.bin"), localPath("out"), 1, 1000));
    // Three bytes are written at offset 1000 and the remaining 997 old bytes stay, so the file
    // stays 2000 bytes long.
    EXPECT_EQ(readFile(localPath("out")), QByteArray(1000, 'a') + "xyz" + QByteArray(997, 'a'));
    // The first progress counts the offset too: 1000 + 3 = 1003.
    EXPECT_EQ(recorder.downloadProgress.first(), 1003);
    EXPECT_TRUE(commandsAfterLogin().contains("REST 1000\r\n"));
}

TEST_F(ScriptedDownload, StartFromZeroReplacesAnExistingFile)
{
    writeFile(localPath("out"), QByteArray(5000, 'a'));
    server.on("RETR",
        { Step::send("150 Opening.\r\n"), Step::sendData("new"), Step::closeData(),
            Step::send("226 Done.\r\n") });
    ASSERT_TRUE(client.DownloadFile(QStringLiteral("file.bin"), localPath("out"), 1, 0));
    // An offset of 0 truncates the old 5000 bytes before writing.
    EXPECT_EQ(readFile(localPath("out")), QByteArray("new"));
}

TEST_F(ScriptedDownload, RestartBeyond2GiBIsSentIn64Bits)
{
    server.on("REST", { Step::send("504 Not for this parameter.\r\n") });
    // 5000000000 is larger than 2^32 (4294967296), so a 32-bit value could not carry it.
    EXPECT_FALSE(client.DownloadFile(QStringLiteral("file.bin"), localPath("out"), 1, 5000000000LL));
    EXPECT_TRUE(commandsAfterLogin().contains("REST 5000000000\r\n"));
    EXPECT_EQ(client.FtpGetLastError(), 51);
    EXPECT_TRUE(client.GetLastServerResponse().startsWith(QStringLiteral("504")));
    // A refused REST ends the download before RETR is sent.
    EXPECT_FALSE(commandsAfterLogin().contains("RETR file.bin\r\n"));
}

TEST_F(ScriptedDownload, MissingFileReports550)
{
    server.on("RETR", { Step::send("550 No such file.\r\n") });
    EXPECT_FALSE(client.DownloadFile(QStringLiteral("gone.bin"), localPath("out"), 1, 0));
    EXPECT_EQ(client.FtpGetLastError(), 54);
    // A 550 to RETR leaves no local file behind.
    EXPECT_FALSE(QFile::exists(localPath("out")));
    EXPECT_FALSE(client.Busy());
}

TEST_F(ScriptedDownload, Reply426DuringTheTransferEndsIt)
{
    server.on("RETR",
        { Step::send("150 Opening.\r\n"), Step::sendData("part"), Step::pause(150),
            Step::send("426 Connection closed; transfer aborted.\r\n") });
    EXPECT_FALSE(client.DownloadFile(QStringLiteral("file.bin"), localPath("out"), 1, 0));
    EXPECT_EQ(client.FtpGetLastError(), 43);
    // Bytes received before the 426 stay in the file, and the control connection is then closed.
    EXPECT_EQ(readFile(localPath("out")), QByteArray("part"));
    EXPECT_FALSE(client.Busy());
    EXPECT_TRUE(waitUntil([&] { return !server.controlConnected(); }));
}

TEST_F(ScriptedDownload, CancelTransferAbortsTheWaitingDownload)
{
    server.on("RETR", { Step::send("150 Opening.\r\n"), Step::sendData("first piece") });
    // ABOR's answer is a 426 and a 226 in one chunk, after the data connection is closed.
    server.on("ABOR", { Step::closeData(), Step::send("426 Transfer aborted.\r\n226 ABOR successful.\r\n") });
    bool cancelled = false;
    bool cancelResult = false;
    QObject::connect(&client, &CFtpConnection::DownloadProgress, [&] {
        // The flag keeps the cancel to the first progress report only.
        if (cancelled)
            return;
        cancelled = true;
        cancelResult = client.CancelTransfer();
    });
    // The download fails with 43 even though CancelTransfer itself returned true.
    EXPECT_FALSE(client.DownloadFile(QStringLiteral("file.bin"), localPath("out"), 1, 0));
    EXPECT_TRUE(cancelResult);
    EXPECT_EQ(client.FtpGetLastError(), 43);
    EXPECT_TRUE(commandsAfterLogin().contains("ABOR\r\n"));
    EXPECT_EQ(readFile(localPath("out")), QByteArray("first piece"));
    // The local file is closed: it can be removed and reopened at once.
    EXPECT_TRUE(QFile::remove(localPath("out")));
}

TEST_F(ScriptedDownload, CloseConnectionDuringADownloadIsRefused)
{
    server.on("RETR",
        { Step::send("150 Opening.\r\n"), Step::sendData("data"), Step::pause(100), Step::closeData(),
            Step::send("226 Done.\r\n") });
    // Empty until the first progress report, so the close is tried only once.
    std::optional<bool> closeResult;
    qsizetype commandsAtClose = 0;
    QObject::connect(&client, &CFtpConnection::DownloadProgress, [&] {
        if (closeResult)
            return;
        commandsAtClose = server.commands().size();
        closeResult = client.CloseConnection();
    });
    EXPECT_TRUE(client.DownloadFile(QStringLiteral("file.bin"), localPath("out"), 1, 0));
    ASSERT_TRUE(closeResult.has_value());
    // The close is refused while the transfer runs, and the download itself still succeeds.
    EXPECT_FALSE(*closeResult);
    EXPECT_EQ(client.FtpGetLastError(), 59);
    EXPECT_EQ(client.GetFtpErrorDescription(),
        QStringLiteral("Can't close control connection. Transfer in progress."));
    // The command count taken just before the refused close has not grown, so no QUIT was sent.
    EXPECT_EQ(server.commands().size(), commandsAtClose);
}

TEST_F(ScriptedDownload, UnwritableTargetFailsWithTheSystemsReason)
{
    server.on("RETR",
        { Step::send("150 Opening.\r\n"), Step::sendData("data"), Step::closeData(),
            Step::send("226 Done.\r\n") });
    EXPECT_FALSE(client.DownloadFile(QStringLiteral("file.bin"), localPath("no/such/folder/out"), 1, 0));
    EXPECT_EQ(client.FtpGetLastError(), ftperror::LocalWriteFailed);
    // The description is the system's own text for the failed open.
    EXPECT_EQ(client.GetFtpErrorDescription(), QStringLiteral("No such file or directory"));
    EXPECT_FALSE(client.Busy());
    // Nothing is left half set up: no transfer counts as running any more.
    client.CloseConnection();
    EXPECT_NE(client.FtpGetLastError(), 59);
    EXPECT_TRUE(server.commands().contains("QUIT\r\n"));
}

// A sink that takes bytes up to its capacity and refuses the piece that would pass it.
struct LimitedSink : platform::file::ByteSink {
    // The default of 1 GiB (1 << 30) is far above the few MiB any test here sends.
    explicit LimitedSink(qsizetype capacity = 1 << 30)
        : capacity(capacity)
    {
    }
    // A piece is taken whole or not at all. One that would pass the capacity is refused and
    // counted, and nothing of it is kept.
    bool take(QByteArrayView bytes) override
    {
        if (taken.size() + bytes.size() > capacity) {
            ++refusals;
            return false;
        }
        taken += bytes;
        return true;
    }
    // A fixed text, so tests can check that the sink's own reason becomes the client's error
    // description.
    QString errorString() const override { return QStringLiteral("The sink is full."); }

    qsizetype capacity;
    QByteArray taken;
    int refusals = 0;
};

QByteArray pattern(qsizetype size)
{
    // The byte at index i is (i * 7) % 251, for example 0, 7, 14, … and 1 at index 36. The values
    // repeat every 251 bytes, a period that divides neither 1000 nor any power of two, so shifted,
    // lost or repeated chunks change the content.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 7 % 251);
    return bytes;
}

TEST_F(ScriptedDownload, EveryByteGoesToTheSinkInOrderFromTheStartPoint)
{
    // 3 << 20 is 3145728 bytes, sent as 1000 bytes, a pause, then the rest.
    const QByteArray body = pattern(3 << 20);
    server.on("REST", { Step::send("350 Restarting.\r\n") });
    server.on("RETR",
        { Step::send("150 Opening.\r\n"), Step::sendData(body.left(1000)), Step::pause(30),
            Step::sendData(body.mid(1000)), Step::closeData(), Step::send("226 Done.\r\n") });
    LimitedSink sink;
    // With a sink, the start point of 500 is sent as REST 500, and the sink receives the body from
    // its first byte.
    ASSERT_TRUE(client.DownloadFile(QStringLiteral("file.bin"), sink, 1, 500));
    EXPECT_EQ(sink.taken, body);
    // Progress counts from the start point: 500 + 3145728.
    EXPECT_EQ(recorder.downloadProgress.last(), 500 + body.size());
    EXPECT_TRUE(commandsAfterLogin().contains("REST 500\r\n"));
    EXPECT_EQ(recorder.states.last(), 10);
}

// Bytes the server sends before its 150 reply wait until the transfer is set up, also when
// they are many and when the data connection closed before the 150.
TEST_F(ScriptedDownload, BytesBeforeThe150ArriveWholeAndInOrder)
{
    const QByteArray body = pattern(4 << 20);
    // The first script sends 4 MiB while the data connection stays open until after the 150. The
    // second sends 100000 bytes and closes the data connection before the 150 arrives.
    const FtpScript scripts[] = {
        { Step::sendData(body), Step::pause(200), Step::send("150 Opening.\r\n"), Step::pause(50),
            Step::closeData(), Step::send("226 Done.\r\n") },
        { Step::sendData(body.left(100000)), Step::closeData(), Step::pause(200),
            Step::send("150 Opening.\r\n"), Step::send("226 Done.\r\n") },
    };
    const QByteArray expected[] = { body, body.left(100000) };
    for (int i = 0; i < 2; ++i) {
        server.on("RETR", scripts[i]);
        LimitedSink sink;
        ASSERT_TRUE(client.DownloadFile(QStringLiteral("file.bin"), sink, 1, 0)) << i;
        EXPECT_EQ(sink.taken.size(), expected[i].size()) << i;
        // Compared with == so a failure prints only true or false, not megabytes of data.
        EXPECT_TRUE(sink.taken == expected[i]) << i;
    }
}

// The sink refusing bytes ends the transfer at once: nothing more reaches it, the data
// connection is dropped, ABOR tells the server, and the sink's reason is the error.
TEST_F(ScriptedDownload, ARefusingSinkEndsTheTransferWithItsReason)
{
    // "first piece" is 11 bytes, so it fits the sink's capacity. The 1 MiB piece that follows is
    // refused, and "more" must never be offered.
    server.on("RETR",
        { Step::send("150 Opening.\r\n"), Step::sendData("first piece"), Step::pause(150),
            Step::sendData(pattern(1 << 20)), Step::pause(150), Step::sendData("more"), Step::pause(5000),
            Step::closeData(), Step::send("226 Done.\r\n") });
    // The ABOR reply closes the data connection and then answers 226.
    server.on("ABOR", { Step::closeData(), Step::send("226 ABOR successful.\r\n") });
    LimitedSink sink(11);
    EXPECT_FALSE(client.DownloadFile(QStringLiteral("file.bin"), sink, 1, 0));
    EXPECT_EQ(client.FtpGetLastError(), ftperror::LocalWriteFailed);
    EXPECT_EQ(client.GetFtpErrorDescription(), QStringLiteral("The sink is full."));
    EXPECT_EQ(sink.taken, QByteArray("first piece"));
    // A single refusal shows the transfer stopped right after the first refused piece.
    EXPECT_EQ(sink.refusals, 1);
    EXPECT_TRUE(commandsAfterLogin().contains("ABOR\r\n"));
    // State 10, reported at the end of a successful download, never appears.
    EXPECT_FALSE(recorder.states.contains(10));
    EXPECT_FALSE(client.Busy());
}

TEST_F(ScriptedDownload, AFullDiskFailsWithTheSystemsReason)
{
    // The restart at 1000 needs a 350 before RETR is sent.
    server.on("REST", { Step::send("350 Restarting.\r\n") });
    server.on("RETR",
        { Step::send("150 Opening.\r\n"), Step::sendData("abc"), Step::closeData(),
            Step::send("226 Done.\r\n") });
    server.on("ABOR", { Step::send("226 ABOR successful.\r\n") });
    // Every write to /dev/full fails as on a full disk.
    EXPECT_FALSE(client.DownloadFile(QStringLiteral("file.bin"), QStringLiteral("/dev/full"), 1, 1000));
    EXPECT_EQ(client.FtpGetLastError(), ftperror::LocalWriteFailed);
    EXPECT_EQ(client.GetFtpErrorDescription(), QStringLiteral("No space left on device"));
}

// A server that stops sending, both connections open, is given up after the time-out; what
// came before stays.
TEST_F(ScriptedDownload, AStalledTransferTimesOutKeepingWhatCame)
{
    // After "part" the server goes silent for far longer than the one-unit time-out set below,
    // keeping both connections open.
    server.on("RETR", { Step::send("150 Opening.\r\n"), Step::sendData("part"), Step::pause(60000) });
    client.setTimeout(1);
    LimitedSink sink;
    EXPECT_FALSE(client.DownloadFile(QStringLiteral("file.bin"), sink, 1, 0));
    EXPECT_EQ(client.FtpGetLastError(), ftperror::TimedOut);
    // What arrived before the stall stays in the sink.
    EXPECT_EQ(sink.taken, QByteArray("part"));
    EXPECT_FALSE(recorder.states.contains(10));
    EXPECT_FALSE(client.Busy());

    server.on("RETR", { Step::send("150 Opening.\r\n"), Step::sendData("part"), Step::pause(60000) });
    // The same stall with a file target leaves "part" on disk.
    EXPECT_FALSE(client.DownloadFile(QStringLiteral("file.bin"), localPath("out"), 1, 0));
    EXPECT_EQ(client.FtpGetLastError(), ftperror::TimedOut);
    EXPECT_EQ(readFile(localPath("out")), QByteArray("part"));
}

// Whatever the server answers to ABOR, a cancelled download is no success.
TEST_F(ScriptedDownload, ACancelledDownloadFailsWhateverAborIsAnswered)
{
    server.on("RETR", { Step::send("150 Opening.\r\n"), Step::sendData("first piece") });
    // Only a 226 answers ABOR, and no 426 comes first.
    server.on("ABOR", { Step::closeData(), Step::send("226 ABOR successful.\r\n") });
    // No guard here: every progress report calls CancelTransfer.
    QObject::connect(&client, &CFtpConnection::DownloadProgress, [&] { client.CancelTransfer(); });
    EXPECT_FALSE(client.DownloadFile(QStringLiteral("file.bin"), localPath("out"), 1, 0));
    EXPECT_EQ(client.FtpGetLastError(), 43);
    EXPECT_FALSE(recorder.states.contains(10));
}

TEST_F(ScriptedDownload, AnEmptyRemoteFileLeavesAnEmptyLocalFile)
{
    // The old 5000 bytes must not survive an empty download.
    writeFile(localPath("out"), QByteArray(5000, 'a'));
    // The data connection closes without sending any bytes.
    server.on("RETR", { Step::send("150 Opening.\r\n"), Step::closeData(), Step::send("226 Done.\r\n") });
    ASSERT_TRUE(client.DownloadFile(QStringLiteral("file.bin"), localPath("out"), 1, 0));
    EXPECT_TRUE(QFile::exists(localPath("out")));
    EXPECT_EQ(readFile(localPath("out")), QByteArray());
}

// ---- uploads -----------------------------------------------------------------------

TEST_F(ScriptedDownload, UploadsInBlocksAndFinishesOnAnyLength)
{
    // 10000 is not a round length, 8192 is a power of two, 0 sends no data at all and 100 is
    // short. The upload must finish with the right content for each.
    for (const int size : { 10000, 8192, 0, 100 }) {
        QByteArray content(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            content[i] = char('a' + i % 26);
        writeFile(localPath("up"), content);
        server.on("STOR",
            { Step::send("150 Send it.\r\n"), Step::awaitDataClosed(), Step::send("226 Stored.\r\n") });
        // The server's uploaded bytes accumulate across rounds, so only this round's part is
        // compared.
        const qsizetype uploadedBefore = server.uploaded().size();
        // Cleared per round, so states 9 and 10 are checked for this upload alone.
        recorder.states.clear();
        ASSERT_TRUE(client.UploadFile(localPath("up"), QStringLiteral("up.bin"), 1)) << size;
        EXPECT_EQ(server.uploaded().mid(uploadedBefore), content) << size;
        EXPECT_TRUE(recorder.states.contains(9)) << size;
        EXPECT_TRUE(recorder.states.contains(10)) << size;
        EXPECT_EQ(server.commands().last(), QByteArray("STOR up.bin\r\n"));
        // Progress is checked only when there were bytes to send.
        if (size > 0) {
            EXPECT_EQ(recorder.uploadProgress.last(), size);
        }
    }
}

TEST_F(ScriptedDownload, UploadFromAnOffsetSendsRestAndTheRest)
{
    writeFile(localPath("up"), QByteArray("0123456789"));
    server.on("REST", { Step::send("350 Ok.\r\n") });
    server.on(
        "STOR", { Step::send("150 Send it.\r\n"), Step::awaitDataClosed(), Step::send("226 Stored.\r\n") });
    // Starting at offset 4 sends REST 4 and then the bytes from index 4 on: "456789".
    ASSERT_TRUE(client.UploadFile(localPath("up"), QStringLiteral("up.bin"), 1, 4));
    EXPECT_EQ(server.uploaded(), QByteArray("456789"));
    EXPECT_TRUE(server.commands().contains("REST 4\r\n"));
}

} // namespace
