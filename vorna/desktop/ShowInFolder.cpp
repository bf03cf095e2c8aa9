/*
 * Asks the session's file manager over D-Bus to show a file selected, and otherwise opens its
 * folder through OpenOrSay.
 */
#include "ShowInFolder.h"

#include "OpenOrSay.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>

void ShowInFolder(QWidget *owner, const QString &file)
{
    const QString manager = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The manager counts as present when it runs now or the bus can start it on demand.
    const bool present = bus.isConnected() && bus.interface()
        && (bus.interface()->isServiceRegistered(manager)
            || bus.interface()->activatableServiceNames().value().contains(manager));
    if (present && QFileInfo::exists(file)) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            manager, QStringLiteral("/org/freedesktop/FileManager1"), manager, QStringLiteral("ShowItems"));
        call << QStringList { QUrl::fromLocalFile(file).toString() } << QString();
        // send() only queues the call and does not wait for a reply; false, like a missing file,
        // falls back to the folder.
        if (bus.send(call))
            return;
    }
    OpenOrSay(owner, QFileInfo(file).absolutePath());
}
