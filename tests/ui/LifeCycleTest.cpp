// The main window's life: load, minimize into the tray (or onto the task bar without a
// tray), "&Show", the tray's events and popups, the delayed about window, the keyboard,
// and the two ways the program ends, also in the middle of a transfer.

#include "ElidedLabel.h"
#include "EventLogWindow.h"
#include "OptionsWindow.h"
#include "Program.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "UrlBox.h"
#include "WiredWindow.h"
#include "banner/ucAds.h"
#include "common/ScriptedPrompts.h"
#include "common/TempConfigHome.h"
#include "common/Wait.h"
#include "frmAbout.h"
#include "frmMain.h"
#include "servers/ScriptedHttpServer.h"
#include "shell/Startup.h"
#include "skin/SkinFrame.h"
#include "tray/SysTray.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Lets the timer's countdown run out now and its tick be handled.
void tick(QTimer &timer)
{
    // start() restarts the timer with the new zero interval, so its timeout comes on the next pass
    // of the event loop instead of after the full countdown. The wait then needs the timer to end
    // up inactive, which holds for a single-shot timer or for a handler that stops it; otherwise
    // the assertion fails after the 5000 limit.
    timer.setInterval(0);
    timer.start();
    ASSERT_TRUE(waitUntil([&] { return !timer.isActive(); }, 5000));
}

// Base classes are built before members, so the window from WiredWindow already exists when the
// spy on its exitRequested signal is made. The spy counts every exit request of a test from then
// on.
struct LifeCycleFixture : ::testing::Test, WiredWindow {
    QSignalSpy ended { &window, &frmMain::exitRequested };

    // The about window is created without a parent (several tests check that parentWidget() is
    // null), so the main window's destruction does not take it along. This body runs before the
    // WiredWindow base is torn down, while the window can still be asked for it.
    ~LifeCycleFixture() override
    {
        if (frmAbout *about = window.aboutWindow())
            delete about;
    }

    // The availability probe is set before Form_Load because the load reads it to decide whether
    // the icon goes into the tray. Activating the window lets the keyboard tests deliver keys and
    // shortcuts to it.
    void load(bool trayAvailable)
    {
        window.cSysTray1()->setAvailabilityProbe([trayAvailable] { return trayAvailable; });
        window.Form_Load();
        window.show();
        QApplication::setActiveWindow(&window);
    }

    void minimize()
    {
        // OR-ing the flag keeps any other state bits, such as maximized or active, and adds
        // minimized.
        window.setWindowState(window.windowState() | Qt::WindowMinimized);
        QCoreApplication::processEvents(); // the state change is handled once it is done
    }
};

} // namespace

TEST_F(LifeCycleFixture, LoadSetsUpBannerTrayAndTheCountdown)
{
    load(true);
    platform::banner::ucAds *banner = window.ucAds1();
    EXPECT_TRUE(banner->display());
    EXPECT_EQ(banner->refresh(), 30000);
    EXPECT_EQ(
        banner->localWebPage(), "file://" + QCoreApplication::applicationDirPath() + "/Banners/index.html");
    EXPECT_TRUE(banner->remoteWebPage().isEmpty());
    // The page the project ships is on show.
    EXPECT_TRUE(banner->toPlainText().contains(QStringLiteral("VORNA")))
        << banner->toPlainText().toStdString();

    EXPECT_TRUE(window.cSysTray1()->intray());
    EXPECT_EQ(window.cSysTray1()->toolTip(), QStringLiteral("Vornafetch"));
    // After the load, the countdown to the about window runs with a 20000 ms interval.
    EXPECT_TRUE(window.msgtimer().isActive());
    EXPECT_EQ(window.msgtimer().interval(), 20000);
    EXPECT_TRUE(window.mnuShow()->isChecked());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("VORNA - Download Manager"));
    // Each child the skin marks as a caption or border piece adds one, since the bool converts to
    // 0 or 1. A count of zero means no skin frame was built.
    qsizetype frameParts = 0;
    for (const QWidget *child : window.findChildren<QWidget *>())
        frameParts += platform::skin::SkinFrame::isFramePart(child);
    EXPECT_GT(frameParts, 0) << "the load draws caption and border from the skin bitmaps";
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(123, 189, 214));
    // A non-null settings window proves the load created it to read its start-up box, even though
    // nothing showed it.
    ASSERT_NE(options.window(), nullptr) << "the load looked at the settings window's start-up box";
    EXPECT_FALSE(options.window()->isVisible());
}

