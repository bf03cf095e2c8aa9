/*
 * Exercises the listing parser. ParseListing turns Unix and DOS listing text into a CFTPFiles
 * collection, skipping total lines, empty lines and Unix dot entries. ListingReader does the same
 * from byte pieces of any size, calling back once per completed entry. The collection is addressed
 * from 1 and throws std::out_of_range outside that range, and ParseUnixDate builds a date from the
 * three Unix date fields.
 */
#include "FtpListing.h"

#include <gtest/gtest.h>

using namespace ftplisting;

namespace {

// Midnight is expected even when a Unix line gives a time such as 12:30, because the parsed date
// keeps only the day.
QDateTime day(int year, int month, int dayOfMonth)
{
    return QDateTime(QDate(year, month, dayOfMonth), QTime(0, 0));
}

// The fields one parsed entry should have. The path is non-empty only for a link that names a
// target.
struct Expected {
    bool isDirectory;
    qint64 size;
    QDateTime written;
    QString name;
    QString path;
    QString permissions;
    QString owner;
    QString group;
};

} // namespace

// Each listing line, and the entry it gives (or none).
TEST(FtpListing, UnixAndDosLines)
{
    // A Unix line that gives a time instead of a year is dated in the current year, so the
    // expectations use the current year too.
    const int thisYear = QDate::currentDate().year();
    struct Case {
        const char *why;
        QString line;
        std::optional<Expected> entry;
    };
    // The cases show these rules. A link to dir/sub, or with no target, is a directory, and a link
    // to file.zip is a file. A size that overflows 64 bits becomes 0, and a lower-case month
    // leaves the date invalid. DOS dot-dot entries are kept, while Unix dot entries are dropped.
    const Case cases[] = {
        { "Unix directory with runs of blanks", "drwxr-xr-x    2 ftp      ftp          4096 Jan 10 12:30 pub",
            Expected { true, 4096, day(thisYear, 1, 10), "pub", "", "drwxr-xr-x", "ftp", "ftp" } },
        { "Unix file, two-word name, year", "-rw-r--r--   1 owner group 1234 Mar  3  2001 two   words",
            Expected { false, 1234, day(2001, 3, 3), "two words", "", "-rw-r--r--", "owner", "group" } },
        { "link to a directory", "lrwxrwxrwx 1 root root 7 Feb 1 2020 latest -> dir/sub",
            Expected {
                true, 7, day(2020, 2, 1), "latest -> dir/sub", "dir/sub", "lrwxrwxrwx", "root", "root" } },
        { "link to a file", "lrwxrwxrwx 1 root root 8 Feb 1 2020 latest -> file.zip",
            Expected {
                false, 8, day(2020, 2, 1), "latest -> file.zip", "file.zip", "lrwxrwxrwx", "root", "root" } },
        { "link with the arrow but no target", "lrwxrwxrwx 1 root root 8 Feb 1 2020 latest ->",
            Expected { true, 8, day(2020, 2, 1), "latest ->", "", "lrwxrwxrwx", "root", "root" } },
        { "file beyond 4 GiB keeps its 64-bit size", "-rw-r--r-- 1 u g 5000000000 Dec 24 2023 huge.iso",
            Expected { false, 5000000000, day(2023, 12, 24), "huge.iso", "", "-rw-r--r--", "u", "g" } },
        { "size beyond 64 bits stays 0", "-rw-r--r-- 1 u g 99999999999999999999 Dec 24 2023 odd.bin",
            Expected { false, 0, day(2023, 12, 24), "odd.bin", "", "-rw-r--r--", "u", "g" } },
        { "month in lower case leaves the date unset", "-rw-r--r-- 1 u g 10 jan 24 2023 lower.txt",
            Expected { false, 10, QDateTime(), "lower.txt", "", "-rw-r--r--", "u", "g" } },
        { "total line", "total 48", std::nullopt },
        { "Unix dot entry", "drwxr-xr-x 2 u g 4096 Jan 1 2020 .", std::nullopt },
        { "Unix dot-dot entry", "drwxr-xr-x 2 u g 4096 Jan 1 2020 ..", std::nullopt },
        { "DOS directory", "01-10-24  12:30PM       <DIR>          incoming",
            Expected { true, 0, QDateTime(QDate(2024, 1, 10), QTime(12, 30)), "incoming", "", "", "", "" } },
        { "DOS file, two-word name", "03-03-01  09:05AM                 1024 read   me.txt",
            Expected {
                false, 1024, QDateTime(QDate(2001, 3, 3), QTime(9, 5)), "read me.txt", "", "", "", "" } },
        { "DOS dot-dot entry is kept", "01-10-24  12:30PM       <DIR>          ..",
            Expected { true, 0, QDateTime(QDate(2024, 1, 10), QTime(12, 30)), "..", "", "", "", "" } },
        { "DOS line with an unreadable date and size", "someday sometime big name",
            Expected { false, 0, QDateTime(), "name", "", "", "", "" } },
    };
    for (const Case &c : cases) {
        // Each line is parsed alone, with the CR LF it would end with inside a listing.
        const CFTPFiles files = ParseListing(c.line + QStringLiteral("\r\n"));
        if (!c.entry) {
            EXPECT_EQ(files.Count(), 0) << c.why;
            continue;
        }
        ASSERT_EQ(files.Count(), 1) << c.why;
        // Items are numbered from 1, so the single entry is Item(1).
        const CFTPFile &file = files.Item(1);
        const Expected &e = *c.entry;
        EXPECT_EQ(file.IsDirectory(), e.isDirectory) << c.why;
        EXPECT_EQ(file.FileSize(), e.size) << c.why;
        EXPECT_EQ(file.LastWriteTime(), e.written) << c.why;
        EXPECT_EQ(file.Filename(), e.name) << c.why;
        EXPECT_EQ(file.FilePath(), e.path) << c.why;
        EXPECT_EQ(file.Permissions(), e.permissions) << c.why;
        EXPECT_EQ(file.Owner(), e.owner) << c.why;
        EXPECT_EQ(file.Group(), e.group) << c.why;
    }
}

