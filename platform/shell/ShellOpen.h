#pragma once

#include <QString>
#include <QUrl>

namespace platform::shell {

// What "Open" acts on: an address with a scheme stays as it is, anything else is a
// local path and becomes a file URL (relative paths against the current folder).
QUrl OpenTarget(const QString &target);

// Opens a file, program or web address with the desktop's default handler. Callers do
// not examine the result; it is returned for those that may. Empty text opens nothing.
bool ShellOpen(const QString &target);

} // namespace platform::shell
