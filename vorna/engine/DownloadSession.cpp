/*
 * Keeps one monotonic clock for the whole session, started on first use, and computes the current
 * speed from bytes and seconds since the transfer began.
 */
#include "DownloadSession.h"

#include "TextFormats.h"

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

double measuredSpeed(const DownloadSession &session)
{
    return textformats::TransferSpeed(
        session.BytesReceived - session.SpeedFrom, sessionClock() - session.StartTime);
}
