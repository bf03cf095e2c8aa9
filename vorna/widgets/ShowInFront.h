#pragma once

class QWidget;

// Shows a window where the user sees it: restored if minimized (maximized stays
// maximized), shown, raised and activated. Every command that shows a window uses it, so
// a window minimized without a task bar is never out of reach.
void ShowInFront(QWidget &window);
