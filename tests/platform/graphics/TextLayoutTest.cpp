// Text layout with a fixed-width measurer: 8 pixels a character, 16 a line, 2 of padding each side.
#include "platform/graphics/Graphics.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/TextMeasurer.h"

#include <gtest/gtest.h>

using namespace ortelan;
using namespace ortelan::gfx;

namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    TextLayoutResult Lay(const QString& Text, QRectF Layout, int Flags = 0,
                         StringAlignment Align = StringAlignment::Near,
                         StringAlignment LineAlign = StringAlignment::Near,
                         StringTrimming Trim = StringTrimming::None)
    {
        StringFormat f;
        f.Flags = Flags;
        f.Alignment = Align;
        f.LineAlignment = LineAlign;
        f.Trimming = Trim;
        return LayoutText(Text, font, Layout, f, measurer);
    }
    QFont font;
    FixedWidthMeasurer measurer{8, 16, 2};
};

} // namespace

TEST_F(TextLayoutTest, MeasuredBoxIsPaddedOnBothSides)
{
    const auto r = Lay(QStringLiteral("abc"), QRectF(0, 0, 0, 0));
    ASSERT_EQ(r.Lines.size(), 1u);
    EXPECT_DOUBLE_EQ(r.Box.width(), 24 + 4);
    EXPECT_DOUBLE_EQ(r.Box.height(), 16);
    EXPECT_DOUBLE_EQ(r.Lines[0].X, 2); // drawn after the left padding
    EXPECT_EQ(Lay(QString(), QRectF(0, 0, 0, 0)).Box.size(), QSizeF(0, 0));
}

TEST_F(TextLayoutTest, TrailingBlanksCountOnlyWhenAsked)
{
    EXPECT_DOUBLE_EQ(Lay(QStringLiteral("ab  "), QRectF()).Box.width(), 16 + 4);
    EXPECT_DOUBLE_EQ(Lay(QStringLiteral("ab  "), QRectF(), StringFormatFlags::MeasureTrailingSpaces).Box.width(),
                     32 + 4);
}

TEST_F(TextLayoutTest, AlignmentInALayoutRectangle)
{
    const QRectF box(10, 20, 100, 50);
    struct Case { StringAlignment h, v; double x, top; };
    const Case cases[] = {
        {StringAlignment::Near, StringAlignment::Near, 12, 20},
        {StringAlignment::Center, StringAlignment::Center, 10 + (100 - 16) / 2.0, 20 + (50 - 16) / 2.0},
        {StringAlignment::Far, StringAlignment::Far, 110 - 2 - 16, 70 - 16},
    };
    for (const auto& c : cases) {
        const auto r = Lay(QStringLiteral("ab"), box, 0, c.h, c.v);
        ASSERT_EQ(r.Lines.size(), 1u);
        EXPECT_DOUBLE_EQ(r.Lines[0].X, c.x) << int(c.h);
        EXPECT_DOUBLE_EQ(r.Lines[0].Top, c.top) << int(c.v);
    }
}

TEST_F(TextLayoutTest, WrapsAtBlanksAndBreaksLongWords)
{
    // Room for 5 characters: 44 - 2 * 2 = 40 pixels.
    const QString text = QStringLiteral("ab cd efghijkl");
    const auto r = Lay(text, QRectF(0, 0, 44, 0));
    ASSERT_EQ(r.Lines.size(), 3u);
    EXPECT_EQ(text.mid(r.Lines[0].Start, r.Lines[0].Length), QStringLiteral("ab cd "));
    EXPECT_EQ(text.mid(r.Lines[1].Start, r.Lines[1].Length), QStringLiteral("efghi"));
    EXPECT_EQ(text.mid(r.Lines[2].Start, r.Lines[2].Length), QStringLiteral("jkl"));
    EXPECT_DOUBLE_EQ(r.Lines[2].Top, 32);
    EXPECT_DOUBLE_EQ(r.Box.height(), 48);

    // NoWrap keeps one line; line breaks in the text always break.
    EXPECT_EQ(Lay(text, QRectF(0, 0, 44, 0), StringFormatFlags::NoWrap).Lines.size(), 1u);
    const auto br = Lay(QStringLiteral("a\r\nb\nc\rd"), QRectF());
    ASSERT_EQ(br.Lines.size(), 4u);
    EXPECT_EQ(br.Lines[3].Start, 7);
}

TEST_F(TextLayoutTest, TrimmingCutsAnOverlongLine)
{
    const QRectF box(0, 0, 44, 16); // 40 pixels of room: 5 characters
    const QString text = QStringLiteral("abc defgh");
    EXPECT_EQ(Lay(text, box, StringFormatFlags::NoWrap, StringAlignment::Near, StringAlignment::Near,
                  StringTrimming::Character).Lines[0].Shown, QStringLiteral("abc d"));
    EXPECT_EQ(Lay(text, box, StringFormatFlags::NoWrap, StringAlignment::Near, StringAlignment::Near,
                  StringTrimming::Word).Lines[0].Shown, QStringLiteral("abc"));
    EXPECT_EQ(Lay(text, box, StringFormatFlags::NoWrap, StringAlignment::Near, StringAlignment::Near,
                  StringTrimming::EllipsisCharacter).Lines[0].Shown, QStringLiteral("abc ") + QChar(0x2026));
    EXPECT_EQ(Lay(text, box, StringFormatFlags::NoWrap).Lines[0].Shown, text); // no trimming: clipped only
}

