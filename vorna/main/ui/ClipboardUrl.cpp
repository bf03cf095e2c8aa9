/*
 * Gives the clipboard text, trimmed, when it mentions an address; otherwise nothing.
 */
#include "ClipboardUrl.h"

#include "DownloadUrl.h"

std::optional<QString> ClipboardUrl(const QString &clipboardText)
{
    if (!DownloadUrl::mentionsAddress(clipboardText))
        return std::nullopt;
    return DownloadUrl::trimmed(clipboardText);
}
