// The record-list box: the tool bar over the list, its four standard buttons with their glyphs and
// events, and the refresh button reloading a real query while keeping the selected record.
#include "tests/engine/EngineDb.h"
#include "tests/toolkit/ScreenFixture.h"

#include "engine/kvr_objects.h"

#include <QDir>
#include <QImage>

namespace ortelan::testing {
namespace {

// Fixture for the record-list box tests. It points the global ImgDir at a temporary directory
// holding plain 24x24 white glyphs named add, edit, del and refresh under Btn. It then places a
// 360x250 record-list box at (20,30) in a fixed 400x300 window, and each test reaches that box
// through box.
class RecordListBox : public ScreenFixture {
protected:
    void SetUp() override
    {
        // ImgDir is global, so its old value is kept here and put back in TearDown; otherwise
        // later tests would keep looking for images in this fixture's temporary directory after it
        // is removed.
        savedImgDir = ImgDir;
        // The trailing slash is needed because every image path is built by appending
        // "Btn/<name>.png" straight onto ImgDir.
        ImgDir = images.path() + QLatin1Char('/');
        // QImage::save does not create missing directories, so without this every glyph save below
        // would fail.
        QDir().mkpath(ImgDir + QStringLiteral("Btn"));
        for (const char* name : {"add", "edit", "del", "refresh"}) {
            QImage glyph(24, 24, QImage::Format_ARGB32);
            glyph.fill(Qt::white);
            // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs
            // with glyphs missing by accident.
            ASSERT_TRUE(glyph.save(ImgDir + QStringLiteral("Btn/%1.png").arg(QLatin1String(name))));
        }
        // The window belongs to the screen; w and box are plain pointers that are only valid until
        // TearDown resets the screen.
        w = &AddWindow(0, 0, 400, 300, wkFixed);
        box = &w->Add<TKVRDBRecordListBox>(360, 250);
        box->SetLeft(20);
        box->SetTop(30);
    }
    void TearDown() override
    {
        // ImgDir is restored after the screen is gone, so nothing drawn during teardown looks in
        // the old directory.
        screen.reset(); // the box goes before any query bound to its list
        ImgDir = savedImgDir;
    }
    void ClickButton(int Index)
    {
        // Buttons are found by index in the tool bar, so after a button is deleted the index names
        // whichever button moved into that slot.
        const TRgnButton* b = box->ToolBar()->GetButton(Index);
        ASSERT_NE(b, nullptr);
        // The click lands at the button's centre in absolute coordinates. For a 28x28 button that
        // is 14 pixels right of and below its absolute top-left corner.
        ClickAt(b->GetAbsLeft() + b->Width() / 2, b->GetAbsTop() + b->Height() / 2);
    }

