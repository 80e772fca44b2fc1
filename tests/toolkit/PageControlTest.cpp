// The page control: tabs laid out along the top, one visible page, switching by click and by keys, the
// focus leaving a page that is switched away, and every order of taking tabs, pages and controls apart.
#include "ScreenFixture.h"
#include "WidgetPixels.h"

#include "foundation/GDIP_Ext.h"
#include "platform/graphics/Rounding.h"

namespace ortelan::testing {
namespace {

class PageControl : public ScreenFixture {
protected:
    PageControl() : w(AddWindow(0, 0, 400, 300))
    {
        pc = &w.Add<TRgnPageControl>(380, 240);
        pc->SetLeft(10);
        pc->SetTop(40);
    }
    // A tab's centre in client coordinates.
    QPoint Centre(const TRgnObject& o) const
    {
        return QPoint(o.GetAbsLeft() + o.Width() / 2, o.GetAbsTop() + o.Height() / 2);
    }
    void ClickOn(const TRgnObject& o)
    {
        const QPoint c = Centre(o);
        ClickAt(c.x(), c.y());
    }
    // The tab's and its page's state as one string per tab: "A+" active and shown, "B-" hidden.
    std::string States() const
    {
        std::string s;
        for (TRgnPageItem* t : pc->Tabs()) {
            s += t->Caption().toStdString();
            s += t->Active() ? "+" : "-";
            EXPECT_EQ(t->Active(), t->Page()->Visible()) << t->Caption().toStdString();
        }
        return s;
    }

