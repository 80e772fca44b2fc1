// Wrapping at a number of characters and at a width (with a fixed-width measurer: every character 8
// pixels, every line 16), and the smooth and glow renderers on small bitmaps.
#include "foundation/CanvasText.h"

#include "platform/graphics/CanvasOps.h"
#include "platform/graphics/TextMeasurer.h"

#include <gtest/gtest.h>

using namespace ortelan;
using namespace ortelan::gfx;

namespace {

const QString CR = QStringLiteral("\r");
const QString LF = QStringLiteral("\n");
const QString TAB = QStringLiteral("\t");

class FixedWidthText : public ::testing::Test {
protected:
    ScopedTextMeasurer fixed{std::make_unique<FixedWidthMeasurer>(8.0, 16.0, 2.0)};
    DC canvas;
};

// A black 24-bit bitmap whose canvas font is Verdana 10 in Color.
std::unique_ptr<Bitmap> BlackCanvas(int W, int H, TColor Color)
{
    auto b = std::make_unique<Bitmap>(W, H, PixelFormat::Bits24);
    b->Canvas().SetFont(FontSpec{QStringLiteral("Verdana"), 10, Color, 0});
    return b;
}

int Brightest(const Bitmap& B, int X1, int Y1, int X2, int Y2)
{
    int top = 0;
    for (int y = std::max(0, Y1); y < std::min(B.Height(), Y2); ++y)
        for (int x = std::max(0, X1); x < std::min(B.Width(), X2); ++x)
            top = std::max<int>(top, RedOf(B.Pixel(x, y)));
    return top;
}

} // namespace

