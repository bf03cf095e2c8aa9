// The download window's FTP driver, headless, against the real FTP server (and a
// scripted one for a server that cannot resume).

#include "FtpDownloadDriver.h"

#include "CFtpConnection.h"
#include "DownloadPrompts.h"
#include "DownloadSession.h"
#include "EventLog.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "common/ClosedPort.h"
#include "common/FileHash.h"
#include "common/ScriptedPrompts.h"
#include "file/TargetFile.h"
#include "servers/RealServers.h"
#include "servers/ScriptedFtpServer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Collects everything the driver writes to the event log in one string; replaceAll discards what
// came before.
struct RecordingLog : EventLog {
    void addText(const QString &added) override { text += added; }
    void replaceAll(const QString &all) override { text = all; }
    QString text;
};

// The tests share one driver, session, temporary directory and settings. The settings start with
// an FTP timeout of 10, and tests change single keys with set before calling start.
class FtpDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every URL built below points at this port, so the test stops before any download if the
        // real server fixture reported none.
        ASSERT_NE(RealServers::ftpPort(), 0) << "the real_ftp fixture did not run";
        ASSERT_TRUE(dir.isValid());
        // Every run writes the same target.bin, so a test that downloads twice either removes it
        // or relies on its partial contents.
        request.TargetFile = dir.filePath(QStringLiteral("target.bin"));
    }

    QString url(const QString &path, const QString &login = {}) const
    {
        return QStringLiteral("ftp://") + login + QStringLiteral("127.0.0.1:")
            + QString::number(RealServers::ftpPort()) + path;
    }
    QString served(const QString &path) const { return RealServers::ftpRoot() + path; }

    // Runs the driver as the start command does, on the target file held for the run.
    TransferEnd start(const QString &address)
    {
        request.DownloadURL = DownloadUrl::parse(address);
        // Cleared before each run so the assertions after it reflect only this run.
        session.FtpCompleted = false;
        // The target is opened here, as the start command would open it. If it cannot be opened,
        // the run ends as a local-file failure without touching the network.
        platform::file::TargetFile target;
        if (!target.open(request.TargetFile))
            return TransferEnd::failed(TransferCause::LocalFile, target.errorString());
        return driver.run(request, target);
    }

    // Calls action once, inside the driver's waits, when the session has passed bytes.
    void whenReceived(qint64 bytes, std::function<void()> action)
    {
        // The timer is parented to the driver so that it goes with the driver if the threshold is
        // never reached. Its 1 ms ticks poll the session while the driver's own waits process
        // events.
        auto *timer = new QTimer(&driver);
        timer->setInterval(1);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, bytes, action] {
            // The check is strictly greater than bytes. The timer is stopped before action runs so
            // that it cannot fire again while action is still running.
            if (session.BytesReceived > bytes) {
                timer->stop();
                timer->deleteLater();
                action();
            }
        });
        timer->start();
    }

    QTemporaryDir dir;
    FixedSettings settings { { settings::kFtpTimeout, QStringLiteral("10") } };
    DownloadRequest request;
    DownloadSession session;
    ScriptedPrompts prompts;
    RecordingLog log;
    // Declared last so the session, prompts, log and settings it refers to are constructed before
    // it and destroyed after it.
    FtpDownloadDriver driver { session, prompts, log, settings };
};

