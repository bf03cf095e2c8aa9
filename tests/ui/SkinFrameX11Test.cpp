// The skinned frame's maximize button on a real X server of the test's own (Xvfb): without a
// window manager, where nobody acts on a request to maximize and the frame maximizes the
// window itself, and with one (openbox), which is asked as for any window.

#include "EventLogWindow.h"
#include "common/Wait.h"
#include "frmEventLog.h"
#include "skin/SkinParts.h"
#include "skin/WindowManager.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using platform::skin::CaptionBar;
using platform::skin::CaptionButton;
using platform::skin::WindowManagerRuns;

namespace {

// Sends a left press and then a left release at the same point, which the caption takes as a click
// on whatever button lies there.
void click(CaptionBar *caption, QPoint pos)
{
    for (const QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        QMouseEvent event(type, QPointF(pos), QPointF(caption->mapToGlobal(pos)), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(caption, &event);
    }
}

// The caption's button that maximizes or restores, and which of the two it shows.
std::pair<CaptionButton, QPoint> sizeButton(CaptionBar *caption)
{
    // Looks only for Maximize or Restore, since the caption shows one or the other depending on
    // the window's state.
    for (const auto &[button, place] : caption->buttonPlaces()) {
        if (button == CaptionButton::Maximize || button == CaptionButton::Restore)
            return { button, place.center() };
    }
    // Without such a button the test fails, and Close with a null point lets the caller go on
    // without a valid place.
    ADD_FAILURE() << "no maximize button";
    return { CaptionButton::Close, QPoint() };
}

// The event log, shown at a place of its own on the X server, with its caption.
struct ShownEventLog {
    EventLogWindow log;
    frmEventLog *window = nullptr;
    CaptionBar *caption = nullptr;
    QRect normal;

    ShownEventLog()
    {
        log.show();
        window = log.window();
        // Asks for (60, 50) at the window's current size, so its normal geometry differs from the
        // screen's free area and a maximize can be seen.
        window->setGeometry(QRect(QPoint(60, 50), window->size()));
        // The caption is found by its object name; null here makes the tests stop at their ASSERT.
        caption = window->findChild<CaptionBar *>(QStringLiteral("skinCaption"));
        if (!QTest::qWaitForWindowExposed(window))
            ADD_FAILURE() << "the event log never came up";
        // The server has placed it where it was asked to be.
        waitUntil([this] { return window->geometry().topLeft() == QPoint(60, 50); }, 5000);
        // The geometry recorded once the server has placed the window is what a restore must bring
        // back.
        normal = window->geometry();
    }
};

class OnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests need the xcb platform; on any other one they stop before doing anything.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
            << "runs on an X server of its own: xvfb-run with QT_QPA_PLATFORM=xcb";
    }
};

} // namespace

TEST_F(OnX11, WithoutAWindowManagerTheFrameMaximizesTheEventLogAndRestoresItsPlace)
{
    ShownEventLog shown;
    frmEventLog *window = shown.window;
    ASSERT_NE(shown.caption, nullptr);
    // Without a window manager nobody acts on a maximize request, so here the frame must resize
    // the window itself.
    ASSERT_FALSE(WindowManagerRuns(*window)) << "the X server of this test runs no window manager";
    const QRect screen = window->screen()->availableGeometry();
    // The normal geometry must differ from the screen's free area, or a maximize could not be told
    // apart.
    ASSERT_NE(shown.normal, screen);
    // Kept to show that the log's text box follows the window when it grows.
    const int normalTextWidth = window->txtHeader()->width();

    auto [button, place] = sizeButton(shown.caption);
    ASSERT_EQ(button, CaptionButton::Maximize);
    click(shown.caption, place);
    // The X server applies geometry asynchronously, so the test waits up to five seconds instead
    // of checking once.
    EXPECT_TRUE(waitUntil([&] { return window->geometry() == screen; }, 5000))
        << "maximized to the screen's free area";
    EXPECT_EQ(sizeButton(shown.caption).first, CaptionButton::Restore);
    EXPECT_GT(window->txtHeader()->width(), normalTextWidth) << "the log's text box fills the window";
    // Maximized, the border resizes nothing and the caption moves nothing.
    QWidget *right = window->findChild<QWidget *>(QStringLiteral("skinBorder%1").arg(int(Qt::RightEdge)));
    ASSERT_NE(right, nullptr);
    // A press on the right border, a drag 202 pixels to the left and a release: the drag that
    // would resize a window that is not maximized.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 100), QPointF(right->mapToGlobal(QPoint(2, 100))),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(right, &press);
    QMouseEvent drag(QEvent::MouseMove, QPointF(-200, 100), QPointF(right->mapToGlobal(QPoint(-200, 100))),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(right, &drag);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-200, 100),
        QPointF(right->mapToGlobal(QPoint(-200, 100))), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(right, &release);
    // The geometry must stay the full free area of the screen.
    EXPECT_EQ(window->geometry(), screen);

    click(shown.caption, sizeButton(shown.caption).second);
    EXPECT_TRUE(waitUntil([&] { return window->geometry() == shown.normal; }, 5000))
        << "back at its place and size";
    EXPECT_EQ(sizeButton(shown.caption).first, CaptionButton::Maximize);

    // A double click on the caption does the same, both ways.
    const QPoint title(shown.caption->width() / 2, shown.caption->height() / 2);
    // One double-click event is sent twice, first maximizing and then restoring.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(title), QPointF(shown.caption->mapToGlobal(title)),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(shown.caption, &twice);
    EXPECT_TRUE(waitUntil([&] { return window->geometry() == screen; }, 5000));
    QApplication::sendEvent(shown.caption, &twice);
    EXPECT_TRUE(waitUntil([&] { return window->geometry() == shown.normal; }, 5000));
}

TEST_F(OnX11, WithAWindowManagerTheManagerIsAskedAndTheFrameFollowsIt)
{
    // The window manager has to be installed; without it the test stops here.
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    ASSERT_FALSE(openbox.isEmpty()) << "openbox is one of the test's packages";
    ShownEventLog shown;
    frmEventLog *window = shown.window;
    // Checked before the manager starts, so the later true result comes from the manager started
    // here.
    ASSERT_FALSE(WindowManagerRuns(*window));

    QProcess manager;
    // --sm-disable keeps the manager from connecting to a session manager.
    manager.start(openbox, { QStringLiteral("--sm-disable") });
    ASSERT_TRUE(manager.waitForStarted(5000));
    // Waits up to ten seconds for the manager to announce itself on the display.
    EXPECT_TRUE(waitUntil([&] { return WindowManagerRuns(*window); }, 10000)) << "openbox marks itself";

    click(shown.caption, sizeButton(shown.caption).second);
    // With a manager running, the maximized state comes from the manager, so the test checks
    // isMaximized rather than an exact geometry.
    EXPECT_TRUE(waitUntil([&] { return window->isMaximized(); }, 5000)) << "the manager maximized it";
    EXPECT_EQ(sizeButton(shown.caption).first, CaptionButton::Restore);
    click(shown.caption, sizeButton(shown.caption).second);
    EXPECT_TRUE(waitUntil([&] { return !window->isMaximized(); }, 5000));
    EXPECT_EQ(sizeButton(shown.caption).first, CaptionButton::Maximize);

    // Asks the manager to stop, kills it if it is still running after five seconds, and waits
    // again so no process outlives the test.
    manager.terminate();
    if (!manager.waitForFinished(5000))
        manager.kill();
    manager.waitForFinished(5000);
}