TEST(FtpListing, WholeListingKeepsOrderAndSkipsEmptyLines)
{
    // Mixes a total line, a dot entry, an empty line and a bare LF ending. Only the three files
    // should remain, in listing order.
    const QString listing
        = QStringLiteral("total 12\r\n"
                         "drwxr-xr-x 2 u g 4096 Jan 1 2020 .\r\n"
                         "-rw-r--r-- 1 u g 1 Jan 1 2020 a.txt\r\n"
                         "\r\n"
                         "-rw-r--r-- 1 u g 2 Jan 1 2020 b.txt\n" // a bare LF ends a line as well
                         "-rw-r--r-- 1 u g 3 Jan 1 2020 c.txt\r\n");
    const CFTPFiles files = ParseListing(listing);
    QStringList names;
    for (const CFTPFile &file : files)
        names << file.Filename();
    EXPECT_EQ(names, QStringList({ "a.txt", "b.txt", "c.txt" }));
    // Empty input, and a listing holding only a total line, both give an empty collection.
    EXPECT_EQ(ParseListing(QString()).Count(), 0);
    EXPECT_EQ(ParseListing(QStringLiteral("total 0\r\n")).Count(), 0);
}

TEST(FtpListing, CollectionAddItemRemove)
{
    CFTPFiles files;
    CFTPFile first;
    first.setFilename(QStringLiteral("one"));
    CFTPFile second;
    second.setFilename(QStringLiteral("two"));
    // Add takes an optional second argument, and items stay addressed by their position from 1 in
    // the order they were added.
    files.Add(first, QStringLiteral("ignored key"));
    files.Add(second);
    EXPECT_EQ(files.Count(), 2);
    EXPECT_EQ(files.Item(2).Filename(), QStringLiteral("two"));
    // Positions 0 and Count() + 1 lie outside the range and throw, and so does removing a position
    // that does not exist.
    EXPECT_THROW(files.Item(0), std::out_of_range);
    EXPECT_THROW(files.Item(3), std::out_of_range);
    // Removing position 1 moves the remaining item down to position 1.
    files.Remove(1);
    EXPECT_EQ(files.Count(), 1);
    EXPECT_EQ(files.Item(1).Filename(), QStringLiteral("two"));
    EXPECT_THROW(files.Remove(5), std::out_of_range);
}

