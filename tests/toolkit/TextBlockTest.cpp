// Text blocks against a fixed-width measurer (8 pixels a character, 16 a line, 2 of padding each side):
// a piece of n characters measures 8n + 4 and becomes an item 8n + 5 wide and 17 high; a piece cut from
// a longer text counts 4 pixels more in the line's used width.
#include "toolkit/RgnTextBlock.h"

#include "WidgetPixels.h"

#include "platform/graphics/TextMeasurer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ortelan;
using ortelan::testing::PixelNear;

namespace {

class TextBlockTest : public ::testing::Test {
protected:
    ObjectPtr<TRgnTextBlock> Block(int Width, const QString& Text)
    {
        ObjectPtr<TRgnTextBlock> b = Make<TRgnTextBlock>(Width, 20);
        b->Text = Text;
        return b;
    }
    // A solid picture W x H; pictures of a test are told apart by their width.
    static void AddPicture(TRgnTextBlock& B, int Position, int W, int H = 10, ARGB Color = 0xFFFF0000)
    {
        gfx::Bitmap picture(W, H);
        picture.Clear(Color);
        B.AddPicture(Position, picture);
    }
    // The items in reading order: text pieces as they stand, pictures as "[width]".
    static std::vector<std::string> Pieces(const TRgnTextBlock& B)
    {
        std::vector<std::string> out;
        for (TTextBlockItem* item : B.Items()) {
            if (auto* text = dynamic_cast<TTextBlockTextItem*>(item))
                out.push_back(text->Text().toStdString());
            else
                out.push_back("[" + std::to_string(item->Width()) + "]");
        }
        return out;
    }
    static std::string ShownText(const TRgnTextBlock& B)
    {
        std::string s;
        for (TTextBlockItem* item : B.Items())
            if (auto* text = dynamic_cast<TTextBlockTextItem*>(item))
                s += text->Text().toStdString();
        return s;
    }
    static std::vector<int> LineCounts(const TRgnTextBlock& B)
    {
        std::vector<int> out;
        for (const TTextBlockLine& l : B.LineTable())
            out.push_back(l.ItemCount);
        return out;
    }

    gfx::ScopedTextMeasurer fixed{std::make_unique<gfx::FixedWidthMeasurer>(8, 16, 2)};
};

using Strings = std::vector<std::string>;

} // namespace

TEST_F(TextBlockTest, EmptyTextWithoutPicturesHasNoHeightAndPaintsNothing)
{
    ObjectPtr<TRgnTextBlock> b = Block(100, QString());
    EXPECT_EQ(b->Layout(), 0);
    EXPECT_TRUE(b->Items().empty());
    EXPECT_TRUE(b->LineTable().empty());
    b->Paint();
    EXPECT_TRUE(PixelNear(*b->GetBitmap(), 5, 5, 0));
}

TEST_F(TextBlockTest, TextThatFitsIsOneItemOnOneLine)
{
    ObjectPtr<TRgnTextBlock> b = Block(200, QStringLiteral("Hello"));
    EXPECT_EQ(b->Layout(), 17);
    ASSERT_EQ(b->Items().size(), 1u);
    EXPECT_EQ(b->Items()[0]->Width(), 45);
    EXPECT_EQ(b->Items()[0]->Height(), 17);
    ASSERT_EQ(b->LineTable().size(), 1u);
    EXPECT_EQ(b->LineTable()[0].Height, 17u);
}

