#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>

// Keeps a window's controls in proportion to the window. The proportions are taken once,
// from the layout the window has when it is prepared, so resizing back and forth never
// drifts. A window's controls are its named widgets below it (a frame's children too, scaled
// by the window's factors as their frame is), except the skin frame and the parts a widget
// is built of; a control placed by a layout (a tool bar, a status bar) keeps its place.
//
// Each edge of a control is scaled, not its size: two controls whose edges meet in the
// design meet at every size, and one that stands clear of another, or inside its frame,
// stays so, whatever the rounding to whole pixels.
class clsResizer {
public:
    // Remembers the window and records the proportions of all its controls.
    void PrepareClass(QWidget &window);
    // Moves and sizes every control from its proportions and the window's current size.
    void ResizeControls();

    // Whether a table was made: only for a window with controls.
    bool hasTable() const { return m_table.has_value(); }
    qsizetype controlCount() const { return m_table ? m_table->size() : 0; }

private:
    struct Entry {
        QPointer<QWidget> control;
        // Its place in the design layout, relative to its container.
        QRect design;
    };
    // The window's design extent along each axis; none where it could not be taken, and
    // then that axis is left as it is.
    struct Extents {
        std::optional<int> horizontal;
        std::optional<int> vertical;
    };

    void RecordPositions();

    QPointer<QWidget> m_window;
    Extents m_design;
    std::optional<QList<Entry>> m_table;
};
