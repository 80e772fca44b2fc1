// The tool bar: layout of its buttons, their clicks, deleting buttons (a bad index included), the border
// sides, and every order of taking bars and buttons apart.
#include "ScreenFixture.h"
#include "WidgetPixels.h"

#include <cmath>

namespace ortelan::testing {
namespace {

class ToolBar : public ScreenFixture {
protected:
    ToolBar() : w(AddWindow(0, 0, 400, 300))
    {
        bar = &w.Add<TRgnToolBar>(300, 40);
        bar->SetLeft(20);
        bar->SetTop(30);
    }
    TRgnButton& NewButton(const char* Name)
    {
        TRgnButton& b = bar->AddNewButton(24, 24, 4, 4);
        b.SetName(QString::fromLatin1(Name));
        return b;
    }
    std::vector<int> Lefts() const
    {
        std::vector<int> l;
        for (TRgnButton* b : bar->Buttons())
            l.push_back(b->Left());
        return l;
    }

    TRgnWindow& w;
    TRgnToolBar* bar = nullptr;
};

TEST_F(ToolBar, NewBarHasItsDefaults)
{
    EXPECT_EQ(bar->Color(), 0xFF404040u);
    EXPECT_EQ(bar->BorderColor(), 0xFFFFFFFFu);
    EXPECT_EQ(bar->Borders, 10);
    EXPECT_FLOAT_EQ(bar->BorderWidth, 1.4f);
    EXPECT_EQ(bar->ButtonSize(), 32);
    EXPECT_EQ(bar->Indent, 0);
    EXPECT_EQ(bar->ButtonCount(), 0);
    EXPECT_EQ(bar->GetButton(0), nullptr);
}

TEST_F(ToolBar, ButtonsAreLaidOutSideBySideAfterTheIndent)
{
    bar->Indent = 4;
    TRgnButton& a = NewButton("a");
    NewButton("b");
    NewButton("c");
    EXPECT_EQ(Lefts(), (std::vector<int>{4, 40, 76}));
    for (TRgnButton* b : bar->Buttons()) {
        EXPECT_EQ(b->Top(), 4);
        EXPECT_EQ(b->Width(), 32);
        EXPECT_EQ(b->Height(), 32);
        EXPECT_FALSE(b->TabStop());
        EXPECT_EQ(b->ParentContainer(), bar);
    }
    bar->SetButtonSize(28);
    EXPECT_EQ(Lefts(), (std::vector<int>{4, 36, 68}));
    EXPECT_EQ(a.Top(), 6);
    // Without Arrange a new button stays where it was put.
    ObjectPtr<TRgnButton> d = Make<TRgnButton>(20, 20, 4, 4);
    d->SetLeft(250);
    EXPECT_EQ(bar->AddButton(std::move(d), false), 3);
    EXPECT_EQ(bar->GetButton(3)->Left(), 250);
}

TEST_F(ToolBar, AddButtonRefusesAChildAndNil)
{
    TRgnButton& a = NewButton("a");
    EXPECT_EQ(bar->AddButton(&a, true), -1);
    EXPECT_EQ(bar->AddButton(static_cast<TRgnButton*>(nullptr), true), -1);
    EXPECT_EQ(bar->AddButton(ObjectPtr<TRgnButton>(), true), -1);
    EXPECT_EQ(bar->ButtonCount(), 1);
    // A button that another container holds moves over.
    TRgnButton& elsewhere = AddButton(w, 10, 200);
    EXPECT_EQ(bar->AddButton(&elsewhere, true), 1);
    EXPECT_EQ(elsewhere.ParentContainer(), bar);
    EXPECT_EQ(w.IndexOf(&elsewhere), -1);
}

TEST_F(ToolBar, ButtonsRaiseTheirClicksByMouse)
{
    TRgnButton& a = NewButton("a");
    TRgnButton& b = NewButton("b");
    EventLog log;
    log.Watch(a, "a");
    log.Watch(b, "b");
    ClickAt(b.GetAbsLeft() + 16, b.GetAbsTop() + 16);
    ClickAt(a.GetAbsLeft() + 16, a.GetAbsTop() + 16);
    EXPECT_EQ(log.Count("b:click"), 1);
    EXPECT_EQ(log.Count("a:click"), 1);
    // Not tab stops: a click leaves the window's focus alone.
    EXPECT_EQ(w.Focused(), nullptr);
}

// A button's hint goes when its click opens a dialog: it is not left drawn over the dimmed screen.
TEST_F(ToolBar, AHintGoesWhenTheButtonOpensADialog)
{
    TRgnButton& b = NewButton("add");
    b.SetHint(QStringLiteral("Добавить"));
    TRgnWindow* dialog = nullptr;
    b.OnClick = [&](TRgnObject*) {
        dialog = &screen->Add<TRgnWindow>(200, 100, 8, 8, wkModal);
        dialog->SetLeft(100);
        dialog->SetTop(150);
        screen->UpdateObject(dialog);
    };
    Move(b.GetAbsLeft() + 5, b.GetAbsTop() + 5);
    TRgnWindow* tip = b.HintWindow();
    ASSERT_NE(tip, nullptr);
    const QPoint onTip(tip->Left() + 3, tip->Top() + tip->Height() / 2);
    const QRgb hinted = screen->BackBuffer().Image().pixel(onTip);
    ClickAt(b.GetAbsLeft() + 5, b.GetAbsTop() + 5);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(b.HintWindow(), nullptr);
    EXPECT_EQ(screen->GetTooltipWindow(), nullptr);
    EXPECT_EQ(screen->GetActiveWindow(), dialog);
    // Where the hint was, the screen shows the bar under the shade.
    EXPECT_NE(screen->BackBuffer().Image().pixel(onTip), hinted);
    EXPECT_EQ(screen->ObjectAt(onTip), dialog->Shade());
}

// A hint's line break is one break however it is written: "\n\r" (the tool-bar hints of the students and
// marks lists) and "\r\n" give two lines, not an empty line between them.
TEST_F(ToolBar, AHintBreaksItsLinesOnceWhateverTheBreakIsWritten)
{
    TRgnButton& b = NewButton("lock");
    const auto tipHeight = [&](const QString& Hint) {
        b.SetHint(Hint);
        Move(b.GetAbsLeft() + 5, b.GetAbsTop() + 5);
        const TRgnWindow* tip = b.HintWindow();
        const int height = tip ? tip->Height() - 16 : 0; // the text's height, without the margins
        Move(b.GetAbsLeft() + 5, b.GetAbsTop() + 200); // away: the hint goes
        EXPECT_EQ(b.HintWindow(), nullptr);
        return height;
    };
    const int line = tipHeight(QStringLiteral("Сменить пароль"));
    ASSERT_GT(line, 0);
    const struct {
        const char* hint;
        int lines;
    } cases[] = {
        {"Заблокировать/разблокировать\n\rстудента", 2},
        {"Удалить информацию о тестировании\n\r(для пересдачи)", 2},
        {"Перенести\r\nстудента", 2},
        {"Одна\nдве\rтри", 3},
        {"Пустая строка\n\r\n\rмежду", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        const int height = tipHeight(QString::fromUtf8(c.hint));
        EXPECT_EQ(std::lround(double(height) / line), c.lines) << height << " / " << line;
    }
}

TEST_F(ToolBar, DeleteButtonFreesItAndClosesTheGap)
{
    for (const char* n : {"a", "b", "c"})
        NewButton(n);
    WeakRef<TRgnButton> b(bar->GetButton(1));
    EXPECT_TRUE(bar->DeleteButton(1));
    EXPECT_FALSE(b); // freed at once
    EXPECT_EQ(bar->ButtonCount(), 2);
    EXPECT_EQ(bar->GetButton(1)->Name(), QStringLiteral("c"));
    EXPECT_EQ(Lefts(), (std::vector<int>{0, 32}));
    EXPECT_EQ(bar->ObjectCount(), 2);
}

TEST_F(ToolBar, DeleteButtonWithABadIndexDoesNothing)
{
    NewButton("a");
    NewButton("b");
    for (int bad : {-1, 2, 100}) {
        EXPECT_FALSE(bar->DeleteButton(bad)) << bad;
        EXPECT_EQ(bar->ButtonCount(), 2);
        EXPECT_EQ(bar->ObjectCount(), 2);
    }
}

TEST_F(ToolBar, AButtonReleasedBehindTheBarsBackDropsOutOfButtons)
{
    TRgnButton& a = NewButton("a");
    NewButton("b");
    bar->RemoveObject(&a);
    EXPECT_EQ(bar->ButtonCount(), 1);
    EXPECT_EQ(bar->GetButton(0)->Name(), QStringLiteral("b"));
    bar->Arrange();
    EXPECT_EQ(Lefts(), (std::vector<int>{0}));
    EXPECT_FALSE(bar->DeleteButton(1));
    EXPECT_TRUE(bar->DeleteButton(0));
}

TEST_F(ToolBar, BordersShowOnTheChosenSidesOnly)
{
    bar->SetBorderColor(0xFFFF0000);
    const TScanLinedBMP& bmp = *bar->GetBitmap();
    const int mid = bar->Height() / 2;
    const int right = bar->Width() - 1;
    const int bottom = bar->Height() - 1;
    const auto red = [&](int X, int Y) { return RedOf(bmp.Pixel(X, Y)) > 0xA0; };
    // Default: top and bottom lines; the left and right sides lie outside the bar.
    EXPECT_TRUE(red(150, 0));
    EXPECT_TRUE(red(150, bottom));
    EXPECT_FALSE(red(0, mid));
    EXPECT_FALSE(red(right, mid));
    EXPECT_TRUE(PixelNear(bmp, 150, mid, 0xFF404040));
    bar->Borders = TRgnToolBar::bdLeft | TRgnToolBar::bdRight;
    bar->Paint();
    EXPECT_TRUE(red(0, mid));
    EXPECT_TRUE(red(right, mid));
    EXPECT_FALSE(red(150, 0));
    EXPECT_FALSE(red(150, bottom));
}

TEST_F(ToolBar, EveryOrderOfDestructionFreesEachPartOnce)
{
    // Detached bars freed directly, with and without buttons; a button deleted first.
    {
        ObjectPtr<TRgnToolBar> lone = Make<TRgnToolBar>(200, 32);
        lone->AddNewButton(24, 24, 4, 4);
        lone->AddNewButton(24, 24, 4, 4);
        lone->DeleteButton(0);
    }
    { ObjectPtr<TRgnToolBar> empty = Make<TRgnToolBar>(200, 32); }
    // A bar removed from its window while one of its buttons is hovered and captured.
    {
        TRgnToolBar& other = w.Add<TRgnToolBar>(200, 32);
        other.SetTop(200);
        TRgnButton& b = other.AddNewButton(24, 24, 4, 4);
        Move(b.GetAbsLeft() + 10, b.GetAbsTop() + 10);
        Press(b.GetAbsLeft() + 10, b.GetAbsTop() + 10);
        w.RemoveObject(&other);
        Release(b.GetAbsLeft() + 10, b.GetAbsTop() + 10);
        Passes(3);
    }
    // A button whose click deletes it through the bar.
    {
        TRgnButton& self = NewButton("self");
        self.OnClick = [this](TRgnObject*) { bar->DeleteButton(0); };
        ClickAt(self.GetAbsLeft() + 10, self.GetAbsTop() + 10);
        EXPECT_EQ(bar->ButtonCount(), 0);
    }
    // Bars on a closed window and on the screen when it goes.
    TRgnWindow& w2 = AddWindow(20, 20, 300, 200);
    w2.Add<TRgnToolBar>(280, 32).AddNewButton(24, 24, 4, 4);
    w2.Close();
    Passes(1);
    NewButton("x");
    screen.reset();
}

} // namespace
} // namespace ortelan::testing
