// What the main window costs the machine: its CPU time and its wake-ups (voluntary context
// switches) while it stands idle, then while it shows one download. Prints figures and
// checks the downloaded file's length; it judges nothing.
// Usage: vorna-window-bench URL TARGET [IDLE_SECONDS]

#include "BenchPrompts.h"
#include "Program.h"
#include "SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

struct Usage {
    double cpuSeconds = 0;
    long wakeUps = 0;
    double wallSeconds = 0;
};

Usage usageNow(const QElapsedTimer &clock)
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return { double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6,
        usage.ru_nvcsw, double(clock.nsecsElapsed()) / 1e9 };
}

void print(const char *phase, const Usage &from, const Usage &to)
{
    const double wall = to.wallSeconds - from.wallSeconds;
    std::printf("%-15s %7.1f s  CPU %6.3f s = %6.2f %% of a core  %8.1f wake-ups/s\n", phase, wall,
        to.cpuSeconds - from.cpuSeconds, 100.0 * (to.cpuSeconds - from.cpuSeconds) / wall,
        double(to.wakeUps - from.wakeUps) / wall);
}

void runFor(int seconds)
{
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: vorna-window-bench URL TARGET [IDLE_SECONDS]\n");
        return 2;
    }
    const QString url = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    const int idleSeconds = argc > 3 ? std::atoi(argv[3]) : 20;

    BenchPrompts prompts(target);
    const FixedSettings settings;
    Program program(settings, { &prompts, false, {} });
    frmMain &window = program.window();
    DownloadController &controller = program.controller();
    window.show();

    QElapsedTimer clock;
    clock.start();
    runFor(2); // the window settles: first paints, fonts
    const Usage idleFrom = usageNow(clock);
    runFor(idleSeconds);
    print("idle", idleFrom, usageNow(clock));
    // The URL box's blinking caret is the toolkit's, and the user sees it; without it
    // is what the window itself costs while nothing runs.
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    const Usage quietFrom = usageNow(clock);
    runFor(idleSeconds);
    print("idle, no caret", quietFrom, usageNow(clock));
    QApplication::setCursorFlashTime(flashTime);

    bool ended = false;
    QEventLoop loop;
    QObject::connect(&controller, &DownloadController::transferFinished, [&] {
        ended = true;
        loop.quit();
    });
    const Usage downloadFrom = usageNow(clock);
    window.setUrlText(url);
    window.toolbarAction(QStringLiteral("Download"))->trigger();
    if (!ended)
        loop.exec();
    const Usage downloadTo = usageNow(clock);
    print("downloading", downloadFrom, downloadTo);
    std::printf(
        "%-12s %s, %lld bytes\n", "status", qPrintable(window.statusBarText()), QFileInfo(target).size());
    return 0;
}
