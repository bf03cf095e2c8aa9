#include "clsResizer.h"

#include "skin/SkinFrame.h"

#include <QLayout>

namespace {

// The window's extent along one axis: its inner area (inside its frame), or where that is
// empty its outer size; none when both are.
std::optional<int> extent(const QWidget &window, Qt::Orientation axis)
{
    const QSize inner = window.contentsRect().size();
    const QSize outer = window.frameGeometry().size();
    const bool horizontal = axis == Qt::Horizontal;
    if (const int innerValue = horizontal ? inner.width() : inner.height(); innerValue > 0)
        return innerValue;
    if (const int outerValue = horizontal ? outer.width() : outer.height(); outerValue > 0)
        return outerValue;
    return std::nullopt;
}

// One edge's place at the current extent. The same design edge always lands on the same
// pixel, so edges that meet keep meeting and an order of edges is never reversed.
int scaled(int edge, int design, int current)
{
    return qRound(double(edge) * current / design);
}

bool layoutHolds(const QLayout &layout, const QWidget *widget)
{
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem *item = layout.itemAt(i);
        if (item->widget() == widget)
            return true;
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
    m_table.reset();
    RecordPositions();
}

void clsResizer::RecordPositions()
{
    m_design = { extent(*m_window, Qt::Horizontal), extent(*m_window, Qt::Vertical) };
    QList<Entry> entries;
    for (QWidget *widget : m_window->findChildren<QWidget *>()) {
        if (isControl(widget))
            entries.append({ widget, widget->geometry() });
    }
    if (!entries.isEmpty())
        m_table = entries;
}

void clsResizer::ResizeControls()
{
    if (!m_window || !m_table)
        return;
    const std::optional<int> width = extent(*m_window, Qt::Horizontal);
    const std::optional<int> height = extent(*m_window, Qt::Vertical);
    for (const Entry &entry : std::as_const(*m_table)) {
        // A control that went, or one its layout places, is left as it is; the others go on.
        QWidget *control = entry.control;
        if (!control || placedByLayout(control))
            continue;
        QRect geometry = control->geometry();
        const QRect &d = entry.design;
        if (width && m_design.horizontal) {
            const int left = scaled(d.x(), *m_design.horizontal, *width);
            const int right = scaled(d.x() + d.width(), *m_design.horizontal, *width);
            geometry.setRect(left, geometry.y(), right - left, geometry.height());
        }
        if (height && m_design.vertical) {
            const int top = scaled(d.y(), *m_design.vertical, *height);
            const int bottom = scaled(d.y() + d.height(), *m_design.vertical, *height);
            geometry.setRect(geometry.x(), top, geometry.width(), bottom - top);
        }
        control->setGeometry(geometry);
    }
}
