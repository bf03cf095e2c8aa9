/*
 * Sends desktop notifications over D-Bus and turns clicks on their actions back into signals.
 * notify() calls Notify asynchronously, and when the reply brings the notification's id it stores
 * the file under that id in m_files. The constructor subscribes to ActionInvoked and
 * NotificationClosed. An action looks up its id to emit openRequested or showInFolderRequested,
 * and a close drops the entry, so m_files holds only shown notifications that offered a file.
 */
#include "DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kOpen = QStringLiteral("open");
const QString kFolder = QStringLiteral("folder");

} // namespace

DesktopNotifier::DesktopNotifier(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
        SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(
        kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

void DesktopNotifier::notify(const QString &summary, const QString &body, const QString &file)
{
    QStringList actions;
    // Actions are key and label pairs; "default" is a click on the notification itself, which
    // opens the file just as "Open" does.
    if (!file.isEmpty())
        actions << QStringLiteral("default") << QStringLiteral("Open") << kOpen << QStringLiteral("Open")
                << kFolder << QStringLiteral("Show in Folder");
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Notify's arguments in order: application name, replaced id 0 (a new notification), icon,
    // summary, body, actions, hints and timeout -1 (the server's default).
    call << QStringLiteral("VORNA") << uint(0) << QStringLiteral("vorna") << summary << body << actions
         << QVariantMap { { QStringLiteral("desktop-entry"), QStringLiteral("vorna") } } << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // The id is known only from the reply; an action on it that arrives earlier finds no file and
    // is ignored.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, file] {
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isValid() && !file.isEmpty())
            m_files.insert(reply.value(), file);
        watcher->deleteLater();
    });
}

void DesktopNotifier::onActionInvoked(uint id, const QString &action)
{
    const QString file = m_files.value(id);
    if (file.isEmpty())
        return; // another program's, or one whose file was not offered
    if (action == kFolder)
        emit showInFolderRequested(file);
    else if (action == kOpen || action == QLatin1String("default"))
        emit openRequested(file);
}

void DesktopNotifier::onClosed(uint id, uint)
{
    m_files.remove(id);
}
