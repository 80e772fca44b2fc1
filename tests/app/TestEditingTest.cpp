// The tests page and the test editing windows on the demo data, driven through the screen: the list,
// the edit-test window with its own transaction (OK, Cancel, the close button, a lost connection, two
// windows at once), the question windows, deleting questions and tests, and the new-test loader.
// Question content comes from Word; here the in-memory office plays it.
#include "DemoFixture.h"
#include "TestTables.h"

#include "platform/office/FakeOffice.h"
#include "platform/office/Word.h"

namespace ortelan::apptest {
namespace {

const QString kTests = QStringLiteral("Тесты");
const QString kLost = QStringLiteral(
    "Связь с сервером была потеряна, пока тест был открыт для изменения.\rИзменения теста и его вопросов не "
    "сохранены.");

// Every table a test is made of, whole, pictures by their digest.
const char* const kTestTables[] = {
    "select * from tests order by id",
    "select * from test_quests order by id",
    "select id, id_quest, md5(img), letter from test_quests_img order by id",
    "select * from tq_answers order by id",
    "select id, id_answer, md5(img), letter from tq_answers_img order by id",
};

class TestEditing : public DemoFormWithTestTables {
protected:
    void SetUp() override
    {
        DemoFormWithTestTables::SetUp();
        office = std::make_shared<FakeOffice>();
        SetOfficeBackendFactory([this] { return office; });
        SetDocumentOpener([](const QUrl&) { return true; });
        ASSERT_NO_FATAL_FAILURE(SignIn(kAdmin));
        ASSERT_NO_FATAL_FAILURE(ShowPage(kTests));
    }
    void TearDown() override
    {
        form.reset();
        ReleaseOrphans();
        SetOfficeBackendFactory(nullptr);
        SetDocumentOpener(nullptr);
    }

    static QString Snapshot()
    {
        QStringList all;
        for (const char* sql : kTestTables)
            all << TableRows(QString::fromLatin1(sql));
        return all.join(QStringLiteral("\n"));
    }
    static QString TableRows(const QString& Sql)
    {
        TADOQuery q(admin_.get());
        q.SetSQL(Sql);
        q.Open();
        QStringList rows;
        for (; !q.Eof(); q.Next()) {
            QStringList fields;
            for (int i = 0; i < q.FieldCount(); ++i)
                fields << (q.Fields(i)->IsNull() ? QStringLiteral("NULL") : q.Fields(i)->AsString());
            rows << fields.join('|');
        }
        return rows.join(';');
    }

    TKVRDBRecordListBox& Tests() { return *Work().TestsList.get(); }

    template <class W>
    std::vector<W*> Windows()
    {
        std::vector<W*> out;
        for (const auto& w : Screen().GetWindows())
            if (auto* x = dynamic_cast<W*>(w.get()))
                out.push_back(x);
        return out;
    }
    template <class W>
    W& Top()
    {
        std::vector<W*> all = Windows<W>();
        if (all.empty())
            throw std::runtime_error("no such window");
        return *all.back();
    }

    static TRgnDBRecordItem* RowOf(TRgnDBRecordList& List, const QString& Field, const QVariant& Value)
    {
        const int recNo = List.FindRecord(Field, Value);
        for (TRgnDBRecordItem* row : List.Rows())
            if (row->RecNo() == recNo)
                return row;
        return nullptr;
    }

    // Drags the window by its title band so that its left edge comes to Left.
    void DragTo(TRgnWindow& Wnd, int Left)
    {
        const int x = Wnd.GetAbsLeft() + 200;
        const int y = Wnd.GetAbsTop() + 12;
        const int to = x + Left - Wnd.Left();
        Screen().MouseMove(0, x, y);
        Screen().MouseDown(mbLeft, ssLeft, x, y);
        Screen().MouseMove(ssLeft, (x + to) / 2, y);
        Screen().MouseMove(ssLeft, to, y);
        Screen().MouseUp(mbLeft, 0, to, y);
    }

