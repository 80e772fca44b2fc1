// Mouse routing of the screen: event order, capture, hover, popups, raising, modal shades, tooltips,
// dragging, and the host adapter's translation of Qt's events.
#include "ScreenFixture.h"

#include "platform/host/HostWidget.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <stdexcept>

namespace ortelan::testing {
namespace {

using MouseRouting = ScreenFixture;

TEST_F(MouseRouting, DoubleClickGivesOneClickAndOneDoubleClickBeforeTheSecondRelease)
{
    TRgnWindow& w = AddWindow(10, 10, 200, 150);
    TRgnButton& b = AddButton(w, 20, 40);
    EventLog log;
    log.Watch(b, "B");
    DoubleClickAt(40, 60);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"B:enter", "B:down", "B:click", "B:up", "B:down", "B:dblclick", "B:up"}));
    EXPECT_EQ(log.Count("B:click"), 1);
    EXPECT_EQ(log.Count("B:dblclick"), 1);
}

TEST_F(MouseRouting, DoubleClickThroughTheHostAdapter)
{
    host::HostWidget host;
    host.resize(400, 300);
    auto hosted = std::make_unique<TRgnScreen>(400, 300, &host);
    TRgnWindow& w = hosted->Add<TRgnWindow>(200, 150, 0, 0, wkNormal);
    w.SetLeft(10);
    w.SetTop(10);
    TRgnButton& b = w.Add<TRgnButton>(60, 24, 4, 4);
    b.SetLeft(20);
    b.SetTop(40);
    hosted->UpdateObject(&w);
    EventLog log;
    log.Watch(b, "B");
    const QPointF at(40, 60);
    auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
        QMouseEvent e(type, at, host.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&host, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(log.Count("B:down"), 2);
    EXPECT_EQ(log.Count("B:click"), 1);
    EXPECT_EQ(log.Count("B:dblclick"), 1);
    EXPECT_EQ(log.Count("B:up"), 2);
    hosted.reset();
}

TEST_F(MouseRouting, ReleaseAwayFromThePressedWidgetGivesMouseUpButNoClick)
{
    TRgnWindow& w = AddWindow(10, 10, 200, 150);
    TRgnButton& b = AddButton(w, 20, 40);
    EventLog log;
    log.Watch(b, "B");
    Move(40, 60);
    Press(40, 60);
    Move(150, 130); // captured: the button gets the move, nobody else enters or leaves
    screen->Click();
    Release(150, 130);
    EXPECT_EQ(log.Count("B:up"), 1);
    EXPECT_EQ(log.Count("B:click"), 0);
    EXPECT_EQ(log.Count("B:leave"), 0);
    EXPECT_EQ(screen->Captured(), nullptr);
}

TEST_F(MouseRouting, HoverEntersTheNewWidgetBeforeLeavingTheOld)
{
    TRgnWindow& w = AddWindow(10, 10, 300, 150);
    TRgnButton& a = AddButton(w, 20, 40);
    TRgnButton& b = AddButton(w, 120, 40);
    EventLog log;
    log.Watch(a, "A");
    log.Watch(b, "B");
    Move(40, 60);
    Move(140, 60);
    Move(390, 290); // bare background
    EXPECT_EQ(log.lines, (std::vector<std::string>{"A:enter", "B:enter", "A:leave", "B:leave"}));
    EXPECT_EQ(screen->Hovered(), nullptr);
}

TEST_F(MouseRouting, HitTestingSkipsRoundedCornersAndHiddenWidgets)
{
    TRgnWindow& below = AddWindow(0, 0, 400, 300);
    TRgnWindow& round = AddWindow(50, 50, 200, 100, wkNormal, 40);
    TRgnButton& hidden = AddButton(round, 60, 40);
    hidden.SetVisible(false);
    // A corner of the rounded window lets the window below through; its middle does not.
    EXPECT_EQ(screen->ObjectAt(QPoint(51, 51)), &below);
    EXPECT_EQ(screen->ObjectAt(QPoint(150, 60)), &round);
    // The hidden button is never hit; its window is.
    EXPECT_EQ(screen->ObjectAt(QPoint(50 + 70, 50 + 50)), &round);
    // The rounded corners go after a size change: the region becomes the full rectangle.
    round.SetWidth(201);
    EXPECT_EQ(screen->ObjectAt(QPoint(51, 51)), &round);
    EXPECT_EQ(screen->ObjectsAt(QPoint(150, 60), nullptr).size(), 2u);
}

TEST_F(MouseRouting, PressInsideAWindowBelowRaisesItBeforeTheButtonGetsThePress)
{
    TRgnWindow& back = AddWindow(10, 10, 200, 150);
    TRgnButton& b = AddButton(back, 20, 20);
    TRgnWindow& front = AddWindow(150, 100, 200, 150);
    ASSERT_EQ(screen->IndexOfWindow(&front), 1);
    int indexAtPress = -1;
    b.OnMouseDown = [&](TRgnObject*, TMouseButton, TShiftState, int, int) { indexAtPress = screen->IndexOfWindow(&back); };
    ClickAt(40, 40);
    EXPECT_EQ(indexAtPress, 1);
    EXPECT_EQ(screen->IndexOfWindow(&front), 0);
}

// Windows that a window owns stay above it, in their order, when the owner is raised by a press on a child,
// on its own body, or by AddWindow; a window that it does not own is not moved along.
TEST_F(MouseRouting, OwnedWindowsStayAboveTheirOwnerWhenItIsRaised)
{
    TRgnWindow& owner = AddWindow(10, 10, 300, 200);
    TRgnButton& b = AddButton(owner, 20, 20);
    TRgnWindow& first = AddWindow(200, 100, 150, 100);
    TRgnWindow& second = AddWindow(230, 130, 150, 100);
    TRgnWindow& other = AddWindow(400, 10, 100, 100);
    first.SetOwnerWindow(&owner);
    second.SetOwnerWindow(&owner);
    const auto order = [&] {
        return std::vector<int>{screen->IndexOfWindow(&owner), screen->IndexOfWindow(&first),
                                screen->IndexOfWindow(&second), screen->IndexOfWindow(&other)};
    };
    int indexAtPress = -1;
    b.OnMouseDown = [&](TRgnObject*, TMouseButton, TShiftState, int, int) { indexAtPress = screen->IndexOfWindow(&second); };
    ClickAt(40, 40); // the owner's button
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(indexAtPress, 3);
    ClickAt(450, 50); // the other window
    EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, 3}));
    ClickAt(100, 150); // the owner's own body
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 0}));
    ClickAt(220, 110); // the first owned window comes over the second
    EXPECT_EQ(order(), (std::vector<int>{1, 3, 2, 0}));
    ClickAt(450, 50);
    screen->AddWindow(&owner);
    EXPECT_EQ(order(), (std::vector<int>{1, 3, 2, 0}));
    EXPECT_EQ(screen->GetActiveWindow(), &first);
}

