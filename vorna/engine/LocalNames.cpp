/*
 * Picks local paths for a download: the address's name or index.html, and when that path is taken,
 * numbered names tried upward from 1 until one is free.
 */
#include "LocalNames.h"

#include "DownloadUrl.h"

#include <QDir>
#include <QFileInfo>

namespace localnames {

QString forUrl(const DownloadUrl &url)
{
    const QString name = url.fileName();
    return name.isEmpty() ? QStringLiteral("index.html") : name;
}

QString numbered(const QString &path, int n)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.dir().filePath(QStringLiteral("%1 (%2)%3").arg(info.completeBaseName()).arg(n).arg(suffix));
}

QString freeBeside(const QString &path)
{
    // No bound on n: the loop ends only at a name that does not exist.
    for (int n = 1;; ++n) {
        const QString candidate = numbered(path, n);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString freeAt(const QString &path)
{
    return QFileInfo::exists(path) ? freeBeside(path) : path;
}

} // namespace localnames
