/*
 * Shows a scrolling list that keeps its items apart from a few row widgets. FItems holds every
 * item. BuildRows makes only as many rows as the row panel can show, and RefreshRows maps those
 * rows onto the items starting at FTopIndex. A vertical bar on the right drives FTopIndex through
 * ScrollBarChanged. SetItemIndex, ItemsChanged and Resize choose the top index so that the
 * selected item is the bottom visible row, then push it into the bar. The bar, panel and rows are
 * held through WeakRef, and each step that can raise events checks afterwards that the list still
 * exists.
 */
#include "toolkit/RgnList.h"

#include "toolkit/RgnPaintSetup.h"
#include "toolkit/RgnScreen.h"

#include "platform/data/DataSet.h"
#include "platform/graphics/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ortelan {

namespace {

constexpr int kBarWidth = 10;
constexpr int kWheelStep = 3; // items per wheel notch over a row

} // namespace

TRgnList::~TRgnList()
{
    // Items, then rows; the container's children (bar, row panel) go after.
    while (!FItems.empty())
        FItems.pop_back();
    FreeRows();
}

void TRgnList::Init()
{
    TRgnContainer::Init();
    FItems.clear();
    FRows.clear();
    // std::max keeps the bar's height from going negative in a list less than two pixels high.
    ObjectPtr<TRgnScrollBar> bar = Make<TRgnScrollBar>(kBarWidth, std::max(0, Height() - 2));
    bar->SetLeft(Width() - kBarWidth - 2);
    bar->SetTop(1);
    bar->SetMax(0);
    bar->SetPosition(0);
    bar->SetPageSize(6);
    bar->SetVertical(true);
    // The bar is this list's child: the list outlives every change of it.
    bar->OnChange = [this](TRgnObject* Sender) { ScrollBarChanged(Sender); };
    FScrollBar = bar.get();
    AddObject(ObjectPtr<TRgnObject>(std::move(bar)));

    // The panel runs from x = 1 to one pixel left of the bar. For Width 200 the bar starts at 188
    // and the panel is 186 wide.
    ObjectPtr<TRgnPanel> panel = Make<TRgnPanel>(std::max(0, FScrollBar->Left() - 2), std::max(0, Height() - 2));
    panel->SetLeft(1);
    panel->SetTop(1);
    panel->SetColor(0);
    FRowPanel = panel.get();
    AddObject(ObjectPtr<TRgnObject>(std::move(panel)));

    FColor = 0xFFFFFFFF;
    // -1 means that no item is selected.
    FItemIndex = -1;
    FTopIndex = 0;
    FPixelOffset = 0;
}

// --- items ---------------------------------------------------------------------------------------------------

int TRgnList::AddItem(std::unique_ptr<TRgnListItem> Item)
{
    // A null item is refused with -1. Otherwise the result is the new item's index. Adding an item
    // does not rebuild the rows or the bar.
    if (!Item)
        return -1;
    FItems.push_back(std::move(Item));
    return Count() - 1;
}

TRgnListItem* TRgnList::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return FItems[static_cast<std::size_t>(Index)].get();
}

void TRgnList::Clear()
{
    // Last to first; freeing a plain item cannot fail, but one failure must not keep the rest.
    while (!FItems.empty()) {
        try {
            FItems.pop_back();
        } catch (...) {
        }
    }
    ItemsChanged();
}

void TRgnList::LoadFromDataSet(TDataSet& DataSet, const QString& IdField, const QString& TextField)
{
    Clear();
    if (!DataSet.Active())
        DataSet.Open();
    // The record position is restored after the walk from First to Eof, so the caller's current
    // record stays where it was.
    const int remembered = DataSet.RecNo();
    DataSet.First();
    while (!DataSet.Eof()) {
        AddItem(std::make_unique<TRgnListItem>(DataSet.FieldByName(IdField)->AsInteger(),
                                               DataSet.FieldByName(TextField)->AsString()));
        DataSet.Next();
    }
    DataSet.SetRecNo(remembered);
}

// --- geometry ------------------------------------------------------------------------------------------------

int TRgnList::ItemHeight() const
{
    return ListItemHeight(Font().Spec());
}

int TRgnList::VisibleRows() const
{
    const int h = ItemHeight();
    const TRgnPanel* panel = FRowPanel.get();
    // Rows of no height would divide by zero: then no row fits and none is drawn.
    if (h <= 0 || !panel)
        return 0;
    // The rounding goes up, so a partly visible row counts. A panel 100 high with rows of 18 gives
    // (100 + 17) / 18 = 6.
    return std::max(0, (panel->Height() + h - 1) / h);
}

