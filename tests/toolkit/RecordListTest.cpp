// The record list on a real query of the test server: columns and texts as the dataset formats them,
// the current record moved by mouse, keys, wheel and bars with the events in their order, selecting,
// finding, reloading, an empty query, and the focus of released rows.
#include "ScreenFixture.h"
#include "WidgetPixels.h"

#include "tests/engine/EngineDb.h"

#include "foundation/GDIP_Ext.h"
#include "platform/graphics/Rounding.h"

namespace ortelan::testing {
namespace {

// 100 records: a number, a Cyrillic name, a decimal, a date and a note that is NULL every tenth record.
const QString kRecords = QStringLiteral(
    "select seq as id, concat('Студент ', seq) as name, seq / 8 as amount, "
    "date_add(date '2024-01-01', interval seq day) as created, "
    "if(seq mod 10 = 0, null, concat('Примечание ', seq)) as note from seq_1_to_100 order by seq");

class RecordList : public ScreenFixture {
protected:
    void SetUp() override
    {
        server = testdb::SharedServer();
        ASSERT_GT(server.port, 0);
        testdb::OpenFresh(server, QStringLiteral("tk_reclist"), conn);
        ASSERT_TRUE(conn && conn->Connected());
        query = std::make_unique<TADOQuery>(conn.get());
        query->SetSQL(kRecords);
        w = &AddWindow(0, 0, 400, 300, wkFixed);
        list = &w->Add<TRgnDBRecordList>(380, 253);
        list->SetLeft(10);
        list->SetTop(10);
        list->SetDataSet(query.get());
        list->AddColumn(QStringLiteral("id"), QString(), 40);
        list->AddColumn(QStringLiteral("name"), QStringLiteral("Фамилия"), 120);
        list->AddColumn(QStringLiteral("amount"), QStringLiteral("Сумма"), 60);
        list->AddColumn(QStringLiteral("created"), QStringLiteral("Дата"), 80);
        list->AddColumn(QStringLiteral("note"), QStringLiteral("Примечание"), 0);
        list->OnRecordClick = [this](TRgnObject* s, int r) { Log(s, "click", r); };
        list->OnRecordDblClick = [this](TRgnObject* s, int r) { Log(s, "dblclick", r); };
        list->OnRecordScroll = [this](TRgnObject* s) { Log(s, "scroll", 0); };
    }
    void TearDown() override
    {
        screen.reset(); // the list goes before the query it is bound to
        query.reset();
    }
    void Open()
    {
        query->Open();
        screen->UpdateObject(list);
    }
    // Events as "click:5@5": the event, its record number and the dataset's record at that moment.
    void Log(TRgnObject* Sender, const char* Event, int RecNo)
    {
        EXPECT_EQ(Sender, list);
        events.push_back(std::string(Event) + (RecNo ? ":" + std::to_string(RecNo) : "") + "@" +
                         std::to_string(query->RecNo()));
    }
    std::vector<std::string> TakeEvents() { return std::exchange(events, {}); }
    [[nodiscard]] TRgnDBRecordItem* Row(int I) const { return list->Rows().at(static_cast<std::size_t>(I)); }
    [[nodiscard]] int FocusedIndex() const
    {
        const auto rows = list->Rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == w->Focused())
                return static_cast<int>(i);
        return -1;
    }
    [[nodiscard]] QPoint CentreOf(const TRgnObject& O) const
    {
        return QPoint(O.GetAbsLeft() + 30, O.GetAbsTop() + O.Height() / 2);
    }
    void WheelOver(const TRgnObject& O, bool Down)
    {
        const QPoint p = CentreOf(O);
        if (Down)
            screen->MouseWheelDown(0, TPoint{p.x(), p.y()});
        else
            screen->MouseWheelUp(0, TPoint{p.x(), p.y()});
    }
    // The first record each row shows, top to bottom.
    [[nodiscard]] std::vector<int> RecNos() const
    {
        std::vector<int> r;
        for (TRgnDBRecordItem* row : list->Rows())
            r.push_back(row->RecNo());
        return r;
    }

