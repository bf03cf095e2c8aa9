#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

// The background every window of the program gives its frames, labels and buttons.
inline QColor SkinColour()
{
    return QColor(123, 189, 214);
}

// Gives a window or control the colour as its background; buttons show it as their face.
inline void SetBackColour(QWidget &widget, const QColor &colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Button, colour);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}