TEST(WrapText, CharacterWrappingTable)
{
    struct Case {
        QString text;
        int maxCol;
        QStringList lines;
    };
    const Case cases[] = {
        {QStringLiteral("The quick brown fox"), 10, {QStringLiteral("The quick "), QStringLiteral("brown fox")}},
        // existing line ends are kept and start a new count
        {QStringLiteral("ab") + CR + LF + QStringLiteral("cd ef"), 3,
         {QStringLiteral("ab"), QStringLiteral("cd "), QStringLiteral("ef")}},
        {QStringLiteral("a") + LF + QStringLiteral("b"), 50, {QStringLiteral("a"), QStringLiteral("b")}},
        // a word longer than a line is left whole
        {QStringLiteral("abcdefghij xy"), 4, {QStringLiteral("abcdefghij "), QStringLiteral("xy")}},
        {QStringLiteral("abcdefghij"), 4, {QStringLiteral("abcdefghij")}},
        // tabs, dashes and full stops are break characters too, kept at the line's end
        {QStringLiteral("ab") + TAB + QStringLiteral("cd") + TAB + QStringLiteral("ef"), 4,
         {QStringLiteral("ab") + TAB, QStringLiteral("cd") + TAB, QStringLiteral("ef")}},
        {QStringLiteral("one-two.three"), 5, {QStringLiteral("one-"), QStringLiteral("two."), QStringLiteral("three")}},
        {QStringLiteral("short"), 50, {QStringLiteral("short")}},
        {QString(), 50, {}},
        {QStringLiteral("a b"), 0, {QStringLiteral("a "), QStringLiteral("b")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WrappedLines(c.text, static_cast<std::uint16_t>(c.maxCol)), c.lines) << c.text.toStdString();
        EXPECT_EQ(WrappedLineCount(c.text, static_cast<std::uint16_t>(c.maxCol)), c.lines.size());
    }
}

TEST_F(FixedWidthText, WrappedTextWidthIsTheWidestLine)
{
    EXPECT_EQ(WrappedTextWidth(canvas, QStringLiteral("The quick brown fox"), 10), 80); // "The quick "
    EXPECT_EQ(WrappedTextWidth(canvas, QString(), 10), 0);
}

TEST_F(FixedWidthText, WrapToWidthTable)
{
    struct Case {
        QString text;
        int width;
        QStringList lines;
    };
    const Case cases[] = {
        {QStringLiteral("hello world"), 100, {QStringLiteral("hello world")}},
        {QStringLiteral("a long text that never fits"), 0, {QStringLiteral("a long text that never fits")}},
        // the first word and its blank fit, the next letter does not
        {QStringLiteral("abc def"), 35, {QStringLiteral("abc "), QStringLiteral("def")}},
        // the last character wraps onto a line of its own
        {QStringLiteral("ab c"), 24, {QStringLiteral("ab "), QStringLiteral("c")}},
        // a word wider than the width is cut where it stops fitting
        {QStringLiteral("abcdefgh"), 30, {QStringLiteral("abc"), QStringLiteral("def"), QStringLiteral("gh")}},
        // existing line ends: the first after text adds nothing, each further one an empty line
        {QStringLiteral("a") + CR + LF + CR + LF + QStringLiteral("b"), 100,
         {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("a") + CR + LF + CR + LF + CR + LF + QStringLiteral("b"), 100,
         {QStringLiteral("a"), QString(), QString(), QStringLiteral("b")}},
        {CR + LF + QStringLiteral("ab"), 100, {QStringLiteral("ab")}},
        {QStringLiteral("ab") + LF + QStringLiteral("cd"), 100, {QStringLiteral("ab"), QStringLiteral("cd")}},
        {QStringLiteral("ab") + CR + QStringLiteral("cd"), 100, {QStringLiteral("ab"), QStringLiteral("cd")}},
        {CR + LF, 100, {}},
        // tabs become four blanks once the text has to be cut
        {QStringLiteral("ab") + TAB + QStringLiteral("cd"), 32, {QStringLiteral("ab  "), QStringLiteral("  cd")}},
        {QStringLiteral("a") + TAB + QStringLiteral("b"), 40, {QStringLiteral("a") + TAB + QStringLiteral("b")}},
        // a break after "-" keeps the dash on the first line
        {QStringLiteral("well-known"), 48, {QStringLiteral("well-"), QStringLiteral("known")}},
        // a blank wider than the width still makes progress
        {QStringLiteral(" ") + LF + QStringLiteral("x"), 5, {QStringLiteral(" "), QStringLiteral("x")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapTextToWidth(canvas, c.text, c.width), c.lines) << c.text.toStdString() << " @" << c.width;
}

TEST_F(FixedWidthText, WrappingToANegativeWidthIsWrappingToWidthZero)
{
    for (const QString& text : {QStringLiteral("abc"), QStringLiteral("ab") + LF + QStringLiteral("cd"),
                                QStringLiteral("a b") + CR + LF + CR + LF + QStringLiteral("c")})
        EXPECT_EQ(WrapTextToWidth(canvas, text, -7), WrapTextToWidth(canvas, text, 0)) << text.toStdString();
    EXPECT_EQ(WrapTextToWidth(canvas, QStringLiteral("ab") + LF + QStringLiteral("cd"), -7),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
}

TEST_F(FixedWidthText, DrawWrappedTextPlacesLinesAndCountsThemWhateverTheAlignment)
{
    const QString text = QStringLiteral("HHH HHH HHH");
    const auto b = BlackCanvas(120, 100, 0xFFFFFF);
    // Align 3 draws nothing.
    EXPECT_EQ(DrawWrappedText(b->Canvas(), 10, 4, text, 4, 5, 3), 3);
    EXPECT_EQ(Brightest(*b, 0, 0, 120, 100), 0);
    // Spacing 5 tenths: lines 16 + 8 apart, at y 4, 28, 52; nothing between them.
    EXPECT_EQ(DrawWrappedText(b->Canvas(), 10, 4, text, 4, 5, 0), 3);
    for (int line = 0; line < 3; ++line) {
        EXPECT_GT(Brightest(*b, 10, 4 + line * 24, 60, 20 + line * 24), 200) << line;
        EXPECT_EQ(Brightest(*b, 0, 20 + line * 24, 120, 28 + line * 24), 0) << line;
    }
    EXPECT_EQ(Brightest(*b, 0, 0, 9, 100), 0); // left-aligned from x 10
}

TEST(DrawWrappedText, RightAlignedLinesEndAtXAndCentredOnesStraddleIt)
{
    const QString text = QStringLiteral("HHH HHH HHH");
    const auto r = BlackCanvas(120, 60, 0xFFFFFF);
    EXPECT_EQ(DrawWrappedText(r->Canvas(), 110, 0, text, 4, 0, 1), 3);
    EXPECT_EQ(Brightest(*r, 111, 0, 120, 60), 0);
    EXPECT_GT(Brightest(*r, 80, 0, 110, 16), 200);
    const auto c = BlackCanvas(120, 60, 0xFFFFFF);
    DrawWrappedText(c->Canvas(), 60, 0, text, 4, 0, 2);
    EXPECT_GT(Brightest(*c, 40, 0, 60, 16), 200);
    EXPECT_GT(Brightest(*c, 60, 0, 80, 16), 200);
    EXPECT_EQ(Brightest(*c, 0, 0, 35, 60), 0);
}

TEST(DrawSmoothText, OpacityZeroDrawsNothingAndTheTextStaysInItsBox)
{
    const auto faded = BlackCanvas(200, 60, 0xFFFFFF);
    DrawSmoothText(faded->Canvas(), 5, 5, 0, QStringLiteral("Hello"), false, 0);
    EXPECT_EQ(Brightest(*faded, 0, 0, 200, 60), 0);

    const auto full = BlackCanvas(200, 60, 0xFFFFFF);
    DC measure;
    measure.SetFont(full->Canvas().Font());
    const int w = CanvasTextWidth(measure, QStringLiteral("Hello"));
    const int h = CanvasTextHeight(measure, QStringLiteral("Hello"));
    DrawSmoothText(full->Canvas(), 5, 5, 0, QStringLiteral("Hello"), false, 100);
    EXPECT_GT(Brightest(*full, 5, 5, 5 + w, 5 + h), 100);
    EXPECT_EQ(Brightest(*full, 0, 0, 200, 5), 0);
    EXPECT_EQ(Brightest(*full, 5 + w, 0, 200, 60), 0);
    EXPECT_EQ(Brightest(*full, 0, 5 + h, 200, 60), 0);

    // Width <= 0: one line whatever its line ends.
    const auto oneLine = BlackCanvas(300, 80, 0xFFFFFF);
    DrawSmoothText(oneLine->Canvas(), 0, 0, -1, QStringLiteral("AB") + CR + LF + QStringLiteral("CD"), false, 100);
    EXPECT_EQ(Brightest(*oneLine, 0, h, 300, 80), 0);
    // With a width and wrapping, two lines.
    const auto twoLines = BlackCanvas(300, 80, 0xFFFFFF);
    DrawSmoothText(twoLines->Canvas(), 0, 0, 150, QStringLiteral("AB") + CR + LF + QStringLiteral("CD"), true, 100);
    EXPECT_GT(Brightest(*twoLines, 0, h, 150, 2 * h), 100);
}

TEST(DrawGlowText, RadiusZeroIsTheUnblurredTextAndRepeatingStrengthensIt)
{
    const QString text = QStringLiteral("Wq");
    const auto direct = BlackCanvas(60, 40, 0xFFFFFF);
    CanvasTextOut(direct->Canvas(), 4, 4, text);
    const auto once = BlackCanvas(60, 40, 0xFFFFFF);
    DrawGlowText(once->Canvas(), 4, 4, 0, text, 0, 1, 0, 0, 100);
    const auto twice = BlackCanvas(60, 40, 0xFFFFFF);
    DrawGlowText(twice->Canvas(), 4, 4, 0, text, 0, 2, 0, 0, 100);
    bool stronger = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            const int d = RedOf(direct->Pixel(x, y));
            const int o = RedOf(once->Pixel(x, y));
            const int t = RedOf(twice->Pixel(x, y));
            if (d == 0) {
                EXPECT_EQ(o, 0) << x << "," << y;
            }
            if (d == 255) {
                EXPECT_EQ(o, 255) << x << "," << y;
            }
            EXPECT_GE(t, o);
            stronger = stronger || t > o;
        }
    EXPECT_TRUE(stronger);

    // A radius spreads the glyphs, which sit 2R further right and down.
    const auto glow = BlackCanvas(80, 60, 0xFFFFFF);
    DrawGlowText(glow->Canvas(), 0, 0, 0, text, 3, 1, 0, 1, 100);
    EXPECT_EQ(Brightest(*glow, 0, 0, 80, 1), 0);
    EXPECT_GT(Brightest(*glow, 6, 6, 40, 30), 200);
}
