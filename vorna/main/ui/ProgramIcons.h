#pragma once

#include <QIcon>
#include <QString>

// The pictures of the toolbar's buttons by key ("Resume" for the paused "Pause"), and the
// program's own icon for the window and the tray.
QIcon ToolbarIcon(const QString &key);
QIcon ProgramIcon();
