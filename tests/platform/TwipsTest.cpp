/*
 * Checks that twips become logical pixels at 15 twips a pixel, rounded to the nearest pixel
 * symmetrically in both signs. For example, 8 twips (0.53 px) give 1 and -8 give -1, while 22
 * twips (1.47 px) give 1. The rectangle form converts x, y, width and height separately.
 */
#include "screen/Twips.h"

#include <gtest/gtest.h>

using platform::screen::twips;
using platform::screen::twipsRect;

TEST(Twips, BecomeTheNearestLogicalPixelAtFifteenAPixel)
{
    struct Case {
        int twips;
        int pixels;
    };
    const Case cases[] = {
        { 0, 0 },
        { 7, 0 },
        { 8, 1 },
        { 15, 1 },
        { 22, 1 },
        { 23, 2 },
        { 930, 62 },
        { 1080, 72 },
        { 5796, 386 },
        { -7, 0 },
        { -8, -1 },
        { -22, -1 },
        { -23, -2 },
        { -504, -34 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(twips(c.twips), c.pixels) << c.twips << " twips";
}

TEST(Twips, ARectangleConvertsEachEdgeOnItsOwn)
{
    // 370 twips are 24.67 px and round to 25, while the height of 330 twips rounds on its own to
    // 22.
    EXPECT_EQ(twipsRect(90, 370, 2700, 330), QRect(6, 25, 180, 22));
    EXPECT_EQ(twipsRect(-8, 7, 23, 22), QRect(-1, 0, 2, 1));
}
