/*
 * Each tab creates its page panel in Init and keeps it detached until AddPage takes it with
 * TakeNewPage and adds both tab and page as children of the control. Activating a tab shows its
 * page, deactivates the other active tabs of the same parent, raises the tab to the top of the
 * z-order and fires OnChange. The control routes OnChange to TabChanged, which takes the focus out
 * of the old page and repaints. The control keeps only weak links to its tabs, and every query
 * goes through Tabs(), which skips tabs already freed. Calls that can run user handlers are
 * followed by WeakRef checks, because those handlers may free the tab.
 */
#include "toolkit/RgnPageControl.h"

#include "toolkit/RgnInput.h"
#include "toolkit/RgnPaintSetup.h"
#include "toolkit/RgnScreen.h"
#include "toolkit/RgnWindow.h"

#include "platform/graphics/Rounding.h"

#include <algorithm>

namespace ortelan {

namespace {

constexpr ARGB kPageColor = 0xFFE0E0E0;

} // namespace

// --- TRgnPageItem --------------------------------------------------------------------------------------------

TRgnPageItem::~TRgnPageItem()
{
    // The page goes with its tab, once: out of the control's children (released as any child container
    // is). A page already released elsewhere, or the control's own teardown, leaves nothing to do here.
    try {
        if (TRgnPagePanel* page = FPage.get()) {
            if (TRgnContainer* control = page->ParentContainer(); control && control->IndexOf(page) >= 0)
                control->RemoveObject(page);
        }
    } catch (...) {
    }
}

void TRgnPageItem::Init()
{
    TRgnObject::Init();
    // Sets Trebuchet 11 with the current font colour, without calling FontChanged; AddPage later
    // replaces it with the control's font.
    Font().Reset(TrebuchetFont(11, Font().Color()));
    FColor = kPageColor;
    FActive = false;
    // The page starts at the tab's own size (80 x 24 from AddPage). AddPage gives it its real
    // place and size, and FPage links to it while FNewPage owns it.
    FNewPage = Make<TRgnPagePanel>(Width(), Height());
    FNewPage->SetColor(kPageColor);
    FPage = FNewPage.get();
}

void TRgnPageItem::SetCaption(const QString& S)
{
    FCaption = S;
    gfx::DC scratch;
    scratch.SetFont(Font().Spec());
    const float w = TextWidthGP(scratch, S, RgnTextRenderingHint);
    // Example: measured width 40.3 at height 24 gives q = 6, so 40.3 + 12 + 12 = 64.3, which
    // rounds to a width of 64.
    SetWidth(RoundHalfEven(w + 2 * (Height() / 4) + 12));
}

void TRgnPageItem::SetActive(bool Value)
{
    if (Value == FActive)
        return;
    FActive = Value;
    // SetVisible can run OnVisibleChange, which may free this tab; self is checked after it.
    WeakRef<TRgnPageItem> self(this);
    if (TRgnPagePanel* page = FPage.get())
        page->SetVisible(Value);
    if (!self)
        return;
    if (Value && HasParent()) {
        // Raising the active tab lets it cover the neighbours it overlaps.
        SetIndex(GetMaxIndex());
        TRgnPageItem* oldTab = nullptr;
        if (TRgnContainer* parent = ParentContainer()) {
            // Deactivating repaints a tab only: the list of children stays as it is while we walk it.
            std::vector<WeakRef<TRgnPageItem>> others;
            for (const auto& child : parent->GetObjects()) {
                if (auto* tab = dynamic_cast<TRgnPageItem*>(child.get()); tab && tab != this && tab->Active())
                    others.emplace_back(tab);
            }
            for (const auto& other : others) {
                if (TRgnPageItem* tab = other.get()) {
                    tab->SetActive(false);
                    // If several tabs were active, the last one deactivated is reported as the old
                    // tab.
                    oldTab = tab;
                }
            }
        }
        if (self && OnChange)
            OnChange(nullptr, oldTab, this);
    }
    if (self)
        Paint();
}

void TRgnPageItem::Paint()
{
    TRgnObject::Paint();
    const int w = Width();
    const int h = Height();
    const int q = h / 4;
    gfx::DC scratch; // carries the caption font
    scratch.SetFont(Font().Spec());
    gfx::Graphics g(*GetBitmap());
    SetUpWidgetGraphics(g);
    gfx::Path shape;
    // The outline starts at the bottom-left corner, arcs over the top corners inset by a quarter
    // of the height, and ends at the bottom-right corner, so the sides slope outward.
    shape.AddLine(0, h, 0, h);
    shape.AddArc(q, 0, 15, 15, 200, 70);
    shape.AddArc(w - q - 15, 0, 15, 15, 270, 70);
    shape.AddLine(w - 1, h, w - 1, h);
    shape.CloseFigure();
    // An inactive tab's body is blended with grey at weight 50, which dims it against the active
    // one.
    const ARGB body = FActive ? Color() : BlendARGB(Color(), 0xFF808080, 50);
    g.FillPath(gfx::Brush::Solid(body), shape);
    // The caption sits between the sloped sides, centred, and is cut with an ellipsis when it is
    // too long.
    DrawTextGraphics(g, scratch, FCaption, Rect(q + 4, 2, w - q - 4, h), ColorToARGB(Font().Color(), 255), 0,
                     gfx::StringFormatFlags::LineLimit, gfx::StringTrimming::EllipsisCharacter,
                     gfx::StringAlignment::Center, gfx::StringAlignment::Center);
    const ARGB edge = BlendARGB(Color(), 0xFF000000, 50);
    g.DrawPath(gfx::Pen(edge, 1.2), shape);
    if (!FActive) {
        // Closes an inactive tab off from the page; the active one stays open towards it.
        DrawLineEx(g, 1, h - 1, w - 1, h - 1, edge, 1.2f, gfx::LineCap::NoAnchor, gfx::LineCap::NoAnchor,
                   gfx::DashStyle::Solid, gfx::DashCap::Flat);
    }
}

void TRgnPageItem::Click()
{
    TRgnObject::Click();
}

void TRgnPageItem::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    WeakRef<TRgnPageItem> self(this);
    // The inherited MouseDown may run OnMouseDown, which can free the tab.
    TRgnObject::MouseDown(Button, Shift, X, Y);
    if (!self)
        return;
    SetActive(true);
    // UpdateSelf passes the repainted tab on to the screen.
    if (self)
        UpdateSelf();
}