    TRgnWindow& w;
    TRgnPageControl* pc = nullptr;
};

TEST_F(PageControl, NewControlAndTabsHaveTheirDefaults)
{
    EXPECT_EQ(pc->Color(), 0xFFE0E0E0u);
    EXPECT_EQ(pc->TabHeight, 24);
    EXPECT_EQ(pc->LastTab(), nullptr);
    EXPECT_EQ(pc->GetPage(0), nullptr);
    EXPECT_EQ(pc->PageWidth(), 0);
    EXPECT_EQ(pc->PageHeight(), 0);
    pc->SetActivePage(3); // no tabs: nothing happens

    TRgnPageItem* a = pc->AddPage(QStringLiteral("Первая"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Left(), 0);
    EXPECT_EQ(a->Top(), 0);
    EXPECT_EQ(a->Height(), 24);
    EXPECT_EQ(a->Color(), 0xFFE0E0E0u);
    TRgnPagePanel* page = a->Page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ParentContainer(), pc);
    EXPECT_EQ(page->Left(), 4);
    EXPECT_EQ(page->Top(), 24 + 4);
    EXPECT_EQ(page->Width(), 380 - 8);
    EXPECT_EQ(page->Height(), 240 - 24 - 8);
    EXPECT_EQ(page->Color(), 0xFFE0E0E0u);
    EXPECT_EQ(page->BorderColor(), BlendARGB(0xFFE0E0E0, 0xFF000000, 50));
    EXPECT_EQ(pc->PageWidth(), 372);
    EXPECT_EQ(pc->PageHeight(), 208);
    EXPECT_EQ(pc->LastTab(), a);
}

TEST_F(PageControl, TabWidthIsTheCaptionWidthPlusTwentyFour)
{
    for (const QString& caption : {QStringLiteral("Группы"), QStringLiteral("A"), QString()}) {
        TRgnPageItem* t = pc->AddPage(caption);
        gfx::DC dc;
        dc.SetFont(t->Font().Spec());
        const float text = TextWidthGP(dc, caption, RgnTextRenderingHint);
        EXPECT_EQ(t->Width(), RoundHalfEven(text + 24)) << caption.toStdString();
        EXPECT_EQ(t->Height(), 24);
    }
}

TEST_F(PageControl, AddingPagesOverlapsTheTabsAndActivatesTheNewOne)
{
    std::vector<std::pair<TRgnPageItem*, TRgnPageItem*>> changes;
    TRgnPageItem* a = pc->AddPage(QStringLiteral("A"));
    TRgnPageItem* b = pc->AddPage(QStringLiteral("B"));
    EXPECT_EQ(b->Left(), a->GetRight() - 8);
    TRgnPageItem* c = pc->AddPage(QStringLiteral("C"));
    EXPECT_EQ(c->Left(), b->GetRight() - 8);
    EXPECT_EQ(States(), "A-B-C+");
    // The control takes the tabs' change events; a change shows through it afterwards.
    const auto watch = [&](TRgnPageItem* t) {
        auto inner = t->OnChange;
        t->OnChange = [&changes, inner](TRgnObject* s, TRgnPageItem* o, TRgnPageItem* n) {
            EXPECT_EQ(s, nullptr);
            changes.emplace_back(o, n);
            inner(s, o, n);
        };
    };
    watch(a);
    watch(b);
    pc->SetActivePage(0);
    EXPECT_EQ(States(), "A+B-C-");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, c);
    EXPECT_EQ(changes[0].second, a);
    // The active tab lies on top of the others.
    EXPECT_EQ(a->GetIndex(), a->GetMaxIndex());
    EXPECT_EQ(pc->ActiveTab(), a);
}

TEST_F(PageControl, SetActivePageClampsTheIndex)
{
    for (const char* c : {"A", "B", "C"})
        pc->AddPage(QString::fromLatin1(c));
    struct Case { int index; const char* states; };
    const Case cases[] = {{-5, "A+B-C-"}, {99, "A-B-C+"}, {1, "A-B+C-"}, {1, "A-B+C-"}};
    for (const Case& k : cases) {
        pc->SetActivePage(k.index);
        EXPECT_EQ(States(), k.states) << k.index;
    }
}

TEST_F(PageControl, PagesAreFoundByIndexAndByCaptionIgnoringCase)
{
    TRgnPageItem* a = pc->AddPage(QStringLiteral("Студенты"));
    TRgnPageItem* b = pc->AddPage(QStringLiteral("Тесты"));
    TRgnPageItem* c = pc->AddPage(QStringLiteral("студенты"));
    EXPECT_EQ(pc->GetPage(0), a->Page());
    EXPECT_EQ(pc->GetPage(1), b->Page());
    EXPECT_EQ(pc->GetPage(3), nullptr);
    EXPECT_EQ(pc->GetPage(-1), nullptr);
    EXPECT_EQ(pc->PageByCaption(QStringLiteral("ТЕСТЫ")), b->Page());
    // Two tabs of one caption: the later one's page.
    EXPECT_EQ(pc->PageByCaption(QStringLiteral("СТУДЕНТЫ")), c->Page());
    EXPECT_EQ(pc->PageByCaption(QStringLiteral("Оценки")), nullptr);
}

TEST_F(PageControl, ClickingATabSwitchesPagesAndClickingTheActiveOneChangesNothing)
{
    TRgnPageItem* a = pc->AddPage(QStringLiteral("Первая"));
    TRgnPageItem* b = pc->AddPage(QStringLiteral("Вторая"));
    int changes = 0;
    for (TRgnPageItem* t : {a, b}) {
        auto inner = t->OnChange;
        t->OnChange = [&changes, inner](TRgnObject* s, TRgnPageItem* o, TRgnPageItem* n) {
            ++changes;
            inner(s, o, n);
        };
    }
    // Tab a lies partly under b: a click on a's left part reaches a.
    ClickAt(a->GetAbsLeft() + 12, a->GetAbsTop() + 12);
    EXPECT_EQ(States(), "Первая+Вторая-");
    EXPECT_EQ(changes, 1);
    ClickAt(a->GetAbsLeft() + 12, a->GetAbsTop() + 12);
    EXPECT_EQ(States(), "Первая+Вторая-");
    EXPECT_EQ(changes, 1);
    ClickOn(*b);
    EXPECT_EQ(States(), "Первая-Вторая+");
    EXPECT_EQ(changes, 2);
    // The shown page is what reaches the screen: a flat spot of the page body is the page colour.
    const QPoint inside(b->Page()->GetAbsLeft() + 50, b->Page()->GetAbsTop() + 50);
    EXPECT_TRUE(PixelNear(screen->BackBuffer(), inside.x(), inside.y(), 0xFFE0E0E0));
}

TEST_F(PageControl, TabsDrawActiveFilledAndInactiveDarkened)
{
    TRgnPageItem* a = pc->AddPage(QStringLiteral("A"));
    TRgnPageItem* b = pc->AddPage(QStringLiteral("B"));
    // A flat spot of the tab body left of the caption's box (which starts at 6 + 4) and clear of the
    // slanted edge and the bottom line.
    const int x = 8, y = 20;
    ASSERT_NE(b->GetBitmap(), nullptr);
    EXPECT_TRUE(PixelNear(*b->GetBitmap(), x, y, 0xFFE0E0E0));
    EXPECT_TRUE(PixelNear(*a->GetBitmap(), x, y, BlendARGB(0xFFE0E0E0, 0xFF808080, 50)));
}

// Keys reach the focused input widget of the window: a button on the first page switches pages by
// Enter, and a switch away from the page that holds the focus takes the focus away (its exit fires),
// so the keys that follow go nowhere until something is focused again.
TEST_F(PageControl, KeysSwitchPagesAndTheFocusLeavesTheHiddenPage)
{
    TRgnPageItem* a = pc->AddPage(QStringLiteral("A"));
    TRgnPageItem* b = pc->AddPage(QStringLiteral("B"));
    pc->SetActivePage(0);
    TRgnButton& next = AddButton(*a->Page(), 10, 10);
    TRgnButton& back = AddButton(*b->Page(), 10, 10);
    next.OnClick = [&](TRgnObject*) { pc->SetActivePage(1); };
    back.OnClick = [&](TRgnObject*) { pc->SetActivePage(0); };
    int exits = 0;
    next.OnExit = [&](TRgnObject*) { ++exits; };
    next.SetFocus();
    ASSERT_EQ(w.Focused(), &next);

    Key(VK_RETURN, 0, QChar(VK_RETURN));
    EXPECT_EQ(States(), "A-B+");
    EXPECT_EQ(w.Focused(), nullptr);
    EXPECT_EQ(exits, 1);
    Key(VK_SPACE, 0, QChar(' ')); // nobody has the focus
    EXPECT_EQ(States(), "A-B+");

    back.SetFocus();
    Key(VK_SPACE, 0, QChar(' '));
    EXPECT_EQ(States(), "A+B-");
    EXPECT_EQ(w.Focused(), nullptr);
}

TEST_F(PageControl, FocusOutsideTheOldPageStays)
{
    TRgnButton& outside = AddButton(w, 10, 5, 40, 20);
    pc->AddPage(QStringLiteral("A"));
    pc->AddPage(QStringLiteral("B"));
    outside.SetFocus();
    pc->SetActivePage(0);
    EXPECT_EQ(w.Focused(), &outside);
}

// --- lifetimes: every order of taking the parts apart (the sanitizers catch leaks and double frees) ---

TEST_F(PageControl, ReleasingATabReleasesItsPageOnce)
{
    TRgnPageItem* a = pc->AddPage(QStringLiteral("A"));
    TRgnPageItem* b = pc->AddPage(QStringLiteral("B"));
    WeakRef<TRgnPagePanel> pageA(a->Page());
    pc->RemoveObject(a);
    EXPECT_EQ(pc->TabCount(), 1);
    EXPECT_EQ(pc->IndexOf(pageA.get()), -1);
    Passes(3);
    EXPECT_FALSE(pageA);
    EXPECT_EQ(pc->GetPage(0), b->Page());
    // A page released before its tab: the tab finds nothing left to take out.
    WeakRef<TRgnPagePanel> pageB(b->Page());
    pc->RemoveObject(pageB.get());
    EXPECT_EQ(b->Page(), pageB.get()); // queued, not yet freed
    pc->RemoveObject(b);
    Passes(3);
    EXPECT_FALSE(pageB);
    EXPECT_EQ(pc->TabCount(), 0);
    EXPECT_EQ(pc->GetPage(0), nullptr);
    // The control works on afterwards.
    TRgnPageItem* c = pc->AddPage(QStringLiteral("C"));
    EXPECT_EQ(c->Left(), 0);
    EXPECT_EQ(States(), "C+");
}

TEST_F(PageControl, EveryOrderOfDestructionFreesEachPartOnce)
{
    // Detached controls freed directly, with and without tabs.
    {
        ObjectPtr<TRgnPageControl> lone = Make<TRgnPageControl>(200, 100);
        lone->AddPage(QStringLiteral("A"));
        lone->AddPage(QStringLiteral("B"));
    }
    { ObjectPtr<TRgnPageControl> empty = Make<TRgnPageControl>(200, 100); }
    // A tab made and never added frees its own page.
    { ObjectPtr<TRgnPageItem> tab = Make<TRgnPageItem>(80, 24); }
    // A control removed from its window, with a focused button on a page.
    {
        TRgnPageControl& other = w.Add<TRgnPageControl>(200, 100);
        TRgnPageItem* t = other.AddPage(QStringLiteral("A"));
        AddButton(*t->Page(), 5, 5).SetFocus();
        other.AddPage(QStringLiteral("B"));
        w.RemoveObject(&other);
        Passes(3);
    }
    // A control on a closed window; a tab released first; and the screen going with controls queued.
    TRgnWindow& w2 = AddWindow(20, 20, 300, 200);
    TRgnPageControl& pc2 = w2.Add<TRgnPageControl>(280, 160);
    TRgnPageItem* first = pc2.AddPage(QStringLiteral("A"));
    pc2.AddPage(QStringLiteral("B"));
    pc2.RemoveObject(first);
    w2.Close();
    Passes(1);
    pc->AddPage(QStringLiteral("X"));
    pc->AddPage(QStringLiteral("Y"));
    w.RemoveObject(pc);
    screen.reset();
}

} // namespace
} // namespace ortelan::testing
