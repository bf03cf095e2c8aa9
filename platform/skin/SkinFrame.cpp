/*
 * Gives a top-level window a skinned frame drawn by child widgets. attach checks the window, the
 * pixmaps, the skin geometry and the platform, makes the window frameless and grows it by the
 * frame margins so its contents keep their size. It then creates a CaptionBar and four BorderEdge
 * parts that share one FrameMaximize. The event filter re-places the parts when the window resizes
 * or gains a child, and repaints them on activation, title or state changes. The style setters
 * change m_style and repaint.
 */
#include "SkinFrame.h"

#include "SkinParts.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QWidget>

namespace platform::skin {

namespace {

const char *const kFramePartProperty = "skinFramePart";

// The magenta filler of the caption strip shows what lies below.
QPixmap withTransparentFiller(const QPixmap &strip)
{
    QImage image = strip.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb filler = qRgb(255, 0, 255);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is masked off, so only pixels whose colour is exactly pure magenta become
            // fully transparent.
            if ((line[x] & RGB_MASK) == (filler & RGB_MASK))
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return QPixmap::fromImage(image);
}

CaptionBar::Buttons buttonsOf(const QWidget &window, bool resizable)
{
    const Qt::WindowFlags flags = window.windowFlags();
    const Qt::WindowType type = window.windowType();
    CaptionBar::Buttons buttons;
    // Without CustomizeWindowHint the buttons follow the window type. An ordinary resizable window
    // gets all three, a fixed-size one loses maximize, and any other type, such as a dialog, keeps
    // only close.
    if (!(flags & Qt::CustomizeWindowHint)) {
        // The system's choice for the kind of window.
        buttons.close = true;
        const bool ordinary = type == Qt::Window;
        buttons.maximize = ordinary && resizable;
        buttons.minimize = ordinary;
        return buttons;
    }
    // A window without a close button has no control box, and then no buttons at all. (Qt
    // adds the system menu hint to any window with a minimize button, so that says nothing.)
    buttons.close = flags & Qt::WindowCloseButtonHint;
    buttons.maximize = buttons.close && (flags & Qt::WindowMaximizeButtonHint) && resizable;
    buttons.minimize = buttons.close && (flags & Qt::WindowMinimizeButtonHint);
    return buttons;
}

} // namespace

SkinFrame::SkinFrame(QObject *parent)
    : QObject(parent)
{
}

SkinFrame::~SkinFrame()
{
    // The window may already be gone. The edges are held in QPointer, so edges destroyed along
    // with the window are skipped.
    if (m_window)
        m_window->removeEventFilter(this);
    delete m_caption;
    for (const QPointer<BorderEdge> &edge : std::as_const(m_edges))
        delete edge;
}

CaptionBar *SkinFrame::captionBar() const
{
    return m_caption;
}

bool SkinFrame::platformDrawsFramelessWindows()
{
    // Only these platform plugins are accepted; on any other, attach returns false and leaves the
    // window untouched.
    static const QStringList platforms = {
        QStringLiteral("xcb"),
        QStringLiteral("wayland"),
        QStringLiteral("wayland-egl"),
        QStringLiteral("offscreen"),
        QStringLiteral("windows"),
        QStringLiteral("cocoa"),
    };
    return platforms.contains(QGuiApplication::platformName());
}

bool SkinFrame::isFramePart(const QObject *object)
{
    // The property is set on the caption bar and each edge, so other code can tell frame parts
    // from the window's own children.
    return object && object->property(kFramePartProperty).toBool();
}

bool SkinFrame::attach(
    QWidget &window, const QPixmap &caption, const QPixmap &border, const SkinNumbers &numbers)
{
    // Every check comes before any member is set, so a failed attach leaves the frame unattached
    // and the window as it was. A second attach on the same frame fails.
    if (m_window || !window.isWindow() || caption.isNull() || border.isNull())
        return false;
    const SkinGeometry geometry(numbers, caption.size(), border.size());
    if (!geometry.isValid() || !platformDrawsFramelessWindows())
        return false;

    m_geometry.emplace(geometry);
    m_captionStrip = withTransparentFiller(caption);
    m_borderStrip = border;
    m_window = &window;

    // Equal minimum and maximum sizes mark a fixed-size window. That decides the size handling
    // below and is passed on to the caption bar and the edges.
    const bool resizable = window.minimumSize() != window.maximumSize();
    const bool toolWindow = window.windowType() == Qt::Tool;
    const CaptionBar::Buttons buttons = buttonsOf(window, resizable);
    const bool wasVisible = window.isVisible();
    // The frame draws the buttons itself; Qt drops the frameless hint while a window that
    // customizes its frame still asks the system for any button.
    Qt::WindowFlags flags = window.windowFlags();
    if (flags & Qt::CustomizeWindowHint)
        flags &= ~(Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);
    // Changing the flags hides a visible window, which is why its visibility was saved above and
    // is restored at the end.
    window.setWindowFlags(flags | Qt::FramelessWindowHint);

    // The contents move inside the frame and keep their size.
    const QMargins frame = m_geometry->frameMargins();
    const QSize client = window.size();
    // A layout honours the contents margins set next. Without one, each direct child that is not a
    // window is shifted by the top and left margins by hand.
    if (!window.layout()) {
        for (QWidget *child : window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow())
                child->move(child->pos() + QPoint(frame.left(), frame.top()));
        }
    }
    window.setContentsMargins(window.contentsMargins() + frame);
    const QSize nonClient(frame.left() + frame.right(), frame.top() + frame.bottom());
    if (!resizable) {
        // Example: with margins of 4, 24, 4 and 4 and a 300x200 window, the fixed size becomes
        // 308x228.
        window.setFixedSize(client + nonClient);
    } else {
        // An empty minimum and an unbounded maximum are left alone, so only real limits grow by
        // the frame.
        if (!window.minimumSize().isEmpty())
            window.setMinimumSize(window.minimumSize() + nonClient);
        if (window.maximumWidth() < QWIDGETSIZE_MAX)
            window.setMaximumWidth(window.maximumWidth() + nonClient.width());
        if (window.maximumHeight() < QWIDGETSIZE_MAX)
            window.setMaximumHeight(window.maximumHeight() + nonClient.height());
        // A window that sizes itself to its contents at show keeps doing so.
        if (window.testAttribute(Qt::WA_Resized))
            window.resize(client + nonClient);
    }

