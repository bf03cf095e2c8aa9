/*
 * Paints a skin-coloured disc with a dark blue outline and a dark blue arrow into a transparent
 * image. All coordinates are fractions of size. ProgramIcon gathers five sizes into one QIcon, so
 * Qt can pick the closest.
 */
#include "ProgramIcon.h"

#include "SkinColour.h"

#include <QPainter>
#include <QPainterPath>

QImage ProgramIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(SkinColour());
    // The outline scales with the icon: 1 pixel at size 16, 4 at size 64.
    painter.setPen(QPen(QColor(0, 0, 192), size / 16.0));
    // Inset half a pixel so the outline is not cut at the image's edge.
    painter.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
    // A downward arrow: what the program does.
    const qreal s = size;
    QPainterPath arrow;
    arrow.moveTo(s * 0.40, s * 0.20);
    arrow.lineTo(s * 0.60, s * 0.20);
    arrow.lineTo(s * 0.60, s * 0.50);
    arrow.lineTo(s * 0.75, s * 0.50);
    arrow.lineTo(s * 0.50, s * 0.80);
    arrow.lineTo(s * 0.25, s * 0.50);
    arrow.lineTo(s * 0.40, s * 0.50);
    arrow.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 192));
    painter.drawPath(arrow);
    painter.end();
    return image;
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (const int size : { 16, 22, 32, 48, 64 })
        icon.addPixmap(QPixmap::fromImage(ProgramIconImage(size)));
    return icon;
}
