#include "DefaultFileName.h"

#include "DownloadUrl.h"
#include "LocalNames.h"

QString defaultFileName(const DownloadUrl &url, const QString &serverName)
{
    if (!serverName.isEmpty())
        return serverName;
    return localnames::forUrl(url);
}
