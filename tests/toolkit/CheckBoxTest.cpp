// Check boxes: ticked by a left click (with OnChange) and by Enter or Space on the focused box (without),
// SetChecked, the box size, and the tick drawn in the box.
#include "ScreenFixture.h"
#include "WidgetPixels.h"

namespace ortelan::testing {
namespace {

// A 150 x 24 check box at (20, 20) on a fixed window, and an edit beside it to take the focus.
class CheckBoxFixture : public ScreenFixture {
protected:
    CheckBoxFixture() : window(AddWindow(0, 0, 400, 300, wkFixed)), box(window.Add<TRgnCheckBox>(150, 24))
    {
        box.SetLeft(20);
        box.SetTop(20);
        box.SetCaption(QStringLiteral("Проект"));
        box.OnChange = [this](TRgnObject*) { ++changes; };
        screen->UpdateObject(&box);
    }
    // The middle of the box's square on the screen.
    void ClickBox(TMouseButton Button = mbLeft)
    {
        Move(30, 32);
        screen->MouseDown(Button, Button == mbLeft ? ssLeft : ssRight, 30, 32);
        screen->Click();
        screen->MouseUp(Button, 0, 30, 32);
    }
    TRgnWindow& window;
    TRgnCheckBox& box;
    int changes = 0;
};

TEST(CheckBoxTest, NewCheckBoxDefaults)
{
    ObjectPtr<TRgnCheckBox> box = Make<TRgnCheckBox>(100, 24);
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(box->BoxSize(), 16);
    EXPECT_EQ(box->Spacing(), 4);
    EXPECT_TRUE(box->Caption().isEmpty());
    EXPECT_EQ(box->Color(), 0xFFFFFFFFu);
    EXPECT_FALSE(box->TabStop());
    // The tick: a dark stroke through (24, 36) of its 48 x 48 picture, nothing in the corner.
    const gfx::Bitmap* tick = box->CheckImage();
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->Width(), 48);
    EXPECT_TRUE(PixelNear(*tick, 24, 35, 0xFF404040, 2));
    EXPECT_EQ(AlphaOf(tick->Pixel(4, 4)), 0);
}

TEST_F(CheckBoxFixture, LeftClickTogglesAndFiresRightClickDoesNothing)
{
    ClickBox();
    EXPECT_TRUE(box.Checked());
    EXPECT_EQ(changes, 1);
    ClickBox();
    EXPECT_FALSE(box.Checked());
    EXPECT_EQ(changes, 2);
    ClickBox(mbRight);
    EXPECT_FALSE(box.Checked());
    EXPECT_EQ(changes, 2);
    // A click on the caption ticks as well: the whole widget is the target.
    ClickAt(120, 32);
    EXPECT_TRUE(box.Checked());
}

// Enter and Space tick the focused box without OnChange; Tab moves the focus on.
TEST_F(CheckBoxFixture, KeysTickTheFocusedBox)
{
    box.SetTabStop(true);
    TRgnEdit& edit = window.Add<TRgnEdit>(100, 24);
    edit.SetLeft(200);
    edit.SetTop(20);
    edit.SetTabStop(true);
    ClickBox(); // the press gives it the focus
    ASSERT_TRUE(box.Focused());
    ASSERT_TRUE(box.Checked());
    changes = 0;
    Key(VK_SPACE, 0, QChar(u' '));
    EXPECT_FALSE(box.Checked());
    Key(VK_RETURN, 0, QChar(u'\r'));
    EXPECT_TRUE(box.Checked());
    Key(TVirtualKey('A'), 0, QChar(u'a'));
    EXPECT_TRUE(box.Checked());
    EXPECT_EQ(changes, 0);
    Key(VK_TAB, 0, QChar(u'\t'));
    EXPECT_TRUE(edit.Focused());
    EXPECT_TRUE(box.Checked());
    Key(VK_SPACE, 0, QChar(u' ')); // now typed into the edit
    EXPECT_TRUE(box.Checked());
}

TEST_F(CheckBoxFixture, NoTabStopTakesNoFocusAndNoKeys)
{
    ClickBox();
    EXPECT_FALSE(box.Focused());
    Key(VK_SPACE, 0, QChar(u' '));
    EXPECT_TRUE(box.Checked());
}

TEST_F(CheckBoxFixture, SetCheckedFiresAlsoForTheCurrentValue)
{
    box.SetChecked(false);
    EXPECT_EQ(changes, 1);
    box.SetChecked(true);
    EXPECT_TRUE(box.Checked());
    EXPECT_EQ(changes, 2);
}

TEST_F(CheckBoxFixture, SetBoxSizeGrowsALowerWidget)
{
    ObjectPtr<TRgnCheckBox> small = Make<TRgnCheckBox>(22, 16);
    small->SetBoxSize(21);
    EXPECT_EQ(small->BoxSize(), 21);
    EXPECT_EQ(small->Height(), 21);
    small->SetBoxSize(10);
    EXPECT_EQ(small->Height(), 21);
    small->SetSpacing(0);
    EXPECT_EQ(small->Spacing(), 0);
}

// The box is drawn at (Spacing, (Height - BoxSize) / 2); the tick shows in it once checked.
TEST_F(CheckBoxFixture, TheTickShowsInTheBox)
{
    // The tick's middle corner, (4, 6) in eighths, lies at (4 + 8, 4 + 12) of the widget.
    const gfx::Bitmap& b = *box.GetBitmap();
    EXPECT_TRUE(PixelNear(b, 12, 15, 0xFFFFFFFF));
    box.SetChecked(true);
    const ARGB ink = box.GetBitmap()->Pixel(12, 15);
    EXPECT_LT(RedOf(ink), 0x90) << std::hex << ink;
    // Left of the box the widget stays transparent.
    EXPECT_EQ(AlphaOf(box.GetBitmap()->Pixel(1, 12)), 0);
}

} // namespace
} // namespace ortelan::testing
