#include "DefaultFileName.h"

#include "DownloadUrl.h"
#include "LocalNames.h"

QString defaultFileName(const DownloadUrl &url)
{
    return localnames::forUrl(url);
}
