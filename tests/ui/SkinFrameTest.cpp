// The skinned frame: the program's bitmaps, the frame taking over a window's caption and
// border, its buttons, moving and resizing, and the system frame where it cannot.

#include "skin/SkinFrame.h"
#include "Skin.h"
#include "skin/SkinParts.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using platform::skin::CaptionBar;
using platform::skin::CaptionButton;
using platform::skin::SkinFrame;

namespace {

// The background colour the skin gives a window, checked both when the frame attaches and when it
// cannot.
const QColor kSkinColour(123, 189, 214);

// Sends a mouse event to a part of the frame at a point of the part.
void mouse(QWidget *part, QEvent::Type type, QPoint pos, Qt::MouseButtons held)
{
    // A move carries no button of its own, only the held ones; press, release and double click are
    // all for the left button, and held is the button state after the event.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // The global position is mapped from the part itself, so a handler that measures drags in
    // screen coordinates sees the same offset as the local points.
    QMouseEvent event(type, QPointF(pos), QPointF(part->mapToGlobal(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(part, &event);
}

QList<CaptionButton> buttonsOf(const SkinFrame &frame)
{
    QList<CaptionButton> buttons;
    // Keeps only the button kinds, in the order the caption bar lists its places, so comparisons
    // check order as well as membership.
    for (const auto &place : frame.captionBar()->buttonPlaces())
        buttons << place.first;
    return buttons;
}

QWidget *borderPart(QWidget &window, Qt::Edge edge)
{
    // Border parts are found by object name, the integer Qt::Edge value appended to "skinBorder";
    // a missing part gives null.
    return window.findChild<QWidget *>(QStringLiteral("skinBorder%1").arg(int(edge)));
}

} // namespace

TEST(SkinBitmaps, TheProgramDrawsBothStripsWithTheirFillerAndBlues)
{
    const SkinBitmaps bitmaps = SkinBitmaps::program();
    // The caption strip must be 640 by 48 and the border strip 70 by 10 before any pixel is read
    // at the fixed places below.
    ASSERT_EQ(bitmaps.caption.size(), QSize(640, 48));
    ASSERT_EQ(bitmaps.border.size(), QSize(70, 10));
    const QImage caption = bitmaps.caption.toImage();
    EXPECT_EQ(caption.pixelColor(390, 46), QColor(255, 0, 255)) << "the filler beside the glyphs";
    // Three points inside the drawn parts must be neither the filler nor grey, but carry more blue
    // than red.
    for (const QPoint inImage : { QPoint(120, 12), QPoint(520, 36), QPoint(240 + 9, 10) }) {
        const QColor colour = caption.pixelColor(inImage);
        EXPECT_NE(colour, QColor(255, 0, 255)) << inImage.x();
        EXPECT_GT(colour.blue(), colour.red()) << "blue at " << inImage.x();
    }
}

TEST(SkinFrame, TakesOverCaptionAndBorderAndKeepsTheClientArea)
{
    QWidget window;
    window.setFixedSize(200, 100);
    auto *label = new QLabel(QStringLiteral("x"), &window);
    label->setObjectName(QStringLiteral("Label1"));
    label->setGeometry(10, 10, 50, 20);
    SkinFrame frame;

    // Skin attaches the frame and returns true only when the bitmaps can carry it.
    ASSERT_TRUE(Skin(window, frame));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    const QMargins margins(5, 29, 5, 5); // border 5, caption 24
    // The window grows by the frame: 200 + 5 + 5 = 210 wide and 100 + 29 + 5 = 134 high, while the
    // contents rect keeps the old 200 by 100.
    EXPECT_EQ(window.size(), QSize(210, 134));
    EXPECT_EQ(window.contentsRect().size(), QSize(200, 100));
    // Existing children shift by the left and top margins, so (10, 10) becomes (15, 39).
    EXPECT_EQ(label->geometry(), QRect(15, 39, 50, 20)) << "the controls move inside the frame";
    // The caption sits just inside the top border at (5, 5), as wide as the client area and 24
    // high.
    EXPECT_EQ(frame.captionBar()->geometry(), QRect(5, 5, 200, 24));
    EXPECT_TRUE(SkinFrame::isFramePart(frame.captionBar()));
    EXPECT_FALSE(SkinFrame::isFramePart(label));
    EXPECT_EQ(window.palette().color(QPalette::Window), kSkinColour);
    EXPECT_EQ(frame.baseColour(), kSkinColour);

    // The drawn caption shows the caption image: the window grabbed where the caption stands.
    window.show();
    // Grabbing renders the window with its frame; (120, 10) lies inside the caption's rectangle,
    // so it must show caption colours rather than the plain background.
    const QImage shown = window.grab().toImage();
    const QColor captionPixel = shown.pixelColor(120, 10);
    EXPECT_GT(captionPixel.blue(), captionPixel.red());
    EXPECT_NE(captionPixel, kSkinColour);
}

TEST(SkinFrame, AMissingOrUnreadableBitmapLeavesTheSystemFrameAndTheLoadGoesOn)
{
    QTemporaryDir dir;
    QFile garbage(dir.filePath("caption.bmp"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a picture");
    garbage.close();
    const QString border = dir.filePath("missing.bmp");
    // Three ways a frame cannot be made: an unreadable caption file, a missing border file, and
    // pictures smaller than the skin's numbers require.
    const SkinBitmaps broken[] = {
        SkinBitmaps::fromFiles(garbage.fileName(), ":/skin/border.png"),
        SkinBitmaps::fromFiles(":/skin/caption.png", border),
        // Pictures too small for the numbers cannot carry a frame either.
        SkinBitmaps { QPixmap(100, 20), QPixmap(10, 4) },
    };
    for (const SkinBitmaps &bitmaps : broken) {
        QWidget window;
        window.setFixedSize(200, 100);
        const Qt::WindowFlags flags = window.windowFlags();
        SkinFrame frame;
        // Each case fails and leaves the window as it was, with no frame attached, the same flags
        // and the same size.
        EXPECT_FALSE(Skin(window, frame, bitmaps));
        EXPECT_FALSE(frame.isAttached());
        EXPECT_EQ(window.windowFlags(), flags);
        EXPECT_EQ(window.size(), QSize(200, 100));
        EXPECT_EQ(window.palette().color(QPalette::Window), kSkinColour)
            << "the background is still the skin's";
    }
}

TEST(SkinFrame, ShowsTheButtonsOfTheWindowsControlBox)
{
    // Each case gives the window flags, whether the window can be resized, and the buttons the
    // caption should show, in the caption's own order.
    const struct {
        const char *kind;
        Qt::WindowFlags flags;
        bool resizable;
        QList<CaptionButton> buttons;
    } cases[] = {
        { "ordinary resizable window", Qt::Window, true,
            { CaptionButton::Close, CaptionButton::Maximize, CaptionButton::Minimize } },
        { "ordinary fixed window", Qt::Window, false, { CaptionButton::Close, CaptionButton::Minimize } },
        { "tool window with a close button",
            Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint, false,
            { CaptionButton::Close } },
        // The main window: no control box, so no buttons, though it may be minimized.
        { "window without control box",
            Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint, true,
            {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        QWidget window(nullptr, c.flags);
        // A fixed size makes the window non-resizable, which is what drops the Maximize button in
        // the fixed cases.
        if (c.resizable)
            window.resize(300, 200);
        else
            window.setFixedSize(300, 200);
        SkinFrame frame;
        ASSERT_TRUE(Skin(window, frame));
        EXPECT_EQ(buttonsOf(frame), c.buttons);
        EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint) << "no system frame beside the drawn one";
    }
}

TEST(SkinFrame, CaptionButtonsActOnReleaseOverTheSameButton)
{
    QWidget window;
    window.resize(300, 200);
    SkinFrame frame;
    ASSERT_TRUE(Skin(window, frame));
    window.show();
    CaptionBar *caption = frame.captionBar();
    const auto places = caption->buttonPlaces();
    // An ordinary resizable window shows close, maximize and minimize, with close at place 0 and
    // maximize at place 1.
    ASSERT_EQ(places.size(), 3);
    const QPoint close = places[0].second.center();
    const QPoint maximize = places[1].second.center();

    // Pressed on close, let go elsewhere: nothing.
    mouse(caption, QEvent::MouseButtonPress, close, Qt::LeftButton);
    mouse(caption, QEvent::MouseButtonRelease, QPoint(40, 10), Qt::NoButton);
    EXPECT_TRUE(window.isVisible());

    mouse(caption, QEvent::MouseButtonPress, maximize, Qt::LeftButton);
    mouse(caption, QEvent::MouseButtonRelease, maximize, Qt::NoButton);
    EXPECT_TRUE(window.isMaximized());
    // Once maximized, the second button turns into Restore; its place is read again because the
    // wider caption has moved the buttons.
    EXPECT_EQ(caption->buttonPlaces()[1].first, CaptionButton::Restore);
    mouse(caption, QEvent::MouseButtonPress, caption->buttonPlaces()[1].second.center(), Qt::LeftButton);
    mouse(caption, QEvent::MouseButtonRelease, caption->buttonPlaces()[1].second.center(), Qt::NoButton);
    EXPECT_FALSE(window.isMaximized());

    // Close is looked up again for the same reason, since the restore changed the caption's width
    // once more.
    const QPoint closeNow = caption->buttonPlaces()[0].second.center();
    mouse(caption, QEvent::MouseButtonPress, closeNow, Qt::LeftButton);
    mouse(caption, QEvent::MouseButtonRelease, closeNow, Qt::NoButton);
    // Press and release on close leave the window hidden.
    EXPECT_FALSE(window.isVisible());
}

TEST(SkinFrame, DoubleClickOnTheCaptionMaximizesAndRestoresOnlyAResizableWindow)
{
    // The same pair of double clicks runs on a resizable and on a fixed window.
    for (const bool resizable : { true, false }) {
        SCOPED_TRACE(resizable ? "resizable" : "fixed");
        QWidget window;
        if (resizable)
            window.resize(300, 200);
        else
            window.setFixedSize(300, 200);
        SkinFrame frame;
        ASSERT_TRUE(Skin(window, frame));
        window.show();
        mouse(frame.captionBar(), QEvent::MouseButtonDblClick, QPoint(40, 10), Qt::LeftButton);
        // Only the resizable window maximizes; on the fixed one both double clicks leave its state
        // as it was.
        EXPECT_EQ(window.isMaximized(), resizable);
        mouse(frame.captionBar(), QEvent::MouseButtonDblClick, QPoint(40, 10), Qt::LeftButton);
        // On the resizable window the second double click restores it.
        EXPECT_FALSE(window.isMaximized());
    }
}

TEST(SkinFrame, DraggingTheCaptionMovesAndDraggingTheBorderResizesWithinTheLimits)
{
    QWidget window;
    window.setMinimumSize(150, 100);
    window.resize(300, 200);
    window.move(50, 60);
    SkinFrame frame;
    ASSERT_TRUE(Skin(window, frame));
    window.show();
    // The offscreen platform has no window system to take over: the frame moves the window itself.
    const QPoint start = window.pos();
    // Dragging from (40, 10) to (70, 30) must move the window by the same offset, (30, 20).
    CaptionBar *caption = frame.captionBar();
    mouse(caption, QEvent::MouseButtonPress, QPoint(40, 10), Qt::LeftButton);
    mouse(caption, QEvent::MouseMove, QPoint(70, 30), Qt::LeftButton);
    mouse(caption, QEvent::MouseButtonRelease, QPoint(70, 30), Qt::NoButton);
    EXPECT_EQ(window.pos(), start + QPoint(30, 20));

    const QSize size = window.size();
    QWidget *right = borderPart(window, Qt::RightEdge);
    ASSERT_NE(right, nullptr);
    // A press two pixels into the right border and a move 40 pixels right widen the window by 40
    // and leave its height alone.
    mouse(right, QEvent::MouseButtonPress, QPoint(2, 100), Qt::LeftButton);
    mouse(right, QEvent::MouseMove, QPoint(42, 100), Qt::LeftButton);
    mouse(right, QEvent::MouseButtonRelease, QPoint(42, 100), Qt::NoButton);
    EXPECT_EQ(window.size(), size + QSize(40, 0));

    QWidget *bottom = borderPart(window, Qt::BottomEdge);
    mouse(bottom, QEvent::MouseButtonPress, QPoint(100, 2), Qt::LeftButton);
    // Dragging the bottom border 502 pixels upward would shrink it far past the minimum; the
    // height has to stop at the window's minimum instead.
    mouse(bottom, QEvent::MouseMove, QPoint(100, -500), Qt::LeftButton);
    mouse(bottom, QEvent::MouseButtonRelease, QPoint(100, -500), Qt::NoButton);
    EXPECT_EQ(window.height(), window.minimumHeight()) << "not below the minimum";

    // A fixed window's border does not resize it.
    QWidget fixed;
    fixed.setFixedSize(200, 100);
    SkinFrame fixedFrame;
    ASSERT_TRUE(Skin(fixed, fixedFrame));
    fixed.show();
    const QSize fixedSize = fixed.size();
    // The same 40-pixel drag on a fixed window's right border must change nothing.
    QWidget *fixedRight = borderPart(fixed, Qt::RightEdge);
    mouse(fixedRight, QEvent::MouseButtonPress, QPoint(2, 50), Qt::LeftButton);
    mouse(fixedRight, QEvent::MouseMove, QPoint(42, 50), Qt::LeftButton);
    mouse(fixedRight, QEvent::MouseButtonRelease, QPoint(42, 50), Qt::NoButton);
    EXPECT_EQ(fixed.size(), fixedSize);
}

TEST(SkinFrame, AWindowWithALayoutKeepsItsContentsInsideTheFrame)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(QStringLiteral("laid out"), &dialog);
    label->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(label);
    SkinFrame frame;
    // A layout places its widgets in the contents rect, so after skinning the label has to stay
    // inside the frame on every side.
    ASSERT_TRUE(Skin(dialog, frame));
    dialog.show();
    // 29 is the top border plus the caption height, 5 the border on the other sides.
    EXPECT_GE(label->y(), 29);
    EXPECT_GE(label->x(), 5);
    EXPECT_LE(label->geometry().right(), dialog.width() - 5);
    EXPECT_LE(label->geometry().bottom(), dialog.height() - 5);
}

TEST(SkinBitmaps, ButtonGlyphsHaveNoPixelBlendedWithTheTransparentFiller)
{
    // Converting to RGB32 drops alpha, so the pixels compare by colour alone.
    const QImage caption = SkinBitmaps::program().caption.toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(caption.isNull());
    const platform::skin::SkinNumbers numbers;
    const QRgb filler = qRgb(255, 0, 255);
    int fillerPixels = 0;
    // Four glyphs, each in its plain and pressed look.
    for (int y = 0; y < 2 * numbers.buttonHeight; ++y) {
        for (int x = numbers.captionEnd; x < numbers.captionEnd + 4 * numbers.buttonWidth; ++x) {
            // RGB_MASK strips the alpha byte so the comparison with the filler ignores it.
            const QRgb pixel = caption.pixel(x, y) & RGB_MASK;
            // Filler pixels are only counted, not checked; the filler's red of 255 over a green of
            // 0 is why any blend with it shows more red than green.
            if (pixel == (filler & RGB_MASK)) {
                ++fillerPixels;
                continue;
            }
            // The skin's blues and white all have no more red than green; a blend with the
            // filler has.
            EXPECT_LE(qRed(pixel), qGreen(pixel)) << "pixel " << x << "," << y;
        }
    }
    EXPECT_GT(fillerPixels, 0) << "the rounded corners show what lies below";
}
