#include "PieceBar.h"

#include <QPainter>
#include <QPalette>
#include <QRect>

#include <algorithm>

namespace {

// The pixel column of byte offset in a bar of width pixels that stands for size bytes.
int columnOf(qint64 offset, qint64 size, int width)
{
    return int(std::clamp<qint64>(offset, 0, size) * width / size);
}

} // namespace

void drawPieceBar(QPainter &painter, const QRect &rect, const QPalette &palette, qint64 size,
    const QList<PieceSpan> &pieces, const QString &text)
{
    painter.save();
    painter.setPen(palette.color(QPalette::Mid));
    painter.setBrush(palette.base());
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    const QRect inside = rect.adjusted(1, 1, -1, -1);
    if (size > 0 && inside.width() > 0) {
        for (const PieceSpan &piece : pieces) {
            const int from = columnOf(piece.start, size, inside.width());
            const int to = columnOf(piece.start + std::clamp<qint64>(piece.done, 0, piece.end - piece.start),
                size, inside.width());
            if (to > from)
                painter.fillRect(QRect(inside.left() + from, inside.top(), to - from, inside.height()),
                    palette.highlight());
        }
        // Where each piece but the first begins, a line that parts it from the one before.
        painter.setPen(palette.color(QPalette::Dark));
        for (const PieceSpan &piece : pieces) {
            if (piece.start <= 0)
                continue;
            const int x = inside.left() + columnOf(piece.start, size, inside.width());
            painter.drawLine(x, inside.top(), x, inside.bottom());
        }
    }
    painter.setPen(palette.color(QPalette::Text));
    painter.drawText(inside, Qt::AlignCenter, text);
    painter.restore();
}
