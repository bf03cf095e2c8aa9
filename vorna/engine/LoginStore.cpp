/*
 * Builds the keys logins are remembered under.
 */
#include "LoginStore.h"

#include "DownloadUrl.h"

QString LoginStore::serverPlace(const DownloadUrl &url)
{
    const QString scheme = url.isSecure() ? QStringLiteral("https") : QStringLiteral("http");
    return scheme + QStringLiteral("://") + DownloadUrl::asciiHost(url.host()).toLower() + QLatin1Char(':')
        + url.port();
}

QString LoginStore::proxyPlace(const QString &host, const QString &port)
{
    return QStringLiteral("proxy://") + host.trimmed().toLower() + QLatin1Char(':') + port.trimmed();
}
