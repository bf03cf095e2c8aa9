// What the user can always reach: every command that shows a window brings it back from
// minimized, a command that cannot open anything says what and why, the dialogs wear the
// program's frame, and the File menu's entry into the tray.

#include "EventLogWindow.h"
#include "MainWindowPrompts.h"
#include "OpenOrSay.h"
#include "OptionsWindow.h"
#include "ProductLinks.h"
#include "Program.h"
#include "SettingsStore.h"
#include "WiredWindow.h"
#include "common/ScriptedPrompts.h"
#include "common/TempConfigHome.h"
#include "frmAbout.h"
#include "frmMain.h"
#include "skin/SkinFrame.h"
#include "tray/SysTray.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each test gets the program's wired main window, loaded and shown, with the tray reported
// unavailable unless a test changes the probe.
struct WindowReach : ::testing::Test, WiredWindow {

    WindowReach()
    {
        window.cSysTray1()->setAvailabilityProbe([] { return false; });
        window.Form_Load();
        window.show();
    }
    // Deletes the About window a test may have opened; when none was opened the pointer is null
    // and the delete does nothing.
    ~WindowReach() override { delete window.aboutWindow(); }

    // Actions are found by object name; a missing one gives null.
    QAction *entry(const char *name) const { return window.findChild<QAction *>(QLatin1String(name)); }
};

// A desktop without anything that opens files or addresses: no opener on the path and no
// browser named in the environment.
struct BareDesktop {
    QTemporaryDir emptyBin;
    // PATH and BROWSER are saved as members are initialized, before the constructor body changes
    // them.
    QByteArray path = qgetenv("PATH");
    QByteArray browser = qgetenv("BROWSER");
    BareDesktop()
    {
        // Points PATH at an empty temporary folder so that no opener program can be found.
        qputenv("PATH", emptyBin.path().toLocal8Bit());
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
    }
    ~BareDesktop()
    {
        qputenv("PATH", path);
        // BROWSER is put back only if it had a value; an empty one stays unset.
        if (!browser.isEmpty())
            qputenv("BROWSER", browser);
    }
};

bool wearsTheFrame(const QWidget &dialog)
{
    // A dialog wears the frame when its system frame is off and one of its direct children is a
    // frame part.
    if (!(dialog.windowFlags() & Qt::FramelessWindowHint))
        return false;
    for (const QObject *child : dialog.children()) {
        if (platform::skin::SkinFrame::isFramePart(child))
            return true;
    }
    return false;
}

// Runs check on the modal dialog once it is up, then closes it; a dialog that never comes
// up fails the check instead of blocking the test.
void whenModalShown(std::function<void(QWidget *)> check)
{
    // The zero-delay timer fires inside the event loop the modal dialog runs, so check sees the
    // dialog while the call that opened it is still blocked; check may be given null, which the
    // callbacks test for.
    QTimer::singleShot(0, [check] {
        QWidget *modal = QApplication::activeModalWidget();
        check(modal);
        if (modal)
            modal->close();
    });
    // A backstop: after five seconds any dialog still up is closed, so the blocked call returns
    // and the test goes on.
    QTimer::singleShot(5000, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
}

} // namespace

TEST_F(WindowReach, EveryCommandThatShowsAWindowBringsItBackFromMinimized)
{
    // Each case names a command, how to give it, and how to find the window it shows.
    const struct {
        const char *command;
        std::function<void()> give;
        std::function<QWidget *()> shown;
    } cases[] = {
        { "Settings button", [&] { window.toolbarAction(QStringLiteral("Settings"))->trigger(); },
            [&] { return options.window(); } },
        { "Settings > Options", [&] { entry("mnuOptions")->trigger(); }, [&] { return options.window(); } },
        { "tray's Options", [&] { entry("mnuPopupOptions")->trigger(); }, [&] { return options.window(); } },
        { "File > Event Log", [&] { entry("mnuEventLog")->trigger(); }, [&] { return log.window(); } },
        { "About button", [&] { window.toolbarAction(QStringLiteral("About"))->trigger(); },
            [&] { return window.aboutWindow(); } },
    };
    for (const auto &c : cases) {
        c.give();
        QWidget *shown = c.shown();
        ASSERT_NE(shown, nullptr) << c.command;
        // The window is minimized between the two commands so that the second one has to bring it
        // back.
        shown->setWindowState(Qt::WindowMinimized);
        ASSERT_TRUE(shown->isMinimized()) << c.command;
        c.give();
        // The second command must reuse the same window, not make a new one.
        EXPECT_EQ(c.shown(), shown) << c.command << ": the same window, with what it held";
        EXPECT_FALSE(shown->isMinimized()) << c.command;
        EXPECT_TRUE(shown->isVisible()) << c.command;
    }
}

