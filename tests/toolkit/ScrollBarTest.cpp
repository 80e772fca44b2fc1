// Scroll bars and their thumbs: thumb geometry, positions kept within the range, paging by a press on
// the track, dragging the thumb through the screen's routing, and a bar whose maximum is 0.
#include "ScreenFixture.h"

#include "foundation/GDIP_Ext.h"
#include "WidgetPixels.h"

namespace ortelan::testing {
namespace {

constexpr ARGB kTrack = 0xFFC0C0C0;

// A fixed window over the whole screen with one bar on it; its change events are counted.
class ScrollBarFixture : public ScreenFixture {
protected:
    TRgnScrollBar& AddBar(int L, int T, int W, int H, bool Vertical)
    {
        TRgnWindow& w = AddWindow(0, 0, 400, 300, wkFixed);
        TRgnScrollBar& bar = w.Add<TRgnScrollBar>(W, H);
        bar.SetLeft(L);
        bar.SetTop(T);
        bar.SetVertical(Vertical);
        bar.OnChange = [this](TRgnObject*) { ++changes; };
        screen->UpdateObject(&bar);
        return bar;
    }
    [[nodiscard]] static int ThumbOffset(const TRgnScrollBar& Bar)
    {
        return Bar.Vertical() ? Bar.Thumb()->Top() : Bar.Thumb()->Left();
    }
    int changes = 0;
};

TEST(ScrollBarTest, NewBarDefaultsAndThumbAcrossTheTrack)
{
    ObjectPtr<TRgnScrollBar> bar = Make<TRgnScrollBar>(200, 10);
    EXPECT_FALSE(bar->Vertical());
    EXPECT_EQ(bar->Max(), 100);
    EXPECT_EQ(bar->PageSize(), 20);
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(bar->Color(), kTrack);
    ASSERT_NE(bar->Thumb(), nullptr);
    EXPECT_EQ(bar->Thumb()->Color(), 0xFFCC8033u);
    EXPECT_EQ(bar->Thumb()->Alpha, 159);
    // 20 / 100 of 200 pixels.
    EXPECT_EQ(bar->ThumbLength(), 40);
    EXPECT_EQ(bar->Thumb()->Width(), 40);
    EXPECT_EQ(bar->Thumb()->Height(), 10);
}

TEST(ScrollBarTest, TurningVerticalLaysTheThumbAlongTheHeight)
{
    ObjectPtr<TRgnScrollBar> bar = Make<TRgnScrollBar>(10, 200);
    bar->SetVertical(true);
    EXPECT_TRUE(bar->Thumb()->Vertical);
    EXPECT_EQ(bar->ThumbLength(), 40);
    EXPECT_EQ(bar->Thumb()->Height(), 40);
    EXPECT_EQ(bar->Thumb()->Width(), 10);
}

struct ThumbLengthCase {
    int Extent;
    int Breadth;
    double Max;
    double PageSize;
    int Length;
};

class ThumbLength : public ::testing::TestWithParam<ThumbLengthCase> {};

// Never shorter than the bar is broad, never longer than the track; 0 without a maximum.
TEST_P(ThumbLength, FollowsThePageShare)
{
    const ThumbLengthCase c = GetParam();
    ObjectPtr<TRgnScrollBar> bar = Make<TRgnScrollBar>(c.Breadth, c.Extent);
    bar->SetVertical(true);
    bar->SetMax(c.Max);
    bar->SetPageSize(c.PageSize);
    EXPECT_EQ(bar->ThumbLength(), c.Length);
    EXPECT_EQ(bar->Thumb()->Height(), c.Length);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThumbLength,
                         ::testing::Values(ThumbLengthCase{200, 10, 100, 20, 40},   // a fifth of the track
                                           ThumbLengthCase{200, 10, 100, 1, 10},    // widened to the breadth
                                           ThumbLengthCase{200, 10, 100, 150, 200}, // page beyond the content
                                           ThumbLengthCase{200, 10, 3, 1, 66},      // truncated
                                           ThumbLengthCase{200, 10, 0, 20, 0},      // no maximum
                                           ThumbLengthCase{200, 10, -5, 20, 0}));

struct PositionCase {
    double Value;
    double Position;
    int Offset;
};

class SetPosition : public ScrollBarFixture, public ::testing::WithParamInterface<PositionCase> {};

// A 10 x 200 vertical bar, Max 100, PageSize 20: the thumb travels 160 pixels over positions 0 to 80.
TEST_P(SetPosition, KeepsTheRangeMovesTheThumbAndFiresOnce)
{
    const PositionCase c = GetParam();
    TRgnScrollBar& bar = AddBar(50, 20, 10, 200, true);
    bar.SetPosition(c.Value);
    EXPECT_EQ(bar.Position(), c.Position);
    EXPECT_EQ(ThumbOffset(bar), c.Offset);
    EXPECT_EQ(changes, 1);
    // The screen shows the thumb where it now stands.
    EXPECT_TRUE(PixelNear(screen->BackBuffer(), 55, 20 + c.Offset + 20, BlendARGB(kTrack, 0xFFCC8033, 62), 3));
}

INSTANTIATE_TEST_SUITE_P(Cases, SetPosition,
                         ::testing::Values(PositionCase{80, 80, 160}, PositionCase{500, 80, 160},
                                           PositionCase{-5, 0, 0}, PositionCase{40, 40, 80},
                                           PositionCase{10.5, 10.5, 21}));

TEST_F(ScrollBarFixture, SetPositionExWithoutNotifyMovesTheThumbSilently)
{
    TRgnScrollBar& bar = AddBar(50, 20, 10, 200, true);
    bar.SetPositionEx(false, 40);
    EXPECT_EQ(bar.Position(), 40);
    EXPECT_EQ(ThumbOffset(bar), 80);
    EXPECT_EQ(changes, 0);
    // The bar's own picture has the thumb at its new place.
    EXPECT_TRUE(PixelNear(*bar.GetBitmap(), 5, 5, kTrack));
    EXPECT_FALSE(PixelNear(*bar.GetBitmap(), 5, 100, kTrack));
}

TEST_F(ScrollBarFixture, SetMaxAndPageSizeLeaveThePositionAlone)
{
    TRgnScrollBar& bar = AddBar(50, 20, 10, 200, true);
    bar.SetPosition(80);
    bar.SetMax(50); // 80 now lies beyond 50 - 20, but is not clamped again
    EXPECT_EQ(bar.Position(), 80);
    EXPECT_EQ(bar.ThumbLength(), 80);
    bar.SetPosition(bar.Position()); // the owner sets it afterwards
    EXPECT_EQ(bar.Position(), 30);
    EXPECT_EQ(ThumbOffset(bar), 120);
}

struct TrackPressCase {
    double Start;
    int PressY; // bar-local
    TMouseButton Button;
    double After;
};

class TrackPress : public ScrollBarFixture, public ::testing::WithParamInterface<TrackPressCase> {};

TEST_P(TrackPress, PagesTowardsThePress)
{
    const TrackPressCase c = GetParam();
    TRgnScrollBar& bar = AddBar(50, 20, 10, 200, true);
    bar.SetPosition(c.Start);
    changes = 0;
    Move(55, 20 + c.PressY);
    screen->MouseDown(c.Button, c.Button == mbLeft ? ssLeft : ssRight, 55, 20 + c.PressY);
    screen->MouseUp(c.Button, 0, 55, 20 + c.PressY);
    EXPECT_EQ(bar.Position(), c.After);
    EXPECT_EQ(changes, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrackPress,
                         ::testing::Values(TrackPressCase{70, 195, mbLeft, 80},  // below the thumb, to the end
                                           TrackPressCase{10, 5, mbLeft, 0},     // above it, to the start
                                           TrackPressCase{0, 150, mbLeft, 20},   // a page down
                                           TrackPressCase{40, 10, mbLeft, 20},   // a page up
                                           TrackPressCase{0, 150, mbRight, 20})); // any button pages

// Dragging the thumb: the position follows the thumb, the thumb stops at the ends, and moving back
// moves it back at once.
TEST_F(ScrollBarFixture, DraggingTheThumbSetsThePosition)
{
    TRgnScrollBar& bar = AddBar(50, 20, 200, 10, false);
    ASSERT_EQ(bar.ThumbLength(), 40);
    Move(60, 25);
    EXPECT_EQ(bar.Thumb()->Alpha, 255); // the thumb lights up under the mouse
    Press(60, 25);
    Move(100, 25, ssLeft);
    EXPECT_EQ(bar.Thumb()->Left(), 40);
    EXPECT_EQ(bar.Position(), 20); // 40 / 160 * 80
    EXPECT_EQ(changes, 1);
    Move(400, 25, ssLeft); // far beyond the end of the track
    EXPECT_EQ(bar.Thumb()->Left(), 160);
    EXPECT_EQ(bar.Position(), 80);
    Move(390, 25, ssLeft); // ten pixels back
    EXPECT_EQ(bar.Thumb()->Left(), 150);
    EXPECT_EQ(bar.Position(), 75);
    Move(390, 200, ssLeft); // across the axis: nothing moves
    EXPECT_EQ(bar.Thumb()->Left(), 150);
    EXPECT_EQ(bar.Thumb()->Top(), 0);
    Release(390, 200);
    EXPECT_EQ(changes, 4);
    Move(20, 20); // away: the thumb rests translucent again
    EXPECT_EQ(bar.Thumb()->Alpha, 159);

    // After the release a move drags nothing.
    Move(60, 25);
    Move(80, 25);
    EXPECT_EQ(bar.Position(), 75);
}

TEST_F(ScrollBarFixture, DraggingAVerticalThumbPastTheStartStopsAtZero)
{
    TRgnScrollBar& bar = AddBar(50, 20, 10, 200, true);
    bar.SetPosition(40); // thumb at 80
    Press(55, 120);
    Move(55, 0, ssLeft);
    EXPECT_EQ(bar.Thumb()->Top(), 0);
    EXPECT_EQ(bar.Position(), 0);
    Move(55, 30, ssLeft);
    EXPECT_EQ(bar.Thumb()->Top(), 30);
    EXPECT_EQ(bar.Position(), 15);
    Release(55, 30);
}

TEST_F(ScrollBarFixture, AThumbThatFillsTheTrackDragsNothing)
{
    TRgnScrollBar& bar = AddBar(50, 20, 200, 10, false);
    bar.SetPageSize(100);
    ASSERT_EQ(bar.ThumbLength(), 200);
    Press(100, 25);
    Move(150, 25, ssLeft);
    Release(150, 25);
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(bar.Thumb()->Left(), 0);
    EXPECT_EQ(changes, 0);
}

// A bar with no maximum stores positions but shows and reports none, and pressing or dragging on it
// divides by nothing.
TEST_F(ScrollBarFixture, ZeroMaximumIsSafe)
{
    TRgnScrollBar& bar = AddBar(50, 20, 10, 200, true);
    bar.SetMax(0);
    EXPECT_EQ(bar.ThumbLength(), 0);
    bar.SetPosition(30);
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(ThumbOffset(bar), 0);
    Press(55, 100);
    Move(55, 150, ssLeft);
    Release(55, 150);
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(changes, 0);
    // Nothing of a thumb is drawn: the whole bar is track.
    bar.Paint();
    for (int y : {1, 50, 100, 198})
        EXPECT_TRUE(PixelNear(*bar.GetBitmap(), 5, y, kTrack)) << y;
}

TEST_F(ScrollBarFixture, ResizingTheBarResizesTheThumb)
{
    TRgnScrollBar& bar = AddBar(50, 20, 10, 200, true);
    bar.SetHeight(100);
    EXPECT_EQ(bar.ThumbLength(), 20);
    EXPECT_EQ(bar.Thumb()->Height(), 20);
    bar.SetPosition(80);
    EXPECT_EQ(ThumbOffset(bar), 80);
}

} // namespace
} // namespace ortelan::testing