    testdb::Server server;
    std::unique_ptr<TADOConnection> conn;
    std::unique_ptr<TADOQuery> query;
    TRgnWindow* w = nullptr;
    TRgnDBRecordList* list = nullptr;
    std::vector<std::string> events;
};

TEST_F(RecordList, ColumnsAndTextsAreTheDatasetsOwn)
{
    EXPECT_EQ(list->RowCount(), 0); // nothing before the open
    Open();
    // Ten rows for the area's height: only the visible records have widgets.
    ASSERT_EQ(list->RowCount(), 10);
    EXPECT_EQ(RecNos(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(list->VertBar()->Max(), 100);
    EXPECT_EQ(list->VertBar()->PageSize(), 10);

    // Titles (the field name for an empty one) at 4, then each label's width + 8 further on; the width
    // 0 asked for on a closed query stays 0.
    const auto& labels = list->Header()->GetObjects();
    ASSERT_EQ(labels.size(), 5u);
    const char* titles[] = {"id", "Фамилия", "Сумма", "Дата", "Примечание"};
    const int lefts[] = {4, 52, 180, 248, 336};
    for (int i = 0; i < 5; ++i) {
        const auto* label = dynamic_cast<const TRgnLabel*>(labels[static_cast<std::size_t>(i)].get());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Text(), QString::fromUtf8(titles[i]));
        EXPECT_EQ(label->Left(), lefts[i]);
    }
    EXPECT_EQ(labels[4]->Width(), 0);
    EXPECT_EQ(list->Header()->Width(), 344);
    EXPECT_EQ(list->HorzBar()->Max(), 344);

    struct Case { int row; const char* texts[5]; };
    const Case cases[] = {
        {0, {"1", "Студент 1", "0,125", "02.01.2024", "Примечание 1"}},
        {3, {"4", "Студент 4", "0,5", "05.01.2024", "Примечание 4"}},
        {7, {"8", "Студент 8", "1", "09.01.2024", "Примечание 8"}},
        {9, {"10", "Студент 10", "1,25", "11.01.2024", ""}}, // NULL shows empty
    };
    for (const Case& c : cases) {
        const auto& values = Row(c.row)->Values();
        ASSERT_EQ(values.size(), 5u);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(values[static_cast<std::size_t>(i)].Text, QString::fromUtf8(c.texts[i])) << c.row << "/" << i;
    }
    // The dataset stays on its first record while the rows read theirs.
    EXPECT_EQ(query->RecNo(), 1);
}

TEST_F(RecordList, AutomaticWidthOnAnOpenQueryAndWrappedTitles)
{
    Open();
    const TRgnDBRecListColumn& known = list->AddColumn(QStringLiteral("name"), QString(), 0);
    const TRgnDBRecListColumn& missing = list->AddColumn(QStringLiteral("nothing"), QString(), 0);
    const int q = RoundHalfEven(TextWidthGP(list->RowsArea()->GetBitmap()->Canvas(), QStringLiteral("Q"),
                                            RgnTextRenderingHint));
    EXPECT_EQ(known.Width, q * query->FieldByName(QStringLiteral("name"))->DisplayWidth());
    EXPECT_EQ(missing.Width, 80);
    EXPECT_EQ(known.Title, QStringLiteral("name"));

    // A column naming a missing field: the error reaches the one who opens the query.
    query->Close();
    EXPECT_THROW(query->Open(), EDatabaseError);
    EXPECT_EQ(list->RowCount(), 0);
}

TEST_F(RecordList, LongTitlesWrapAndTheHeaderGrows)
{
    Open();
    const int oneLine = list->Header()->Height();
    ASSERT_EQ(list->RowsArea()->Top(), list->Header()->GetBottom() - 1);
    // A title longer than its column wraps: the header grows to the tallest title plus 8.
    list->AddColumn(QStringLiteral("id"), QStringLiteral("Очень длинный заголовок столбца"), 40);
    query->Close();
    query->Open();
    EXPECT_GT(list->Header()->Height(), oneLine);
    for (const auto& label : list->Header()->GetObjects())
        EXPECT_EQ(label->Height(), list->Header()->Height());
    EXPECT_EQ(list->RowsArea()->Top(), list->Header()->GetBottom() - 1);
    EXPECT_EQ(list->RowsArea()->Height(), list->Height() - list->Header()->GetBottom() - 8);
    EXPECT_LT(list->RowCount(), 10);
}

TEST_F(RecordList, ClicksAndDoubleClicksMoveTheCurrentRecordFirst)
{
    Open();
    ClickRow(*Row(2));
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"click:3@3"}));
    EXPECT_EQ(FocusedIndex(), 2);
    EXPECT_EQ(list->GetSelectedRecNo(), 3);
    const QPoint p = CentreOf(*Row(4));
    DoubleClickAt(p.x(), p.y());
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"click:5@5", "dblclick:5@5"}));
    EXPECT_EQ(query->RecNo(), 5);
    // The focused row shows the orange bar at its left edge.
    EXPECT_TRUE(PixelNear(*Row(4)->GetBitmap(), 1, 10, 0xFFFF8000));
    EXPECT_FALSE(PixelNear(*Row(2)->GetBitmap(), 1, 10, 0xFFFF8000));
}

