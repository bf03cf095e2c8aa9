#pragma once

#include "FrameMaximize.h"
#include "SkinGeometry.h"
#include "SkinStyle.h"

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <optional>

namespace platform::skin {

// Moves or resizes the window by hand while the mouse is held, for platforms whose window
// system does not take over (X11 without a window manager, offscreen).
class ManualDrag {
public:
    void start(QWidget *window, QPoint globalPos, Qt::Edges edges);
    // True while a drag runs; moves or resizes the window to follow the mouse.
    bool follow(QPoint globalPos);
    void stop() { m_window = nullptr; }

private:
    QWidget *m_window = nullptr;
    Qt::Edges m_edges;
    QPoint m_startPos;
    QRect m_startGeometry;
    QPoint m_startFramePos;
};

// The caption bar: the caption image, the window's title and its buttons. A press on a
// button acts on release over the same button; a press elsewhere moves the window; a
// double click maximizes or restores a resizable window.
class CaptionBar : public QWidget {
    Q_OBJECT

public:
    struct Buttons {
        bool close = false;
        bool maximize = false;
        bool minimize = false;
    };

    CaptionBar(QWidget *window, const QPixmap &strip, const SkinGeometry &geometry, const SkinStyle &style,
        Buttons buttons, bool toolWindow, bool resizable, FrameMaximize &maximize);

    const Buttons &buttons() const { return m_buttons; }
    // The buttons shown, right to left from the close button, with their places.
    QList<QPair<CaptionButton, QRect>> buttonPlaces() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::optional<CaptionButton> buttonAt(QPoint pos) const;
    void press(CaptionButton button);
    void toggleMaximized();

    const QPixmap &m_strip;
    const SkinGeometry &m_geometry;
    const SkinStyle &m_style;
    FrameMaximize &m_maximize;
    Buttons m_buttons;
    bool m_toolWindow;
    bool m_resizable;
    std::optional<CaptionButton> m_pressed;
    std::optional<CaptionButton> m_hovered;
    ManualDrag m_drag;
};

// One side of the border, with its corners on the top and bottom sides.
class BorderEdge : public QWidget {
    Q_OBJECT

public:
    BorderEdge(QWidget *window, Qt::Edge edge, const QPixmap &strip, const SkinGeometry &geometry,
        bool resizable, const FrameMaximize &maximize);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Qt::Edges edgesAt(QPoint pos) const;

    Qt::Edge m_edge;
    const QPixmap &m_strip;
    const SkinGeometry &m_geometry;
    bool m_resizable;
    const FrameMaximize &m_maximize;
    ManualDrag m_drag;
};

} // namespace platform::skin
