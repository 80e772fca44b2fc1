// A window is fully drawn when the user first sees it: widgets painted after their container blended
// them, painted without a composition after them, or taken out without a repaint still show as they
// are once the work put off until the next turn of the event loop has run.
#include "ScreenFixture.h"
#include "WidgetPixels.h"

#include "platform/host/HostWidget.h"

#include <functional>

namespace ortelan::testing {
namespace {

using FullyDrawnScreen = ScreenFixture;

TRgnLabel& AddLabel(TRgnContainer& Parent, int L, int T, const QString& Text)
{
    TRgnLabel& label = Parent.Add<TRgnLabel>(150, 24);
    label.SetLeft(L);
    label.SetTop(T);
    label.Font().SetSize(11);
    label.SetText(Text);
    return label;
}

TEST_F(FullyDrawnScreen, TheCheckSeesWhatAFullRepaintWouldNotDraw)
{
    TRgnWindow& w = AddWindow(20, 20, 200, 100, wkFixed);
    w.SetColor(0xFF204060);
    screen->UpdateObject(&w);
    ASSERT_TRUE(FullyDrawn(*screen));
    screen->Render(false);
    const_cast<TScanLinedBMP&>(screen->BackBuffer()).Image().setPixel(50, 50, 0xFFFF00FFu);
    const ::testing::AssertionResult seen = FullyDrawn(*screen);
    EXPECT_FALSE(seen);
    EXPECT_NE(std::string(seen.message()).find("1 pixels in (50, 50) - (50, 50)"), std::string::npos) << seen.message();
    // The check leaves the full repaint on the screen.
    EXPECT_TRUE(FullyDrawn(*screen));
}

// A panel whose colour a handler may change without painting it, as a fault in application code does.
class Swatch : public TRgnPanel {
public:
    void Recolour(ARGB C) { FColor = C; }

protected:
    using TRgnPanel::TRgnPanel;
};

// The check after a step repaints only the windows that changed since the check before, yet finds a
// window left undrawn: at once when anything in it was painted or moved, else by the full check that
// ends the test.
TEST_F(FullyDrawnScreen, TheStepCheckRepaintsOnlyWhatChangedAndStillFindsUndrawnWindows)
{
    TRgnWindow& a = AddWindow(0, 0, 200, 150, wkFixed);
    Swatch& inA = a.Add<Swatch>(40, 40);
    inA.SetLeft(10);
    inA.SetTop(10);
    TRgnPanel& other = a.Add<TRgnPanel>(40, 40);
    other.SetLeft(100);
    other.SetTop(10);
    TRgnWindow& b = AddWindow(200, 0, 200, 150, wkFixed);
    Swatch& inB = b.Add<Swatch>(40, 40);
    inB.SetLeft(10);
    inB.SetTop(10);
    screen->UpdateObject(&a);
    screen->UpdateObject(&b);
    DrawnCheckpoint since;
    ASSERT_TRUE(FullyDrawn(*screen, &since)); // the first check repaints everything

    // Nothing changed: nothing is repainted.
    const std::uint64_t stamp = TRgnObject::LatestChangeStamp();
    EXPECT_TRUE(FullyDrawn(*screen, &since));
    EXPECT_EQ(TRgnObject::LatestChangeStamp(), stamp);
    // A step painted in a: b is left as it is.
    other.SetColor(0xFF00FF00);
    const std::uint64_t bStamp = b.ChangeStamp();
    EXPECT_TRUE(FullyDrawn(*screen, &since));
    EXPECT_EQ(b.ChangeStamp(), bStamp);
    EXPECT_GT(a.ChangeStamp(), bStamp);
    // A widget of a changed without a paint, while something else in a was painted: found at once.
    inA.Recolour(0xFFFF0000);
    other.SetColor(0xFF0000FF);
    EXPECT_FALSE(FullyDrawn(*screen, &since));
    // A new window is looked at whole.
    TRgnWindow& c = screen->Add<TRgnWindow>(100, 100, 0, 0, wkFixed);
    c.SetLeft(50);
    c.SetTop(150);
    Swatch& inC = c.Add<Swatch>(40, 40);
    screen->UpdateObject(&c);
    inC.Recolour(0xFFFF0000);
    EXPECT_FALSE(FullyDrawn(*screen, &since));
    // A widget of b changed and nothing painted anywhere: the screen shows what it showed, the step
    // check passes, and the full check finds it.
    inB.Recolour(0xFFFF0000);
    EXPECT_TRUE(FullyDrawn(*screen, &since));
    EXPECT_FALSE(FullyDrawn(*screen));
    EXPECT_TRUE(FullyDrawn(*screen, &since));
}

// Each case builds a window the way application code does and shows it with what that code calls.
struct UndrawnCase {
    const char* name;
    std::function<void(TRgnScreen&)> show;
};

TEST_F(FullyDrawnScreen, EveryWindowIsFullyDrawnOncePutOffWorkHasRun)
{
    const UndrawnCase cases[] = {
        {"a dialog on a scroll box, its widgets written after they were added",
         [](TRgnScreen& S) {
             ObjectPtr<TRgnWindow> made = Make<TRgnWindow>(300, 160, 8, 8, wkModal);
             TRgnWindow& wnd = *made;
             wnd.SetColor(0xFF404040);
             TRgnScrollBox& content = wnd.Add<TRgnScrollBox>(280, 120);
             content.SetLeft(10);
             content.SetTop(30);
             AddLabel(*content.ContentPanel(), 8, 16, QStringLiteral("Наименование элемента:"));
             TRgnEdit& name = content.Add<TRgnEdit>(100, 28);
             name.SetLeft(170);
             name.SetTop(16);
             name.Font().SetSize(11);
             TRgnLabel& parent = content.Add<TRgnLabel>(150, 24);
             parent.SetLeft(8);
             parent.SetTop(56);
             parent.SetText(QStringLiteral("Входит в группу:"));
             name.Paint();
             content.Paint();
             wnd.Paint();
             S.AddWindow(ObjectPtr<TRgnObject>(std::move(made)));
             wnd.CenterOnScreen();
             S.UpdateObject(&wnd);
         }},
        {"a widget of a shown window painted without a composition after it",
         [](TRgnScreen& S) {
             TRgnWindow& wnd = S.Add<TRgnWindow>(200, 120, 0, 0, wkFixed);
             wnd.SetColor(0xFF306030);
             TRgnLabel& label = AddLabel(wnd, 10, 10, QStringLiteral("вопрос"));
             S.UpdateObject(&wnd);
             label.SetText(QStringLiteral("Вопрос 1 из 20: длинный текст вопроса"));
             label.SetColor(0xFFFFFFFF);
         }},
        {"a panel filled after its window was shown, its window repainted alone",
         [](TRgnScreen& S) {
             TRgnWindow& wnd = S.Add<TRgnWindow>(260, 200, 0, 0, wkFixed);
             TRgnPanel& bar = wnd.Add<TRgnPanel>(240, 40);
             bar.SetLeft(10);
             bar.SetTop(10);
             S.UpdateObject(&wnd);
             for (int i = 0; i < 3; ++i) {
                 TRgnButton& b = bar.Add<TRgnButton>(30, 30, 4, 4);
                 b.SetLeft(5 + 35 * i);
                 b.SetTop(5);
             }
             wnd.Paint();
         }},
        {"a child taken out without a repaint",
         [](TRgnScreen& S) {
             TRgnWindow& wnd = S.Add<TRgnWindow>(200, 120, 0, 0, wkFixed);
             TRgnPanel& notice = wnd.Add<TRgnPanel>(150, 60);
             notice.SetColor(0xFF000000);
             notice.SetLeft(20);
             notice.SetTop(20);
             AddLabel(notice, 4, 4, QStringLiteral("Загрузка тестирования…"));
             S.UpdateObject(&wnd);
             wnd.RemoveObject(&notice);
         }},
    };
    for (const UndrawnCase& c : cases) {
        SCOPED_TRACE(c.name);
        screen = std::make_unique<TRgnScreen>(400, 300);
        c.show(*screen);
        EXPECT_TRUE(FullyDrawn(*screen));
    }
}

TEST_F(FullyDrawnScreen, WithAHostThePutOffCompositionRunsAtTheNextTurnOfTheEventLoop)
{
    host::HostWidget host;
    host.resize(400, 300);
    host.show();
    auto hosted = std::make_unique<TRgnScreen>(400, 300, &host);
    TRgnWindow& wnd = hosted->Add<TRgnWindow>(200, 120, 0, 0, wkFixed);
    wnd.SetColor(0xFF306030);
    TRgnPanel& mark = wnd.Add<TRgnPanel>(40, 40);
    mark.SetLeft(10);
    mark.SetTop(10);
    hosted->UpdateObject(&wnd);
    EXPECT_FALSE(hosted->ChangesPending());
    const ARGB before = hosted->BackBuffer().Pixel(30, 30);
    mark.SetColor(0xFFFF0000);
    EXPECT_TRUE(hosted->ChangesPending());
    EXPECT_EQ(hosted->BackBuffer().Pixel(30, 30), before) << "composed before its turn";
    QCoreApplication::sendPostedEvents(&host, QEvent::MetaCall);
    EXPECT_FALSE(hosted->ChangesPending());
    EXPECT_NE(hosted->BackBuffer().Pixel(30, 30), before);
    EXPECT_TRUE(FullyDrawn(*hosted));
    // A screen freed before its turn is not touched.
    mark.SetColor(0xFF0000FF);
    hosted.reset();
    QCoreApplication::sendPostedEvents(&host, QEvent::MetaCall);
}

} // namespace
} // namespace ortelan::testing
