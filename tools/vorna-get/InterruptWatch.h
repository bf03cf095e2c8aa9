#pragma once

#include <QObject>

class QSocketNotifier;

// Turns Ctrl+C (SIGINT) into a signal on the event loop. The handler only writes a byte
// into a pipe (the one thing a signal handler may safely do); the loop reads it and emits
// interrupted(). The first Ctrl+C puts the default action back, so a second one ends the
// program at once should the first not.
class InterruptWatch : public QObject {
    Q_OBJECT

public:
    explicit InterruptWatch(QObject *parent = nullptr);
    ~InterruptWatch() override;

signals:
    void interrupted();

private:
    void onReadable();

    QSocketNotifier *m_notifier = nullptr;
};
