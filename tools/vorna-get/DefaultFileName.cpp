#include "DefaultFileName.h"

#include "FtpUrl.h"

#include <QByteArray>

namespace {

const QString kIndex = QStringLiteral("index.html");

// The path of an http:// URL (or any URL but ftp://): after the host, before "?" or "#".
QString lastSegmentOfPath(const QString &url)
{
    QString rest = url;
    if (const qsizetype scheme = rest.indexOf(QStringLiteral("://")); scheme >= 0)
        rest = rest.mid(scheme + 3);
    for (const QChar end : { QLatin1Char('?'), QLatin1Char('#') }) {
        if (const qsizetype at = rest.indexOf(end); at >= 0)
            rest = rest.left(at);
    }
    const qsizetype slash = rest.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : rest.mid(slash + 1);
}

QString safeName(const QString &decoded)
{
    QString name = decoded;
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    }
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return kIndex;
    return name;
}

} // namespace

QString defaultFileName(const QString &url)
{
    // ftp:// names its file as the FTP client reads the URL (a port may follow the name).
    // Its split decodes the name already; decoding twice would read "%2541" as "A".
    if (url.startsWith(QStringLiteral("ftp://"), Qt::CaseInsensitive))
        return safeName(FtpUrl::split(url).fileName);
    return safeName(QString::fromUtf8(QByteArray::fromPercentEncoding(lastSegmentOfPath(url).toUtf8())));
}
