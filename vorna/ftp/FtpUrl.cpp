#include "FtpUrl.h"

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

} // namespace

FtpUrl FtpUrl::split(const QString &url, Names names)
{
    if (!url.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive))
        return failed(QStringLiteral("The address does not begin with ftp://."));
    const QString rest = url.mid(6);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return failed(QStringLiteral("The address names no file after the host: %1").arg(url));

    FtpUrl result;
    QString hostPart = rest.left(slash);
    const qsizetype at = hostPart.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        const QString login = hostPart.left(at);
        const qsizetype colon = login.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return failed(
                QStringLiteral("The address names a user but no password (user:password@host): %1").arg(url));
        result.hasUser = true;
        result.user = login.left(colon);
        result.password = login.mid(colon + 1);
        hostPart = hostPart.mid(at + 1);
    }
    // host:port, and [IPv6]:port
    if (hostPart.startsWith(QLatin1Char('['))) {
        const qsizetype close = hostPart.indexOf(QLatin1Char(']'));
        if (close < 0)
            return failed(QStringLiteral("The address has an unclosed [ in its host: %1").arg(url));
        const QString after = hostPart.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(QLatin1Char(':')) || !isPort(after.mid(1)))
                return badPort(url);
            result.port = after.mid(1);
        }
        hostPart = hostPart.mid(1, close - 1);
    } else if (const qsizetype colon = hostPart.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        if (!isPort(hostPart.mid(colon + 1)))
            return badPort(url);
        result.port = hostPart.mid(colon + 1);
        hostPart = hostPart.left(colon);
    }
    if (hostPart.isEmpty())
        return failed(QStringLiteral("The address names no host: %1").arg(url));
    result.host = hostPart;

    QString path = rest.mid(slash);
    if (names == Names::Folder) {
        result.directory = path;
        result.valid = true;
        return result;
    }
    // A port written after the file name: only digits count, so a file name holding ":"
    // stays whole.
    const qsizetype lastColon = path.lastIndexOf(QLatin1Char(':'));
    if (lastColon >= 0 && isPort(path.mid(lastColon + 1))) {
        result.port = path.mid(lastColon + 1);
        path = path.left(lastColon);
    }
    const qsizetype lastSlash = path.lastIndexOf(QLatin1Char('/'));
    result.fileName = path.mid(lastSlash + 1);
    result.directory = path.left(lastSlash);
    if (result.fileName.isEmpty())
        return failed(QStringLiteral("The address names a folder, not a file: %1").arg(url));
    result.valid = true;
    return result;
}