// How the text is cut into pieces and lines, picture-free.
TEST_F(TextBlockTest, TextBreaksIntoPiecesAndLines)
{
    struct Case {
        const char* name;
        int width;
        const char* text;
        Strings pieces;
        std::vector<int> lines;
    };
    const Case cases[] = {
        // "aaaa bbbb cc" is the most that fits 100: broken after its last space, which stays.
        {"after the last space that fits", 100, "aaaa bbbb cccc dddd", {"aaaa bbbb ", "cccc dddd"}, {1, 1}},
        // Five characters (44) fit 50; nothing ends at a space, so the word is cut and nothing is lost.
        {"a word wider than the block", 50, "abcdefghij", {"abcde", "fghij"}, {1, 1}},
        {"three lines", 100, "aaaa bbbb cccc dddd eeee ffff", {"aaaa bbbb ", "cccc dddd ", "eeee ffff"}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectPtr<TRgnTextBlock> b = Block(c.width, QString::fromUtf8(c.text));
        const int height = b->Layout();
        EXPECT_EQ(Pieces(*b), c.pieces);
        EXPECT_EQ(LineCounts(*b), c.lines);
        EXPECT_EQ(height, 17 * static_cast<int>(c.lines.size()));
        EXPECT_EQ(ShownText(*b), c.text);
    }
}

// "aaaaaaaaaaa " (12 characters, 100 pixels) fills the line exactly; as a cut piece it counts 104, more
// than the block. The words after it must still be broken at the block's width, not taken whole.
TEST_F(TextBlockTest, OverfilledLineBeforeAPictureStillWrapsTheFollowingWords)
{
    ObjectPtr<TRgnTextBlock> b = Block(100, QStringLiteral("aaaaaaaaaaa bbbb cccc dddd eeee ffff gggg#"));
    AddPicture(*b, 42, 20);
    b->Layout();
    EXPECT_EQ(Pieces(*b), (Strings{"aaaaaaaaaaa ", "bbbb cccc ", "dddd eeee ", "ffff gggg", "[20]"}));
    for (TTextBlockItem* item : b->Items())
        EXPECT_LE(item->Width(), 101);
}

TEST_F(TextBlockTest, PictureTakesThePlaceOfItsCharacter)
{
    ObjectPtr<TRgnTextBlock> b = Block(300, QStringLiteral("abcdefgh"));
    AddPicture(*b, 5, 12);
    b->Layout();
    EXPECT_EQ(Pieces(*b), (Strings{"abcd", "[12]", "fgh"}));
    EXPECT_EQ(LineCounts(*b), std::vector<int>{3});
}

TEST_F(TextBlockTest, PictureBeyondTheTextStandsAfterIt)
{
    ObjectPtr<TRgnTextBlock> b = Block(300, QStringLiteral("abc"));
    AddPicture(*b, 40, 12);
    b->Layout();
    EXPECT_EQ(Pieces(*b), (Strings{"abc", "[12]"}));
}

// Pictures that arrive out of order, at a repeated position or before the text: they are kept sorted,
// and each character is passed over at most once, so every order gives the same pieces. Only the
// characters at the distinct positions 3 and 7 give way to pictures.
TEST_F(TextBlockTest, PicturesInAnyOrderGiveTheSameText)
{
    const std::vector<std::vector<int>> orders = {
        {0, 3, 7, 12}, {7, 3, 12, 0}, {12, 7, 0, 3}, {3, 0, 12, 7},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        ObjectPtr<TRgnTextBlock> b = Block(1000, QStringLiteral("abcdefghij"));
        for (int position : order)
            AddPicture(*b, position, 10 + position);
        AddPicture(*b, 3, 30); // repeated: stands after the first picture at 3, swallows nothing
        AddPicture(*b, -2, 8); // before the text
        b->Layout();
        EXPECT_EQ(Pieces(*b), (Strings{"[8]", "[10]", "ab", "[13]", "[30]", "def", "[17]", "hij", "[22]"}));
        EXPECT_EQ(ShownText(*b), "abdefhij");
        ASSERT_EQ(b->PictureCount(), 6);
        for (int i = 1; i < b->PictureCount(); ++i)
            EXPECT_LE(b->GetPicture(i - 1)->Position, b->GetPicture(i)->Position);
        EXPECT_EQ(b->GetPicture(6), nullptr);
    }
}

TEST_F(TextBlockTest, TallPictureMakesItsLineTallerAndTextIsCentredOnIt)
{
    ObjectPtr<TRgnTextBlock> b = Block(300, QStringLiteral("ab#cd"));
    AddPicture(*b, 3, 20, 41, 0xFF0000FF);
    const int height = b->Layout();
    EXPECT_EQ(height, 41);
    ASSERT_EQ(b->LineTable().size(), 1u);
    EXPECT_EQ(b->LineTable()[0].Height, 41u);
    b->SetHeight(height);
    // The picture starts after "ab" (21 wide) at the line's top; its last row and column are left out.
    const gfx::Bitmap& bmp = *b->GetBitmap();
    EXPECT_TRUE(PixelNear(bmp, 21, 0, 0xFF0000FF));
    EXPECT_TRUE(PixelNear(bmp, 21 + 17, 38, 0xFF0000FF));
    EXPECT_TRUE(PixelNear(bmp, 21 + 19, 20, 0));
    // The 17-pixel text items sit 12 pixels down: nothing of them above that.
    for (int x = 0; x < 21; ++x)
        for (int y = 0; y < 12; ++y)
            ASSERT_TRUE(PixelNear(bmp, x, y, 0)) << x << "," << y;
}

TEST_F(TextBlockTest, PictureWiderThanTheBlockHasALineOfItsOwn)
{
    ObjectPtr<TRgnTextBlock> b = Block(100, QStringLiteral("ab#cd"));
    AddPicture(*b, 3, 150, 30);
    EXPECT_EQ(b->Layout(), 17 + 30 + 17);
    EXPECT_EQ(LineCounts(*b), (std::vector<int>{1, 1, 1}));
}

TEST_F(TextBlockTest, LayoutTwiceGivesTheSameLines)
{
    ObjectPtr<TRgnTextBlock> b = Block(100, QStringLiteral("aaaa bbbb cccc # dddd eeee"));
    AddPicture(*b, 16, 40, 25);
    const int first = b->Layout();
    const Strings pieces = Pieces(*b);
    const std::vector<int> lines = LineCounts(*b);
    EXPECT_EQ(b->Layout(), first);
    EXPECT_EQ(Pieces(*b), pieces);
    EXPECT_EQ(LineCounts(*b), lines);
}

// A layout is kept while nothing it was made from changed, and made anew after any change of text,
// width, font, pictures or measurer.
TEST_F(TextBlockTest, LayoutFollowsEveryChangeOfItsInputs)
{
    struct Case {
        const char* What;
        std::function<void(TRgnTextBlock&)> Change;
        int Height;     // after the change
        Strings Pieces; // after the change
    };
    const std::vector<Case> cases = {
        {"nothing", [](TRgnTextBlock&) {}, 34, Strings{"aaaa bbbb ", "cccc"}},
        {"text", [](TRgnTextBlock& B) { B.Text = QStringLiteral("aaaa"); }, 17, Strings{"aaaa"}},
        {"width", [](TRgnTextBlock& B) { B.SetWidth(200); }, 17, Strings{"aaaa bbbb cccc"}},
        {"picture", [](TRgnTextBlock& B) { AddPicture(B, 20, 30, 25); }, 17 + 25, Strings{"aaaa bbbb ", "cccc", "[30]"}},
        {"measurer",
         [](TRgnTextBlock&) { gfx::SetTextMeasurer(std::make_unique<gfx::FixedWidthMeasurer>(4, 16, 2)); }, 17,
         Strings{"aaaa bbbb cccc"}},
    };
    for (const Case& c : cases) {
        gfx::ScopedTextMeasurer measurer(std::make_unique<gfx::FixedWidthMeasurer>(8, 16, 2));
        ObjectPtr<TRgnTextBlock> b = Block(100, QStringLiteral("aaaa bbbb cccc"));
        ASSERT_EQ(b->Layout(), 34) << c.What;
        c.Change(*b);
        EXPECT_EQ(b->Layout(), c.Height) << c.What;
        EXPECT_EQ(Pieces(*b), c.Pieces) << c.What;
    }
    // The fixed measurer gives every font the same widths: the pieces show whether they were made anew.
    ObjectPtr<TRgnTextBlock> b = Block(100, QStringLiteral("aaaa"));
    b->Layout();
    b->Font().SetSize(20);
    b->Layout();
    auto* piece = dynamic_cast<TTextBlockTextItem*>(b->Items().at(0));
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->Bitmap().Canvas().Font().Size, 20);
}

