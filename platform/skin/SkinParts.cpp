/*
 * Implements the frame's widgets. CaptionBar paints the caption in three pieces plus the title and
 * the buttons, and turns the mouse into move, close, minimize and maximize. BorderEdge paints one
 * side and turns presses near it into resizes. Both first ask the window's QWindow for a system
 * move or resize and fall back to ManualDrag, which keeps the window's geometry and the mouse
 * position from the press and recomputes the window from the mouse's offset on each move until
 * release stops it. The widgets hold references to the strip, geometry, style and maximize state,
 * which must outlive them.
 */
#include "SkinParts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace platform::skin {

namespace {

constexpr int kButtonGap = 2;
constexpr int kButtonMargin = 4;
constexpr int kTitleGap = 6;

// Equal minimum and maximum sizes mean a fixed-size window. This is checked at each use, in
// addition to the resizable flag given at construction.
bool isResizable(const QWidget *window)
{
    return window->minimumSize() != window->maximumSize();
}

} // namespace

void ManualDrag::start(QWidget *window, QPoint globalPos, Qt::Edges edges)
{
    m_window = window;
    m_edges = edges;
    m_startPos = globalPos;
    m_startGeometry = window->geometry();
    m_startFramePos = window->pos();
}

bool ManualDrag::follow(QPoint globalPos)
{
    // Once stop has cleared the window, follow returns false and callers fall through to hover or
    // cursor handling.
    if (!m_window)
        return false;
    const QPoint delta = globalPos - m_startPos;
    // No edges means a move: the whole window follows the mouse's offset.
    if (!m_edges) {
        m_window->move(m_startFramePos + delta);
        return true;
    }
    QRect target = m_startGeometry;
    const QSize min = m_window->minimumSize();
    const QSize max = m_window->maximumSize();
    // The edge that moves stops where the window would leave its size limits.
    if (m_edges & Qt::LeftEdge)
        target.setLeft(qBound(m_startGeometry.right() + 1 - max.width(), m_startGeometry.left() + delta.x(),
            m_startGeometry.right() + 1 - min.width()));
    // The right edge keeps the left edge fixed and clamps the width: a width of 300 dragged by
    // -150 stops at a 200 minimum.
    if (m_edges & Qt::RightEdge)
        target.setWidth(qBound(min.width(), m_startGeometry.width() + delta.x(), max.width()));
    // This clamp works like the left edge's.
    if (m_edges & Qt::TopEdge)
        target.setTop(qBound(m_startGeometry.bottom() + 1 - max.height(), m_startGeometry.top() + delta.y(),
            m_startGeometry.bottom() + 1 - min.height()));
    if (m_edges & Qt::BottomEdge)
        target.setHeight(qBound(min.height(), m_startGeometry.height() + delta.y(), max.height()));
    // A single setGeometry applies every moved edge at once.
    m_window->setGeometry(target);
    return true;
}

