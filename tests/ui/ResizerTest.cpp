// Proportional resizing: controls follow the window by the proportions taken at load, a frame's
// controls by the same factors, layouts keep what they place, nothing drifts, and no control is
// ever cut off.

#include "EventLogWindow.h"
#include "Program.h"
#include "SettingsStore.h"
#include "WiredWindow.h"
#include "clsResizer.h"
#include "common/ScriptedPrompts.h"
#include "common/TempConfigHome.h"
#include "frmMain.h"
#include "skin/SkinFrame.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window of 400 by 200 with a box, a button, a frame holding a label, a laid-out bar and an
// unnamed helper widget.
struct TestWindow {
    QWidget window;
    QLineEdit *box = new QLineEdit(&window);
    QPushButton *button = new QPushButton(QStringLiteral("Go"), &window);
    QGroupBox *frame = new QGroupBox(QStringLiteral("Frame"), &window);
    QLabel *inFrame = new QLabel(QStringLiteral("inside"), frame);
    QWidget *unnamed = new QWidget(&window);

    TestWindow()
    {
        window.resize(400, 200);
        box->setObjectName(QStringLiteral("txtBox"));
        box->setGeometry(20, 10, 200, 24);
        button->setObjectName(QStringLiteral("cmdGo"));
        button->setGeometry(300, 10, 80, 30);
        frame->setObjectName(QStringLiteral("fraFrame"));
        frame->setGeometry(20, 60, 360, 120);
        inFrame->setObjectName(QStringLiteral("lblInside"));
        inFrame->setGeometry(10, 30, 100, 20);
        unnamed->setGeometry(5, 5, 10, 10);
    }
};

void expectDoubledHorizontally(const QRect &before, const QRect &after, const char *name)
{
    SCOPED_TRACE(name);
    EXPECT_NEAR(after.x(), 2 * before.x(), 1);
    EXPECT_NEAR(after.width(), 2 * before.width(), 1);
    EXPECT_EQ(after.y(), before.y());
    EXPECT_EQ(after.height(), before.height());
}

} // namespace

TEST(Resizer, DoublingTheWidthDoublesLeftsAndWidthsOfEveryControlFrameContentsToo)
{
    TestWindow t;
    clsResizer resizer;
    resizer.PrepareClass(t.window);
    EXPECT_EQ(resizer.controlCount(), 4) << "the unnamed helper is no control";
    const QRect box = t.box->geometry(), button = t.button->geometry(), frame = t.frame->geometry(),
                inFrame = t.inFrame->geometry(), unnamed = t.unnamed->geometry();

    t.window.resize(800, 200);
    resizer.ResizeControls();
    expectDoubledHorizontally(box, t.box->geometry(), "box");
    expectDoubledHorizontally(button, t.button->geometry(), "button");
    expectDoubledHorizontally(frame, t.frame->geometry(), "frame");
    expectDoubledHorizontally(inFrame, t.inFrame->geometry(), "control inside the frame");
    EXPECT_EQ(t.unnamed->geometry(), unnamed);
}

TEST(Resizer, BackToTheDesignSizeEveryControlReturnsToItsPlace)
{
    TestWindow t;
    clsResizer resizer;
    resizer.PrepareClass(t.window);
    const QRect box = t.box->geometry(), frame = t.frame->geometry(), inFrame = t.inFrame->geometry();
    // Odd sizes round; many of them in a row must not drift.
    for (const QSize size :
        { QSize(533, 291), QSize(401, 203), QSize(977, 611), QSize(459, 227), QSize(400, 200) }) {
        t.window.resize(size);
        resizer.ResizeControls();
    }
    EXPECT_EQ(t.box->geometry(), box);
    EXPECT_EQ(t.frame->geometry(), frame);
    EXPECT_EQ(t.inFrame->geometry(), inFrame);
}

TEST(Resizer, AWindowWithoutControlsGetsNoTableAndResizingDoesNothing)
{
    QWidget window;
    window.resize(300, 100);
    auto *helper = new QWidget(&window); // unnamed: part of the window, not a control
    helper->setGeometry(1, 2, 3, 4);
    clsResizer resizer;
    resizer.PrepareClass(window);
    EXPECT_FALSE(resizer.hasTable());
    window.resize(600, 200);
    resizer.ResizeControls();
    EXPECT_EQ(helper->geometry(), QRect(1, 2, 3, 4));

    clsResizer unprepared;
    unprepared.ResizeControls(); // no window: nothing happens
}

