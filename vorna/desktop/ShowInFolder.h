#pragma once

#include <QString>

class QWidget;

// Shows file selected in its folder through the desktop's file manager
// (org.freedesktop.FileManager1); where there is none, opens the folder, or says why not.
void ShowInFolder(QWidget *owner, const QString &file);