CaptionBar::CaptionBar(QWidget *window, const QPixmap &strip, const SkinGeometry &geometry,
    const SkinStyle &style, Buttons buttons, bool toolWindow, bool resizable, FrameMaximize &maximize)
    : QWidget(window)
    , m_strip(strip)
    , m_geometry(geometry)
    , m_style(style)
    , m_maximize(maximize)
    , m_buttons(buttons)
    , m_toolWindow(toolWindow)
    , m_resizable(resizable)
{
    setObjectName(QStringLiteral("skinCaption"));
    // Mouse tracking is on so the hover ring follows the mouse without a button held.
    setMouseTracking(true);
    // Opaque because the middle and both ends together cover the bar.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QList<QPair<CaptionButton, QRect>> CaptionBar::buttonPlaces() const
{
    QList<CaptionButton> shown;
    // Maximize and minimize appear only alongside close; the list runs close, maximize or restore,
    // then minimize.
    if (m_buttons.close) {
        shown << CaptionButton::Close;
        if (m_buttons.maximize)
            shown << (m_maximize.isMaximized() ? CaptionButton::Restore : CaptionButton::Maximize);
        if (m_buttons.minimize)
            shown << CaptionButton::Minimize;
    }
    const SkinNumbers &n = m_geometry.numbers();
    const int top = (height() - n.buttonHeight) / 2;
    // Buttons are laid out right to left: on a 500-pixel bar with the defaults they sit at x 477,
    // 456 and 435.
    int left = width() - kButtonMargin - n.buttonWidth;
    QList<QPair<CaptionButton, QRect>> places;
    for (CaptionButton button : shown) {
        places.append({ button, QRect(left, top, n.buttonWidth, n.buttonHeight) });
        left -= n.buttonWidth + kButtonGap;
    }
    return places;
}

std::optional<CaptionButton> CaptionBar::buttonAt(QPoint pos) const
{
    for (const auto &[button, place] : buttonPlaces()) {
        if (place.contains(pos))
            return button;
    }
    return std::nullopt;
}

void CaptionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool active = window()->isActiveWindow();
    const QRect left = m_geometry.captionLeft(m_toolWindow, active);
    const QRect middle = m_geometry.captionMiddle(m_toolWindow, active);
    const QRect right = m_geometry.captionRight(m_toolWindow, active);
    const int h = height();

    // On a bar narrower than both ends the middle shrinks to nothing. The right end is drawn last,
    // so it covers the left where they overlap.
    const int middleWidth = qMax(0, width() - left.width() - right.width());
    painter.drawTiledPixmap(QRect(left.width(), 0, middleWidth, h), m_strip.copy(middle));
    painter.drawPixmap(QRect(0, 0, left.width(), h), m_strip, left);
    painter.drawPixmap(QRect(width() - right.width(), 0, right.width(), h), m_strip, right);

    const auto places = buttonPlaces();
    // The last place is the leftmost button; the title stops before it.
    const int buttonsLeft = places.isEmpty() ? width() - kButtonMargin : places.last().second.left();
    // An ordinary window's title starts after the caption's left end, while a tool window's starts
    // at the bar's left edge.
    QRect titleArea
        = (m_toolWindow ? QRect(kTitleGap, 0, buttonsLeft - 2 * kTitleGap, h)
                        : QRect(left.width() + kTitleGap, 0, buttonsLeft - left.width() - 2 * kTitleGap, h));
    int alignment = Qt::AlignVCenter | Qt::AlignLeft;
    if (m_style.scheme == 2 && !m_toolWindow) {
        // Centred on the whole caption, as far as the name and the buttons leave room.
        const int centreHalf = qMin(width() / 2 - titleArea.left(), titleArea.right() - width() / 2);
        if (centreHalf > 0)
            titleArea = QRect(width() / 2 - centreHalf, 0, 2 * centreHalf, h);
        alignment = Qt::AlignCenter;
    }
    QFont font = m_toolWindow ? m_style.toolCaptionFont : m_style.captionFont;
    font.setBold(true);
    painter.setFont(font);
    const QString title
        = painter.fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, titleArea.width());
    painter.setPen(m_style.textShadow);
    // The shadow is drawn one pixel down and right, then the title over it.
    painter.drawText(titleArea.translated(1, 1), alignment, title);
    painter.setPen(active ? m_style.captionText : m_style.inactiveCaptionText);
    painter.drawText(titleArea, alignment, title);

    for (const auto &[button, place] : places) {
        painter.drawPixmap(
            place, m_strip, m_geometry.glyph(button, m_pressed == button && m_hovered == button));
        if (m_hovered == button) {
            painter.setPen(m_style.buttonHighlight);
            // The ring reaches one pixel past the glyph's top and left.
            painter.drawRect(place.adjusted(-1, -1, 0, 0));
        }
    }
    painter.setPen(m_style.outline);
    painter.drawLine(0, h - 1, width(), h - 1);
}

void CaptionBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press on a button only arms it; the action comes on release.
    if (const auto button = buttonAt(event->position().toPoint())) {
        m_pressed = button;
        m_hovered = button;
        update();
        return;
    }
    // A maximized window is not moved by the caption.
    if (m_maximize.isMaximized())
        return;
    QWindow *handle = window()->windowHandle();
    // If there is no native window, or the platform refuses a system move, the caption moves the
    // window by hand with no edges.
    if (!handle || !handle->startSystemMove())
        m_drag.start(window(), event->globalPosition().toPoint(), {});
}

void CaptionBar::mouseMoveEvent(QMouseEvent *event)
{
    // While a manual drag runs, moves feed it and hover is left alone.
    if (m_drag.follow(event->globalPosition().toPoint()))
        return;
    const auto hovered = buttonAt(event->position().toPoint());
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
}

void CaptionBar::mouseReleaseEvent(QMouseEvent *event)
{
    // Any release ends a manual drag, whichever button it is.
    m_drag.stop();
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    const CaptionButton pressed = *m_pressed;
    m_pressed.reset();
    update();
    // The action fires only when the release lands on the same button that was pressed.
    if (buttonAt(event->position().toPoint()) == pressed)
        press(pressed);
}

void CaptionBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on the caption away from the buttons toggles maximize.
    if (event->button() == Qt::LeftButton && !buttonAt(event->position().toPoint()))
        toggleMaximized();
}

