#include "ClipboardUrl.h"

#include "DownloadController.h"

std::optional<QString> ClipboardUrl(const QString &clipboardText)
{
    if (!clipboardText.contains(QStringLiteral("http://"))
        && !clipboardText.contains(QStringLiteral("https://"))
        && !clipboardText.contains(QStringLiteral("ftp://")))
        return std::nullopt;
    return DownloadController::TrimmedUrl(clipboardText);
}
