#pragma once
// A box that holds its content on an inner panel inside a clipping viewport, and adds a vertical and a
// horizontal scroll bar once the content outgrows the viewport. The application adds its widgets with
// the box's AddObject (or Add<T>), which put them on the content panel.
//
// Layout (UpdateScrollBars), for a box W x H with bars BarSize broad:
//   viewport    (2, 2), W - 4 x H - 4; narrowed by BarSize when the content is taller, lowered by
//               BarSize when it is wider
//   vertical    BarSize x viewport height at (viewport right, 2)
//   horizontal  viewport width x BarSize at (2, viewport bottom + 1)
// Bars once made stay, also when the content shrinks. Every layout puts the content back at (0, 0) and
// the bars back at 0 with it.
#include "toolkit/RgnPanels.h"
#include "toolkit/RgnScrollBar.h"

#include <cstdint>
#include <vector>

namespace ortelan {

// The content panel of a scroll box. It is as large as its content, but its bitmap holds only the part
// that its viewport shows: a list of any length costs one viewport of pixels, and adding to it or
// repainting it does not touch what is scrolled away. It paints that part anew whenever it is painted;
// the scroll box repaints it when it scrolls.
class TRgnScrollContent : public TRgnPanel {
public:
    void Paint() override;

protected:
    using TRgnPanel::TRgnPanel;
    [[nodiscard]] TRect BitmapRect() const override;
    [[nodiscard]] bool KeepsShownPartOnly() const override { return true; }
};

// A pixel of a scroll box's frame line or round corner, where nothing the box holds shows.
struct TFrameEdgePixel {
    int X;
    int Y;
};

class TRgnScrollBox : public TRgnContainer {
public:
    int BarSize = 0; // breadth of the bars in pixels; 10 after Init

    [[nodiscard]] TRgnScrollBar* VertBar() const { return FVertBar.get(); }
    [[nodiscard]] TRgnScrollBar* HorzBar() const { return FHorzBar.get(); }
    [[nodiscard]] TRgnPanel* Viewport() const { return FViewport.get(); }
    [[nodiscard]] TRgnPanel* ContentPanel() const { return FContentPanel.get(); }

    // Adds Obj to the content panel and returns its index there (-1 without a content panel); lays the
    // bars out again when the content size changed; then the content panel is painted.
    int AddObject(ObjectPtr<TRgnObject> Obj);
    // The same for a widget that another container or the screen holds.
    int AddObject(TRgnObject* Obj);
    // Make<T>(args...) and AddObject (to the content) in one call.
    template <class T, class... Args>
    T& Add(Args&&... args)
    {
        ObjectPtr<T> obj = Make<T>(std::forward<Args>(args)...);
        T& ref = *obj;
        AddObject(ObjectPtr<TRgnObject>(std::move(obj)));
        return ref;
    }

    // Many additions, one layout: between BeginUpdate and the matching EndUpdate, AddObject only adds;
    // EndUpdate then lays out the bars (when the content size changed) and paints the content once.
    // The result is the same as adding one by one.
    void BeginUpdate();
    void EndUpdate();
    // BeginUpdate for as long as it lives.
    class TUpdateScope {
    public:
        explicit TUpdateScope(TRgnScrollBox& Box) : box_(&Box) { Box.BeginUpdate(); }
        ~TUpdateScope()
        {
            if (TRgnScrollBox* box = box_.get())
                box->EndUpdate();
        }
        TUpdateScope(const TUpdateScope&) = delete;
        TUpdateScope& operator=(const TUpdateScope&) = delete;

    private:
        WeakRef<TRgnScrollBox> box_; // a handler inside the batch may release the box
    };

    // The largest right and bottom edges of the content.
    [[nodiscard]] TPoint GetContentSize() const;
    // Lays out viewport, content panel and bars (see above).
    void UpdateScrollBars();
    // With a vertical bar: its position moved by Delta pixels (kept within the content); else nothing.
    void ScrollBy(int Delta);
    // Bit 0: the horizontal bar is visible, bit 1: the vertical one. Only existing bars are shown or
    // hidden; bars made later are visible whatever the mask.
    [[nodiscard]] std::uint8_t ScrollBars() const { return FScrollBars; }
    void SetScrollBars(std::uint8_t Mask);
    // The bars' OnChange: the content follows the position.
    void VertScrolled(TRgnObject* Sender);
    void HorzScrolled(TRgnObject* Sender);

    void Paint() override;

protected:
    using TRgnContainer::TRgnContainer;
    void Init() override;

private:
    // A bar of the given size and orientation, added to the box, its OnChange set.
    TRgnScrollBar& MakeBar(int AWidth, int AHeight, bool Vertical);
    // The vertical check of a layout pass: a taller content narrows the viewport and needs the bar.
    void FitVertBar(int ContentHeight, bool TakeViewportHeight);
    // Repaints the moved content and the viewport and shows them.
    void ShowScrolled();
    // AddObject's steps after the widget went into the content: layout when the size changed, paint.
    void ContentAdded(TPoint SizeBefore);
    // The pixels of the frame's line and of its rounded corners, for the box's size (made when it changes).
    const std::vector<struct TFrameEdgePixel>& FrameEdge();

    WeakRef<TRgnScrollBar> FVertBar; // children of the box
    WeakRef<TRgnScrollBar> FHorzBar;
    WeakRef<TRgnPanel> FViewport;
    WeakRef<TRgnPanel> FContentPanel; // a child of the viewport
    std::uint8_t FScrollBars = 0;
    int FUpdateDepth = 0;
    TPoint FSizeBeforeUpdate; // the content size at the outermost BeginUpdate
    std::vector<TFrameEdgePixel> FFrameEdge;
    TPoint FFrameEdgeSize{-1, -1}; // the size FFrameEdge was made for
};

} // namespace ortelan
