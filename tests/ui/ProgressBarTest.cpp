// The bar as the window shows it: the filled part in not-xor-pen colour from the left.

#include "PROBas.h"
#include "ProgressPicture.h"
#include "common/TempConfigHome.h"
#include "frmMain.h"

#include <gtest/gtest.h>

namespace {

const QColor kSkin(123, 189, 214);
const QColor kFilled(132, 66, 233);

// The colour at a fraction of the bar's inner width, middle height, as rendered on screen.
QColor pixelAt(ProgressPicture &picture, double fraction)
{
    const QImage shown = picture.grab().toImage();
    const QRect inner = picture.contentsRect();
    const double ratio = shown.devicePixelRatio();
    const QPoint at(qRound((inner.left() + inner.width() * fraction) * ratio),
        qRound((inner.top() + inner.height() / 2.0) * ratio));
    return shown.pixelColor(at);
}

} // namespace

TEST(ProgressBar, FortyPercentFillsTheLeftPartInTheNotXorColour)
{
    TempConfigHome config;
    frmMain window;
    window.show();
    ProgressPicture &bar = *window.picDownloadProgress();
    window.drawProgressBar(40);

    EXPECT_EQ(pixelAt(bar, 0.01), kFilled);
    EXPECT_EQ(pixelAt(bar, 0.20), kFilled);
    EXPECT_EQ(pixelAt(bar, 0.38), kFilled);
    EXPECT_EQ(pixelAt(bar, 0.42), kSkin);
    EXPECT_EQ(pixelAt(bar, 0.80), kSkin);

    // Drawing again clears first: a lower percentage leaves nothing of the higher one.
    window.drawProgressBar(10);
    EXPECT_EQ(pixelAt(bar, 0.05), kFilled);
    EXPECT_EQ(pixelAt(bar, 0.20), kSkin);
}

TEST(ProgressBar, PercentIsHeldWithinTheBar)
{
    ProgressPicture bar;
    bar.setBackColour(kSkin);
    bar.resize(200, 20);
    const struct {
        qint16 percent;
        qint16 drawn;
        QColor left, right;
    } cases[] = {
        { -5, 0, kSkin, kSkin },
        { 0, 0, kSkin, kSkin },
        { 100, 100, kFilled, kFilled },
        { 250, 100, kFilled, kFilled },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.percent);
        DrawProgressBar(bar, c.percent);
        EXPECT_EQ(bar.lastPercent(), c.drawn);
        EXPECT_EQ(pixelAt(bar, 0.02), c.left);
        EXPECT_EQ(pixelAt(bar, 0.98), c.right);
    }
}

TEST(ProgressBar, KeepsItsDrawingWhenResized)
{
    ProgressPicture bar;
    bar.setBackColour(kSkin);
    bar.resize(100, 10);
    DrawProgressBar(bar, 50);
    bar.resize(400, 10);
    EXPECT_EQ(pixelAt(bar, 0.45), kFilled);
    EXPECT_EQ(pixelAt(bar, 0.55), kSkin);
}
