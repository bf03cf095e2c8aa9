#pragma once

#include <QList>
#include <QtGlobal>

class QPainter;
class QPalette;
class QRect;
class QString;

// What a bar shows of one piece of a file fetched over several connections: its bytes, and
// how many of them from its start are on disk.
struct PieceSpan {
    qint64 start = 0;
    qint64 end = 0; // one past the last byte
    qint64 done = 0;
};

// The progress of a file fetched in pieces, as one bar cut where each piece begins: each
// piece is filled from its start as far as it is done, so a slow connection shows as the
// gap it leaves. text is written over the middle.
void drawPieceBar(QPainter &painter, const QRect &rect, const QPalette &palette, qint64 size,
    const QList<PieceSpan> &pieces, const QString &text);
