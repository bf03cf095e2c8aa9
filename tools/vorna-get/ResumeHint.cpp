/*
 * Builds a command that resumes a download, with each piece quoted as one POSIX shell word so it
 * can be pasted as printed.
 */
#include "ResumeHint.h"

#include <QRegularExpression>

QString shellQuoted(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:@%+=,-]+$"));
    if (plain.match(text).hasMatch())
        return text;
    // Any other text is wrapped in single quotes, and each inner quote closes, escapes and
    // reopens: it's becomes 'it'\''s'.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("'\\''"))
        + QLatin1Char('\'');
}

QString resumeCommand(
    const QString &url, const QString &path, bool clean, const QStringList &requestArguments)
{
    QString options;
    for (const QString &argument : requestArguments)
        options += QLatin1Char(' ') + shellQuoted(argument);
    return QStringLiteral("vorna-get --resume -o %1%2%3 %4")
        .arg(shellQuoted(path), clean ? QString() : QStringLiteral(" --no-clean"), options, shellQuoted(url));
}
