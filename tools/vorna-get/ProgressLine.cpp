/*
 * Builds two progress texts from ProgressFigures: a terminal line fitted to a width, with the
 * percentage and a bar when the total is known, and a plain record for logs. A missing speed or
 * remaining time shows as a placeholder.
 */
#include "ProgressLine.h"

namespace {

constexpr int kNarrowestBar = 10;
// Wide enough to read, and narrow enough that on most terminals it keeps its width while
// the texts beside it change length.
constexpr int kWidestBar = 30;

QString speedOf(const ProgressFigures &figures)
{
    return figures.speed.isEmpty() ? QStringLiteral("- Kbps") : figures.speed;
}

QString remainingOf(const ProgressFigures &figures)
{
    return figures.remaining.isEmpty() ? QStringLiteral("--:--:--") : figures.remaining;
}

QString bar(int percent, int width)
{
    // For 42% and width 20, filled is 8, so the bar holds 8 "=", one ">" and 11 blanks; at 100% it
    // is all "=" with no ">".
    const int filled = qBound(0, percent, 100) * width / 100;
    QString text(filled, QLatin1Char('='));
    if (filled < width)
        text += QLatin1Char('>') + QString(width - filled - 1, QLatin1Char(' '));
    return QLatin1Char('[') + text + QLatin1Char(']');
}

} // namespace

QString terminalProgressLine(const ProgressFigures &figures, int width)
{
    const int columns = qMax(width - 1, 1);
    const QString figuresText
        = QStringLiteral("%1 of %2  %3  %4 left")
              .arg(figures.received, figures.total, speedOf(figures), remainingOf(figures));
    QString line;
    if (figures.percent >= 0) {
        line = QStringLiteral("%1% ").arg(qBound(0, figures.percent, 100), 3);
        // The room left after the percentage text and the figures, less 3; below 10 the bar is
        // left out, and above 30 it is capped at 30.
        const int barWidth
            = qMin(kWidestBar, int(columns - line.size() - figuresText.size() - 3)); // brackets and a blank
        if (barWidth >= kNarrowestBar)
            line += bar(figures.percent, barWidth) + QLatin1Char(' ');
    }
    line += figuresText;
    // Cuts the line as a last resort when even the figures alone do not fit.
    return line.left(columns);
}

QString progressRecord(const ProgressFigures &figures)
{
    return QStringLiteral("%1 of %2, %3, %4 left")
        .arg(figures.received, figures.total, speedOf(figures), remainingOf(figures));
}
