#pragma once

#include <QObject>

// Turns a number of seconds without traffic into a time-out. The tick counter is one for
// the whole program: every CTimeout's one-second timer adds to it and every Reset (any
// traffic on any FTP socket) sets it back to 0, so the limit measures inactivity.
class CTimeout : public QObject {
    Q_OBJECT

public:
    explicit CTimeout(QObject *parent = nullptr);
    ~CTimeout() override;

    qint16 TimeoutValue() const { return m_timeoutValue; }
    void setTimeoutValue(qint16 seconds) { m_timeoutValue = seconds; }

    void StartTimer();
    void StopTimer();
    // True on the first tick after more than TimeoutValue seconds without a Reset; the
    // timer is stopped then.
    bool Timeout();
    void Reset();

    bool isRunning() const { return m_timerId != 0; }
    // The program-wide tick counter.
    static int ticks();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    qint16 m_timeoutValue = 0;
    int m_timerId = 0;
};
