#pragma once
// The record list: the records of one dataset as a grid under a header of column titles, with a vertical
// bar that pages through the records and a horizontal one that shifts the columns.
//
// Only the visible records have row widgets: the rows are made once for the height of the list and
// refilled as the list scrolls, so a dataset of any size costs one row per visible line. Records are
// addressed by the dataset's 1-based record number; the rows show records TopRecord + 1 onwards.
//
// The list reads the dataset and never changes it. Binding takes over the dataset's AfterOpen,
// AfterClose and AfterScroll events; they hold only a weak link to the list, so a dataset that outlives
// its list calls nothing. The application keeps the dataset alive as long as the list is bound to it.
//
// The focused row is the list's current row: it is the focused widget of the list's window, and the
// dataset follows it. While no row of the list has the focus, the row that shows the dataset's current
// record looks as the focused one does: the lists that follow this one show that record's details.
// Rows are released when the dataset closes and when the list is resized; the window's link to a
// released row clears itself.
#include "toolkit/RgnInput.h"
#include "toolkit/RgnLabel.h"
#include "toolkit/RgnPanels.h"
#include "toolkit/RgnScrollBar.h"

#include "platform/data/DataSource.h"

#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace ortelan {

class TRgnDBRecordList;

// Sender is the list; RecNo the record of the row.
using TRgnRecordEvent = std::function<void(TRgnObject* Sender, int RecNo)>;

class TRgnDBRecListColumn {
public:
    TRgnDBRecListColumn(QString AFieldName, QString ATitle, int AWidth);

    QString FieldName;
    int Width = 0;
    QString Title; // the field name when given empty

    void SetTitle(const QString& S) { Title = S.isEmpty() ? FieldName : S; }
    void SetWidth(int W) { Width = W; }
};

// One value per column: the field's text as the dataset formats it, less its control characters (the
// mark of a picture's place in a question text among them).
struct TFieldValue {
    QString Text;
};

class TRgnDBRecordItem : public TRgnInputObject {
public:
    ~TRgnDBRecordItem() override;

    TNotifyEvent OnScrollDown; // the wheel turned down over the row
    TNotifyEvent OnScrollUp;   // the wheel turned up over the row

    [[nodiscard]] TRgnDBRecordList* OwnerList() const { return FOwnerList.get(); }
    void SetOwnerList(TRgnDBRecordList* List) { FOwnerList = List; }
    // The record shown; 0 when none.
    [[nodiscard]] int RecNo() const { return FRecNo; }
    [[nodiscard]] const std::vector<TFieldValue>& Values() const { return FValues; }
    // Reads record N of the owner's dataset into Values and repaints; the dataset goes back to the
    // record it was on. RecNo stays 0 when there is no such record.
    void LoadRecord(int N);
    void ClearValues() { FValues.clear(); }

    void Paint() override;
    void DoEnter() override;
    void CNKeyDown(TWMKey& Message) override;
    void CNKeyUp(TWMKey& Message) override;
    void KeyDown(TVirtualKey& Key, TShiftState Shift) override;
    void KeyUp(TVirtualKey& Key, TShiftState Shift) override;
    // Tab and Shift+Tab move the focus among the rows, a selection by key like the arrows.
    void KeyPress(QChar& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    bool MouseWheelDown(TShiftState Shift, QPoint MousePos) override;
    bool MouseWheelUp(TShiftState Shift, QPoint MousePos) override;
    void Resize() override;
    // The wheel goes to the focused row wherever the cursor is.
    [[nodiscard]] bool WheelFollowsFocus() const override { return true; }

protected:
    TRgnDBRecordItem(int AWidth, int AHeight) : TRgnInputObject(AWidth, AHeight) {}
    void Init() override;

private:
    friend class TRgnDBRecordList;
    WeakRef<TRgnDBRecordList> FOwnerList;
    std::vector<TFieldValue> FValues;
    int FRecNo = 0;
    int FPaintedRecNo = -1; // the record the picture shows; -1 when it must be painted anew
    bool FPaintedMarked = false; // the picture shows the row as the current one
};

class TRgnDBRecordList : public TRgnContainer {
public:
    ~TRgnDBRecordList() override;

