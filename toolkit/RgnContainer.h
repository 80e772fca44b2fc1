#pragma once
// The widget that holds other widgets: it owns its children, keeps them in z-order (first = bottom),
// blends their bitmaps into its own, finds them by name and can be dragged.
//
// Releasing children: a child container is not freed at once but queued on the screen's release list
// (freed by the screen's pass), so a handler inside it can run to its end; other children are freed at
// once.
#include "toolkit/RgnObject.h"

#include <vector>

namespace ortelan {

class TRgnContainer : public TRgnObject {
public:
    ~TRgnContainer() override;

    bool Busy = false;      // kept for the application; the toolkit does not read it
    bool Dragging = false;  // a press on the body started a drag that has not ended
    bool Draggable = false; // mouse drags move the container
    TPoint DragOrigin;      // cursor position at the last drag step (screen client coordinates)

    // Adopts a detached widget: Parent := this, Paint, appended on top. Returns its index, -1 for nil.
    int AddObject(ObjectPtr<TRgnObject> Obj);
    // Moves a widget that another container or the screen holds. -1 when Obj is nil, already a child,
    // this container or one of its ancestors, or held by no list (a detached widget is added by handing
    // over its ObjectPtr).
    int AddObject(TRgnObject* Obj);
    // Make<T>(args...) and AddObject in one call.
    template <class T, class... Args>
    T& Add(Args&&... args)
    {
        ObjectPtr<T> obj = Make<T>(std::forward<Args>(args)...);
        T& ref = *obj;
        AddObject(ObjectPtr<TRgnObject>(std::move(obj)));
        return ref;
    }

    // Releases one child, or all children when Obj is nil. No repaint.
    void RemoveObject(TRgnObject* Obj);
    void Clear() { RemoveObject(nullptr); }
    // Takes Obj out and frees it at once (a container too), then repaints this container.
    void DeleteObject(TRgnObject* Obj);

    // Blends every visible child's bitmap into this container's bitmap; every container Paint ends here.
    void PaintChildren();

    // First descendant, depth first in list order, whose name matches ignoring case.
    [[nodiscard]] TRgnObject* FindObject(const QString& Name) const;
    [[nodiscard]] bool Contains(const TRgnObject* Obj) const;
    // The descendant input widget that is the focused widget of its window.
    [[nodiscard]] TRgnInputObject* FindFocused() const;
    [[nodiscard]] const std::vector<ObjectPtr<TRgnObject>>& GetObjects() const { return FObjects; }
    [[nodiscard]] int ObjectCount() const { return static_cast<int>(FObjects.size()); }
    [[nodiscard]] TRgnObject* Object(int Index) const { return FObjects.at(static_cast<std::size_t>(Index)).get(); }
    [[nodiscard]] int IndexOf(const TRgnObject* Obj) const;
    // The largest right and bottom edges over all children (visible or not), from (0, 0).
    [[nodiscard]] TPoint GetContentSize() const;
    void OffsetObjects(int DX, int DY);
    void SetBusy() { Busy = true; }
    void ClearBusy() { Busy = false; }
    // Centres the container on its screen; no repaint.
    void CenterOnScreen();

    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseEnter() override;
    void MouseLeave() override;

protected:
    TRgnContainer(int AWidth, int AHeight) : TRgnObject(AWidth, AHeight) {}
    explicit TRgnContainer(gfx::Rgn ARegion) : TRgnObject(std::move(ARegion)) {}
    TRgnContainer(gfx::Rgn ARegion, int AWidth, int AHeight) : TRgnObject(std::move(ARegion), AWidth, AHeight) {}
    void Init() override;

    // Takes a child out of Objects; nullptr when it is not a child.
    ObjectPtr<TRgnObject> TakeChild(const TRgnObject* Obj);
    // A child just taken out: a container goes to the screen's release list (freed at once when this
    // container is on no screen), anything else is freed.
    void ReleaseChild(ObjectPtr<TRgnObject> Child);

private:
    friend class TRgnObject;
    friend class TRgnWindow;
    std::vector<ObjectPtr<TRgnObject>> FObjects;
};

// Widgets closed or released while on no screen: nobody may free them inside the call that let them go,
// so they wait here until the next release pass of any screen (or the end of the program).
void QueueOrphanRelease(ObjectPtr<TRgnObject> Obj);
// Frees the waiting widgets; returns how many.
int ReleaseOrphans();

} // namespace ortelan