TEST_F(RecordList, KeysMoveTheFocusAndScrollAtTheEdges)
{
    Open();
    ClickRow(*Row(0));
    TakeEvents();
    // A key that selects another record fires the click event, as a click on its row would.
    struct Step { TVirtualKey key; int top; int focused; int recNo; bool clicks; };
    const Step steps[] = {
        {VK_UP, 0, 0, 1, false},     // first row at the top: nothing
        {VK_DOWN, 0, 1, 2, true},
        {VK_NEXT, 0, 9, 10, true},   // elsewhere: to the last row
        {VK_DOWN, 1, 9, 11, true},   // on the last row: one record on
        {VK_NEXT, 11, 9, 21, true},  // on the last row: a page on
        {VK_HOME, 11, 9, 21, false}, // other keys do nothing
        {VK_END, 11, 9, 21, false},
        {VK_PRIOR, 11, 0, 12, true}, // elsewhere: to the first row
        {VK_UP, 10, 0, 11, true},    // on the first row: one record back
        {VK_PRIOR, 0, 0, 1, true},   // on the first row: a page back
        {VK_PRIOR, 0, 0, 1, false},
    };
    for (const Step& s : steps) {
        Key(s.key);
        EXPECT_EQ(list->TopRecord, s.top) << s.key;
        EXPECT_EQ(FocusedIndex(), s.focused) << s.key;
        EXPECT_EQ(query->RecNo(), s.recNo) << s.key;
        EXPECT_EQ(list->GetSelectedRecNo(), s.recNo) << s.key;
        EXPECT_EQ(list->VertBar()->Position(), s.top) << s.key;
        const std::string click = "click:" + std::to_string(s.recNo) + "@" + std::to_string(s.recNo);
        EXPECT_EQ(TakeEvents(), s.clicks ? std::vector<std::string>{click} : std::vector<std::string>{}) << s.key;
    }
    // Tab moves among the rows as the arrows do, and so does Shift+Tab, wrapping.
    Key(VK_TAB, 0, QChar(VK_TAB));
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"click:2@2"}));
    Key(VK_TAB, ssShift, QChar(VK_TAB));
    Key(VK_TAB, ssShift, QChar(VK_TAB));
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"click:1@1", "click:10@10"}));

    // Page Down on the last row at 85 of 100 stops at 90; Down at the end does nothing.
    list->SelectRecord(95);
    ASSERT_EQ(list->TopRecord, 85);
    ASSERT_EQ(FocusedIndex(), 9);
    Key(VK_NEXT);
    EXPECT_EQ(list->TopRecord, 90);
    EXPECT_EQ(query->RecNo(), 100);
    Key(VK_DOWN);
    EXPECT_EQ(list->TopRecord, 90);
    EXPECT_EQ(query->RecNo(), 100);
    EXPECT_EQ(RecNos().back(), 100);
}