TEST(MainWindowStartup, LoadWritesTheStartupEntryAsTheSettingAndTheSettingsWindowsBoxSay)
{
    // The load writes the entry when "ADD TO STARTUP" reads 1 (default "0"), and again when
    // the settings window's start-up box is checked (its own default "1", and a text that is
    // no number falls back to that default); so the entry is left alone only for a "0".
    struct Case {
        const char *value; // nullptr: absent
        bool bySettingAlone; // a window without a settings window attached
        bool withSettingsWindow; // as the program runs
    };
    // Traced: "01" reads as the number 1, so the setting alone writes the entry. "x" is no number,
    // so with the settings window attached the box falls back to its default 1 and writes the
    // entry, while the setting alone, not 1, writes nothing. Only "0" leaves the entry unwritten
    // both ways.
    const Case cases[] = { { nullptr, false, true }, { "0", false, false }, { "1", true, true },
        { "2", false, true }, { "01", true, true }, { "x", false, true } };
    for (const Case &c : cases) {
        // Each case runs twice, without and with the settings window, giving twelve runs.
        for (const bool attached : { false, true }) {
            SCOPED_TRACE(std::string(c.value ? c.value : "(absent)") + (attached ? " with" : " without")
                + " the settings window");
            // A fresh configuration per run keeps one run's saved setting out of the next. The
            // file check below expects the entry to be absent whenever the case says so, so each
            // run must start without it.
            TempConfigHome config;
            if (c.value) {
                ASSERT_TRUE(settings::save(settings::kAddToStartup, QString::fromUtf8(c.value)));
            }
            frmMain window;
            EventLogWindow log { &window };
            OptionsWindow options { &window, &log };
            // attachOptions is the only difference between the two runs of a case; without it the
            // load can consult only the stored setting.
            if (attached)
                window.attachOptions(options);
            window.Form_Load();
            EXPECT_EQ(QFile::exists(platform::shell::StartupEntryPath()),
                attached ? c.withSettingsWindow : c.bySettingAlone);
            if (attached) {
                ASSERT_NE(options.window(), nullptr) << "the box was looked at: the window is loaded";
                EXPECT_FALSE(options.window()->isVisible()) << "loaded hidden";
            }
            // Reading with "(absent)" as the default tells a missing key apart from every stored
            // value, so the check also proves that no key was created.
            EXPECT_EQ(settings::read(settings::kAddToStartup, QStringLiteral("(absent)")),
                QString::fromUtf8(c.value ? c.value : "(absent)"))
                << "the load writes no setting";
        }
    }
}

TEST_F(LifeCycleFixture, MinimizedTheWindowGoesIntoTheTrayAndShowBringsItBack)
{
    load(true);
    minimize();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.mnuShow()->isChecked());
    // Once the window is hidden in the tray, the banner no longer displays.
    EXPECT_FALSE(window.ucAds1()->display());

    window.mnuShow()->trigger();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.mnuShow()->isChecked());
    // The banner comes back on only after pending events are handled, so events are processed
    // before it is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.ucAds1()->display());

    // Event 12 (a double click on the icon) hides and shows as "&Show" does.
    emit window.cSysTray1()->icon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.mnuShow()->isChecked());
    // A second double click undoes the first, so the icon toggles between hidden and shown just as
    // the menu entry does.
    emit window.cSysTray1()->icon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.mnuShow()->isChecked());
}

TEST_F(LifeCycleFixture, WithoutATrayMinimizedTheWindowStaysOnTheTaskBar)
{
    load(false);
    minimize();
    EXPECT_TRUE(window.isVisible()) << "a hidden window without a tray icon could never come back";
    EXPECT_TRUE(window.isMinimized());
    EXPECT_TRUE(window.mnuShow()->isChecked());
}

TEST_F(LifeCycleFixture, StartedMinimizedTheWindowWaitsInTheTrayOrOnTheTaskBar)
{
    window.cSysTray1()->setAvailabilityProbe([] { return true; });
    window.Form_Load();
    // showMinimizedAtStart is the start-minimized path, used instead of the load's show(). With a
    // tray it ends hidden and unchecked; the probe returning false below gives a visible,
    // minimized window instead.
    window.showMinimizedAtStart();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.mnuShow()->isChecked());
    window.mnuShow()->trigger();
    EXPECT_TRUE(window.isVisible());

    // A second window, local to the test, repeats the start without a tray; the fixture's window
    // keeps its own probe.
    frmMain noTray;
    noTray.cSysTray1()->setAvailabilityProbe([] { return false; });
    noTray.Form_Load();
    noTray.showMinimizedAtStart();
    QCoreApplication::processEvents();
    EXPECT_TRUE(noTray.isVisible());
    EXPECT_TRUE(noTray.isMinimized());
}

