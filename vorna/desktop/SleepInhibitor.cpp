/*
 * Holds a logind sleep lock for as long as setBusy(true) is in force. setBusy(true) sends one
 * asynchronous Inhibit call, and m_asking keeps repeated calls from sending another while it is
 * pending. The reply's descriptor becomes m_lock only if still busy. setBusy(false) drops the
 * descriptor, which releases the lock, and heldChanged reports each change.
 */
#include "SleepInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

SleepInhibitor::SleepInhibitor(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
}

void SleepInhibitor::setBusy(bool busy)
{
    m_busy = busy;
    if (!busy) {
        if (m_lock.isValid()) {
            // The lock is a descriptor: closing it is letting go.
            m_lock = QDBusUnixFileDescriptor();
            emit heldChanged(false);
        }
        return;
    }
    // A lock already held or already asked for means a second setBusy(true) sends nothing.
    if (m_lock.isValid() || m_asking)
        return;
    m_asking = true;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("VORNA") << QStringLiteral("Downloads are running")
         << QStringLiteral("block");
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // Busy false then true before the reply: m_busy is true again when the reply comes, so the
    // first call's lock is kept and no second call is sent.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
        watcher->deleteLater();
        m_asking = false;
        // The downloads may have stopped while logind answered: then the lock goes at once.
        if (!reply.isValid() || !m_busy)
            return;
        m_lock = reply.value();
        emit heldChanged(true);
    });
}