// The layout refers to the picture items: clearing them must empty it, not leave it pointing at freed
// items (the sanitizer build catches a paint through stale items).
TEST_F(TextBlockTest, ClearingPicturesEmptiesTheLayout)
{
    ObjectPtr<TRgnTextBlock> b = Block(300, QStringLiteral("ab#cd"));
    AddPicture(*b, 3, 20, 30);
    b->SetHeight(b->Layout());
    b->ClearPictures();
    EXPECT_EQ(b->PictureCount(), 0);
    EXPECT_TRUE(b->Items().empty());
    EXPECT_TRUE(b->LineTable().empty());
    b->Paint();
    EXPECT_TRUE(PixelNear(*b->GetBitmap(), 25, 10, 0));

    EXPECT_EQ(b->Layout(), 17);
    EXPECT_EQ(Pieces(*b), Strings{"ab#cd"});
}

TEST_F(TextBlockTest, AutoHeightSetsTheHeightAgain)
{
    ObjectPtr<TRgnTextBlock> b = Block(100, QString());
    b->SetAutoHeight(true);
    EXPECT_TRUE(b->AutoHeight());
    EXPECT_EQ(b->Height(), 20);
    ASSERT_NE(b->GetBitmap(), nullptr);
    EXPECT_EQ(b->GetBitmap()->Height(), 20);
}

