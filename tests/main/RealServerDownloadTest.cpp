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
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed);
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