    // The temporary directory and the glyph files in it are deleted when the fixture object is
    // destroyed, which happens after TearDown has already restored ImgDir.
    QTemporaryDir images;
    QString savedImgDir;
    TRgnWindow* w = nullptr;
    TKVRDBRecordListBox* box = nullptr;
};

// With no buttons the bar is 1 pixel tall and spans the full 360 width, so the list starts at row
// 1 and gets the remaining 250 - 1 = 249 pixels.
TEST_F(RecordListBox, WithoutButtonsTheListFillsAllButTheTopRow)
{
    ASSERT_NE(box->ToolBar(), nullptr);
    ASSERT_NE(box->List(), nullptr);
    EXPECT_EQ(box->ToolBar()->ParentContainer(), box);
    EXPECT_EQ(box->List()->ParentContainer(), box);
    EXPECT_EQ(box->ToolBar()->Top(), 0);
    EXPECT_EQ(box->ToolBar()->Height(), 1);
    EXPECT_EQ(box->ToolBar()->Width(), 360);
    EXPECT_EQ(box->List()->Top(), 1);
    EXPECT_EQ(box->List()->Height(), 249);
    EXPECT_EQ(box->ToolBar()->ButtonCount(), 0);
}

// The four buttons are 28x28, placed 28 pixels apart with no gap (left 0, 28, 56, 84). Top 2
// leaves 2 pixels above and below inside the 32-pixel bar (2 + 28 + 2). Each glyph is 24 wide,
// matching the images written in SetUp.
TEST_F(RecordListBox, StandardButtonsSitOnA32PixelBarAboveTheList)
{
    box->CreateStandardButtons();
    TRgnToolBar* bar = box->ToolBar();
    EXPECT_EQ(bar->Height(), 32);
    EXPECT_EQ(box->List()->Top(), 32);
    EXPECT_EQ(box->List()->Height(), 250 - 32);
    ASSERT_EQ(bar->ButtonCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const TRgnButton* b = bar->GetButton(i);
        EXPECT_EQ(b->Left(), 28 * i);
        EXPECT_EQ(b->Top(), 2);
        EXPECT_EQ(b->Width(), 28);
        EXPECT_EQ(b->Height(), 28);
        EXPECT_EQ(b->Color(), 0xFF9A9AB3u);
        EXPECT_EQ(b->BorderColor(), 0xFF767685u);
        ASSERT_NE(b->Glyph(), nullptr);
        EXPECT_EQ(b->Glyph()->Width(), 24) << i;
        EXPECT_FALSE(b->TabStop());
    }
    EXPECT_EQ(bar->GetButton(TKVRDBRecordListBox::btnRefresh)->Hint(), QStringLiteral("Обновить список"));
    EXPECT_TRUE(bar->GetButton(TKVRDBRecordListBox::btnAdd)->Hint().isEmpty());
}

// Removing edit.png before the buttons exist shows that a glyph failing to load leaves that button
// with no image or an empty one, and raises no dialog.
TEST_F(RecordListBox, AMissingGlyphLeavesTheButtonBareWithoutAMessage)
{
    ASSERT_TRUE(QFile::remove(ImgDir + QStringLiteral("Btn/edit.png")));
    box->CreateStandardButtons();
    const TRgnButton* edit = box->ToolBar()->GetButton(TKVRDBRecordListBox::btnEdit);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->Glyph() == nullptr || edit->Glyph()->IsEmpty());
    EXPECT_TRUE(dialogs.calls.empty());
}

// Builds on the base fixture: opens a fresh database eng_reclistbox with four faculties, creates
// the standard buttons, and binds a query over id and fname to the list. Each record click is
// logged as "record:N" before the query is opened.
class RecordListBoxDb : public RecordListBox {
protected:
    void SetUp() override
    {
        RecordListBox::SetUp();
        server = testdb::SharedServer();
        // A port of zero or less means no database server is available, and every test in this
        // fixture fails here.
        ASSERT_GT(server.port, 0);
        testdb::OpenFresh(server, QStringLiteral("eng_reclistbox"), conn);
        ASSERT_TRUE(conn && conn->Connected());
        conn->Execute("insert into faculties(id, fname, id_parent) values (1,'Экономический',null), "
                      "(2,'Финансы',null), (3,'Юридический',null), (4,'Аграрный',null)");
        query = std::make_unique<TADOQuery>(conn.get());
        query->SetSQL(QStringLiteral("select id, fname from faculties order by id"));
        box->CreateStandardButtons();
        TRgnDBRecordList* list = box->List();
        list->SetDataSet(query.get());
        list->AddColumn(QStringLiteral("id"), QString(), 40);
        list->AddColumn(QStringLiteral("fname"), QStringLiteral("Факультет"), 200);
        // The refresh button's effect is observed only through this log, because re-selecting a
        // record after reloading raises the record click.
        list->OnRecordClick = [this](TRgnObject*, int r) { log.push_back("record:" + std::to_string(r)); };
        query->Open();
        screen->UpdateObject(box);
    }
    void TearDown() override
    {
        // The base TearDown runs first so the screen and its list are gone before the query is
        // destroyed on the next line; swapping the two would leave the list bound to a destroyed
        // query.
        RecordListBox::TearDown();
        query.reset();
    }

