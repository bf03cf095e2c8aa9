#include "FtpUrl.h"

#include <QUrl>

#include <algorithm>

namespace {

bool isPort(const QString &text)
{
    bool ok = false;
    const uint port = text.toUInt(&ok);
    return ok && port >= 1 && port <= 65535 && !text.startsWith(QLatin1Char('+'));
}

FtpUrl failed(const QString &why)
{
    FtpUrl result;
    result.error = why;
    return result;
}

FtpUrl badPort(const QString &url)
{
    return failed(QStringLiteral("The port in the address is not a number from 1 to 65535: %1").arg(url));
}

// Decoded text goes into command lines (USER, PASS, CWD, RETR): a CR or LF would end the
// line early and let the address send a command of its own; a NUL cuts it short on many
// servers.
bool breaksCommandLine(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
        [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(u'\0'); });
}

// The authority exactly as written, for what QUrl forgives: a user without a password, and
// a port that is written but empty.
QString writtenAuthority(const QString &url)
{
    const QString rest = url.mid(6);
    return rest.left(rest.indexOf(QLatin1Char('/')));
}

} // namespace

FtpUrl FtpUrl::split(const QString &text, Names names)
{
    if (!text.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive))
        return failed(QStringLiteral("The address does not begin with ftp://."));
    if (!text.mid(6).contains(QLatin1Char('/')))
        return failed(QStringLiteral("The address names no file after the host: %1").arg(text));

    const QString authority = writtenAuthority(text);
    // An "@" typed inside the password belongs to the login: only the last one ends it.
    QString escaped = text;
    if (const qsizetype lastAt = authority.lastIndexOf(QLatin1Char('@')); lastAt > 0)
        escaped.replace(6, lastAt, authority.left(lastAt).replace(QLatin1Char('@'), QStringLiteral("%40")));
    const QUrl url(escaped);
    const QString hostAndPort = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    if (hostAndPort.startsWith(QLatin1Char('[')) && !hostAndPort.contains(QLatin1Char(']')))
        return failed(QStringLiteral("The address has an unclosed [ in its host: %1").arg(text));
    if (!url.isValid()) {
        if (url.port() == -1 && hostAndPort.contains(QLatin1Char(':'))
            && !hostAndPort.endsWith(QLatin1Char(']')))
            return badPort(text);
        return failed(QStringLiteral("The address cannot be read: %1 (%2)").arg(text, url.errorString()));
    }

    FtpUrl result;
    if (hostAndPort.endsWith(QLatin1Char(':')) || url.port() == 0)
        return badPort(text);
    if (url.port() > 0)
        result.port = QString::number(url.port());
    if (url.host().isEmpty())
        return failed(QStringLiteral("The address names no host: %1").arg(text));
    result.host = url.host(QUrl::FullyDecoded);

    if (authority.contains(QLatin1Char('@'))) {
        if (!url.userInfo(QUrl::FullyEncoded).contains(QLatin1Char(':')))
            return failed(QStringLiteral("The address names a user but no password (user:password@host): %1")
                              .arg(text));
        result.hasUser = true;
        result.user = url.userName(QUrl::FullyDecoded);
        result.password = url.password(QUrl::FullyDecoded);
    }

    // The port written after the file name is read before decoding: "%3A21" is part of a
    // name, not a port.
    QString encodedPath = url.path(QUrl::FullyEncoded);
    if (names == Names::File) {
        // Only digits count, so a file name holding ":" stays whole.
        const qsizetype lastColon = encodedPath.lastIndexOf(QLatin1Char(':'));
        if (lastColon >= 0 && isPort(encodedPath.mid(lastColon + 1))) {
            result.port = encodedPath.mid(lastColon + 1);
            encodedPath = encodedPath.left(lastColon);
        }
    }
    const QString path = QUrl::fromPercentEncoding(encodedPath.toUtf8());
    if (breaksCommandLine(result.user) || breaksCommandLine(result.password) || breaksCommandLine(path))
        return failed(
            QStringLiteral("The address holds an encoded line break or NUL (%0D, %0A or %00), which no FTP "
                           "command can carry: %1")
                .arg(text));

    if (names == Names::Folder) {
        result.directory = path;
        result.valid = true;
        return result;
    }
    const qsizetype lastSlash = path.lastIndexOf(QLatin1Char('/'));
    result.fileName = path.mid(lastSlash + 1);
    result.directory = path.left(lastSlash);
    if (result.fileName.isEmpty())
        return failed(QStringLiteral("The address names a folder, not a file: %1").arg(text));
    result.valid = true;
    return result;
}
