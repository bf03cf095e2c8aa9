/*
 * Turns byte counts, durations and speeds into the progress display's texts, using the default
 * QLocale for decimal points. ConvertTime builds the HH:MM:SS text that TimeLeftText also uses.
 */
#include "TextFormats.h"

#include <QLocale>

#include <cmath>

namespace textformats {

QString SizeText(qint64 bytes)
{
    const QLocale locale;
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" Bytes");
    // Up to and including 1048576 bytes the text is in KB, so exactly one mebibyte reads 1024.00
    // KB; where the locale groups thousands that would otherwise read 1,024.00.
    if (bytes <= 1024 * 1024) {
        // "0.00": no group separators below a megabyte.
        QString text = locale.toString(double(bytes) / 1024.0, 'f', 2);
        text.remove(locale.groupSeparator());
        return text + QStringLiteral(" KB");
    }
    return locale.toString(double(bytes) / (1024.0 * 1024.0), 'f', 2) + QStringLiteral(" MB");
}

QString ElapsedText(qint16 hours, qint16 minutes, qint16 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

QString ConvertTime(double seconds)
{
    // Negative input counts as zero and fractions drop: 3725.9 gives whole 3725, minutesTotal 62,
    // hours 1, so the text is 01:02:05.
    const qint64 whole = qint64(std::floor(std::max(seconds, 0.0)));
    const qint64 minutesTotal = whole / 60;
    const qint64 hours = minutesTotal / 60;
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutesTotal - 60 * hours, 2, 10, QLatin1Char('0'))
        .arg(whole - 60 * minutesTotal, 2, 10, QLatin1Char('0'));
}

QString TimeLeftText(qint64 total, qint64 received, double kiloBytesPerSecond)
{
    if (total <= 0 || kiloBytesPerSecond <= 0 || received >= total)
        return {};
    // The bytes left become thousands before the division by the speed: 1048576 left at 64 gives
    // 1024 / 64 = 16 seconds, 00:00:16.
    return ConvertTime(std::floor(double(total - received) / 1024.0 / kiloBytesPerSecond));
}

QString SpeedText(double kiloBytesPerSecond)
{
    const QLocale locale;
    QString text = locale.toString(kiloBytesPerSecond, 'f', 3);
    text.remove(locale.groupSeparator());
    // Only one trailing zero goes, so 52.350 becomes 52.35 while 2.500 keeps 2.50.
    if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    // A lone zero before the decimal point goes, so 0.50 becomes .50; 10.25 keeps both digits.
    if (text.startsWith(QLatin1Char('0')) && text.size() > 1 && !text.at(1).isDigit())
        text.remove(0, 1);
    return text + QStringLiteral(" Kbps");
}

qint16 PercentOf(qint64 done, qint64 total)
{
    if (total <= 0 || done <= 0)
        return 0;
    if (done >= total)
        return 100;
    // Between the two bounds the ratio is rounded to the nearest whole number: 1 of 3 gives 33.
    return qint16(std::lround(double(done) / double(total) * 100.0));
}

double TransferSpeed(qint64 countedBytes, double elapsedSeconds)
{
    const double elapsed = elapsedSeconds > 0.001 ? elapsedSeconds : 0.001;
    const double bytesPerSecond = std::floor(double(countedBytes) / elapsed);
    // Bytes per second are floored, then given as thousands rounded to two places: 52350 bytes in
    // one second gives 52.35.
    return std::round(bytesPerSecond / 1000.0 * 100.0) / 100.0;
}

} // namespace textformats