void CaptionBar::leaveEvent(QEvent *)
{
    m_hovered.reset();
    update();
}

void CaptionBar::press(CaptionButton button)
{
    switch (button) {
    case CaptionButton::Close:
        window()->close();
        break;
    case CaptionButton::Restore:
    case CaptionButton::Maximize:
        toggleMaximized();
        break;
    case CaptionButton::Minimize:
        window()->showMinimized();
        break;
    }
}

void CaptionBar::toggleMaximized()
{
    // Both the flag given at construction and the window's current size limits must allow
    // resizing.
    if (!m_resizable || !isResizable(window()))
        return;
    m_maximize.toggle();
    // The repaint swaps the Maximize and Restore glyphs.
    update();
}

BorderEdge::BorderEdge(QWidget *window, Qt::Edge edge, const QPixmap &strip, const SkinGeometry &geometry,
    bool resizable, const FrameMaximize &maximize)
    : QWidget(window)
    , m_edge(edge)
    , m_strip(strip)
    , m_geometry(geometry)
    , m_resizable(resizable)
    , m_maximize(maximize)
{
    setObjectName(QStringLiteral("skinBorder%1").arg(int(edge)));
    // Tracking is only needed to update the resize cursor.
    setMouseTracking(resizable);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

Qt::Edges BorderEdge::edgesAt(QPoint pos) const
{
    // No edges means no resize and the default cursor.
    if (!m_resizable || !isResizable(window()) || m_maximize.isMaximized())
        return {};
    // The corners: a border's thickness plus the caption's height along each side.
    const int reach = m_geometry.borderThickness() + m_geometry.captionHeight();
    Qt::Edges edges = m_edge;
    if (m_edge == Qt::TopEdge || m_edge == Qt::BottomEdge) {
        if (pos.x() < reach)
            edges |= Qt::LeftEdge;
        else if (pos.x() >= width() - reach)
            edges |= Qt::RightEdge;
    } else {
        if (pos.y() < reach)
            edges |= Qt::TopEdge;
        else if (pos.y() >= height() - reach)
            edges |= Qt::BottomEdge;
    }
    return edges;
}

void BorderEdge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool active = window()->isActiveWindow();
    const int t = m_geometry.borderThickness();
    const QRect corners = m_geometry.borderCorners(active);
    const QRect horizontal = m_geometry.borderHorizontal(active);
    const QRect vertical = m_geometry.borderVertical(active);
    switch (m_edge) {
    case Qt::TopEdge:
    case Qt::BottomEdge: {
        // The top side takes the upper half of the horizontal piece and of the corner square, and
        // the bottom side takes the lower half.
        const int row = m_edge == Qt::TopEdge ? 0 : t;
        painter.drawTiledPixmap(
            QRect(t, 0, width() - 2 * t, t), m_strip.copy(horizontal.adjusted(0, row, 0, row - t)));
        // The corner square's left quarters go at this side's left end, and its right quarters
        // (one thickness further right) at its right end.
        painter.drawPixmap(QRect(0, 0, t, t), m_strip, QRect(corners.left(), corners.top() + row, t, t));
        painter.drawPixmap(
            QRect(width() - t, 0, t, t), m_strip, QRect(corners.left() + t, corners.top() + row, t, t));
        break;
    }
    case Qt::LeftEdge:
        painter.drawTiledPixmap(rect(), m_strip.copy(vertical));
        break;
    case Qt::RightEdge:
        painter.drawTiledPixmap(
            rect(), QPixmap::fromImage(m_strip.copy(vertical).toImage().mirrored(true, false)));
        break;
    }
}

void BorderEdge::mousePressEvent(QMouseEvent *event)
{
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !edges)
        return;
    QWindow *handle = window()->windowHandle();
    // If the platform refuses a system resize, the edge resizes the window by hand from the same
    // edges.
    if (!handle || !handle->startSystemResize(edges))
        m_drag.start(window(), event->globalPosition().toPoint(), edges);
}

void BorderEdge::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag.follow(event->globalPosition().toPoint()))
        return;
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    // Diagonal cursors for corners, a horizontal one for the left and right sides, and a vertical
    // one for the top and bottom.
    if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
        setCursor(Qt::SizeFDiagCursor);
    else if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge))
        setCursor(Qt::SizeBDiagCursor);
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        setCursor(Qt::SizeHorCursor);
    else if (edges)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

void BorderEdge::mouseReleaseEvent(QMouseEvent *)
{
    // Ends any manual resize.
    m_drag.stop();
}

} // namespace platform::skin