void TRgnPageItem::Resize()
{
    TRgnObject::Resize();
}

// --- TRgnPageControl -----------------------------------------------------------------------------------------

TRgnPageControl::~TRgnPageControl()
{
    FTabs.clear();
}

void TRgnPageControl::Init()
{
    TRgnContainer::Init();
    TabHeight = 24;
    FTabs.clear();
    FColor = kPageColor;
}

std::vector<TRgnPageItem*> TRgnPageControl::Tabs() const
{
    std::vector<TRgnPageItem*> tabs;
    tabs.reserve(FTabs.size());
    for (const auto& tab : FTabs) {
        if (TRgnPageItem* t = tab.get())
            tabs.push_back(t);
    }
    return tabs;
}

TRgnPageItem* TRgnPageControl::AddPage(const QString& Caption)
{
    // Tabs released meanwhile drop out of the list first.
    std::erase_if(FTabs, [](const WeakRef<TRgnPageItem>& t) { return !t; });
    // The width of 80 is replaced by SetCaption. The height stays 24 whatever TabHeight is.
    ObjectPtr<TRgnPageItem> tab = Make<TRgnPageItem>(80, 24);
    // Each tab overlaps the last one by TabHeight / 3. Example: last right edge 64 and TabHeight
    // 24 give a left of 56.
    if (TRgnPageItem* last = LastTab())
        tab->SetLeft(last->GetRight() - TabHeight / 3);
    else
        tab->SetLeft(0);
    tab->SetTop(0);
    // The font is reset before SetCaption so the measurement uses the control's font.
    tab->Font().Reset(Font().Spec());
    tab->SetCaption(Caption);
    ObjectPtr<TRgnPagePanel> page = tab->TakeNewPage();
    // Example: a 300 x 200 control with TabHeight 24 gives a page at (4, 28) sized 292 x 168.
    page->SetTop(TabHeight + 4);
    page->SetLeft(4);
    page->SetHeight(Height() - TabHeight - 8);
    page->SetWidth(Width() - 8);
    page->SetColor(kPageColor);
    page->SetBorderColor(BlendARGB(kPageColor, 0xFF000000, 50));
    // The tab and its page are this control's children, so the control outlives every tab change.
    tab->OnChange = [this](TRgnObject* Sender, TRgnPageItem* OldTab, TRgnPageItem* NewTab) {
        TabChanged(Sender, OldTab, NewTab);
    };
    TRgnPageItem* added = tab.get();
    // The tab is added first, so the page lies above it until SetActive raises the tab.
    AddObject(ObjectPtr<TRgnObject>(std::move(tab)));
    AddObject(ObjectPtr<TRgnObject>(std::move(page)));
    WeakRef<TRgnPageItem> guard(added);
    // If a handler run by activation frees the new tab, nothing is recorded and nullptr is
    // returned.
    added->SetActive(true);
    if (!guard)
        return nullptr;
    // The new tab is appended only after activation, so Tabs() does not include it while
    // TabChanged runs for it.
    FTabs.emplace_back(added);
    return added;
}