TEST_F(LifeCycleFixture, TrayButtonsOpenTheirPopupsWithEveryEntryEnabled)
{
    load(true);
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        QMenu *popup;
        QStringList entries;
    };
    // The right button (Context) opens mnuPopup and the left button (Trigger) opens mnuPopupLeft.
    // Each list is the full set of entries, in order.
    const Case cases[] = {
        { QSystemTrayIcon::Context, window.mnuPopup(), { "&Show", "&Downloads", "&Exit" } },
        { QSystemTrayIcon::Trigger, window.mnuPopupLeft(),
            { "&About", "&Event Log", "&Options", "&Visit Our Website" } },
    };
    for (const Case &c : cases) {
        emit window.cSysTray1()->icon()->activated(c.reason);
        EXPECT_TRUE(c.popup->isVisible());
        QStringList entries;
        for (QAction *entry : c.popup->actions()) {
            entries << entry->text();
            EXPECT_TRUE(entry->isEnabled()) << entry->text().toStdString();
        }
        EXPECT_EQ(entries, c.entries);
        // Hiding each popup keeps it from staying open into the next case and into the final
        // checks that neither popup is visible.
        c.popup->hide();
    }
    // The middle button raises event 11 with a number that has no popup.
    QSignalSpy events(window.cSysTray1(), &platform::tray::SysTray::trayEvent11);
    emit window.cSysTray1()->icon()->activated(QSystemTrayIcon::MiddleClick);
    ASSERT_EQ(events.size(), 1);
    // A middle click emits trayEvent11 exactly once, with the number the test expects as its first
    // argument, and opens neither popup.
    EXPECT_EQ(events.at(0).at(0).toInt(), 4);
    EXPECT_FALSE(window.mnuPopup()->isVisible());
    EXPECT_FALSE(window.mnuPopupLeft()->isVisible());
}

TEST_F(LifeCycleFixture, TheAboutWindowOpensOnceAndBlocksNothing)
{
    load(true);
    // Firing the countdown now, instead of after its interval, opens the about window; the timer
    // is then expected to stay stopped.
    tick(window.msgtimer());
    EXPECT_FALSE(window.msgtimer().isActive()) << "once per run";
    frmAbout *about = window.aboutWindow();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowModality(), Qt::NonModal);
    EXPECT_FALSE(about->isModal());
    // With no active modal widget, input to the main window is not blocked while the about window
    // is open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Exit and the tray's menus stay in reach";
}

TEST_F(LifeCycleFixture, StartedMinimizedNoAboutWindowComesUp)
{
    for (const bool tray : { true, false }) {
        frmMain started;
        started.cSysTray1()->setAvailabilityProbe([tray] { return tray; });
        started.Form_Load();
        // Starting minimized stops the countdown, whether the window went into the tray or onto
        // the task bar, so no about window appears later either.
        started.showMinimizedAtStart();
        QCoreApplication::processEvents();
        EXPECT_FALSE(started.msgtimer().isActive()) << tray;
        EXPECT_EQ(started.aboutWindow(), nullptr) << tray;
    }
}

TEST_F(LifeCycleFixture, TheAboutWindowOfTheCountdownStandsAloneWhileTheWindowIsInTheTray)
{
    load(true);
    minimize();
    ASSERT_FALSE(window.isVisible());
    // The countdown fires while the main window is hidden in the tray, and the about window must
    // still come up visible on its own.
    tick(window.msgtimer());
    ASSERT_NE(window.aboutWindow(), nullptr);
    EXPECT_TRUE(window.aboutWindow()->isVisible());
    EXPECT_EQ(window.aboutWindow()->parentWidget(), nullptr) << "hidden with its owner, it would be lost";
    EXPECT_EQ(window.aboutWindow()->windowModality(), Qt::NonModal);
}

TEST_F(LifeCycleFixture, AnAboutWindowOpenFromTheMenuIsNotOpenedTwice)
{
    load(true);
    window.findChild<QAction *>(QStringLiteral("mnuAboutUs"))->trigger();
    frmAbout *about = window.aboutWindow();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->parentWidget(), nullptr) << "modeless, without owner";
    EXPECT_EQ(about->windowModality(), Qt::NonModal);
    // Both the toolbar's About and the countdown's tick come after the menu has already opened the
    // window, and each is expected to reuse it.
    window.toolbarAction(QStringLiteral("About"))->trigger();
    tick(window.msgtimer());
    EXPECT_EQ(window.aboutWindow(), about);
    // Counting the pointer among the top-level widgets proves that no second about window exists
    // beside the first. The empty findChildren proves that none was parented to the main window.
    EXPECT_EQ(QApplication::topLevelWidgets().count(about), 1);
    EXPECT_EQ(window.findChildren<frmAbout *>().size(), 0);
}

