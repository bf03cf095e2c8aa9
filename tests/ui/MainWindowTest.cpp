// The main window's controls, toolbar, menus and URL box rules.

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
#include "frmMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Converts twips to pixels at 15 twips per pixel, rounded: 8172 gives 544.8, so 545; 120 gives 8.
int px(int twips)
{
    return qRound(twips / 15.0);
}

// The window, its controller and its log, wired as the program wires them, with answers
// from a script.
struct MainWindowFixture : ::testing::Test, WiredWindow {

    // Every test of the fixture starts with the window loaded but not shown.
    MainWindowFixture() { window.Form_Load(); }

    // A missing control is recorded as a failure, yet null is still returned, so callers must
    // check it before use.
    QWidget *control(const char *name) const
    {
        auto *widget = window.findChild<QWidget *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // A control's place on the client area, whose top left is the toolbar's.
    QRect clientRect(QWidget *widget) const
    {
        // The toolbar's top left, in window coordinates, is the origin of the design's client
        // area. Subtracting it turns a window position into one measured from that origin.
        const QPoint origin
            = window.findChild<QToolBar *>(QStringLiteral("Toolbar1"))->mapTo(&window, QPoint());
        return QRect(widget->mapTo(&window, QPoint()) - origin, widget->size());
    }

    void drop(const QString &text)
    {
        QMimeData data;
        data.setText(text);
        // As the desktop delivers a drop: the drag enters the box, then lets go over it.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.txtURL(), &enter);
        // An ASSERT here leaves only this helper; the calling test carries on after the recorded
        // failure.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.txtURL(), &dropped);
        EXPECT_TRUE(dropped.isAccepted());
    }
};

// One control's expected place and text, in the design's twips.
struct Place {
    const char *name;
    bool inFrame; // places inside fraDownloadProgress are relative to the frame
    int left, top, width, height; // twips; width or height -1 where only the place is given
    const char *text; // nullptr where the text is not fixed
};

// cmdGetURL's right edge, 7080 + 972 = 8052, equals the frame's right edge, 120 + 7932.
// picDownloadProgress and lblStatus share the place 240,1560.
const Place kPlaces[] = {
    { "Label1", false, 0, 0, 3216, 192, "Enter the url in which the file is located:" },
    { "Toolbar1", false, 0, 0, 8172, 504, nullptr },
    { "lblFromUrl", false, 120, 600, 972, 252, "From Url:" },
    { "txtURL", false, 1200, 600, 5772, 288, nullptr },
    { "cmdGetURL", false, 7080, 600, 972, 360, "Clean URL" }, // ends where the frame begins
    { "fraDownloadProgress", false, 120, 960, 7932, 1932, "&File Download Progress" },
    { "Label7", true, 120, 360, -1, -1, "Saving To:" },
    { "lblSavingTo", true, 1560, 360, 6012, -1, "" },
    { "Label2", true, 120, 720, -1, -1, "Status:" },
    { "lblRecieve", true, 1320, 720, -1, -1, "" },
    { "Label3", true, 2760, 720, -1, -1, "OF" },
    { "lblSize", true, 3120, 720, -1, -1, "" },
    { "Label4", true, 4320, 720, -1, -1, "Speed:" },
    { "lblSpeed", true, 5880, 720, -1, -1, "" },
    { "Label5", true, 120, 1080, -1, -1, "Time Left:" },
    { "lblRemaining", true, 1320, 1080, -1, -1, "" },
    { "Label6", true, 4320, 1080, -1, -1, "Elapsed Time:" },
    { "lblElapsed", true, 5760, 1080, -1, -1, "" },
    { "picDownloadProgress", true, 240, 1560, 7452, 255, nullptr },
    { "lblStatus", true, 240, 1560, 7452, 252, "" },
    { "ucAds1", false, 120, 3000, 7932, 1212, nullptr },
    { "StatusBar1", false, 0, 4332, 8172, 252, nullptr },
};

// Reads the visible text of the three kinds of controls the table names: a label's text, a
// button's text or a group box's title. Anything else gives an empty string.
QString textOf(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *frame = qobject_cast<QGroupBox *>(widget))
        return frame->title();
    return QString();
}

} // namespace

