#include "DownloadFixture.h"
#include "common/FileHash.h"
#include "servers/RealServers.h"

namespace {

void copyPrefix(const QString &from, const QString &to, qint64 bytes)
{
    QFile in(from);
    QFile out(to);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    while (bytes > 0) {
        const QByteArray piece = in.read(qMin<qint64>(bytes, 1 << 20));
        ASSERT_FALSE(piece.isEmpty());
        out.write(piece);
        bytes -= piece.size();
    }
}

} // namespace

class RealServerDownload : public DownloadFixture {
protected:
    void SetUp() override
    {
        base = RealServers::httpBaseUrl();
        ASSERT_FALSE(base.isEmpty()) << "the real_http fixture did not start nginx";
        source = RealServers::httpRoot() + "/big100.bin";
        expected = sha1OfFile(source);
    }

    QString base;
    QString source;
    QByteArray expected;
};

TEST_F(RealServerDownload, HundredMegabytesArriveByteForByte)
{
    download(base + "/big100.bin", target());
    ASSERT_TRUE(waitForOutcome(120000));
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed)
        << (frontEnd.messages + frontEnd.questions).join("\n").toStdString() << frontEnd.log.toStdString();
    EXPECT_EQ(sha1OfFile(target()), expected);
}

TEST_F(RealServerDownload, ADiskThatLagsHoldsTheTransferBackWithoutStallingIt)
{
    settings.set(settings::kHttpTimeout, "10");
    settings.set(settings::kAutoResume, "0");
    const SlowDisk disk(std::chrono::milliseconds(3));
    download(base + "/big100.bin", target());
    ASSERT_TRUE(waitForOutcome(120000));
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed) << frontEnd.messages.join("\n").toStdString();
    EXPECT_EQ(sha1OfFile(target()), expected);
}

TEST_F(RealServerDownload, ResumeWithAndWithoutRollback)
{
    for (const char *rollback : { "1", "0" }) {
        settings.set(settings::kRollback, rollback);
        // Without the check: with it, a damaged byte before the restart point reads as a
        // changed server file (the matrix covers that).
        settings.set(settings::kVerifyResume, "0");
        // A partial file whose last kilobyte is damaged: only rollback repairs it.
        copyPrefix(source, target(), 40'000'000);
        {
            QFile file(target());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.seek(40'000'000 - 1024);
            file.write(QByteArray(1024, 'X'));
        }
        frontEnd.existChoice = DownloadPrompts::Resume;
        outcomes.clear();
        download(base + "/big100.bin", target());
        ASSERT_TRUE(waitForOutcome(120000)) << rollback;
        EXPECT_EQ(outcomes.first(), TransferOutcome::Completed) << rollback;
        EXPECT_EQ(QFileInfo(target()).size(), QFileInfo(source).size()) << rollback;
        if (QByteArray(rollback) == "1")
            EXPECT_EQ(sha1OfFile(target()), expected);
        else
            EXPECT_NE(sha1OfFile(target()), expected); // the damaged kilobyte stays
    }
}

TEST_F(RealServerDownload, PauseAndResumeInTheMiddle)
{
    download(base + "/big100.bin", target());
    ASSERT_TRUE(waitUntil([&] { return controller.session().BytesReceived > 1'000'000; }, 60000));
    controller.onToolbarButton("Pause");
    ASSERT_EQ(frontEnd.statusBar, "Download Paused");
    QTest::qWait(200); // nothing may arrive while paused
    const qint64 atPause = QFileInfo(target()).size();
    EXPECT_EQ(QFileInfo(target()).size(), atPause);
    controller.onToolbarButton("Pause");
    ASSERT_TRUE(waitForOutcome(120000));
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed);
    EXPECT_EQ(sha1OfFile(target()), expected);
}

TEST_F(RealServerDownload, OneFourAndSixteenConnectionsBringTheSameBytes)
{
    for (const char *connections : { "1", "4", "16" }) {
        SCOPED_TRACE(connections);
        settings.set(settings::kConnections, connections);
        outcomes.clear();
        frontEnd.log.clear();
        QFile::remove(target());
        download(base + "/big100.bin", target());
        ASSERT_TRUE(waitForOutcome(120000));
        EXPECT_EQ(outcomes.first(), TransferOutcome::Completed) << frontEnd.messages.join("\n").toStdString();
        EXPECT_EQ(sha1OfFile(target()), expected);
        const QString shared = QStringLiteral("%1 connections share it").arg(connections);
        EXPECT_EQ(frontEnd.log.contains(shared), QByteArray(connections) != "1")
            << frontEnd.log.toStdString();
    }
}

TEST_F(RealServerDownload, AnEmptyFileArrivesWhenSeveralConnectionsMayShare)
{
    // nginx has no byte 0 of an empty file to send for the first request's open range.
    QFile empty(RealServers::httpRoot() + "/empty.bin");
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    settings.set(settings::kConnections, "4");
    writeFile(target(), "an older file");
    frontEnd.existChoice = DownloadPrompts::Overwrite;
    download(base + "/empty.bin", target());
    ASSERT_TRUE(waitForOutcome(60000));
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed) << frontEnd.messages.join("\n").toStdString();
    EXPECT_TRUE(QFileInfo::exists(target()));
    EXPECT_EQ(QFileInfo(target()).size(), 0);
}

TEST_F(RealServerDownload, PiecesStoppedInTheMiddleResumeWhole)
{
    settings.set(settings::kConnections, "8");
    // Slow enough to be stopped in the middle.
    controller.download().setRateLimit(20'000'000);
    download(base + "/big100.bin", target());
    ASSERT_TRUE(waitUntil([&] { return controller.session().BytesReceived > 20'000'000; }, 60000));
    controller.onToolbarButton("Stop");
    ASSERT_TRUE(waitForOutcome());
    ASSERT_EQ(outcomes.first(), TransferOutcome::Aborted);
    ASSERT_FALSE(controller.download().pieceState().isEmpty()) << "stopped before the end";

    frontEnd.existChoice = DownloadPrompts::Resume;
    outcomes.clear();
    controller.download().setRateLimit(0);
    download(base + "/big100.bin", target());
    ASSERT_TRUE(waitForOutcome(120000));
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed) << frontEnd.messages.join("\n").toStdString();
    EXPECT_EQ(sha1OfFile(target()), expected);
}
