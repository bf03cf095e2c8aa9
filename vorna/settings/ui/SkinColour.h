#pragma once

#include <QColor>

// The background every window of the program gives its frames, labels and buttons.
inline QColor SkinColour()
{
    return QColor(123, 189, 214);
}
