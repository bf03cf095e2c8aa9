#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// The ways a socket may cut the same bytes into reads. A byte-fed parser must give the
// same result for each; boundaries in the middle of a delimiter are where they break.
struct SplitPattern {
    QString name;
    QList<QByteArrayView> pieces;
};

inline QList<SplitPattern> SplitPatterns(QByteArrayView bytes)
{
    QList<SplitPattern> patterns;
    patterns.append({ QStringLiteral("whole"), { bytes } });
    for (const qsizetype size : { 1, 2, 3, 7, 64 }) {
        SplitPattern pattern { QStringLiteral("pieces of %1").arg(size), {} };
        for (qsizetype at = 0; at < bytes.size(); at += size)
            pattern.pieces.append(bytes.sliced(at, std::min(size, bytes.size() - at)));
        patterns.append(pattern);
    }
    // Every single cut, while the input is small enough for it.
    if (bytes.size() <= 600) {
        for (qsizetype cut = 1; cut < bytes.size(); ++cut)
            patterns.append(
                { QStringLiteral("cut at %1").arg(cut), { bytes.first(cut), bytes.sliced(cut) } });
    }
    return patterns;
}
