#pragma once

#include <QString>

// The figures of a running transfer, as the window's labels show them.
struct ProgressFigures {
    int percent = -1; // -1 while the total is unknown
    QString received;
    QString total; // "Unknown" when the server did not tell
    QString speed; // empty until measured
    QString remaining; // empty until measured
};

// The one line redrawn in place on a terminal, at most width - 1 columns so it never
// wraps: " 42% [=======>          ] 4.20 MB of 10.00 MB  52.35 Kbps  00:00:05 left".
// The bar takes the room the texts leave and goes when too little is left.
QString terminalProgressLine(const ProgressFigures &figures, int width);

// The line printed once a second where no terminal shows it:
// "4.20 MB of 10.00 MB, 52.35 Kbps, 00:00:05 left".
QString progressRecord(const ProgressFigures &figures);