TEST_F(FtpDriverTest, AnonymousPassiveAndActiveDownloadsAreByteIdentical)
{
    // Downloads the same file once in passive and once in active mode. The target is removed and
    // the log cleared between passes, so each pass is checked on its own.
    for (const bool passive : { true, false }) {
        settings.set(settings::kFtpPasv, passive ? QStringLiteral("1") : QStringLiteral("0"));
        QFile::remove(request.TargetFile);
        log.text.clear();
        const TransferEnd end = start(url(QStringLiteral("/pub/big100.bin")));
        ASSERT_EQ(end.outcome, TransferOutcome::Completed) << passive << end.message.toStdString();
        EXPECT_TRUE(session.FtpCompleted);
        EXPECT_EQ(sha1OfFile(request.TargetFile), sha1OfFile(served(QStringLiteral("/pub/big100.bin"))));
        // 100 MiB is 100 * 1024 * 1024 = 104857600 bytes, which both the announced total and the
        // received count must equal.
        EXPECT_EQ(session.TotalSize, 100 * 1024 * 1024);
        EXPECT_EQ(session.BytesReceived, 100 * 1024 * 1024);
        EXPECT_GT(session.TransferSpeed, 0);
        EXPECT_TRUE(prompts.questions.isEmpty());
        // The dialogue, in the event log.
        EXPECT_TRUE(log.text.contains(QStringLiteral("FTP_CONNECTION_CONNECTED\r\n")));
        EXPECT_TRUE(log.text.contains(QStringLiteral("USER anonymous\r\n")));
        // A URL with no user logs in as anonymous, and the password is masked in the log.
        EXPECT_TRUE(log.text.contains(QStringLiteral("PASS **********\r\n")));
        EXPECT_TRUE(log.text.contains(QStringLiteral("FTP_USER_LOGGED\r\n")));
        EXPECT_TRUE(log.text.contains(QStringLiteral("CWD /pub\r\n")));
        EXPECT_TRUE(log.text.contains(QStringLiteral("RETR big100.bin\r\n")));
        EXPECT_TRUE(log.text.contains(QStringLiteral("FTP_TRANSFER_COMLETED\r\n")));
        // Passive mode logs the data address it connects to. Active mode sends PORT with the
        // loopback address as comma-separated numbers. Each line must appear in exactly one of the
        // two modes.
        EXPECT_EQ(log.text.contains(QStringLiteral("Connecting to: 127.0.0.1:")), passive);
        EXPECT_EQ(log.text.contains(QStringLiteral("PORT 127,0,0,1,")), !passive);
        EXPECT_EQ(driver.connection(), nullptr); // released at the end of the run
    }
}

TEST_F(FtpDriverTest, UserAndPasswordFromTheUrlAndBothPortForms)
{
    // Builds "user:password@" for url(). The log must then show the user name but never the
    // password.
    const QString login = RealServers::ftpUser() + ':' + RealServers::ftpPassword() + '@';
    ASSERT_EQ(start(url(QStringLiteral("/pub/small.bin"), login)).outcome, TransferOutcome::Completed);
    EXPECT_TRUE(log.text.contains(QStringLiteral("USER ") + RealServers::ftpUser() + "\r\n"));
    EXPECT_FALSE(log.text.contains(RealServers::ftpPassword()));

    QFile::remove(request.TargetFile);
    ASSERT_EQ(start(QStringLiteral("ftp://127.0.0.1/pub/small.bin:%1").arg(RealServers::ftpPort())).outcome,
        TransferOutcome::Completed);
    EXPECT_EQ(sha1OfFile(request.TargetFile), sha1OfFile(served(QStringLiteral("/pub/small.bin"))));
}

// Pause (CancelTransfer) in the middle, then resume from the file's length.
TEST_F(FtpDriverTest, PauseThenResumeCompletesTheFile)
{
    // Once more than 20 MiB has arrived, the session is marked paused before the cancel. The
    // failure that follows is then handled as a pause.
    whenReceived(20 * 1024 * 1024, [this] {
        session.Paused = true;
        driver.cancelTransfer();
    });
    EXPECT_EQ(start(url(QStringLiteral("/pub/big100.bin"))).outcome, TransferOutcome::Aborted);
    EXPECT_FALSE(session.FtpCompleted);
    EXPECT_TRUE(prompts.questions.isEmpty()); // a failure while paused asks nothing
    // The partial file must lie strictly between 20 MiB and 100 MiB. This proves the pause took
    // effect mid-transfer and left something to resume.
    const qint64 partial = QFileInfo(request.TargetFile).size();
    ASSERT_GT(partial, 20 * 1024 * 1024);
    ASSERT_LT(partial, 100 * 1024 * 1024);
    EXPECT_TRUE(log.text.contains(QStringLiteral("ABOR\r\n")));

    session.Paused = false;
    request.ResumeMode = true;
    log.text.clear();
    // With ResumeMode set, a partial file of 30000000 bytes would give REST 29934464. The 65536
    // bytes from there up to 30000000 are compared before anything is appended.
    ASSERT_EQ(start(url(QStringLiteral("/pub/big100.bin"))).outcome, TransferOutcome::Completed);
    // The restart point is the file's length, less the span that proves the file unchanged.
    EXPECT_TRUE(log.text.contains(QStringLiteral("REST %1\r\n").arg(partial - 65536)));
    EXPECT_TRUE(log.text.contains(
        QStringLiteral("Resume check: the 65536 bytes before offset %1 match").arg(partial)));
    EXPECT_EQ(sha1OfFile(request.TargetFile), sha1OfFile(served(QStringLiteral("/pub/big100.bin"))));
}

