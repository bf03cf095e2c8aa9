// Automatic resume of FTP downloads in the download window's logic, against a scripted
// server whose first transfer breaks off in the middle of the file.

#include "AutoResume.h"
#include "FtpError.h"
#include "FtpTransport.h"
#include "main/DownloadFixture.h"
#include "net/SocketControl.h"
#include "servers/ScriptedFtpServer.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

QByteArray remoteFile()
{
    QByteArray data(200'000, Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 13 + i / 509) & 0xff);
    return data;
}

const QByteArray kRemote = remoteFile();
constexpr qint64 kCheckSpan = 65536; // the bytes before the restart point a resume compares
constexpr qint64 kDrop = 150'000; // where the first transfer breaks off

class FtpAutoResume : public DownloadFixture {
protected:
    FtpAutoResume()
    {
        FtpTransport::attachTo(controller.download(), frontEnd, frontEnd, settings);
        controller.autoResume().setSecondLength(5ms);
        settings.set(settings::kFtpTimeout, "1");
    }

    // Logs in and lists file.bin; the first RETR runs firstRetr, every later one
    // secondRetr, or else sends the file from where a resume after a drop at drop asks.
    static void serve(ScriptedFtpServer &server, const FtpScript &firstRetr, const FtpScript &secondRetr = {},
        qint64 drop = kDrop)
    {
        server.acceptLogin();
        server.on("PASV", { FtpStep::passive() });
        server.on("LIST",
            { FtpStep::send("150 Here comes the listing.\r\n"),
                FtpStep::sendData("-rw-r--r-- 1 owner group 200000 Jan 01 2020 file.bin\r\n"),
                FtpStep::closeData(), FtpStep::send("226 Listing sent.\r\n") });
        server.on("REST", { FtpStep::send("350 Restarting.\r\n") });
        server.onNext("RETR", firstRetr);
        server.on("RETR",
            !secondRetr.isEmpty() ? secondRetr
                                  : FtpScript { FtpStep::send("150 Sending.\r\n"),
                                      FtpStep::sendData(kRemote.mid(std::max<qint64>(0, drop - kCheckSpan))),
                                      FtpStep::closeData(), FtpStep::send("226 Done.\r\n") });
    }

    QString url(const ScriptedFtpServer &server) const
    {
        return QStringLiteral("ftp://127.0.0.1:%1/file.bin").arg(server.port());
    }

    QStringList reconnectTexts() const
    {
        return frontEnd.statusHistory.filter(QStringLiteral("Reconnecting in"));
    }
};

// The first transfer, up to the drop, as the server sends it.
FtpScript sendsUpTo(qint64 drop = kDrop)
{
    return { FtpStep::send("150 Sending.\r\n"), FtpStep::sendData(kRemote.left(drop)) };
}

// The data connection ends early and the server says the transfer was aborted; every byte
// sent has arrived by then.
FtpScript abortedAfterTheDrop()
{
    return sendsUpTo() << FtpStep::closeData() << FtpStep::pause(500)
                       << FtpStep::send("426 Connection closed; transfer aborted.\r\n");
}

} // namespace

