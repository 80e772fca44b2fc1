#include "toolkit/RgnDBRecordList.h"

#include "toolkit/RgnPaintSetup.h"
#include "toolkit/RgnScreen.h"
#include "toolkit/RgnWindow.h"

#include "platform/data/ADOQuery.h"
#include "platform/graphics/Rounding.h"
#include "platform/system/Dialogs.h"

#include <algorithm>
#include <exception>

namespace ortelan {

namespace {

constexpr ARGB kGridLine = 0xFFE0E0E0;
constexpr ARGB kFocusBar = 0xFFFF8000;
constexpr ARGB kFocusTint = 0x40FF8000;

// A field's text as a cell shows it: without control characters, which have no glyph and would show as
// boxes. A text with pictures keeps one at each picture's place (a question from a Word document); the
// stored text keeps it, the list only leaves it out. Line breaks and tabs stay.
QString CellText(QString S)
{
    S.removeIf([](QChar c) {
        return c.unicode() < 0x20 && c != QLatin1Char('\r') && c != QLatin1Char('\n') && c != QLatin1Char('\t');
    });
    return S;
}

bool IsNumber(const QVariant& V)
{
    switch (V.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Variant equality as the lists compare a field with a wanted value: NULL equals nothing, numbers compare
// by value whatever their type (a text that reads as a number included), texts compare exactly.
bool VariantEquals(const QVariant& A, const QVariant& B)
{
    if (!A.isValid() || A.isNull() || !B.isValid() || B.isNull())
        return false;
    const bool numA = IsNumber(A);
    const bool numB = IsNumber(B);
    if (numA || numB) {
        bool okA = true, okB = true;
        const double a = numA ? A.toDouble() : A.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&okA);
        const double b = numB ? B.toDouble() : B.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&okB);
        return okA && okB && a == b;
    }
    if (A.typeId() == QMetaType::QString || B.typeId() == QMetaType::QString)
        return A.toString() == B.toString();
    return A == B;
}

QString MessageOf(std::exception_ptr E)
{
    try {
        std::rethrow_exception(E);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

} // namespace

// --- TRgnDBRecListColumn --------------------------------------------------------------------------------------

TRgnDBRecListColumn::TRgnDBRecListColumn(QString AFieldName, QString ATitle, int AWidth)
    : FieldName(std::move(AFieldName)), Width(AWidth)
{
    SetTitle(ATitle);
}

// --- TRgnDBRecordItem -----------------------------------------------------------------------------------------

TRgnDBRecordItem::~TRgnDBRecordItem() = default;

void TRgnDBRecordItem::Init()
{
    TRgnInputObject::Init();
    FRecNo = 0;
    FValues.clear();
}

void TRgnDBRecordItem::LoadRecord(int N)
{
    FRecNo = 0;
    TRgnDBRecordList* list = FOwnerList.get();
    TDataSet* ds = list ? list->OpenDataSet() : nullptr;
    if (!ds || N < 1 || ds->RecordCount() < N) {
        if (!FValues.empty()) {
            FValues.clear(); // no record: the row shows nothing rather than what it showed before
            Paint();
        }
        return;
    }
    const int back = ds->RecNo();
    struct Reading {
        int& depth;
        explicit Reading(int& D) : depth(D) { ++depth; }
        ~Reading() { --depth; }
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;
    } reading(list->FReading);
    ds->SetRecNo(N);
    try {
        std::vector<TFieldValue> values;
        values.reserve(list->Columns().size());
        for (const auto& column : list->Columns()) {
            const TField* field = ds->FieldByName(column->FieldName);
            values.push_back({field->IsBlob() ? QString() : CellText(field->AsString())});
        }
        FRecNo = ds->RecNo();
        // A refill may find a row at the record it shows (a wheel notch that only moves the focus
        // refills through the bar's change event): a row that shows the same texts again keeps its
        // picture.
        const bool same = FPaintedRecNo == FRecNo && FPaintedMarked == list->Marked(*this) && GetBitmap() &&
                          values.size() == FValues.size() &&
                          std::equal(values.begin(), values.end(), FValues.begin(),
                                     [](const TFieldValue& a, const TFieldValue& b) { return a.Text == b.Text; });
        FValues = std::move(values);
        if (!same)
            Paint();
    } catch (...) {
        ds->SetRecNo(back);
        throw;
    }
    ds->SetRecNo(back);
}

void TRgnDBRecordItem::Paint()
{
    TRgnInputObject::Paint();
    const int w = Width();
    const int h = Height();
    gfx::Graphics g(*GetBitmap());
    SetUpWidgetGraphics(g);
    const TRgnDBRecordList* list = FOwnerList.get();
    const TRgnPanel* header = list ? list->Header() : nullptr;
    if (header && !FValues.empty()) {
        gfx::DC scratch; // carries the row font
        scratch.SetFont(Font().Spec());
        const ARGB textColour = ColorToARGB(Font().Color(), static_cast<std::uint8_t>(Alpha));
        const auto& labels = header->GetObjects();
        const std::size_t cells = std::min(FValues.size(), labels.size());
        for (std::size_t i = 0; i < cells; ++i) {
            const TRgnObject* label = labels[i].get();
            const int left = label->Left();
            if (i > 0)
                DrawLineEx(g, left - 4, 0, left - 4, h, kGridLine, 1.0f, gfx::LineCap::Flat, gfx::LineCap::Flat,
                           gfx::DashStyle::Solid, gfx::DashCap::Flat);
            DrawTextGraphics(g, scratch, FValues[i].Text, Rect(left, 2, left + label->Width(), h - 2), textColour, 0,
                             gfx::StringFormatFlags::LineLimit, gfx::StringTrimming::EllipsisCharacter,
                             gfx::StringAlignment::Near, gfx::StringAlignment::Center);
        }
    }
    FPaintedMarked = list && list->Marked(*this);
    if (FPaintedMarked) {
        g.FillRectangle(gfx::Brush::Solid(kFocusBar), QRectF(0, 0, 4, h - 1));
        g.FillRectangle(gfx::Brush::Solid(kFocusTint), QRectF(4, 0, w - 4, h - 1));
    }
    DrawLineEx(g, 0, h - 1, w - 1, h - 1, kGridLine, 1.0f, gfx::LineCap::Flat, gfx::LineCap::Flat,
               gfx::DashStyle::Solid, gfx::DashCap::Flat);
    FPaintedRecNo = FRecNo;
}

void TRgnDBRecordItem::DoEnter()
{
    WeakRef<TRgnDBRecordItem> self(this);
    TRgnInputObject::DoEnter();
    if (!self)
        return;
    TRgnDBRecordList* list = FOwnerList.get();
    if (!list)
        return;
    if (TDataSet* ds = list->OpenDataSet(); ds && FRecNo > 0)
        ds->SetRecNo(FRecNo);
    TRgnPanel* area = list->RowsArea();
    const std::vector<TRgnDBRecordItem*> rows = list->Rows();
    if (!area || rows.empty())
        return;
    // A row only partly in view comes fully into it.
    if (this == rows.front() && Top() < 0)
        area->OffsetObjects(0, -Top());
    else if (this == rows.back() && GetBottom() > area->Height())
        area->OffsetObjects(0, area->Height() - GetBottom());
}

void TRgnDBRecordItem::CNKeyDown(TWMKey& Message)
{
    TRgnInputObject::CNKeyDown(Message);
}

void TRgnDBRecordItem::CNKeyUp(TWMKey& Message)
{
    TRgnInputObject::CNKeyUp(Message);
}

void TRgnDBRecordItem::KeyDown(TVirtualKey& Key, TShiftState Shift)
{
    WeakRef<TRgnDBRecordItem> self(this);
    TRgnInputObject::KeyDown(Key, Shift);
    if (!self)
        return;
    if (TRgnDBRecordList* list = FOwnerList.get())
        list->RowKeyDown(*this, Key);
}

void TRgnDBRecordItem::KeyUp(TVirtualKey& Key, TShiftState Shift)
{
    TRgnInputObject::KeyUp(Key, Shift);
}

void TRgnDBRecordItem::KeyPress(QChar& Key)
{
    const int before = FRecNo;
    const WeakRef<TRgnDBRecordList> list = FOwnerList;
    TRgnDBRecordList* owner = list.get();
    if (!owner) {
        TRgnInputObject::KeyPress(Key);
        return;
    }
    owner->Holding([&] {
        TRgnInputObject::KeyPress(Key);
        if (TRgnDBRecordList* l = list.get(); l && Key == QChar(VK_TAB))
            l->KeySelected(before);
    });
}

void TRgnDBRecordItem::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    WeakRef<TRgnDBRecordItem> self(this);
    // The click that follows the press tells the record pressed, else the release does.
    if (TRgnDBRecordList* list = FOwnerList.get())
        list->FPressed = true;
    TRgnInputObject::MouseDown(Button, Shift, X, Y); // a tab stop takes the focus there
    if (!self)
        return;
    if (!Focused())
        SetFocus();
    if (!self)
        return;
    if (TRgnDBRecordList* list = FOwnerList.get()) {
        if (TDataSet* ds = list->OpenDataSet(); ds && FRecNo > 0)
            ds->SetRecNo(FRecNo);
    }
    if (self)
        UpdateSelf();
}

void TRgnDBRecordItem::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const WeakRef<TRgnDBRecordList> list = FOwnerList;
    TRgnInputObject::MouseUp(Button, Shift, X, Y);
    if (TRgnDBRecordList* l = list.get(); l && l->FPressed) {
        l->FPressed = false;
        l->CurrentMaybeChanged();
    }
}

void TRgnDBRecordItem::MouseEnter()
{
    TRgnInputObject::MouseEnter();
}

void TRgnDBRecordItem::MouseLeave()
{
    TRgnInputObject::MouseLeave();
}

bool TRgnDBRecordItem::MouseWheelDown(TShiftState Shift, QPoint MousePos)
{
    (void)Shift;
    (void)MousePos;
    if (TRgnDBRecordList* list = FOwnerList.get())
        list->RowWheel(*this, true);
    return true;
}

bool TRgnDBRecordItem::MouseWheelUp(TShiftState Shift, QPoint MousePos)
{
    (void)Shift;
    (void)MousePos;
    if (TRgnDBRecordList* list = FOwnerList.get())
        list->RowWheel(*this, false);
    return true;
}

void TRgnDBRecordItem::Resize()
{
    TRgnInputObject::Resize();
}

// --- TRgnDBRecordList: creation and binding ------------------------------------------------------------------

TRgnDBRecordList::~TRgnDBRecordList()
{
    if (FDataSource) {
        FDataSource->SetEnabled(false);
        FDataSource.reset();
    }
    FColumns.clear();
}

void TRgnDBRecordList::Init()
{
    TRgnContainer::Init();
    FColumns.clear();
    FColor = 0xFFFFFFFF;
    RowHeight = 24;
    TopRecord = 0;
    FDataSource = std::make_unique<TDataSource>();

    ObjectPtr<TRgnPanel> header = Make<TRgnPanel>(Width() - 2, 28);
    header->SetLeft(1);
    header->SetTop(1);
    header->RoundX = 0;
    header->RoundY = 0;
    header->Font().Reset(TrebuchetFont(10, header->Font().Color()));
    header->SetColor(0xFFE0E0E0);

    ObjectPtr<TRgnPanel> rows = Make<TRgnPanel>(Width() - 10, Height() - header->GetBottom() - 8);
    rows->SetTop(header->GetBottom() - 1);
    rows->SetLeft(1);
    rows->RoundX = 0;
    rows->RoundY = 0;
    rows->SetColor(0xFFFFFFFF);

    ObjectPtr<TRgnScrollBar> vert = Make<TRgnScrollBar>(8, Height() - 10);
    vert->SetTop(1);
    vert->SetLeft(Width() - 9);
    vert->SetVertical(true);
    // The bars are this list's children: the list outlives every change event of theirs.
    vert->OnChange = [this](TRgnObject* Sender) { VertScrolled(Sender); };
    vert->SetMax(0);
    vert->SetPositionEx(false, 0);

    ObjectPtr<TRgnScrollBar> horz = Make<TRgnScrollBar>(Width() - 10, 8);
    horz->SetTop(Height() - 9);
    horz->SetLeft(1);
    horz->SetVertical(false);
    horz->OnChange = [this](TRgnObject* Sender) { HorzScrolled(Sender); };
    horz->SetMax(0);
    horz->SetPositionEx(false, 0);

    FHeader = header.get();
    FRowsArea = rows.get();
    FVertBar = vert.get();
    FHorzBar = horz.get();
    AddObject(ObjectPtr<TRgnObject>(std::move(header)));
    AddObject(ObjectPtr<TRgnObject>(std::move(rows)));
    AddObject(ObjectPtr<TRgnObject>(std::move(vert)));
    AddObject(ObjectPtr<TRgnObject>(std::move(horz)));
}

void TRgnDBRecordList::SetDataSet(TDataSet* DataSet)
{
    FDataSource->SetDataSet(DataSet);
    if (!DataSet)
        return;
    // The handlers hold the list weakly: a dataset that outlives the list calls nothing.
    WeakRef<TRgnDBRecordList> list(this);
    DataSet->AfterOpen = [list](TDataSet* D) {
        if (TRgnDBRecordList* l = list.get())
            l->DataSetAfterOpen(D);
    };
    DataSet->AfterClose = [list](TDataSet* D) {
        if (TRgnDBRecordList* l = list.get())
            l->DataSetAfterClose(D);
    };
    DataSet->AfterScroll = [list](TDataSet* D) {
        if (TRgnDBRecordList* l = list.get())
            l->DataSetAfterScroll(D);
    };
}

TDataSet* TRgnDBRecordList::GetDataSet() const
{
    return FDataSource && FDataSource->Enabled() ? FDataSource->DataSet() : nullptr;
}

TDataSet* TRgnDBRecordList::OpenDataSet() const
{
    TDataSet* ds = GetDataSet();
    return ds && ds->Active() ? ds : nullptr;
}

void TRgnDBRecordList::DataSetAfterOpen(TDataSet* DataSet)
{
    TopRecord = 0;
    FCurrentRecNo = DataSet ? DataSet->RecNo() : 0;
    ++FOpenings;
    FPressed = false;
    BuildHeader();
    FillRows();
    if (TRgnScrollBar* bar = FVertBar.get()) {
        TDataSet* ds = OpenDataSet();
        bar->StoreMax(RecordCountOf(ds));
        bar->StorePageSize(RowCount());
        bar->UpdateThumb();
    }
    CurrentMaybeChanged();
}

void TRgnDBRecordList::DataSetAfterClose(TDataSet* DataSet)
{
    (void)DataSet;
    TopRecord = 0;
    FCurrentRecNo = 0;
    ++FOpenings;
    FPressed = false;
    ReleaseRows();
    CurrentMaybeChanged();
}

void TRgnDBRecordList::DataSetAfterScroll(TDataSet* DataSet)
{
    if (FReading > 0 || !DataSet)
        return;
    FCurrentRecNo = DataSet->RecNo();
    RepaintMarks();
    // Not told here: code that scans the records and comes back (a report, a search) moves the dataset
    // too. The list's own operations tell the record they leave it on when they end.
}

void TRgnDBRecordList::CurrentMaybeChanged()
{
    if (FHolds > 0 || FPressed)
        return;
    if (FToldOpenings == FOpenings && FToldRecNo == FCurrentRecNo)
        return;
    TellCurrent();
}

void TRgnDBRecordList::MarkTold()
{
    FToldOpenings = FOpenings;
    FToldRecNo = FCurrentRecNo;
}

void TRgnDBRecordList::TellCurrent()
{
    MarkTold();
    if (OnCurrentChange)
        OnCurrentChange(this);
}

void TRgnDBRecordList::Holding(const std::function<void()>& Run)
{
    WeakRef<TRgnDBRecordList> self(this);
    ++FHolds;
    try {
        Run();
    } catch (...) {
        if (TRgnDBRecordList* l = self.get()) {
            --l->FHolds;
            try {
                l->CurrentMaybeChanged();
            } catch (...) {
                // The first failure is the one the caller hears of.
            }
        }
        throw;
    }
    if (TRgnDBRecordList* l = self.get()) {
        --l->FHolds;
        l->CurrentMaybeChanged();
    }
}

bool TRgnDBRecordList::Marked(const TRgnDBRecordItem& Row) const
{
    if (Row.Focused())
        return true;
    return Row.FRecNo > 0 && Row.FRecNo == FCurrentRecNo && !FocusedRow();
}

void TRgnDBRecordList::RepaintMarks()
{
    for (TRgnDBRecordItem* row : Rows())
        if (row->FPaintedMarked != Marked(*row))
            row->Paint();
}

void TRgnDBRecordList::Refresh(int Mode)
{
    if (Mode == 0) {
        BuildHeader();
        FillRows();
    } else if (Mode == 1) {
        ReleaseRows();
    }
}

// --- columns and header ----------------------------------------------------------------------------------------

TRgnDBRecListColumn& TRgnDBRecordList::AddColumn(const QString& FieldName, const QString& Title, int Width)
{
    int width = Width;
    if (Width == 0) {
        if (TDataSet* ds = OpenDataSet()) {
            width = 80;
            if (const TField* field = ds->FindField(FieldName)) {
                gfx::DC scratch;
                scratch.SetFont(FRowsArea ? FRowsArea->Font().Spec() : Font().Spec());
                TScanLinedBMP* canvas = FRowsArea ? FRowsArea->GetBitmap() : nullptr;
                gfx::DC& dc = canvas ? canvas->Canvas() : scratch;
                width = RoundHalfEven(TextWidthGP(dc, QStringLiteral("Q"), RgnTextRenderingHint)) * field->DisplayWidth();
            }
        }
    }
    FColumns.push_back(std::make_unique<TRgnDBRecListColumn>(FieldName, Title, width));
    return *FColumns.back();
}

void TRgnDBRecordList::BuildHeader()
{
    TRgnPanel* header = FHeader.get();
    if (!header)
        return;
    header->Clear();
    for (TRgnDBRecordItem* row : Rows())
        row->FPaintedRecNo = -1; // the cells move with the header: every row paints anew
    int x = 4;
    int tallest = 0;
    for (const auto& column : FColumns) {
        ObjectPtr<TRgnLabel> label = Make<TRgnLabel>(column->Width, header->Height());
        label->SetText(column->Title);
        label->SetLineAlignment(1);
        label->Font().Reset(header->Font().Spec());
        label->SetLeft(x);
        label->SetAutoHeight(true); // the height of the wrapped title
        tallest = std::max(tallest, label->Height());
        label->SetAutoHeight(false);
        x += label->Width() + 8;
        header->AddObject(ObjectPtr<TRgnObject>(std::move(label)));
    }
    header->SetWidth(x);
    if (TRgnPanel* area = FRowsArea.get())
        area->SetWidth(x);
    if (TRgnScrollBar* bar = FHorzBar.get()) {
        bar->SetMax(x);
        bar->SetPageSize(Width() - 10);
    }
    SetHeaderHeight(tallest + 8);
    header->Paint();
}

void TRgnDBRecordList::SetHeaderHeight(int H)
{
    TRgnPanel* header = FHeader.get();
    if (!header)
        return;
    for (const auto& label : header->GetObjects())
        label->SetHeight(H);
    header->SetHeight(H);
    if (TRgnPanel* area = FRowsArea.get()) {
        area->SetTop(header->GetBottom() - 1);
        area->SetHeight(Height() - header->GetBottom() - 8);
    }
}

// --- rows ------------------------------------------------------------------------------------------------------

std::vector<TRgnDBRecordItem*> TRgnDBRecordList::Rows() const
{
    std::vector<TRgnDBRecordItem*> rows;
    if (const TRgnPanel* area = FRowsArea.get()) {
        rows.reserve(area->GetObjects().size());
        for (const auto& child : area->GetObjects()) {
            if (auto* row = dynamic_cast<TRgnDBRecordItem*>(child.get()))
                rows.push_back(row);
        }
    }
    return rows;
}

TRgnDBRecordItem* TRgnDBRecordList::FocusedRow() const
{
    const TRgnWindow* window = GetParentWindow();
    auto* row = window ? dynamic_cast<TRgnDBRecordItem*>(window->Focused()) : nullptr;
    return row && row->ParentContainer() == FRowsArea.get() && FRowsArea ? row : nullptr;
}

void TRgnDBRecordList::ReleaseRows()
{
    // Rows are freed at once; the window's link to a focused one clears itself.
    if (TRgnPanel* area = FRowsArea.get())
        area->Clear();
}

void TRgnDBRecordList::FillRows(AreaPaint Area)
{
    TDataSet* ds = OpenDataSet();
    TRgnPanel* area = FRowsArea.get();
    if (!ds || !area)
        return;
    const int count = ds->RecordCount();
    if (area->ObjectCount() == 0) {
        int y = 0;
        int k = 0;
        while (y < area->Height() && count >= TopRecord + k + 1) {
            ObjectPtr<TRgnDBRecordItem> row = Make<TRgnDBRecordItem>(area->Width(), RowHeight);
            row->Font().Reset(Font().Spec());
            row->SetOwnerList(this);
            row->SetTabStop(true);
            // Rows are this list's grandchildren: the list outlives every event of theirs.
            row->OnClick = [this](TRgnObject* Sender) { RowClick(Sender); };
            row->OnDblClick = [this](TRgnObject* Sender) { RowDblClick(Sender); };
            row->OnScrollDown = [this](TRgnObject* Sender) { RowScrolled(Sender); };
            row->OnScrollUp = [this](TRgnObject* Sender) { RowScrolled(Sender); };
            row->LoadRecord(TopRecord + k + 1);
            row->SetTop(y);
            area->AddObject(ObjectPtr<TRgnObject>(std::move(row)));
            y += RowHeight - 1; // neighbouring rows share their border line
            ++k;
        }
    } else {
        int i = 0;
        for (TRgnDBRecordItem* row : Rows())
            row->LoadRecord(TopRecord + ++i);
    }
    if (Area == AreaPaint::Now || !area->GetScreen())
        area->Paint();
    // Shown with the area later, a bar already at the place needs no new picture.
    if (TRgnScrollBar* bar = FVertBar.get(); bar && (Area == AreaPaint::Now || bar->Position() != TopRecord))
        bar->SetPositionEx(false, TopRecord);
}

void TRgnDBRecordList::MoveVertBar()
{
    TRgnScrollBar* bar = FVertBar.get();
    if (!bar)
        return;
    // The bar moves and repaints first, then its change event refills the rows and shows the list with
    // the bar in its new place: one trip to the display instead of two. A bar that FillRows already put
    // there is painted there.
    if (bar->Position() != TopRecord)
        bar->SetPositionEx(false, TopRecord);
    if (bar->OnChange)
        bar->OnChange(bar);
}

void TRgnDBRecordList::ScrollRows()
{
    // The bar's change event (VertScrolled) fills the rows area and shows it: filled here as well, every
    // row would read its record twice.
    const TRgnScrollBar* bar = FVertBar.get();
    if (!bar || !bar->OnChange)
        FillRows(AreaPaint::Now);
    MoveVertBar();
}

void TRgnDBRecordList::FocusRow(TRgnDBRecordItem* Row)
{
    if (!Row)
        return;
    WeakRef<TRgnDBRecordItem> row(Row);
    Row->SetFocus();
    if (TRgnDBRecordItem* r = row.get())
        r->UpdateSelf();
}

// --- scrolling ---------------------------------------------------------------------------------------------------

void TRgnDBRecordList::VertScrolled(TRgnObject* Sender)
{
    (void)Sender;
    if (TRgnScrollBar* bar = FVertBar.get())
        TopRecord = RoundHalfEven(bar->Position());
    FillRows(AreaPaint::Later); // shown below
    if (TRgnDBRecordItem* row = FocusedRow())
        row->DoEnter();
    if (TRgnPanel* area = FRowsArea.get())
        area->UpdateSelf(); // off the screen FillRows painted it
    CurrentMaybeChanged(); // the focused row may show another record now
}

void TRgnDBRecordList::HorzScrolled(TRgnObject* Sender)
{
    (void)Sender;
    TRgnScrollBar* bar = FHorzBar.get();
    if (!bar)
        return;
    const int x = -RoundHalfEven(bar->Position());
    if (TRgnPanel* header = FHeader.get())
        header->SetLeft(x);
    if (TRgnPanel* area = FRowsArea.get()) {
        area->SetLeft(x);
        area->Paint();
    }
    UpdateSelf();
}

void TRgnDBRecordList::KeySelected(int Before)
{
    const TRgnDBRecordItem* row = FocusedRow();
    const int now = row ? row->RecNo() : 0;
    if (now > 0 && now != Before && OnRecordClick) {
        MarkTold();
        OnRecordClick(this, now);
    }
}

void TRgnDBRecordList::RowKeyDown(TRgnDBRecordItem& Row, TVirtualKey Key)
{
    if (Key != VK_UP && Key != VK_DOWN && Key != VK_PRIOR && Key != VK_NEXT)
        return;
    Holding([&] { RowKeyDownHeld(Row, Key); });
}

void TRgnDBRecordList::RowKeyDownHeld(TRgnDBRecordItem& Row, TVirtualKey Key)
{
    const int before = Row.RecNo();
    WeakRef<TRgnDBRecordList> self(this);
    TDataSet* ds = OpenDataSet();
    const std::vector<TRgnDBRecordItem*> rows = Rows();
    const auto at = std::find(rows.begin(), rows.end(), &Row);
    if (!ds || at == rows.end())
        return;
    const int n = static_cast<int>(rows.size());
    const int count = ds->RecordCount();
    const bool first = at == rows.begin();
    const bool last = at + 1 == rows.end();
    switch (Key) {
    case VK_UP:
        if (!first)
            FocusRow(*(at - 1));
        else if (TopRecord > 0) {
            TopRecord -= 1;
            ScrollRows();
        }
        break;
    case VK_DOWN:
        if (!last)
            FocusRow(*(at + 1));
        else if (TopRecord + n < count) {
            TopRecord += 1;
            ScrollRows();
        }
        break;
    case VK_PRIOR:
        if (!first)
            FocusRow(rows.front());
        else if (TopRecord > 0) {
            TopRecord = std::max(0, TopRecord - n);
            ScrollRows();
        }
        break;
    case VK_NEXT:
        if (!last)
            FocusRow(rows.back());
        else if (TopRecord + n < count) {
            TopRecord = std::min(TopRecord + n, count - n);
            ScrollRows();
        }
        break;
    default:
        break;
    }
    // A selection by key is a selection as by a click: the lists that follow this one follow it.
    if (self)
        KeySelected(before);
}

void TRgnDBRecordList::RowWheel(TRgnDBRecordItem& Row, bool Down)
{
    Holding([&] { RowWheelHeld(Row, Down); });
}

void TRgnDBRecordList::RowWheelHeld(TRgnDBRecordItem& Row, bool Down)
{
    TDataSet* ds = OpenDataSet();
    const std::vector<TRgnDBRecordItem*> rows = Rows();
    if (!ds || rows.empty())
        return; // no rows: nothing to focus or scroll
    const int n = static_cast<int>(rows.size());
    const int count = ds->RecordCount();
    const int step = std::max(1, n / 4);
    TRgnDBRecordItem* edge = Down ? rows.back() : rows.front();
    WeakRef<TRgnDBRecordList> self(this);
    WeakRef<TRgnDBRecordItem> row(&Row);
    const auto fire = [&] {
        if (TRgnDBRecordItem* r = row.get()) {
            if (const TNotifyEvent& e = Down ? r->OnScrollDown : r->OnScrollUp)
                e(r);
        }
    };
    if (&Row != edge) {
        // First the focus goes to the edge row; the next notch scrolls.
        edge->SetFocus();
        fire();
        if (self)
            MoveVertBar();
        return;
    }
    if (Down) {
        if (TopRecord + n >= count)
            return;
        TopRecord = std::min(TopRecord + step, count - n);
    } else {
        if (TopRecord <= 0)
            return;
        TopRecord = std::max(0, TopRecord - step);
    }
    // The bar's change event (VertScrolled) fills the rows, enters the focused row and shows the area:
    // filled here as well, every row would read its record twice.
    const TRgnScrollBar* bar = FVertBar.get();
    const bool barFills = bar && bar->OnChange;
    if (barFills)
        MoveVertBar();
    else
        FillRows();
    if (!self)
        return;
    if (TRgnDBRecordItem* focused = FocusedRow()) {
        if (!barFills)
            focused->DoEnter();
    } else if (const std::vector<TRgnDBRecordItem*> now = Rows(); !now.empty()) {
        // Without a focused row the dataset follows the edge row the rows came to.
        (Down ? now.back() : now.front())->DoEnter();
        if (!self)
            return;
        if (TRgnPanel* area = FRowsArea.get(); barFills && area)
            area->UpdateSelf();
    }
    if (!self)
        return;
    if (!barFills)
        MoveVertBar();
    if (self)
        fire();
}

// --- row events -----------------------------------------------------------------------------------------------

void TRgnDBRecordList::RowClick(TRgnObject* Sender)
{
    auto* row = dynamic_cast<TRgnDBRecordItem*>(Sender);
    FPressed = false;
    if (row && OnRecordClick) {
        MarkTold();
        OnRecordClick(this, row->RecNo());
    } else {
        CurrentMaybeChanged();
    }
}

void TRgnDBRecordList::RowDblClick(TRgnObject* Sender)
{
    auto* row = dynamic_cast<TRgnDBRecordItem*>(Sender);
    if (row && OnRecordDblClick)
        OnRecordDblClick(this, row->RecNo());
}

void TRgnDBRecordList::RowScrolled(TRgnObject* Sender)
{
    (void)Sender;
    if (OnRecordScroll) {
        MarkTold();
        OnRecordScroll(this);
    }
}

// --- selection, reloading, finding ----------------------------------------------------------------------------------

int TRgnDBRecordList::GetSelectedRecNo() const
{
    TDataSet* ds = OpenDataSet();
    if (!ds)
        return 0;
    if (const TRgnDBRecordItem* row = FocusedRow())
        return row->RecNo();
    return ds->RecNo();
}

void TRgnDBRecordList::SelectRecord(int RecNo)
{
    Holding([&] { SelectRecordHeld(RecNo); });
}

void TRgnDBRecordList::SelectRecordHeld(int RecNo)
{
    TDataSet* ds = OpenDataSet();
    if (!ds || ds->RecordCount() == 0)
        return;
    const std::vector<TRgnDBRecordItem*> rows = Rows();
    TRgnPanel* area = FRowsArea.get();
    if (rows.empty() || !area)
        return; // no row to focus
    int b = std::min(RecNo, ds->RecordCount());
    if (b <= 0)
        b = 1;
    const int n = static_cast<int>(rows.size());
    WeakRef<TRgnDBRecordList> self(this);
    const auto it = std::find_if(rows.begin(), rows.end(), [b](const TRgnDBRecordItem* r) { return r->RecNo() == b; });
    if (it != rows.end()) {
        WeakRef<TRgnDBRecordItem> row(*it);
        (*it)->SetFocus();
        if (!self)
            return;
        FillRows();
        // The dataset follows the focus; without a window to focus in it is moved here.
        ds->SetRecNo(b);
        if (TRgnDBRecordItem* r = row.get())
            r->UpdateSelf();
    } else if (b > TopRecord) {
        TopRecord = b - n;
        TRgnDBRecordItem* last = rows.back();
        last->SetFocus();
        if (!self)
            return;
        area->OffsetObjects(0, area->Height() - last->GetBottom());
        FillRows();
        area->UpdateSelf();
        ds->SetRecNo(b);
    } else {
        TopRecord = b - 1;
        TRgnDBRecordItem* first = rows.front();
        first->SetFocus();
        if (!self)
            return;
        area->OffsetObjects(0, -first->Top());
        FillRows();
        area->UpdateSelf();
        ds->SetRecNo(b);
    }
    if (self && OnRecordClick) {
        MarkTold();
        OnRecordClick(this, b);
    }
}

void TRgnDBRecordList::Reload(bool KeepSelection)
{
    if (!KeepSelection) {
        FillRows();
        return;
    }
    TDataSet* ds = GetDataSet();
    if (!ds)
        return;
    const int r = GetSelectedRecNo();
    Holding([&] {
        ReopenKeepingRows(*ds);
        if (r >= 0 && ds->Active() && ds->RecordCount() > 0)
            SelectRecord(r);
    });
}

void ReopenKeepingRows(TDataSet& Data)
{
    if (const auto* query = dynamic_cast<const TADOQuery*>(&Data); query && Data.Active()) {
        TADOQuery aside(query->Connection());
        aside.SetParamCheck(query->ParamCheck());
        aside.SetSQL(query->SQL());
        const TParameters& params = query->Parameters;
        for (int i = 0; i < params.Count(); ++i) {
            TParameter& p = aside.Parameters.ParamByName(params[i].Name);
            p.DataType = params[i].DataType;
            p.Value = params[i].Value;
        }
        aside.Open();
    }
    Data.Close();
    Data.Open();
}

int TRgnDBRecordList::FindRecord(const QString& FieldName, const QVariant& Value)
{
    TDataSet* ds = OpenDataSet();
    if (!ds)
        return 0;
    const int back = ds->RecNo();
    // The list's handlers rest during the scan and come back whatever happens.
    auto afterOpen = std::move(ds->AfterOpen);
    auto afterClose = std::move(ds->AfterClose);
    auto afterScroll = std::move(ds->AfterScroll);
    ds->AfterOpen = nullptr;
    ds->AfterClose = nullptr;
    ds->AfterScroll = nullptr;
    int found = 0;
    try {
        const TField* field = ds->FieldByName(FieldName);
        for (ds->First(); !ds->Eof(); ds->Next()) {
            if (VariantEquals(field->Value(), Value)) {
                found = ds->RecNo();
                break;
            }
        }
    } catch (...) {
        found = 0;
        try {
            ShowErrorMessage(MessageOf(std::current_exception()));
        } catch (...) {
        }
    }
    if (ds->Active() && back > 0)
        ds->SetRecNo(back);
    ds->AfterOpen = std::move(afterOpen);
    ds->AfterClose = std::move(afterClose);
    ds->AfterScroll = std::move(afterScroll);
    return found;
}

int TRgnDBRecordList::LocateRecord(const QString& FieldName, const QVariant& Value)
{
    const int found = FindRecord(FieldName, Value);
    if (found > 0)
        SelectRecord(found);
    return found;
}

// --- painting, mouse, resizing ------------------------------------------------------------------------------------

void TRgnDBRecordList::Paint()
{
    TRgnObject::Paint();
    {
        gfx::Graphics g(*GetBitmap());
        SetUpWidgetGraphics(g);
        g.FillRectangle(gfx::Brush::Solid(Color()), QRectF(0, 0, Width() - 1, Height() - 1));
    }
    PaintChildren();
    gfx::Graphics g(*GetBitmap());
    SetUpWidgetGraphics(g);
    g.DrawRectangle(gfx::Pen(BlendARGB(Color(), 0xFF000000, 40), 1.6), QRectF(0, 0, Width() - 1, Height() - 1));
}

void TRgnDBRecordList::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TRgnContainer::MouseDown(Button, Shift, X, Y);
}

