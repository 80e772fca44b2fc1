// Scroll boxes: the layout of viewport and bars as the content grows, scrolling by the bars, by
// dragging a thumb and by the wheel, clipping and hit testing of scrolled content, the bar mask, and
// the bars following the content back to the start.
#include "ScreenFixture.h"
#include "WidgetPixels.h"

#include "platform/graphics/Rounding.h"
#include "platform/host/HostWidget.h"

#include <QCoreApplication>
#include <QWheelEvent>

#include <algorithm>
#include <optional>

namespace ortelan::testing {
namespace {

constexpr ARGB kBoxBody = 0xFFE0E0E0;
constexpr ARGB kRed = 0xFFFF0000;

struct Box {
    int Left, Top, Width, Height;
};

// A 300 x 200 box at (20, 20) on a fixed window that covers the screen.
class ScrollBoxFixture : public ScreenFixture {
protected:
    ScrollBoxFixture() : window(AddWindow(0, 0, 400, 300, wkFixed)), box(window.Add<TRgnScrollBox>(300, 200))
    {
        box.SetLeft(20);
        box.SetTop(20);
        screen->UpdateObject(&box);
    }
    // A red panel placed on the content before it is added, as the application adds its controls.
    TRgnPanel& AddContent(int X, int Y, int W, int H)
    {
        ObjectPtr<TRgnPanel> p = Make<TRgnPanel>(W, H);
        p->SetLeft(X);
        p->SetTop(Y);
        p->SetColor(kRed);
        TRgnPanel& ref = *p;
        box.AddObject(ObjectPtr<TRgnObject>(std::move(p)));
        screen->UpdateObject(&box);
        return ref;
    }
    [[nodiscard]] static Box BoxOf(const TRgnObject& O) { return {O.Left(), O.Top(), O.Width(), O.Height()}; }
    [[nodiscard]] int ContentTop() const { return box.ContentPanel()->Top(); }

