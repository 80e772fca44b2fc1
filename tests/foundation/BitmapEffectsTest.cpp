// Colour and mask effects on tiny 24-bit bitmaps with pixels worked out by hand (half to even).
#include "foundation/BitmapEffects.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ortelan;
using namespace ortelan::gfx;

namespace {

// TColor keeps red in the low byte and blue in the third byte, so 0x0000FF is red and 0xFF0000
// blue in the cases below.
constexpr TColor kBlack = 0;
constexpr TColor kWhite = 0xFFFFFF;

// The class-library colour of a pixel.
TColor At(const Bitmap& B, int X, int Y) { return ARGBToTColor(B.Pixel(X, Y)); }

// Returns a 24-bit bitmap of W by H pixels cleared to C at full alpha, owned by the caller through
// the unique pointer.
std::unique_ptr<Bitmap> Filled(int W, int H, TColor C)
{
    auto b = std::make_unique<Bitmap>(W, H, PixelFormat::Bits24);
    b->Clear(TColorToARGB(C, 255));
    return b;
}

TColor GreyOf(int V) { return TColor(V) | (TColor(V) << 8) | (TColor(V) << 16); }

// The grey level of every row of column 0.
std::vector<int> RowGreys(const Bitmap& B)
{
    std::vector<int> out;
    // Only the low (red) byte is read: for grey rows that is the grey level, and a row left red
    // reads 255, which is why the gradient table starts and ends with 255.
    for (int y = 0; y < B.Height(); ++y)
        out.push_back(static_cast<int>(At(B, 0, y) & 255));
    return out;
}

} // namespace

TEST(MixColors, EachByteMovesByARoundedPercentage)
{
    struct Case {
        TColor c1, c2;
        int pct;
        TColor expected;
    };
    // Each byte moves from C1 towards C2 by Round(difference / 100 * pct) on its own, so no byte
    // carries into its neighbour.
    const Case cases[] = {
        {kBlack, kWhite, 50, 0x808080},      // 127.5 to the even 128
        {kWhite, kBlack, 50, 0x7F7F7F},      // 255 - 128
        {0xAA123456, kWhite, 0, 0x123456},   // the highest byte is dropped
        {kBlack, kWhite, 100, kWhite},
        {0x0000FF, 0xFF0000, 50, 0x80007F},  // bytes apart: red 127, blue 128
        {0x102030, 0x405060, 20, 0x1A2A3A},  // each byte + Round(48 / 100 * 20) = + 10
    };
    for (const Case& c : cases)
        EXPECT_EQ(MixColors(c.c1, c.c2, c.pct), c.expected) << std::hex << c.c1 << " " << c.c2 << " " << std::dec << c.pct;
}

TEST(Gradients, LinearPaintsHPlusOneRowsFromStartToEnd)
{
    const auto b = Filled(3, 13, 0x0000FF);
    // The rectangle is left, top, right, bottom with the bottom row painted: rows 1 to 11 are
    // eleven rows, so p steps by 100 / 10 = 10; row 3 gets p = 20 and the grey Round(2.55 * 20) =
    // 51.
    GradientVLinear(b->Canvas(), {0, 1, 3, 11}, kBlack, kWhite, 0, 100);
    // Row i gets p = 10 i, the grey Round(255 / 100 * p); rows 0 and 12 stay red.
    const std::vector<int> expected = {255, 0, 26, 51, 76, 102, 128, 153, 178, 204, 230, 255, 255};
    EXPECT_EQ(RowGreys(*b), expected);
    EXPECT_EQ(At(*b, 2, 0), 0x0000FFu);
    EXPECT_EQ(At(*b, 2, 12), 0x0000FFu);
    EXPECT_EQ(At(*b, 2, 11), kWhite);
}

TEST(Gradients, SineChangesFastAtTheTopAndStartAndEndAreClampedTo100)
{
    const auto b = Filled(2, 3, kBlack);
    GradientVSine(b->Canvas(), {0, 0, 2, 2}, kBlack, kWhite, 70, 5);
    // p: 70, 70 - sin(pi / 4) * 65 = 24.04, 5
    EXPECT_EQ(At(*b, 1, 0), MixColors(kBlack, kWhite, 70));
    // Mixing at the whole percentage 24 is expected, the integer nearest 24.04.
    EXPECT_EQ(At(*b, 1, 1), MixColors(kBlack, kWhite, 24));
    EXPECT_EQ(At(*b, 1, 2), MixColors(kBlack, kWhite, 5));

    const auto c = Filled(1, 2, kBlack);
    // Both ends lie above 100 and are held at 100, so every row is white.
    GradientVLinear(c->Canvas(), {0, 0, 1, 1}, kBlack, kWhite, 250, 200);
    EXPECT_EQ(RowGreys(*c), (std::vector<int>{255, 255}));
}