TEST_F(FtpDriverTest, StopDropsTheTransfer)
{
    bool hadConnection = false;
    // breakConnection reports whether a connection existed: true during the transfer, and false
    // after the run, when the driver holds none.
    whenReceived(5 * 1024 * 1024, [&] {
        session.Paused = true;
        hadConnection = driver.breakConnection();
    });
    EXPECT_EQ(start(url(QStringLiteral("/pub/big100.bin"))).outcome, TransferOutcome::Aborted);
    EXPECT_TRUE(hadConnection);
    EXPECT_FALSE(session.FtpCompleted);
    EXPECT_LT(QFileInfo(request.TargetFile).size(), 100 * 1024 * 1024);
    EXPECT_TRUE(prompts.questions.isEmpty());
    EXPECT_FALSE(driver.breakConnection()); // no connection between runs
}

TEST_F(FtpDriverTest, FailuresAskRetryOrCancel)
{
    const quint16 port = closedPort();
    prompts.retries = { true }; // Retry once, then Cancel
    // One Retry answer followed by Cancel means the same connect question is asked twice, and the
    // two-element list below checks this.
    const TransferEnd refused = start(QStringLiteral("ftp://127.0.0.1:%1/pub/x.bin").arg(port));
    EXPECT_EQ(refused.outcome, TransferOutcome::Failed);
    EXPECT_TRUE(refused.alreadyShown); // the question named the cause
    // Untitled questions carry the program's title.
    EXPECT_EQ(prompts.questions,
        QStringList(
            2, QStringLiteral("Vornafetch: Error occured while conencting to server: \r\n127.0.0.1")));
    // A connection failure carries the error icon, while the server's own error reply further down
    // carries none.
    EXPECT_EQ(prompts.icons.first(), DownloadPrompts::Icon::Error);
    EXPECT_FALSE(session.FtpCompleted);

    prompts.questions.clear();
    // A missing directory fails at CWD. The question names only the directory part of the path,
    // without the file name.
    start(url(QStringLiteral("/no/such/dir/x.bin")));
    EXPECT_EQ(prompts.questions,
        QStringList(QStringLiteral(
            "Vornafetch: Error occured while changing server directory to: \r\n/no/such/dir")));

    prompts.questions.clear();
    start(url(QStringLiteral("/pub/missing.bin")));
    ASSERT_EQ(prompts.questions.size(), 1);
    EXPECT_TRUE(prompts.questions.first().startsWith(
        QStringLiteral("Vornafetch: Server returned the following error:\r\n550")));
    EXPECT_EQ(prompts.icons.last(), DownloadPrompts::Icon::None);
}

