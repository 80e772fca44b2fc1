#pragma once
// The screen: keeps the top-level widgets (windows) in z-order, composes their bitmaps over a background
// into the back buffer and presents it, hit-tests the widget tree, routes mouse, wheel and key input to
// the widgets, keeps the open popup and frees released widgets on the release pass.
//
// It is the sink of the host control (platform/host): the host turns Qt's events into the class
// library's order and calls the routing methods below, which tests may also call directly. Every routing
// method catches what a handler throws and shows it in the standard error box: exceptions never cross
// the event loop. Without a host the screen works headless (tests, benchmarks).
//
// Mouse routing, per press (positions reach each widget in its own coordinates):
//   press    hit test; a popup closes when the press lands outside it; windows above the target are
//            raised; the target is captured and gets MouseDown
//   click    the widget under the cursor gets Click only when it is the captured one
//   dblclick the widget under the cursor gets DblClick (its OnDblClick fires at the next release)
//   move     to the captured widget while a button is held; otherwise hover (enter the new widget, then
//            leave the old one) and MouseMove
//   release  the captured widget gets MouseUp and the capture ends
// Tooltip windows are never hit.
#include "toolkit/RgnObject.h"

#include "platform/host/HostSink.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ortelan {

namespace host {
class HostWidget;
}

class TRgnScreen final : public host::HostSink {
public:
    // A screen of the given client size. Host is borrowed and may be nullptr (headless); when given, the
    // screen becomes its sink and takes its size once it is shown.
    TRgnScreen(int AWidth, int AHeight, host::HostWidget* Host = nullptr);
    ~TRgnScreen() override;
    TRgnScreen(const TRgnScreen&) = delete;
    TRgnScreen& operator=(const TRgnScreen&) = delete;

    [[nodiscard]] int Width() const { return FWidth; }
    [[nodiscard]] int Height() const { return FHeight; }
    [[nodiscard]] host::HostWidget* Host() const { return FHost; }

    // --- windows ---
    // Puts W on top (a modal window gets its shade first, directly below it) with the windows it owns
    // above it; nothing is composed.
    int AddWindow(ObjectPtr<TRgnObject> W);
    // The same for a widget that a container or this screen already holds; -1 when held by no list.
    int AddWindow(TRgnObject* W);
    template <class T, class... Args>
    T& Add(Args&&... args)
    {
        ObjectPtr<T> obj = Make<T>(std::forward<Args>(args)...);
        T& ref = *obj;
        AddWindow(ObjectPtr<TRgnObject>(std::move(obj)));
        return ref;
    }
    [[nodiscard]] const std::vector<ObjectPtr<TRgnObject>>& GetWindows() const { return FWindows; }
    [[nodiscard]] const std::vector<ObjectPtr<TRgnObject>>& GetReleaseList() const { return FReleaseList; }
    [[nodiscard]] int IndexOfWindow(const TRgnObject* W) const;
    [[nodiscard]] bool IsQueued(const TRgnObject* W) const;
    // The topmost window that is not a tooltip.
    [[nodiscard]] TRgnWindow* GetActiveWindow() const;
    [[nodiscard]] TRgnWindow* GetTooltipWindow() const;
    [[nodiscard]] TRgnInputObject* GetFocusedObject() const;
    [[nodiscard]] TRgnObject* Captured() const { return FCaptured.get(); }
    [[nodiscard]] TRgnObject* Hovered() const { return FHovered.get(); }
    [[nodiscard]] TRgnWindow* Popup() const { return FPopup.get(); }
    void SetPopup(TRgnWindow* W);

