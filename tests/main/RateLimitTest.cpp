// The speed limit measured on both ends of the wire while downloads under a limit read from
// a server: what the downloads took from their sockets in a window of time must stay near
// the limit, and what the server's socket handed to the network in the same window may
// exceed it only by what the buffers between can hold, so TCP holds the sender back. The
// windows are long against the limit's burst (a tenth of a second) and the bounds generous,
// so a slow machine cannot fail them; a limit that does not hold exceeds them many times over.
#include "RateLimit.h"
#include "Download.h"
#include "EventLog.h"
#include "SettingsStore.h"
#include "common/ScriptedPrompts.h"
#include "common/TempConfigHome.h"
#include "common/Wait.h"
#include "main/MeteredServer.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

namespace {

struct NoLog : EventLog {
    void addText(const QString &) override { }
    void replaceAll(const QString &) override { }
};

// A download of its own server's file, started at once.
struct Metered {
    Metered(const SettingsStore &settings, const QString &path)
        : download(prompts, log, settings)
    {
        download.setAddress(DownloadUrl::parse(server.url()));
        download.setTargetFile(path);
    }
    void start()
    {
        ASSERT_TRUE(download.hold(false));
        download.begin();
    }

    MeteredServer server;
    ScriptedPrompts prompts;
    NoLog log;
    Download download;
};

// Lets the events run for ms.
void runFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    waitUntil([&] { return timer.elapsed() >= ms; }, ms + 1000);
}

// What the kernel's buffers between a server and its download may take in a window besides
// what the download read: the client's receive buffer still grows as the kernel tunes it.
constexpr qint64 kBetween = 512 * 1024;

// Each download's rate over a window of ms, as it read from its socket, after a settling
// time in which the buffers between server and client fill; the servers must have sent no
// more than that and what the buffers between can hold.
QList<double> ratesOver(const std::vector<std::unique_ptr<Metered>> &downloads, int settleMs, int ms)
{
    runFor(settleMs);
    QList<qint64> sentBefore;
    QList<qint64> readBefore;
    for (const auto &d : downloads) {
        sentBefore << d->server.sent();
        readBefore << d->download.session().BytesReceived;
    }
    QElapsedTimer timer;
    timer.start();
    runFor(ms);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    QList<double> rates;
    for (qsizetype i = 0; i < qsizetype(downloads.size()); ++i) {
        const qint64 read = downloads[i]->download.session().BytesReceived - readBefore[i];
        const qint64 sent = downloads[i]->server.sent() - sentBefore[i];
        EXPECT_LE(sent, read + kBetween) << "download " << i << " read " << read;
        rates << double(read) / seconds;
    }
    return rates;
}

constexpr qint64 KiB = 1024;
constexpr int kSettleMs = 1000;
constexpr int kWindowMs = 2000;

} // namespace

class SpeedLimit : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const auto &d : downloads)
            d->download.stop();
        RateLimit::program()->setRate(0);
    }
    Metered &add()
    {
        downloads.push_back(
            std::make_unique<Metered>(settings, dir.filePath(QString::number(downloads.size()))));
        return *downloads.back();
    }

    TempConfigHome config;
    QTemporaryDir dir;
    FixedSettings settings;
    std::vector<std::unique_ptr<Metered>> downloads;
};

// The promise is the upper bound: 12 % is more than what the limit's own burst can add over
// the window. Below the limit a loaded machine loses time the burst cannot make up (a loop
// that wakes late forfeits what a tenth of a second does not hold), so the lower bound only
// catches a limit that throttles far too hard.
void expectNearLimit(double measured, qint64 limit)
{
    EXPECT_LE(measured, double(limit) * 1.12) << "limit " << limit;
    EXPECT_GE(measured, double(limit) * 0.50) << "limit " << limit;
}

TEST_F(SpeedLimit, EachDownloadHoldsItsOwnLimitAtThreeRates)
{
    const QList<qint64> limits { 256 * KiB, 1024 * KiB, 3072 * KiB };
    for (const qint64 limit : limits)
        add().download.setRateLimit(limit);
    for (const auto &d : downloads)
        d->start();
    const QList<double> rates = ratesOver(downloads, kSettleMs, kWindowMs);
    for (qsizetype i = 0; i < limits.size(); ++i)
        expectNearLimit(rates[i], limits[i]);
}

TEST_F(SpeedLimit, TheProgramLimitIsSharedFairlyByThreeDownloads)
{
    const qint64 limit = 1536 * KiB;
    RateLimit::program()->setRate(limit);
    for (int i = 0; i < 3; ++i)
        add();
    for (const auto &d : downloads)
        d->start();
    const QList<double> rates = ratesOver(downloads, kSettleMs, kWindowMs);
    const double sum = rates[0] + rates[1] + rates[2];
    expectNearLimit(sum, limit);
    // Fair against what the three got together, whatever the machine's load let through.
    for (const double rate : rates) {
        EXPECT_GE(rate, sum / 3 * 0.7);
        EXPECT_LE(rate, sum / 3 * 1.3);
    }
}

TEST_F(SpeedLimit, TheTighterOfTheProgramsAndTheDownloadsOwnLimitHolds)
{
    RateLimit::program()->setRate(2048 * KiB);
    Metered &own = add();
    own.download.setRateLimit(512 * KiB);
    add();
    for (const auto &d : downloads)
        d->start();
    const QList<double> rates = ratesOver(downloads, kSettleMs, kWindowMs);
    expectNearLimit(rates[0], 512 * KiB);
    // The other takes what the program's limit leaves.
    expectNearLimit(rates[1], 1536 * KiB);
}

TEST_F(SpeedLimit, AChangeWhileTheDownloadRunsTakesEffect)
{
    Metered &d = add();
    d.download.setRateLimit(256 * KiB);
    d.start();
    expectNearLimit(ratesOver(downloads, 500, kWindowMs).first(), 256 * KiB);
    d.download.setRateLimit(1024 * KiB);
    // Within a second, and the buffers between are full already.
    expectNearLimit(ratesOver(downloads, 300, kWindowMs).first(), 1024 * KiB);
    // The program's limit, set while it runs, binds it too.
    // The buffers between grew at the faster rate; they are full again once the server has
    // sent what they hold above the old level.
    RateLimit::program()->setRate(192 * KiB);
    expectNearLimit(ratesOver(downloads, 1000, kWindowMs).first(), 192 * KiB);
}
