/*
 * Unminimizes, shows, raises and activates the given window, in that order.
 */
#include "ShowInFront.h"

#include <QWidget>

void ShowInFront(QWidget &window)
{
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}
