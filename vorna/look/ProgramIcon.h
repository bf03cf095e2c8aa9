#pragma once

#include <QIcon>
#include <QImage>

// The program's own icon, drawn here: a downward arrow in a disc of the skin colour. The
// window, the tray and the installed desktop icons all show it.
QImage ProgramIconImage(int size);
QIcon ProgramIcon();
