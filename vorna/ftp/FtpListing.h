#pragma once

#include "CFTPFiles.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <functional>

// The text of a LIST reply read into entries. Both the Unix long-listing style and the
// DOS style are understood; a line that does not fit leaves the fields it lacks at their
// defaults and never stops the parse.
namespace ftplisting {

CFTPFiles ParseListing(QByteArrayView listing);
CFTPFiles ParseListing(const QString &listing);

// Reads a listing as its bytes arrive, one line at a time: it holds only the line not yet
// ended, so a listing costs memory for the entries the caller keeps, not for its text.
// A line longer than kMaxLineBytes is no listing line; it is skipped.
class ListingReader {
public:
    static constexpr qsizetype kMaxLineBytes = 64 * 1024;
    // Each entry read goes to keep.
    explicit ListingReader(std::function<void(CFTPFile &&)> keep = {});

    void feed(QByteArrayView bytes);
    // The listing has ended: a last line without its line end is read too.
    void finish();

private:
    void readLine(QByteArrayView line);

    std::function<void(CFTPFile &&)> m_keep;
    QByteArray m_line;
    bool m_skipping = false; // inside an overlong line, up to its end
};

// Midnight of the given day; an invalid QDateTime when a part does not convert. A third
// argument holding ":" is a time of day, which stands for the current year.
QDateTime ParseUnixDate(const QString &day, const QString &month, const QString &yearOrTime);

} // namespace ftplisting