namespace {

// A transfer under way: the server has sent part of the file and waits.
struct TransferFixture : LifeCycleFixture {
    QTemporaryDir dir;
    QByteArray part = QByteArray(64 * 1024, 'v');
    // The server sends a header promising 1048576 bytes, then only the 64 KiB part, and then
    // stalls. This keeps the transfer running for as long as the test needs.
    ScriptedHttpServer server { [this](const QByteArray &) {
        return ScriptedResponse::stalledAfter(
            ScriptedResponse::response("HTTP/1.0 200 OK", { "Content-Length: 1048576" }, part));
    } };

    void startTransfer()
    {
        load(true);
        // The save path is scripted before the Download trigger, because the save dialog is asked
        // for during that trigger.
        prompts.savePath = dir.filePath(QStringLiteral("big.bin"));
        window.setUrlText(QStringLiteral("http://%1/big.bin").arg(server.hostAndPort()));
        window.toolbarAction(QStringLiteral("Download"))->trigger();
        // Waiting until the whole part has arrived means the kept file holds all of it for the
        // comparison at the end.
        ASSERT_TRUE(waitUntil([&] { return controller.session().BytesReceived >= part.size(); }));
    }

    // These checks are shared by both ways of exiting: one exit request, the controller idle with
    // its socket closed, the countdown and banner stopped, and the received part on disk.
    void expectEndedWithThePartKept()
    {
        EXPECT_EQ(ended.size(), 1);
        EXPECT_FALSE(controller.isTransferring());
        EXPECT_EQ(controller.downloadSocket().State(), platform::net::sckClosed);
        EXPECT_FALSE(window.msgtimer().isActive());
        EXPECT_FALSE(window.ucAds1()->display());
        QFile file(prompts.savePath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Only the received prefix is compared, so the check does not depend on how long the file
        // is.
        EXPECT_EQ(file.readAll().left(part.size()), part);
    }
};

} // namespace

TEST_F(TransferFixture, ExitDuringATransferEndsItAtOnceAndKeepsThePart)
{
    startTransfer();
    // The about window has no owner; it goes with the program all the same.
    window.showAbout();
    // QPointer turns null if the about window is deleted, which lets the check below tell deleted
    // apart from merely hidden.
    QPointer<frmAbout> about = window.aboutWindow();
    ASSERT_FALSE(about.isNull());
    window.findChild<QAction *>(QStringLiteral("mnuExit"))->trigger();
    // Objects ended with deleteLater are destroyed only when deferred-delete events are delivered.
    // Sending them now makes any pending deletion visible to the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Either outcome passes: the about window was deleted, or it is still there but hidden.
    EXPECT_TRUE(about.isNull() || !about->isVisible());
    EXPECT_FALSE(window.cSysTray1()->intray());
    EXPECT_FALSE(window.isVisible());
    expectEndedWithThePartKept();
}

TEST_F(TransferFixture, TheTraysExitIsACloseRequestThatEndsTheTransferToo)
{
    startTransfer();
    window.findChild<QAction *>(QStringLiteral("mnuTrayExit"))->trigger();
    expectEndedWithThePartKept();
    // Ending twice ends once.
    window.close();
    // close() after the tray's exit would request the exit again; the spy staying at one shows
    // that the second request is not acted on.
    EXPECT_EQ(ended.size(), 1);
}

TEST_F(LifeCycleFixture, EveryToolbarCommandHasItsOwnShortcut)
{
    load(true);
    // This set holds every shortcut seen so far; a repeat means two commands share a key.
    QSet<QKeySequence> seen;
    for (const QString &key : window.toolbarKeys()) {
        QAction *action = window.toolbarAction(key);
        SCOPED_TRACE(key.toStdString());
        ASSERT_FALSE(action->shortcut().isEmpty());
        EXPECT_FALSE(seen.contains(action->shortcut()));
        seen.insert(action->shortcut());
        // Typed while the URL box has the focus, the shortcut still reaches the command.
        action->setEnabled(true);
        // Keep the commands from acting: only their arrival is counted here.
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        // The spy connects after the disconnect, so it is the only receiver left and still counts
        // the triggered signal.
        QSignalSpy triggered(action, &QAction::triggered);
        window.txtURL()->setFocus();
        // Only the first key combination of the sequence is typed, split into the key and the
        // modifiers that keyClick takes.
        const QKeyCombination combination = action->shortcut()[0];
        QTest::keyClick(window.txtURL(), combination.key(), combination.keyboardModifiers());
        EXPECT_EQ(triggered.size(), 1);
    }
}

TEST_F(LifeCycleFixture, EnterInTheUrlBoxStartsTheDownload)
{
    load(true);
    prompts.savePath.clear(); // the save dialog is cancelled: only the start is seen
    window.setUrlText(QStringLiteral("http://127.0.0.1:9/dir/a.zip"));
    QTest::keyClick(window.txtURL(), Qt::Key_Return);
    // The save dialog proposes the last path segment of the address, "a.zip", which shows that
    // Enter reached the download command.
    EXPECT_EQ(prompts.proposedNames, QStringList { QStringLiteral("a.zip") });
}

TEST_F(LifeCycleFixture, TabReachesEveryControlInOrder)
{
    load(true);
    // Disabled buttons are passed over, as they are while idle; here all take part.
    for (const QString &key : window.toolbarKeys())
        window.toolbarAction(key)->setEnabled(true);
    // Focus only moves once the window is active, so the test waits until the URL box really holds
    // it before pressing Tab.
    window.activateWindow();
    window.txtURL()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == window.txtURL(); }));
    QStringList visited;
    // Thirteen presses cover the twelve controls plus one more, so the list ends back on txtURL
    // and shows that the order wraps around.
    for (int i = 0; i < 13; ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited,
        (QStringList { "txtURL", "cmdGetURL", "buttonRun", "buttonDownload", "buttonPause", "buttonStop",
            "buttonDownloads", "buttonFind", "buttonAbout", "buttonSettings", "buttonContact", "buttonHelp",
            "txtURL" }));
}