// A scroll by key reads each record it shows once: every row moves the dataset to its record and back,
// and the focused row once more to its record.
TEST_F(RecordList, AScrollByKeyReadsEachShownRecordOnce)
{
    Open();
    ClickRow(*Row(9));
    int moves = 0;
    auto listens = query->AfterScroll;
    query->AfterScroll = [&](TDataSet* D) {
        ++moves;
        if (listens)
            listens(D);
    };
    struct Step { TVirtualKey key; int top; int recNo; };
    const Step steps[] = {
        {VK_DOWN, 1, 11},
        {VK_NEXT, 11, 21},
        {VK_PRIOR, 11, 12}, // to the first row: no scroll, only the focus moves
        {VK_UP, 10, 11},
        {VK_PRIOR, 0, 1},
    };
    for (const Step& s : steps) {
        moves = 0;
        Key(s.key);
        const int rows = list->RowCount();
        EXPECT_EQ(list->TopRecord, s.top) << s.key;
        EXPECT_EQ(query->RecNo(), s.recNo) << s.key;
        std::vector<int> shown;
        for (int k = 1; k <= rows; ++k)
            shown.push_back(s.top + k);
        EXPECT_EQ(RecNos(), shown) << s.key;
        EXPECT_LE(moves, 2 * rows + 1) << s.key;
    }
}

TEST_F(RecordList, WheelMovesTheFocusThenScrollsByAQuarterPage)
{
    Open();
    WheelOver(*Row(4), true);
    EXPECT_EQ(FocusedIndex(), 9);
    EXPECT_EQ(list->TopRecord, 0);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"scroll@10"}));
    // The focused row takes the wheel wherever the cursor is.
    WheelOver(*list->Header(), true);
    EXPECT_EQ(list->TopRecord, 2);
    EXPECT_EQ(query->RecNo(), 12);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"scroll@12"}));
    list->SelectRecord(100);
    TakeEvents();
    ASSERT_EQ(list->TopRecord, 90);
    WheelOver(*Row(0), true);
    EXPECT_EQ(list->TopRecord, 90);
    EXPECT_TRUE(TakeEvents().empty());
    // Up: to the first row, then back by 2 a notch.
    WheelOver(*Row(0), false);
    EXPECT_EQ(FocusedIndex(), 0);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"scroll@91"}));
    WheelOver(*Row(0), false);
    EXPECT_EQ(list->TopRecord, 88);
    EXPECT_EQ(query->RecNo(), 89);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"scroll@89"}));
    // At the top the wheel up does nothing and fires nothing.
    list->SelectRecord(1);
    TakeEvents();
    WheelOver(*Row(0), false);
    EXPECT_EQ(list->TopRecord, 0);
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(RecordList, BarsScrollTheRowsAndShiftTheColumns)
{
    list->AddColumn(QStringLiteral("name"), QStringLiteral("Ещё раз"), 300); // wider than the list
    Open();
    EXPECT_EQ(list->HorzBar()->Max(), 344 + 308);
    EXPECT_EQ(list->HorzBar()->PageSize(), 370);
    ClickRow(*Row(3));
    TakeEvents();
    list->VertBar()->SetPosition(30);
    EXPECT_EQ(list->TopRecord, 30);
    EXPECT_EQ(RecNos().front(), 31);
    EXPECT_EQ(query->RecNo(), 34); // the dataset follows the focused row
    list->HorzBar()->SetPosition(50);
    EXPECT_EQ(list->Header()->Left(), -50);
    EXPECT_EQ(list->RowsArea()->Left(), -50);
}

TEST_F(RecordList, SelectRecordScrollsFocusesAndClicks)
{
    Open();
    struct Case { int asked; int selected; int top; int focused; };
    const Case cases[] = {
        {0, 1, 0, 0},      // limited to 1
        {5, 5, 0, 4},      // on a row already
        {57, 57, 47, 9},   // below: the last row
        {50, 50, 47, 2},   // on a row
        {10, 10, 9, 0},    // above: the first row
        {500, 100, 90, 9}, // limited to the record count
    };
    for (const Case& c : cases) {
        list->SelectRecord(c.asked);
        EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"click:" + std::to_string(c.selected) + "@" +
                                                         std::to_string(c.selected)}))
            << c.asked;
        EXPECT_EQ(list->TopRecord, c.top) << c.asked;
        EXPECT_EQ(FocusedIndex(), c.focused) << c.asked;
        EXPECT_EQ(list->GetSelectedRecNo(), c.selected) << c.asked;
        // The focused row lies wholly inside the area.
        const TRgnDBRecordItem* row = Row(c.focused);
        EXPECT_GE(row->Top(), 0) << c.asked;
        EXPECT_LE(row->GetBottom(), list->RowsArea()->Height()) << c.asked;
    }
}

