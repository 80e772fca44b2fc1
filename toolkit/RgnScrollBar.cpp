/*
 * Implements a scroll bar whose track owns a draggable thumb as a child widget. Dragging the thumb
 * runs MouseMove, which clamps it inside the parent and fires OnMoved. The bar's ThumbMoved turns
 * the thumb's offset back into a position, stores it with SetPositionEx without notifying, and
 * then fires OnChange once itself. Setters on the bar go through UpdateThumb, which sizes the
 * thumb from PageSize / Max, and SetPositionEx, which places it with ThumbOffsetFor. After each
 * base handler or callback, a WeakRef check stops the code when the widget has been destroyed.
 */
#include "toolkit/RgnScrollBar.h"

#include "toolkit/RgnPaintSetup.h"
#include "toolkit/RgnScreen.h"

#include "platform/graphics/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ortelan {

namespace {

constexpr ARGB kTrackColor = 0xFFC0C0C0;
constexpr ARGB kThumbColor = 0xFFCC8033; // BlendARGB($FF808080, $FFFF8000, 60): a warm grey-orange
// MouseEnter raises the thumb to full opacity and MouseLeave drops it back to this value.
constexpr std::uint16_t kThumbAlphaAtRest = 159;

// Trunc of a measured ratio; a ratio that is not finite (a division by 0) gives 0.
int TruncOrZero(double V)
{
    // Truncation goes toward zero, so 2.7 gives 2 and -2.7 gives -2; NaN and infinities give 0.
    return std::isfinite(V) ? static_cast<int>(std::trunc(V)) : 0;
}

} // namespace

// --- TRgnScroller ----------------------------------------------------------------------------------------

void TRgnScroller::Init()
{
    TRgnObject::Init();
    FColor = kThumbColor;
    Alpha = kThumbAlphaAtRest;
}

void TRgnScroller::DoMoved()
{
    if (OnMoved)
        OnMoved(this);
}

// The thumb moves between events, so the same cursor lands on different local X, Y values; the
// screen's cursor position keeps the drag deltas in one frame.
TPoint TRgnScroller::CursorAt(int X, int Y) const
{
    if (TRgnScreen* screen = GetScreen())
        return screen->CursorPos();
    return {GetAbsLeft() + X, GetAbsTop() + Y};
}

void TRgnScroller::Paint()
{
    TRgnObject::Paint();
    gfx::Graphics g(*GetBitmap());
    SetUpWidgetGraphics(g);
    const ARGB c = ortelan::SetAlpha(Color(), static_cast<std::uint8_t>(Alpha));
    DrawRoundRect(g, 0, 0, Width(), Height(), 0, 0, 1.0f, c, c, false);
}

void TRgnScroller::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The base handler may run callbacks that destroy this widget, so nothing is touched after it
    // unless self still lives.
    WeakRef<TRgnObject> self(this);
    TRgnObject::MouseDown(Button, Shift, X, Y);
    if (!self)
        return;
    const TPoint c = CursorAt(X, Y);
    StartX = c.X;
    StartY = c.Y;
}

void TRgnScroller::MouseMove(TShiftState Shift, int X, int Y)
{
    WeakRef<TRgnObject> self(this);
    TRgnObject::MouseMove(Shift, X, Y);
    if (!self || !Pressed)
        return;
    const TPoint c = CursorAt(X, Y);
    TRgnContainer* parent = ParentContainer();
    if (!Vertical) {
        // For example, Left 30 with the press at 100 and the cursor now at 112 gives 42. With a
        // parent 200 wide and a thumb 40 wide, the cap is 160. Taking max after min puts a thumb
        // wider than its parent at 0.
        int left = Left() + c.X - StartX;
        if (parent)
            left = std::min(left, parent->Width() - Width());
        SetLeft(std::max(left, 0));
    } else {
        int top = Top() + c.Y - StartY;
        if (parent)
            top = std::min(top, parent->Height() - Height());
        SetTop(std::max(top, 0));
    }
    // The next move counts from here, also when the thumb stopped at an end: moving back moves it back.
    StartX = c.X;
    StartY = c.Y;
    // OnMoved may destroy the thumb, so UpdateSelf waits for the self check.
    DoMoved();
    if (self)
        UpdateSelf();
}

void TRgnScroller::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TRgnObject::MouseUp(Button, Shift, X, Y);
}

void TRgnScroller::MouseEnter()
{
    WeakRef<TRgnObject> self(this);
    TRgnObject::MouseEnter();
    if (!self)
        return;
    Alpha = 255;
    UpdateSelf();
}

void TRgnScroller::MouseLeave()
{
    WeakRef<TRgnObject> self(this);
    TRgnObject::MouseLeave();
    if (!self)
        return;
    Alpha = kThumbAlphaAtRest;
    UpdateSelf();
}

// --- TRgnScrollBar ---------------------------------------------------------------------------------------

void TRgnScrollBar::Init()
{
    TRgnContainer::Init();
    FVertical = false;
    FMax = 100;
    FPosition = 0;
    FPageSize = 20;
    FColor = kTrackColor;
    // With Width 200, this gives 20 / 100 * 200 = 40. UpdateThumb then recomputes the length from
    // FThumbLength anyway.
    MakeThumb(std::min(Width(), RoundHalfEven(FPageSize / FMax * Width())), Height());
    UpdateThumb();
}

void TRgnScrollBar::MakeThumb(int AWidth, int AHeight)
{
    ObjectPtr<TRgnScroller> thumb = Make<TRgnScroller>(std::max(0, AWidth), std::max(0, AHeight));
    thumb->Vertical = FVertical;
    // The thumb is this bar's child: the bar outlives every drag of it.
    thumb->OnMoved = [this](TRgnObject* Sender) { ThumbMoved(Sender); };
    FThumb = thumb.get();
    AddObject(ObjectPtr<TRgnObject>(std::move(thumb)));
}

