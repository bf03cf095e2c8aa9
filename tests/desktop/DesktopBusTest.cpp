// The program's part in the desktop session, against scripted services on a private
// D-Bus daemon of the test's own: notifications with their actions, and the sleep lock
// that logind hands out, held while downloads run and let go when they stop.
#include "DesktopNotifier.h"
#include "SleepInhibitor.h"
#include "common/Wait.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// A session bus of its own: dbus-daemon as a child process.
class PrivateBus {
public:
    PrivateBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"), { "--session", "--nofork", "--print-address=1" });
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    // A connection of its own to the bus, as another program has.
    QDBusConnection connect(const QString &name) const
    {
        return QDBusConnection::connectToBus(m_address, name);
    }
    const QString &address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// The desktop's notification service, as far as the program uses it.
class ScriptedNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Shown {
        QString summary, body;
        QStringList actions;
    };
    QList<Shown> shown;

public slots:
    Q_SCRIPTABLE uint Notify(const QString &, uint, const QString &, const QString &summary,
        const QString &body, const QStringList &actions, const QVariantMap &, int)
    {
        shown.append({ summary, body, actions });
        return uint(shown.size());
    }
};

// logind's Manager, as far as the program uses it: Inhibit hands out the write end of a
// pipe, and the lock is held until every copy of it is closed.
class ScriptedLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    ~ScriptedLogind() override
    {
        if (readEnd >= 0)
            ::close(readEnd);
    }
    int readEnd = -1;
    QStringList asked;

    // Whether the lock handed out is still held somewhere.
    bool held() const
    {
        pollfd watch { readEnd, POLLIN, 0 };
        return readEnd >= 0 && ::poll(&watch, 1, 0) == 0;
    }

public slots:
    Q_SCRIPTABLE QDBusUnixFileDescriptor Inhibit(
        const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        asked << what << who << why << mode;
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return {};
        readEnd = ends[0];
        QDBusUnixFileDescriptor lock(ends[1]); // a copy of its own
        ::close(ends[1]);
        return lock;
    }
};

} // namespace

class DesktopBus : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start"; }
    PrivateBus bus;
};

TEST_F(DesktopBus, ANotificationOffersTheFileAndItsActionsComeBack)
{
    QDBusConnection service = bus.connect("notifications");
    ScriptedNotifications notifications;
    ASSERT_TRUE(service.registerObject(
        "/org/freedesktop/Notifications", &notifications, QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.Notifications"));

    DesktopNotifier notifier(bus.connect("program"));
    QSignalSpy opened(&notifier, &DesktopNotifier::openRequested);
    QSignalSpy shownInFolder(&notifier, &DesktopNotifier::showInFolderRequested);
    notifier.notify("Download Completed", "file.iso", "/home/u/Downloads/file.iso");
    notifier.notify("Download Failed", "gone.bin: not found");
    ASSERT_TRUE(waitUntil([&] { return notifications.shown.size() == 2; }));
    EXPECT_EQ(notifications.shown[0].summary, "Download Completed");
    EXPECT_TRUE(notifications.shown[0].actions.contains("Show in Folder"));
    EXPECT_TRUE(notifications.shown[1].actions.isEmpty()) << "no file, nothing to open";

    const auto invoke = [&](uint id, const QString &action) {
        QDBusMessage signal = QDBusMessage::createSignal(
            "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked");
        signal << id << action;
        service.send(signal);
    };
    invoke(1, "folder");
    ASSERT_TRUE(waitUntil([&] { return shownInFolder.size() == 1; }));
    EXPECT_EQ(shownInFolder.first().first().toString(), "/home/u/Downloads/file.iso");
    invoke(1, "open");
    invoke(2, "open"); // the failed one offered nothing
    invoke(99, "open"); // not the program's
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    QTest::qWait(100);
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(DesktopBus, TheSleepLockIsHeldWhileBusyAndLetGoAfter)
{
    QDBusConnection service = bus.connect("logind");
    ScriptedLogind logind;
    ASSERT_TRUE(
        service.registerObject("/org/freedesktop/login1", &logind, QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.login1"));

    SleepInhibitor inhibitor(bus.connect("program-system"));
    inhibitor.setBusy(true);
    ASSERT_TRUE(waitUntil([&] { return inhibitor.isHeld(); }));
    EXPECT_EQ(logind.asked, (QStringList { "sleep", "VORNA", "Downloads are running", "block" }));
    EXPECT_TRUE(logind.held());
    inhibitor.setBusy(true); // still one lock
    EXPECT_EQ(logind.asked.size(), 4);

    inhibitor.setBusy(false);
    EXPECT_FALSE(inhibitor.isHeld());
    EXPECT_TRUE(waitUntil([&] { return !logind.held(); })) << "the lock was let go";

    // Busy and idle again before logind answers: no lock stays behind.
    inhibitor.setBusy(true);
    inhibitor.setBusy(false);
    ASSERT_TRUE(waitUntil([&] { return logind.asked.size() == 8; }));
    QTest::qWait(100);
    EXPECT_FALSE(inhibitor.isHeld());
    EXPECT_FALSE(logind.held());
}

TEST(DesktopWithoutServices, NothingWaitsWhenNoServiceAnswers)
{
    PrivateBus empty;
    ASSERT_FALSE(empty.address().isEmpty());
    DesktopNotifier notifier(empty.connect("lonely"));
    notifier.notify("Download Completed", "file.iso", "/tmp/file.iso");
    SleepInhibitor inhibitor(empty.connect("lonely-system"));
    inhibitor.setBusy(true);
    QTest::qWait(200);
    EXPECT_FALSE(inhibitor.isHeld());
}

#include "DesktopBusTest.moc"
