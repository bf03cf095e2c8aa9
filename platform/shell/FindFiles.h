#pragma once

#include <QString>
#include <QStringList>

namespace platform::shell {

// The desktop's file search programs that VORNA knows, in the order they are tried.
QStringList FileSearchPrograms();

// Opens the desktop's own file search window where one is installed; otherwise opens
// the file manager at folder (the home folder when empty or gone). Returns whether
// anything was started.
bool ShowFindFiles(const QString &folder);

} // namespace platform::shell