int TRgnScrollBar::ThumbOffsetFor(double Position) const
{
    const double r = FMax - FPageSize;
    const int t = Extent() - FThumbLength;
    // When PageSize is at least Max, or the thumb fills the track, the thumb cannot move. For
    // example, Max 100, PageSize 20, Extent 200 and a thumb 40 long give r 80 and t 160, so
    // Position 40 gives trunc(160 * 0.5) = 80.
    if (r * t <= 0)
        return 0;
    return TruncOrZero(t * (Position / r));
}

void TRgnScrollBar::UpdateThumb()
{
    if (!FThumb) {
        // A maximum of 0 gives a thumb of no length rather than a division by zero.
        MakeThumb(FMax > 0 ? std::min(Width(), TruncOrZero(FPageSize / FMax * Width())) : 0, Height());
        // A thumb made anew is placed for the stored position, and this goes through SetPosition,
        // so OnChange fires.
        SetPosition(FPosition);
    }
    const int e = Extent();
    const int b = Breadth();
    // For example, Extent 200, Breadth 10, PageSize 2 and Max 1000 give trunc(0.4) = 0, raised to
    // 10. The thumb is never shorter than the breadth unless the extent itself is shorter.
    FThumbLength = FMax > 0 ? std::max(0, std::min(e, std::max(b, TruncOrZero(FPageSize / FMax * e)))) : 0;
    if (TRgnScroller* thumb = FThumb.get()) {
        if (FVertical) {
            thumb->SetHeight(FThumbLength);
            thumb->SetWidth(b);
        } else {
            thumb->SetWidth(FThumbLength);
            thumb->SetHeight(b);
        }
        thumb->Paint();
    }
    UpdateSelf();
}

void TRgnScrollBar::SetVertical(bool Value)
{
    if (Value == FVertical)
        return;
    FVertical = Value;
    if (TRgnScroller* thumb = FThumb.get())
        thumb->Vertical = Value;
    UpdateThumb();
    UpdateSelf();
}

void TRgnScrollBar::SetMax(double Value)
{
    FMax = Value;
    UpdateThumb();
}

void TRgnScrollBar::SetPageSize(double Value)
{
    FPageSize = Value;
    UpdateThumb();
}

void TRgnScrollBar::SetPositionEx(bool Notify, double Value)
{
    FPosition = std::max(0.0, std::min(Value, FMax - FPageSize));
    TRgnScroller* thumb = FThumb.get();
    if (!thumb || FMax <= 0)
        return;
    const int offset = ThumbOffsetFor(FPosition);
    if (FVertical)
        thumb->SetTop(offset);
    else
        thumb->SetLeft(offset);
    if (Notify && OnChange) {
        // OnChange may destroy the bar, in which case Paint is skipped.
        WeakRef<TRgnObject> self(this);
        OnChange(this);
        if (!self)
            return;
    }
    Paint();
}

void TRgnScrollBar::SetPosition(double Value)
{
    WeakRef<TRgnObject> self(this);
    SetPositionEx(true, Value);
    if (self)
        UpdateSelf();
}

void TRgnScrollBar::ThumbMoved(TRgnObject* Sender)
{
    (void)Sender;
    TRgnScroller* thumb = FThumb.get();
    const int t = Extent() - FThumbLength;
    // When t is 0 the thumb fills the track, so returning here avoids a division by zero.
    if (!thumb || t == 0)
        return;
    const int offset = FVertical ? thumb->Top() : thumb->Left();
    WeakRef<TRgnObject> self(this);
    // For example, offset 80, t 160, Max 100 and PageSize 20 give 80 / 160 * 80 = 40. The call
    // passes false so that OnChange fires only once, below.
    SetPositionEx(false, static_cast<double>(offset) / t * (FMax - FPageSize));
    UpdateSelf();
    if (self && OnChange)
        OnChange(this);
}

void TRgnScrollBar::Paint()
{
    TRgnContainer::Paint();
    {
        gfx::Graphics g(*GetBitmap());
        SetUpWidgetGraphics(g);
        DrawRoundRect(g, 0, 0, Width() - 1, Height() - 1, 0, 0, 1.0f, Color(), Color(), false);
    }
    PaintChildren();
}

void TRgnScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    WeakRef<TRgnObject> self(this);
    TRgnContainer::MouseDown(Button, Shift, X, Y);
    if (!self)
        return;
    // Any button pages, towards the press.
    const int p = FVertical ? Y : X;
    int t = 0;
    if (TRgnScroller* thumb = FThumb.get())
        t = FVertical ? thumb->Top() : thumb->Left();
    // A press at or before the thumb's leading edge pages back; any other press pages forward. For
    // example, Position 70, Max 100 and PageSize 20 page forward to min(80, 90) = 80.
    if (p <= t)
        FPosition = std::max(0.0, FPosition - FPageSize);
    else
        FPosition = std::min(FMax - FPageSize, FPosition + FPageSize);
    SetPosition(FPosition);
}

void TRgnScrollBar::MouseMove(TShiftState Shift, int X, int Y)
{
    TRgnContainer::MouseMove(Shift, X, Y);
}

void TRgnScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TRgnContainer::MouseUp(Button, Shift, X, Y);
}

void TRgnScrollBar::MouseEnter()
{
    TRgnContainer::MouseEnter();
}

void TRgnScrollBar::MouseLeave()
{
    TRgnContainer::MouseLeave();
}

void TRgnScrollBar::Resize()
{
    TRgnObject::Resize();
    // A new extent or breadth changes the thumb's length and breadth, so the thumb is sized again.
    UpdateThumb();
    UpdateSelf();
}

} // namespace ortelan
