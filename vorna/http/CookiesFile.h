#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QString>

class DownloadUrl;

// A Netscape cookies.txt as browsers, curl and wget write it: one cookie a line, seven
// fields separated by tabs (domain, subdomains too, path, secure only, expiry, name,
// value); "#" begins a comment, "#HttpOnly_" a cookie for HTTP only. Which cookies go to
// an address (domain, path, https only, expired) is Qt's cookie jar's rule.
class CookiesFile {
public:
    // Reads the file; false, with errorText() saying why, when it cannot be read or a
    // cookie in it holds what cannot stand in a request field.
    bool load(const QString &path);
    const QString &errorText() const { return m_error; }
    const QList<QNetworkCookie> &cookies() const { return m_cookies; }

    // The value of the Cookie field for a request of url ("a=1; b=2"); empty when no
    // cookie of the file goes there.
    QByteArray valueFor(const DownloadUrl &url) const;

private:
    QList<QNetworkCookie> m_cookies;
    QString m_error;
};
