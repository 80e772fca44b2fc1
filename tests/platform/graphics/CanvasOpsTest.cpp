// The class-library canvas stand-ins: GDI-style measuring, rectangles, the half-tone stretch and the
// Gaussian blur, on tiny 24-bit bitmaps with hand-computed pixels.
#include "platform/graphics/CanvasOps.h"
#include "platform/graphics/GaussianBlur.h"
#include "platform/graphics/TextMeasurer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ortelan;
using namespace ortelan::gfx;

namespace {

// A 24-bit bitmap of Width x rows of grey values.
std::unique_ptr<Bitmap> Grey(int Width, const std::vector<int>& Values)
{
    const int h = static_cast<int>(Values.size()) / Width;
    auto b = std::make_unique<Bitmap>(Width, h, PixelFormat::Bits24);
    for (int i = 0; i < static_cast<int>(Values.size()); ++i) {
        const auto v = static_cast<std::uint8_t>(Values[static_cast<std::size_t>(i)]);
        b->SetPixel(i % Width, i / Width, MakeARGB(255, v, v, v));
    }
    return b;
}

std::vector<int> Blues(const Bitmap& B)
{
    std::vector<int> out;
    for (int y = 0; y < B.Height(); ++y)
        for (int x = 0; x < B.Width(); ++x)
            out.push_back(BlueOf(B.Pixel(x, y)));
    return out;
}

} // namespace

TEST(CanvasMeasure, WidthsAreWholeAdvancesWithoutPaddingAndHeightsIgnoreTheText)
{
    ScopedTextMeasurer fixed(std::make_unique<FixedWidthMeasurer>(7.5, 15.0, 2.0));
    DC canvas;
    EXPECT_EQ(CanvasTextWidth(canvas, QString()), 0);
    EXPECT_EQ(CanvasTextWidth(canvas, QStringLiteral("ab")), 15);
    EXPECT_EQ(CanvasTextWidth(canvas, QStringLiteral("a")), 8);   // 7.5 to the even 8
    EXPECT_EQ(CanvasTextWidth(canvas, QStringLiteral("abc ")), 30); // trailing blanks count
    EXPECT_EQ(CanvasTextHeight(canvas, QStringLiteral("Qq")), 15);
    EXPECT_EQ(CanvasTextHeight(canvas, QString()), 15);
}

TEST(CanvasRectangle, OutlineOnlyLeavesTheInsideAndTheBrushFillsIt)
{
    Bitmap b(5, 4, PixelFormat::Bits24);
    CanvasRectangle(b.Canvas(), {0, 0, 5, 4}, 0x0000FF, std::nullopt);
    EXPECT_EQ(b.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(b.Pixel(4, 3), 0xFFFF0000u); // right and bottom edges lie just inside
    EXPECT_EQ(b.Pixel(2, 1), 0xFF000000u);
    CanvasRectangle(b.Canvas(), {0, 0, 5, 4}, 0x0000FF, 0xFF0000);
    EXPECT_EQ(b.Pixel(2, 1), 0xFF0000FFu);
}

TEST(CanvasCopy, PixelsOutsideTheCanvasComeOutBlack)
{
    const auto src = Grey(2, {10, 20, 30, 40});
    Bitmap part(2, 2, PixelFormat::Bits24);
    CopyFromCanvas(part, src->Canvas(), 1, 1);
    EXPECT_EQ(Blues(part), (std::vector<int>{40, 0, 0, 0}));
    Bitmap dest(3, 3, PixelFormat::Bits24);
    CanvasDraw(dest.Canvas(), 1, 1, *src);
    EXPECT_EQ(Blues(dest), (std::vector<int>{0, 0, 0, 0, 10, 20, 0, 30, 40}));
}

TEST(StretchHalftone, EachPixelAveragesTheAreaItCovers)
{
    struct Case {
        int srcW;
        std::vector<int> src;
        int dstW, dstH;
        std::vector<int> expected;
    };
    const Case cases[] = {
        // halving averages 2 x 2 blocks: (10 + 20 + 30 + 41) / 4 = 25.25
        {4, {10, 20, 0, 255, 30, 41, 255, 255}, 2, 1, {25, 191}},
        // 3 to 2: (0 * 2 + 90) / 3 and (90 + 180 * 2) / 3
        {3, {0, 90, 180}, 2, 1, {30, 150}},
        // ties go to the even value: (1 + 2) / 2 = 1.5 -> 2, (3 + 4) / 2 = 3.5 -> 4
        {4, {1, 2, 3, 4}, 2, 1, {2, 4}},
        // equal sizes copy, enlarging repeats
        {2, {7, 9}, 2, 1, {7, 9}},
        {1, {77}, 3, 2, {77, 77, 77, 77, 77, 77}},
    };
    for (const Case& c : cases) {
        const auto src = Grey(c.srcW, c.src);
        Bitmap dst(c.dstW, c.dstH, PixelFormat::Bits24);
        StretchHalftone(*src, dst);
        EXPECT_EQ(Blues(dst), c.expected) << "from " << c.srcW << " wide to " << c.dstW;
    }
}

TEST(GaussianBlur, KernelOfRadiusOneAndASinglePointSpread)
{
    EXPECT_EQ(GaussianKernel(1), (std::vector<int>{4096, 554, 1}));
    EXPECT_TRUE(GaussianKernel(0).empty());
    // A white point in a row: 255 * 4096 / 5206, 255 * 554 / 5206, 255 * 1 / 5206.
    auto row = Grey(5, {0, 0, 255, 0, 0});
    GaussianBlur(*row, 1);
    EXPECT_EQ(Blues(*row), (std::vector<int>{0, 27, 201, 27, 0}));
    // The same down a column.
    auto column = Grey(1, {0, 0, 255, 0, 0});
    GaussianBlur(*column, 1);
    EXPECT_EQ(Blues(*column), (std::vector<int>{0, 27, 201, 27, 0}));
    // At an edge only the taps inside count: 255 * 4096 / (4096 + 554 + 1).
    auto edge = Grey(3, {255, 0, 0});
    GaussianBlur(*edge, 1);
    EXPECT_EQ(Blues(*edge)[0], 225);
}

TEST(GaussianBlur, FlatPicturesStayFlatAndRadiusZeroChangesNothing)
{
    auto flat = Grey(6, std::vector<int>(36, 131));
    GaussianBlur(*flat, 4);
    EXPECT_EQ(Blues(*flat), std::vector<int>(36, 131));
    auto sharp = Grey(3, {0, 255, 0, 255, 0, 255});
    GaussianBlur(*sharp, 0);
    EXPECT_EQ(Blues(*sharp), (std::vector<int>{0, 255, 0, 255, 0, 255}));
    Bitmap argb(2, 2); // a widget bitmap becomes 24-bit
    GaussianBlur(argb, 2);
    EXPECT_EQ(argb.Format(), PixelFormat::Bits24);
}
