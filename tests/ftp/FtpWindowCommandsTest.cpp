// The download window's commands on FTP transfers: start, pause, resume and stop through
// the window's logic and the FTP driver, against the real FTP server.
#include "FtpTransport.h"
#include "TextFormats.h"
#include "common/FileHash.h"
#include "main/DownloadFixture.h"
#include "servers/RealServers.h"

#include <QTimer>

class FtpWindowCommands : public DownloadFixture {
protected:
    void SetUp() override
    {
        ASSERT_NE(RealServers::ftpPort(), 0) << "the real_ftp fixture did not run";
        url = QStringLiteral("ftp://127.0.0.1:%1/pub/big100.bin").arg(RealServers::ftpPort());
        source = RealServers::ftpRoot() + "/pub/big100.bin";
    }

    // Presses a toolbar button once bytes have arrived, while the transfer runs on.
    void pressWhenReceived(qint64 bytes, const QString &key)
    {
        auto *timer = new QTimer(&controller);
        timer->setInterval(1);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, bytes, key] {
            if (controller.session().BytesReceived > bytes) {
                timer->stop();
                timer->deleteLater();
                controller.onToolbarButton(key);
            }
        });
        timer->start();
    }

    FtpTransport &driver = FtpTransport::attachTo(controller.download(), frontEnd, frontEnd, settings);
    QString url;
    QString source;
};

TEST_F(FtpWindowCommands, DownloadsInPassiveAndActiveMode)
{
    for (const char *pasv : { "1", "0" }) {
        settings.set(settings::kFtpPasv, pasv);
        QFile::remove(target());
        outcomes.clear();
        frontEnd.log.clear();
        download(url, target());
        ASSERT_TRUE(waitForOutcome()) << pasv;
        EXPECT_EQ(outcomes.first(), TransferOutcome::Completed) << pasv;
        EXPECT_EQ(sha1OfFile(target()), sha1OfFile(source)) << pasv;
        EXPECT_TRUE(frontEnd.log.contains(QByteArray(pasv) == "1" ? "PASV" : "PORT ")) << pasv;
        EXPECT_TRUE(frontEnd.buttons["Download"]);
    }
}

TEST_F(FtpWindowCommands, PauseAndResumeContinueTheFile)
{
    pressWhenReceived(20 * 1024 * 1024, "Pause");
    download(url, target());
    ASSERT_TRUE(waitUntil([this] { return controller.isPaused() || !outcomes.isEmpty(); }, 20000));
    EXPECT_TRUE(outcomes.isEmpty());
    EXPECT_TRUE(controller.isPaused());
    EXPECT_EQ(frontEnd.statusLabel, "Download Paused");
    EXPECT_EQ(frontEnd.statusBar, "Download Paused");
    EXPECT_FALSE(frontEnd.buttons["Download"]);
    EXPECT_TRUE(frontEnd.buttons["Stop"]);
    const qint64 partial = QFileInfo(target()).size();
    EXPECT_GT(partial, 20 * 1024 * 1024);
    EXPECT_LT(partial, 100 * 1024 * 1024);

    controller.onToolbarButton("Pause"); // resume
    ASSERT_TRUE(waitForOutcome());
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed);
    EXPECT_TRUE(frontEnd.log.contains(QStringLiteral("REST %1\r\n").arg(partial - 65536)));
    EXPECT_EQ(sha1OfFile(target()), sha1OfFile(source));
}

TEST_F(FtpWindowCommands, StopAbortsAndKeepsThePartialFile)
{
    pressWhenReceived(5 * 1024 * 1024, "Stop");
    download(url, target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Aborted);
    EXPECT_EQ(frontEnd.statusLabel, "Download Aborted");
    EXPECT_TRUE(frontEnd.buttons["Download"]);
    EXPECT_FALSE(frontEnd.buttons["Pause"]);
    EXPECT_FALSE(frontEnd.buttons["Stop"]);
    // Everything received before the stop is on disk.
    const qint64 kept = QFileInfo(target()).size();
    EXPECT_GE(kept, 5 * 1024 * 1024);
    EXPECT_LT(kept, 100 * 1024 * 1024);
}

TEST_F(FtpWindowCommands, StopEndsAPausedTransferAndShowsWhatIsOnDisk)
{
    pressWhenReceived(5 * 1024 * 1024, "Pause");
    download(url, target());
    ASSERT_TRUE(waitUntil([this] { return controller.isPaused(); }, 20000));
    frontEnd.labels[DownloadView::Label::Received].clear();
    controller.onToolbarButton("Stop");
    ASSERT_EQ(outcomes.value(0), TransferOutcome::Aborted);
    EXPECT_FALSE(controller.isTransferring());
    EXPECT_EQ(frontEnd.statusBar, "Download Aborted");
    EXPECT_TRUE(frontEnd.buttons["Download"]);
    const qint64 kept = QFileInfo(target()).size();
    EXPECT_GE(kept, 5 * 1024 * 1024);
    EXPECT_EQ(frontEnd.labels[DownloadView::Label::Received], textformats::SizeText(kept));
}

TEST_F(FtpWindowCommands, ANewDownloadAfterStopStarts)
{
    pressWhenReceived(5 * 1024 * 1024, "Stop");
    download(url, target());
    ASSERT_TRUE(waitForOutcome());
    ASSERT_EQ(outcomes.value(0), TransferOutcome::Aborted);

    outcomes.clear();
    frontEnd.existChoice = DownloadPrompts::Overwrite;
    download(url, target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed);
    EXPECT_EQ(sha1OfFile(target()), sha1OfFile(source));
}

TEST_F(FtpWindowCommands, ShutdownEndsARunningTransferAtOnce)
{
    // Exit while the transfer runs: it ends there, with the correct prefix on disk,
    // instead of downloading on behind a hidden window.
    qint64 atShutdown = 0;
    auto *timer = new QTimer(&controller);
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
        if (controller.session().BytesReceived > 5 * 1024 * 1024) {
            timer->stop();
            atShutdown = controller.session().BytesReceived;
            controller.Shutdown();
        }
    });
    timer->start();
    download(url, target());
    ASSERT_TRUE(waitUntil([&] { return atShutdown > 0; }, 20000));
    EXPECT_FALSE(driver.isRunning());
    EXPECT_FALSE(controller.isTransferring());
    const qint64 kept = QFileInfo(target()).size();
    EXPECT_LT(kept, 100 * 1024 * 1024);
    EXPECT_GE(kept, atShutdown);
    EXPECT_EQ(sha1OfFile(target(), kept), sha1OfFile(source, kept));
}