void TRgnDBRecordList::MouseEnter()
{
    TRgnContainer::MouseEnter();
}

void TRgnDBRecordList::MouseLeave()
{
    TRgnContainer::MouseLeave();
}

void TRgnDBRecordList::Resize()
{
    TRgnContainer::Resize();
    TRgnPanel* area = FRowsArea.get();
    TRgnPanel* header = FHeader.get();
    if (!area || !header)
        return; // still being made
    area->SetWidth(Width() - 10);
    area->SetHeight(Height() - header->GetBottom() - 8);
    area->Paint();
    if (TRgnScrollBar* bar = FVertBar.get()) {
        bar->SetHeight(Height() - 10);
        bar->SetLeft(Width() - bar->Width() - 1);
        bar->Paint();
    }
    if (TRgnScrollBar* bar = FHorzBar.get()) {
        bar->SetWidth(Width() - 10);
        bar->SetTop(Height() - bar->Height() - 1);
        bar->Paint();
    }
    // The rows are made anew for the new height; a row that had the focus passes it to the row that
    // shows its record, when there is one.
    const TRgnDBRecordItem* focused = FocusedRow();
    const int focusedRecNo = focused ? focused->RecNo() : 0;
    ReleaseRows();
    FillRows();
    if (TRgnScrollBar* bar = FVertBar.get(); bar && OpenDataSet()) {
        bar->StorePageSize(RowCount());
        bar->UpdateThumb();
    }
    if (focusedRecNo > 0) {
        for (TRgnDBRecordItem* row : Rows()) {
            if (row->RecNo() == focusedRecNo) {
                row->SetFocus();
                break;
            }
        }
    }
}

} // namespace ortelan
