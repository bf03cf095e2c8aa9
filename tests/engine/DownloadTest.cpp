// Downloads without a window: two at once, one over HTTP on this thread and one over FTP
// on its transport's thread, each to its own file.
#include "Download.h"
#include "EventLog.h"
#include "FtpTransport.h"
#include "RateLimit.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "common/FileHash.h"
#include "common/ScriptedPrompts.h"
#include "common/Wait.h"
#include "main/HttpAnswers.h"
#include "servers/RealServers.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

QByteArray sha1Of(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

struct NoLog : EventLog {
    void addText(const QString &) override { }
    void replaceAll(const QString &) override { }
};

// One download and how it ended.
struct Job {
    Job(const SettingsStore &settings, const QString &url, const QString &path)
        : download(prompts, log, settings)
    {
        FtpTransport::attachTo(download, prompts, log, settings);
        QObject::connect(&download, &Download::finished, [this](const TransferEnd &end) { this->end = end; });
        download.setAddress(DownloadUrl::parse(url));
        download.setTargetFile(path);
    }
    void start()
    {
        ASSERT_TRUE(download.hold(false));
        download.begin();
    }
    bool ended() const { return end.has_value(); }

    ScriptedPrompts prompts;
    NoLog log;
    Download download;
    std::optional<TransferEnd> end;
};

} // namespace

class TwoDownloads : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(RealServers::ftpPort(), 0) << "the real_ftp fixture did not run";
        ftpSource = RealServers::ftpRoot() + "/pub/big100.bin";
    }

    QTemporaryDir dir;
    // One stream each: the part a stop leaves is a prefix of the file.
    const FixedSettings settings { { settings::kAutoResume, "0" }, { settings::kConnections, "1" } };
    // 4 MiB in 64 KiB pieces 20 ms apart: about a second and a half, so it runs while the
    // FTP transfer does.
    const QByteArray httpContent = httpanswers::body(4 << 20);
    ScriptedHttpServer http { httpanswers::rangeServer(httpContent, 64 * 1024, 20) };
    QString ftpSource;

    QString httpUrl() const { return QStringLiteral("http://%1/file.bin").arg(http.hostAndPort()); }

    // Starts both and waits until each has received bytes.
    static bool startBoth(Job &overHttp, Job &overFtp)
    {
        overFtp.start();
        overHttp.start();
        return waitUntil(
            [&] {
                return overHttp.download.session().BytesReceived > 0
                    && overFtp.download.session().BytesReceived > 0;
            },
            20000);
    }
    QString ftpUrl() const
    {
        return QStringLiteral("ftp://127.0.0.1:%1/pub/big100.bin").arg(RealServers::ftpPort());
    }
};

TEST_F(TwoDownloads, RunAtOnceAndEachArrivesWhole)
{
    Job overHttp(settings, httpUrl(), dir.filePath("http.bin"));
    Job overFtp(settings, ftpUrl(), dir.filePath("ftp.bin"));
    // Both make progress before either ends: neither waits for the other.
    ASSERT_TRUE(startBoth(overHttp, overFtp));
    EXPECT_FALSE(overHttp.ended() || overFtp.ended());

    ASSERT_TRUE(waitUntil([&] { return overHttp.ended() && overFtp.ended(); }, 120000));
    EXPECT_EQ(overHttp.end->outcome, TransferOutcome::Completed) << overHttp.end->message.toStdString();
    EXPECT_EQ(overFtp.end->outcome, TransferOutcome::Completed) << overFtp.end->message.toStdString();
    EXPECT_EQ(sha1OfFile(dir.filePath("http.bin")), sha1Of(httpContent));
    EXPECT_EQ(sha1OfFile(dir.filePath("ftp.bin")), sha1OfFile(ftpSource));
}