TEST_F(RecordList, ReloadKeepsTheSelectedRecordNumberAndTheFocus)
{
    Open();
    list->SelectRecord(57);
    TakeEvents();
    list->Reload(true);
    EXPECT_EQ(list->GetSelectedRecNo(), 57);
    EXPECT_EQ(RecNos().back(), 57); // now the last visible row
    EXPECT_EQ(FocusedIndex(), 9);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"click:57@57"}));
    // The focused row is a live row of the list: keys go on from it.
    Key(VK_UP);
    EXPECT_EQ(query->RecNo(), 56);
    // A reload without keeping re-reads the rows in place.
    list->Reload(false);
    EXPECT_EQ(FocusedIndex(), 8);
    EXPECT_EQ(list->GetSelectedRecNo(), 56);
    TakeEvents();

    // Rows that cannot be read: the failure goes to the caller, and the list keeps showing its rows on
    // the same record, so the next reload that succeeds selects it again.
    const std::vector<int> shownBefore = RecNos();
    query->SetSQL(QStringLiteral("select id from no_such_table"));
    EXPECT_THROW(list->Reload(true), EDatabaseError);
    EXPECT_TRUE(query->Active());
    EXPECT_EQ(RecNos(), shownBefore);
    EXPECT_EQ(FocusedIndex(), 8);
    EXPECT_EQ(list->GetSelectedRecNo(), 56);
    EXPECT_TRUE(TakeEvents().empty());
    query->SetSQL(kRecords);
    list->Reload(true);
    EXPECT_EQ(list->GetSelectedRecNo(), 56);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"click:56@56"}));
}

TEST_F(RecordList, FindRecordGivesZeroWhenNothingMatches)
{
    Open();
    list->SelectRecord(7);
    TakeEvents();
    struct Case { const char* field; QVariant value; int expected; };
    const Case cases[] = {
        {"id", QVariant(42), 42},
        {"ID", QVariant(QStringLiteral("43")), 43},
        {"name", QVariant(QStringLiteral("Студент 64")), 64},
        {"amount", QVariant(1.5), 12},
        {"name", QVariant(QStringLiteral("студент 64")), 0}, // texts compare exactly
        {"id", QVariant(1000), 0},
        {"note", QVariant(), 0}, // NULL equals nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list->FindRecord(QString::fromLatin1(c.field), c.value), c.expected) << c.field;
        EXPECT_EQ(query->RecNo(), 7) << c.field; // back where it was
    }
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_TRUE(dialogs.calls.empty());

    // A missing field: its message in a box, and 0.
    EXPECT_EQ(list->FindRecord(QStringLiteral("nothing"), QVariant(1)), 0);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(dialogs.calls[0].caption, "Ошибка");
    EXPECT_TRUE(dialogs.calls[0].text.contains(QStringLiteral("nothing")));
    EXPECT_EQ(query->RecNo(), 7);

    // Locating selects only what was found.
    EXPECT_EQ(list->LocateRecord(QStringLiteral("id"), QVariant(1000)), 0);
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_EQ(list->GetSelectedRecNo(), 7);
    EXPECT_EQ(list->LocateRecord(QStringLiteral("id"), QVariant(30)), 30);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"click:30@30"}));

    // The list's handlers are back: closing still releases the rows.
    query->Close();
    EXPECT_EQ(list->RowCount(), 0);
    EXPECT_EQ(list->FindRecord(QStringLiteral("id"), QVariant(1)), 0);
}

