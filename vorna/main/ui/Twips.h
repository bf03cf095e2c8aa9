#pragma once

#include <QtGlobal>

// Window layouts are given in twips. Fifteen twips make one device-independent pixel
// (96 dots an inch); Qt scales those pixels by the screen's device-pixel ratio.
constexpr int kTwipsPerPixel = 15;

inline int twips(int value)
{
    return qRound(value / double(kTwipsPerPixel));
}
