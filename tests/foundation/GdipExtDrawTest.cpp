// Shapes on small bitmaps; pixels are checked on flat areas only.
#include "foundation/GDIP_Ext.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ortelan;
using namespace ortelan::gfx;

namespace {

constexpr ARGB kRed = 0xFFFF0000;
constexpr ARGB kBlue = 0xFF0000FF;

::testing::AssertionResult Near(ARGB Actual, ARGB Expected)
{
    const int d[] = {AlphaOf(Actual) - AlphaOf(Expected), RedOf(Actual) - RedOf(Expected),
                     GreenOf(Actual) - GreenOf(Expected), BlueOf(Actual) - BlueOf(Expected)};
    for (int v : d)
        if (std::abs(v) > 1)
            return ::testing::AssertionFailure() << std::hex << Actual << " is not " << Expected;
    return ::testing::AssertionSuccess();
}

class GdipExtDraw : public ::testing::Test {
protected:
    // A 40 x 30 bitmap whose untouched pixels read 0, which the checks for 0u rely on.
    Bitmap bmp{40, 30};
};

} // namespace

TEST_F(GdipExtDraw, DrawRoundRectWithoutRadiiIsAPlainFilledAndOutlinedRectangle)
{
    std::unique_ptr<Path> kept;
    {
        Graphics g(bmp);
        g.SetSmoothingMode(SmoothingMode::AntiAlias);
        // Radii 0 give square corners; with false no path is returned, with true the path comes
        // back for the caller to keep.
        EXPECT_EQ(DrawRoundRect(g, 2, 2, 20, 10, 0, 0, 1.0f, kRed, kBlue, false), nullptr);
        kept = DrawRoundRect(g, 2, 16, 20, 10, 0, 0, 1.0f, kRed, kBlue, true);
    }
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Bounds(), QRectF(2, 16, 20, 10));
    // Outline on columns 2 and 22 and rows 2 and 12; fill inside, corners square.
    EXPECT_TRUE(Near(bmp.Pixel(2, 2), kRed));
    EXPECT_TRUE(Near(bmp.Pixel(22, 12), kRed));
    EXPECT_TRUE(Near(bmp.Pixel(12, 2), kRed));
    EXPECT_TRUE(Near(bmp.Pixel(3, 3), kBlue));
    EXPECT_TRUE(Near(bmp.Pixel(21, 11), kBlue));
    EXPECT_EQ(bmp.Pixel(1, 7), 0u);
    EXPECT_EQ(bmp.Pixel(23, 7), 0u);
}

TEST_F(GdipExtDraw, RoundedCornersStayEmptyAndTheBodyIsFilled)
{
    {
        Graphics g(bmp);
        g.SetSmoothingMode(SmoothingMode::AntiAlias);
        // The outline colour 0 has alpha 0, so only the blue fill shows; the 8-pixel radii leave
        // the corner pixels empty.
        DrawRoundRect(g, 0, 0, 38, 28, 8, 8, 1.6f, 0, kBlue, false);
    }
    EXPECT_EQ(bmp.Pixel(0, 0), 0u);
    EXPECT_EQ(bmp.Pixel(1, 1), 0u);
    EXPECT_EQ(bmp.Pixel(37, 27), 0u);
    EXPECT_TRUE(Near(bmp.Pixel(19, 14), kBlue));
    EXPECT_TRUE(Near(bmp.Pixel(4, 4), kBlue));
    EXPECT_TRUE(Near(bmp.Pixel(19, 1), kBlue)); // edge middles are straight
    EXPECT_TRUE(Near(bmp.Pixel(1, 14), kBlue));
}

TEST_F(GdipExtDraw, RoundRectPathOutline)
{
    const auto p = RoundRectPath(5, 6, 30, 20, 4, 3, false);
    EXPECT_EQ(p->Bounds(), QRectF(5, 6, 30, 20));
    EXPECT_EQ(p->GetFillMode(), FillMode::Alternate);
    const auto flat = RoundRectPath(5, 6, 30, 20, 4, 3, true);
    EXPECT_NEAR(flat->Bounds().width(), 30, 0.01);
    // A corner point is outside, the middle of each edge on the outline.
    EXPECT_FALSE(p->QtPath().contains(QPointF(5.3, 6.3)));
    EXPECT_TRUE(p->QtPath().contains(QPointF(20, 6.5)));
    EXPECT_TRUE(p->QtPath().contains(QPointF(5.5, 16)));
}

