#pragma once

#include "CFTPFiles.h"

#include <QDateTime>
#include <QString>

// The text of a LIST reply read into entries. Both the Unix long-listing style and the
// DOS style are understood; a line that does not fit leaves the fields it lacks at their
// defaults and never stops the parse.
namespace ftplisting {

CFTPFiles ParseListing(const QString &listing);

// Midnight of the given day; an invalid QDateTime when a part does not convert. A third
// argument holding ":" is a time of day, which stands for the current year.
QDateTime ParseUnixDate(const QString &day, const QString &month, const QString &yearOrTime);

} // namespace ftplisting