TEST_F(TwoDownloads, AStopOfOneLeavesTheOtherRunning)
{
    for (const bool stopFtp : { true, false }) {
        SCOPED_TRACE(stopFtp ? "FTP stopped" : "HTTP stopped");
        Job overHttp(settings, httpUrl(), dir.filePath("http.bin"));
        Job overFtp(settings, ftpUrl(), dir.filePath("ftp.bin"));
        Job &stopped = stopFtp ? overFtp : overHttp;
        Job &other = stopFtp ? overHttp : overFtp;
        ASSERT_TRUE(startBoth(overHttp, overFtp));

        stopped.download.stop();
        ASSERT_TRUE(stopped.ended()); // told at once, with the file released
        EXPECT_EQ(stopped.end->outcome, TransferOutcome::Aborted);
        EXPECT_FALSE(stopped.download.isHeld());
        ASSERT_FALSE(other.ended());
        const qint64 otherAtStop = other.download.session().BytesReceived;

        ASSERT_TRUE(waitUntil([&] { return other.ended(); }, 120000));
        EXPECT_EQ(other.end->outcome, TransferOutcome::Completed) << other.end->message.toStdString();
        EXPECT_GT(QFileInfo(other.download.request().TargetFile).size(), otherAtStop);
        // Whole where it ran on; where it was stopped, a correct part.
        const qint64 httpKept = QFileInfo(dir.filePath("http.bin")).size();
        EXPECT_EQ(sha1OfFile(dir.filePath("http.bin")), sha1Of(httpContent.left(httpKept)));
        EXPECT_EQ(httpKept == httpContent.size(), stopFtp);
        const qint64 ftpKept = QFileInfo(dir.filePath("ftp.bin")).size();
        EXPECT_EQ(sha1OfFile(dir.filePath("ftp.bin")), sha1OfFile(ftpSource, ftpKept));
        EXPECT_EQ(ftpKept == QFileInfo(ftpSource).size(), !stopFtp);
        QFile::remove(dir.filePath("http.bin"));
        QFile::remove(dir.filePath("ftp.bin"));
    }
}

TEST_F(TwoDownloads, TheProgramsSpeedLimitHoldsAcrossHttpAndFtp)
{
    // Measured at the client: the bytes both downloads received over a window that begins
    // once the buffers between have filled. The bounds are generous against the limit's
    // tenth of a second of burst; a limit that does not hold exceeds them many times over.
    constexpr qint64 kLimit = 1024 * 1024;
    RateLimit::program()->setRate(kLimit);
    Job overHttp(settings, httpUrl(), dir.filePath("http.bin"));
    Job overFtp(settings, ftpUrl(), dir.filePath("ftp.bin"));
    ASSERT_TRUE(startBoth(overHttp, overFtp));
    const auto received = [&] {
        return std::pair { overHttp.download.session().BytesReceived,
            overFtp.download.session().BytesReceived };
    };
    const auto runFor = [](int ms) {
        QElapsedTimer timer;
        timer.start();
        waitUntil([&] { return timer.elapsed() >= ms; }, ms + 1000);
    };
    runFor(500);
    const auto before = received();
    QElapsedTimer window;
    window.start();
    runFor(2000);
    const auto after = received();
    const double seconds = double(window.nsecsElapsed()) / 1e9;
    RateLimit::program()->setRate(0);
    const double http = double(after.first - before.first) / seconds;
    const double ftp = double(after.second - before.second) / seconds;
    EXPECT_LE(http + ftp, kLimit * 1.15);
    EXPECT_GE(http + ftp, kLimit * 0.75);
    // Both draw on it: neither is starved.
    EXPECT_GE(http, kLimit * 0.2);
    EXPECT_GE(ftp, kLimit * 0.2);
    overHttp.download.stop();
    overFtp.download.stop();
}

TEST_F(TwoDownloads, AnFtpDownloadIsCheckedAgainstItsSum)
{
    QFile source(ftpSource);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&source);
    const QByteArray right = hash.result();
    for (const bool matches : { true, false }) {
        SCOPED_TRACE(matches ? "right sum" : "wrong sum");
        Job overFtp(settings, ftpUrl(), dir.filePath("ftp.bin"));
        overFtp.download.setExpectedChecksum(
            Checksum { QCryptographicHash::Sha256, matches ? right : QByteArray(32, '\0') });
        overFtp.start();
        ASSERT_TRUE(waitUntil([&] { return overFtp.ended(); }, 120000));
        EXPECT_EQ(overFtp.end->outcome, matches ? TransferOutcome::Completed : TransferOutcome::Failed);
        EXPECT_EQ(overFtp.end->cause, matches ? TransferCause::None : TransferCause::ChecksumMismatch);
        // Kept whatever its sum.
        EXPECT_EQ(sha1OfFile(dir.filePath("ftp.bin")), sha1OfFile(ftpSource));
    }
}