    // --- updates ---
    // The way to show a change: PaintChain, Render(false), Present. Nil does nothing.
    void UpdateObject(TRgnObject* Obj);
    // Paint of Obj and of each ancestor widget up to the top; an exception stops the chain silently.
    void PaintChain(TRgnObject* Obj);
    // Composes the back buffer: background, then every visible window bottom first.
    void Render(bool RebuildBackground);
    // Shows the back buffer on the host now.
    void Present();
    // Composes and presents what was painted since the last composition (a window or anything inside
    // one painted without an UpdateObject after it, a child taken out): with a host, the next turn of
    // the event loop runs it, after the handler that painted and before the user sees the screen.
    void ShowPendingChanges();
    // True while something painted since the last composition is not in the back buffer, or the back
    // buffer composed since the last Present has not been shown.
    [[nodiscard]] bool ChangesPending() const { return FComposePending || FPresentPending; }
    // How many times what the screen shows may have changed (a widget painted or moved, a window added
    // or taken out, a new size): unchanged, the screen shows what it showed.
    [[nodiscard]] std::uint64_t ChangeCount() const { return FChangeCount; }
    // The control changed size.
    void Resize(int AWidth, int AHeight);
    [[nodiscard]] const TScanLinedBMP& BackBuffer() const { return FBackBuffer; }

    // --- background ---
    [[nodiscard]] TRgnBackgroundMode BackgroundMode() const { return FBackgroundMode; }
    // Takes effect at the next rebuild (a new picture or a resize).
    void SetBackgroundMode(TRgnBackgroundMode M);
    // Loads the picture and rebuilds the layer; an unreadable file leaves the colour alone.
    void SetBackgroundImage(const QString& FileName);
    [[nodiscard]] const QString& BackgroundFile() const { return FBackgroundFile; }
    [[nodiscard]] ARGB BackgroundColor() const { return FBackgroundColor; }

    // --- hit testing ---
    // Visible, non-tooltip widgets among Container's children (or the windows) whose region holds P,
    // bottom first. P is in Container's coordinates, or client coordinates for the windows.
    [[nodiscard]] std::vector<TRgnObject*> ObjectsAt(QPoint P, const TRgnContainer* Container) const;
    // With a container: its topmost child under P. Without: the deepest visible widget under P.
    [[nodiscard]] TRgnObject* ObjectAt(QPoint P, const TRgnContainer* Container = nullptr) const;

    // --- release ---
    // Queues W (taken from whoever holds it) for the release pass. Used by Close and RemoveObject.
    void QueueRelease(ObjectPtr<TRgnObject> W);
    // The release pass (the main form's 20 ms timer). Does nothing while input is being routed or a
    // modal loop runs: a handler below may still use what it released. Returns how many were freed.
    int ProcessReleaseList();

    // --- input routing (client coordinates) ---
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    void Click();
    void DblClick();
    void MouseMove(TShiftState Shift, int X, int Y);
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    // MousePos in desktop coordinates (client coordinates when headless). Always handled.
    bool MouseWheelDown(TShiftState Shift, TPoint MousePos);
    bool MouseWheelUp(TShiftState Shift, TPoint MousePos);
    // Key pre-processing: the arrow keys go to the focused widget's CNKeyDown hook.
    void KeyPreDown(TWMKey& Message);
    void KeyPreUp(TWMKey& Message);
    void KeyDown(TVirtualKey& Key, TShiftState Shift);
    void KeyPress(QChar& Key);
    void KeyUp(TVirtualKey& Key, TShiftState Shift);
    // Runs Handler as input is run: the release pass waits, and an exception goes to the error box.
    // Timers of the widgets call their handlers through it.
    void Dispatch(const std::function<void()>& Handler);
    [[nodiscard]] bool IsRouting() const { return FRoutingDepth > 0; }
    // Counts the inputs routed: an input and everything its handlers do, modal loops included, share
    // one number. Lets a handler tell "this input again" from "the user acted again".
    [[nodiscard]] unsigned InputSerial() const { return FInputSerial; }
    // The cursor position last routed (client coordinates).
    [[nodiscard]] TPoint CursorPos() const { return FCursor; }

