#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

// Dispatches events until the condition holds or the time is up; returns the condition.
template <typename Condition> bool waitUntil(Condition condition, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}
