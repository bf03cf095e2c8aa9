#include "ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace platform::shell {

QUrl OpenTarget(const QString &target)
{
    if (target.isEmpty())
        return {};
    const QUrl url(target, QUrl::StrictMode);
    // A one-letter scheme would be a drive letter, not an address.
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
}

bool ShellOpen(const QString &target)
{
    const QUrl url = OpenTarget(target);
    if (url.isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace platform::shell