TEST_F(MouseRouting, PopupClosesOnAPressOutsideAndStaysOnAPressInside)
{
    TRgnWindow& other = AddWindow(200, 10, 150, 100);
    TRgnWindow& popup = AddWindow(10, 10, 150, 100);
    popup.SetKind(wkPopup); // on the screen: it becomes the popup
    TRgnButton& inside = AddButton(popup, 10, 10);
    ASSERT_EQ(screen->Popup(), &popup);
    ClickAt(30, 30); // the button inside
    ClickAt(100, 80); // the popup's own body
    EXPECT_EQ(screen->Popup(), &popup);
    EXPECT_EQ(screen->IndexOfWindow(&popup), 1);
    ClickAt(250, 50); // another window
    EXPECT_EQ(screen->Popup(), nullptr);
    EXPECT_EQ(screen->IndexOfWindow(&popup), -1);
    EXPECT_TRUE(screen->IsQueued(&popup));
    EXPECT_EQ(screen->IndexOfWindow(&other), 0);
    (void)inside;
}

TEST_F(MouseRouting, ModalWindowBlocksInputToTheWindowsBelow)
{
    TRgnWindow& below = AddWindow(10, 10, 200, 150);
    TRgnButton& b = AddButton(below, 20, 40);
    EventLog log;
    log.Watch(b, "B");
    TRgnWindow& modal = AddWindow(220, 150, 150, 100, wkModal);
    ASSERT_NE(modal.Shade(), nullptr);
    // The shade lies directly below the modal window and covers the screen.
    EXPECT_EQ(screen->IndexOfWindow(modal.Shade()), screen->IndexOfWindow(&modal) - 1);
    ClickAt(40, 60);
    Key(VK_RETURN, 0, QChar(13));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(screen->IndexOfWindow(&below), 0); // not raised above the shade
    // Closing the modal window closes its shade; the window below takes input again.
    modal.Close();
    ClickAt(40, 60);
    EXPECT_EQ(log.Count("B:click"), 1);
}

TEST_F(MouseRouting, TooltipUnderTheMouseIsNeverHit)
{
    TRgnWindow& w = AddWindow(10, 10, 300, 200);
    TRgnButton& b = AddButton(w, 20, 40, 60, 24);
    b.SetHint(QStringLiteral("подсказка"));
    Move(40, 60);
    TRgnWindow* tip = b.HintWindow();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->Kind(), wkTooltip);
    EXPECT_EQ(tip->Top(), b.GetAbsTop() + b.Height());
    EXPECT_EQ(screen->GetTooltipWindow(), tip);
    // The tooltip lies right below the button; the point is on it and on the window's body.
    const int x = tip->Left() + 5;
    const int y = tip->Top() + 5;
    EXPECT_NE(screen->ObjectAt(QPoint(x, y)), static_cast<TRgnObject*>(tip));
    WeakRef<TRgnWindow> watch(tip);
    Move(x, y); // leaves the button: its tooltip is freed, and the move goes to the window
    EXPECT_FALSE(watch);
    EXPECT_EQ(b.HintWindow(), nullptr);
    EXPECT_EQ(screen->Hovered(), &w);
    EXPECT_EQ(screen->GetTooltipWindow(), nullptr);
}

