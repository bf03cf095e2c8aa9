#include "DefaultFileName.h"

#include "DownloadUrl.h"

QString defaultFileName(const DownloadUrl &url, const QString &serverName)
{
    if (!serverName.isEmpty())
        return serverName;
    const QString name = url.fileName();
    return name.isEmpty() ? QStringLiteral("index.html") : name;
}
