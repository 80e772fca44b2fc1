// Text measuring against a fixed-width measurer (8 pixels a character, 16 a line, 2 of padding each
// side), so every number is known. Real text is drawn only to check where ink may and may not be.
#include "foundation/GDIP_Ext.h"

#include "platform/graphics/Rounding.h"
#include "platform/graphics/TextMeasurer.h"

#include <gtest/gtest.h>

using namespace ortelan;
using namespace ortelan::gfx;

namespace {

constexpr auto kHint = TextRenderingHint::AntiAlias;

class GdipExtText : public ::testing::Test {
protected:
    ScopedTextMeasurer fixed{std::make_unique<FixedWidthMeasurer>(8, 16, 2)};
    DC dc; // a scratch canvas: measuring needs no surface
};

// Leftmost and rightmost columns with ink, or (-1, -1).
std::pair<int, int> InkColumns(const Bitmap& B)
{
    int left = -1, right = -1;
    for (int x = 0; x < B.Width(); ++x)
        for (int y = 0; y < B.Height(); ++y)
            if (AlphaOf(B.Pixel(x, y)) > 0) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
    return {left, right};
}

} // namespace

TEST_F(GdipExtText, WidthAndHeightIncludeThePadding)
{
    EXPECT_FLOAT_EQ(TextWidthGP(dc, QStringLiteral("ab"), kHint), 16 + 4);
    EXPECT_FLOAT_EQ(TextWidthGP(dc, QStringLiteral("ab "), kHint), 24 + 4); // trailing blanks count
    EXPECT_FLOAT_EQ(TextWidthGP(dc, QString(), kHint), 0);
    EXPECT_FLOAT_EQ(TextHeightGP(dc, QStringLiteral("Aq"), kHint), 16);
    EXPECT_FLOAT_EQ(TextHeightGP(dc, QStringLiteral("a long line without any wrapping at all"), kHint), 16);
}

TEST_F(GdipExtText, CharsToWidth)
{
    const QString text = QStringLiteral("abcde");
    struct Case { int x; int expected; };
    const Case cases[] = {
        {-5, 0}, {0, 0},
        {12, 1},   // "a" measures 12
        {13, 2},   // first prefix reaching 13 is "ab" (20)
        {20, 2},   // exactly the width of the first two characters
        {44, 5},   // the whole text measures 44
        {45, 5}, {1000, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharsToWidth(dc, text, Point(c.x, 99), kHint), c.expected) << c.x;
    EXPECT_EQ(CharsToWidth(dc, QString(), Point(5, 0), kHint), 0);
}

TEST_F(GdipExtText, MeasureCharRangesLeavesExactlyOneRegion)
{
    std::vector<Region> regions(3); // whatever was there is replaced
    MeasureCharRanges(dc, Rect(10, 5, 200, 45), QStringLiteral("hello"), {1, 2}, StringFormatFlags::NoWrap, kHint,
                      regions);
    ASSERT_EQ(regions.size(), 1u);
    TRect r;
    RegionBoundsRect(dc, regions[0], kHint, r);
    EXPECT_EQ(r, Rect(10 + 2 + 8, 5, 10 + 2 + 8 + 16, 5 + 16));

    MeasureCharRanges(dc, Rect(0, 0, 100, 20), QStringLiteral("hello"), {2, 0}, 0, kHint, regions);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_TRUE(regions[0].IsEmpty());
    RegionBoundsRect(dc, regions[0], kHint, r);
    EXPECT_EQ(r, Rect(0, 0, 0, 0));
}

TEST_F(GdipExtText, CaretArithmeticMatchesTheDrawnLine)
{
    // The caret after n characters sits at Round(TextWidthGP(first n)) - 2 from the text's left edge,
    // which must be where the range measuring puts character n.
    std::vector<Region> regions;
    MeasureCharRanges(dc, Rect(0, 0, 300, 20), QStringLiteral("abcdef"), {3, 1}, StringFormatFlags::NoWrap, kHint,
                      regions);
    const double caret = RoundHalfEven(TextWidthGP(dc, QStringLiteral("abc"), kHint)) - 2;
    EXPECT_DOUBLE_EQ(regions[0].Bounds().left(), caret);
}

TEST(GdipExtTextDrawing, DrawTextStaysInsideItsRectangleAndIndentShiftsIt)
{
    gfx::InstallFontSubstitutions();
    auto draw = [](int Indent) {
        auto b = std::make_unique<Bitmap>(120, 24);
        FontSpec f;
        f.Name = QStringLiteral("Verdana");
        f.Size = 10;
        b->Canvas().SetFont(f);
        DrawTextDC(b->Canvas(), QStringLiteral("MMMM"), Rect(20, 0, 100, 24), 0xFF000000, Indent, 0,
                   StringTrimming::None, StringAlignment::Near, StringAlignment::Near, kHint);
        return b;
    };
    const auto plain = draw(0);
    const auto indented = draw(10);
    const auto [l0, r0] = InkColumns(*plain);
    const auto [l10, r10] = InkColumns(*indented);
    ASSERT_GE(l0, 20);
    EXPECT_LT(r0, 100);
    EXPECT_EQ(l10, 20);          // the first pixels are cut off at R.Left
    EXPECT_NEAR(r10, r0 - 10, 1); // the rest moved 10 pixels left
}

TEST_F(GdipExtText, MeasuringWhileTheBitmapIsBeingPaintedIsHarmless)
{
    Bitmap b(50, 20);
    Graphics g(b);
    g.SetClip(QRectF(0, 0, 10, 10));
    EXPECT_FLOAT_EQ(TextWidthGP(b.Canvas(), QStringLiteral("abc"), kHint), 28);
    EXPECT_EQ(CharsToWidth(b.Canvas(), QStringLiteral("abc"), Point(13, 0), kHint), 2);
    g.FillRectangle(Brush::Solid(0xFF0000FF), QRectF(-0.5, -0.5, 50, 20)); // the clip still holds
    EXPECT_EQ(b.Pixel(5, 5), 0xFF0000FFu);
    EXPECT_EQ(b.Pixel(20, 5), 0u);
}

TEST(GdipExtTextDrawing, DrawTextGraphicsLeavesTheClipAsItWas)
{
    Bitmap b(60, 20);
    Graphics g(b);
    DrawTextGraphics(g, b.Canvas(), QStringLiteral("x"), Rect(0, 0, 30, 20), 0xFF000000, 0, 0, StringTrimming::None,
                     StringAlignment::Center, StringAlignment::Center);
    EXPECT_TRUE(g.GetClip().IsInfinite());
    g.SetClip(QRectF(5, 5, 40, 10));
    DrawTextGraphics(g, b.Canvas(), QStringLiteral("x"), Rect(0, 0, 30, 20), 0xFF000000, 0, 0, StringTrimming::None,
                     StringAlignment::Near, StringAlignment::Near);
    EXPECT_EQ(g.GetClip().Bounds(), QRectF(5, 5, 40, 10));
}
