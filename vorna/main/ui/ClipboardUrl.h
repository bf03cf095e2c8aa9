#pragma once

#include <QString>

#include <optional>

// The URL box's text taken from the clipboard's text at load: the whole text without
// outer blanks when it holds "http://", "https://" or "ftp://" anywhere (exact case), else nothing.
std::optional<QString> ClipboardUrl(const QString &clipboardText);
