/*
 * Reads LIST output into CFTPFile entries. ListingReader cuts incoming bytes into lines, keeping
 * only the unfinished line between feeds and skipping lines over its size limit. Each line has its
 * blank runs collapsed to one space and is split into fields. Nine or more fields are parsed as a
 * Unix long listing, and fewer as a DOS listing, with dates read by ParseUnixDate or a list of DOS
 * formats. ParseListing wraps a reader that collects every kept entry.
 */
#include "FtpListing.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace ftplisting {
namespace {

// Past the last field this gives an empty string, so short lines read missing columns as empty
// instead of failing.
QString field(const QStringList &fields, qsizetype index)
{
    return index < fields.size() ? fields[index] : QString();
}

// A size that is not a whole number, or does not fit 64 bits, stays at the default.
void setSize(CFTPFile &entry, const QString &text)
{
    // toLongLong fails on non-digits and on values beyond 64 bits. Negative values are rejected as
    // well.
    bool ok = false;
    const qint64 size = text.toLongLong(&ok);
    if (ok && size >= 0)
        entry.setFileSize(size);
}

QDateTime parseDosDate(const QString &text)
{
    static const char *const formats[] = {
        "MM-dd-yy hh:mmAP",
        "MM-dd-yyyy hh:mmAP",
        "MM-dd-yy HH:mm",
        "MM-dd-yyyy HH:mm",
        "MM/dd/yy hh:mmAP",
        "MM/dd/yyyy hh:mmAP",
        "MM/dd/yy HH:mm",
        "MM/dd/yyyy HH:mm",
    };
    // The formats are tried in order and the first valid result wins, so 12-hour AM/PM forms are
    // tried before 24-hour ones.
    for (const char *format : formats) {
        QDateTime result = QDateTime::fromString(text, QString::fromLatin1(format));
        if (!result.isValid())
            continue;
        // Two-digit years read as 1930 to 2029, as Windows reads them.
        if (QByteArray(format).contains("yy ") && !QByteArray(format).contains("yyyy")
            && result.date().year() < 1930)
            result = result.addYears(100);
        // For example, "01-05-25 03:15PM" reads as 1925, which becomes 2025. A year read as 1985
        // stays 1985. The "yyyy" test keeps four-digit formats out, since their text also contains
        // "yy ".
        return result;
    }
    return {};
}

// The caller guarantees at least nine fields: permissions, links, owner, group, size, month, day,
// year or time, then the name.
std::optional<CFTPFile> parseUnix(const QString &line, const QStringList &fields)
{
    CFTPFile entry;
    if (fields[0].startsWith(QLatin1Char('d'))) {
        entry.setIsDirectory(true);
    } else if (line.startsWith(QLatin1Char('l'))) {
        // A link is taken for a directory unless its target's last part looks like a file.
        const QString target = field(fields, 10);
        // For "lrwxrwxrwx 1 u g 7 Jan 1 2020 lib -> usr/lib", field 10 is "usr/lib". Its last
        // part, "lib", has no dot, so the entry is a directory.
        entry.setFilePath(target);
        entry.setIsDirectory(fields.size() <= 10
            || !target.mid(target.lastIndexOf(QLatin1Char('/')) + 1).contains(QLatin1Char('.')));
    }
    entry.setPermissions(fields[0]);
    entry.setOwner(fields[2]);
    entry.setGroup(fields[3]);
    setSize(entry, fields[4]);
    entry.setFilename(fields.mid(8).join(QLatin1Char(' ')));
    entry.setLastWriteTime(ParseUnixDate(fields[6], fields[5], fields[7]));
    // The current and parent directory entries are dropped.
    if (entry.Filename() == QLatin1String(".") || entry.Filename() == QLatin1String(".."))
        return std::nullopt;
    return entry;
}

// The DOS layout is date, time, then "<DIR>" or a size, then the name. A name holding spaces is
// rejoined from field 3 onward.
CFTPFile parseDos(const QStringList &fields)
{
    CFTPFile entry;
    if (field(fields, 2) == QLatin1String("<DIR>"))
        entry.setIsDirectory(true);
    else
        setSize(entry, field(fields, 2));
    entry.setFilename(fields.size() > 4 ? fields.mid(3).join(QLatin1Char(' ')) : field(fields, 3));
    entry.setLastWriteTime(parseDosDate(field(fields, 0) + QLatin1Char(' ') + field(fields, 1)));
    return entry;
}

// One line without its line end.
std::optional<CFTPFile> parseLine(QString line)
{
    static const QRegularExpression blankRuns(QStringLiteral(" {2,}"));
    // Collapsing runs of blanks lets the split yield columns, though it also shrinks multiple
    // spaces inside names.
    line.replace(blankRuns, QStringLiteral(" "));
    // Empty lines and the "total N" summary line yield no entry.
    if (line.isEmpty() || line.left(5).toLower() == QLatin1String("total"))
        return std::nullopt;
    const QStringList fields = line.split(QLatin1Char(' '));
    if (fields.size() >= 9)
        return parseUnix(line, fields);
    return parseDos(fields);
}

} // namespace