void TRgnPageControl::SetActivePage(int Index)
{
    const std::vector<TRgnPageItem*> tabs = Tabs();
    if (tabs.empty())
        return;
    // Example: with 3 tabs, 7 becomes 2 and -1 becomes 0.
    Index = std::clamp(Index, 0, static_cast<int>(tabs.size()) - 1);
    tabs[static_cast<std::size_t>(Index)]->SetActive(true);
}

TRgnPagePanel* TRgnPageControl::GetPage(int Index) const
{
    const std::vector<TRgnPageItem*> tabs = Tabs();
    if (Index < 0 || Index >= static_cast<int>(tabs.size()))
        return nullptr;
    return tabs[static_cast<std::size_t>(Index)]->Page();
}

TRgnPagePanel* TRgnPageControl::PageByCaption(const QString& Caption) const
{
    // The loop does not stop at a match, so the last matching tab wins.
    const QString wanted = Caption.toUpper();
    TRgnPagePanel* found = nullptr;
    for (TRgnPageItem* tab : Tabs()) {
        if (tab->Caption().toUpper() == wanted)
            found = tab->Page();
    }
    return found;
}

int TRgnPageControl::PageWidth() const
{
    TRgnPagePanel* page = GetPage(0);
    return page ? page->Width() : 0;
}

int TRgnPageControl::PageHeight() const
{
    TRgnPagePanel* page = GetPage(0);
    return page ? page->Height() : 0;
}

TRgnPageItem* TRgnPageControl::LastTab() const
{
    const std::vector<TRgnPageItem*> tabs = Tabs();
    return tabs.empty() ? nullptr : tabs.back();
}

TRgnPageItem* TRgnPageControl::ActiveTab() const
{
    for (TRgnPageItem* tab : Tabs()) {
        if (tab->Active())
            return tab;
    }
    return nullptr;
}

void TRgnPageControl::TabChanged(TRgnObject* Sender, TRgnPageItem* OldTab, TRgnPageItem* NewTab)
{
    (void)Sender;
    // Nothing to do when the same tab is reported as both old and new.
    if (OldTab == NewTab)
        return;
    TRgnWindow* window = GetParentWindow();
    TRgnPagePanel* oldPage = OldTab ? OldTab->Page() : nullptr;
    if (window && oldPage) {
        // Typing must not go on into a page that is no longer shown.
        TRgnInputObject* focused = window->Focused();
        if (focused && oldPage->Contains(focused)) {
            WeakRef<TRgnInputObject> exiting(focused);
            // The focus is cleared first, then the widget's exit handling runs; the weak link
            // detects whether that handling freed the widget.
            window->SetFocusedObject(nullptr);
            focused->DoExit();
            if (TRgnInputObject* f = exiting.get()) {
                // On a screen, the widget is repainted through the screen's PaintChain;
                // off-screen, only its own bitmap is repainted.
                if (TRgnScreen* screen = f->GetScreen())
                    screen->PaintChain(f);
                else
                    f->Paint();
            }
        }
    }
    Paint();
}

void TRgnPageControl::Paint()
{
    TRgnObject::Paint();
    {
        gfx::Graphics g(*GetBitmap());
        SetUpWidgetGraphics(g);
        // The body begins one pixel above the bottom of the tab row, so the active tab, which is
        // drawn open at its base, joins the page area.
        const std::unique_ptr<gfx::Path> body =
            RoundRectPathEx(0, TabHeight - 1, Width() - 1, Height() - TabHeight, {0, 0, 0, 0, 5, 5, 5, 5}, false);
        // RoundRectPathEx may return null; then no body is drawn, but the children are still
        // blended.
        if (body) {
            g.FillPath(gfx::Brush::Solid(Color()), *body);
            g.DrawPath(gfx::Pen(BlendARGB(Color(), 0xFF000000, 50), 1.2), *body);
        }
    }
    // Tabs and pages are blended over the body.
    PaintChildren();
}

} // namespace ortelan
