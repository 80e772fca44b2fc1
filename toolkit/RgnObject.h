#pragma once
// The widget base: geometry relative to the parent, a hit-test region, an own 32-bit bitmap with
// per-pixel alpha, colour, opacity, font, name, hint and the mouse events.
//
// Object model. Widgets are made only by Make<T>(...): the constructor stores size and region, then the
// most derived Init runs (C++ constructors do not dispatch to overrides), then the class's AfterInit.
// Constructors are protected so nobody skips Init. Every widget has exactly one owner: an ObjectPtr held
// by the application while detached, then its container's Objects, or the screen's Windows or release
// list. Links to widgets that are not owned are WeakRef and clear themselves when the widget goes; the
// Parent link is the owner's own address and stays valid as long as the ownership holds.
#include "toolkit/RgnBitmap.h"
#include "toolkit/RgnTypes.h"
#include "toolkit/WeakRef.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/Region.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <utility>

namespace ortelan {

class TRgnObject;
class TRgnContainer;
class TRgnWindow;
class TRgnScreen;
class TRgnInputObject;

// Frees a widget: its weak references go dead first, then its destructor runs.
struct WidgetDeleter {
    void operator()(TRgnObject* Obj) const noexcept;
};
template <class T>
using ObjectPtr = std::unique_ptr<T, WidgetDeleter>;

template <class T, class... Args>
ObjectPtr<T> Make(Args&&... args);

namespace detail {
QString ClassNameOf(const char* MangledName);
// Runs the most derived Init, then AfterInit, on a newly constructed widget.
void RunInit(TRgnObject& Obj, QString ClassName);
} // namespace detail

// The widget's font: a font description whose every change calls OnChange (the widget's FontChanged).
class TFont {
public:
    [[nodiscard]] const gfx::FontSpec& Spec() const { return spec_; }
    [[nodiscard]] const QString& Name() const { return spec_.Name; }
    [[nodiscard]] int Size() const { return spec_.Size; }
    [[nodiscard]] TColor Color() const { return spec_.Color; }
    [[nodiscard]] unsigned Style() const { return spec_.Style; }
    void SetName(const QString& V) { spec_.Name = V; Changed(); }
    void SetSize(int V) { spec_.Size = V; Changed(); }
    void SetColor(TColor V) { spec_.Color = V; Changed(); }
    void SetStyle(unsigned V) { spec_.Style = V; Changed(); }
    // Copies name, size, colour and style with one notification.
    void Assign(const gfx::FontSpec& F) { spec_ = F; Changed(); }
    // Sets the description without notifying anyone (construction).
    void Reset(const gfx::FontSpec& F) { spec_ = F; }

    std::function<void()> OnChange;

private:
    void Changed() { if (OnChange) OnChange(); }
    gfx::FontSpec spec_;
};

// "Trebuchet MS" at Size points in Color: the fonts the toolkit's Init routines start with.
[[nodiscard]] gfx::FontSpec TrebuchetFont(int Size, TColor Color = 0);

class TRgnObject {
public:
    virtual ~TRgnObject();
    TRgnObject(const TRgnObject&) = delete;
    TRgnObject& operator=(const TRgnObject&) = delete;

    // --- events (called only when assigned) ---
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnVisibleChange;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;

    // --- state flags the screen and the input operations keep ---
    bool MouseOver = false;        // set by MouseEnter, cleared by MouseLeave
    bool Pressed = false;          // a button went down on the widget and has not been released
    bool DblClickPending = false;  // OnDblClick fires at the next release
    bool ReleaseMarked = false;    // the release pass has seen this container once
    // Opacity 0..255 that the widget's own painting applies to its colours (never to its children);
    // 255 after Init. The caller repaints after a change.
    std::uint16_t Alpha = 0;

    // --- geometry ---
    [[nodiscard]] int Left() const { return FLeft; }
    [[nodiscard]] int Top() const { return FTop; }
    [[nodiscard]] int Width() const { return FWidth; }
    [[nodiscard]] int Height() const { return FHeight; }
    // No repaint; the container (or the screen) that shows the widget composes it at its new place the
    // next time it blends it.
    void SetLeft(int V);
    void SetTop(int V);
    void SetWidth(int V);                // WidthChanged, then Resize
    void SetHeight(int V);               // HeightChanged, then Resize
    [[nodiscard]] int GetRight() const { return FLeft + FWidth; }
    [[nodiscard]] int GetBottom() const { return FTop + FHeight; }
    // Position in the screen's client area: the sum of Left (Top) over this widget and its ancestors.
    [[nodiscard]] int GetAbsLeft() const;
    [[nodiscard]] int GetAbsTop() const;

    // Hit-test area in the widget's own coordinates.
    [[nodiscard]] const gfx::Rgn& Region() const { return FRegion; }
    [[nodiscard]] bool RegionContains(int X, int Y) const { return gfx::PtInRegion(FRegion, X, Y); }