ListingReader::ListingReader(std::function<void(CFTPFile &&)> keep)
    : m_keep(std::move(keep))
{
}

void ListingReader::feed(QByteArrayView bytes)
{
    // Lines end with CR LF; a bare LF from a careless server ends a line as well.
    while (!bytes.isEmpty()) {
        // Each part runs up to an LF. Any CR before it stays in the line until readLine removes
        // it.
        const qsizetype end = bytes.indexOf('\n');
        const QByteArrayView part = end < 0 ? bytes : bytes.first(end);
        if (!m_skipping) {
            // Once the line would exceed 64 KiB, its bytes so far are dropped and everything up to
            // the next LF is ignored.
            if (m_line.size() + part.size() > kMaxLineBytes) {
                m_line.clear();
                m_skipping = true;
            } else {
                m_line += part;
            }
        }
        // Without an LF, the partial line is kept for the next feed.
        if (end < 0)
            return;
        if (!m_skipping)
            readLine(m_line);
        m_line.clear();
        // An LF ends any overlong line, so reading resumes normally after it.
        m_skipping = false;
        bytes = bytes.sliced(end + 1);
    }
}

void ListingReader::finish()
{
    if (!m_skipping && !m_line.isEmpty())
        readLine(m_line);
    m_line.clear();
    m_skipping = false;
}

void ListingReader::readLine(QByteArrayView line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    // Lines are decoded as UTF-8.
    std::optional<CFTPFile> entry = parseLine(QString::fromUtf8(line));
    if (entry && m_keep)
        m_keep(std::move(*entry));
}

CFTPFiles ParseListing(QByteArrayView listing)
{
    CFTPFiles files;
    ListingReader reader([&files](CFTPFile &&entry) { files.Add(entry); });
    reader.feed(listing);
    reader.finish();
    return files;
}

CFTPFiles ParseListing(const QString &listing)
{
    // The QString is re-encoded to UTF-8, and the temporary lives until the parse returns.
    return ParseListing(QByteArrayView(listing.toUtf8()));
}

QDateTime ParseUnixDate(const QString &day, const QString &month, const QString &yearOrTime)
{
    static const QStringList months = {
        QStringLiteral("Jan"),
        QStringLiteral("Feb"),
        QStringLiteral("Mar"),
        QStringLiteral("Apr"),
        QStringLiteral("May"),
        QStringLiteral("Jun"),
        QStringLiteral("Jul"),
        QStringLiteral("Aug"),
        QStringLiteral("Sep"),
        QStringLiteral("Oct"),
        QStringLiteral("Nov"),
        QStringLiteral("Dec"),
    };
    // An unknown month gives indexOf -1, which becomes month 0, and that is rejected below.
    const int monthNumber = int(months.indexOf(month)) + 1;
    bool dayOk = false;
    const int dayNumber = day.toInt(&dayOk);
    bool yearOk = true;
    // A time of day such as "12:34" stands for the current year.
    const int year
        = yearOrTime.contains(QLatin1Char(':')) ? QDate::currentDate().year() : yearOrTime.toInt(&yearOk);
    const QDate date(year, monthNumber, dayNumber);
    // Impossible dates also fail: "Feb", "30", "2021" builds an invalid QDate, so the result is an
    // invalid QDateTime.
    if (monthNumber == 0 || !dayOk || !yearOk || !date.isValid())
        return {};
    return QDateTime(date, QTime(0, 0));
}

} // namespace ftplisting
