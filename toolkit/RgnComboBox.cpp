#include "toolkit/RgnComboBox.h"

#include "toolkit/RgnPaintSetup.h"
#include "toolkit/RgnScreen.h"

#include "foundation/FileFuncs.h"

#include <QFileInfo>

namespace ortelan {

namespace {

const QString kEmptyValue = QStringLiteral("[пустое значение]");

// The class library's variant equality of a value with an integer ID: a number, or a text that reads
// as one; Null and anything else equal no ID.
bool SameId(const QVariant& Value, std::int32_t ID)
{
    if (!Value.isValid() || Value.isNull())
        return false;
    bool ok = false;
    const double v = Value.toDouble(&ok);
    return ok && v == static_cast<double>(ID);
}

} // namespace

QString ComboPictureFile(const QString& Name)
{
    if (QFileInfo::exists(Name))
        return Name;
    return ExeFolder() + QLatin1Char('/') + Name;
}

TRgnComboBox::~TRgnComboBox()
{
    // An open drop window is closed first; the list comes back to be freed with the other children.
    try {
        if (TRgnWindow* window = FDropWindow.get()) {
            FDropWindow = nullptr;
            TakeListBack();
            window->Close();
        }
    } catch (...) {
    }
}

void TRgnComboBox::Init()
{
    TRgnContainer::Init();
    const int h = Height();
    const int w = Width();
    FDropDownWidth = 0;
    FColor = 0xFFFFFFFF;

    ObjectPtr<TRgnLabel> label = Make<TRgnLabel>(w - h - 4, h - 4);
    label->SetLeft(2);
    label->SetTop(2);
    label->SetText(QString());
    label->SetFont(Font().Spec());
    // Children of the combo: the combo outlives every click of them.
    label->OnClick = [this](TRgnObject*) { DropDown(); };
    label->SetTrimming(static_cast<int>(gfx::StringTrimming::EllipsisCharacter));
    label->SetAutoHeight(false);
    label->SetTextAsHint(true);
    FLabel = label.get();
    AddObject(ObjectPtr<TRgnObject>(std::move(label)));

    TRgnButton& refresh = AddGlyphButton(w - 2 * h + 8, QStringLiteral("cb_refresh.png"));
    refresh.OnClick = [this](TRgnObject*) {
        if (OnRefresh)
            OnRefresh(this);
    };
    refresh.SetVisible(false);
    FRefreshButton = &refresh;
    FShowRefresh = false;

    TRgnButton& drop = AddGlyphButton(w - h + 3, QStringLiteral("cb_list.png"));
    drop.OnClick = [this](TRgnObject*) { DropDown(); };
    FDropButton = &drop;

    FListOwned = Make<TRgnList>(w, h * 6);
    FList = FListOwned.get();
    DropDownCount = 6;
}

TRgnButton& TRgnComboBox::AddGlyphButton(int ALeft, const QString& GlyphFile)
{
    const int side = Height() - 6;
    TRgnButton& button = Add<TRgnButton>(side, side, 3, 3);
    button.SetTop(3);
    button.SetLeft(ALeft);
    gfx::FontSpec font = Font().Spec();
    font.Size -= 1;
    font.Style |= gfx::FontStyle::Bold;
    font.Color = 0xFFFFFF;
    button.SetFont(font);
    button.SetColor(0xFFC0C0C0);
    button.SetTabStop(false);
    button.SetBorderColor(ortelan::SetAlpha(0xFF000000, 64));
    button.Gradient = false;
    button.HoverColor = 0xFFFF8000;
    // A missing picture leaves the button without a glyph.
    button.LoadGlyph(ComboPictureFile(GlyphFile));
    return button;
}

// --- dropping and choosing ------------------------------------------------------------------------------

void TRgnComboBox::DropDown()
{
    TRgnScreen* screen = GetScreen();
    TRgnList* list = FList.get();
    if (!screen || !list || FDropWindow)
        return;
    TRgnWindow& window = screen->Add<TRgnWindow>(list->Width(), list->Height(), 4, 4, wkNormal);
    window.SetLeft(GetAbsLeft());
    window.SetTop(GetAbsTop() + Height());
    window.SetKind(wkPopup); // the screen closes it when a press lands outside it
    window.SetColor(Color());
    FDropWindow = &window;

    if (FListOwned)
        window.AddObject(ObjectPtr<TRgnObject>(std::move(FListOwned)));
    else
        window.AddObject(list);
    list->SetLeft(0);
    list->SetTop(0);
    if (TRgnLabel* label = FLabel.get())
        list->SetFont(label->Font().Spec());
    WeakRef<TRgnComboBox> self(this);
    list->OnChange = [self](TRgnObject*) {
        if (TRgnComboBox* combo = self.get())
            combo->ListSelect();
    };
    // A click on the item already chosen changes nothing but closes the list, as any choice does.
    list->OnItemClick = [self](TRgnObject*) {
        TRgnComboBox* combo = self.get();
        if (TRgnWindow* window = combo ? combo->FDropWindow.get() : nullptr) {
            combo->TakeListBack();
            window->Close(); // runs DropClosed
        }
    };
    if (list->VisibleRows() != DropDownCount) {
        list->SetRowCount(DropDownCount);
        window.SetHeight(list->Height());
    }
    window.OnClose = [self](TRgnObject*) {
        if (TRgnComboBox* combo = self.get())
            combo->DropClosed();
    };
    list->ItemsChanged();
    screen->UpdateObject(&window);
}

void TRgnComboBox::TakeListBack()
{
    TRgnList* list = FList.get();
    if (!list)
        return;
    if (list->ParentContainer() != this)
        AddObject(list);
    list->SetLeft(0);
    list->SetTop(Height() + 1);
}

void TRgnComboBox::ListSelect()
{
    TRgnWindow* window = FDropWindow.get();
    if (!window)
        return; // a selection made by the application: the list alone changes
    WeakRef<TRgnComboBox> self(this);
    TakeListBack();
    window->Close(); // runs DropClosed
    if (!self)
        return;
    if (TRgnLabel* label = FLabel.get()) {
        label->SetText(GetSelectedText());
        if (TRgnScreen* screen = GetScreen())
            screen->UpdateObject(label);
    }
    if (self && OnChange)
        OnChange(this);
}

void TRgnComboBox::DropClosed()
{
    TakeListBack();
    FDropWindow = nullptr;
}

// --- selecting and reading ----------------------------------------------------------------------------------

void TRgnComboBox::Changed()
{
    Paint();
    if (OnChange)
        OnChange(this);
}

void TRgnComboBox::SetItemIndex(int Index)
{
    TRgnList* list = FList.get();
    if (list && Index >= 0 && Index < list->Count()) {
        list->SetItemIndex(Index);
        if (TRgnLabel* label = FLabel.get())
            label->SetText(list->GetItem(Index)->Text);
    }
    Changed();
}

void TRgnComboBox::SetValue(const QVariant& Value)
{
    TRgnList* list = FList.get();
    if (!list || list->Count() == 0)
        return;
    int found = -1;
    for (int i = 0; i < list->Count() && found < 0; ++i) {
        if (SameId(Value, list->GetItem(i)->ID))
            found = i;
    }
    TRgnLabel* label = FLabel.get();
    if (found >= 0) {
        list->SetItemIndex(found);
        if (label)
            label->SetText(list->GetItem(found)->Text);
    } else {
        list->ClearSelection();
        if (label)
            label->SetText(kEmptyValue);
    }
    Changed();
}

void TRgnComboBox::SelectText(const QString& S)
{
    TRgnList* list = FList.get();
    if (!list || list->Count() == 0)
        return;
    int found = 0;
    for (int i = 0; i < list->Count(); ++i) {
        if (list->GetItem(i)->Text == S) {
            found = i;
            break;
        }
    }
    list->SetItemIndex(found);
    if (TRgnLabel* label = FLabel.get())
        label->SetText(list->GetItem(found)->Text);
    Paint();
}

TRgnListItem* TRgnComboBox::GetSelectedItem() const
{
    const TRgnList* list = FList.get();
    return list ? list->GetItem(list->ItemIndex()) : nullptr;
}

QVariant TRgnComboBox::GetValue() const
{
    const TRgnListItem* item = GetSelectedItem();
    return QVariant(item ? static_cast<int>(item->ID) : 0);
}

QString TRgnComboBox::GetSelectedText() const
{
    const TRgnListItem* item = GetSelectedItem();
    return item ? item->Text : QString();
}

QString TRgnComboBox::GetText() const
{
    const TRgnLabel* label = FLabel.get();
    return label ? label->Text() : QString();
}

void TRgnComboBox::LoadFromDataSet(TDataSet& DataSet, const QString& IdField, const QString& TextField)
{
    if (TRgnList* list = FList.get())
        list->LoadFromDataSet(DataSet, IdField, TextField);
}

void TRgnComboBox::Clear()
{
    if (TRgnList* list = FList.get())
        list->Clear();
}

// --- look ---------------------------------------------------------------------------------------------------

void TRgnComboBox::SetDropDownWidth(int W)
{
    FDropDownWidth = W;
    try {
        if (TRgnList* list = FList.get())
            list->SetWidth(W > 0 ? W : Width());
    } catch (...) {
    }
}

void TRgnComboBox::SetShowRefresh(bool Value)
{
    FShowRefresh = Value;
    if (TRgnButton* refresh = FRefreshButton.get())
        refresh->SetVisible(Value);
    if (TRgnLabel* label = FLabel.get())
        label->SetWidth(Value ? Width() - 2 * Height() : Width() - Height());
    Paint();
    UpdateSelf();
}

void TRgnComboBox::Paint()
{
    TRgnContainer::Paint();
    {
        gfx::Graphics g(*GetBitmap());
        g.SetSmoothingMode(gfx::SmoothingMode::AntiAlias);
        g.SetPageUnit(DefaultPageUnit);
        DrawRoundRect(g, 0, 0, Width() - 1, Height() - 1, 5, 5, 1.6f, BlendARGB(Color(), 0xFF000000, 64), Color(),
                      false);
    }
    PaintChildren();
}

void TRgnComboBox::FontChanged()
{
    TRgnContainer::FontChanged();
    if (TRgnLabel* label = FLabel.get())
        label->SetFont(Font().Spec());
    if (TRgnList* list = FList.get())
        list->SetFont(Font().Spec());
}

void TRgnComboBox::Resize()
{
    TRgnContainer::Resize();
}

} // namespace ortelan