TEST(Resizer, AControlALayoutPlacesOrOneThatWentNeverStopsTheOthers)
{
    TestWindow t;
    auto *panel = new QLabel(QStringLiteral("panel"), &t.window);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *layout = new QVBoxLayout(&t.window);
    layout->addWidget(panel, 0, Qt::AlignTop);
    t.window.show();

    clsResizer resizer;
    resizer.PrepareClass(t.window);
    const QRect button = t.button->geometry();
    delete t.box; // the first control goes
    t.box = nullptr;
    t.window.resize(800, 200);
    const QRect placedByLayout = panel->geometry();
    resizer.ResizeControls();
    expectDoubledHorizontally(button, t.button->geometry(), "button after the control that went");
    EXPECT_EQ(panel->geometry(), placedByLayout) << "the layout's place stays";
}

namespace {

// The main window as the program shows it, loaded (the resizer records the design layout
// at load) and on screen.
struct ShownMainWindow : WiredWindow {

    ShownMainWindow()
    {
        window.Form_Load();
        window.show();
    }
};

} // namespace

TEST(Resizer, TheMainWindowKeepsItsControlsInProportionAndItsDesignSizeAsMinimum)
{
    ShownMainWindow shown;
    frmMain &window = shown.window;
    const QSize design = window.size();
    EXPECT_EQ(window.minimumSize(), design);

    const QStringList names = { "Label1", "txtURL", "cmdGetURL", "fraDownloadProgress", "lblSavingTo",
        "lblSpeed", "picDownloadProgress", "lblElapsed" };
    QMap<QString, QRect> before;
    for (const QString &name : names)
        before[name] = window.findChild<QWidget *>(name)->geometry();

    const int innerWidth = window.contentsRect().width();
    window.resize(design.width() + innerWidth, design.height());
    for (const QString &name : names) {
        expectDoubledHorizontally(
            before[name], window.findChild<QWidget *>(name)->geometry(), name.toUtf8().constData());
    }
    EXPECT_EQ(window.centralWidget()->width(), 2 * innerWidth) << "the client area follows the window";

    window.resize(design);
    for (const QString &name : names)
        EXPECT_EQ(window.findChild<QWidget *>(name)->geometry(), before[name]) << name.toStdString();
}

namespace {

// The window's own controls the user can see: named, shown, and not part of the skin frame
// or of a widget's own make-up.
bool isShownControl(const QWidget *widget, const QWidget &window)
{
    const QString name = widget->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || !widget->isVisibleTo(&window))
        return false;
    for (const QWidget *w = widget; w && w != &window; w = w->parentWidget()) {
        if (platform::skin::SkinFrame::isFramePart(w))
            return false;
    }
    return true;
}

} // namespace

TEST(Resizer, EveryControlOfTheMainWindowStaysWholeAtEverySizeTheWindowTakes)
{
    ShownMainWindow shown;
    frmMain &window = shown.window;
    const QSize design = window.size();
    // The design size and one pixel more, the size the cut was seen at, each axis alone,
    // odd sizes that round every way (at 592x391 a size rounded apart from its place would
    // reach a pixel past the place beside it), and screens up to 2560 by 1440.
    const QList<QSize> sizes = { design, design + QSize(1, 1), QSize(592, 391), QSize(1272, 792),
        QSize(1272, design.height()), QSize(design.width(), 792), QSize(833, 517), QSize(1001, 677),
        QSize(1399, 899), QSize(1920, 1080), QSize(2560, 1440), design };
    for (const QSize size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        window.resize(size);
        ASSERT_EQ(window.size(), size);
        QList<QWidget *> controls;
        for (QWidget *widget : window.findChildren<QWidget *>()) {
            if (isShownControl(widget, window))
                controls << widget;
        }
        ASSERT_GT(controls.size(), 20);
        for (const QWidget *control : std::as_const(controls)) {
            const QString name = control->objectName();
            EXPECT_TRUE(control->parentWidget()->rect().contains(control->geometry()))
                << name.toStdString() << " leaves its container";
            // Nothing stands over any part of it.
            for (const QWidget *other : std::as_const(controls)) {
                if (other != control && other->parentWidget() == control->parentWidget()) {
                    EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                        << name.toStdString() << " and " << other->objectName().toStdString() << " overlap";
                }
            }
        }
    }
}
