#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>

// The desktop's notifications (org.freedesktop.Notifications): a download that completed or
// failed, with "Open" and "Show in Folder" where its file is there. Without a notification
// service nothing is shown and nothing waits: the calls do not block.
class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    // bus: the session bus where the service is (a test gives its own).
    explicit DesktopNotifier(
        const QDBusConnection &bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    // Says summary and body; with a file, offers to open it and to show it in its folder.
    void notify(const QString &summary, const QString &body, const QString &file = {});

signals:
    void openRequested(const QString &file);
    void showInFolderRequested(const QString &file);

private slots:
    void onActionInvoked(uint id, const QString &action);
    void onClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    QHash<uint, QString> m_files; // the file of each notification still on show
};