    TRgnWindow& window;
    TRgnScrollBox& box;
};

void ExpectBox(const Box& Got, const Box& Want, const char* What)
{
    EXPECT_EQ(Got.Left, Want.Left) << What;
    EXPECT_EQ(Got.Top, Want.Top) << What;
    EXPECT_EQ(Got.Width, Want.Width) << What;
    EXPECT_EQ(Got.Height, Want.Height) << What;
}

TEST_F(ScrollBoxFixture, NewBoxHasAnEmptyViewportAndNoBars)
{
    EXPECT_EQ(box.Color(), kBoxBody);
    EXPECT_EQ(box.BarSize, 10);
    EXPECT_EQ(box.ScrollBars(), 0);
    EXPECT_EQ(box.VertBar(), nullptr);
    EXPECT_EQ(box.HorzBar(), nullptr);
    ExpectBox(BoxOf(*box.Viewport()), {2, 2, 296, 196}, "viewport");
    ExpectBox(BoxOf(*box.ContentPanel()), {0, 0, 296, 196}, "content");
    EXPECT_EQ(box.Viewport()->Color(), 0u);
    EXPECT_EQ(box.ContentPanel()->Color(), 0u);
    // The body shows through the transparent panels.
    EXPECT_TRUE(PixelNear(screen->BackBuffer(), 170, 120, kBoxBody));
    // A box on no window scrolls nothing.
    box.ScrollBy(40);
    EXPECT_EQ(ContentTop(), 0);
}

struct LayoutCase {
    int ContentW, ContentH;
    Box Viewport;
    std::optional<Box> Vert, Horz;
    double VertMax, VertPage;
};

class ScrollBoxLayout : public ScrollBoxFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ScrollBoxLayout, BarsAppearWhenTheContentOutgrowsTheViewport)
{
    const LayoutCase c = GetParam();
    AddContent(0, 0, c.ContentW, c.ContentH);
    ExpectBox(BoxOf(*box.Viewport()), c.Viewport, "viewport");
    ASSERT_EQ(box.VertBar() != nullptr, c.Vert.has_value());
    ASSERT_EQ(box.HorzBar() != nullptr, c.Horz.has_value());
    if (c.Vert) {
        ExpectBox(BoxOf(*box.VertBar()), *c.Vert, "vertical bar");
        EXPECT_TRUE(box.VertBar()->Vertical());
        EXPECT_TRUE(box.VertBar()->Visible());
        EXPECT_EQ(box.VertBar()->Max(), c.VertMax);
        EXPECT_EQ(box.VertBar()->PageSize(), c.VertPage);
    }
    if (c.Horz) {
        ExpectBox(BoxOf(*box.HorzBar()), *c.Horz, "horizontal bar");
        EXPECT_FALSE(box.HorzBar()->Vertical());
        // The content panel is at least as wide as the viewport was before the bars narrowed it.
        EXPECT_EQ(box.HorzBar()->Max(), std::max(296, c.ContentW));
        EXPECT_EQ(box.HorzBar()->PageSize(), c.Viewport.Width);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollBoxLayout,
    ::testing::Values(
        LayoutCase{100, 100, {2, 2, 296, 196}, std::nullopt, std::nullopt, 0, 0},
        LayoutCase{200, 250, {2, 2, 286, 196}, Box{288, 2, 10, 196}, std::nullopt, 250, 196},
        LayoutCase{400, 250, {2, 2, 286, 186}, Box{288, 2, 10, 186}, Box{2, 189, 286, 10}, 250, 186},
        LayoutCase{400, 150, {2, 2, 296, 186}, std::nullopt, Box{2, 189, 296, 10}, 0, 0},
        // Only the vertical bar makes the content too wide for the viewport.
        LayoutCase{290, 250, {2, 2, 286, 186}, Box{288, 2, 10, 186}, Box{2, 189, 286, 10}, 250, 186}));

TEST_F(ScrollBoxFixture, AddObjectPutsWidgetsOnTheContentPanel)
{
    TRgnPanel& p = AddContent(10, 10, 20, 20);
    EXPECT_EQ(p.ParentContainer(), box.ContentPanel());
    EXPECT_EQ(box.ContentPanel()->ObjectCount(), 1);
    TRgnLabel& label = box.Add<TRgnLabel>(50, 20);
    EXPECT_EQ(label.ParentContainer(), box.ContentPanel());
    EXPECT_EQ(box.GetContentSize(), (TPoint{50, 30}));
}

TEST_F(ScrollBoxFixture, TheContentScrollsWithTheBarsAndIsClippedToTheViewport)
{
    TRgnPanel& low = AddContent(0, 300, 50, 20); // content 50 x 320: a vertical bar
    ASSERT_NE(box.VertBar(), nullptr);
    EventLog log;
    log.Watch(low, "low");
    // Below the viewport it is neither drawn nor hit.
    EXPECT_FALSE(PixelNear(screen->BackBuffer(), 40, 210, kRed));
    ClickAt(40, 210);
    EXPECT_EQ(log.Count("low:click"), 0);

    box.VertBar()->SetPosition(124); // to the end: 320 - 196
    EXPECT_EQ(ContentTop(), -124);
    // Now it stands at 22 + 300 - 124 = 198 on the screen.
    EXPECT_TRUE(PixelNear(screen->BackBuffer(), 40, 205, kRed));
    ClickAt(40, 205);
    EXPECT_EQ(log.Count("low:click"), 1);
    // Nothing is drawn outside the viewport: the frame below it keeps the box's colours.
    EXPECT_FALSE(PixelNear(screen->BackBuffer(), 40, 219, kRed));

    // A press on the track above the thumb pages back.
    const int thumbTop = 22 + box.VertBar()->Thumb()->Top();
    Press(313, thumbTop - 5);
    Release(313, thumbTop - 5);
    EXPECT_EQ(box.VertBar()->Position(), 0);
    EXPECT_EQ(ContentTop(), 0);
}

TEST_F(ScrollBoxFixture, HorizontalBarShiftsTheContentLeft)
{
    AddContent(0, 0, 500, 20);
    ASSERT_NE(box.HorzBar(), nullptr);
    box.HorzBar()->SetPosition(100.5);
    EXPECT_EQ(box.ContentPanel()->Left(), -100); // Round half to even
    box.HorzBar()->SetPosition(101.5);
    EXPECT_EQ(box.ContentPanel()->Left(), -102);
}

TEST_F(ScrollBoxFixture, DraggingTheThumbScrollsTheContent)
{
    AddContent(0, 0, 50, 600); // Max 600, page 196: thumb 64 long, travels 132 over 404
    TRgnScrollBar& bar = *box.VertBar();
    ASSERT_EQ(bar.ThumbLength(), 64);
    Press(313, 40);
    Move(313, 73, ssLeft); // 33 pixels: a quarter of the travel
    Release(313, 73);
    EXPECT_EQ(bar.Position(), 101);
    EXPECT_EQ(ContentTop(), -101);
}

// Putting the content back at (0, 0) puts the bars back at 0: the next drag starts from there instead
// of jumping by the old offset.
TEST_F(ScrollBoxFixture, ContentGrowingBackAtTheStartTakesTheBarsWithIt)
{
    AddContent(0, 0, 500, 600);
    box.VertBar()->SetPosition(404);
    box.HorzBar()->SetPosition(100);
    ASSERT_EQ(ContentTop(), -404);
    ASSERT_EQ(box.ContentPanel()->Left(), -100);

    // A widget within the content changes nothing.
    AddContent(10, 10, 30, 30);
    EXPECT_EQ(ContentTop(), -404);
    EXPECT_EQ(box.VertBar()->Position(), 404);

    // One that extends it lays the box out again from the start.
    AddContent(0, 700, 30, 30);
    EXPECT_EQ(ContentTop(), 0);
    EXPECT_EQ(box.ContentPanel()->Left(), 0);
    EXPECT_EQ(box.VertBar()->Position(), 0);
    EXPECT_EQ(box.VertBar()->Thumb()->Top(), 0);
    EXPECT_EQ(box.HorzBar()->Position(), 0);
    EXPECT_EQ(box.HorzBar()->Thumb()->Left(), 0);
    EXPECT_EQ(box.VertBar()->Max(), 730);

    Press(313, 25);
    Move(313, 27, ssLeft);
    Release(313, 27);
    EXPECT_GT(box.VertBar()->Position(), 0);
    EXPECT_LT(box.VertBar()->Position(), 20);
    EXPECT_EQ(ContentTop(), -RoundHalfEven(box.VertBar()->Position()));
}

TEST_F(ScrollBoxFixture, ScrollByMovesTheVerticalBarWithinTheContent)
{
    box.ScrollBy(30); // no bar yet
    EXPECT_EQ(ContentTop(), 0);
    AddContent(0, 0, 50, 600);
    box.ScrollBy(30);
    EXPECT_EQ(ContentTop(), -30);
    box.ScrollBy(1000);
    EXPECT_EQ(box.VertBar()->Position(), 404);
    EXPECT_EQ(ContentTop(), -404);
    box.ScrollBy(-1000);
    EXPECT_EQ(ContentTop(), 0);
}

// The application scrolls a quarter of the box per wheel notch, as the test view does: each notch is
// one step, wherever over the content the wheel turns.
TEST_F(ScrollBoxFixture, WheelScrollsOneStepPerNotch)
{
    AddContent(0, 0, 50, 600);
    box.OnMouseWheelDown = [this](TRgnObject*, QPoint) { box.ScrollBy(box.Height() / 4); };
    box.OnMouseWheelUp = [this](TRgnObject*, QPoint) { box.ScrollBy(-(box.Height() / 4)); };
    screen->MouseWheelDown(0, {40, 40}); // over the content panel
    EXPECT_EQ(ContentTop(), -50);
    screen->MouseWheelDown(0, {40, 40});
    EXPECT_EQ(ContentTop(), -100);
    screen->MouseWheelUp(0, {100, 150});
    EXPECT_EQ(ContentTop(), -50);
}

TEST_F(ScrollBoxFixture, WheelThroughTheHostCountsNotches)
{
    host::HostWidget host;
    host.resize(400, 300);
    auto hosted = std::make_unique<TRgnScreen>(400, 300, &host);
    TRgnWindow& w = hosted->Add<TRgnWindow>(400, 300, 0, 0, wkFixed);
    TRgnScrollBox& b = w.Add<TRgnScrollBox>(300, 200);
    ObjectPtr<TRgnPanel> tall = Make<TRgnPanel>(50, 600);
    b.AddObject(ObjectPtr<TRgnObject>(std::move(tall)));
    b.OnMouseWheelDown = [&b](TRgnObject*, QPoint) { b.ScrollBy(b.Height() / 4); };
    hosted->UpdateObject(&w);
    const QPointF at(30, 30);
    auto turn = [&](int delta) {
        QWheelEvent e(at, host.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&host, &e);
    };
    turn(-240); // two notches at once
    EXPECT_EQ(b.ContentPanel()->Top(), -100);
    turn(-60); // half a notch: nothing yet
    EXPECT_EQ(b.ContentPanel()->Top(), -100);
    turn(-60);
    EXPECT_EQ(b.ContentPanel()->Top(), -150);
    hosted.reset();
}

TEST_F(ScrollBoxFixture, ScrollBarMaskShowsAndHidesExistingBarsOnly)
{
    box.SetScrollBars(2); // no bar yet: nothing to show or hide
    EXPECT_EQ(box.ScrollBars(), 2);
    AddContent(0, 0, 500, 600);
    ASSERT_NE(box.HorzBar(), nullptr);
    EXPECT_TRUE(box.HorzBar()->Visible()); // made later: visible whatever the mask
    EXPECT_TRUE(box.VertBar()->Visible());
    box.SetScrollBars(1);
    EXPECT_TRUE(box.HorzBar()->Visible());
    EXPECT_FALSE(box.VertBar()->Visible());
    box.SetScrollBars(0);
    EXPECT_FALSE(box.HorzBar()->Visible());
    box.SetScrollBars(3);
    EXPECT_TRUE(box.HorzBar()->Visible());
    EXPECT_TRUE(box.VertBar()->Visible());
}

TEST_F(ScrollBoxFixture, BarsStayWhenTheContentShrinks)
{
    TRgnPanel& big = AddContent(0, 0, 500, 600);
    box.VertBar()->SetPosition(100);
    box.ContentPanel()->RemoveObject(&big);
    box.UpdateScrollBars();
    EXPECT_EQ(box.GetContentSize(), (TPoint{0, 0}));
    ASSERT_NE(box.VertBar(), nullptr);
    ASSERT_NE(box.HorzBar(), nullptr);
    EXPECT_TRUE(box.VertBar()->Visible());
    EXPECT_TRUE(box.HorzBar()->Visible());
    EXPECT_EQ(ContentTop(), 0);
    EXPECT_EQ(box.VertBar()->Position(), 0);
}

// A long list costs one viewport of pixels: the content's bitmap holds what the viewport shows and
// follows the bars, so what scrolls into view is painted then.
TEST_F(ScrollBoxFixture, ContentBitmapHoldsTheShownPartOnly)
{
    for (int i = 0; i < 20; ++i)
        AddContent(0, i * 100, 50, 20); // content 50 x 1920
    const TRgnPanel& content = *box.ContentPanel();
    EXPECT_EQ(content.Height(), 1920);
    ASSERT_NE(content.GetBitmap(), nullptr);
    EXPECT_EQ(content.GetBitmap()->Height(), box.Viewport()->Height());
    EXPECT_EQ(content.BitmapOrigin(), (TPoint{0, 0}));

    // The panel at 1000 comes into view at the top of the viewport (22 on the screen).
    box.VertBar()->SetPosition(1000);
    EXPECT_EQ(ContentTop(), -1000);
    EXPECT_EQ(content.BitmapOrigin(), (TPoint{0, 1000}));
    EXPECT_EQ(content.GetBitmap()->Height(), box.Viewport()->Height());
    EXPECT_TRUE(PixelNear(screen->BackBuffer(), 40, 30, kRed));
    EXPECT_FALSE(PixelNear(screen->BackBuffer(), 40, 60, kRed));
    // Near the end the bitmap stops with the content.
    box.VertBar()->SetPosition(1900);
    EXPECT_EQ(content.BitmapOrigin().Y + content.GetBitmap()->Height(), 1920);
    EXPECT_TRUE(PixelNear(screen->BackBuffer(), 40, 22 + 1900 - 1724 + 5, kRed)); // the panel at 1900
}

// Widgets that lie wholly outside the viewport hold no picture: they are painted as they scroll into view,
// a change made to one while it is out of view shows when it comes back, and a reader of its picture
// (a document export) gets the whole widget wherever it lies.
TEST_F(ScrollBoxFixture, WidgetsOutOfViewArePaintedAsTheyComeIntoView)
{
    constexpr ARGB kBlue = 0xFF0000FF;
    // A red panel with a blue square inside, built off the screen in a deferred scope as a loader does.
    const auto make = [](int Top) {
        TDeferredPaintScope deferred;
        ObjectPtr<TRgnPanel> p = Make<TRgnPanel>(60, 40);
        p->SetTop(Top);
        p->SetColor(kRed);
        TRgnPanel& inner = p->Add<TRgnPanel>(10, 10);
        inner.SetLeft(30);
        inner.SetTop(10);
        inner.SetColor(kBlue);
        p->Paint();
        EXPECT_TRUE(p->PaintPending()) << "a deferred widget off any tree paints nothing";
        EXPECT_TRUE(inner.PaintPending());
        return p;
    };
    std::vector<TRgnPanel*> panels;
    {
        TRgnScrollBox::TUpdateScope batch(box);
        for (int i = 0; i < 20; ++i) {
            ObjectPtr<TRgnPanel> p = make(i * 100);
            panels.push_back(p.get());
            box.AddObject(ObjectPtr<TRgnObject>(std::move(p)));
        }
    }
    screen->UpdateObject(&box);
    // The first two are in view and painted with their insides; the rest hold nothing.
    for (int i : {0, 1}) {
        EXPECT_FALSE(panels[i]->PaintPending()) << i;
        EXPECT_FALSE(dynamic_cast<TRgnPanel&>(*panels[i]->GetObjects()[0]).PaintPending()) << i;
    }
    EXPECT_TRUE(PixelNear(screen->BackBuffer(), 30, 30, kRed));
    EXPECT_TRUE(PixelNear(screen->BackBuffer(), 22 + 35, 22 + 15, kBlue));
    for (int i = 2; i < 20; ++i) {
        EXPECT_TRUE(panels[i]->PaintPending()) << i;
        EXPECT_TRUE(panels[i]->GetBitmap() == nullptr || panels[i]->GetBitmap()->IsEmpty()) << i;
    }

    // Scrolled into view, the panel at 1000 shows at the viewport's top, its square inside it.
    box.VertBar()->SetPosition(1000);
    EXPECT_FALSE(panels[10]->PaintPending());
    EXPECT_TRUE(PixelNear(screen->BackBuffer(), 30, 30, kRed));
    EXPECT_TRUE(PixelNear(screen->BackBuffer(), 22 + 35, 22 + 15, kBlue));

    // The first panel, now out of view, turns green: the change is put off and shows when it comes back.
    panels[0]->SetColor(0xFF00FF00);
    EXPECT_TRUE(panels[0]->PaintPending());
    box.VertBar()->SetPosition(0);
    EXPECT_TRUE(PixelNear(screen->BackBuffer(), 30, 30, 0xFF00FF00));
    EXPECT_TRUE(PixelNear(screen->BackBuffer(), 22 + 35, 22 + 15, kBlue));

    // A picture taken of a panel out of view is the whole panel, as one painted in view.
    ASSERT_TRUE(panels[15]->PaintPending());
    const QImage far = panels[15]->ImageOverWhite();
    const QImage near = panels[1]->ImageOverWhite();
    ASSERT_EQ(far.size(), QSize(60, 40));
    EXPECT_EQ(far, near);
    EXPECT_EQ(far.pixelColor(35, 15), QColor(0, 0, 255));
}

// A tick box scrolled partly out of view is cut at the box's frame: the frame, its round corners and what
// lies outside the box look as over the empty box, at every offset, also after the tick box alone repainted.
TEST_F(ScrollBoxFixture, ATickBoxScrolledPartlyOutOfViewStaysInsideTheFrame)
{
    // The pixels along the box's left, top and bottom edges, past the widest tick box.
    const auto edges = [&] {
        std::vector<QPoint> points;
        for (int x = 20 - 3; x < 20 + 80; ++x)
            for (int y : {17, 18, 19, 20, 21, 22, 23, 216, 217, 218, 219, 220, 221, 222})
                points.emplace_back(x, y);
        for (int y = 24; y < 216; ++y)
            for (int x = 17; x < 24; ++x)
                points.emplace_back(x, y);
        return points;
    }();
    const QImage empty = screen->BackBuffer().Image().copy();
    // What the frame or the outside holds there: the pixels that are not the box's flat body.
    const auto framed = [&](const QImage& Shown) -> ::testing::AssertionResult {
        for (const QPoint& p : edges)
            if (empty.pixel(p) != kBoxBody && Shown.pixel(p) != empty.pixel(p))
                return ::testing::AssertionFailure() << "(" << p.x() << ", " << p.y() << ") is " << std::hex
                                                     << Shown.pixel(p) << ", not " << empty.pixel(p);
        return ::testing::AssertionSuccess();
    };
    std::vector<TRgnCheckBox*> ticks;
    for (int i = 0; i < 12; ++i) {
        ObjectPtr<TRgnCheckBox> tick = Make<TRgnCheckBox>(22, 22);
        tick->SetLeft(4 * (i % 3));
        tick->SetTop(30 * i);
        tick->SetChecked(i % 2 == 0);
        ticks.push_back(tick.get());
        box.AddObject(ObjectPtr<TRgnObject>(std::move(tick)));
    }
    // A red strip along the left edge of the content, into the frame's left line.
    AddContent(0, 0, 3, 400);
    ASSERT_NE(box.VertBar(), nullptr);
    EXPECT_TRUE(framed(screen->BackBuffer().Image()));
    // Above the box, where a tick box drew over the frame, the window's flat colour.
    const ARGB above = empty.pixel(30, 18);
    for (int position = 1; position < 64; ++position) {
        SCOPED_TRACE(position);
        box.VertBar()->SetPosition(position);
        ASSERT_TRUE(framed(screen->BackBuffer().Image()));
        // A click on a tick box repaints it alone, and it is cut the same way.
        TRgnCheckBox* tick = ticks[position / 30];
        tick->SetChecked(!tick->Checked());
        screen->UpdateObject(tick);
        ASSERT_TRUE(framed(screen->BackBuffer().Image())) << "after the repaint";
        EXPECT_TRUE(PixelNear(screen->BackBuffer(), 30, 18, above));
    }
    // Inside the frame the tick boxes still show: the first one at the top, scrolled by 3.
    box.VertBar()->SetPosition(0);
    EXPECT_NE(screen->BackBuffer().Image().pixel(22 + 11, 22 + 4), kBoxBody);
}

// Adding many widgets inside BeginUpdate / EndUpdate leaves what adding them one by one leaves.
TEST_F(ScrollBoxFixture, BatchedAdditionsLayOutAsOneByOne)
{
    const auto fill = [](TRgnScrollBox& B, bool Batched) {
        std::optional<TRgnScrollBox::TUpdateScope> scope;
        if (Batched)
            scope.emplace(B);
        for (int i = 0; i < 6; ++i) {
            ObjectPtr<TRgnPanel> p = Make<TRgnPanel>(120 + 60 * i, 40);
            p->SetTop(i * 60);
            p->SetColor(kRed);
            B.AddObject(ObjectPtr<TRgnObject>(std::move(p)));
            if (Batched) {
                EXPECT_EQ(B.VertBar(), nullptr) << "no layout inside the batch";
            }
        }
    };
    fill(box, true);
    TRgnScrollBox& other = window.Add<TRgnScrollBox>(300, 200);
    other.SetTop(250); // below the first, out of its way
    fill(other, false);
    for (const TRgnScrollBox* b : {&box, &other})
        ASSERT_TRUE(b->VertBar() && b->HorzBar());
    ExpectBox(BoxOf(*box.Viewport()), BoxOf(*other.Viewport()), "viewport");
    ExpectBox(BoxOf(*box.ContentPanel()), BoxOf(*other.ContentPanel()), "content");
    ExpectBox(BoxOf(*box.VertBar()), BoxOf(*other.VertBar()), "vertical bar");
    ExpectBox(BoxOf(*box.HorzBar()), BoxOf(*other.HorzBar()), "horizontal bar");
    EXPECT_EQ(box.VertBar()->Max(), other.VertBar()->Max());
    EXPECT_EQ(box.HorzBar()->Max(), other.HorzBar()->Max());
    // The batch's content is painted: the first panel shows at the viewport's corner.
    screen->UpdateObject(&box);
    EXPECT_TRUE(PixelNear(screen->BackBuffer(), 30, 30, kRed));
}

} // namespace
} // namespace ortelan::testing