    // --- host sink ---
    void HostMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override { MouseDown(Button, Shift, X, Y); }
    void HostClick() override { Click(); }
    void HostDblClick() override { DblClick(); }
    void HostMouseMove(TShiftState Shift, int X, int Y) override { MouseMove(Shift, X, Y); }
    void HostMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override { MouseUp(Button, Shift, X, Y); }
    bool HostMouseWheelDown(TShiftState Shift, TPoint MousePos) override { return MouseWheelDown(Shift, MousePos); }
    bool HostMouseWheelUp(TShiftState Shift, TPoint MousePos) override { return MouseWheelUp(Shift, MousePos); }
    void HostKeyPreDown(TWMKey& Message) override { KeyPreDown(Message); }
    void HostKeyDown(TVirtualKey& Key, TShiftState Shift) override { KeyDown(Key, Shift); }
    void HostKeyPress(QChar& Key) override { KeyPress(Key); }
    void HostKeyPreUp(TWMKey& Message) override { KeyPreUp(Message); }
    void HostKeyUp(TVirtualKey& Key, TShiftState Shift) override { KeyUp(Key, Shift); }
    // A size the screen was already composed at (a form that sized its screen before showing) is no
    // change.
    void HostResize(int AWidth, int AHeight) override
    {
        if (AWidth == FWidth && AHeight == FHeight && FBackBuffer.Width() == AWidth && FBackBuffer.Height() == AHeight)
            return;
        Dispatch([&] { Resize(AWidth, AHeight); });
    }
    [[nodiscard]] const gfx::Bitmap* HostBackBuffer() const override { return &FBackBuffer; }

private:
    friend class TRgnObject;
    friend class TRgnWindow;
    void RebuildBackground();
    // A widget on this screen changed its bitmap: the screen composes again at the next turn of the
    // event loop unless a composition comes first.
    void WindowChanged();
    // Takes W out of Windows or the release list; nullptr when neither holds it.
    ObjectPtr<TRgnObject> TakeEntry(const TRgnObject* W);
    // The windows that Owner owns (TRgnWindow::OwnerWindow) and that stand below it come directly above
    // it, in their order: raising a window never hides the windows it owns.
    void RaiseOwnedWindows(const TRgnObject* Owner);
    bool Wheel(bool Down, TShiftState Shift, TPoint MousePos);
    [[nodiscard]] TRgnObject* TopmostAt(QPoint P, const TRgnContainer* Container) const;

    host::HostWidget* FHost = nullptr;
    int FWidth = 0;
    int FHeight = 0;
    std::vector<ObjectPtr<TRgnObject>> FWindows;
    TRgnBackgroundMode FBackgroundMode = bmNormal;
    std::unique_ptr<gfx::Bitmap> FBackgroundImage;
    std::unique_ptr<gfx::Bitmap> FBackgroundLayer;
    TScanLinedBMP FBackgroundRGB;
    TScanLinedBMP FBackgroundMask;
    bool FBackgroundOpaque = false;  // every mask pixel is 255: the background step is a plain copy
    bool FBackgroundUniform = false; // no picture: the layer is the background colour alone
    TScanLinedBMP FBackBuffer;
    QString FBackgroundFile;
    ARGB FBackgroundColor = 0xFFFFFFFF;
    WeakRef<TRgnObject> FCaptured;
    WeakRef<TRgnObject> FHovered;
    std::vector<ObjectPtr<TRgnObject>> FReleaseList;
    WeakRef<TRgnWindow> FPopup;
    int FRoutingDepth = 0;
    unsigned FInputSerial = 0;
    TPoint FCursor;
    bool FComposePending = false; // a widget painted since the last Render
    std::uint64_t FChangeCount = 0;
    bool FPresentPending = false; // a Render since the last Present
    bool FShowPosted = false;     // ShowPendingChanges is queued on the host's event loop
    bool FUnveiled = false;       // at the last Render a tooltip or an open popup was shown
    // Watched by the queued ShowPendingChanges: a screen freed before its turn is not touched.
    std::shared_ptr<char> FAlive = std::make_shared<char>();
};

} // namespace ortelan
