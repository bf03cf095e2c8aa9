// What a long list of downloads costs: the program started on a stored list of ENTRIES
// finished, stopped and failed downloads, the time from the "&Downloads" action to the
// Downloads window painted, the program's peak memory, and its wake-ups a second while it
// stands idle with both windows open. Prints figures; it judges nothing.
// Usage: vorna-list-bench STATE_FOLDER [ENTRIES] [IDLE_SECONDS]

#include "BenchPrompts.h"
#include "DownloadStore.h"
#include "DownloadsWindow.h"
#include "Program.h"
#include "SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWindow>

#include <sys/resource.h>

#include <cstdio>

namespace {

// A list as a user's grows: mostly finished downloads, some stopped or failed on the way.
void fillStore(const QString &path, int entries)
{
    DownloadStore store(path);
    for (int i = 0; i < entries; ++i) {
        ListEntry entry;
        entry.url
            = QStringLiteral("http://downloads.example.org/releases/%1/package-%2.tar.xz").arg(i / 50).arg(i);
        entry.targetFile = QStringLiteral("/home/user/Downloads/package-%1.tar.xz").arg(i);
        entry.totalSize = 1'000'000 + qint64(i) * 7919;
        entry.begun = true;
        switch (i % 10) {
        case 0:
            entry.state = EntryState::Failed;
            entry.cause = QStringLiteral("The server closed the connection before the file was complete.");
            entry.bytesReceived = entry.totalSize / 3;
            break;
        case 1:
            entry.state = EntryState::Stopped;
            entry.bytesReceived = entry.totalSize / 2;
            break;
        default:
            entry.state = EntryState::Done;
            entry.bytesReceived = entry.totalSize;
        }
        store.add(entry);
    }
}

long wakeUps()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

// The peak of the process's resident memory, in MiB.
double peakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double idleWakeUps(int seconds)
{
    const long from = wakeUps();
    runFor(seconds * 1000);
    return double(wakeUps() - from) / seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vorna-list-bench STATE_FOLDER [ENTRIES] [IDLE_SECONDS]\n");
        return 2;
    }
    const QString listFile = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/downloads.db");
    const int entries = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int idleSeconds = argc > 3 ? std::atoi(argv[3]) : 10;
    fillStore(listFile, entries);

    BenchPrompts prompts({});
    const FixedSettings settings;
    QElapsedTimer clock;
    clock.start();
    Program program(settings, { &prompts, false, listFile });
    program.restoreList();
    program.window().show();
    const double started = double(clock.nsecsElapsed()) / 1e6;
    runFor(1000); // the main window settles: first paints, fonts

    // From the user's action to the list on the screen.
    DownloadsWindow &downloads = program.downloads();
    bool painted = false;
    clock.restart();
    program.window().toolbarAction(QStringLiteral("Downloads"))->trigger();
    while (!painted) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        painted = downloads.windowHandle() && downloads.windowHandle()->isExposed();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents); // the paint the exposure asked for
    const double opened = double(clock.nsecsElapsed()) / 1e6;
    if (program.list().entries().size() != entries) {
        std::fprintf(stderr, "the list holds %lld entries, not %d\n",
            qlonglong(program.list().entries().size()), entries);
        return 1;
    }
    runFor(1000);

    std::printf("%d entries: program and list up in %7.1f ms\n", entries, started);
    std::printf("%d entries: Downloads window open in %7.1f ms\n", entries, opened);
    const double idle = idleWakeUps(idleSeconds);
    // The URL box's blinking caret is the toolkit's, and the user sees it.
    QApplication::setCursorFlashTime(0);
    const double quiet = idleWakeUps(idleSeconds);
    std::printf("%d entries: idle %6.1f wake-ups/s, %6.1f without a caret\n", entries, idle, quiet);
    std::printf("%d entries: peak memory %6.1f MiB\n", entries, peakMiB());
    return 0;
}
