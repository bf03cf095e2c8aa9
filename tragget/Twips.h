#pragma once

#include <QRect>

namespace tragget {

// Forms are laid out in twips; Qt's logical pixels already carry the screen's
// device-pixel ratio, so 15 twips make one of them.
constexpr int twips(int value) { return (value + 7) / 15; }
inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

} // namespace tragget
