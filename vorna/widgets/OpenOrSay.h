#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// Why the desktop could not open target, as a user reads it: a local file that is gone, no
// opener installed, or no program set for it.
QString CannotOpenText(const QString &target);

// Opens target (a file, folder or address) with the desktop's handler. When nothing opens
// it, a message beside owner says what and why, offers to copy the path or address, and
// for a local file offers its folder. Returns whether the desktop took it.
bool OpenOrSay(QWidget *owner, const QString &target);

// The message of the last failure while it is shown, or none.
QMessageBox *CannotOpenMessage(QWidget *owner);
