// The deferred release of closed windows and removed containers, its suspension while input is routed
// or a modal loop runs, and the weak links that clear themselves when a widget goes.
#include "ScreenFixture.h"

namespace ortelan::testing {
namespace {

using ReleaseList = ScreenFixture;

TEST_F(ReleaseList, ClosedWindowAndItsNestedContainersGoOnTheGivenPasses)
{
    TRgnWindow& w = AddWindow(10, 10, 200, 150);
    TRgnContainer& outer = w.Add<TRgnContainer>(100, 100);
    TRgnContainer& inner = outer.Add<TRgnContainer>(50, 50);
    TRgnButton& button = AddButton(inner, 0, 0);
    TRgnButton& plain = AddButton(w, 120, 100);
    WeakRef<TRgnWindow> window(&w);
    WeakRef<TRgnContainer> outerRef(&outer), innerRef(&inner);
    WeakRef<TRgnButton> buttonRef(&button), plainRef(&plain);

    w.Close();
    EXPECT_EQ(screen->IndexOfWindow(&w), -1);
    EXPECT_TRUE(screen->IsQueued(&w));
    // Pass 1 marks the window; pass 2 frees it with its plain children and queues its child container.
    EXPECT_EQ(Passes(1), 0);
    EXPECT_TRUE(window && w.ReleaseMarked);
    EXPECT_EQ(Passes(1), 1);
    EXPECT_FALSE(window);
    EXPECT_FALSE(plainRef);
    ASSERT_TRUE(outerRef);
    EXPECT_TRUE(screen->IsQueued(outerRef.get()));
    EXPECT_EQ(outerRef->ParentScreen(), screen.get());
    // Each nested container takes two more passes; the button inside the last one goes with it.
    EXPECT_EQ(Passes(1), 0);
    EXPECT_EQ(Passes(1), 1);
    EXPECT_FALSE(outerRef);
    ASSERT_TRUE(innerRef);
    EXPECT_TRUE(buttonRef);
    EXPECT_EQ(Passes(2), 1);
    EXPECT_FALSE(innerRef);
    EXPECT_FALSE(buttonRef);
    EXPECT_TRUE(screen->GetReleaseList().empty());
}

TEST_F(ReleaseList, WindowClosedByItsOwnButtonStaysUsableUntilTheHandlerReturns)
{
    TRgnWindow& w = AddWindow(10, 10, 200, 150);
    w.SetCaption(QStringLiteral("окно"));
    TRgnButton& b = AddButton(w, 20, 40);
    WeakRef<TRgnWindow> window(&w);
    QString seenAfterBox;
    b.OnClick = [&](TRgnObject* Sender) {
        TRgnWindow* own = Sender->GetParentWindow();
        own->Close();
        // A box runs a modal loop; timers fire the release pass meanwhile.
        dialogs.onShow = [&](const ScriptedDialogs::Call&) { Passes(3); };
        Dialogs().ShowMessage(QStringLiteral("закрыто"));
        // Nested timers while still routing this click.
        Passes(3);
        seenAfterBox = own->Caption();
    };
    ClickAt(40, 60);
    EXPECT_EQ(seenAfterBox, QStringLiteral("окно"));
    ASSERT_TRUE(window);
    EXPECT_EQ(screen->IndexOfWindow(&w), -1); // not drawn any more
    EXPECT_EQ(Passes(2), 1);
    EXPECT_FALSE(window);
}

TEST_F(ReleaseList, PassWaitsWhileAModalLoopRuns)
{
    TRgnWindow& w = AddWindow(10, 10, 200, 150);
    WeakRef<TRgnWindow> window(&w);
    w.Close();
    {
        ModalLoopScope modal;
        EXPECT_EQ(Passes(4), 0);
        EXPECT_FALSE(w.ReleaseMarked);
    }
    EXPECT_EQ(Passes(2), 1);
    EXPECT_FALSE(window);
}

TEST_F(ReleaseList, ClosingAWindowInAContainerOffTheScreenDoesNotFreeItInsideClose)
{
    ObjectPtr<TRgnContainer> holder = Make<TRgnContainer>(300, 200);
    TRgnWindow& w = holder->Add<TRgnWindow>(200, 150);
    w.SetCaption(QStringLiteral("вложенное"));
    TRgnButton& b = AddButton(w, 20, 40);
    WeakRef<TRgnWindow> window(&w);
    QString seen;
    int closes = 0;
    w.OnClose = [&](TRgnObject*) { ++closes; };
    b.OnClick = [&](TRgnObject* Sender) {
        TRgnWindow* own = Sender->GetParentWindow();
        own->Close();
        seen = own->Caption(); // the window must still be there
    };
    b.Click();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(seen, QStringLiteral("вложенное"));
    EXPECT_FALSE(holder->Contains(&w));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->ParentContainer(), nullptr);
    screen->ProcessReleaseList(); // any screen's pass frees what was let go off the screen
    EXPECT_FALSE(window);
}

TEST_F(ReleaseList, ClosedTwiceFiresOnCloseTwiceButIsQueuedOnce)
{
    TRgnWindow& w = AddWindow(10, 10, 200, 150);
    int closes = 0;
    w.OnClose = [&](TRgnObject*) { ++closes; };
    w.Close();
    w.Close();
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(screen->GetReleaseList().size(), 1u);
}

TEST_F(ReleaseList, ModalWindowClosedQueuesItsShadeToo)
{
    ObjectPtr<TRgnWindow> pending = Make<TRgnWindow>(200, 100, 8, 8, wkNormal);
    pending->SetKind(wkModal);
    EXPECT_EQ(pending->Shade(), nullptr); // not on a screen yet
    TRgnWindow& modal = *pending;
    screen->AddWindow(ObjectPtr<TRgnObject>(std::move(pending)));
    TRgnWindow* shade = modal.Shade();
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(screen->IndexOfWindow(shade), 0);
    EXPECT_EQ(screen->IndexOfWindow(&modal), 1);
    EXPECT_EQ(shade->Kind(), wkFixed);
    EXPECT_EQ(shade->Color(), 0x80202020u);
    modal.Close();
    EXPECT_TRUE(screen->IsQueued(&modal));
    EXPECT_TRUE(screen->IsQueued(shade));
    EXPECT_TRUE(screen->GetWindows().empty());
}

TEST_F(ReleaseList, RemoveAllFreesPlainChildrenAtOnceAndQueuesContainers)
{
    TRgnWindow& w = AddWindow(10, 10, 200, 150);
    w.SetCloseable(false);
    TRgnButton& b = AddButton(w, 10, 40);
    TRgnContainer& panel = w.Add<TRgnContainer>(50, 50);
    WeakRef<TRgnButton> buttonRef(&b);
    WeakRef<TRgnContainer> panelRef(&panel);
    w.Clear();
    EXPECT_EQ(w.ObjectCount(), 0);
    EXPECT_FALSE(buttonRef);
    ASSERT_TRUE(panelRef);
    EXPECT_TRUE(screen->IsQueued(&panel));
    EXPECT_EQ(Passes(2), 1);
    EXPECT_FALSE(panelRef);
}

TEST_F(ReleaseList, FocusedWidgetAndCloseButtonLinksClearThemselves)
{
    TRgnWindow& w = AddWindow(10, 10, 200, 150);
    TRgnButton& b = AddButton(w, 20, 40);
    ClickAt(40, 60);
    ASSERT_EQ(w.Focused(), &b);
    ASSERT_EQ(screen->GetFocusedObject(), &b);
    w.DeleteObject(&b);
    EXPECT_EQ(w.Focused(), nullptr);
    EXPECT_EQ(screen->GetFocusedObject(), nullptr);
    Key(VK_RETURN, 0, QChar(13)); // no focused widget: nobody sees the key

    ASSERT_NE(w.CloseButton(), nullptr);
    w.DeleteObject(w.CloseButton());
    EXPECT_EQ(w.CloseButton(), nullptr);
    // Neither frees the gone button a second time.
    w.SetCloseable(false);
    w.SetKind(wkFixed);
    w.SetKind(wkTooltip);
    EXPECT_EQ(w.ObjectCount(), 0);
}

TEST_F(ReleaseList, ScreenForgetsCapturedAndHoveredWidgetsThatAreFreed)
{
    TRgnWindow& w = AddWindow(10, 10, 200, 150);
    TRgnButton& b = AddButton(w, 20, 40);
    b.OnMouseDown = [&](TRgnObject*, TMouseButton, TShiftState, int, int) { w.DeleteObject(&b); };
    Move(40, 60);
    ASSERT_EQ(screen->Hovered(), &b);
    Press(40, 60);
    EXPECT_EQ(screen->Captured(), nullptr);
    EXPECT_EQ(screen->Hovered(), nullptr);
    Move(45, 65);
    Release(45, 65);
    EXPECT_EQ(screen->Hovered(), &w);
}

TEST_F(ReleaseList, ScreenDestructionFreesWindowsAndEverythingQueued)
{
    TRgnWindow& a = AddWindow(10, 10, 200, 150);
    TRgnWindow& b = AddWindow(50, 50, 200, 150);
    b.Add<TRgnContainer>(20, 20).Add<TRgnContainer>(10, 10);
    b.Close();
    WeakRef<TRgnWindow> aRef(&a), bRef(&b);
    screen.reset(); // leak detection checks the rest
    EXPECT_FALSE(aRef);
    EXPECT_FALSE(bRef);
}

TEST(SysErrLog, AppendsOneLinePerFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sys_err.log"));
    SetSysErrLogPath(path);
    AppendSysErrLog(QStringLiteral("TRgnWindow"), QStringLiteral("first"));
    AppendSysErrLog(QStringLiteral("TRgnContainer"), QStringLiteral("second"));
    SetSysErrLogPath({});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" TRgnWindow => first")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" TRgnContainer => second")));
}

} // namespace
} // namespace ortelan::testing