TEST_F(GdipExtDraw, RoundRectPathExRadiusPerCorner)
{
    // Only the top-left corner rounded.
    const auto p = RoundRectPathEx(0, 0, 30, 20, {10, 10, 0, 0, 0, 0, 0, 0}, false);
    {
        Graphics g(bmp);
        g.SetSmoothingMode(SmoothingMode::AntiAlias);
        // Only the first two of the eight radii are set, so the top-left corner alone is cut: (1,
        // 1) stays empty while the other three corners are filled.
        g.FillPath(Brush::Solid(kBlue), *p);
    }
    EXPECT_EQ(bmp.Pixel(1, 1), 0u);
    EXPECT_TRUE(Near(bmp.Pixel(29, 1), kBlue));
    EXPECT_TRUE(Near(bmp.Pixel(1, 19), kBlue));
    EXPECT_TRUE(Near(bmp.Pixel(29, 19), kBlue));
}

TEST_F(GdipExtDraw, DrawRoundRectDCCornersOfTheirOwn)
{
    // All four radii are 0: square corners, and with false no path is returned.
    EXPECT_EQ(DrawRoundRectDC(bmp.Canvas(), 1, 1, 36, 26, 0, 0, 0, 0, 1.0f, kRed, kBlue, false), nullptr);
    EXPECT_TRUE(Near(bmp.Pixel(1, 1), kRed)); // square corners
    EXPECT_TRUE(Near(bmp.Pixel(37, 27), kRed));
    EXPECT_TRUE(Near(bmp.Pixel(20, 14), kBlue));

    Bitmap top(40, 30);
    // Radii 8, 8 followed by 0, 0 round the top corners only, and true returns the outline path.
    const auto path = DrawRoundRectDC(top.Canvas(), 1, 1, 36, 26, 8, 8, 0, 0, 1.0f, kRed, kBlue, true);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(top.Pixel(1, 1), 0u);  // rounded top corners
    EXPECT_EQ(top.Pixel(37, 1), 0u);
    EXPECT_TRUE(Near(top.Pixel(1, 27), kRed)); // square bottom corners
    EXPECT_TRUE(Near(top.Pixel(37, 27), kRed));
    EXPECT_FALSE(top.Canvas().IsPainting()); // its graphics object is gone
}

TEST_F(GdipExtDraw, FillPathGradientFromCentreToSurround)
{
    const auto path = RoundRectPath(0, 0, 38, 28, 0, 0, false);
    {
        Graphics g(bmp);
        // The factor 0.2 + 0.3 * (1/14) / 0.25 is about 0.286, and 0.286 of 255 is about 73, the
        // value checked one pixel inside the top edge.
        FillPathGradient(g, *path, 19, 14, 0xFFFFFFFF, 0xFF000000);
    }
    EXPECT_TRUE(Near(bmp.Pixel(19, 14), 0xFFFFFFFF));
    // One pixel inside the top edge: position 1/14 from the outline, factor 0.2 + 0.3 * (1/14) / 0.25.
    EXPECT_NEAR(RedOf(bmp.Pixel(19, 1)), 73, 2);
    EXPECT_LT(RedOf(bmp.Pixel(19, 7)), RedOf(bmp.Pixel(19, 12)));
    EXPECT_FALSE(path->IsEmpty()); // the path stays the caller's
}

TEST_F(GdipExtDraw, DrawLineExSolidAndDashed)
{
    {
        Graphics g(bmp);
        DrawLineEx(g, 0, 5, 39, 5, kRed, 1.0f, LineCap::Flat, LineCap::Flat, DashStyle::Solid, DashCap::Flat);
        // A 2-pixel dashed line: each 8-pixel period has 6 drawn and 2 empty pixels, so 32 columns
        // hold 8 gap pixels; 6 to 10 are accepted for anti-aliased dash ends.
        DrawLineEx(g, 0, 20, 39, 20, kBlue, 2.0f, LineCap::Flat, LineCap::Flat, DashStyle::Dash, DashCap::Flat);
    }
    EXPECT_TRUE(Near(bmp.Pixel(10, 5), kRed));
    EXPECT_EQ(bmp.Pixel(10, 3), 0u);
    EXPECT_EQ(bmp.Pixel(10, 7), 0u);
    // Dashes of 3 widths on, 1 off: 6 pixels drawn, 2 left out.
    int gaps = 0;
    for (int x = 0; x < 32; ++x)
        if (AlphaOf(bmp.Pixel(x, 20)) < 128)
            ++gaps;
    EXPECT_GE(gaps, 6);
    EXPECT_LE(gaps, 10);
}