void TRgnList::SetRowCount(int N)
{
    const int h = N * ItemHeight();
    if (TRgnPanel* panel = FRowPanel.get())
        panel->SetHeight(h); // VisibleRows reads it in the resize below
    // The two extra pixels are the list's one-pixel border above and below the panel. Five rows of
    // 18 give a panel of 90 and a list of 92.
    SetHeight(h + 2);
}

void TRgnList::Resize()
{
    TRgnContainer::Resize();
    TRgnScrollBar* bar = FScrollBar.get();
    TRgnPanel* panel = FRowPanel.get();
    if (!bar || !panel)
        return;
    bar->SetLeft(Width() - bar->Width() - 2);
    bar->SetTop(2);
    bar->SetHeight(Height() - 4);
    // The row panel still has its old height here.
    bar->SetPageSize(VisibleRows());
    bar->SetMax(Count());
    // The selected item becomes the bottom visible row. With item 9 selected and 6 visible rows,
    // the top is 4, so items 4..9 show. With no selection the top is 0.
    FTopIndex = std::max(0, FItemIndex + 1 - VisibleRows());
    WeakRef<TRgnObject> self(this);
    bar->SetPosition(FTopIndex);
    if (!self)
        return;
    // Rebuilt rows start flush at the top, so the sub-row shift from ScrollBarChanged is dropped.
    FPixelOffset = 0;
    panel->SetWidth(bar->Left() - 2);
    panel->SetHeight(Height() - 2);
    BuildRows();
    RefreshRows();
}

// --- rows ---------------------------------------------------------------------------------------------------

TRgnListGraphicItem* TRgnList::Row(int K) const
{
    if (K < 0 || K >= RowCount())
        return nullptr;
    return FRows[static_cast<std::size_t>(K)].get();
}

void TRgnList::FreeRows() noexcept
{
    // Swapping first leaves FRows empty while the rows are removed. Rows that are already gone are
    // skipped through their weak references.
    std::vector<WeakRef<TRgnListGraphicItem>> rows;
    rows.swap(FRows);
    TRgnPanel* panel = FRowPanel.get();
    for (const auto& r : rows) {
        try {
            if (TRgnListGraphicItem* row = r.get(); row && panel)
                panel->RemoveObject(row); // not a container: freed at once
        } catch (...) {
        }
    }
}

void TRgnList::BuildRows()
{
    FreeRows();
    TRgnPanel* panel = FRowPanel.get();
    if (FItems.empty() || !panel)
        return;
    const int h = ItemHeight();
    // Only the first n items fill the new rows. RefreshRows then re-targets them at FTopIndex.
    const int n = std::min(VisibleRows(), Count());
    for (int k = 0; k < n; ++k) {
        ObjectPtr<TRgnListGraphicItem> row = Make<TRgnListGraphicItem>(panel->Width(), h);
        row->SetFont(Font().Spec());
        row->HighlightFont = Font().Spec();
        // The highlight of a selected row is black at alpha 32.
        row->HighlightColor = ortelan::SetAlpha(0xFF000000, 32);
        row->SetTop(k * row->Height());
        row->SetText(FItems[static_cast<std::size_t>(k)]->Text);
        // The rows are children of this list's row panel: the list outlives every event of them.
        row->OnClick = [this](TRgnObject* Sender) { RowClick(Sender); };
        row->OnMouseWheelDown = [this](TRgnObject*, QPoint) { ScrollBy(kWheelStep); };
        row->OnMouseWheelUp = [this](TRgnObject*, QPoint) { ScrollBy(-kWheelStep); };
        TRgnListGraphicItem* added = row.get();
        panel->AddObject(ObjectPtr<TRgnObject>(std::move(row)));
        // The panel owns each row, and FRows keeps only weak references to them.
        FRows.emplace_back(added);
        added->Paint();
    }
}

void TRgnList::RefreshRows()
{
    if (FRows.empty())
        return;
    // The three-way minimum also covers a panel that has grown since the rows were built.
    const int n = std::min({VisibleRows(), Count(), RowCount()});
    for (int k = 0; k < n; ++k) {
        TRgnListGraphicItem* row = Row(k);
        if (!row)
            continue;
        row->Index = FTopIndex + k;
        const TRgnListItem* item = GetItem(row->Index);
        row->SetText(item ? item->Text : QString());
        // Each row is lifted by FPixelOffset so that, once scrolled, the last row ends flush with
        // the panel's bottom.
        row->SetTop(k * row->Height() - FPixelOffset);
        row->SetSelected(row->Index == FItemIndex);
    }
}

