#pragma once

#include "FrameMaximize.h"
#include "SkinGeometry.h"
#include "SkinStyle.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QPointer>

#include <optional>

class QWidget;

namespace platform::skin {

class CaptionBar;
class BorderEdge;

// Draws a top-level window's caption bar and border from two bitmaps instead of the
// system's frame. The window becomes frameless; its contents move inside the frame, so
// its client area keeps its size. Dragging the caption moves the window and dragging the
// border resizes a resizable one, and its maximize button maximizes and restores it, through
// the window system where it offers that (X11 with a window manager, Wayland) and by
// moving and sizing the window itself where it does not.
//
// Where the platform gives no frameless windows, or the bitmaps cannot carry a frame,
// attach refuses and the window keeps the system frame.
class SkinFrame : public QObject {
    Q_OBJECT

public:
    explicit SkinFrame(QObject *parent = nullptr);
    ~SkinFrame() override;

    // Takes over the window's frame. False, with the window untouched, when it cannot.
    bool attach(QWidget &window, const QPixmap &caption, const QPixmap &border, const SkinNumbers &numbers);
    bool isAttached() const { return m_window != nullptr; }
    QWidget *window() const { return m_window; }
    // Maximized by the window system or, where no window manager runs, by the frame.
    bool isMaximized() const { return m_maximize && m_maximize->isMaximized(); }

    // The colour the frame was made for; the window's background takes it.
    QColor baseColour() const { return m_baseColour; }
    void setBaseColour(const QColor &colour) { m_baseColour = colour; }
    // The active window's title.
    void setCaptionTextColour(const QColor &colour);
    // The inactive window's title.
    void setInactiveCaptionTextColour(const QColor &colour);
    // The line between the caption and the window's contents.
    void setOutlineColour(const QColor &colour);
    // The ring round the caption button under the mouse.
    void setButtonHighlightColour(const QColor &colour);
    // The shadow under the title.
    void setTextShadowColour(const QColor &colour);
    // Titles of ordinary windows, and of tool windows.
    void setCaptionFont(const QFont &font);
    void setToolCaptionFont(const QFont &font);
    // 1: the title follows the caption's left end; 2: the title stands in the caption's middle.
    void setScheme(int scheme);
    int scheme() const { return m_style.scheme; }

    // The caption bar while attached (for tests and screenshots).
    CaptionBar *captionBar() const;

    // True for the widgets the frame adds to a window: a window's own controls are the others.
    static bool isFramePart(const QObject *object);
    // True where the platform draws a frameless top-level window as asked.
    static bool platformDrawsFramelessWindows();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeParts();
    void refresh();

    QPointer<QWidget> m_window;
    QColor m_baseColour;
    SkinStyle m_style;
    std::optional<SkinGeometry> m_geometry;
    std::optional<FrameMaximize> m_maximize;
    QPixmap m_captionStrip;
    QPixmap m_borderStrip;
    QPointer<CaptionBar> m_caption;
    QList<QPointer<BorderEdge>> m_edges;
};

} // namespace platform::skin
