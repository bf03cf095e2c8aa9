#pragma once

#include <QString>

// The command that continues a download into path, quoted for a POSIX shell so that it
// can be pasted as it is printed. A run that skipped Clean URL is resumed without it too.
QString resumeCommand(const QString &url, const QString &path, bool clean = true);

// text as one word of a POSIX shell command.
QString shellQuoted(const QString &text);
