// The info window: its layout at creation, its text and progress, and that one screen update shows it.
#include "toolkit/RgnInfoWnd.h"

#include "toolkit/RgnLabel.h"
#include "toolkit/RgnProgressBar.h"
#include "toolkit/RgnScreen.h"

#include "WidgetPixels.h"

#include <gtest/gtest.h>

using namespace ortelan;
using ortelan::testing::PixelNear;

namespace {

// The body colour of an info window, checked on the widget and on the composed screen.
constexpr ARGB kInfoBody = 0xFFE0E0E0;

} // namespace

TEST(InfoWndTest, NewWindowHoldsItsLabelAndHiddenBar)
{
    ObjectPtr<TRgnInfoWnd> wnd = Make<TRgnInfoWnd>(300, 100, 8, 8, wkFixed);
    EXPECT_EQ(wnd->Kind(), wkFixed);
    EXPECT_EQ(wnd->CloseButton(), nullptr);
    EXPECT_EQ(wnd->Color(), kInfoBody);
    // Exactly two children: the label first, then the progress bar.
    ASSERT_EQ(wnd->ObjectCount(), 2);

    TRgnLabel* label = wnd->GetLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(wnd->Object(0), label);
    EXPECT_EQ(label->Left(), 8);
    EXPECT_EQ(label->Top(), 8);
    // The label keeps 8 pixels from each side: 300 - 16 = 284 wide, 100 - 16 = 84 high.
    EXPECT_EQ(label->Width(), 284);
    EXPECT_EQ(label->Height(), 84);
    EXPECT_EQ(label->Font().Size(), 12);
    EXPECT_EQ(label->Font().Color(), 0u);
    EXPECT_EQ(label->Alignment(), 1);
    EXPECT_EQ(label->LineAlignment(), 1);

    TRgnProgressBar* bar = wnd->ProgressBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(wnd->Object(1), bar);
    EXPECT_EQ(bar->Left(), 16);
    EXPECT_EQ(bar->Top(), 76);
    // The bar is inset 16 on each side (300 - 32 = 268) and sits 24 above the bottom (100 - 24 =
    // 76).
    EXPECT_EQ(bar->Width(), 268);
    EXPECT_EQ(bar->Height(), 8);
    EXPECT_FALSE(bar->Visible());
}

TEST(InfoWndTest, WindowCreatedAsNormalStillBecomesFixed)
{
    ObjectPtr<TRgnInfoWnd> wnd = Make<TRgnInfoWnd>(240, 80, 8, 8, wkNormal);
    // Whatever kind is asked for, the window comes out fixed, without a close button and not
    // draggable.
    EXPECT_EQ(wnd->Kind(), wkFixed);
    EXPECT_EQ(wnd->CloseButton(), nullptr);
    EXPECT_FALSE(wnd->Draggable);
}

TEST(InfoWndTest, TextAndProgressReachTheChildren)
{
    ObjectPtr<TRgnInfoWnd> wnd = Make<TRgnInfoWnd>(240, 80, 8, 8, wkFixed);
    wnd->SetText(QStringLiteral("Загрузка данных..."));
    EXPECT_EQ(wnd->GetLabel()->Text(), QStringLiteral("Загрузка данных..."));
    wnd->SetProgressMax(10);
    wnd->SetProgress(4);
    EXPECT_EQ(wnd->ProgressBar()->Max(), 10);
    EXPECT_EQ(wnd->ProgressBar()->Position(), 4);
    wnd->SetProgressMax(0); // a bar of maximum 0 shows no filled part
    EXPECT_EQ(wnd->ProgressBar()->Position(), 0);
    // With a maximum of 0 the position drops to 0 and the filled width reads -1.
    EXPECT_EQ(wnd->ProgressBar()->FilledWidth(), -1);
}

// The way a command shows it: add, centre, one update; then the bar advancing per item.
TEST(InfoWndTest, OneUpdateShowsItAtOnce)
{
    TRgnScreen screen(400, 300);
    TRgnInfoWnd& wnd = screen.Add<TRgnInfoWnd>(240, 80, 8, 8, wkFixed);
    wnd.CenterOnScreen();
    wnd.SetText(QStringLiteral("Загрузка теста..."));
    screen.UpdateObject(&wnd);
    const int x = wnd.Left();
    const int y = wnd.Top();
    // Centred on the 400 x 300 screen: (400 - 240) / 2 = 80 and (300 - 80) / 2 = 110.
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 110);
    const gfx::Bitmap& shown = screen.BackBuffer();
    EXPECT_TRUE(PixelNear(shown, x + 4, y + 40, kInfoBody)); // the body, left of the label
    // Ten pixels left of the window still shows the screen's background, so the update painted
    // only inside the window.
    EXPECT_TRUE(PixelNear(shown, x - 10, y + 40, screen.BackgroundColor()));

    TRgnProgressBar* bar = wnd.ProgressBar();
    // The bar is hidden at creation, so it has to be shown before its fill can be seen.
    bar->SetVisible(true);
    wnd.SetProgressMax(4);
    wnd.SetProgress(1); // (208 - 2) / 4 x 1 = 51.5, so 52 pixels filled
    screen.UpdateObject(&wnd);
    EXPECT_EQ(bar->FilledWidth(), 52);
    // A point 20 pixels into the bar lies within the 52 filled pixels and one 150 pixels in lies
    // past them, so the two colours differ.
    EXPECT_TRUE(PixelNear(shown, x + 16 + 20, y + 60, 0xFF404040));
    EXPECT_TRUE(PixelNear(shown, x + 16 + 150, y + 60, 0xFFC0C0C0));
}