TEST_F(MainWindowFixture, ControlsStandAtTheirPlacesWithTheirTexts)
{
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("VORNA - Download Manager"));
    EXPECT_EQ(window.font().family(), QStringLiteral("Verdana"));
    // EXPECT_DOUBLE_EQ compares the fractional point size within a few units in the last place
    // rather than bit for bit.
    EXPECT_DOUBLE_EQ(window.font().pointSizeF(), 7.8);
    EXPECT_EQ(window.centralWidget()->width(), px(8172));
    // Neither a close button nor a maximize button is in the window flags.
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);

    for (const Place &place : kPlaces) {
        SCOPED_TRACE(place.name);
        QWidget *widget = control(place.name);
        ASSERT_NE(widget, nullptr);
        // Controls in the frame are measured by geometry(), which is relative to their parent
        // (checked next to be the frame); the others are measured by clientRect. For example,
        // lblFromUrl at 120,600 twips must stand at 8,40 pixels from the toolbar's top left.
        const QRect rect = place.inFrame ? widget->geometry() : clientRect(widget);
        if (place.inFrame) {
            EXPECT_EQ(widget->parentWidget()->objectName(), QStringLiteral("fraDownloadProgress"));
        }
        EXPECT_EQ(rect.left(), px(place.left));
        EXPECT_EQ(rect.top(), px(place.top));
        // A -1 in the table skips that dimension.
        if (place.width >= 0) {
            EXPECT_EQ(rect.width(), px(place.width));
        }
        if (place.height >= 0) {
            EXPECT_EQ(rect.height(), px(place.height));
        }
        if (place.text) {
            EXPECT_EQ(textOf(widget), QString::fromUtf8(place.text));
        }
    }
    EXPECT_EQ(control("txtURL")->toolTip(), QStringLiteral("Download from URL"));
    // The status label stands over the bar, hidden until a status replaces the bar.
    EXPECT_FALSE(control("lblStatus")->isVisible());
    EXPECT_TRUE(control("picDownloadProgress")->isVisible());
    // The client area and the Clean URL button share the same background colour.
    EXPECT_EQ(control("client")->palette().color(QPalette::Window), QColor(123, 189, 214));
    EXPECT_EQ(control("cmdGetURL")->palette().color(QPalette::Button), QColor(123, 189, 214));
}

TEST_F(MainWindowFixture, ToolbarHoldsTheKeysInOrderWithTheirTooltips)
{
    // Pairs with an empty key mark separators; the two of them split the entries into three
    // groups.
    const QList<QPair<QString, QString>> expected = {
        { "Run", "Run downloaded software" },
        { "Download", "Download file" },
        { "Pause", "Pause file transfer" },
        { "Stop", "Stop file transfer" },
        { "Downloads", "Show the list of downloads" },
        { "", "" },
        { "Find", "Find files or folders" },
        { "About", "About us" },
        { "Settings", "Software settings" },
        { "Contact", "Contact  us" },
        { "", "" },
        { "Help", "Help" },
    };
    const QList<QAction *> actions = window.findChild<QToolBar *>(QStringLiteral("Toolbar1"))->actions();
    ASSERT_EQ(actions.size(), expected.size());
    for (qsizetype i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(i);
        if (expected[i].first.isEmpty()) {
            EXPECT_TRUE(actions[i]->isSeparator());
            continue;
        }
        // The key is read from the action's data, not from its text.
        EXPECT_EQ(actions[i]->data().toString(), expected[i].first);
        EXPECT_EQ(actions[i]->toolTip(), expected[i].second);
    }
    // Idle before the first transfer.
    const QMap<QString, bool> enabled
        = { { "Run", false }, { "Download", true }, { "Pause", false }, { "Stop", false }, { "Find", true },
              { "About", true }, { "Settings", true }, { "Contact", true }, { "Help", true } };
    for (auto it = enabled.cbegin(); it != enabled.cend(); ++it)
        EXPECT_EQ(window.toolbarAction(it.key())->isEnabled(), it.value()) << it.key().toStdString();
}

