#pragma once

#include <QString>
#include <QStringList>

// The command that continues a download into path, quoted for a POSIX shell so that it
// can be pasted as it is printed. A run that skipped Clean URL is resumed without it too;
// requestArguments (the run's --header, --referer, --cookies) go along.
QString resumeCommand(
    const QString &url, const QString &path, bool clean = true, const QStringList &requestArguments = {});

// text as one word of a POSIX shell command.
QString shellQuoted(const QString &text);