    // A double click near the left end of the test's row of the tests list opens its edit window.
    TEditTestWnd& OpenTest(int TestId)
    {
        const size_t before = Windows<TEditTestWnd>().size();
        TRgnDBRecordItem* row = RowOf(*Tests().List(), QStringLiteral("id"), TestId);
        if (!row)
            throw std::runtime_error("no row of that test");
        const int x = row->GetAbsLeft() + 20;
        const int y = row->GetAbsTop() + row->Height() / 2;
        Screen().MouseMove(0, x, y);
        Screen().MouseDown(mbLeft, ssLeft, x, y);
        Screen().Click();
        Screen().MouseUp(mbLeft, 0, x, y);
        Screen().DblClick();
        Screen().MouseDown(mbLeft, ssLeft | ssDouble, x, y);
        Screen().MouseUp(mbLeft, 0, x, y);
        if (Windows<TEditTestWnd>().size() != before + 1)
            throw std::runtime_error("no edit-test window opened");
        return Top<TEditTestWnd>();
    }
    TRgnButton& ListButton(TEditTestWnd& Wnd, int Index) { return *Wnd.QuestionsBox()->ToolBar()->GetButton(Index); }

    // The add button, then OK of the empty question window.
    void AddEmptyQuestion(TEditTestWnd& Wnd)
    {
        ClickOn(ListButton(Wnd, 0));
        TQuestionWnd& q = Top<TQuestionWnd>();
        ClickOn(*q.OkButton());
    }

    // A double click on the question's row; then, when Group is given, "Править в Word", the group
    // cell changed in Word and "Принять из Word"; then OK.
    void EditQuestion(TEditTestWnd& Wnd, int QuestionId, const QString& Group = {})
    {
        TRgnDBRecordItem* row = RowOf(*Wnd.QuestionsList(), QStringLiteral("id"), QuestionId);
        ASSERT_NE(row, nullptr) << QuestionId;
        DoubleClickOn(*row);
        TQuestionWnd& q = Top<TQuestionWnd>();
        ASSERT_EQ(q.Question()->QuestionId, QuestionId);
        if (!Group.isEmpty()) {
            ClickOn(*q.WordEditButton());
            ASSERT_EQ(q.WordEditButton()->Caption(), QStringLiteral("Принять из Word"));
            q.WordApp->ActiveDocument().Tables().Item(1).Cell(2, 1).Range().SetText(Group);
            ClickOn(*q.WordEditButton());
            ASSERT_EQ(q.WordEditButton()->Caption(), QStringLiteral("Править в Word"));
            ASSERT_EQ(q.Question()->GroupNum, Group.toInt());
        }
        ClickOn(*q.OkButton());
    }

    // Clicks Edit, moves to its end, takes Erase characters back and types Text.
    void Retype(TRgnEdit& Edit, int Erase, const QString& Text)
    {
        ClickOn(Edit);
        Key(VK_END);
        for (int i = 0; i < Erase; ++i)
            Key(VK_BACK, QChar(8));
        Type(Text);
    }
    static TKVRTestConfigPanel& Panel(TEditTestWnd& Wnd)
    {
        return *dynamic_cast<TKVRTestConfigPanel*>(Wnd.FindObject(QStringLiteral("configpnl")));
    }