    TRgnRecordEvent OnRecordDblClick; // a row was double-clicked
    // A row was clicked, a key (arrows, pages, Tab) selected another record, or SelectRecord selected
    // one: whatever follows the current record follows it the same way.
    TRgnRecordEvent OnRecordClick;
    TNotifyEvent OnRecordScroll;      // the wheel moved the focus or the rows
    // The record the list draws as current is another one than the list last told of: the dataset was
    // opened (a first show, a reopen for other parameters, a refresh) or closed, a press was released off
    // its row, the bar moved the focused row to another record. Told once a press, key, wheel notch,
    // SelectRecord or Reload has settled; OnRecordClick and OnRecordScroll tell the record they fire for,
    // so this never tells it a second time. A move of the dataset by code (a scan that comes back) is not
    // told. The lists that show the details of this one's current record follow it here, so that what is
    // drawn selected is what they belong to.
    TNotifyEvent OnCurrentChange;

    // Runs Run while the list tells no change of its current record, then tells the one it is on (a
    // reopen followed by a selection tells the selected record only, once). A failure of Run goes on to
    // the caller after the change is told (a list left closed empties the lists that follow it).
    void Holding(const std::function<void()>& Run);

    int TopRecord = 0; // records above the first row
    int RowHeight = 24;

    [[nodiscard]] TDataSource& DataSource() { return *FDataSource; }
    [[nodiscard]] TRgnPanel* Header() const { return FHeader.get(); }
    [[nodiscard]] TRgnPanel* RowsArea() const { return FRowsArea.get(); }
    [[nodiscard]] TRgnScrollBar* VertBar() const { return FVertBar.get(); }
    [[nodiscard]] TRgnScrollBar* HorzBar() const { return FHorzBar.get(); }
    [[nodiscard]] const std::vector<std::unique_ptr<TRgnDBRecListColumn>>& Columns() const { return FColumns; }

    // Binds DataSet (not owned) and takes over its AfterOpen, AfterClose and AfterScroll events.
    void SetDataSet(TDataSet* DataSet);
    [[nodiscard]] TDataSet* GetDataSet() const;
    // Appends a column. Width 0 on an open dataset asks for the field's display width in "Q"s (80 when
    // the field is missing); on a closed one it stays 0. The header is rebuilt at the next open.
    TRgnDBRecListColumn& AddColumn(const QString& FieldName, const QString& Title, int Width);
    // False: the rows re-read their records. True: the dataset is closed and opened again and the
    // record number selected before is selected again. The rows are read aside first
    // (ReopenKeepingRows): when they cannot be read, the failure goes on to the caller and the list
    // keeps showing its rows with their selection, so a later reload selects the same record again.
    void Reload(bool KeepSelection);
    // The number of the first record whose field equals Value, 0 when none does, the dataset is missing
    // or closed, or the scan fails (its message is shown). The dataset stays where it was.
    [[nodiscard]] int FindRecord(const QString& FieldName, const QVariant& Value);
    // FindRecord, then SelectRecord of the record found; nothing is selected when none is found.
    // Returns the record number, 0 when none.
    int LocateRecord(const QString& FieldName, const QVariant& Value);
    // Scrolls to record RecNo (limited to 1 .. record count), focuses its row and fires OnRecordClick.
    // Nothing on a missing, closed or empty dataset, or while the list has no rows.
    void SelectRecord(int RecNo);
    // The focused row's record, else the dataset's current record; 0 when missing or closed.
    [[nodiscard]] int GetSelectedRecNo() const;
    // Used by the next row build.
    void SetRowHeight(int H) { RowHeight = H; }
    // Fires OnCurrentChange now, changed or not: for a list built before the lists that follow it.
    void TellCurrent();