TEST_F(TextBlockTest, AddedPictureIsACopy)
{
    ObjectPtr<TRgnTextBlock> b = Block(100, QStringLiteral("x"));
    {
        gfx::Bitmap picture(6, 4);
        picture.Clear(0xFF00FF00);
        b->AddPicture(1, picture);
    }
    const TTextBlockPictureItem* item = b->GetPicture(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Position, 1);
    ASSERT_NE(item->Picture(), nullptr);
    EXPECT_EQ(item->Picture()->Width(), 6);
    EXPECT_EQ(item->Picture()->Pixel(5, 3), 0xFF00FF00u);
    EXPECT_EQ(item->Width(), 6);
    EXPECT_EQ(item->Height(), 4);
}

// An owner may give a picture item another picture, or another character, through the item itself:
// the block then lays out as a block that had that picture there from the start.
TEST_F(TextBlockTest, APictureItemChangedThroughItselfLaysTheBlockOutAgain)
{
    struct Case {
        const char* What;
        int Position; // of the picture after the change
        int W;
        int H;
        std::function<void(TTextBlockPictureItem&)> Change;
    };
    const auto picture = [](int W, int H) {
        auto b = std::make_unique<gfx::Bitmap>(W, H);
        b->Clear(0xFF0000FF);
        return b;
    };
    const std::vector<Case> cases = {
        {"a taller picture", 20, 30, 40, [&](TTextBlockPictureItem& P) { P.SetPicture(*picture(30, 40)); }},
        {"a wider picture", 20, 90, 10, [&](TTextBlockPictureItem& P) { P.SetPicture(*picture(90, 10)); }},
        {"a smaller picture", 20, 4, 4, [&](TTextBlockPictureItem& P) { P.SetPicture(*picture(4, 4)); }},
        {"another character", 6, 30, 25, [](TTextBlockPictureItem& P) { P.Position = 6; }},
    };
    for (const Case& c : cases) {
        ObjectPtr<TRgnTextBlock> changed = Block(100, QStringLiteral("aaaa bbbb cccc"));
        AddPicture(*changed, 20, 30, 25);
        ASSERT_EQ(changed->Layout(), 17 + 25) << c.What;
        c.Change(*changed->GetPicture(0));
        ObjectPtr<TRgnTextBlock> fresh = Block(100, QStringLiteral("aaaa bbbb cccc"));
        AddPicture(*fresh, c.Position, c.W, c.H);
        EXPECT_EQ(changed->Layout(), fresh->Layout()) << c.What;
        EXPECT_EQ(Pieces(*changed), Pieces(*fresh)) << c.What;
        EXPECT_EQ(LineCounts(*changed), LineCounts(*fresh)) << c.What;
    }
    // Positions written out of order: the pictures are laid out in position order all the same.
    ObjectPtr<TRgnTextBlock> b = Block(200, QStringLiteral("aaaa bbbb cccc"));
    AddPicture(*b, 2, 11);
    AddPicture(*b, 8, 22);
    b->Layout();
    b->GetPicture(0)->Position = 12;
    b->Layout();
    EXPECT_EQ(Pieces(*b), (Strings{"aaaa bb", "[22]", "b c", "[11]", "cc"}));
}
