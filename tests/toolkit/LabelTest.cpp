// Labels against a fixed-width measurer (8 pixels a character, 16 a line, 2 of padding each side): where
// the text starts for each alignment, and the height that follows the wrapped text.
#include "toolkit/RgnLabel.h"

#include "WidgetPixels.h"

#include "platform/graphics/TextMeasurer.h"

#include <gtest/gtest.h>

using namespace ortelan;
using ortelan::testing::InkLeft;
using ortelan::testing::PixelNear;

namespace {

class LabelTest : public ::testing::Test {
protected:
    gfx::ScopedTextMeasurer fixed{std::make_unique<gfx::FixedWidthMeasurer>(8, 16, 2)};
};

} // namespace

TEST_F(LabelTest, NewLabelIsPlainCentredLineText)
{
    ObjectPtr<TRgnLabel> label = Make<TRgnLabel>(100, 30);
    EXPECT_EQ(label->Alignment(), 0);
    EXPECT_EQ(label->LineAlignment(), 1);
    EXPECT_EQ(label->Trimming(), 0);
    EXPECT_EQ(label->Color(), 0u);
    EXPECT_EQ(label->BorderColor(), 0u);
    EXPECT_EQ(label->BorderWidth(), 0.0f);
    EXPECT_FALSE(label->AutoHeight());
    label->SetText(QStringLiteral("HH"));
    // No box: away from the text the bitmap stays transparent.
    EXPECT_TRUE(PixelNear(*label->GetBitmap(), 90, 15, 0));

    label->SetColor(0xFF2050A0);
    EXPECT_TRUE(PixelNear(*label->GetBitmap(), 90, 15, 0xFF2050A0));
}

// The same glyphs drawn at whole-pixel positions give the same ink, so the ink's left edge moves by
// exactly the layout's offset. Left: padding 2. Centre: the layout (-4, 104 wide) centres the 16-pixel
// line at 40. Right: 100 - 2 - 16 = 82.
TEST_F(LabelTest, CentredTextIsShiftedByTheIndentOfFour)
{
    int ink[3] = {};
    for (int alignment = 0; alignment < 3; ++alignment) {
        ObjectPtr<TRgnLabel> label = Make<TRgnLabel>(100, 30);
        label->SetAlignment(alignment);
        label->SetText(QStringLiteral("HH"));
        ink[alignment] = InkLeft(*label->GetBitmap());
        ASSERT_GE(ink[alignment], 0) << "alignment " << alignment << " drew nothing";
    }
    EXPECT_EQ(ink[1] - ink[0], 38);
    EXPECT_EQ(ink[2] - ink[0], 80);
}

TEST_F(LabelTest, AutoHeightFollowsTheWrappedText)
{
    ObjectPtr<TRgnLabel> label = Make<TRgnLabel>(100, 10);
    label->SetAutoHeight(true);
    EXPECT_EQ(label->Height(), 16); // an empty text is one line high

    struct Case {
        const char* Text;
        int Height;
    };
    // 96 pixels for text between the paddings: 12 characters a line.
    const Case cases[] = {
        {"abc", 16},
        {"aaaa bbbb cc", 16},
        {"aaaa bbbb cccc dddd", 32},
        {"Текст для переноса на три", 48},
        {"a\r\nb", 32},
    };
    for (const Case& c : cases) {
        label->SetText(QString::fromUtf8(c.Text));
        EXPECT_EQ(label->Height(), c.Height) << c.Text;
        EXPECT_EQ(label->GetBitmap()->Height(), c.Height) << c.Text;
    }

    // A narrower label wraps the same text into more lines: 7 characters a line.
    label->SetText(QStringLiteral("aaaa bbbb cccc dddd"));
    label->SetWidth(60);
    EXPECT_EQ(label->Height(), 64);
}

// A label always wraps; its trimming acts on the last line that fits, so a long caption in a one-line
// label ends with an ellipsis instead of losing its second line below the edge. 96 pixels of room: the
// trimmed line "aaaa bbbb c…" is exactly what a label drawing that text untrimmed shows.
TEST_F(LabelTest, TrimmingEndsTheLastVisibleLineWithAnEllipsis)
{
    ObjectPtr<TRgnLabel> trimmed = Make<TRgnLabel>(100, 24);
    trimmed->SetText(QStringLiteral("aaaa bbbb cccc dddd"));
    ObjectPtr<TRgnLabel> plain = Make<TRgnLabel>(100, 24);
    plain->SetText(QStringLiteral("aaaa bbbb c") + QChar(0x2026));
    EXPECT_NE(trimmed->GetBitmap()->Image(), plain->GetBitmap()->Image()); // untrimmed: two lines, centred

    trimmed->SetTrimming(3);
    EXPECT_EQ(trimmed->GetBitmap()->Image(), plain->GetBitmap()->Image());
    ASSERT_GE(InkLeft(*trimmed->GetBitmap()), 0);
}