    std::shared_ptr<FakeOffice> office;
};

TEST_F(TestEditing, TheTestsPageListsEveryTestWithItsCommands)
{
    TKVRDBRecordListBox& box = Tests();
    EXPECT_EQ(Hints(*box.ToolBar()),
              (QStringList{"Добавление нового теста, либо\n\rдополнение выделенного", "Выгрузить тест в Word",
                           "Удаление теста", "Обновить список"}));
    EXPECT_EQ(Column(box, "test_name"), (QStringList{"Пределы и производные", "Основы геометрии в информатике"}));
    EXPECT_EQ(Column(box, "C"), (QStringList{"6", "4"}));
    QStringList titles;
    for (const auto& c : box.List()->Columns())
        titles << c->Title;
    EXPECT_EQ(titles, (QStringList{"Дисциплина", "Название теста", "Всего вопр.", "Вопр. на вариант",
                                   "Длит-ть теста (минут)"}));
}

TEST_F(TestEditing, TheEditWindowShowsTheTestAndItsCurrentQuestions)
{
    TEditTestWnd& wnd = OpenTest(1);
    EXPECT_EQ(wnd.Caption(), "Изменение теста");
    EXPECT_EQ(wnd.OkButton()->Caption(), "Сохранить");
    EXPECT_EQ(wnd.OkButton()->Width(), 128);
    EXPECT_EQ(wnd.OkButton()->Left(), 552);
    // The statement goes to the server as written, the test id in decimal.
    ASSERT_NE(wnd.QuestionsQuery(), nullptr);
    EXPECT_FALSE(wnd.QuestionsQuery()->ParamCheck());
    EXPECT_EQ(wnd.QuestionsQuery()->SQL(),
              "select (@rownum := @rownum + 1) AS RowN, tq.* from test_quests tq, (select @rownum := 0) rn WHERE "
              "next_release is null and id_test=1");
    EXPECT_EQ(Column(*wnd.QuestionsBox(), "RowN"), (QStringList{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(Column(*wnd.QuestionsBox(), "id"), (QStringList{"1", "2", "3", "4", "5", "6"}));
    TKVRTestConfigPanel& panel = Panel(wnd);
    EXPECT_EQ(panel.Left(), 4);
    EXPECT_EQ(panel.Top(), 49);
    EXPECT_EQ(panel.GetTestName(), "Пределы и производные");
    EXPECT_EQ(panel.GetQuestionCount(), 4);
    EXPECT_EQ(panel.GetTestTime(), 20);
    EXPECT_EQ(wnd.QuestionsBox()->Top(), 175);
    EXPECT_EQ(wnd.QuestionsBox()->Height(), 325);
    EXPECT_EQ(Hints(*wnd.QuestionsBox()->ToolBar()),
              (QStringList{"Добавить вопрос", "Изменить вопрос", "Удалить вопрос", "Обновить список"}));
    auto* combo = dynamic_cast<TRgnComboBox*>(wnd.FindObject("CBDis"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetText(), "Высшая математика");
    EXPECT_TRUE(wnd.Conn().InTransaction());
    EXPECT_FALSE(form->MainConnection.InTransaction());
    ClickOn(*wnd.CancelButton());
}

TEST_F(TestEditing, CancelAfterAddingEditingAndDeletingLeavesEveryTableAsItWas)
{
    const QString before = Snapshot();
    TEditTestWnd& wnd = OpenTest(1);
    AddEmptyQuestion(wnd);
    ASSERT_NO_FATAL_FAILURE(EditQuestion(wnd, 2, QStringLiteral("7")));
    ASSERT_NE(RowOf(*wnd.QuestionsList(), "id", 5), nullptr);
    ClickOn(*RowOf(*wnd.QuestionsList(), "id", 5));
    ClickOn(ListButton(wnd, 2));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    // The window sees its changes; nobody else does until OK.
    EXPECT_EQ(Column(*wnd.QuestionsBox(), "RowN").size(), 6);
    EXPECT_FALSE(Column(*wnd.QuestionsBox(), "id").contains("5"));
    EXPECT_TRUE(Column(*wnd.QuestionsBox(), "gr_num").contains("7"));
    EXPECT_EQ(Snapshot(), before);

    ClickOn(*wnd.CancelButton());
    EXPECT_TRUE(Windows<TEditTestWnd>().empty());
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(TestEditing, TheCloseButtonIsCancel)
{
    const QString before = Snapshot();
    TEditTestWnd& wnd = OpenTest(2);
    AddEmptyQuestion(wnd);
    TEditTestSession& session = wnd.Session();
    ClickOn(*wnd.CloseButton());
    EXPECT_TRUE(Windows<TEditTestWnd>().empty());
    EXPECT_FALSE(session.Conn().InTransaction());
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(TestEditing, OkWithLettersForMinutesStoresZeroMinutesAndTheRest)
{
    TEditTestWnd& wnd = OpenTest(2);
    AddEmptyQuestion(wnd);
    Retype(*Panel(wnd).NameEdit(), 0, QStringLiteral(" 2"));
    Retype(*Panel(wnd).TimeEdit(), 2, QStringLiteral("час"));
    ClickOn(*wnd.OkButton());
    EXPECT_EQ(Messages(), QStringList{"Ошибка во времени тестирования!"});
    EXPECT_TRUE(Windows<TEditTestWnd>().empty());
    EXPECT_EQ(TableRows("select test_name, qcount, test_time, id_discipline from tests where id=2"),
              "Основы геометрии в информатике 2|2|0|5");
    EXPECT_EQ(Scalar("select count(*) from test_quests where id_test=2 and next_release is null"), 5);
    // The list shows what was committed.
    EXPECT_EQ(Column(Tests(), "C"), (QStringList{"6", "5"}));
}

TEST_F(TestEditing, EditingAQuestionTwiceLeavesAChainOfThreeReleases)
{
    TEditTestWnd& wnd = OpenTest(1);
    ASSERT_NO_FATAL_FAILURE(EditQuestion(wnd, 1));
    // The list now shows the new release in the place of the first one.
    const QStringList ids = Column(*wnd.QuestionsBox(), "id");
    ASSERT_FALSE(ids.contains("1"));
    const int newId = ids.last().toInt();
    ASSERT_NO_FATAL_FAILURE(EditQuestion(wnd, newId, QStringLiteral("3")));
    ClickOn(*wnd.OkButton());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();

    const int last = Scalar("select max(id) from test_quests");
    EXPECT_EQ(TableRows(QStringLiteral("select id, qtext, gr_num, next_release from test_quests where id in (1, %1, %2) "
                                          "order by id")
                               .arg(newId)
                               .arg(last)),
              QStringLiteral("1|Чему равен предел sin(x)/x при x, стремящемся к 0?|1|%1;"
                             "%1|Чему равен предел sin(x)/x при x, стремящемся к 0?|1|%2;"
                             "%2|Чему равен предел sin(x)/x при x, стремящемся к 0?|3|NULL")
                  .arg(newId)
                  .arg(last));
    // Each release has its own answers, the correct one still correct.
    EXPECT_EQ(TableRows(QStringLiteral("select atext, is_true from tq_answers where id_quest=%1 order by id").arg(last)),
              "0|0;1|1;Бесконечности|0");
}

TEST_F(TestEditing, TwoEditWindowsEachChangeOnlyTheirOwnTest)
{
    TEditTestWnd& first = OpenTest(1);
    // Out of the way of the tests list, its own controls still in view.
    DragTo(first, Screen().Width() - first.Width());
    ASSERT_EQ(first.Left(), Screen().Width() - first.Width());
    TEditTestWnd& second = OpenTest(2);
    // The second joined the first one's transaction on the shared connection.
    EXPECT_EQ(&first.Session(), &second.Session());
    EXPECT_EQ(first.TestId, 1);
    EXPECT_EQ(second.TestId, 2);

    Retype(*Panel(first).NameEdit(), 0, QStringLiteral(" (А)"));
    Retype(*Panel(second).NameEdit(), 0, QStringLiteral(" (Б)"));
    AddEmptyQuestion(second);
    EXPECT_EQ(Column(*second.QuestionsBox(), "id").size(), 5);
    EXPECT_EQ(Column(*first.QuestionsBox(), "id").size(), 6);

    ClickOn(*second.OkButton());
    EXPECT_EQ(TableRows("select test_name from tests order by id"),
              "Пределы и производные;Основы геометрии в информатике (Б)");
    // Changes of the first window after that are still its own to cancel.
    ClickOn(*RowOf(*first.QuestionsList(), "id", 4));
    ClickOn(ListButton(first, 2));
    EXPECT_EQ(Column(*first.QuestionsBox(), "id").size(), 5);
    ClickOn(*first.CancelButton());
    EXPECT_TRUE(Windows<TEditTestWnd>().empty());
    EXPECT_EQ(TableRows("select test_name from tests order by id"),
              "Пределы и производные;Основы геометрии в информатике (Б)");
    EXPECT_EQ(Scalar("select count(*) from test_quests where id=4"), 1);
    EXPECT_EQ(Scalar("select count(*) from test_quests where id_test=2 and next_release is null"), 5);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
}

TEST_F(TestEditing, OkAfterTheConnectionWasLostSaysTheChangesWereLost)
{
    const QString before = Snapshot();
    TEditTestWnd& wnd = OpenTest(1);
    AddEmptyQuestion(wnd);
    Retype(*Panel(wnd).NameEdit(), 0, QStringLiteral("!"));
    TADOQuery id(&wnd.Conn());
    id.SetSQL("select connection_id()");
    id.Open();
    admin_->Execute(QStringLiteral("KILL %1").arg(id.Fields(0)->AsLargeInt()));
    id.Close();

    ClickOn(*wnd.OkButton());
    EXPECT_EQ(Messages(), QStringList{kLost});
    EXPECT_TRUE(Windows<TEditTestWnd>().empty());
    EXPECT_EQ(Snapshot(), before);

    // The next window opens a connection of its own again.
    dialogs.calls.clear();
    TEditTestWnd& next = OpenTest(1);
    EXPECT_TRUE(next.Session().Alive());
    ClickOn(*next.OkButton());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
}

TEST_F(TestEditing, DeletingAQuestionTakesItsRowAlone)
{
    TEditTestWnd& wnd = OpenTest(1);
    ClickOn(*RowOf(*wnd.QuestionsList(), "id", 2));
    dialogs.answers = {mrCancel};
    ClickOn(ListButton(wnd, 2));
    EXPECT_EQ(Column(*wnd.QuestionsBox(), "id").size(), 6);
    ClickOn(ListButton(wnd, 2));
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[1].text, "Удалить выбранный вопрос?");
    EXPECT_EQ(Column(*wnd.QuestionsBox(), "id"), (QStringList{"1", "3", "4", "5", "6"}));
    ClickOn(*wnd.OkButton());
    EXPECT_EQ(Scalar("select count(*) from test_quests where id=2"), 0);
    EXPECT_EQ(Scalar("select count(*) from tq_answers where id_quest=2"), 3);
}

TEST_F(TestEditing, DeletingATestKeepsTheCursorOnItsRecordNumber)
{
    TRgnDBRecordList& list = *Tests().List();
    ClickOn(*RowOf(list, "id", 1));
    dialogs.answers = {mrCancel};
    ClickOn(*Tests().ToolBar()->GetButton(2));
    EXPECT_EQ(Scalar("select count(*) from tests"), 2);
    ClickOn(*Tests().ToolBar()->GetButton(2));
    EXPECT_EQ(dialogs.calls.back().text, "Удалить выбранный тест?");
    EXPECT_EQ(Scalar("select count(*) from tests"), 1);
    // Only the tests row goes.
    EXPECT_EQ(Scalar("select count(*) from test_quests where id_test=1"), 7);
    EXPECT_EQ(Column(Tests(), "id"), QStringList{"2"});
    EXPECT_EQ(list.GetSelectedRecNo(), 1);
    EXPECT_EQ(list.GetDataSet()->FieldByName("id")->AsInteger(), 2);
    EXPECT_FALSE(form->MainConnection.InTransaction());
}

TEST_F(TestEditing, OkOfAnEmptyNewTestLoaderStoresAnEmptyTest)
{
    ClickOn(*Tests().ToolBar()->GetButton(0));
    TRgnWindow* choice = nullptr;
    for (const auto& w : Screen().GetWindows())
        if (auto* rw = dynamic_cast<TRgnWindow*>(w.get()); rw && rw->Caption() == "Выберите действие")
            choice = rw;
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->Kind(), wkModal);
    TRgnButton* newTest = nullptr;
    for (const auto& child : choice->GetObjects())
        if (auto* b = dynamic_cast<TRgnButton*>(child.get()); b && b->Caption() == "Новый тест")
            newTest = b;
    ASSERT_NE(newTest, nullptr);
    ClickOn(*newTest);
    TKVRTestLoaderWnd& loader = Top<TKVRTestLoaderWnd>();
    EXPECT_EQ(loader.DisciplineCombo()->List()->Count(), 7);
    EXPECT_EQ(loader.DisciplineCombo()->GetValue().toInt(), 0);
    ClickOn(*loader.OkButton());
    EXPECT_EQ(Messages(), (QStringList{"Ошибка в количестве вопросов!", "Ошибка во времени тестирования!"}));
    EXPECT_TRUE(Windows<TKVRTestLoaderWnd>().empty());
    EXPECT_EQ(TableRows("select test_name, qcount, test_time, id_discipline from tests where id > 2"), "|0|0|0");
    EXPECT_EQ(Column(Tests(), "id").size(), 3);
}

} // namespace
} // namespace ortelan::apptest
