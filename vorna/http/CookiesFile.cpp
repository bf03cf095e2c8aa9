#include "CookiesFile.h"

#include "DownloadUrl.h"
#include "RequestField.h"

#include <QDateTime>
#include <QFile>
#include <QNetworkCookieJar>
#include <QUrl>

namespace {

// The jar's matching is what is wanted; only its way of taking a whole list is protected.
class Jar : public QNetworkCookieJar {
public:
    explicit Jar(const QList<QNetworkCookie> &cookies) { setAllCookies(cookies); }
};

} // namespace

bool CookiesFile::load(const QString &path)
{
    m_cookies.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("The cookies file \"%1\" cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    int lineNumber = 0;
    for (QByteArray line : file.readAll().split('\n')) {
        ++lineNumber;
        if (line.endsWith('\r'))
            line.chop(1);
        constexpr char kHttpOnly[] = "#HttpOnly_";
        const bool httpOnly = line.startsWith(kHttpOnly);
        if (httpOnly)
            line.remove(0, int(sizeof(kHttpOnly)) - 1);
        else if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        const QString text = QString::fromUtf8(line);
        if (const QString why = requestfield::refusal(
                QStringLiteral("Line %1 of the cookies file \"%2\"").arg(lineNumber).arg(path), text);
            !why.isEmpty()) {
            m_error = why;
            return false;
        }
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 7)
            continue; // not a cookie line, as curl and wget pass it over
        QNetworkCookie cookie(fields[5], fields[6]);
        // A leading dot is what the jar reads as "and its subdomains".
        QString domain = QString::fromUtf8(fields[0]).toLower();
        if (domain.startsWith(QLatin1Char('.')))
            domain.remove(0, 1);
        cookie.setDomain(fields[1].toUpper() == "TRUE" ? QLatin1Char('.') + domain : domain);
        cookie.setPath(QString::fromUtf8(fields[2]));
        cookie.setSecure(fields[3].toUpper() == "TRUE");
        cookie.setHttpOnly(httpOnly);
        // 0 is a cookie of the browser's session, which has no end of its own.
        if (const qint64 expiry = fields[4].toLongLong(); expiry > 0)
            cookie.setExpirationDate(QDateTime::fromSecsSinceEpoch(expiry));
        m_cookies.append(cookie);
    }
    return true;
}

QByteArray CookiesFile::valueFor(const DownloadUrl &url) const
{
    if (m_cookies.isEmpty() || url.isFtp())
        return {};
    const QString scheme = url.isSecure() ? QStringLiteral("https") : QStringLiteral("http");
    const QUrl address(scheme + QStringLiteral("://") + url.asciiHostAndPort() + url.requestTarget());
    QByteArray value;
    for (const QNetworkCookie &cookie : Jar(m_cookies).cookiesForUrl(address)) {
        if (!value.isEmpty())
            value += "; ";
        value += cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
    }
    return value;
}
