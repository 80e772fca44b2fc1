/*
 * Tests for the two region types. The integer one treats rectangles as half-open, cuts rounded
 * corners symmetrically and moves with Offset. The floating one starts infinite, has an explicit
 * empty value, and reports both exact and whole-pixel bounds.
 */
#include "platform/graphics/Region.h"

#include <gtest/gtest.h>

using namespace ortelan;
using namespace ortelan::gfx;

TEST(Rgn, RectangleHoldsItsLeftAndTopButNotItsRightAndBottom)
{
    // (0, 0, 10, 5) holds columns 0 to 9 and rows 0 to 4, so x = 10 and y = 5 fall outside, and a
    // zero-width rectangle such as (3, 3, 3, 8) is empty.
    const Rgn r = CreateRectRgn(0, 0, 10, 5);
    EXPECT_TRUE(PtInRegion(r, 0, 0));
    EXPECT_TRUE(PtInRegion(r, 9, 4));
    EXPECT_FALSE(PtInRegion(r, 10, 4));
    EXPECT_FALSE(PtInRegion(r, 9, 5));
    EXPECT_FALSE(PtInRegion(r, -1, 0));
    EXPECT_EQ(GetRgnBox(r), Rect(0, 0, 10, 5));
    EXPECT_TRUE(CreateRectRgn(3, 3, 3, 8).IsEmpty());
    EXPECT_EQ(GetRgnBox(Rgn()), Rect(0, 0, 0, 0));
}

TEST(Rgn, RoundedRectangleCutsItsCorners)
{
    // 100 x 40 with corner ellipses 20 x 20 (radius 10).
    const Rgn r = CreateRoundRectRgn(0, 0, 100, 40, 20, 20);
    struct Case { int x, y; bool inside; };
    // The expected values fit a distance test against the corner centre (10, 10) with radius 10:
    // (2, 2) is about 11.3 away, (3, 3) about 9.9.
    const Case cases[] = {
        {0, 0, false},   {99, 0, false}, {0, 39, false}, {99, 39, false}, // corners cut
        {1, 1, false},   {2, 2, false},                                   // still outside the arc
        {3, 3, true},                                                     // inside the arc
        {10, 0, true},   {50, 0, true},  {0, 20, true},  {99, 20, true},  // edge middles
        {50, 20, true},  {100, 20, false}, {50, 40, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PtInRegion(r, c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_EQ(GetRgnBox(r), Rect(0, 0, 100, 40));

    // The cut is symmetric: mirrored points agree.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // The mirrors use 99 - x and 39 - y because 99 and 39 are the last column and row
            // held.
            EXPECT_EQ(PtInRegion(r, x, y), PtInRegion(r, 99 - x, y)) << x << "," << y;
            EXPECT_EQ(PtInRegion(r, x, y), PtInRegion(r, x, 39 - y)) << x << "," << y;
        }

    // Zero radii give the plain rectangle; radii larger than the box are limited by it.
    const Rgn square = CreateRoundRectRgn(5, 5, 15, 15, 0, 0);
    EXPECT_TRUE(PtInRegion(square, 5, 5));
    const Rgn ellipse = CreateRoundRectRgn(0, 0, 20, 20, 100, 100);
    EXPECT_TRUE(PtInRegion(ellipse, 10, 10));
    EXPECT_FALSE(PtInRegion(ellipse, 1, 1));

    Rgn moved = r;
    moved.Offset(5, 5);
    // (104, 25) is the held edge middle (99, 20) moved by (5, 5).
    EXPECT_TRUE(PtInRegion(moved, 104, 25));
}

TEST(Region, InfiniteEmptyAndBounds)
{
    Region r;
    EXPECT_TRUE(r.IsInfinite());
    EXPECT_FALSE(r.IsEmpty());
    EXPECT_TRUE(Region::Empty().IsEmpty());
    EXPECT_EQ(Region::Empty().IntBounds(), QRect());

    Region a(QRectF(1.25, 2.5, 3.5, 4));
    a.Union(QRectF(10, 2.5, 1, 1));
    EXPECT_EQ(a.Bounds(), QRectF(1.25, 2.5, 9.75, 4));
    // Integer bounds hold the whole area.
    EXPECT_EQ(a.IntBounds(), QRect(1, 2, 10, 5));
    EXPECT_EQ(Region(QRectF(2, 3, 4, 5)).IntBounds(), QRect(2, 3, 4, 5));
    // A default region is infinite, so the union becomes infinite too.
    a.Union(Region());
    EXPECT_TRUE(a.IsInfinite());
}