TEST_F(MainWindowFixture, PauseButtonShowsTheControllersPausedLook)
{
    QAction *pause = window.toolbarAction(QStringLiteral("Pause"));
    // The cache key changes when the icon is replaced, so comparing keys shows a different icon
    // without comparing pixels.
    const qint64 pauseIcon = pause->icon().cacheKey();
    window.setPauseButtonPaused(true);
    EXPECT_EQ(pause->toolTip(), QStringLiteral("Resume file transfer"));
    EXPECT_NE(pause->icon().cacheKey(), pauseIcon);
    // Switching back restores the pause tooltip; the icon is not compared on the way back.
    window.setPauseButtonPaused(false);
    EXPECT_EQ(pause->toolTip(), QStringLiteral("Pause file transfer"));
}

TEST_F(MainWindowFixture, ToolbarDispatchesByKeyToTheController)
{
    window.setUrlText(QStringLiteral("http://127.0.0.1:9/dir/a.zip"));
    prompts.savePath.clear(); // the save dialog is cancelled: nothing starts
    window.toolbarAction(QStringLiteral("Download"))->trigger();
    // The cancelled dialog still records the proposed name, which proves that Download reached the
    // controller.
    EXPECT_EQ(prompts.proposedNames, QStringList { QStringLiteral("a.zip") });

    // A disabled button does nothing, even when triggered from code.
    window.toolbarAction(QStringLiteral("Pause"))->trigger();
    // An empty status bar shows that the disabled Pause left no status text.
    EXPECT_TRUE(window.statusBarText().isEmpty());
}

TEST_F(MainWindowFixture, MenusHoldTheirEntries)
{
    QStringList titles;
    for (QAction *menu : window.menuBar()->actions())
        titles << menu->text();
    EXPECT_EQ(titles, (QStringList { "&File", "&Settings", "&About" }));

    auto *mnuFile = window.findChild<QMenu *>(QStringLiteral("mnuFile"));
    QStringList entries;
    for (QAction *entry : mnuFile->actions())
        entries << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
    EXPECT_EQ(entries,
        (QStringList { "&New Instance", "&Minimize To Tray", "&Downloads", "Add to &List", "&Event Log", "-",
            "E&xit" }));
    // New Instance is hidden, so the File menu as shown starts with "&Minimize To Tray".
    EXPECT_FALSE(window.findChild<QAction *>(QStringLiteral("mnuNewInstance"))->isVisible());
    // What the user sees begins with an entry, not a separator.
    for (QAction *entry : mnuFile->actions()) {
        if (!entry->isVisible())
            continue;
        EXPECT_FALSE(entry->isSeparator());
        break;
    }

    // "&Event Log" shows the log's window, which writers had loaded hidden.
    log.addText(QStringLiteral("line"));
    ASSERT_NE(log.window(), nullptr);
    EXPECT_FALSE(log.window()->isVisible());
    window.findChild<QAction *>(QStringLiteral("mnuEventLog"))->trigger();
    EXPECT_TRUE(log.window()->isVisible());
    // The log's window is parented to the main window.
    EXPECT_EQ(log.window()->parentWidget(), &window);
}

TEST_F(MainWindowFixture, SettingsButtonAndBothOptionsEntriesShowTheOneSettingsWindow)
{
    const QList<QAction *> entries = { window.toolbarAction(QStringLiteral("Settings")),
        window.findChild<QAction *>(QStringLiteral("mnuOptions")),
        window.findChild<QAction *>(QStringLiteral("mnuPopupOptions")) };
    for (QAction *entry : entries) {
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->isEnabled());
        entry->trigger();
        ASSERT_NE(options.window(), nullptr);
        EXPECT_TRUE(options.window()->isVisible());
        EXPECT_EQ(options.window()->parentWidget(), &window) << "modeless, owned by the main window";
        // Cancel closes the settings window and clears options.window(), so each of the three
        // entries must create it again.
        options.window()->cmdCancel()->click();
        EXPECT_EQ(options.window(), nullptr);
    }
}

TEST_F(MainWindowFixture, UrlBoxDropsOuterBlanksOnEveryChange)
{
    UrlBox *box = window.txtURL();
    // Only outer blanks go: the inner blank in "a b.zip" stays, and a box holding only blanks
    // becomes empty.
    const QList<QPair<QString, QString>> cases = {
        { "   http://h/a.zip", "http://h/a.zip" },
        { "http://h/a.zip   ", "http://h/a.zip" },
        { "  http://h/a b.zip ", "http://h/a b.zip" },
        { "     ", "" },
    };
    for (const auto &[typed, shown] : cases) {
        box->setText(typed);
        EXPECT_EQ(box->text(), shown) << typed.toStdString();
    }
    // Typing blanks in front of an address: they go at once.
    box->setText(QStringLiteral("http://h/"));
    box->setCursorPosition(0);
    // Inserting at position 0 changes the text, and the change is trimmed at once.
    box->insert(QStringLiteral("  "));
    EXPECT_EQ(box->text(), QStringLiteral("http://h/"));
}