TEST_F(LifeCycleFixture, AltFOpensTheFileMenuNotTheFrame)
{
    load(true);
    auto *mnuFile = window.findChild<QMenu *>(QStringLiteral("mnuFile"));
    // Twice: two owners of one shortcut take turns, so a single press could be luck.
    for (int press = 0; press < 2; ++press) {
        window.txtURL()->setFocus();
        QTest::keyClick(window.txtURL(), Qt::Key_F, Qt::AltModifier);
        // Waiting with a 2000 limit lets the menu open asynchronously; the press index in the
        // message tells which round failed.
        EXPECT_TRUE(waitUntil([&] { return mnuFile->isVisible(); }, 2000)) << press;
        // Closed as a user closes it: Escape leaves the menu, a second one the menu bar.
        QTest::keyClick(mnuFile, Qt::Key_Escape);
        QTest::keyClick(window.menuBar(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !mnuFile->isVisible(); }, 2000));
    }
}

TEST_F(LifeCycleFixture, ALongTargetPathIsElidedInTheMiddleWithTheWholePathAsTooltip)
{
    load(true);
    auto *label = window.findChild<ElidedLabel *>(QStringLiteral("lblSavingTo"));
    ASSERT_NE(label, nullptr);
    // The path is 125 characters: 11 for "/home/user/", 30 d's, 11 for "/downloads/", 40 s's and
    // 33 for the file name. That is long enough to be cut at the label's width.
    const QString longPath = QStringLiteral("/home/user/") + QString(30, 'd') + QStringLiteral("/downloads/")
        + QString(40, 's') + QStringLiteral("/the-file-you-wanted-1.2.3.tar.gz");
    window.setLabelText(DownloadView::Label::SavingTo, longPath);
    EXPECT_EQ(label->toolTip(), longPath);
    EXPECT_EQ(label->fullText(), longPath);
    EXPECT_NE(label->text(), longPath);
    // U+2026 is the single ellipsis character; its presence, together with the kept start and end,
    // shows that the cut is in the middle.
    EXPECT_TRUE(label->text().contains(QChar(0x2026)));
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("/home/")));
    EXPECT_TRUE(label->text().endsWith(QStringLiteral(".tar.gz")));
    // The shown text must fit the label's content width when measured in the label's own font.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());

    // A path that fits is shown whole, with no ellipsis.
    window.setLabelText(DownloadView::Label::SavingTo, QStringLiteral("/tmp/a.zip"));
    EXPECT_EQ(label->text(), QStringLiteral("/tmp/a.zip"));
}
