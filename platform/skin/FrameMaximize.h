#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>

namespace platform::skin {

// Maximizes and restores a skinned window. Where a window manager runs, it is asked, as
// for any window. Where none runs (X11 alone), a request to maximize changes nothing, so
// the frame does it itself: the window takes the available area of its screen and,
// restored, goes back to the place and size it had.
class FrameMaximize {
public:
    explicit FrameMaximize(QWidget &window);

    // Maximized by the window system or by the frame.
    bool isMaximized() const;
    void toggle();

private:
    QPointer<QWidget> m_window;
    // Where the window goes back to, while the frame keeps it maximized itself.
    std::optional<QRect> m_restoreTo;
};

} // namespace platform::skin
