#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

class SettingsStore;

// The automatic resume of a transfer that ended for a cause a new connection may cure: up
// to "Auto Resume" attempts, the first after 2 seconds and each later one after twice the
// wait before it, at most a minute, so a server that is restarting is not hammered and a
// long outage costs few connections. This class counts and waits; the attempt itself is
// the caller's, a resume like any other.
class AutoResume : public QObject {
    Q_OBJECT

public:
    static constexpr int kFirstWaitSeconds = 2;
    static constexpr int kLongestWaitSeconds = 60;

    explicit AutoResume(QObject *parent = nullptr);

    // The attempts the settings allow; 0 when automatic resume is off (negative values too).
    static int attemptsAllowed(const SettingsStore &settings);
    // The wait in seconds before the given attempt (1 for the first).
    static int waitSeconds(int attempt);
    // The status the window and vorna-get show during the wait.
    static QString statusText(int waitSeconds, int attempt, int attempts);

    // How long one second of the waits lasts: a second, except in tests that must not sleep
    // through the schedule. The texts name the schedule's seconds either way.
    void setSecondLength(std::chrono::milliseconds length) { m_second = length; }

    // A transfer the user started or resumed: its attempts count from the first again.
    void restart();
    // After an end that a new connection may cure: starts the wait for the next attempt and
    // returns the status text that announces it, or nothing when the attempts allowed are
    // spent (none when automatic resume is off).
    std::optional<QString> scheduleNext(int attemptsAllowed);
    // Ends a wait without its attempt (stop, pause, the end of the program).
    void cancel() { m_wait.stop(); }
    bool isWaiting() const { return m_wait.isActive(); }
    int attemptsMade() const { return m_made; }

signals:
    // The wait is over: make the attempt.
    void attemptDue();

private:
    QTimer m_wait;
    int m_made = 0;
    std::chrono::milliseconds m_second { 1000 };
};
