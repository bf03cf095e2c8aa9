/*
 * Checks the numbers against the two bitmap sizes once, in the constructor, then maps each frame
 * piece to its source rectangle. Caption pieces are column ranges of the first caption image,
 * shifted right to the second image for tool windows and down one caption height for the inactive
 * look. Border pieces are tiles measured in multiples of the border thickness, and the inactive
 * look begins one look-width to the right of the active one. The rectangles are only meaningful
 * when isValid holds.
 */
#include "SkinGeometry.h"

namespace platform::skin {

namespace {

// Tiles of one border look: corners, horizontal piece, vertical piece.
constexpr int kCornerTile = 2; // times the border's thickness
constexpr int kHorizontalTile = 4;
constexpr int kVerticalTile = 1;
// One look is 7 thicknesses wide: with a 4-pixel border it spans 28 columns, so both looks need
// 56.
constexpr int kLookWidth = kCornerTile + kHorizontalTile + kVerticalTile;

} // namespace

SkinGeometry::SkinGeometry(const SkinNumbers &numbers, QSize captionStrip, QSize borderStrip)
    : m_numbers(numbers)
    , m_captionStrip(captionStrip)
    , m_borderStrip(borderStrip)
{
    const SkinNumbers &n = numbers;
    const int captionImageWidth = n.captionEnd;
    // The glyph block starts at captionEnd and is four buttons wide, so it must end before the
    // second image: with the defaults 240 + 4 * 19 = 316 <= 400.
    const bool ascending = 0 < n.captionLeftEnd && n.captionLeftEnd < n.captionRightStart
        && n.captionRightStart < n.captionEnd && n.captionEnd + 4 * n.buttonWidth <= n.secondCaptionStart;
    // The second image is as wide as the first (captionEnd), so the defaults need 400 + 240 = 640
    // columns, and both glyph rows must fit in the strip's height.
    const bool captionFits = n.buttonWidth > 0 && n.buttonHeight > 0
        && n.secondCaptionStart + captionImageWidth <= captionStrip.width()
        && 2 * n.buttonHeight <= captionStrip.height() && n.buttonHeight <= captionStrip.height() / 2;
    // Integer division: a strip of odd height loses its last row.
    const int thickness = borderStrip.height() / 2;
    const bool borderFits = thickness > 0 && 2 * kLookWidth * thickness <= borderStrip.width();
    m_valid = ascending && captionFits && borderFits;
}

QMargins SkinGeometry::frameMargins() const
{
    const int t = borderThickness();
    return QMargins(t, t + captionHeight(), t, t);
}

QRect SkinGeometry::captionPiece(bool toolWindow, bool active, int from, int to) const
{
    const int left = toolWindow ? m_numbers.secondCaptionStart : 0;
    // The inactive look is the lower half of the image.
    const int top = active ? 0 : captionHeight();
    // For example, the tool window's middle with the defaults lies at x 490, 50 columns wide.
    return QRect(left + from, top, to - from, captionHeight());
}

QRect SkinGeometry::captionLeft(bool toolWindow, bool active) const
{
    return captionPiece(toolWindow, active, 0, m_numbers.captionLeftEnd);
}

QRect SkinGeometry::captionMiddle(bool toolWindow, bool active) const
{
    return captionPiece(toolWindow, active, m_numbers.captionLeftEnd, m_numbers.captionRightStart);
}

QRect SkinGeometry::captionRight(bool toolWindow, bool active) const
{
    return captionPiece(toolWindow, active, m_numbers.captionRightStart, m_numbers.captionEnd);
}

QRect SkinGeometry::glyph(CaptionButton button, bool pressed) const
{
    // With the defaults, Maximize pressed lies at x 240 + 2 * 19 = 278, y 20.
    return QRect(m_numbers.captionEnd + int(button) * m_numbers.buttonWidth,
        pressed ? m_numbers.buttonHeight : 0, m_numbers.buttonWidth, m_numbers.buttonHeight);
}

int SkinGeometry::borderLookLeft(bool active) const
{
    // With a 4-pixel border the inactive look starts at column 28.
    return active ? 0 : kLookWidth * borderThickness();
}

QRect SkinGeometry::borderCorners(bool active) const
{
    const int t = borderThickness();
    return QRect(borderLookLeft(active), 0, kCornerTile * t, 2 * t);
}

QRect SkinGeometry::borderHorizontal(bool active) const
{
    const int t = borderThickness();
    return QRect(borderLookLeft(active) + kCornerTile * t, 0, kHorizontalTile * t, 2 * t);
}

QRect SkinGeometry::borderVertical(bool active) const
{
    const int t = borderThickness();
    return QRect(borderLookLeft(active) + (kCornerTile + kHorizontalTile) * t, 0, kVerticalTile * t, 2 * t);
}

} // namespace platform::skin
