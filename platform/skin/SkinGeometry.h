#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace platform::skin {

// The numbers handed to the frame with the bitmaps, as the caption bitmap's own legend
// reads them.
struct SkinNumbers {
    int buttonWidth = 19;
    int buttonHeight = 20;
    int captionLeftEnd = 90; // columns 0 to here: the caption's left end, drawn as it is
    int captionRightStart = 140; // up to here: the middle, repeated along the caption
    int captionEnd = 240; // up to here: the right end under the buttons; the glyphs follow
    int secondCaptionStart = 400; // the second caption image, without the name
};

// Which glyph of the block: the order of the glyphs from the left.
enum class CaptionButton { Close = 0, Restore = 1, Maximize = 2, Minimize = 3 };

// Where each piece lies in the two bitmaps, and how big the frame they make is.
//
// Caption strip: the upper half of each caption image is the active window's caption, the
// lower half the inactive one's; the first image (with the name) heads ordinary windows,
// the second one tool windows. The glyph block holds the four glyphs as they look at rest
// in its first row and pressed in its second.
//
// Border strip: two looks side by side, active then inactive, each of three tiles: a
// square whose quarters are the four corners, a horizontal piece (upper half the top edge,
// lower half the bottom edge) and a vertical piece (the left edge; the right edge is its
// mirror image). The border is half the strip's height thick.
class SkinGeometry {
public:
    SkinGeometry(const SkinNumbers &numbers, QSize captionStrip, QSize borderStrip);

    // False when the bitmaps are too small for the numbers or the numbers do not ascend:
    // such a frame cannot be drawn.
    bool isValid() const { return m_valid; }

    int captionHeight() const { return m_captionStrip.height() / 2; }
    int borderThickness() const { return m_borderStrip.height() / 2; }
    // The frame's share of the window: border all round, the caption bar below the top border.
    QMargins frameMargins() const;

    // The caption's three pieces: left end, middle, right end.
    QRect captionLeft(bool toolWindow, bool active) const;
    QRect captionMiddle(bool toolWindow, bool active) const;
    QRect captionRight(bool toolWindow, bool active) const;
    QRect glyph(CaptionButton button, bool pressed) const;

    QRect borderCorners(bool active) const;
    QRect borderHorizontal(bool active) const;
    QRect borderVertical(bool active) const;

    const SkinNumbers &numbers() const { return m_numbers; }

private:
    QRect captionPiece(bool toolWindow, bool active, int from, int to) const;
    int borderLookLeft(bool active) const;

    SkinNumbers m_numbers;
    QSize m_captionStrip;
    QSize m_borderStrip;
    bool m_valid = false;
};

} // namespace platform::skin