TEST_F(MouseRouting, HintEdgeCases)
{
    TRgnWindow& w = AddWindow(0, 0, 400, 300);
    TRgnButton& plain = AddButton(w, 10, 10);
    TRgnButton& edge = AddButton(w, 360, 270, 40, 24);
    edge.SetHint(QStringLiteral("a long hint near the edge"));
    Move(20, 20);
    EXPECT_EQ(plain.HintWindow(), nullptr); // no hint, no tooltip
    Move(370, 280);
    TRgnWindow* tip = edge.HintWindow();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetRight(), screen->Width()); // shifted left onto the edge
    EXPECT_EQ(tip->Top(), 294);                  // below the widget, not limited
    edge.MouseEnter();                           // entering again makes no second tooltip
    EXPECT_EQ(edge.HintWindow(), tip);
    int tooltips = 0;
    for (const auto& entry : screen->GetWindows())
        tooltips += dynamic_cast<TRgnWindow*>(entry.get())->Kind() == wkTooltip ? 1 : 0;
    EXPECT_EQ(tooltips, 1);
}

TEST_F(MouseRouting, DraggingMovesANormalWindowTranslucentlyAndAFixedOneNotAtAll)
{
    TRgnWindow& w = AddWindow(10, 10, 200, 150);
    Move(100, 100);
    Press(100, 100);
    EXPECT_EQ(w.Alpha, 208);
    Move(130, 90);
    EXPECT_EQ(w.Left(), 40);
    EXPECT_EQ(w.Top(), 0);
    Release(130, 90);
    EXPECT_EQ(w.Alpha, 255);
    EXPECT_FALSE(w.Dragging);

    TRgnWindow& fixed = AddWindow(250, 150, 100, 100, wkFixed);
    Move(300, 200);
    Press(300, 200);
    EXPECT_EQ(fixed.Alpha, 255);
    Move(320, 220);
    Release(320, 220);
    EXPECT_EQ(fixed.Left(), 250);
    EXPECT_EQ(fixed.Top(), 150);
}

TEST_F(MouseRouting, WheelGoesUpToTheNearestWidgetWithTheEvent)
{
    TRgnWindow& w = AddWindow(10, 10, 200, 150);
    TRgnContainer& panel = w.Add<TRgnContainer>(150, 100);
    panel.SetLeft(10);
    panel.SetTop(10);
    TRgnButton& b = AddButton(panel, 10, 10);
    QPoint seen;
    int downs = 0;
    w.OnMouseWheelDown = [&](TRgnObject*, QPoint P) { ++downs; seen = P; };
    EXPECT_TRUE(screen->MouseWheelDown(0, TPoint{35, 35}));
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(seen, QPoint(5, 5)); // the position in the widget first hit
    EXPECT_TRUE(screen->MouseWheelUp(0, TPoint{35, 35})); // nobody has it: still handled
    (void)b;
}

// A widget that takes the wheel while it has the focus, as the rows of a record list do.
class WheelRow : public TRgnButton {
public:
    bool WheelFollowsFocus() const override { return true; }

protected:
    using TRgnButton::TRgnButton;
};

TEST_F(MouseRouting, FocusedRecordRowTakesTheWheelWhereverTheCursorIs)
{
    TRgnWindow& w = AddWindow(10, 10, 300, 200);
    WheelRow& row = w.Add<WheelRow>(100, 20, 0, 0);
    row.SetLeft(10);
    row.SetTop(40);
    int turns = 0;
    row.OnMouseWheelUp = [&](TRgnObject*, QPoint) { ++turns; };
    screen->MouseWheelUp(0, TPoint{200, 150});
    EXPECT_EQ(turns, 0);
    row.SetFocus();
    screen->MouseWheelUp(0, TPoint{390, 290}); // over bare background
    EXPECT_EQ(turns, 1);
}

TEST_F(MouseRouting, ExceptionsOfHandlersEndInTheErrorBox)
{
    TRgnWindow& w = AddWindow(10, 10, 200, 150);
    TRgnButton& b = AddButton(w, 20, 40);
    b.OnClick = [](TRgnObject*) { throw std::runtime_error("boom"); };
    ClickAt(40, 60);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, ScriptedDialogs::Kind::Exception);
    EXPECT_EQ(dialogs.calls[0].text, QStringLiteral("boom"));
    EXPECT_EQ(screen->Captured(), nullptr); // the release still arrived
}

} // namespace
} // namespace ortelan::testing
