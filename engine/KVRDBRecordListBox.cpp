#include "engine/KVRDBRecordListBox.h"

#include "engine/KvrUnit.h"

#include "foundation/GDIP_Ext.h"

namespace ortelan {

void TKVRDBRecordListBox::Init()
{
    TRgnContainer::Init();
    ObjectPtr<TRgnToolBar> bar = Make<TRgnToolBar>(Width(), 1);
    bar->SetTop(0);
    bar->Paint();
    ObjectPtr<TRgnDBRecordList> list = Make<TRgnDBRecordList>(Width(), Height() - bar->GetBottom());
    list->SetTop(bar->GetBottom());
    list->Paint();
    FToolBar = bar.get();
    FList = list.get();
    AddObject(ObjectPtr<TRgnObject>(std::move(bar)));
    AddObject(ObjectPtr<TRgnObject>(std::move(list)));
}

void TKVRDBRecordListBox::CreateStandardButtons()
{
    TRgnToolBar* bar = FToolBar.get();
    TRgnDBRecordList* list = FList.get();
    if (!bar || !list)
        return;
    bar->SetHeight(32);
    list->SetHeight(Height() - bar->GetBottom());
    list->SetTop(bar->GetBottom());
    bar->SetButtonSize(28);
    static const char* const kGlyphs[] = {"add.png", "edit.png", "del.png", "refresh.png"};
    const ARGB colour = BlendARGB(0xFF000080, 0xFFC0C0C0, 80);
    const ARGB border = BlendARGB(colour, 0xFF404040, 40);
    std::vector<TRgnButton*> buttons;
    for (int i = 0; i < 4; ++i) {
        ObjectPtr<TRgnButton> b = Make<TRgnButton>(24, 24, 4, 4);
        buttons.push_back(b.get());
        bar->AddButton(std::move(b), true);
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        TRgnButton* b = buttons[i];
        b->SetColor(colour);
        b->SetBorderColor(border);
        b->LoadGlyph(ImgDir + QStringLiteral("Btn/") + QLatin1String(kGlyphs[i]));
    }
    TRgnButton* refresh = buttons[btnRefresh];
    // The buttons are the box's grandchildren: the box outlives every click of theirs.
    refresh->OnClick = [this](TRgnObject* Sender) { RefreshClick(Sender); };
    refresh->SetHint(QStringLiteral("Обновить список"));
}

void TKVRDBRecordListBox::RefreshClick(TRgnObject* Sender)
{
    (void)Sender;
    if (TRgnDBRecordList* list = FList.get())
        list->Reload(true);
}

void TKVRDBRecordListBox::Paint()
{
    TRgnObject::Paint();
    PaintChildren();
}

} // namespace ortelan
