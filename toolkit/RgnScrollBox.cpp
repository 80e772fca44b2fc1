#include "toolkit/RgnScrollBox.h"

#include "toolkit/RgnPaintSetup.h"
#include "toolkit/RgnScreen.h"

#include "platform/graphics/Rounding.h"

#include <QPainter>

#include <algorithm>

namespace ortelan {

// --- TRgnScrollContent ----------------------------------------------------------------------------------------

TRect TRgnScrollContent::BitmapRect() const
{
    const int w = std::max(0, Width());
    const int h = std::max(0, Height());
    const TRgnContainer* viewport = ParentContainer();
    if (!viewport)
        return {0, 0, w, h};
    // The viewport shows the content from (-Left, -Top) on, one viewport in size.
    const int left = std::clamp(-Left(), 0, w);
    const int top = std::clamp(-Top(), 0, h);
    return {left, top, std::clamp(-Left() + viewport->Width(), left, w), std::clamp(-Top() + viewport->Height(), top, h)};
}

void TRgnScrollContent::Paint()
{
    TRgnObject::Paint();
    TScanLinedBMP* bitmap = GetBitmap();
    if (!bitmap->IsEmpty()) {
        gfx::Graphics g(*bitmap);
        SetUpWidgetGraphics(g);
        const TPoint origin = BitmapOrigin();
        g.Painter()->translate(-origin.X, -origin.Y); // the body is drawn in the panel's coordinates
        PaintBody(g);
    }
    PaintChildren();
}

// --- TRgnScrollBox ----------------------------------------------------------------------------------------------


void TRgnScrollBox::Init()
{
    TRgnContainer::Init();
    FColor = 0xFFE0E0E0;
    BarSize = 10;
    FScrollBars = 0;
    ObjectPtr<TRgnPanel> viewport = Make<TRgnPanel>(std::max(0, Width() - 4), std::max(0, Height() - 4));
    viewport->SetLeft(2);
    viewport->SetTop(2);
    viewport->SetColor(0);
    FViewport = viewport.get();
    TRgnContainer::AddObject(ObjectPtr<TRgnObject>(std::move(viewport)));
    ObjectPtr<TRgnPanel> content = Make<TRgnScrollContent>(FViewport->Width(), FViewport->Height());
    content->SetColor(0);
    FContentPanel = content.get();
    FViewport->AddObject(ObjectPtr<TRgnObject>(std::move(content)));
}

TPoint TRgnScrollBox::GetContentSize() const
{
    const TRgnPanel* content = FContentPanel.get();
    return content ? content->GetContentSize() : TPoint{0, 0};
}

int TRgnScrollBox::AddObject(ObjectPtr<TRgnObject> Obj)
{
    TRgnPanel* content = FContentPanel.get();
    if (!content)
        return -1;
    const TPoint before = GetContentSize();
    const int index = content->AddObject(std::move(Obj));
    ContentAdded(before);
    return index;
}

int TRgnScrollBox::AddObject(TRgnObject* Obj)
{
    TRgnPanel* content = FContentPanel.get();
    if (!content)
        return -1;
    const TPoint before = GetContentSize();
    const int index = content->AddObject(Obj);
    ContentAdded(before);
    return index;
}

void TRgnScrollBox::ContentAdded(TPoint SizeBefore)
{
    if (FUpdateDepth > 0)
        return; // EndUpdate lays out once
    if (GetContentSize() != SizeBefore)
        UpdateScrollBars();
    if (TRgnPanel* content = FContentPanel.get())
        content->Paint();
}

void TRgnScrollBox::BeginUpdate()
{
    if (FUpdateDepth++ == 0)
        FSizeBeforeUpdate = GetContentSize();
}

void TRgnScrollBox::EndUpdate()
{
    if (FUpdateDepth == 0 || --FUpdateDepth > 0)
        return;
    // The content only grows by additions, and the layout depends on nothing but the final size: one
    // layout gives the bars, viewport and offsets that the additions one by one would have left.
    ContentAdded(FSizeBeforeUpdate);
    // The viewport blended the content before the batch's content was painted.
    if (TRgnPanel* viewport = FViewport.get())
        viewport->Paint();
}

TRgnScrollBar& TRgnScrollBox::MakeBar(int AWidth, int AHeight, bool Vertical)
{
    TRgnScrollBar& bar = TRgnContainer::Add<TRgnScrollBar>(std::max(0, AWidth), std::max(0, AHeight));
    bar.SetVertical(Vertical);
    // The bar is this box's child: the box outlives every change of it.
    if (Vertical)
        bar.OnChange = [this](TRgnObject* Sender) { VertScrolled(Sender); };
    else
        bar.OnChange = [this](TRgnObject* Sender) { HorzScrolled(Sender); };
    return bar;
}

void TRgnScrollBox::FitVertBar(int ContentHeight, bool TakeViewportHeight)
{
    TRgnPanel* viewport = FViewport.get();
    TRgnPanel* content = FContentPanel.get();
    if (viewport->Height() >= ContentHeight)
        return;
    viewport->SetWidth(Width() - BarSize - 4);
    TRgnScrollBar* bar = FVertBar.get();
    if (!bar) {
        bar = &MakeBar(BarSize, viewport->Height(), true);
        FVertBar = bar;
    } else if (TakeViewportHeight) {
        bar->SetHeight(viewport->Height());
    }
    bar->SetTop(2);
    bar->SetLeft(viewport->GetRight());
    bar->SetMax(content->Height());
    bar->SetPageSize(viewport->Height());
    bar->Paint();
}

void TRgnScrollBox::UpdateScrollBars()
{
    TRgnPanel* viewport = FViewport.get();
    TRgnPanel* content = FContentPanel.get();
    if (!viewport || !content)
        return;
    viewport->SetWidth(Width() - 4);
    viewport->SetHeight(Height() - 4);
    const TPoint s = GetContentSize();
    content->SetLeft(0);
    content->SetTop(0);
    content->SetWidth(std::max(viewport->Width(), s.X));
    content->SetHeight(std::max(viewport->Height(), s.Y));
    // The content is back at (0, 0): so are the bars, or the next drag would jump by the old offset.
    for (TRgnScrollBar* bar : {FVertBar.get(), FHorzBar.get()}) {
        if (bar)
            bar->SetPositionEx(false, 0);
    }

    FitVertBar(s.Y, false);
    if (viewport->Width() >= s.X)
        return;
    viewport->SetHeight(Height() - BarSize - 4);
    FitVertBar(s.Y, true);

    TRgnScrollBar* bar = FHorzBar.get();
    if (!bar) {
        bar = &MakeBar(viewport->Width(), BarSize, false);
        FHorzBar = bar;
    }
    bar->SetLeft(2);
    bar->SetTop(viewport->GetBottom() + 1);
    bar->SetMax(content->Width());
    bar->SetPageSize(viewport->Width());
    bar->Paint();
}

void TRgnScrollBox::ScrollBy(int Delta)
{
    TRgnScrollBar* bar = FVertBar.get();
    if (!bar)
        return;
    bar->SetPosition(std::max(0.0, std::min(bar->Position() + Delta, bar->Max())));
}

void TRgnScrollBox::SetScrollBars(std::uint8_t Mask)
{
    FScrollBars = Mask;
    if (TRgnScrollBar* bar = FHorzBar.get())
        bar->SetVisible((Mask & 1) != 0);
    if (TRgnScrollBar* bar = FVertBar.get())
        bar->SetVisible((Mask & 2) != 0);
}

void TRgnScrollBox::ShowScrolled()
{
    TRgnPanel* viewport = FViewport.get();
    if (!viewport)
        return;
    // The content's bitmap holds the part that was shown: the newly shown part is painted first.
    if (TRgnPanel* content = FContentPanel.get())
        content->Paint();
    viewport->Paint();
    if (TRgnScreen* screen = GetScreen())
        screen->UpdateObject(viewport);
}

void TRgnScrollBox::VertScrolled(TRgnObject* Sender)
{
    (void)Sender;
    TRgnPanel* content = FContentPanel.get();
    TRgnScrollBar* bar = FVertBar.get();
    if (!content || !bar)
        return;
    content->SetTop(-RoundHalfEven(bar->Position()));
    ShowScrolled();
}

void TRgnScrollBox::HorzScrolled(TRgnObject* Sender)
{
    (void)Sender;
    TRgnPanel* content = FContentPanel.get();
    TRgnScrollBar* bar = FHorzBar.get();
    if (!content || !bar)
        return;
    content->SetLeft(-RoundHalfEven(bar->Position()));
    ShowScrolled();
}

const std::vector<TFrameEdgePixel>& TRgnScrollBox::FrameEdge()
{
    const TPoint size{Width(), Height()};
    if (size.X == FFrameEdgeSize.X && size.Y == FFrameEdgeSize.Y)
        return FFrameEdge;
    FFrameEdgeSize = size;
    FFrameEdge.clear();
    if (size.X <= 0 || size.Y <= 0)
        return FFrameEdge;
    // Inside: the area the inner frame encloses; line: what its line touches. What the box holds shows
    // only wholly inside and off the line, so that it never reaches over the frame or out of its round
    // corners: the frame looks as it does over an empty box.
    gfx::Bitmap inside(size.X, size.Y);
    gfx::Bitmap line(size.X, size.Y);
    {
        gfx::Graphics g(inside);
        SetUpWidgetGraphics(g);
        DrawRoundRect(g, 1, 1, size.X - 3, size.Y - 3, 4, 4, 0.0f, 0, 0xFFFFFFFF, false);
    }
    {
        gfx::Graphics g(line);
        SetUpWidgetGraphics(g);
        DrawRoundRect(g, 1, 1, size.X - 3, size.Y - 3, 4, 4, 1.6f, 0xFFFFFFFF, 0, false);
    }
    // Only the edge holds such pixels: the line lies within a few pixels of the border.
    constexpr int kEdge = 8;
    for (int y = 0; y < size.Y; ++y) {
        const bool edgeRow = y < kEdge || y >= size.Y - kEdge;
        for (int x = 0; x < size.X; ++x) {
            if (!edgeRow && x == kEdge && x < size.X - kEdge)
                x = size.X - kEdge; // past the middle of the row, which lies wholly inside
            if (AlphaOf(inside.Pixel(x, y)) < 255 || AlphaOf(line.Pixel(x, y)) > 0)
                FFrameEdge.push_back({x, y});
        }
    }
    return FFrameEdge;
}

void TRgnScrollBox::Paint()
{
    TRgnContainer::Paint();
    {
        gfx::Graphics g(*GetBitmap());
        SetUpWidgetGraphics(g);
        DrawRoundRect(g, 0, 0, Width() - 1, Height() - 1, 5, 5, 1.6f, 0, Color(), false);
    }
    // What the box holds is cut at its frame: the body under the frame's line and round its corners is
    // put back over whatever a child drew there (a widget scrolled partly out of view, a bar's end).
    TScanLinedBMP& bitmap = *GetBitmap();
    const bool whole = bitmap.Width() == Width() && bitmap.Height() == Height();
    static const std::vector<TFrameEdgePixel> none;
    const std::vector<TFrameEdgePixel>& edge = whole ? FrameEdge() : none;
    std::vector<ARGB> body;
    if (whole) {
        body.reserve(edge.size());
        for (const TFrameEdgePixel& p : edge)
            body.push_back(bitmap.Pixel(p.X, p.Y));
    }
    PaintChildren();
    if (whole) {
        for (std::size_t i = 0; i < edge.size(); ++i)
            bitmap.SetPixel(edge[i].X, edge[i].Y, body[i]);
    }
    // The inner frame lies over the content and the bars.
    gfx::Graphics g(*GetBitmap());
    SetUpWidgetGraphics(g);
    DrawRoundRect(g, 1, 1, Width() - 3, Height() - 3, 4, 4, 1.6f, BlendARGB(Color(), 0xFF000000, 50), 0, false);
}

} // namespace ortelan
