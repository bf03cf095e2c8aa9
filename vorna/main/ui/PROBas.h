#pragma once

#include <QtGlobal>

class ProgressPicture;
class QWidget;

// Draws percent (held to 0..100) into the picture as a box filled from its left edge,
// combined with the background by not-xor-pen, so the blue fore colour shows as
// RGB(132,66,233) on the skin colour.
void DrawProgressBar(ProgressPicture &picture, qint16 percent);

// Raises and activates the window at its own place and size.
void BringToFront(QWidget &window);
