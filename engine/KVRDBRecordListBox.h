#pragma once
// The record-list box: a tool bar along the top and a dataset-bound record list below it, the list
// element of every list page and list dialog. Its standard buttons are add, edit, delete and refresh;
// the application wires the first three, refresh reloads the list keeping its selected record.
#include "toolkit/RgnDBRecordList.h"
#include "toolkit/RgnToolBar.h"

namespace ortelan {

class TKVRDBRecordListBox : public TRgnContainer {
public:
    // Indexes of the standard buttons in the tool bar.
    enum : int { btnAdd = 0, btnEdit = 1, btnDelete = 2, btnRefresh = 3 };

    [[nodiscard]] TRgnToolBar* ToolBar() const { return FToolBar.get(); }
    [[nodiscard]] TRgnDBRecordList* List() const { return FList.get(); }

    // The tool bar grows to 32 pixels and gets the add, edit, delete and refresh buttons with their
    // glyphs from the image folder ("Btn/add.png"...); a missing glyph file leaves a button bare.
    void CreateStandardButtons();
    // The refresh button: the list reloads keeping its selected record.
    void RefreshClick(TRgnObject* Sender);

    // No body of its own: the children only.
    void Paint() override;

protected:
    TKVRDBRecordListBox(int AWidth, int AHeight) : TRgnContainer(AWidth, AHeight) {}
    void Init() override;

private:
    WeakRef<TRgnToolBar> FToolBar; // children of the box
    WeakRef<TRgnDBRecordList> FList;
};

} // namespace ortelan
