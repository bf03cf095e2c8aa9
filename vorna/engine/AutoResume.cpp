/*
 * Counts automatic resume attempts and times the wait before each with a single-shot timer that
 * emits attemptDue. restart() zeroes the count for a transfer the user starts, and scheduleNext()
 * is called after each end that may be curable.
 */
#include "AutoResume.h"

#include "Settings.h"
#include "SettingsStore.h"

#include <algorithm>

AutoResume::AutoResume(QObject *parent)
    : QObject(parent)
{
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, &AutoResume::attemptDue);
}

int AutoResume::attemptsAllowed(const SettingsStore &settings)
{
    return std::max<int>(0, settings.readInt16(settings::kAutoResume, settings::kAutoResumeDefault));
}

int AutoResume::waitSeconds(int attempt)
{
    int seconds = kFirstWaitSeconds;
    // Attempts 1 to 6 wait 2, 4, 8, 16, 32 and 64 capped to 60 seconds; the loop stops at the cap,
    // so huge attempt numbers cannot overflow.
    for (int i = 1; i < attempt && seconds < kLongestWaitSeconds; ++i)
        seconds *= 2;
    return std::min(seconds, kLongestWaitSeconds);
}

QString AutoResume::statusText(int waitSeconds, int attempt, int attempts)
{
    return QStringLiteral("Reconnecting in %1 s (attempt %2 of %3)")
        .arg(waitSeconds)
        .arg(attempt)
        .arg(attempts);
}

void AutoResume::restart()
{
    m_wait.stop();
    m_made = 0;
}

std::optional<QString> AutoResume::scheduleNext(int attemptsAllowed)
{
    // 0 allowed ends at once without counting; only restart() resets m_made.
    if (m_made >= attemptsAllowed)
        return std::nullopt;
    ++m_made;
    const int seconds = waitSeconds(m_made);
    // With the default 1000 ms second, attempt 3 waits 8000 ms.
    m_wait.start(m_second * seconds);
    return statusText(seconds, m_made, attemptsAllowed);
}