// Wrapped text (a label always wraps) is trimmed on its last visible line, which stands for the rest of
// its paragraph; lines below it are not laid out.
TEST_F(TextLayoutTest, TrimmingActsOnTheLastVisibleLineOfWrappedText)
{
    const QString ell(QChar(0x2026));
    const QString text = QStringLiteral("abc defgh ijk");
    struct Case {
        double Height;
        StringTrimming Trim;
        std::vector<QString> Shown;
    };
    // 40 pixels of room: 5 characters a line; unlimited the text takes "abc ", "defgh ", "ijk".
    const Case cases[] = {
        {16, StringTrimming::EllipsisCharacter, {QStringLiteral("abc ") + ell}},
        {20, StringTrimming::EllipsisCharacter, {QStringLiteral("abc ") + ell}}, // a part line is not shown
        {16, StringTrimming::Character, {QStringLiteral("abc d")}},
        {16, StringTrimming::Word, {QStringLiteral("abc")}},
        {32, StringTrimming::EllipsisCharacter, {QStringLiteral("abc "), QStringLiteral("defg") + ell}},
        {8, StringTrimming::EllipsisCharacter, {QStringLiteral("abc ") + ell}},  // at least one line
        {48, StringTrimming::EllipsisCharacter, {QStringLiteral("abc "), QStringLiteral("defgh "), QStringLiteral("ijk")}},
        {16, StringTrimming::None, {QStringLiteral("abc "), QStringLiteral("defgh "), QStringLiteral("ijk")}},
    };
    for (const Case& c : cases) {
        const auto r = Lay(text, QRectF(0, 0, 44, c.Height), 0, StringAlignment::Near, StringAlignment::Near, c.Trim);
        std::vector<QString> shown;
        for (const auto& line : r.Lines)
            shown.push_back(line.Shown);
        EXPECT_EQ(shown, c.Shown) << "height " << c.Height << ", trimming " << int(c.Trim);
    }

    // A line ending its paragraph is shown whole; the paragraphs below it are just not laid out.
    const auto r = Lay(QStringLiteral("ab\ncd"), QRectF(0, 0, 44, 16), 0, StringAlignment::Near,
                       StringAlignment::Near, StringTrimming::EllipsisCharacter);
    ASSERT_EQ(r.Lines.size(), 1u);
    EXPECT_EQ(r.Lines[0].Shown, QStringLiteral("ab"));
    // A centred trimmed line is centred as one line.
    const auto centred = Lay(text, QRectF(0, 0, 44, 30), 0, StringAlignment::Near, StringAlignment::Center,
                             StringTrimming::EllipsisCharacter);
    ASSERT_EQ(centred.Lines.size(), 1u);
    EXPECT_DOUBLE_EQ(centred.Lines[0].Top, 7);
}

TEST_F(TextLayoutTest, CharacterRangesFollowTheLayout)
{
    ScopedTextMeasurer fixed(std::make_unique<FixedWidthMeasurer>(8, 16, 2));
    DC scratch;
    Graphics g(scratch);
    StringFormat f;
    f.Flags = StringFormatFlags::NoWrap;
    const QString text = QStringLiteral("hello world");
    const auto regions = g.MeasureCharacterRanges(text, QFont(), QRectF(5, 3, 200, 40), f,
                                                  {{2, 3}, {0, 0}, {20, 2}});
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_EQ(regions[0].Bounds(), QRectF(5 + 2 + 16, 3, 24, 16));
    EXPECT_TRUE(regions[1].IsEmpty());
    EXPECT_TRUE(regions[2].IsEmpty());

    // A range over a wrapped line gives one cell per line.
    const auto wrapped = g.MeasureCharacterRanges(QStringLiteral("ab cd"), QFont(), QRectF(0, 0, 28, 0),
                                                  StringFormat{}, {{1, 3}});
    // "b " at 10..26 on line 1, "c" at 2..10 on line 2.
    EXPECT_EQ(wrapped[0].Bounds(), QRectF(2, 0, 24, 32));
}

TEST(TextMeasurerInstall, ScopedMeasurerPutsThePreviousOneBack)
{
    const TextMeasurer* before = &CurrentTextMeasurer();
    {
        ScopedTextMeasurer fixed(std::make_unique<FixedWidthMeasurer>(5, 10, 1));
        EXPECT_DOUBLE_EQ(CurrentTextMeasurer().Advance(QFont(), QStringLiteral("abcd")), 20);
        EXPECT_DOUBLE_EQ(CurrentTextMeasurer().Padding(QFont()), 1);
    }
    EXPECT_EQ(&CurrentTextMeasurer(), before);
    // The real measurer pads by a sixth of the em.
    QFont f;
    f.setPixelSize(18);
    EXPECT_DOUBLE_EQ(CurrentTextMeasurer().Padding(f), 3);
    EXPECT_GT(CurrentTextMeasurer().Advance(f, QStringLiteral("ab ")), CurrentTextMeasurer().Advance(f, QStringLiteral("ab")));
}