TEST(Gradients, AFlatRectanglePaintsOneRowInTheStartColourAndAnInvertedOneNothing)
{
    for (bool sine : {false, true}) {
        const auto b = Filled(2, 3, 0x0000FF);
        const auto paint = sine ? GradientVSine : GradientVLinear;
        // Top equals bottom: exactly one row is painted, at the start mix of 40 %, and the end
        // percentage 90 is never reached.
        paint(b->Canvas(), {0, 1, 2, 1}, kBlack, kWhite, 40, 90);
        EXPECT_EQ(At(*b, 0, 0), 0x0000FFu);
        EXPECT_EQ(At(*b, 0, 1), MixColors(kBlack, kWhite, 40));
        EXPECT_EQ(At(*b, 0, 2), 0x0000FFu);
        // Top 2 below bottom 1 paints no row, so row 2 keeps its red.
        paint(b->Canvas(), {0, 2, 2, 1}, kBlack, kWhite, 40, 90);
        EXPECT_EQ(At(*b, 0, 2), 0x0000FFu);
    }
}

TEST(GreyAndTint, PixelsAsWorkedOut)
{
    const auto red = Filled(1, 1, 0x0000FF);
    // Weights of 0.3 for red, 0.59 for green and 0.11 for blue: pure red gives 76.5 and the mixed
    // pixel below 18.1; unweighted, the grey is the plain mean 255 / 3 = 85.
    GrayscaleBitmap(*red, true);
    EXPECT_EQ(At(*red, 0, 0), GreyOf(76)); // 76.5 to the even 76
    const auto red2 = Filled(1, 1, 0x0000FF);
    GrayscaleBitmap(*red2, false);
    EXPECT_EQ(At(*red2, 0, 0), GreyOf(85));
    const auto mixed = Filled(1, 1, 0x1E140A); // blue 30, green 20, red 10
    GrayscaleBitmap(*mixed, true);
    EXPECT_EQ(At(*mixed, 0, 0), GreyOf(18)); // 3.3 + 11.8 + 3.0 = 18.1

    const auto keep = Filled(1, 1, 0x336699);
    // At 0 % the colour is kept, at 100 % it becomes the tint colour.
    TintBitmap(*keep, kBlack, 0);
    EXPECT_EQ(At(*keep, 0, 0), 0x336699u);
    TintBitmap(*keep, kBlack, 100);
    EXPECT_EQ(At(*keep, 0, 0), kBlack);
    const auto half = Filled(1, 1, 0x00FF00);
    TintBitmap(*half, 0x0000FF, 50); // green 255 -> 127, red 0 -> 128
    EXPECT_EQ(At(*half, 0, 0), 0x007F80u);

    Bitmap widget(1, 1); // a widget bitmap turns 24-bit
    GrayscaleBitmap(widget, false);
    EXPECT_EQ(widget.Format(), PixelFormat::Bits24);
}