    // --- steps of the operations above ---
    void SetHeaderHeight(int H);
    // Mode 0: BuildHeader, then FillRows; mode 1: the rows are released.
    void Refresh(int Mode);
    // Makes the rows when there are none, else loads them again from TopRecord; the bar follows.
    // The rows area is repainted, unless the caller shows it on the screen right after (AreaPaint::Later).
    enum class AreaPaint { Now, Later };
    void FillRows(AreaPaint Area = AreaPaint::Now);
    void BuildHeader();
    // The rows from top to bottom.
    [[nodiscard]] std::vector<TRgnDBRecordItem*> Rows() const;
    [[nodiscard]] int RowCount() const { return FRowsArea ? FRowsArea->ObjectCount() : 0; }
    // The row that has the focus of its window, or nullptr.
    [[nodiscard]] TRgnDBRecordItem* FocusedRow() const;

    // --- handlers of the dataset, the bars and the rows ---
    void DataSetAfterOpen(TDataSet* DataSet);
    void DataSetAfterClose(TDataSet* DataSet);
    void DataSetAfterScroll(TDataSet* DataSet);
    void VertScrolled(TRgnObject* Sender);
    void HorzScrolled(TRgnObject* Sender);
    void RowClick(TRgnObject* Sender);
    void RowDblClick(TRgnObject* Sender);
    void RowScrolled(TRgnObject* Sender);

    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void Resize() override;

protected:
    TRgnDBRecordList(int AWidth, int AHeight) : TRgnContainer(AWidth, AHeight) {}
    void Init() override;

private:
    friend class TRgnDBRecordItem;
    // The dataset when it is bound and open.
    [[nodiscard]] TDataSet* OpenDataSet() const;
    [[nodiscard]] int RecordCountOf(TDataSet* D) const { return D ? D->RecordCount() : 0; }
    // Releases every row.
    void ReleaseRows();
    // The vertical bar moves to TopRecord and repaints, then its change event runs.
    void MoveVertBar();
    // MoveVertBar, whose change event fills the rows; FillRows first when no change event would.
    void ScrollRows();
    // The row keys and the wheel.
    void RowKeyDown(TRgnDBRecordItem& Row, TVirtualKey Key);
    void RowWheel(TRgnDBRecordItem& Row, bool Down);
    void RowKeyDownHeld(TRgnDBRecordItem& Row, TVirtualKey Key);
    void RowWheelHeld(TRgnDBRecordItem& Row, bool Down);
    void SelectRecordHeld(int RecNo);
    // Moves the focus to Row and shows it (the right-hand column of the key table).
    void FocusRow(TRgnDBRecordItem* Row);
    // After a key: OnRecordClick when the focused row now shows another record than Before.
    void KeySelected(int Before);
    // Row is drawn as the current one: it has the focus, or no row has and it shows the current record.
    [[nodiscard]] bool Marked(const TRgnDBRecordItem& Row) const;
    // Repaints the rows that show another mark than they should.
    void RepaintMarks();
    // OnCurrentChange when the current record is not the one told last, unless a hold or a press is on.
    void CurrentMaybeChanged();
    // The current record counts as told (an OnRecordClick or OnRecordScroll is about to tell it).
    void MarkTold();

    std::unique_ptr<TDataSource> FDataSource;
    std::vector<std::unique_ptr<TRgnDBRecListColumn>> FColumns;
    WeakRef<TRgnPanel> FHeader;
    WeakRef<TRgnPanel> FRowsArea;
    WeakRef<TRgnScrollBar> FVertBar;
    WeakRef<TRgnScrollBar> FHorzBar;
    int FCurrentRecNo = 0; // the dataset's record, as the list last saw it move
    int FReading = 0;      // rows are reading their records: the dataset's moves are not the user's
    int FOpenings = 0;     // counts the dataset's opens and closes: the same number may be another record
    int FToldOpenings = -1; // the record OnCurrentChange or a record event told last
    int FToldRecNo = -1;
    int FHolds = 0;
    bool FPressed = false; // a row was pressed: its click tells the record, else its release does
};

// Closes Data and opens it again. A query's rows are read once aside first: closing the query itself
// would empty whatever shows it before the server had been asked. When they cannot be read (the server
// is gone), Data stays open with the rows it had and the failure goes on to the caller.
void ReopenKeepingRows(TDataSet& Data);

} // namespace ortelan