TEST_F(GdipExtDraw, FillRegionClippedReplacesTheClipAndKeepsIt)
{
    Graphics g(bmp);
    g.SetClip(QRectF(0, 0, 40, 30));
    Region region(QRectF(0, 0, 40, 30));
    // Rect here is left, top, right, bottom: (5, 5, 10, 10) fills up to (9, 9) but not (10, 10).
    // The full-bitmap clip is replaced by that rectangle, which stays set afterwards.
    FillRegionClipped(g, region, Brush::Solid(kBlue), Rect(5, 5, 10, 10));
    EXPECT_TRUE(Near(bmp.Pixel(5, 5), kBlue));
    EXPECT_TRUE(Near(bmp.Pixel(9, 9), kBlue));
    EXPECT_EQ(bmp.Pixel(10, 10), 0u);
    EXPECT_EQ(bmp.Pixel(4, 5), 0u);
    EXPECT_EQ(g.GetClip().Bounds(), QRectF(5, 5, 5, 5)); // not restored
}

TEST_F(GdipExtDraw, FadedPictures)
{
    Bitmap glyph(4, 3);
    glyph.Clear(0xFF00FF00);
    glyph.SetPixel(0, 0, 0xC800FF00); // alpha 200 in the top-left corner
    glyph.SetPixel(3, 2, 0x0100FF00); // alpha 1

    struct Case { std::uint8_t pct; std::uint8_t full, corner, faint; };
    // Each pixel's alpha is scaled by (100 - pct) / 100, while its colour channels are kept.
    const Case cases[] = {
        {0, 255, 200, 1},
        {50, 128, 100, 0},  // 127.5 -> 128 and 0.5 -> 0 (halves to even)
        {100, 0, 0, 0},     // fully transparent clone: nothing visible
    };
    for (const auto& c : cases) {
        Bitmap target(4, 3);
        // Drawn unscaled into a 4 x 3 box at the origin, so each target pixel matches one glyph
        // pixel.
        DrawImageFadedDC(target.Canvas(), &glyph, 0, 0, 4, 3, c.pct);
        EXPECT_NEAR(AlphaOf(target.Pixel(2, 1)), c.full, 1) << int(c.pct);
        EXPECT_NEAR(AlphaOf(target.Pixel(0, 0)), c.corner, 1) << int(c.pct); // top row and left column too
        EXPECT_NEAR(AlphaOf(target.Pixel(0, 2)), c.full, 1) << int(c.pct);
        EXPECT_EQ(AlphaOf(target.Pixel(3, 2)), c.faint) << int(c.pct);
        if (c.pct < 100) {
            EXPECT_NEAR(GreenOf(target.Pixel(0, 0)), 255, 1) << int(c.pct); // the colour itself stays
        }
    }
    // The picture itself is untouched.
    EXPECT_EQ(AlphaOf(glyph.Pixel(0, 0)), 200);

    // Scaled into the rectangle on a caller's graphics object.
    Bitmap big(8, 6);
    {
        Graphics g(big);
        // The 4 x 3 glyph is scaled to 8 x 6, and a null picture draws nothing.
        DrawImageFaded(g, &glyph, 0, 0, 8, 6, 0);
        DrawImageFaded(g, nullptr, 0, 0, 8, 6, 0); // nothing
    }
    EXPECT_TRUE(Near(big.Pixel(4, 3), 0xFF00FF00));
    Bitmap none(4, 3);
    DrawImageFadedDC(none.Canvas(), nullptr, 0, 0, 4, 3, 50);
    EXPECT_EQ(none.Pixel(1, 1), 0u);
}
