// The widget base and containers: construction defaults, setters, z-order, the tree queries, window
// kinds, auto height and FitTextLine.
#include "ScreenFixture.h"

namespace ortelan::testing {
namespace {

using WidgetTree = ScreenFixture;

// A widget whose Init records what it saw, to show the most derived Init runs with the size set.
class ProbeWidget : public TRgnObject {
public:
    int seenWidth = -1;
    int paints = 0;
    void Paint() override
    {
        TRgnObject::Paint();
        ++paints;
    }

protected:
    ProbeWidget(int W, int H) : TRgnObject(W, H) {}
    void Init() override
    {
        TRgnObject::Init();
        seenWidth = Width();
    }
};

TEST_F(WidgetTree, MakeRunsTheMostDerivedInitWithTheDefaults)
{
    ObjectPtr<ProbeWidget> p = Make<ProbeWidget>(30, 20);
    EXPECT_EQ(p->seenWidth, 30);
    EXPECT_EQ(p->Alpha, 255);
    EXPECT_TRUE(p->Visible());
    EXPECT_EQ(p->Color(), 0u);
    EXPECT_EQ(p->Font().Name(), QStringLiteral("Trebuchet MS"));
    EXPECT_EQ(p->Font().Size(), 10);
    EXPECT_EQ(p->GetBitmap(), nullptr);
    EXPECT_FALSE(p->HasParent());
    EXPECT_EQ(p->ClassName(), QStringLiteral("ProbeWidget"));

    ObjectPtr<TRgnWindow> w = Make<TRgnWindow>(100, 80, 6, 4, wkNormal);
    EXPECT_EQ(w->Color(), 0xFF404040u);
    EXPECT_EQ(w->Font().Size(), 14);
    EXPECT_TRUE(w->Closeable());
    EXPECT_TRUE(w->Draggable);
    EXPECT_EQ(w->RoundX, 6);
    EXPECT_EQ(w->RoundY, 4);
    ASSERT_NE(w->CloseButton(), nullptr);
    EXPECT_EQ(w->CloseButton()->Left(), 100 - 19 - 8);
    EXPECT_EQ(w->CloseButton()->Top(), 8);

    ObjectPtr<TRgnButton> b = Make<TRgnButton>(50, 20, 4, 4);
    EXPECT_EQ(b->Color(), 0xFF80A0C0u);
    EXPECT_EQ(b->BorderColor(), 0xA0FFFFFFu);
    EXPECT_EQ(b->Font().Color(), 0xFFFFFFu);
    EXPECT_TRUE(b->TabStop());
    EXPECT_TRUE(b->Gradient);
    EXPECT_EQ(b->GlyphMargin(), 2);
}

TEST_F(WidgetTree, SetVisibleWithTheSameValueFiresNothing)
{
    ObjectPtr<ProbeWidget> p = Make<ProbeWidget>(10, 10);
    int changes = 0;
    p->OnVisibleChange = [&](TRgnObject*) { ++changes; };
    p->SetVisible(true);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(p->paints, 0);
    p->SetVisible(false);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(p->paints, 1);
}

TEST_F(WidgetTree, SetIndexMovesInZOrderButNeverAFixedWindow)
{
    TRgnWindow& a = AddWindow(0, 0, 50, 50);
    TRgnWindow& b = AddWindow(0, 0, 50, 50);
    TRgnWindow& fixed = AddWindow(0, 0, 50, 50, wkFixed);
    a.SetIndex(99); // past the end: the top
    EXPECT_EQ(screen->IndexOfWindow(&a), 2);
    EXPECT_EQ(screen->IndexOfWindow(&b), 0);
    fixed.SetIndex(2);
    EXPECT_EQ(screen->IndexOfWindow(&fixed), 1);
    EXPECT_EQ(a.GetIndex(), 2);
    EXPECT_EQ(a.GetMaxIndex(), 2);
}

TEST_F(WidgetTree, AddObjectRefusesADuplicateAndMovesFromAnotherContainer)
{
    TRgnWindow& w = AddWindow(0, 0, 200, 100);
    TRgnContainer& first = w.Add<TRgnContainer>(50, 50);
    TRgnContainer& second = w.Add<TRgnContainer>(50, 50);
    TRgnButton& b = AddButton(first, 0, 0);
    EXPECT_EQ(first.AddObject(&b), -1);
    EXPECT_EQ(second.AddObject(&b), 0);
    EXPECT_EQ(first.ObjectCount(), 0);
    EXPECT_EQ(b.ParentContainer(), &second);
    EXPECT_EQ(second.AddObject(&w), -1); // its own ancestor
    EXPECT_EQ(second.AddObject(static_cast<TRgnObject*>(nullptr)), -1);
}

TEST_F(WidgetTree, FindObjectIgnoresCaseDepthFirst)
{
    TRgnWindow& w = AddWindow(0, 0, 200, 100);
    TRgnContainer& panel = w.Add<TRgnContainer>(50, 50);
    panel.SetName(QStringLiteral("Panel"));
    TRgnButton& date = AddButton(panel, 0, 0);
    date.SetName(QStringLiteral("CDate"));
    TRgnButton& later = AddButton(w, 0, 0);
    later.SetName(QStringLiteral("cdate"));
    TRgnButton& cyr = AddButton(w, 0, 0);
    cyr.SetName(QStringLiteral("Фамилия"));
    EXPECT_EQ(w.FindObject(QStringLiteral("cdate")), &date);
    EXPECT_EQ(w.FindObject(QStringLiteral("PANEL")), &panel);
    EXPECT_EQ(w.FindObject(QStringLiteral("фамилия")), &cyr);
    EXPECT_EQ(w.FindObject(QStringLiteral("none")), nullptr);
    // An empty name finds the first child without one: the close button.
    EXPECT_EQ(w.FindObject(QString()), w.CloseButton());
    EXPECT_TRUE(w.Contains(&date));
    EXPECT_FALSE(panel.Contains(&later));
}

TEST_F(WidgetTree, ContentSizeOffsetAndCentring)
{
    ObjectPtr<TRgnContainer> c = Make<TRgnContainer>(100, 100);
    TRgnButton& b = AddButton(*c, 10, 20, 30, 40);
    b.SetVisible(false); // counted all the same
    EXPECT_EQ(c->GetContentSize(), (TPoint{40, 60}));
    c->OffsetObjects(5, -5);
    EXPECT_EQ(b.Left(), 15);
    EXPECT_EQ(b.Top(), 15);
    TRgnWindow& w = AddWindow(0, 0, 101, 51);
    w.CenterOnScreen();
    EXPECT_EQ(w.Left(), 149);
    EXPECT_EQ(w.Top(), 124);
}

TEST_F(WidgetTree, WindowKindsAddAndRemoveTheCloseButton)
{
    TRgnWindow& w = AddWindow(0, 0, 200, 100);
    WeakRef<TRgnButton> first(w.CloseButton());
    w.SetKind(wkFixed);
    EXPECT_FALSE(first);
    EXPECT_FALSE(w.Closeable());
    EXPECT_FALSE(w.Draggable);
    w.SetKind(wkNormal);
    ASSERT_NE(w.CloseButton(), nullptr);
    EXPECT_EQ(w.ObjectCount(), 1);
    w.SetCloseable(false);
    w.SetKind(wkFixed);
    w.SetKind(wkTooltip);
    EXPECT_EQ(w.ObjectCount(), 0);
    EXPECT_EQ(screen->GetActiveWindow(), nullptr); // a tooltip is never the active window
}

TEST_F(WidgetTree, CloseButtonClosesItsWindow)
{
    TRgnWindow& w = AddWindow(10, 10, 200, 100);
    int closes = 0;
    w.OnClose = [&](TRgnObject*) { ++closes; };
    const TRgnButton* close = w.CloseButton();
    ClickAt(w.Left() + close->Left() + 9, w.Top() + close->Top() + 9);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(screen->IsQueued(&w));
}

TEST_F(WidgetTree, AutoHeightFollowsTheMeasuredText)
{
    // The fixed-width measurer: 8 pixels a character, 16 a line.
    ObjectPtr<TRgnButton> b = Make<TRgnButton>(40, 10);
    const int oneLine = b->CalcHeight(0);
    EXPECT_GT(oneLine, 0);
    int extra = 0;
    b->OnGetExtraHeight = [&](TRgnObject*, int& Extra) { Extra = extra; };
    extra = 5;
    EXPECT_EQ(b->CalcHeight(0), oneLine + 5);
    extra = 0;
    b->SetAutoHeight(true);
    EXPECT_EQ(b->Height(), oneLine);
    b->SetText(QStringLiteral("aaaa bbbb cccc"));
    EXPECT_GT(b->Height(), oneLine); // wraps in 40 pixels
    b->SetHint(QStringLiteral("old"));
    b->SetText(QStringLiteral("new"));
    EXPECT_EQ(b->Hint(), QStringLiteral("new"));
}

TEST(FitTextLine, CutsAtTheLastFittingWordOrCharacter)
{
    gfx::ScopedTextMeasurer fixed(std::make_unique<gfx::FixedWidthMeasurer>(8.0, 16.0, 0.0));
    gfx::DC canvas;
    const QString text = QStringLiteral("ab cd");
    // Four characters are 32 pixels wide, five 40.
    TCropTextInfo wrap;
    FitTextLine(canvas, text, 1, 5, 35, true, wrap);
    EXPECT_EQ(wrap.Text, QStringLiteral("ab "));
    EXPECT_EQ(wrap.LastIndex, 3);
    EXPECT_TRUE(wrap.WordBreak);
    EXPECT_EQ(wrap.Width, 24 + 4);
    TCropTextInfo cut;
    FitTextLine(canvas, text, 1, 5, 35, false, cut);
    EXPECT_EQ(cut.Text, QStringLiteral("ab c"));
    EXPECT_EQ(cut.LastIndex, 4);
    EXPECT_TRUE(cut.WordBreak);
    EXPECT_EQ(cut.Width, 32 + 4);
    TCropTextInfo whole;
    FitTextLine(canvas, text, 1, 5, 40, true, whole);
    EXPECT_EQ(whole.Text, text);
    EXPECT_EQ(whole.Width, 40); // no extra pixels when everything fits
    TCropTextInfo word;
    FitTextLine(canvas, QStringLiteral("abcdef"), 1, 6, 20, true, word);
    EXPECT_TRUE(word.Text.isEmpty());
    EXPECT_EQ(word.LastIndex, 2);
    TCropTextInfo none;
    FitTextLine(canvas, QStringLiteral("abcdef"), 1, 6, 5, true, none);
    EXPECT_EQ(none.LastIndex, 1);
}

} // namespace
} // namespace ortelan::testing
