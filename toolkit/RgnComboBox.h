#pragma once
// The combo box: a rounded box showing the selected item's text, a button (or a click on the text)
// that drops the list of items below the box in a popup window, and an optional refresh button. It is
// worked with the mouse only: neither it nor its buttons take the keyboard focus.
//
// Value: the ID of the list's selected item, or 0 when nothing is selected (an index beyond the items,
// which survives Clear and reloads, counts as nothing).
//
// Ownership of the list: held by the combo alone until the first drop; while dropped, a child of the
// popup window; afterwards a child of the combo placed just below its area, where it is neither drawn
// nor hit. The popup and the list are named here through WeakRef links only.
#include "toolkit/RgnButtons.h"
#include "toolkit/RgnContainer.h"
#include "toolkit/RgnLabel.h"
#include "toolkit/RgnList.h"
#include "toolkit/RgnWindow.h"

#include <QVariant>

namespace ortelan {

class TRgnComboBox : public TRgnContainer {
public:
    ~TRgnComboBox() override;

    TNotifyEvent OnChange;  // the selection was set (by a choice in the list, SetItemIndex or SetValue)
    TNotifyEvent OnRefresh; // the refresh button was clicked
    int DropDownCount = 0;  // rows shown when dropped; 6 after Init

    [[nodiscard]] TRgnLabel* Label() const { return FLabel.get(); }
    [[nodiscard]] TRgnButton* DropButton() const { return FDropButton.get(); }
    [[nodiscard]] TRgnButton* RefreshButton() const { return FRefreshButton.get(); }
    // The popup window while the list is dropped, else nullptr.
    [[nodiscard]] TRgnWindow* DropWindow() const { return FDropWindow.get(); }
    // The items; the application may add TRgnListItems to it directly.
    [[nodiscard]] TRgnList* List() const { return FList.get(); }

    // Shows the list in a popup window below the combo (on a screen only; nothing while dropped).
    void DropDown();
    // Selects Index when it lies within the items and shows its text; in every case repaints and fires
    // OnChange.
    void SetItemIndex(int Index);
    // Selects the first item whose ID equals Value, or none with the text "[пустое значение]"; repaints
    // and fires OnChange. Nothing at all with an empty list.
    void SetValue(const QVariant& Value);
    // Selects the first item whose text is S (case-sensitive), or the first item; no OnChange.
    void SelectText(const QString& S);
    // The selected item's ID as an integer, or the integer 0.
    [[nodiscard]] QVariant GetValue() const;
    [[nodiscard]] TRgnListItem* GetSelectedItem() const;
    [[nodiscard]] QString GetSelectedText() const;
    // The text the label shows.
    [[nodiscard]] QString GetText() const;
    // The list's loading and clearing; the label and the selection index are left alone.
    void LoadFromDataSet(TDataSet& DataSet, const QString& IdField, const QString& TextField);
    void Clear();

    // Width of the dropped list, 0 for the combo's width.
    [[nodiscard]] int DropDownWidth() const { return FDropDownWidth; }
    void SetDropDownWidth(int W);
    [[nodiscard]] bool ShowRefresh() const { return FShowRefresh; }
    void SetShowRefresh(bool Value);

    void Paint() override;
    void FontChanged() override;
    void Resize() override;

protected:
    using TRgnContainer::TRgnContainer;
    void Init() override;

private:
    // A glyph button of the combo's look at (ALeft, 3).
    TRgnButton& AddGlyphButton(int ALeft, const QString& GlyphFile);
    // The list's OnChange: a choice in the dropped list.
    void ListSelect();
    // The drop window's OnClose, by a choice or by a click outside.
    void DropClosed();
    // Moves the list back into the combo, just below its area.
    void TakeListBack();
    void Changed();

    WeakRef<TRgnLabel> FLabel; // children of the combo
    WeakRef<TRgnButton> FDropButton;
    WeakRef<TRgnButton> FRefreshButton;
    WeakRef<TRgnWindow> FDropWindow;
    ObjectPtr<TRgnList> FListOwned; // the list until its first drop, held by nobody else
    WeakRef<TRgnList> FList;
    int FDropDownWidth = 0;
    bool FShowRefresh = false;
};

// A picture file of the combo box: from the current folder, else from beside the executable.
[[nodiscard]] QString ComboPictureFile(const QString& Name);

} // namespace ortelan
