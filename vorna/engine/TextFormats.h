#pragma once

#include <QString>

// The texts of the progress display. Numbers follow the system's regional settings.
namespace textformats {

// "512 Bytes", "1.50 KB", "1,228.80 MB"; exactly 1024 bytes reads as "1.00 KB".
QString SizeText(qint64 bytes);
// "HH:MM:SS" of a number of seconds; hours beyond 99 get more digits.
QString ConvertTime(double seconds);
// The time left of total, received so far, at the speed in thousands of bytes per second,
// as ConvertTime gives it; empty when it cannot be told (no size, no speed, nothing left).
QString TimeLeftText(qint64 total, qint64 received, double kiloBytesPerSecond);
QString ElapsedText(qint16 hours, qint16 minutes, qint16 seconds);
// "52.35 Kbps", ".50 Kbps": no leading zero, two decimals, a third only when not zero.
QString SpeedText(double kiloBytesPerSecond);
// Whole percentage of done in total, 0 to 100; 0 when the total is unknown.
qint16 PercentOf(qint64 done, qint64 total);
// The speed in thousands of bytes per second, rounded to two decimals. A span with no
// measurable time counts as one millisecond, so the speed is never a division by zero.
double TransferSpeed(qint64 countedBytes, double elapsedSeconds);

} // namespace textformats