TEST(FtpListing, UnixDates)
{
    // 2024 is a leap year, so 29 Feb is valid and 30 Feb is not. A time in the third field means
    // the current year. An upper-case month, or a day or year containing a non-digit, gives an
    // invalid date.
    EXPECT_EQ(ParseUnixDate("29", "Feb", "2024"), day(2024, 2, 29));
    EXPECT_EQ(ParseUnixDate("5", "Dec", "23:59"), day(QDate::currentDate().year(), 12, 5));
    EXPECT_FALSE(ParseUnixDate("30", "Feb", "2024").isValid());
    EXPECT_FALSE(ParseUnixDate("1", "DEC", "2024").isValid());
    EXPECT_FALSE(ParseUnixDate("x", "Dec", "2024").isValid());
    EXPECT_FALSE(ParseUnixDate("1", "Dec", "20x4").isValid());
}

TEST(FtpListing, AReaderFedInAnyPiecesReadsAsTheWhole)
{
    // Mixes CR LF and bare LF endings, a DOS line, a name with a space, a non-ASCII name and a
    // last line with no ending. Piece boundaries therefore fall inside line endings and multi-byte
    // characters.
    const QByteArray listing = "total 3\r\n"
                               "-rw-r--r-- 1 u g 1 Jan 1 2020 a.txt\r\n"
                               "-rw-r--r-- 1 u g 2 Jan 1 2020 b c.txt\n"
                               "01-02-20  10:00AM       <DIR>          sub\r\n"
                               "-rw-r--r-- 1 u g 3 Jan 1 2020 été.txt"; // the last line has no end
    const auto names = [](const CFTPFiles &files) {
        QStringList result;
        for (const CFTPFile &file : files)
            result << file.Filename();
        return result;
    };
    const QStringList whole = names(ParseListing(QByteArrayView(listing)));
    ASSERT_EQ(whole, QStringList({ "a.txt", "b c.txt", "sub", "été.txt" }));
    // Pieces of 1, 2, 7 and 36 bytes split the text at different points. finish must then flush
    // the unterminated last line so the result equals the whole-text parse.
    for (const qsizetype pieceSize : { 1, 2, 7, 36 }) {
        CFTPFiles files;
        ListingReader reader([&files](CFTPFile &&entry) { files.Add(entry); });
        for (qsizetype at = 0; at < listing.size(); at += pieceSize)
            reader.feed(QByteArrayView(listing).sliced(at, std::min(pieceSize, listing.size() - at)));
        reader.finish();
        EXPECT_EQ(names(files), whole) << "pieces of " << pieceSize;
    }
}

TEST(FtpListing, AnOverlongLineIsSkippedAndTheNextOneRead)
{
    CFTPFiles files;
    ListingReader reader([&files](CFTPFile &&entry) { files.Add(entry); });
    // A line start followed by four pieces of kMaxLineBytes each makes one line far beyond the
    // limit. That line must be dropped whole, while the next line is still read with its name and
    // size.
    const QByteArray endless(ListingReader::kMaxLineBytes, 'x');
    reader.feed("-rw-r--r-- 1 u g 1 Jan 1 2020 ");
    for (int i = 0; i < 4; ++i)
        reader.feed(endless);
    reader.feed("\r\n-rw-r--r-- 1 u g 5 Jan 1 2020 after.txt\r\n");
    reader.finish();
    ASSERT_EQ(files.Count(), 1);
    EXPECT_EQ(files.Item(1).Filename(), QStringLiteral("after.txt"));
    EXPECT_EQ(files.Item(1).FileSize(), 5);
}
