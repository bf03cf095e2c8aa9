/*
 * Keeps a window's named controls in proportion as the window is resized. PrepareClass binds the
 * window and records each control's left, top, width and height as fractions of the window's
 * extent at that moment. ResizeControls multiplies those fractions by the current extent and
 * places each control again. PrepareClass must come first, and calling it again replaces the
 * table.
 */
#include "clsResizer.h"

#include "skin/SkinFrame.h"

#include <QLayout>

namespace {

enum Property { Left, Top, Width, Height };

bool isHorizontal(Property property)
{
    return property == Left || property == Width;
}

// The window's extent along one axis: its inner area (inside its frame), or where that is
// empty its outer size; none when both are.
std::optional<int> extent(const QWidget &window, Property property)
{
    const QSize inner = window.contentsRect().size();
    const QSize outer = window.frameGeometry().size();
    const int innerValue = isHorizontal(property) ? inner.width() : inner.height();
    if (innerValue > 0)
        return innerValue;
    const int outerValue = isHorizontal(property) ? outer.width() : outer.height();
    if (outerValue > 0)
        return outerValue;
    return std::nullopt;
}

int valueOf(const QRect &geometry, Property property)
{
    switch (property) {
    case Left:
        return geometry.x();
    case Top:
        return geometry.y();
    case Width:
        return geometry.width();
    case Height:
        return geometry.height();
    }
    return 0;
}

// moveLeft and moveTop shift the rectangle but keep its size, while setWidth and setHeight keep
// its left and top edges, so the four properties can be set one after another in any order.
void setValue(QRect &geometry, Property property, int value)
{
    switch (property) {
    case Left:
        geometry.moveLeft(value);
        break;
    case Top:
        geometry.moveTop(value);
        break;
    case Width:
        geometry.setWidth(value);
        break;
    case Height:
        geometry.setHeight(value);
        break;
    }
}

bool layoutHolds(const QLayout &layout, const QWidget *widget)
{
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem *item = layout.itemAt(i);
        if (item->widget() == widget)
            return true;
        // Nested layouts are searched too, so a control in a sub-layout of the parent's layout
        // also counts as placed.
        if (const QLayout *inner = item->layout(); inner && layoutHolds(*inner, widget))
            return true;
    }
    return false;
}

// A layout places the widget and would undo any place given to it.
bool placedByLayout(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    return parent && parent->layout() && layoutHolds(*parent->layout(), widget);
}

// Qt names the parts its widgets are built of "qt_..."; the program names its controls.
bool isControl(const QWidget *widget)
{
    const QString name = widget->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || widget->isWindow())
        return false;
    // The widget and every parent up to the window are checked, so children of a skin frame part
    // are skipped as well.
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (platform::skin::SkinFrame::isFramePart(w))
            return false;
    }
    return true;
}

} // namespace

void clsResizer::PrepareClass(QWidget &window)
{
    m_window = &window;
    // Clearing first means that a window with no controls leaves no table, and ResizeControls then
    // does nothing.
    m_table.reset();
    RecordPositions();
}

void clsResizer::RecordPositions()
{
    QList<Entry> entries;
    for (QWidget *widget : m_window->findChildren<QWidget *>()) {
        if (!isControl(widget))
            continue;
        Entry entry { widget, {} };
        const QRect geometry = widget->geometry();
        for (Property property : { Left, Top, Width, Height }) {
            // Example: a control at x 30 in an inner area 300 wide records Left as 0.1. A property
            // whose extent is none gets no fraction and is never changed later.
            if (const std::optional<int> reference = extent(*m_window, property))
                entry.ratio[property] = float(double(valueOf(geometry, property)) / *reference);
        }
        entries.append(entry);
    }
    if (!entries.isEmpty())
        m_table = entries;
}

void clsResizer::ResizeControls()
{
    if (!m_window || !m_table)
        return;
    for (const Entry &entry : std::as_const(*m_table)) {
        // A control that went, or one its layout places, is left as it is; the others go on.
        QWidget *control = entry.control;
        if (!control || placedByLayout(control))
            continue;
        QRect geometry = control->geometry();
        for (Property property : { Left, Top, Width, Height }) {
            const std::optional<int> reference = extent(*m_window, property);
            // Continuing the example, at an inner width of 450 Left becomes qRound(0.1 × 450) =
            // 45. A property with no recorded fraction, or no current extent, keeps the control's
            // present value.
            if (entry.ratio[property] && reference)
                setValue(geometry, property, qRound(double(*entry.ratio[property]) * *reference));
        }
        control->setGeometry(geometry);
    }
}