void TRgnList::RowClick(TRgnObject* Row)
{
    auto* row = dynamic_cast<TRgnListGraphicItem*>(Row);
    if (!row)
        return;
    WeakRef<TRgnObject> self(this);
    SetItemIndex(row->Index); // its OnChange may take the list anywhere
    if (self && OnItemClick)
        OnItemClick(this);
}

// --- selection and scrolling ------------------------------------------------------------------------------

void TRgnList::SetItemIndex(int Index)
{
    // An index out of range, or the one already selected, changes nothing and raises no OnChange.
    if (Index < 0 || Index >= Count() || Index == FItemIndex)
        return;
    FItemIndex = Index;
    FTopIndex = std::max(0, Index + 1 - VisibleRows());
    WeakRef<TRgnObject> self(this);
    if (TRgnScrollBar* bar = FScrollBar.get()) {
        bar->StorePageSize(VisibleRows());
        bar->StoreMax(Count());
        bar->SetPosition(FTopIndex);
        if (!self)
            return;
    }
    RefreshRows();
    if (OnChange)
        OnChange(this);
}

void TRgnList::ClearSelection()
{
    // Unlike SetItemIndex, this leaves the bar and top index alone and raises no OnChange.
    FItemIndex = -1;
    RefreshRows();
}

void TRgnList::ScrollBarChanged(TRgnObject* Sender)
{
    (void)Sender;
    TRgnScrollBar* bar = FScrollBar.get();
    TRgnPanel* panel = FRowPanel.get();
    if (!bar || !panel)
        return;
    // The bar's position is cut to a whole item index.
    FTopIndex = static_cast<int>(std::trunc(bar->Position()));
    const int h = ItemHeight();
    const int rest = h > 0 ? panel->Height() % h : 0;
    // A panel 100 high with rows of 18 has rest 10, so the offset is 8 once the list is scrolled.
    // Six rows then span 108 - 8 = 100 and end at the panel's bottom. At the top the first row
    // sits flush instead.
    FPixelOffset = FTopIndex > 0 && rest != 0 ? h - rest : 0;
    RefreshRows();
    panel->Paint();
}

void TRgnList::ScrollBy(int Delta)
{
    TRgnScrollBar* bar = FScrollBar.get();
    if (!bar)
        return;
    int v = FTopIndex + Delta;
    if (v < 0)
        v = 0;
    // The top stops where the last page begins. With 20 items and 6 visible rows, it stops at 14,
    // so 13 + 3 gives 14.
    const int last = RoundHalfEven(bar->Max()) - VisibleRows();
    if (v >= last)
        v = last;
    // FTopIndex is not changed here. The rows move only through the bar.
    bar->SetPosition(v);
}

void TRgnList::ItemsChanged()
{
    TRgnScrollBar* bar = FScrollBar.get();
    if (bar) {
        bar->SetPageSize(VisibleRows());
        bar->SetMax(Count());
    }
    FTopIndex = std::max(0, FItemIndex + 1 - VisibleRows());
    if (bar) {
        WeakRef<TRgnObject> self(this);
        bar->SetPosition(FTopIndex);
        if (!self)
            return;
    }
    // The rows are rebuilt because the item count may now fill more or fewer of them.
    BuildRows();
    RefreshRows();
}

// --- painting and input ------------------------------------------------------------------------------------

void TRgnList::Paint()
{
    TRgnContainer::Paint();
    {
        gfx::Graphics g(*GetBitmap());
        SetUpWidgetGraphics(g);
        // The outline is the list's colour blended with opaque black, around the background in
        // Color.
        DrawRoundRect(g, 0, 0, Width() - 2, Height() - 2, 2, 2, 1.2f, BlendARGB(Color(), 0xFF000000, 50), Color(),
                      false);
    }
    // The children are painted after the frame, so the bar and rows lie over it.
    PaintChildren();
}

void TRgnList::FontChanged()
{
    TRgnContainer::FontChanged();
}

// Row fonts are set only in BuildRows, so a font change reaches the rows at their next rebuild.
void TRgnList::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TRgnContainer::MouseDown(Button, Shift, X, Y);
}

void TRgnList::MouseMove(TShiftState Shift, int X, int Y)
{
    TRgnContainer::MouseMove(Shift, X, Y);
}

void TRgnList::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TRgnContainer::MouseUp(Button, Shift, X, Y);
}

void TRgnList::MouseEnter()
{
    TRgnContainer::MouseEnter();
}

void TRgnList::MouseLeave()
{
    TRgnContainer::MouseLeave();
}

} // namespace ortelan