TEST_F(FtpAutoResume, ADroppedTransferIsResumedAndCompletesExactly)
{
    struct Case {
        const char *why;
        FtpScript firstRetr;
        qint64 drop = kDrop;
    };
    // A reset may drop bytes the client has not read yet, so that drop comes within the
    // span a resume compares: the attempt asks for the file from its start, wherever the
    // partial file ends.
    constexpr qint64 kEarlyDrop = 60'000;
    const Case cases[] = {
        { "data connection reset",
            sendsUpTo(kEarlyDrop) << FtpStep::resetData()
                                  << FtpStep::send("426 Connection closed; transfer aborted.\r\n"),
            kEarlyDrop },
        { "transfer aborted", abortedAfterTheDrop() },
        { "421 and the control connection closed",
            sendsUpTo() << FtpStep::closeData() << FtpStep::pause(500)
                        << FtpStep::send("421 Service not available, closing control connection.\r\n")
                        << FtpStep::closeControl() },
        { "control connection dropped",
            sendsUpTo() << FtpStep::closeData() << FtpStep::pause(500) << FtpStep::closeControl() },
        { "server silent past the limit", sendsUpTo() },
    };
    for (const Case &c : cases) {
        outcomes.clear();
        frontEnd.statusHistory.clear();
        frontEnd.questions.clear();
        frontEnd.log.clear();
        QFile::remove(target());
        ScriptedFtpServer server;
        serve(server, c.firstRetr, {}, c.drop);
        download(url(server), target());
        ASSERT_TRUE(waitForOutcome()) << c.why;
        EXPECT_EQ(outcomes, QList { TransferOutcome::Completed }) << c.why;
        EXPECT_TRUE(readFile(target()) == kRemote) << c.why;
        EXPECT_EQ(reconnectTexts(), QStringList("Reconnecting in 2 s (attempt 1 of 5)")) << c.why;
        EXPECT_TRUE(frontEnd.questions.isEmpty()) << c.why; // no Retry/Cancel: the program retried
        // The attempt is a resume that checks the bytes before where it continues.
        if (c.drop > kCheckSpan) {
            EXPECT_EQ(server.commands().count("REST " + QByteArray::number(c.drop - kCheckSpan) + "\r\n"), 1)
                << c.why;
            EXPECT_TRUE(frontEnd.log.contains(
                QStringLiteral("Resume check: the 65536 bytes before offset %1 match").arg(c.drop)))
                << c.why;
        } else {
            EXPECT_TRUE(frontEnd.log.contains(" match the server's file; continuing.")) << c.why;
        }
    }
}

TEST_F(FtpAutoResume, AFailureThatARetryCannotCureAsksAsBefore)
{
    ScriptedFtpServer server;
    serve(server, abortedAfterTheDrop(), { FtpStep::send("550 No such file.\r\n") });
    download(url(server), target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes, QList { TransferOutcome::Interrupted });
    EXPECT_EQ(reconnectTexts(), QStringList("Reconnecting in 2 s (attempt 1 of 5)"));
    EXPECT_EQ(frontEnd.questions,
        QStringList("Vornafetch: Server returned the following error:\r\n550 No such file.\r\n\r\n"));
    EXPECT_TRUE(readFile(target()) == kRemote.left(kDrop));
    EXPECT_TRUE(frontEnd.buttons["Download"]);
}

TEST_F(FtpAutoResume, OffTheDropIsAQuestionAsBefore)
{
    settings.set(settings::kAutoResume, "0");
    ScriptedFtpServer server;
    serve(server, abortedAfterTheDrop());
    download(url(server), target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes, QList { TransferOutcome::Interrupted });
    EXPECT_TRUE(reconnectTexts().isEmpty());
    ASSERT_EQ(frontEnd.questions.size(), 1);
    EXPECT_TRUE(frontEnd.questions.first().startsWith("Vornafetch: Server returned the following error:"));
    EXPECT_TRUE(readFile(target()) == kRemote.left(kDrop));
}

TEST(FtpCurableFailures, TransientRepliesAlwaysBrokenConnectionsOnceBegun)
{
    using namespace platform::net;
    struct Case {
        qint32 code;
        bool beforeBegun;
        bool afterBegun;
    };
    const Case cases[] = {
        { ftperror::codeForReply(421, nullptr), true, true },
        { ftperror::codeForReply(426, nullptr), true, true },
        { ftperror::codeForReply(450, nullptr), true, true },
        { ftperror::GreetingServiceReadyLater, true, true },
        { ftperror::codeForReply(530, nullptr), false, false },
        { ftperror::codeForReply(550, nullptr), false, false },
        { ftperror::codeForReply(504, nullptr), false, false },
        { ftperror::TimedOut, false, true },
        { ftperror::codeForSocketError(sckConnectionReset), false, true },
        { ftperror::codeForSocketError(sckConnectionRefused), false, true },
        { ftperror::codeForSocketError(sckNotConnected), false, true },
        { ftperror::codeForSocketError(sckHostNotFound), false, false },
        { ftperror::LocalWriteFailed, false, false },
        { ftperror::InvalidReply, false, false },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ftperror::isCurable(c.code, false), c.beforeBegun) << c.code;
        EXPECT_EQ(ftperror::isCurable(c.code, true), c.afterBegun) << c.code;
    }
}