TEST_F(RecordList, EmptyQueryShowsNoRowsAndIgnoresInput)
{
    query->SetSQL(QStringLiteral("select seq as id, concat('x', seq) as name, seq / 8 as amount, "
                                 "curdate() as created, null as note from seq_1_to_100 where seq > 1000"));
    Open();
    EXPECT_EQ(list->RowCount(), 0);
    EXPECT_EQ(list->Header()->ObjectCount(), 5); // the header still shows
    EXPECT_EQ(list->VertBar()->Max(), 0);
    list->SelectRecord(1);
    list->SelectRecord(0);
    EXPECT_EQ(list->FindRecord(QStringLiteral("id"), QVariant(1)), 0);
    EXPECT_EQ(list->LocateRecord(QStringLiteral("id"), QVariant(1)), 0);
    EXPECT_EQ(list->GetSelectedRecNo(), 0);
    const QPoint inside = CentreOf(*list->RowsArea());
    ClickAt(inside.x(), inside.y());
    screen->MouseWheelDown(0, TPoint{inside.x(), inside.y()});
    screen->MouseWheelUp(0, TPoint{inside.x(), inside.y()});
    Key(VK_DOWN);
    Key(VK_NEXT);
    list->Reload(true);
    list->Reload(false);
    EXPECT_EQ(w->Focused(), nullptr);
    EXPECT_EQ(list->RowCount(), 0);
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(RecordList, ReleasedRowsLeaveTheWindowsFocus)
{
    Open();
    ClickRow(*Row(3));
    ASSERT_NE(w->Focused(), nullptr);
    // Closing releases the rows: the window no longer names one, and keys reach nobody.
    query->Close();
    EXPECT_EQ(list->RowCount(), 0);
    EXPECT_EQ(w->Focused(), nullptr);
    Key(VK_DOWN);
    EXPECT_EQ(list->GetSelectedRecNo(), 0);

    // A resize makes new rows and passes the focus to the one that shows the focused record.
    Open();
    list->SelectRecord(8);
    list->SetHeight(200);
    EXPECT_LT(list->RowCount(), 10);
    EXPECT_EQ(list->GetSelectedRecNo(), 8);
    ASSERT_NE(w->Focused(), nullptr);
    EXPECT_EQ(w->Focused()->ParentContainer(), list->RowsArea());
    EXPECT_EQ(list->VertBar()->PageSize(), list->RowCount());
    // The focused record out of view after a resize: nobody has the focus, nothing breaks.
    ASSERT_EQ(list->TopRecord, 0);
    list->SetHeight(150);
    EXPECT_LT(RecNos().back(), 8);
    EXPECT_EQ(w->Focused(), nullptr);
    Key(VK_DOWN);
    EXPECT_EQ(w->Focused(), nullptr);

    // A container taken out of the window takes the focus inside it along.
    TRgnPanel& panel = w->Add<TRgnPanel>(100, 40);
    panel.SetTop(260);
    TRgnButton& b = AddButton(panel, 5, 5, 40, 20);
    b.SetFocus();
    ASSERT_EQ(w->Focused(), &b);
    w->RemoveObject(&panel);
    EXPECT_EQ(w->Focused(), nullptr);
    Passes(3);
}

TEST_F(RecordList, TheListAndItsDatasetMayGoInEitherOrder)
{
    Open();
    ClickRow(*Row(1));
    // The list goes first: the dataset's events reach nobody afterwards.
    w->RemoveObject(list);
    Passes(3);
    query->Close();
    query->Open();
    EXPECT_EQ(query->RecordCount(), 100);
    // A list whose dataset goes first.
    TRgnDBRecordList& other = w->Add<TRgnDBRecordList>(300, 200);
    auto second = std::make_unique<TADOQuery>(conn.get());
    second->SetSQL(kRecords);
    other.SetDataSet(second.get());
    other.AddColumn(QStringLiteral("id"), QString(), 40);
    second->Open();
    EXPECT_GT(other.RowCount(), 0);
    second.reset();
    w->RemoveObject(&other);
    Passes(3);
}

// A wheel notch that scrolls reads each record it shows once: every row moves the dataset to its record
// and back, and the dataset once more to its new record - the focused row's, else the edge row's the
// rows came to. A notch that only moves the focus to the edge row enters it and reads the rows once.
TEST_F(RecordList, AScrollByWheelReadsEachShownRecordOnce)
{
    Open();
    int moves = 0;
    auto listens = query->AfterScroll;
    query->AfterScroll = [&](TDataSet* D) {
        ++moves;
        if (listens)
            listens(D);
    };
    struct Step {
        int row; // the row under the cursor; -1 for a click on row 9 before the notches that follow
        bool down;
        int top;
        int recNo;
        int focused; // -1: no row has the focus
        int enters;  // the dataset's moves beside the rows' reads
    };
    const Step steps[] = {
        {9, true, 2, 12, -1, 1}, // no focused row: the bottom row's record
        {9, true, 4, 14, -1, 1},
        {0, false, 2, 3, -1, 1}, // up: the top row's record
        {-1, false, 2, 12, 9, 0},
        {9, true, 4, 14, 9, 1},
        {9, true, 6, 16, 9, 1},
        {9, false, 6, 7, 0, 2}, // up from the bottom row: only the focus moves to the top row
        {0, false, 4, 5, 0, 1},
        {0, false, 2, 3, 0, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << "row " << s.row << (s.down ? " down" : " up") << " to " << s.top);
        if (s.row < 0) {
            ClickRow(*Row(9));
        } else {
            moves = 0;
            WheelOver(*Row(s.row), s.down);
            CheckDrawn();
            EXPECT_LE(moves, 2 * list->RowCount() + s.enters);
        }
        EXPECT_EQ(list->TopRecord, s.top);
        EXPECT_EQ(query->RecNo(), s.recNo);
        EXPECT_EQ(FocusedIndex(), s.focused);
        std::vector<int> shown;
        for (int k = 1; k <= list->RowCount(); ++k)
            shown.push_back(s.top + k);
        EXPECT_EQ(RecNos(), shown);
    }
}

// Whatever changes the record the list draws as current, the lists that follow it hear of it once: a
// click, a key, the wheel and SelectRecord tell it through their own events, and OnCurrentChange tells
// the rest (an open, a close, a reopen that comes back empty, a press released off its row) once the
// change has settled.
TEST_F(RecordList, AChangeOfTheCurrentRecordIsToldOnce)
{
    list->OnCurrentChange = [this](TRgnObject* s) { Log(s, "current", 0); };
    using Events = std::vector<std::string>;
    Open();
    EXPECT_EQ(TakeEvents(), Events{"current@1"});
    ClickRow(*Row(3));
    EXPECT_EQ(TakeEvents(), Events{"click:4@4"});
    ClickRow(*Row(3)); // the same row again: its click, nothing else
    EXPECT_EQ(TakeEvents(), Events{"click:4@4"});
    Key(VK_DOWN);
    EXPECT_EQ(TakeEvents(), Events{"click:5@5"});
    WheelOver(*Row(4), true);
    EXPECT_EQ(TakeEvents(), Events{"scroll@10"});
    list->SelectRecord(57);
    EXPECT_EQ(TakeEvents(), Events{"click:57@57"});
    list->Reload(true);
    EXPECT_EQ(TakeEvents(), Events{"click:57@57"});

    // A press released off its row gives no click: the release tells the record pressed.
    const QPoint row = CentreOf(*Row(2));
    Press(row.x(), row.y());
    EXPECT_TRUE(TakeEvents().empty());
    Release(395, 295);
    EXPECT_EQ(TakeEvents(), Events{"current@" + std::to_string(list->Rows()[2]->RecNo())});

    // Closed, opened: each told.
    query->Close();
    EXPECT_EQ(TakeEvents(), Events{"current@0"});
    Open();
    EXPECT_EQ(TakeEvents(), Events{"current@1"});

    // A reopen held until its selection tells the selected record once; one that comes back empty tells
    // that there is none.
    list->Holding([&] {
        query->Close();
        query->Open();
        list->SelectRecord(20);
    });
    EXPECT_EQ(TakeEvents(), Events{"click:20@20"});
    query->Close();
    TakeEvents();
    query->SetSQL(QStringLiteral("select * from (%1) r where r.id > 100").arg(kRecords));
    Open();
    EXPECT_EQ(TakeEvents(), Events{"current@0"});
    list->Reload(true);
    EXPECT_EQ(TakeEvents(), Events{"current@0"});
}

} // namespace
} // namespace ortelan::testing
