#include "ProgramIcons.h"

#include "SkinColour.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

QIcon ToolbarIcon(const QString &key)
{
    static const QMap<QString, QStyle::StandardPixmap> pictures = {
        {QStringLiteral("Run"), QStyle::SP_MediaSeekForward},
        {QStringLiteral("Download"), QStyle::SP_ArrowDown},
        {QStringLiteral("Pause"), QStyle::SP_MediaPause},
        {QStringLiteral("Resume"), QStyle::SP_MediaPlay},
        {QStringLiteral("Stop"), QStyle::SP_MediaStop},
        {QStringLiteral("Find"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("About"), QStyle::SP_MessageBoxInformation},
        {QStringLiteral("Settings"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("Contact"), QStyle::SP_DirHomeIcon},
        {QStringLiteral("Help"), QStyle::SP_DialogHelpButton},
    };
    return QApplication::style()->standardIcon(pictures.value(key, QStyle::SP_CustomBase));
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(SkinColour());
        painter.setPen(QPen(QColor(0, 0, 192), size / 16.0));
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
        icon.addPixmap(pixmap);
    }
    return icon;
}