    // --- look ---
    // The widget's own image as of its last Paint; nullptr until the first one. Empty while its painting
    // is put off (PaintPutOff): PaintedBitmap gives the image in any case.
    [[nodiscard]] TScanLinedBMP* GetBitmap() const { return FBitmap.get(); }
    // The image for a reader outside the widget's own painting (a parent blending it in, a copy for a
    // document): a widget whose last Paint was put off is painted now, whatever its place.
    [[nodiscard]] TScanLinedBMP* PaintedBitmap();
    // True while the last Paint was put off and the bitmap does not show the widget.
    [[nodiscard]] bool PaintPending() const { return FPaintPending; }
    // True for a container whose bitmap may no longer show its children: one of them (or anything
    // inside one) was painted, moved or taken out since the container last blended them, or a window
    // whose look changed with its place among the windows. The container's parent, and the screen's
    // composition, paint it again before they blend it.
    [[nodiscard]] bool ChildrenChanged() const { return FChildrenChanged; }
    // For a top-level widget: when its picture or place, or anything inside it, last changed (or it came
    // onto a screen), as a count of such changes on this thread. A checker that saw every widget at
    // LatestChangeStamp() needs to look again only at those stamped later.
    [[nodiscard]] std::uint64_t ChangeStamp() const { return FChangeStamp; }
    [[nodiscard]] static std::uint64_t LatestChangeStamp();
    // Painting is put off, and the bitmap freed, for a widget that cannot be seen now: a child of a
    // container that keeps only a part of itself (a scroll box's content) lying wholly outside that part,
    // or anything inside such a child; and a widget made in a TDeferredPaintScope while it is not in a
    // tree that reaches a screen or a container. Its parent paints it when it comes into view.
    [[nodiscard]] bool PaintPutOff() const;
    // Where the bitmap's first pixel lies in the widget's own coordinates, as of the last Paint: (0, 0)
    // but for a widget that keeps only the shown part of itself in its bitmap (BitmapRect).
    [[nodiscard]] TPoint BitmapOrigin() const { return FBitmapOrigin; }
    [[nodiscard]] ARGB Color() const { return FColor; }
    void SetColor(ARGB Value);           // then Paint
    [[nodiscard]] TFont& Font() { return FFont; }
    [[nodiscard]] const TFont& Font() const { return FFont; }
    void SetFont(const gfx::FontSpec& F); // copy, Paint, FontChanged
    [[nodiscard]] bool Visible() const { return FVisible; }
    void SetVisible(bool V);             // when it differs: OnVisibleChange, Paint
    [[nodiscard]] const QString& Name() const { return FName; }
    void SetName(const QString& V) { FName = V; }
    [[nodiscard]] const QString& Hint() const { return FHint; }
    void SetHint(const QString& S) { FHint = S; }
    // The tooltip window while it is shown.
    [[nodiscard]] TRgnWindow* HintWindow() const { return FHintWindow.get(); }

    // --- tree ---
    // The container that holds the widget, or nullptr (on the screen or detached).
    [[nodiscard]] TRgnContainer* ParentContainer() const { return FParentContainer; }
    // The screen when the widget is a top-level entry (or queued for release) of it, else nullptr.
    [[nodiscard]] TRgnScreen* ParentScreen() const { return FParentScreen; }
    [[nodiscard]] bool HasParent() const { return FParentContainer || FParentScreen; }
    // Parent as the class library sets it: nullptr clears it; the list membership is not touched.
    void SetParent(TRgnContainer* P);
    void SetParent(TRgnScreen* P);
    void SetParent(std::nullptr_t) { FParentContainer = nullptr; FParentScreen = nullptr; }
    // The screen at the end of the parent chain, or nullptr.
    [[nodiscard]] TRgnScreen* GetScreen() const;
    // The nearest ancestor that is a window, or nullptr.
    [[nodiscard]] TRgnWindow* GetParentWindow() const;
    // Position in the parent's list (screen Windows or container Objects); 0 without parent.
    [[nodiscard]] int GetIndex() const;
    [[nodiscard]] int GetMaxIndex() const;
    // Moves the widget in its parent's list (z-order); fixed windows never move. A window keeps the
    // windows it owns above it (TRgnWindow::OwnerWindow).
    void SetIndex(int I);
    // True when this widget and every ancestor up to the top-level entry are visible.
    [[nodiscard]] bool IsShowing() const;
    // The widget's class name, as the error log writes it.
    [[nodiscard]] const QString& ClassName() const { return FClassName; }

    // --- painting ---
    // Renders the widget into its own bitmap; nothing reaches the display until the screen recomposes.
    virtual void Paint();
    // Shows this widget's change on its screen (the screen's UpdateObject). On no screen: nothing, or
    // with WhenOffScreen::Paint its own bitmap is repainted.
    enum class WhenOffScreen { Skip, Paint };
    void UpdateSelf(WhenOffScreen Off = WhenOffScreen::Skip);

    // --- input operations, called by the screen in the widget's own coordinates ---
    virtual void FontChanged();
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    // Go up the parent chain to the first widget that has the matching event; always answer true.
    virtual bool MouseWheelDown(TShiftState Shift, QPoint MousePos);
    virtual bool MouseWheelUp(TShiftState Shift, QPoint MousePos);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void CreateRegion();
    virtual void Resize();
    virtual void HeightChanged() {}
    virtual void WidthChanged() {}

