/*
 * Carries out maximize and restore for a skinned window. It uses the window system's maximized
 * state where a window manager runs, and otherwise fills the screen's available area itself and
 * remembers the earlier geometry.
 */
#include "FrameMaximize.h"

#include "WindowManager.h"

#include <QScreen>

namespace platform::skin {

FrameMaximize::FrameMaximize(QWidget &window)
    : m_window(&window)
{
}

bool FrameMaximize::isMaximized() const
{
    return m_window && (m_window->isMaximized() || m_restoreTo);
}

void FrameMaximize::toggle()
{
    if (!m_window)
        return;
    // A saved geometry is checked first, so a window the frame maximized goes back to it.
    if (m_restoreTo) {
        const QRect restoreTo = *m_restoreTo;
        m_restoreTo.reset();
        m_window->setGeometry(restoreTo);
        return;
    }
    if (m_window->isMaximized()) {
        m_window->showNormal();
        return;
    }
    if (WindowManagerRuns(*m_window)) {
        m_window->showMaximized();
        return;
    }
    m_restoreTo = m_window->geometry();
    // The frame is the window's own, so its outer edge is the widget's.
    m_window->setGeometry(m_window->screen()->availableGeometry());
}

} // namespace platform::skin
