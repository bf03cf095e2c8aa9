/*
 * Draws the control's pictures at any requested size with QPainter, scaling each shape from the
 * size so one routine serves every place. bannerPicture reuses controlPicture for its square
 * picture and adds the name beside it.
 */
#include "LumbroPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace tragget {

QPixmap controlPicture(const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(QColor(0, 0, 128));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    // A sheet of paper...
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    // The sheet spans 18% to 82% of the width and 8% to 70% of the height; on a 100x100 pixmap
    // that is the rectangle from (18,8) with size 64x62.
    p.drawRect(QRectF(w * 0.18, h * 0.08, w * 0.64, h * 0.62));
    // ...and the arrow that brings it down.
    QPainterPath arrow;
    // A shaft from 40% to 60% of the width down to 62% of the height, then a head widening to 24%
    // and 76% and coming to a point at 92%.
    arrow.moveTo(w * 0.40, h * 0.30);
    arrow.lineTo(w * 0.60, h * 0.30);
    arrow.lineTo(w * 0.60, h * 0.62);
    arrow.lineTo(w * 0.76, h * 0.62);
    arrow.lineTo(w * 0.50, h * 0.92);
    arrow.lineTo(w * 0.24, h * 0.62);
    arrow.lineTo(w * 0.40, h * 0.62);
    arrow.closeSubpath();
    p.setBrush(QColor(255, 200, 0));
    p.drawPath(arrow);
    return pixmap;
}

QPixmap mailPicture(const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::darkBlue, 1));
    // One pixel short on each axis, so that the one-pixel outline drawn on the right and bottom
    // edges stays inside the pixmap.
    const QRect r(0, 0, size.width() - 1, size.height() - 1);
    p.drawRect(r);
    // Two lines from the top corners to the centre draw the envelope's flap.
    p.drawLine(r.topLeft(), QPoint(r.center().x(), r.center().y()));
    p.drawLine(r.topRight(), QPoint(r.center().x(), r.center().y()));
    return pixmap;
}

QPixmap bannerPicture(const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::black);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A square of the height less 16, inset 8 pixels; for a 400x100 banner it is 84x84 at (8,8),
    // so heights of 16 or less leave no room for it.
    p.drawPixmap(QRect(8, 8, size.height() - 16, size.height() - 16),
        controlPicture(QSize(size.height() - 16, size.height() - 16)));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(size.height() / 3);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(123, 189, 214));
    // The text starts at x = height, right of the picture; for 400x100 it is the rectangle from
    // 100 with width 300, in 33-pixel bold type.
    p.drawText(QRect(size.height(), 0, size.width() - size.height(), size.height()), Qt::AlignVCenter,
        QStringLiteral("tragget"));
    return pixmap;
}

} // namespace tragget
