#include "PROBas.h"

#include "ProgressPicture.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

void DrawProgressBar(ProgressPicture &picture, qint16 percent)
{
    const qint16 clamped = std::clamp<qint16>(percent, 0, 100);
    picture.setLastPercent(clamped);
    QImage &canvas = picture.canvas();
    canvas.fill(picture.backColour());
    // The canvas counts device pixels; its inner width is 100 units.
    const int filled = qRound(canvas.width() * clamped / 100.0);
    if (filled > 0) {
        QPainter painter(&canvas);
        painter.resetTransform();
        painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        painter.scale(1.0 / canvas.devicePixelRatio(), 1.0 / canvas.devicePixelRatio());
        painter.fillRect(QRect(0, 0, filled, canvas.height()), picture.foreColour());
    }
    picture.update();
}

void BringToFront(QWidget &window)
{
    // A window hidden in the tray stays hidden, as positioning a hidden window does not show it.
    if (!window.isVisible())
        return;
    window.raise();
    window.activateWindow();
}