TEST_F(FtpDriverTest, UnusableUrlsFailCleanly)
{
    // A URL with no file path, and one whose user has no password, must each fail with a non-empty
    // message and no completion.
    for (const char *unusable : { "ftp://127.0.0.1", "ftp://joe@127.0.0.1/pub/small.bin" }) {
        const TransferEnd end = start(QString::fromLatin1(unusable));
        EXPECT_EQ(end.outcome, TransferOutcome::Failed) << unusable;
        EXPECT_FALSE(end.message.isEmpty()) << unusable;
        EXPECT_FALSE(session.FtpCompleted);
    }

    // A line break in the URL never reaches the server as a command of its own.
    const QString upload = served(QStringLiteral("/upload/keep.txt"));
    // Creates a file that the embedded DELE would remove. The file's survival shows that the CR LF
    // in the path never became a command of its own.
    QFile keep(upload);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("keep");
    keep.close();
    const QString login = RealServers::ftpUser() + ':' + RealServers::ftpPassword() + '@';
    // Logs in with real credentials, so a DELE that got through would be allowed. The run must
    // instead fail with BadUrl and name the line break.
    const TransferEnd refused = start(url(QStringLiteral("/upload/x\r\nDELE keep.txt"), login));
    EXPECT_FALSE(session.FtpCompleted);
    EXPECT_TRUE(QFile::exists(upload));
    EXPECT_EQ(refused.cause, TransferCause::BadUrl);
    EXPECT_TRUE(refused.message.contains(QStringLiteral("line break"))) << refused.message.toStdString();
    QFile::remove(upload);
}

// The scripted server answers REST with 504 while holding a 3-byte partial file. The driver must
// send REST 3, report once that resuming is unsupported, and rewrite the file from byte 0, so it
// ends as ABCDEF and not ABC followed by the whole file.
TEST(FtpDriverScripted, ServerRefusingRestDownloadsFromZeroAfterOneMessage)
{
    QTemporaryDir dir;
    ScriptedFtpServer server;
    server.acceptLogin();
    server.on("PASV", { FtpStep::passive() });
    server.on("LIST",
        { FtpStep::send("150 Listing.\r\n"), FtpStep::sendData("-rw-r--r-- 1 u g 6 Jan 1 2020 file.bin\r\n"),
            FtpStep::closeData(), FtpStep::send("226 Done.\r\n") });
    server.on("REST", { FtpStep::send("504 Restart not supported.\r\n") });
    server.on("RETR",
        { FtpStep::send("150 Opening.\r\n"), FtpStep::sendData("ABCDEF"), FtpStep::closeData(),
            FtpStep::send("226 Done.\r\n") });
    DownloadRequest request;
    DownloadSession session;
    request.TargetFile = dir.filePath(QStringLiteral("file.bin"));
    {
        // The inner block closes the partial file before the driver's target opens it.
        QFile partial(request.TargetFile);
        ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
        partial.write("ABC");
    }
    request.ResumeMode = true;
    request.DownloadURL
        = DownloadUrl::parse(QStringLiteral("ftp://127.0.0.1:%1/file.bin").arg(server.port()));
    ScriptedPrompts prompts;
    RecordingLog log;
    // With resume verification off, the restart point is the file's full length, 3, and not that
    // length less a checked span.
    const FixedSettings settings { { settings::kVerifyResume, QStringLiteral("0") } };
    FtpDownloadDriver driver(session, prompts, log, settings);
    platform::file::TargetFile target;
    ASSERT_TRUE(target.open(request.TargetFile));
    EXPECT_EQ(driver.run(request, target).outcome, TransferOutcome::Completed);
    target.close();
    EXPECT_TRUE(session.FtpCompleted);
    // The refusal is a message rather than a Retry/Cancel question, and it is shown once.
    EXPECT_EQ(prompts.messages,
        QStringList(QStringLiteral("No Resuming Support: Server did not accept resuming.")));
    EXPECT_TRUE(prompts.questions.isEmpty());
    QFile result(request.TargetFile);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), QByteArray("ABCDEF"));
    EXPECT_TRUE(server.commands().contains("REST 3\r\n"));
    // A file in the login folder: no CWD at all (vsftpd and proftpd refuse an empty one).
    for (const QByteArray &command : server.commands())
        EXPECT_FALSE(command.startsWith("CWD")) << command.constData();
}

} // namespace
