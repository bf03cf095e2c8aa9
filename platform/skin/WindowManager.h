#pragma once

class QWidget;

namespace platform::skin {

// True where something places and maximizes the window at its request: a window manager
// on X11, and every other window system (Wayland's compositor, the offscreen platform's
// own rules). False for X11 without a window manager, where a request to maximize is a
// note that nobody reads.
bool WindowManagerRuns(const QWidget &window);

} // namespace platform::skin