    // A 24-bit copy of the image blended over white goes to the clipboard.
    void CopyToClipboard();
    // That copy itself (RGB888; a null image when the widget has no bitmap), for documents; a widget
    // whose painting was put off is painted first.
    [[nodiscard]] QImage ImageOverWhite();

    // The life token the WeakRef links watch.
    [[nodiscard]] const WeakToken& LifeToken() const { return FLife; }

protected:
    // Create(AWidth, AHeight): a rectangular region of the size.
    TRgnObject(int AWidth, int AHeight);
    // CreateFromRegion(ARegion): takes the region; the size is its bounding box.
    explicit TRgnObject(gfx::Rgn ARegion);
    // A region of its own with the size given (CreateRounded of windows and buttons).
    TRgnObject(gfx::Rgn ARegion, int AWidth, int AHeight)
        : FRegion(std::move(ARegion)), FHeight(AHeight), FWidth(AWidth) {}

    // Sets the defaults. Overrides call the inherited Init first; Width and Height are already set.
    virtual void Init();
    // Runs after the most derived Init (the constructors' steps that follow Init).
    virtual void AfterInit() {}

    // Makes sure the bitmap exists, sized Width x Height, and clears it to transparent.
    void PrepareBitmap();
    void SetRegion(gfx::Rgn R) { FRegion = std::move(R); }

    // Takes the widget out of the list that owns it (a container's Objects, the screen's Windows or
    // release list). Returns nullptr when it is not held by any list (detached).
    [[nodiscard]] ObjectPtr<TRgnObject> TakeFromOwner();

    // Hides the tooltip window: out of the screen's list and freed at once.
    void HideHint();
    // The part of the widget that its bitmap holds, in its own coordinates: all of it, unless a widget
    // (a scroll box's content) keeps only what is shown of itself. PrepareBitmap and Resize size the
    // bitmap to it.
    [[nodiscard]] virtual TRect BitmapRect() const { return {0, 0, FWidth, FHeight}; }
    // True for a widget whose bitmap holds only its shown part (BitmapRect): its children that lie wholly
    // outside that part cannot be seen, and their painting is put off.
    [[nodiscard]] virtual bool KeepsShownPartOnly() const { return false; }

    ARGB FColor = 0; // Init routines set it without repainting
    // Sets the height without WidthChanged, HeightChanged or Resize.
    void StoreHeight(int V) { FHeight = V; }

private:
    friend void detail::RunInit(TRgnObject& Obj, QString ClassName);
    friend struct WidgetDeleter;
    friend class TRgnContainer;
    friend class TRgnScreen;

    void ShowHint();
    // This widget's bitmap or place changed: every container above it up to the top-level widget no longer shows
    // it (ChildrenChanged), and the screen that holds the top one has to compose again. A container
    // blending its children right now is left alone: it shows the new picture already.
    void BitmapChanged();
    // Called by WidgetDeleter before the destructor: weak links die, the tooltip goes.
    void BeginDestroy() noexcept;

    WeakToken FLife;
    bool FPaintPending = false;       // the last Paint was put off
    bool FDeferWhileDetached = false; // made in a TDeferredPaintScope
    bool FChildrenChanged = false;    // a child's bitmap changed since PaintChildren blended them
    bool FBlending = false;           // inside PaintChildren
    std::uint64_t FChangeStamp = 0;   // see ChangeStamp
    gfx::Rgn FRegion;
    int FTop = 0;
    int FLeft = 0;
    std::unique_ptr<TScanLinedBMP> FBitmap;
    TPoint FBitmapOrigin;
    TRgnContainer* FParentContainer = nullptr;
    TRgnScreen* FParentScreen = nullptr;
    int FHeight = 0;
    int FWidth = 0;
    TFont FFont;
    bool FVisible = false;
    QString FName;
    QString FHint;
    WeakRef<TRgnWindow> FHintWindow;
    QString FClassName;
};

// While one lives (on this thread), the widgets that Make creates put off their painting for as long
// as the tree they are in hangs on nothing: a loader that builds many widgets off the screen and then
// adds them to a scroll box pays only for those that come into view.
class TDeferredPaintScope {
public:
    TDeferredPaintScope();
    ~TDeferredPaintScope();
    TDeferredPaintScope(const TDeferredPaintScope&) = delete;
    TDeferredPaintScope& operator=(const TDeferredPaintScope&) = delete;
    [[nodiscard]] static bool Active();
};

namespace detail {
// The most derived type of every widget: a thin final class that may call the protected constructor.
template <class T>
class Constructed final : public T {
public:
    template <class... Args>
    explicit Constructed(Args&&... args) : T(std::forward<Args>(args)...) {}
};
} // namespace detail

// Constructs a widget of class T, runs its most derived Init and hands it over, detached.
template <class T, class... Args>
ObjectPtr<T> Make(Args&&... args)
{
    ObjectPtr<T> obj(new detail::Constructed<T>(std::forward<Args>(args)...));
    detail::RunInit(*obj, detail::ClassNameOf(typeid(T).name()));
    return obj;
}

} // namespace ortelan