    testdb::Server server;
    std::unique_ptr<TADOConnection> conn;
    std::unique_ptr<TADOQuery> query;
    std::vector<std::string> log;
};

// Handlers are set only for indices 0 to 2 (add, edit, delete). The refresh button at index 3
// keeps its own handler, and its click shows up as "record:3" from the list.
TEST_F(RecordListBoxDb, TheFourButtonsRaiseTheirEvents)
{
    TRgnToolBar* bar = box->ToolBar();
    const char* names[] = {"add", "edit", "delete"};
    for (int i = 0; i < 3; ++i)
        bar->GetButton(i)->OnClick = [this, n = names[i]](TRgnObject*) { log.push_back(n); };
    box->List()->SelectRecord(3);
    // Clearing after SelectRecord means the log holds only the entries raised by the four clicks.
    log.clear();
    for (int i = 0; i < 4; ++i)
        ClickButton(i);
    // Refresh reopens the query and selects the same record again.
    EXPECT_EQ(log, (std::vector<std::string>{"add", "edit", "delete", "record:3"}));
}

// The insert and the update happen outside the list. After refresh the reopened query has 5
// records, the same record number is still selected and shows the new name, and that row has
// focus.
TEST_F(RecordListBoxDb, RefreshReopensTheQueryAndKeepsTheSelectedRecord)
{
    TRgnDBRecordList* list = box->List();
    list->SelectRecord(2);
    conn->Execute("insert into faculties(id, fname, id_parent) values (5,'Исторический',null)");
    conn->Execute("update faculties set fname='Финансы и кредит' where id=2");
    ClickButton(TKVRDBRecordListBox::btnRefresh);
    EXPECT_EQ(query->RecordCount(), 5);
    EXPECT_EQ(list->RowCount(), 5);
    EXPECT_EQ(list->GetSelectedRecNo(), 2);
    // Rows are indexed from 0 while record numbers start at 1, so record 2 is Rows()[1], and
    // column 1 is fname.
    EXPECT_EQ(list->Rows()[1]->Values()[1].Text, QStringLiteral("Финансы и кредит"));
    EXPECT_EQ(w->Focused(), list->Rows()[1]);
    // The selection follows the record number: record 2 is another faculty once an earlier one goes.
    conn->Execute("delete from faculties where id=1");
    ClickButton(TKVRDBRecordListBox::btnRefresh);
    EXPECT_EQ(list->GetSelectedRecNo(), 2);
    // After id 1 is deleted the ids in order are 2, 3, 4, 5, so record 2 is now id 3 and the
    // query's current row sits on it.
    EXPECT_EQ(query->FieldByName(QStringLiteral("id"))->AsInteger(), 3);
}

// DeleteButton returns false for index 7, which is past the four buttons. Deleting edit moves
// refresh from slot 3 to slot 2 and from left 84 to 56 (28 x 2), and clicking it still re-selects
// record 4.
TEST_F(RecordListBoxDb, DeletingAButtonMovesTheLaterOnesDown)
{
    TRgnToolBar* bar = box->ToolBar();
    EXPECT_TRUE(bar->DeleteButton(TKVRDBRecordListBox::btnEdit));
    EXPECT_FALSE(bar->DeleteButton(7));
    ASSERT_EQ(bar->ButtonCount(), 3);
    EXPECT_EQ(bar->GetButton(2)->Hint(), QStringLiteral("Обновить список"));
    EXPECT_EQ(bar->GetButton(2)->Left(), 56);
    box->List()->SelectRecord(4);
    log.clear();
    ClickButton(2);
    EXPECT_EQ(log, (std::vector<std::string>{"record:4"}));
}

} // namespace
} // namespace ortelan::testing
