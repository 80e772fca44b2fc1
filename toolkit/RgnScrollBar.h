#pragma once
// The scroll bar: a track with a draggable thumb for a position between 0 and Max - PageSize. A press
// on the track pages by PageSize towards the press; dragging the thumb sets the position; OnChange
// tells the owner. Lists and record lists own their bars and drive them themselves.
//
// Thumb geometry along the extent E (Height when vertical, Width when horizontal), breadth B:
//   length  ThumbLength = min(E, max(B, Trunc(PageSize / Max * E)))      0 when Max <= 0
//   offset  Trunc((E - ThumbLength) * Position / (Max - PageSize))        0 when either factor is <= 0
#include "toolkit/RgnContainer.h"

namespace ortelan {

// The thumb: a translucent block that the user drags along its axis inside its parent.
class TRgnScroller : public TRgnObject {
public:
    bool Vertical = false; // moves along y
    int StartX = 0;        // cursor position (screen client coordinates) at the press or the last move
    int StartY = 0;
    TNotifyEvent OnMoved;  // the thumb was dragged

    // Fires OnMoved when assigned.
    virtual void DoMoved();

    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseEnter() override;
    void MouseLeave() override;

protected:
    using TRgnObject::TRgnObject;
    void Init() override;

private:
    // The cursor in screen client coordinates; without a screen, the widget-local point made absolute.
    [[nodiscard]] TPoint CursorAt(int X, int Y) const;
};

class TRgnScrollBar : public TRgnContainer {
public:
    TNotifyEvent OnChange; // the position changed

    [[nodiscard]] bool Vertical() const { return FVertical; }
    // When it differs: the bar and its thumb take the orientation, UpdateThumb, the screen shows it.
    void SetVertical(bool Value);
    [[nodiscard]] double Max() const { return FMax; }
    [[nodiscard]] double PageSize() const { return FPageSize; }
    [[nodiscard]] double Position() const { return FPosition; }
    // Store the value and UpdateThumb. The position is neither re-clamped nor shown again: owners that
    // change them set the position afterwards when they need it.
    void SetMax(double Value);
    void SetPageSize(double Value);
    // Store the value without touching the thumb (owners that size the thumb later).
    void StoreMax(double Value) { FMax = Value; }
    void StorePageSize(double Value) { FPageSize = Value; }
    // Position := Value kept within 0 .. Max - PageSize, the thumb follows, OnChange fires when Notify,
    // the bar repaints; nothing reaches the display. With no thumb or Max <= 0 only the value is stored.
    void SetPositionEx(bool Notify, double Value);
    // SetPositionEx(true, Value), then the screen shows the bar.
    void SetPosition(double Value);
    [[nodiscard]] int ThumbLength() const { return FThumbLength; }
    [[nodiscard]] TRgnScroller* Thumb() const { return FThumb.get(); }
    // Makes the thumb when there is none and sizes it; the screen shows the bar.
    void UpdateThumb();
    // The thumb's OnMoved: the position follows the dragged thumb.
    void ThumbMoved(TRgnObject* Sender);

    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void Resize() override;

protected:
    using TRgnContainer::TRgnContainer;
    void Init() override;

private:
    [[nodiscard]] int Extent() const { return FVertical ? Height() : Width(); }
    [[nodiscard]] int Breadth() const { return FVertical ? Width() : Height(); }
    // A thumb of the given size, set up and added as a child.
    void MakeThumb(int AWidth, int AHeight);
    // The thumb's offset along the axis for the current position (0 when it cannot move).
    [[nodiscard]] int ThumbOffsetFor(double Position) const;

    bool FVertical = false;
    double FMax = 0;
    double FPosition = 0;
    double FPageSize = 0;
    int FThumbLength = 0;
    WeakRef<TRgnScroller> FThumb; // a child of the bar
};

} // namespace ortelan
