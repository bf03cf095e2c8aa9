// How closely the speed limit holds: downloads from a URL under the program's limit, each
// over as many connections as told into a file of its own in FOLDER (a file system that
// keeps extended attributes, where the pieces are recorded), the bytes each has received
// sampled every 100 ms, and the worst error of the total rate over any 5-second window
// against the limit. Prints one line per run.
// Usage: vorna-limit-bench URL RATE_BYTES DOWNLOADS SECONDS CONNECTIONS FOLDER
#include "Download.h"
#include "DownloadPrompts.h"
#include "EventLog.h"
#include "RateLimit.h"
#include "Settings.h"
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Silent : DownloadPrompts, EventLog {
    ExistChoice askFileExists(const QString &, qint64) override { return Overwrite; }
    QString askSavePath(const QString &, const QString &) override { return {}; }
    void showMessage(const QString &text, const QString &, Icon) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    bool askRetryCancel(const QString &, const QString &, Icon) override { return false; }
    bool askYesNo(const QString &, const QString &, Icon) override { return false; }
    void addText(const QString &) override { }
    void replaceAll(const QString &) override { }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7) {
        std::fprintf(
            stderr, "usage: vorna-limit-bench URL RATE_BYTES DOWNLOADS SECONDS CONNECTIONS FOLDER\n");
        return 2;
    }
    const QString url = args[1];
    const qint64 rate = args[2].toLongLong();
    const int count = args[3].toInt();
    const int seconds = args[4].toInt();
    const QString connections = args[5];
    const QDir folder(args[6]);
    FixedSettings settings { { settings::kConnections, connections } };
    Silent front;
    RateLimit::program()->setRate(rate);
    std::vector<std::unique_ptr<Download>> downloads;
    for (int i = 0; i < count; ++i) {
        auto download = std::make_unique<Download>(front, front, settings);
        download->setAddress(DownloadUrl::parse(url));
        download->setTargetFile(folder.filePath(QStringLiteral("limit-%1.bin").arg(i)));
        if (!download->hold(false))
            return 1;
        download->begin();
        downloads.push_back(std::move(download));
    }
    // The received totals, every 100 ms, from the first byte on.
    std::vector<qint64> samples;
    QElapsedTimer clock;
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    const auto total = [&] {
        qint64 sum = 0;
        for (const auto &d : downloads)
            sum += d->session().BytesReceived;
        return sum;
    };
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (samples.empty() && total() == 0)
            return;
        if (samples.empty())
            clock.start();
        // The sample belongs to its tenth of a second, however late the timer fired.
        const size_t slot = size_t(clock.elapsed() / 100);
        while (samples.size() <= slot)
            samples.push_back(total());
        if (samples.size() > size_t(seconds) * 10)
            app.quit();
    });
    sampler.start(10);
    app.exec();
    for (const auto &d : downloads)
        d->stop();

    // Every 5-second window after the first second (the buffers between fill then).
    double worst = 0;
    double sum = 0;
    int windows = 0;
    for (size_t from = 10; from + 50 < samples.size(); ++from) {
        const double measured = double(samples[from + 50] - samples[from]) / 5.0;
        const double error = (measured - double(rate)) / double(rate);
        if (std::abs(error) > std::abs(worst))
            worst = error;
        sum += error;
        ++windows;
    }
    std::printf("limit %9.1f KiB/s  downloads %d  connections %2s  windows %3d  mean error %+6.2f %%  worst "
                "error %+6.2f %%\n",
        double(rate) / 1024, count, qPrintable(connections), windows, windows ? 100 * sum / windows : 0.0,
        100 * worst);
    return 0;
}