TEST_F(WindowReach, WhatCannotBeOpenedIsNamedWithTheReason)
{
    // With no opener and no browser, every command below has to fail and say so.
    BareDesktop bare;
    QTemporaryDir dir;
    const QString gone = dir.filePath(QStringLiteral("setup.exe"));
    // named is what the message must mention, and why a word of the reason it has to give.
    const struct {
        const char *command;
        std::function<void()> give;
        QString named;
        QString why;
    } cases[] = {
        { "Visit Our Website", [&] { entry("mnuVisitWebsite")->trigger(); }, ProductLinks::WebSite(),
            QStringLiteral("xdg-open") },
        { "Help", [&] { window.toolbarAction(QStringLiteral("Help"))->trigger(); }, ProductLinks::WebSite(),
            QStringLiteral("xdg-open") },
        { "Run, the file gone", [&] { emit controller.openRequested(gone); }, gone,
            QStringLiteral("no longer exists") },
    };
    for (const auto &c : cases) {
        c.give();
        // The message is not modal, so it can be looked up right after the command returns, with
        // no dialog loop to wait through.
        QMessageBox *message = CannotOpenMessage(&window);
        ASSERT_NE(message, nullptr) << c.command;
        EXPECT_TRUE(message->isVisible()) << c.command;
        EXPECT_FALSE(message->isModal()) << c.command << ": the program goes on";
        EXPECT_TRUE(message->text().contains(c.named)) << message->text().toStdString();
        EXPECT_TRUE(message->text().contains(c.why)) << message->text().toStdString();
        EXPECT_NE(message->findChild<QPushButton *>(QStringLiteral("cmdCopy")), nullptr) << c.command;
        message->close();
        // Events are processed after closing so the closed message is done with before the next
        // case looks one up.
        QCoreApplication::processEvents();
    }
    // A local file offers its folder.
    emit controller.openRequested(gone);
    QMessageBox *message = CannotOpenMessage(&window);
    ASSERT_NE(message, nullptr);
    // The message names the file's folder and offers a button to open it.
    EXPECT_TRUE(message->text().contains(dir.path())) << message->text().toStdString();
    EXPECT_NE(message->findChild<QPushButton *>(QStringLiteral("cmdOpenFolder")), nullptr);
}

TEST_F(WindowReach, FindSaysWhyNothingCameUp)
{
    BareDesktop bare;
    // On the bare desktop Find shows a message that names both the search tool it wanted and the
    // opener.
    window.toolbarAction(QStringLiteral("Find"))->trigger();
    auto *message = window.findChild<QMessageBox *>(QStringLiteral("cannotFindMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_TRUE(message->text().contains(QStringLiteral("catfish"))) << message->text().toStdString();
    EXPECT_TRUE(message->text().contains(QStringLiteral("xdg-open"))) << message->text().toStdString();
}

TEST(AboutLinks, ALinkThatCannotBeOpenedIsNamed)
{
    BareDesktop bare;
    frmAbout about;
    // The probe reports a connection, so the link is tried and fails only for want of an opener.
    about.setConnectionProbe([] { return true; });
    about.show();
    about.openLink(ProductLinks::FeaturesPage());
    QMessageBox *message = CannotOpenMessage(&about);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->text().contains(QStringLiteral("could not be opened")))
        << message->text().toStdString();
}

TEST_F(WindowReach, MessagesAndTheSaveDialogWearTheProgramsFrame)
{
    // Each prompt below blocks in its own dialog loop until the callback from whenModalShown
    // closes the dialog.
    MainWindowPrompts dialogs(&window);
    bool framed = false;
    whenModalShown([&](QWidget *modal) { framed = modal && wearsTheFrame(*modal); });
    dialogs.showMessage(QStringLiteral("Connection refused"), QStringLiteral("Connection Failed"),
        DownloadPrompts::Icon::Error);
    EXPECT_TRUE(framed) << "message";

    framed = false;
    whenModalShown([&](QWidget *modal) { framed = modal && wearsTheFrame(*modal); });
    dialogs.askYesNo(QStringLiteral("Download it again?"), QString(), DownloadPrompts::Icon::Question);
    EXPECT_TRUE(framed) << "question";

    framed = false;
    bool isFileDialog = false;
    whenModalShown([&](QWidget *modal) {
        framed = modal && wearsTheFrame(*modal);
        isFileDialog = qobject_cast<QFileDialog *>(modal) != nullptr;
    });
    // Closing the Save As dialog without a choice gives an empty path.
    EXPECT_EQ(dialogs.askSavePath(QStringLiteral("a.zip"), QStringLiteral("All Files|*.*")), QString());
    EXPECT_TRUE(isFileDialog);
    EXPECT_TRUE(framed) << "Save As";
}

TEST_F(WindowReach, MinimizeToTrayFromTheFileMenu)
{
    // Without a tray the window waits on the task bar, where it can be found again.
    entry("mnuMinimizeToTray")->trigger();
    // Processing events lets the state change take effect before it is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());

    window.setWindowState(Qt::WindowNoState);
    // With the tray now reported available, the same entry hides the window and leaves the Show
    // entry unchecked.
    window.cSysTray1()->setAvailabilityProbe([] { return true; });
    entry("mnuMinimizeToTray")->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isVisible()) << "in the tray";
    EXPECT_FALSE(window.mnuShow()->isChecked());
}
