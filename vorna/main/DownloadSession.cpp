/*
 * The session clock: seconds since its first call, from one shared monotonic timer.
 */
#include "DownloadSession.h"

#include <QElapsedTimer>

double sessionClock()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return double(clock.nsecsElapsed()) / 1e9;
}
