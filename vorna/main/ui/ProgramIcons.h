#pragma once

#include "ProgramIcon.h"

#include <QIcon>
#include <QString>

// The pictures of the toolbar's buttons by key ("Resume" for the paused "Pause").
QIcon ToolbarIcon(const QString &key);
