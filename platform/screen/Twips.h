#pragma once

#include <QRect>
#include <QtGlobal>

namespace platform::screen {

// Window layouts are given in twips: fifteen make one logical pixel (96 dots an inch).
// Qt scales logical pixels by the screen's device-pixel ratio, so the layouts follow
// the screen without scaling here.
constexpr int kTwipsPerPixel = 15;

// The nearest logical pixel; a negative offset rounds as its mirror image does, so a
// layout keeps its shape on either side of its origin.
constexpr int twips(int value)
{
    return qRound(value / double(kTwipsPerPixel));
}

inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

} // namespace platform::screen
