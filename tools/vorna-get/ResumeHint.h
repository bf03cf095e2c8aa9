#pragma once

#include <QString>

// The command that continues a download into path, quoted for a POSIX shell so that it
// can be pasted as it is printed.
QString resumeCommand(const QString &url, const QString &path);

// text as one word of a POSIX shell command.
QString shellQuoted(const QString &text);
