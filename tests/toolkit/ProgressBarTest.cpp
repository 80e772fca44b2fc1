// Progress bars: Position kept within 0 .. Max, and the filled part's width, a maximum of 0 included.
#include "toolkit/RgnProgressBar.h"

#include "WidgetPixels.h"

#include <gtest/gtest.h>

using namespace ortelan;
using ortelan::testing::PixelNear;

namespace {

constexpr ARGB kTrack = 0xFFC0C0C0;
constexpr ARGB kBar = 0xFF404040;

} // namespace

TEST(ProgressBarTest, PositionStaysWithinZeroAndMax)
{
    ObjectPtr<TRgnProgressBar> bar = Make<TRgnProgressBar>(102, 10);
    EXPECT_EQ(bar->Max(), 100);
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(bar->Color(), kTrack);
    EXPECT_EQ(bar->BarColor, kBar);
    EXPECT_EQ(bar->BorderColor, kBar);

    bar->SetPosition(150);
    EXPECT_EQ(bar->Position(), 100);
    bar->SetPosition(-5);
    EXPECT_EQ(bar->Position(), 0);
    bar->SetPosition(50);
    bar->SetMax(10);
    EXPECT_EQ(bar->Position(), 10);
    bar->SetMax(-3);
    EXPECT_EQ(bar->Position(), 0);
}

struct FillCase {
    double Max;
    double Position;
    int Filled; // Round((102 - 2) / Max * Position), half to even; -1 for none
};

class ProgressBarFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(ProgressBarFill, FilledWidth)
{
    const FillCase c = GetParam();
    ObjectPtr<TRgnProgressBar> bar = Make<TRgnProgressBar>(102, 10);
    bar->SetMax(c.Max);
    bar->SetPosition(c.Position);
    EXPECT_EQ(bar->FilledWidth(), c.Filled);

    const gfx::Bitmap& b = *bar->GetBitmap();
    // The filled part covers pixel columns 1 .. 1 + Filled; beyond it the track shows.
    if (c.Filled >= 4) {
        EXPECT_TRUE(PixelNear(b, 1 + c.Filled / 2, 5, kBar));
    } else {
        EXPECT_TRUE(PixelNear(b, 5, 5, kTrack));
    }
    if (c.Filled <= 90) {
        EXPECT_TRUE(PixelNear(b, 96, 5, kTrack));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressBarFill,
                         ::testing::Values(FillCase{100, 0, 0}, FillCase{100, 50, 50}, FillCase{100, 100, 100},
                                           FillCase{3, 1, 33}, FillCase{8, 1, 12}, FillCase{8, 3, 38},
                                           FillCase{0, 0, -1}, FillCase{0, 5, -1}));