TEST_F(MainWindowFixture, DropReplacesTheTextAndStartsOnlyWithDownloadDropOne)
{
    window.setUrlText(QStringLiteral("http://old/x.bin"));
    drop(QStringLiteral("  http://127.0.0.1:9/pub/first.zip "));
    EXPECT_EQ(window.urlText(), QStringLiteral("http://127.0.0.1:9/pub/first.zip"));
    EXPECT_TRUE(prompts.proposedNames.isEmpty()) << "Download Drop absent: nothing starts";

    // Saving Download Drop as 1 between the two drops makes only the second drop start a download.
    ASSERT_TRUE(settings::save(settings::kDownloadDrop, QStringLiteral("1")));
    drop(QStringLiteral("http://127.0.0.1:9/pub/second.zip"));
    EXPECT_EQ(window.urlText(), QStringLiteral("http://127.0.0.1:9/pub/second.zip"));
    EXPECT_EQ(prompts.proposedNames, QStringList { QStringLiteral("second.zip") });
}

TEST(MainWindowLoad, TakesAnAddressFromTheClipboardAsTheSettingSays)
{
    struct Case {
        const char *clipboard;
        const char *setting; // nullptr: absent
        const char *box;
    };
    const Case cases[] = {
        { "  http://host/a.zip  ", nullptr, "http://host/a.zip" },
        { "see ftp://host/f for it", nullptr, "see ftp://host/f for it" },
        { " https://host/a.zip", nullptr, "https://host/a.zip" },
        { "HTTP://HOST/A.ZIP", nullptr, "" },
        { "no address here", nullptr, "" },
        { "http://host/a.zip", "0", "" },
        { "http://host/a.zip", "2", "http://host/a.zip" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clipboard);
        TempConfigHome config;
        if (c.setting) {
            ASSERT_TRUE(settings::save(settings::kClipboard, QString::fromUtf8(c.setting)));
        }
        // The clipboard is filled before the window's load reads it.
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        frmMain window;
        window.Form_Load();
        EXPECT_EQ(window.urlText(), QString::fromUtf8(c.box));
    }
    // Clearing the clipboard keeps the last case's address from reaching later tests.
    QGuiApplication::clipboard()->clear();
}

TEST(MainWindowLoad, ReadsTheSettingsTheProgramGivesIt)
{
    // The stored settings say yes; the ones given say no, and they decide.
    TempConfigHome config;
    ASSERT_TRUE(settings::save(settings::kClipboard, QStringLiteral("1")));
    // The stored 1 is overridden because the window reads the given FixedSettings, so nothing is
    // taken from the clipboard.
    const FixedSettings given { { settings::kClipboard, QStringLiteral("0") } };
    ScriptedPrompts prompts;
    QGuiApplication::clipboard()->setText(QStringLiteral("http://host/a.zip"));
    Program program(given, { &prompts, false, {} });
    program.window().Form_Load();
    EXPECT_EQ(program.window().urlText(), QString());
    QGuiApplication::clipboard()->clear();
}

TEST_F(MainWindowFixture, TheShippedBannerPageShowsWholeAtTheDesignSize)
{
    window.show();
    auto *banner = window.ucAds1();
    ASSERT_TRUE(banner->toPlainText().contains(QStringLiteral("VORNA")))
        << "the page beside the program loads";
    // The page fits at the design size: it does not overflow, neither scroll bar has room to move,
    // and the banner's right edge lies inside the central widget.
    EXPECT_FALSE(banner->pageOverflows());
    EXPECT_EQ(banner->horizontalScrollBar()->maximum(), 0) << "nothing of the page lies right of the banner";
    EXPECT_EQ(banner->verticalScrollBar()->maximum(), 0) << "nothing of the page lies below the banner";
    EXPECT_LE(banner->geometry().right(), window.centralWidget()->width() - 1)
        << "the banner stands inside the window";
}
