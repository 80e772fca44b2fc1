// Keyboard focus, Tab navigation and the push button's keyboard and modal-result behaviour.
#include "ScreenFixture.h"

namespace ortelan::testing {
namespace {

class Focus : public ScreenFixture {
protected:
    // The initialiser list runs in the order the fields are declared, w first, so each button is
    // added to an already bound window; a, b and c are added left to right, and that order is the
    // tab order the tests walk.
    Focus()
        : w(AddWindow(10, 10, 380, 200)), a(AddButton(w, 10, 40)), b(AddButton(w, 80, 40)), c(AddButton(w, 150, 40))
    {
    }
    // For Shift+Tab a Shift key stroke is sent first and the Tab then carries ssShift, as a real
    // keyboard would send it; a plain Tab carries no shift state.
    void Tab(bool Shift)
    {
        if (Shift)
            Key(VK_SHIFT, ssShift);
        Key(VK_TAB, Shift ? ssShift : 0, QChar(VK_TAB));
    }
    TRgnWindow& w;
    TRgnButton& a;
    TRgnButton& b;
    TRgnButton& c;
};

TEST_F(Focus, TabAndShiftTabCycleThroughTheTabStopsOfTheContainer)
{
    a.SetFocus();
    struct Step { bool shift; TRgnButton* expected; };
    // From a, Tab gives b, then c, then wraps back to a; Shift+Tab from a wraps back to c, then b;
    // a final Tab goes forward again to c.
    const Step steps[] = {{false, &b}, {false, &c}, {false, &a}, {true, &c}, {true, &b}, {false, &c}};
    for (const Step& s : steps) {
        Tab(s.shift);
        EXPECT_EQ(w.Focused(), s.expected) << (s.shift ? "shift+tab" : "tab");
    }
    // The widget's own Focused() must agree with the window's record, so the focus left a when it
    // moved.
    EXPECT_FALSE(a.Focused());
    EXPECT_TRUE(c.Focused());
}

TEST_F(Focus, TabDirectionFollowsTheKeysAfterShiftTabMovedTheFocusAway)
{
    // The window's left of 10 plus a's left of 10 puts a at x 20 on the screen, so the click at
    // (30, 60) lands inside a.
    ClickAt(30, 60); // a
    ASSERT_EQ(w.Focused(), &a);
    // Shift down, Tab: the focus goes back to c, which also receives the key-ups.
    TWMKey msg{VK_SHIFT, ssShift, 0};
    // The events are sent by hand rather than through Tab() so that pre-down, down, press and the
    // two key-ups arrive in a host's order; the Shift key-up carries no shift state.
    screen->KeyPreDown(msg);
    TVirtualKey shift = VK_SHIFT, tab = VK_TAB;
    screen->KeyDown(shift, ssShift);
    screen->KeyDown(tab, ssShift);
    QChar tabChar(VK_TAB);
    screen->KeyPress(tabChar);
    screen->KeyUp(tab, ssShift);
    screen->KeyUp(shift, 0);
    ASSERT_EQ(w.Focused(), &c);
    // Back on a by the mouse, a plain Tab goes forward.
    ClickAt(30, 60);
    ASSERT_EQ(w.Focused(), &a);
    // The Shift+Tab just before must not leave a backward direction behind: from a, this plain Tab
    // has to reach b.
    Tab(false);
    EXPECT_EQ(w.Focused(), &b);
}

TEST_F(Focus, TabStopsInOtherContainersAndHiddenOnesAreSkipped)
{
    // The panel holds a tab stop of its own at x 250; with b hidden, Tab from a reaches c and then
    // wraps to a, never the panel's button.
    TRgnContainer& panel = w.Add<TRgnContainer>(100, 100);
    panel.SetLeft(250);
    AddButton(panel, 0, 0);
    b.SetVisible(false);
    a.SetFocus();
    Tab(false);
    EXPECT_EQ(w.Focused(), &c);
    Tab(false);
    EXPECT_EQ(w.Focused(), &a);
}

TEST_F(Focus, SingleTabStopKeepsTheFocusAndEntersAgain)
{
    TRgnWindow& lone = AddWindow(10, 220, 200, 70);
    TRgnButton& only = AddButton(lone, 10, 35);
    int enters = 0, exits = 0;
    only.OnEnter = [&](TRgnObject*) { ++enters; };
    only.OnExit = [&](TRgnObject*) { ++exits; };
    only.SetFocus();
    // The only tab stop is left and entered again, so SetFocus plus this Tab count two enters and
    // one exit.
    Tab(false);
    EXPECT_EQ(lone.Focused(), &only);
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(exits, 1);
}

TEST_F(Focus, PressingTheFocusedWidgetEntersAgainWithoutExit)
{
    int enters = 0, exits = 0;
    a.OnEnter = [&](TRgnObject*) { ++enters; };
    a.OnExit = [&](TRgnObject*) { ++exits; };
    ClickAt(30, 60);
    // A second press on the focused button raises OnEnter again with no OnExit before it.
    ClickAt(30, 60);
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(exits, 0);
}

TEST_F(Focus, HiddenWidgetTakesNoFocusFromAPressWhereItLies)
{
    b.SetVisible(false);
    int clicks = 0;
    b.OnClick = [&](TRgnObject*) { ++clicks; };
    a.SetFocus();
    ClickAt(100, 60); // where the hidden b lies: the window's body gets the press
    EXPECT_EQ(w.Focused(), &a);
    // Return goes to the focused a, so the hidden b's OnClick count stays at zero.
    Key(VK_RETURN, 0, QChar(VK_RETURN));
    EXPECT_EQ(clicks, 0);
    b.SetFocus(); // from code neither
    EXPECT_EQ(w.Focused(), &a);
}

TEST_F(Focus, CloseButtonNeverTakesTheFocus)
{
    a.SetFocus();
    // The close button exists but is not a tab stop: three Tabs go a, b, c and back to a, never
    // through it.
    TRgnButton* close = w.CloseButton();
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->TabStop());
    Tab(false);
    Tab(false);
    Tab(false);
    EXPECT_EQ(w.Focused(), &a);
}

TEST_F(Focus, EnterClicksOnceAndAHeldSpaceShowsPressedThenClicks)
{
    int clicks = 0;
    a.OnClick = [&](TRgnObject*) { ++clicks; };
    a.SetFocus();
    Key(VK_RETURN, 0, QChar(VK_RETURN));
    EXPECT_EQ(clicks, 1);
    TVirtualKey space = VK_SPACE;
    // Space pressed and held only sets Down; the click comes with the key-up, which also clears
    // Down.
    screen->KeyDown(space, 0);
    EXPECT_TRUE(a.Down);
    EXPECT_EQ(clicks, 1);
    screen->KeyUp(space, 0);
    EXPECT_FALSE(a.Down);
    EXPECT_EQ(clicks, 2);
}

TEST_F(Focus, ModalResultReachesTheWindowBeforeOnClick)
{
    // The handler reads the window's ModalResult, so seen is 1 only if the button's value was
    // copied to the window before OnClick ran.
    a.ModalResult = 1;
    int seen = -1;
    a.OnClick = [&](TRgnObject*) { seen = w.ModalResult; };
    ClickAt(30, 60);
    EXPECT_EQ(seen, 1);
}

TEST_F(Focus, ArrowKeysReachOnlyTheFocusedWidget)
{
    int ups = 0, downs = 0;
    a.OnUpKey = [&](TRgnObject*) { ++ups; };
    a.OnDownKey = [&](TRgnObject*) { ++downs; };
    Key(VK_UP);
    EXPECT_EQ(ups, 0); // no focus: no widget sees the key
    a.SetFocus();
    Key(VK_UP);
    Key(VK_DOWN);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(downs, 1);
}

TEST_F(Focus, FindFocusedLooksAtAnyDepth)
{
    TRgnContainer& outer = w.Add<TRgnContainer>(100, 100);
    TRgnContainer& inner = outer.Add<TRgnContainer>(100, 100);
    TRgnButton& deep = AddButton(inner, 0, 0);
    // A later sibling holding no focus is added so that the search has to return the branch that
    // holds the focus and not simply the last container it looked at.
    w.Add<TRgnContainer>(10, 10); // a later sibling container without focus
    deep.SetFocus();
    EXPECT_EQ(w.FindFocused(), &deep);
    // The search also works from the middle container, two levels above the button.
    EXPECT_EQ(outer.FindFocused(), &deep);
}

} // namespace
} // namespace ortelan::testing