    // The maximizer is made before the parts, which are given references to it and to m_geometry.
    m_maximize.emplace(window);
    m_caption = new CaptionBar(
        &window, m_captionStrip, *m_geometry, m_style, buttons, toolWindow, resizable, *m_maximize);
    m_caption->setProperty(kFramePartProperty, true);
    // The edges are appended in the order top, left, right, bottom. placeParts relies on that
    // order to give each edge its rectangle.
    for (Qt::Edge edge : { Qt::TopEdge, Qt::LeftEdge, Qt::RightEdge, Qt::BottomEdge }) {
        auto *part = new BorderEdge(&window, edge, m_borderStrip, *m_geometry, resizable, *m_maximize);
        part->setProperty(kFramePartProperty, true);
        m_edges.append(part);
    }
    placeParts();
    window.installEventFilter(this);
    if (wasVisible)
        window.show();
    return true;
}

void SkinFrame::placeParts()
{
    if (!m_window || !m_caption)
        return;
    const int t = m_geometry->borderThickness();
    const int w = m_window->width();
    const int h = m_window->height();
    // Example: with a thickness of 4 in a window 308 pixels wide, the caption starts at 4,4 and is
    // 300 wide. The top and bottom edges span the full width and so cover the corners.
    m_caption->setGeometry(t, t, w - 2 * t, m_geometry->captionHeight());
    const QRect places[] = {
        QRect(0, 0, w, t), // top, with its corners
        QRect(0, t, t, h - 2 * t), // left
        QRect(w - t, t, t, h - 2 * t), // right
        QRect(0, h - t, w, t), // bottom, with its corners
    };
    for (qsizetype i = 0; i < m_edges.size(); ++i) {
        if (m_edges[i])
            m_edges[i]->setGeometry(places[i]);
    }
    // Controls placed later must not cover the frame.
    m_caption->raise();
    for (const QPointer<BorderEdge> &edge : std::as_const(m_edges)) {
        if (edge)
            edge->raise();
    }
}

void SkinFrame::refresh()
{
    if (m_caption)
        m_caption->update();
    for (const QPointer<BorderEdge> &edge : std::as_const(m_edges)) {
        if (edge)
            edge->update();
    }
}

bool SkinFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Resize:
        // A child added later would lie above the parts, so placeParts raises them again.
        case QEvent::ChildAdded:
            placeParts();
            break;
        case QEvent::ActivationChange:
        case QEvent::WindowTitleChange:
        case QEvent::WindowStateChange:
            refresh();
            break;
        default:
            break;
        }
    }
    // The filter only reacts; every event still goes on to the window.
    return QObject::eventFilter(watched, event);
}

// Before attach there are no parts to repaint, but the value stays in m_style, which attach passes
// to the caption bar it makes.
void SkinFrame::setCaptionTextColour(const QColor &colour)
{
    m_style.captionText = colour;
    refresh();
}

void SkinFrame::setInactiveCaptionTextColour(const QColor &colour)
{
    m_style.inactiveCaptionText = colour;
    refresh();
}

void SkinFrame::setOutlineColour(const QColor &colour)
{
    m_style.outline = colour;
    refresh();
}

void SkinFrame::setButtonHighlightColour(const QColor &colour)
{
    m_style.buttonHighlight = colour;
    refresh();
}

void SkinFrame::setTextShadowColour(const QColor &colour)
{
    m_style.textShadow = colour;
    refresh();
}

void SkinFrame::setCaptionFont(const QFont &font)
{
    m_style.captionFont = font;
    refresh();
}

void SkinFrame::setToolCaptionFont(const QFont &font)
{
    m_style.toolCaptionFont = font;
    refresh();
}

void SkinFrame::setScheme(int scheme)
{
    m_style.scheme = scheme;
    refresh();
}

} // namespace platform::skin
