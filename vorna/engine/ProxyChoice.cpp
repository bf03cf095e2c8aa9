/*
 * Builds the proxy a run uses, either from the stored settings or from URL text, and turns it back
 * into URL text for libcurl or for display. chosen returns a given proxy as it is; otherwise
 * fromSettings reads the stored values, and the password callback fills in only what the settings
 * leave out. curlUrl and shownUrl share the scheme and bracketing helpers. They differ only in
 * that curlUrl adds the password and percent-encodes the login.
 */
#include "ProxyChoice.h"

#include "Settings.h"
#include "SettingsStore.h"

#include <QUrl>

namespace {

// An IPv6 literal such as ::1 becomes [::1], so its colons are not read as the port separator; a
// host that already starts with '[' is left as it is.
QString bracketed(const QString &host)
{
    return host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('['))
        ? QLatin1Char('[') + host + QLatin1Char(']')
        : host;
}

// Any kind other than Socks5 gives http, None included, so callers check isOn first.
QString scheme(ProxyChoice::Kind kind)
{
    return kind == ProxyChoice::Kind::Socks5 ? QStringLiteral("socks5h") : QStringLiteral("http");
}

} // namespace

ProxyChoice ProxyChoice::fromSettings(const SettingsStore &settings)
{
    ProxyChoice proxy;
    // With "Proxy Use" not set to one (default "0"), kind stays None and every other field stays
    // empty.
    if (!settings.readIsOne(settings::kProxyUse, QStringLiteral("0")))
        return proxy;
    // Only "SOCKS5", in any case and with blanks trimmed, picks SOCKS5; any other value gives an
    // HTTP proxy.
    const bool socks = settings.read(settings::kProxyType, QStringLiteral("HTTP"))
                           .trimmed()
                           .compare(QStringLiteral("SOCKS5"), Qt::CaseInsensitive)
        == 0;
    proxy.kind = socks ? Kind::Socks5 : Kind::Http;
    proxy.host = settings.read(settings::kProxyIP, QString());
    // Host and port are kept untrimmed here; curlUrl and shownUrl trim them when they build the
    // URL.
    proxy.port = settings.read(settings::kProxyPort, QString());
    // Missing or unreadable: ftp:// URLs go directly, as with the proxy off.
    proxy.ftpThroughHttp = !socks && settings.readIsOne(settings::kProxyFtp, QStringLiteral("0"));
    proxy.login.user = settings.read(settings::kProxyUser, QString()).trimmed();
    return proxy;
}

ProxyChoice ProxyChoice::chosen(const std::optional<ProxyChoice> &given, const SettingsStore &settings,
    const std::function<QString()> &settingsPassword)
{
    if (given)
        return *given;
    ProxyChoice proxy = fromSettings(settings);
    // The callback is asked only for a proxy that is on and has a user name.
    if (proxy.isOn() && !proxy.login.user.isEmpty() && settingsPassword)
        proxy.login.password = settingsPassword();
    return proxy;
}

std::optional<ProxyChoice> ProxyChoice::fromUrl(const QString &text, QString *error)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString given = url.scheme().toLower();
    ProxyChoice proxy;
    if (given == u"http")
        proxy.kind = Kind::Http;
    else if (given == u"socks5h" || given == u"socks5")
        proxy.kind = Kind::Socks5; // names are resolved at the proxy either way
    if (!url.isValid() || proxy.kind == Kind::None || url.host().isEmpty() || url.port() <= 0
        || (!url.path().isEmpty() && url.path() != u"/")) {
        *error = QStringLiteral("The proxy \"%1\" is not of the form http://[user:password@]host:port or "
                                "socks5h://[user:password@]host:port.")
                     .arg(QUrl(text).toDisplayString(QUrl::RemovePassword));
        return std::nullopt;
    }
    proxy.host = url.host();
    proxy.port = QString::number(url.port());
    // The user and password are kept fully decoded; curlUrl encodes them again.
    proxy.login = { url.userName(QUrl::FullyDecoded), url.password(QUrl::FullyDecoded) };
    return proxy;
}

QString ProxyChoice::curlUrl() const
{
    if (!isOn())
        return {};
    QString login;
    // Percent-encoding keeps a ':' or '@' inside the user or password from splitting the URL: user
    // a@b is written as a%40b.
    if (!this->login.isEmpty())
        login = QString::fromLatin1(QUrl::toPercentEncoding(this->login.user)) + QLatin1Char(':')
            + QString::fromLatin1(QUrl::toPercentEncoding(this->login.password)) + QLatin1Char('@');
    return scheme(kind) + QStringLiteral("://") + login + bracketed(host.trimmed()) + QLatin1Char(':')
        + port.trimmed();
}

QString ProxyChoice::shownUrl() const
{
    if (!isOn())
        return {};
    // The user name is shown as it is, not encoded, and the password is left out.
    const QString user = login.user.isEmpty() ? QString() : login.user + QLatin1Char('@');
    return scheme(kind) + QStringLiteral("://") + user + bracketed(host.trimmed()) + QLatin1Char(':')
        + port.trimmed();
}
