#pragma once
// A scrolling list of (ID, Text) items drawn as one row widget per visible line, with a vertical scroll
// bar, a selected index and a change event. It serves as the combo box's drop-down list.
//
// Geometry: rows are ItemHeight high (one line of the list's font); VisibleRows counts a partly
// visible last row. The bar's maximum is the item count, its page the visible rows, its position the
// top index. Once scrolled, the rows move up by PixelOffset so that the last one shows whole.
//
// Ownership: the list owns its items. The row widgets are children of the row panel, which owns them;
// Rows only names them, and BuildRows takes them out of the panel and frees them.
#include "toolkit/RgnListItem.h"
#include "toolkit/RgnPanels.h"
#include "toolkit/RgnScrollBar.h"

#include <memory>
#include <vector>

namespace ortelan {

class TDataSet;

class TRgnList : public TRgnContainer {
public:
    TNotifyEvent OnChange;    // the selection changed through SetItemIndex
    TNotifyEvent OnItemClick; // a row was clicked, after the selection (changed or not) followed it

    // Appends the item (the list owns it from now on) and returns its index. Neither the rows nor the
    // picture change: the owner calls ItemsChanged when it has added what it wants.
    int AddItem(std::unique_ptr<TRgnListItem> Item);
    int AddItem(std::int32_t ID, const QString& Text) { return AddItem(std::make_unique<TRgnListItem>(ID, Text)); }
    [[nodiscard]] int Count() const { return static_cast<int>(FItems.size()); }
    // The item at Index, or nullptr outside 0 .. Count - 1.
    [[nodiscard]] TRgnListItem* GetItem(int Index) const;
    // Frees the items and calls ItemsChanged; ItemIndex keeps its value.
    void Clear();
    // Replaces the items by one per record of DataSet (opened when closed): ID from IdField, Text from
    // TextField; the current record is kept. Dataset errors reach the caller, with the items read so far
    // left in the list. The rows are not rebuilt.
    void LoadFromDataSet(TDataSet& DataSet, const QString& IdField, const QString& TextField);

    // Selected item, -1 for none. An index beyond the items (it survives Clear and reloads) selects no row.
    [[nodiscard]] int ItemIndex() const { return FItemIndex; }
    // Selects Index and scrolls it into view as the last visible row (or to the top within the first
    // page); fires OnChange. Ignored for an index outside the items or equal to ItemIndex.
    void SetItemIndex(int Index);
    // ItemIndex := -1 without scrolling or an event; no row shows as selected.
    void ClearSelection();
    [[nodiscard]] int TopIndex() const { return FTopIndex; }
    [[nodiscard]] int PixelOffset() const { return FPixelOffset; }
    // Brings the bar, the top index and the rows up to date after items were added or removed.
    void ItemsChanged();
    // Sizes the list to show N rows.
    void SetRowCount(int N);
    // Row height in pixels: one line of the list's font, rounded.
    [[nodiscard]] int ItemHeight() const;
    // Rows that fit on the row panel, a partly visible last one included; 0 while rows have no height.
    [[nodiscard]] int VisibleRows() const;
    // Moves the top index by Delta items, kept within the items.
    void ScrollBy(int Delta);

    [[nodiscard]] TRgnScrollBar* ScrollBar() const { return FScrollBar.get(); }
    [[nodiscard]] TRgnPanel* RowPanel() const { return FRowPanel.get(); }
    [[nodiscard]] int RowCount() const { return static_cast<int>(FRows.size()); }
    [[nodiscard]] TRgnListGraphicItem* Row(int K) const;

    void Paint() override;
    void FontChanged() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void Resize() override;

    ~TRgnList() override;

protected:
    using TRgnContainer::TRgnContainer;
    void Init() override;

private:
    void BuildRows();
    void RefreshRows();
    void RowClick(TRgnObject* Row);
    // The bar's OnChange: the top index and the rows follow the bar.
    void ScrollBarChanged(TRgnObject* Sender);
    // Frees every row widget (each taken out of the row panel first); a failing one is skipped.
    void FreeRows() noexcept;

    std::vector<std::unique_ptr<TRgnListItem>> FItems;
    WeakRef<TRgnScrollBar> FScrollBar; // a child of the list
    WeakRef<TRgnPanel> FRowPanel;      // a child of the list
    int FItemIndex = -1;
    int FTopIndex = 0;
    int FPixelOffset = 0;
    std::vector<WeakRef<TRgnListGraphicItem>> FRows; // children of the row panel, first row first
};

} // namespace ortelan
