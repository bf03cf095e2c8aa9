#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>

// Keeps the system from sleeping while downloads run: a lock taken from logind
// (org.freedesktop.login1 Inhibit) and let go, by closing it, when they stop. Without
// logind nothing is kept and nothing waits: the call does not block.
class SleepInhibitor : public QObject {
    Q_OBJECT

public:
    // bus: the system bus where logind is (a test gives its own).
    explicit SleepInhibitor(
        const QDBusConnection &bus = QDBusConnection::systemBus(), QObject *parent = nullptr);

    // Takes the lock while busy holds, and lets go of it when not.
    void setBusy(bool busy);
    bool isHeld() const { return m_lock.isValid(); }

signals:
    void heldChanged(bool held);

private:
    QDBusConnection m_bus;
    bool m_busy = false;
    bool m_asking = false;
    QDBusUnixFileDescriptor m_lock;
};