TEST(StretchBitmap, InPlaceOrAsACopy)
{
    auto b = std::make_unique<Bitmap>(4, 2, PixelFormat::Bits24);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            b->SetPixel(x, y, x < 2 ? 0xFF646464u : 0xFFC8C8C8u);
    // With true a resized copy comes back and the source keeps its 4 x 2 size; the left half is
    // grey 100 and the right half 200, so each halved column keeps its grey.
    const auto copy = StretchBitmap(*b, 2, 1, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(b->Width(), 4);
    EXPECT_EQ(At(*copy, 0, 0), GreyOf(100));
    EXPECT_EQ(At(*copy, 1, 0), GreyOf(200));
    // With false the bitmap itself is resized and no copy is returned; shrinking to one pixel
    // gives 150, the mean of 100 and 200.
    EXPECT_EQ(StretchBitmap(*b, 1, 1, false), nullptr);
    EXPECT_EQ(b->Width(), 1);
    EXPECT_EQ(b->Height(), 1);
    EXPECT_EQ(At(*b, 0, 0), GreyOf(150));
}

TEST(MaskedDraw, MaskWeightDecidesBetweenCanvasAndSource)
{
    struct Case {
        TColor mask;
        TColor expected; // source white over a blue canvas
    };
    // Per byte the result is canvas + Round((source - canvas) / 255 * weight), the weight being
    // the mask's byte mean: a white mask gives the source, a black one keeps the canvas.
    const Case cases[] = {
        {kWhite, kWhite},
        {kBlack, 0xFF0000},
        {GreyOf(128), 0xFF8080},   // 0 + Round(255 / 255 * 128) = 128; blue stays 255
        {0x0000FF, 0xFF5555},      // weight (0 + 0 + 255) div 3 = 85
    };
    for (const Case& c : cases) {
        const auto canvas = Filled(4, 4, 0xFF0000);
        const auto src = Filled(1, 1, kWhite);  // stretched to 2 x 2
        const auto mask = Filled(3, 3, c.mask); // stretched too
        // Drawn at (1, 1) in a 2 x 2 box with source and mask both scaled to it; pixels (0, 0) and
        // (3, 3) lie outside and stay blue.
        MaskedDraw(canvas->Canvas(), *src, *mask, 1, 1, 2, 2);
        EXPECT_EQ(At(*canvas, 1, 1), c.expected) << std::hex << c.mask;
        EXPECT_EQ(At(*canvas, 2, 2), c.expected) << std::hex << c.mask;
        EXPECT_EQ(At(*canvas, 0, 0), 0xFF0000u);
        EXPECT_EQ(At(*canvas, 3, 3), 0xFF0000u);
    }
}

TEST(MaskedDrawOnBitmap, CopiesWhatHasTheSizeAndStretchesTheRest)
{
    const auto dest = Filled(3, 1, kBlack);
    auto src = std::make_unique<Bitmap>(2, 1, PixelFormat::Bits24);
    src->SetPixel(0, 0, 0xFF0A0A0A);
    src->SetPixel(1, 0, 0xFF141414);
    const auto mask = Filled(1, 1, kWhite); // stretched to 2 x 1
    // The 2 x 1 source already has the box size and is copied pixel for pixel into columns 1 and
    // 2; column 0 keeps its black.
    MaskedDrawOnBitmap(*dest, *src, *mask, 1, 0, 2, 1);
    EXPECT_EQ(At(*dest, 0, 0), kBlack);
    EXPECT_EQ(At(*dest, 1, 0), GreyOf(10));
    EXPECT_EQ(At(*dest, 2, 0), GreyOf(20));
}

TEST(MaskedBlend, BlendsAtTheSourceSizeAndMissingMaskPixelsKeepTheDestination)
{
    const auto dest = Filled(4, 4, 0xFF0000);
    const auto src = Filled(3, 3, kWhite);
    const auto mask = Filled(2, 2, kWhite); // smaller than the source
    // The 3 x 3 source lands on (1..3, 1..3), but the 2 x 2 mask covers only source pixels (0..1,
    // 0..1), so destination column 3 and row 3 keep their blue.
    MaskedBlend(*dest, *src, *mask, 1, 1);
    EXPECT_EQ(At(*dest, 1, 1), kWhite);
    EXPECT_EQ(At(*dest, 2, 2), kWhite);
    EXPECT_EQ(At(*dest, 3, 3), 0xFF0000u); // the mask has no pixel (2, 2)
    EXPECT_EQ(At(*dest, 3, 1), 0xFF0000u);
    EXPECT_EQ(At(*dest, 0, 0), 0xFF0000u);

    const auto half = Filled(2, 1, kBlack);
    const auto grey = Filled(2, 1, GreyOf(200));
    const auto weight = Filled(2, 1, GreyOf(51));
    MaskedBlend(*half, *grey, *weight, 0, 0);
    EXPECT_EQ(At(*half, 0, 0), GreyOf(40)); // Round(200 / 255 * 51)
}

TEST(BoxBlur3, NeighbourhoodAveragesInsideTheBitmap)
{
    const auto one = Filled(1, 1, 0x123456);
    BoxBlur3(*one, 3);
    EXPECT_EQ(At(*one, 0, 0), 0x123456u);

    const auto point = Filled(3, 3, kBlack);
    point->SetPixel(1, 1, 0xFFFFFFFF);
    // Zero passes leave the point alone; one pass divides each pixel's sum by the neighbours that
    // exist: 9 at the centre, 6 on an edge, 4 at a corner.
    BoxBlur3(*point, 0);
    EXPECT_EQ(At(*point, 0, 0), kBlack);
    BoxBlur3(*point, 1);
    EXPECT_EQ(At(*point, 1, 1), GreyOf(28)); // 255 / 9
    EXPECT_EQ(At(*point, 0, 0), GreyOf(64)); // 255 / 4 = 63.75
    EXPECT_EQ(At(*point, 1, 0), GreyOf(42)); // 255 / 6 = 42.5 to the even 42
    EXPECT_EQ(At(*point, 2, 2), GreyOf(64));
}

TEST(StretchBrightness, TheBrightestBlueBecomesWhiteAboveTheThreshold)
{
    const auto mask = Filled(4, 1, kBlack);
    mask->SetPixel(0, 0, 0xFF808080);
    mask->SetPixel(1, 0, 0xFF404040);
    mask->SetPixel(2, 0, 0xFF202020);
    // The brightest blue byte, 128, maps to 255 and every value above 40 is scaled by 255 / 128;
    // values at or below the threshold are left as they are.
    StretchBrightness(*mask, 40);
    EXPECT_EQ(At(*mask, 0, 0), GreyOf(255));
    EXPECT_EQ(At(*mask, 1, 0), GreyOf(128)); // 64 * 255 / 128 = 127.5 to the even 128
    EXPECT_EQ(At(*mask, 2, 0), GreyOf(32));  // not above the threshold: stays
    EXPECT_EQ(At(*mask, 3, 0), kBlack);

    const auto dark = Filled(2, 2, kBlack);
    // An all-black bitmap has brightest value 0 and comes out unchanged.
    StretchBrightness(*dark, 0);
    EXPECT_EQ(At(*dark, 1, 1), kBlack);
}
