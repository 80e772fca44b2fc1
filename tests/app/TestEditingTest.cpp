// The tests page and the test editing windows on the demo data, driven through the screen: the list,
// the edit-test window with its own transaction (OK, Cancel, the close button, a lost session and the
// work it carries over, two windows at once, rows held by someone else), the question windows, what they
// refuse to store, deleting questions and tests, the new-test loader and the extending loader's save run
// again on a new session.
// Question content comes from Word; here the in-memory office plays it.
#include "DemoFixture.h"
#include "TestTables.h"
#include "WordUser.h"

#include "platform/office/FakeOffice.h"
#include "platform/office/Word.h"
#include "tests/platform/data/TcpRelay.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace ortelan::apptest {
namespace {

const QString kTests = QStringLiteral("Тесты");
// A lost session found, as the window tells it: the work carried over whole, partly (%1: what was left
// out), or not at all while another copy holds the test.
const QString kInterrupted = QStringLiteral("Связь с сервером прерывалась, пока тест был открыт для изменения.\r");
const QString kRenewed = kInterrupted + QStringLiteral("Соединение восстановлено, изменения теста и его вопросов не потеряны.");
const QString kPartlyKept =
    kInterrupted + QStringLiteral("Соединение восстановлено, но за это время тест изменил другой пользователь, и из "
                                  "изменений этого окна не перенесены:\r%1.\rОстальные изменения теста и его вопросов "
                                  "не потеряны.");
const QString kNoServer = QStringLiteral(
    "Связь с сервером потеряна, пока тест был открыт для изменения.\rИзменения теста и его вопросов остаются в окне: "
    "повторите попытку, когда связь восстановится.");
// A "Сохранить" whose COMMIT lost its answer, as the window tells it: not known yet, then found stored (with
// nothing newer in the window, or with what the user did since: kSaveThem follows unless a save of the window
// stores it at once), found not stored; and Cancel while it is not known.
const QString kSaveInterrupted = QStringLiteral("Связь с сервером прервалась во время сохранения теста.\r");
const QString kUnknownSave =
    kSaveInterrupted + QStringLiteral("Сохранены ли изменения теста и его вопросов, станет известно, когда связь "
                                      "восстановится; до тех пор они остаются в окне.\rКогда связь восстановится, "
                                      "программа сама проверит это и сообщит; если они не сохранены, их можно будет "
                                      "сохранить кнопкой \"Сохранить\".");
const QString kStoredMeanwhile =
    kSaveInterrupted + QStringLiteral("Соединение восстановлено: изменения теста и его вопросов сохранены.");
const QString kStoredEarlier =
    kSaveInterrupted + QStringLiteral("Соединение восстановлено: изменения теста и его вопросов, сделанные до "
                                      "обрыва, сохранены, а сделанные после него не потеряны.");
const QString kSaveThem = QStringLiteral("\rЧтобы сохранить их, нажмите \"Сохранить\".");
const QString kFoundNotStored =
    kSaveInterrupted + QStringLiteral("Соединение восстановлено: изменения теста и его вопросов не сохранены, они "
                                      "остаются в окне.");
const QString kCancelUnknown =
    kSaveInterrupted + QStringLiteral("Сохранены ли изменения теста и его вопросов, ещё не известно: они могли "
                                      "сохраниться. Список тестов покажет это, когда связь восстановится.\rЗакрыть "
                                      "окно, не дожидаясь связи?");
// A question window that holds what its question window's "Сохранить" has not stored: asked when it closes,
// named when the test's "Сохранить" would close it.
const QString kCloseChangedQuestion = QStringLiteral("Изменения вопроса не сохранены.\rЗакрыть окно без сохранения?");
const QString kCloseQuestionInWord =
    QStringLiteral("Вопрос правится в Word, изменения из Word не приняты.\rЗакрыть окно без сохранения?");
const QString kQuestionChangedInWindow = QStringLiteral(
    "Изменения вопроса в открытом окне не сохранены.\rНичего не сохранено: сохраните вопрос или закройте его окно, "
    "затем нажмите \"Сохранить\" снова.");
const QString kQuestionInWordInWindow = QStringLiteral(
    "Вопрос в открытом окне правится в Word, изменения из Word не приняты.\rНичего не сохранено: примите их и "
    "сохраните вопрос или закройте его окно, затем нажмите \"Сохранить\" снова.");
const QString kTaken = kInterrupted + QStringLiteral("За это время тест открыл для изменения другой пользователь; "
                                                     "изменения теста и его вопросов остаются в окне.\rПовторите "
                                                     "попытку, когда он закроет окно изменения теста.");
const QString kBusy = QStringLiteral(
    "тест сейчас изменяется в другом окне или другим пользователем.\rНичего не сохранено, окно осталось открытым: "
    "повторите попытку позже.");
const QString kNotSaved = QStringLiteral("\rДанные не сохранены.");
const QString kOpenElsewhere = QStringLiteral(
    "Тест открыт для изменения другим пользователем.\rПовторите попытку, когда он закроет окно изменения теста.");
const QString kDeleteOpenElsewhere = QStringLiteral(
    "Тест открыт для изменения другим пользователем и не удалён.\rПовторите удаление, когда он закроет окно "
    "изменения теста.");
const QString kSettingsChanged = QStringLiteral(
    "Настройки теста изменены другим пользователем, пока окно было открыто.\rНичего не сохранено. Показать в окне "
    "сохранённые настройки?");
const QString kTestDeleted = QStringLiteral("Тест удалён другим пользователем, пока окно было открыто.\rНичего не сохранено.");
const QString kLinked = QStringLiteral(
    "Данный тест невозможно удалить, т.к. он привязан к дисциплинам учебного плана или академической разницы. "
    "Уберите тест из этих дисциплин и повторите попытку.");
const QString kAttempted = QStringLiteral("Данный тест невозможно удалить, т.к. его уже проходили студенты.");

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

    TKVRDBRecordListBox& Tests() { return *Work().TestsList.get(); }
    // The id of the test the tests list has selected.
    int SelectedTest()
    {
        TRgnDBRecordList& list = *Tests().List();
        list.GetDataSet()->SetRecNo(list.GetSelectedRecNo());
        return list.GetDataSet()->FieldByName("id")->AsInteger();
    }
    // Clicks the test's row and the delete button (its question answered as queued, else OK).
    void DeleteTest(int TestId)
    {
        ClickOn(*RowOf(*Tests().List(), "id", TestId));
        ClickOn(*Tests().ToolBar()->GetButton(2));
    }

    // A test of its own, neither linked nor attempted, listed first: a question edited once (two releases)
    // with an answer each, a picture in the current question and in its answer. The list is refreshed.
    int AddOwnTest()
    {
        admin_->Execute("insert into tests(test_name, test_note, qcount, test_time, id_discipline) "
                        "values ('Арифметика', 'Сложение', 1, 15, 1)");
        const int test = Scalar("select max(id) from tests");
        const auto insert = [](const QString& Sql) {
            admin_->Execute(Sql);
            return Scalar("select LAST_INSERT_ID()");
        };
        const int old = insert(QStringLiteral("insert into test_quests(id_test, qtext) values (%1, '2+2?')").arg(test));
        const int q = insert(QStringLiteral("insert into test_quests(id_test, qtext) values (%1, '2+2=?')").arg(test));
        admin_->Execute(QStringLiteral("update test_quests set next_release=%1 where id=%2").arg(q).arg(old));
        const int a1 = insert(QStringLiteral("insert into tq_answers(id_quest, atext, is_true) values (%1, '4', 1)").arg(old));
        const int a2 = insert(QStringLiteral("insert into tq_answers(id_quest, atext, is_true) values (%1, '4', 1)").arg(q));
        admin_->Execute(QStringLiteral("insert into test_quests_img(id_quest, img, letter) values (%1, 'BM', 1)").arg(q));
        admin_->Execute(QStringLiteral("insert into tq_answers_img(id_answer, img, letter) values (%1, 'BM', 1)").arg(a2));
        ownParts = QStringLiteral(R"(
            select (select count(*) from test_quests where id in (%1, %2))
              + (select count(*) from tq_answers where id in (%3, %4))
              + (select count(*) from test_quests_img where id_quest=%2)
              + (select count(*) from tq_answers_img where id_answer=%4))")
                       .arg(old)
                       .arg(q)
                       .arg(a1)
                       .arg(a2);
        ClickTool(Tests(), "Обновить список");
        return test;
    }
    // The rows of the own test's questions, answers and pictures that are stored: 6 as made.
    int OwnParts() { return Scalar(ownParts); }

    // A double click near the left end of the test's row of the tests list.
    void DoubleClickTest(int TestId)
    {
        TRgnDBRecordItem* row = RowOf(*Tests().List(), QStringLiteral("id"), TestId);
        if (!row)
            throw std::runtime_error("no row of that test");
        DoubleClickNearLeft(*row);
    }
    // A click (or a double click) near the left end of Row, out of the way of a window over the middle
    // of its list.
    void ClickNearLeft(const TRgnObject& Row, bool Double = false)
    {
        const int x = Row.GetAbsLeft() + 20;
        const int y = Row.GetAbsTop() + Row.Height() / 2;
        Screen().MouseMove(0, x, y);
        Screen().MouseDown(mbLeft, ssLeft, x, y);
        Screen().Click();
        Screen().MouseUp(mbLeft, 0, x, y);
        if (!Double)
            return;
        Screen().DblClick();
        Screen().MouseDown(mbLeft, ssLeft | ssDouble, x, y);
        Screen().MouseUp(mbLeft, 0, x, y);
    }
    void DoubleClickNearLeft(const TRgnObject& Row) { ClickNearLeft(Row, true); }
    // The double click that opens the test's edit window.
    TEditTestWnd& OpenTest(int TestId)
    {
        const size_t before = Windows<TEditTestWnd>().size();
        DoubleClickTest(TestId);
        if (Windows<TEditTestWnd>().size() != before + 1)
            throw std::runtime_error("no edit-test window opened");
        return Topmost<TEditTestWnd>();
    }
    // Out of the way of the tests list, its own controls still in view.
    void MoveAside(TEditTestWnd& Wnd)
    {
        DragTo(Wnd, Screen().Width() - Wnd.Width());
        ASSERT_EQ(Wnd.Left(), Screen().Width() - Wnd.Width());
    }
    TRgnButton& ListButton(TEditTestWnd& Wnd, int Index) { return *Wnd.QuestionsBox()->ToolBar()->GetButton(Index); }

    // The add button, then OK of the empty question window; the question window that is left.
    TQuestionWnd& AddEmptyQuestion(TEditTestWnd& Wnd)
    {
        ClickOn(ListButton(Wnd, 0));
        TQuestionWnd& q = Topmost<TQuestionWnd>();
        ClickOn(*q.OkButton());
        return q;
    }

    // The add button; "Править в Word", the question's row typed into Word (answers one a line, a
    // correct one with "+") and "Принять из Word"; then OK. Returns the new question's id, 0 when none.
    int AddQuestion(TEditTestWnd& Wnd, const QString& Text, const QString& Answers = QStringLiteral("+Да\rНет"))
    {
        const int before = LastQuestionOf(Wnd);
        ClickOn(ListButton(Wnd, 0));
        TQuestionWnd& q = Topmost<TQuestionWnd>();
        FillInWord(q, Text, Answers);
        ClickOn(*q.OkButton());
        const int id = LastQuestionOf(Wnd);
        return id > before ? id : 0;
    }
    void FillInWord(TQuestionWnd& Q, const QString& Text, const QString& Answers)
    {
        ClickOn(*Q.WordEditButton());
        ASSERT_EQ(Q.WordEditButton()->Caption(), QStringLiteral("Принять из Word"));
        EditInWord(office, office->ShownFiles().last(), [&](const WordTable& Table) {
            Table.Cell(2, 1).Range().SetText(QStringLiteral("1"));
            Table.Cell(2, 2).Range().SetText(Text);
            Table.Cell(2, 3).Range().SetText(Answers);
        });
        ClickOn(*Q.WordEditButton());
    }
    // The newest question row the window's transaction sees.
    static int LastQuestionOf(TEditTestWnd& Wnd)
    {
        TADOQuery q(&Wnd.Conn());
        q.SetSQL("select max(id) from test_quests");
        q.Open();
        return q.Fields(0)->AsInteger();
    }
    // The id of the record the list has selected.
    static int SelectedId(TEditTestWnd& Wnd)
    {
        TRgnDBRecordList& list = *Wnd.QuestionsList();
        TDataSet& ds = *list.GetDataSet();
        ds.SetRecNo(list.GetSelectedRecNo());
        return ds.FieldByName("id")->AsInteger();
    }
    // A second connection to the database, as another user's program has it.
    static std::unique_ptr<TADOConnection> OtherUser()
    {
        auto conn = std::make_unique<TADOConnection>();
        conn->SetConnectionString(testdb::ConnectionString(server_, kDb));
        conn->Open(kDb, testdb::Password());
        return conn;
    }

    // A double click on the question's row; then, when Group is given, "Править в Word", the group
    // cell changed in Word and "Принять из Word"; then OK.
    void EditQuestion(TEditTestWnd& Wnd, int QuestionId, const QString& Group = {})
    {
        TRgnDBRecordItem* row = RowOf(*Wnd.QuestionsList(), QStringLiteral("id"), QuestionId);
        ASSERT_NE(row, nullptr) << QuestionId;
        DoubleClickOn(*row);
        TQuestionWnd& q = Topmost<TQuestionWnd>();
        ASSERT_EQ(q.Question()->QuestionId, QuestionId);
        if (!Group.isEmpty()) {
            ClickOn(*q.WordEditButton());
            ASSERT_EQ(q.WordEditButton()->Caption(), QStringLiteral("Принять из Word"));
            EditInWord(office, office->ShownFiles().last(),
                       [&](const WordTable& Table) { Table.Cell(2, 1).Range().SetText(Group); });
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

    // The edit window of the test with its session through Relay, a link of its own that a test stalls;
    // every other connection, a window's next session included, goes straight to the server.
    TEditTestWnd& OpenThrough(testdb::TcpRelay& Relay, int TestId)
    {
        testdb::Server through = server_;
        through.port = Relay.Port();
        const QString programs = DBConnectionString;
        DBConnectionString = testdb::ConnectionString(through, kDb);
        TEditTestWnd* wnd = nullptr;
        try {
            wnd = &OpenTest(TestId);
        } catch (...) {
            DBConnectionString = programs;
            throw;
        }
        DBConnectionString = programs;
        return *wnd;
    }
    // Test 1 holds what the windows of the lost-session cases typed: the time 25 and, current, the one
    // question Question.
    void ExpectTheWorkStored(const QString& Question)
    {
        EXPECT_EQ(Rows("select test_time from tests where id=1"), "25");
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from test_quests where id_test=1 and qtext='%1' and "
                                        "next_release is null")
                             .arg(Question)),
                  1);
    }
    // Runs the program's event loop (its timers) until Done holds, Seconds at most; true when it did.
    static bool WaitUntil(const std::function<bool()>& Done, int Seconds)
    {
        QElapsedTimer waited;
        waited.start();
        while (!Done() && waited.elapsed() < Seconds * 1000) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return Done();
    }
    // The same until a box shows.
    bool WaitForABox(int Seconds)
    {
        return WaitUntil([this] { return !dialogs.calls.empty(); }, Seconds);
    }
    // The minutes the tests list shows for the test; empty when it shows no such row.
    QString ListedMinutes(int TestId)
    {
        const QStringList ids = Column(Tests(), "id");
        const QStringList minutes = Column(Tests(), "test_time");
        const qsizetype at = ids.indexOf(QString::number(TestId));
        return at < 0 ? QString() : minutes[at];
    }
    // The edit window of test 1 through Relay, with the question Question added and the time 25 typed, and
    // its "Сохранить" whose COMMIT the relay holds while no new connection reaches the server; the user gives
    // the reconnection up, and the window says that it is not known whether the work was saved.
    TEditTestWnd& SaveWithItsAnswerLost(testdb::TcpRelay& Relay, const QString& Question,
                                        const std::function<void(TEditTestWnd&)>& BeforeSave = {})
    {
        TEditTestWnd& wnd = OpenThrough(Relay, 1);
        if (AddQuestion(wnd, Question) == 0)
            throw std::runtime_error("the question was not added");
        Retype(*Panel(wnd).TimeEdit(), 2, QStringLiteral("25"));
        if (BeforeSave)
            BeforeSave(wnd);
        Relay.StallOnSend(QByteArray("\x03" "commit", 7));
        NoNewConnectionsAndGiveUp();
        dialogs.calls.clear();
        ClickOn(*wnd.OkButton());
        const QStringList texts = dialogs.texts();
        EXPECT_EQ(texts.size(), 3) << texts.join(" | ").toStdString();
        EXPECT_TRUE(ToldNoServer(texts.mid(0, 2)));
        EXPECT_EQ(texts.value(2), kUnknownSave);
        EXPECT_EQ(Windows<TEditTestWnd>().size(), 1u);
        EXPECT_EQ(Panel(wnd).TimeEdit()->GetText(), "25");
        EXPECT_EQ(Relay.Held(), 1);
        dialogs.calls.clear();
        return wnd;
    }
    // What the held COMMIT stored lands now; Stored counts its question.
    void LetTheHeldCommitLand(testdb::TcpRelay& Relay, const QString& Stored)
    {
        Relay.Resume();
        ASSERT_TRUE(Eventually([&] { return Scalar(Stored) == 1; }));
    }
    // A button of the open choice window "Выберите действие".
    TRgnButton& ChoiceButton(const QString& Caption)
    {
        for (TRgnWindow* w : Windows<TRgnWindow>())
            if (w->Caption() == QStringLiteral("Выберите действие"))
                for (const auto& child : w->GetObjects())
                    if (auto* b = dynamic_cast<TRgnButton*>(child.get()); b && b->Caption() == Caption)
                        return *b;
        throw std::runtime_error("no such button in a choice window");
    }
    // A test document at Path whose one question is Question with the answers "4" (correct) and "5", as
    // a user types it in Word.
    void WriteOneQuestionTest(const QString& Path, const QString& Question)
    {
        TypeHandWrittenTest(office, Path, {{QStringLiteral("1"), Question, QStringLiteral("+4\r5")}},
                            {QStringLiteral("Сложение"), QStringLiteral("1"), QStringLiteral("10")});
    }

    std::shared_ptr<FakeOffice> office;
    QString ownParts;
};

// While it lives, the server ends an edit session opened after Seconds of silence, and the session's
// keep-alive speaks every Seconds / 5.
class ShortIdle {
public:
    explicit ShortIdle(int Seconds) { TEditTestSession::IdleSeconds = Seconds; }
    ~ShortIdle() { TEditTestSession::IdleSeconds = programs_; }
    ShortIdle(const ShortIdle&) = delete;
    ShortIdle& operator=(const ShortIdle&) = delete;

private:
    int programs_ = TEditTestSession::IdleSeconds;
};

// While it lives, an edit window whose user gave the reconnection up looks for the server every second.
class ShortLook {
public:
    ShortLook() { TEditTestSession::LookSeconds = 1; }
    ~ShortLook() { TEditTestSession::LookSeconds = programs_; }
    ShortLook(const ShortLook&) = delete;
    ShortLook& operator=(const ShortLook&) = delete;

private:
    int programs_ = TEditTestSession::LookSeconds;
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
    // Question 1 as a Word document brings it: a picture before its first word, marked in the text.
    const QString stored = QStringLiteral("\x01Чему равен предел sin(x)/x при x, стремящемся к 0?");
    admin_->Execute(QStringLiteral("update test_quests set qtext=concat(char(1), qtext) where id=1"));
    struct Restore {
        ~Restore() { admin_->Execute(QStringLiteral("update test_quests set qtext=substr(qtext, 2) where id=1")); }
    } restore;
    TEditTestWnd& wnd = OpenTest(1);
    // The list shows no mark for the picture's place; the stored text keeps it.
    TRgnDBRecordItem* first = RowOf(*wnd.QuestionsList(), QStringLiteral("id"), 1);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->Values().size(), 2u);
    EXPECT_EQ(first->Values()[1].Text, stored.mid(1));
    EXPECT_EQ(Column(*wnd.QuestionsBox(), "qtext").value(0), stored);
    EXPECT_EQ(wnd.Caption(), "Изменение теста");
    EXPECT_EQ(wnd.OkButton()->Caption(), "Сохранить");
    EXPECT_EQ(wnd.OkButton()->Width(), 128);
    EXPECT_EQ(wnd.OkButton()->Left(), 552);
    // The statement goes to the server as written, the test id in decimal.
    ASSERT_NE(wnd.QuestionsQuery(), nullptr);
    EXPECT_FALSE(wnd.QuestionsQuery()->ParamCheck());
    EXPECT_EQ(wnd.QuestionsQuery()->SQL().simplified(), QStringLiteral(R"(
                  select (@rownum := @rownum + 1) AS RowN, tq.*
                  from test_quests tq, (select @rownum := 0) rn
                  WHERE next_release is null and id_test=1)")
                                                            .simplified());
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
    // The window reads what others committed and waits for their rows a few seconds only.
    TADOQuery session(&wnd.Conn());
    session.SetSQL("select @@tx_isolation, @@innodb_lock_wait_timeout");
    session.Open();
    EXPECT_EQ(session.Fields(0)->AsString(), "READ-COMMITTED");
    EXPECT_EQ(session.Fields(1)->AsInteger(), 5);
    session.Close();
    ClickOn(*wnd.CancelButton());
}

TEST_F(TestEditing, CancelAfterAddingEditingAndDeletingLeavesEveryTableAsItWas)
{
    const QString before = Snapshot();
    TEditTestWnd& wnd = OpenTest(1);
    const int added = AddQuestion(wnd, QStringLiteral("Новый вопрос"));
    ASSERT_GT(added, 0);
    EXPECT_EQ(SelectedId(wnd), added);
    ASSERT_NO_FATAL_FAILURE(EditQuestion(wnd, 2, QStringLiteral("7")));
    ASSERT_NE(RowOf(*wnd.QuestionsList(), "id", 5), nullptr);
    ClickOn(*RowOf(*wnd.QuestionsList(), "id", 5));
    ClickOn(ListButton(wnd, 2));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    // The window sees its changes; nobody else does until OK.
    EXPECT_EQ(Column(*wnd.QuestionsBox(), "RowN").size(), 6);
    EXPECT_TRUE(Column(*wnd.QuestionsBox(), "qtext").contains("Новый вопрос"));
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
    ASSERT_GT(AddQuestion(wnd, QStringLiteral("Новый вопрос")), 0);
    TEditTestSession& session = wnd.Session();
    ClickOn(*wnd.CloseButton());
    EXPECT_TRUE(Windows<TEditTestWnd>().empty());
    EXPECT_FALSE(session.Conn().InTransaction());
    EXPECT_FALSE(session.Conn().Connected());
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(TestEditing, SettingsThatCannotBeStoredAsTypedAreRefusedAndTheWindowStaysOpen)
{
    // A test stored without its discipline, as the program once let it be.
    admin_->Execute("update tests set id_discipline=null where id=2");
    ClickOn(*Tests().ToolBar()->GetButton(3));
    const QString before = Snapshot();
    TEditTestWnd& wnd = OpenTest(2);
    ASSERT_GT(AddQuestion(wnd, QStringLiteral("Новый вопрос")), 0);
    const QString beforeOk = Snapshot();
    TKVRTestConfigPanel& panel = Panel(wnd);

    // It is not stored so again: the window asks for the discipline first.
    auto& discipline = *dynamic_cast<TRgnComboBox*>(wnd.FindObject(QStringLiteral("CBDis")));
    EXPECT_EQ(discipline.GetValue().toInt(), 0);
    dialogs.calls.clear();
    ClickOn(*wnd.OkButton());
    EXPECT_EQ(Messages(), QStringList{"Не выбрано значение в поле \"Дисциплина\"." + kNotSaved});
    ASSERT_EQ(Windows<TEditTestWnd>().size(), 1u);
    EXPECT_EQ(Snapshot(), before);
    Choose(discipline, QStringLiteral("Информатика"));

    const QString name = panel.GetTestName();
    const QString minutes = QStringLiteral("В поле \"Время тестирования (в минутах)\" должно быть целое число не меньше 1.");
    const QString count = QStringLiteral("В поле \"Кол-во вопросов на вариант\" должно быть целое число не меньше 1.");
    const struct {
        TRgnEdit* edit;
        QString text;
        QString message;
    } cases[] = {
        {panel.TimeEdit(), QStringLiteral("abc"), minutes},
        {panel.TimeEdit(), QStringLiteral("час"), minutes},
        {panel.TimeEdit(), QStringLiteral("-5"), minutes},
        {panel.TimeEdit(), QStringLiteral("2O"), minutes},
        {panel.TimeEdit(), QString(), QStringLiteral("Не заполнено поле \"Время тестирования (в минутах)\".")},
        // No time would fail a student's attempt at once, no questions leave nothing to draw.
        {panel.TimeEdit(), QStringLiteral("0"), minutes},
        {panel.CountEdit(), QStringLiteral("0"), count},
        {panel.CountEdit(), QStringLiteral("  "), QStringLiteral("Не заполнено поле \"Кол-во вопросов на вариант\".")},
        {panel.CountEdit(), QStringLiteral("abc"), count},
        {panel.CountEdit(), QStringLiteral("99999999999"), count},
        {panel.NameEdit(), name + QString(256 - name.size(), QChar(u'ж')),
         QStringLiteral("Поле \"Название теста\" вмещает не более 255 знаков, введено 256.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString was = c.edit->GetText();
        Retype(*c.edit, static_cast<int>(was.size()), c.text);
        ASSERT_EQ(c.edit->GetText(), c.text);
        dialogs.calls.clear();
        ClickOn(*wnd.OkButton());
        EXPECT_EQ(Messages(), QStringList{c.message + kNotSaved});
        // Still open with what was typed and with its question; nothing stored.
        ASSERT_EQ(Windows<TEditTestWnd>().size(), 1u);
        EXPECT_EQ(c.edit->GetText(), c.text);
        EXPECT_EQ(Column(*wnd.QuestionsBox(), "id").size(), 5);
        EXPECT_EQ(Snapshot(), before);
        Retype(*c.edit, static_cast<int>(c.text.size()), was);
    }
    EXPECT_EQ(beforeOk, before);

    // Mended, the same window stores it all; the minutes typed with blanks around them are that number.
    dialogs.calls.clear();
    Retype(*panel.NameEdit(), 0, QStringLiteral(" 2"));
    Retype(*panel.TimeEdit(), 2, QStringLiteral(" 45 "));
    ClickOn(*wnd.OkButton());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_TRUE(Windows<TEditTestWnd>().empty());
    EXPECT_EQ(Rows("select test_name, qcount, test_time, id_discipline from tests where id=2"),
              "Основы геометрии в информатике 2|2|45|5");
    EXPECT_EQ(Scalar("select count(*) from test_quests where id_test=2 and next_release is null"), 5);
    // The list shows what was committed, on the test that was saved.
    EXPECT_EQ(Column(Tests(), "C"), (QStringList{"6", "5"}));
    TRgnDBRecordList& tests = *Tests().List();
    tests.GetDataSet()->SetRecNo(tests.GetSelectedRecNo());
    EXPECT_EQ(tests.GetDataSet()->FieldByName("id")->AsInteger(), 2);
}

TEST_F(TestEditing, EditingAQuestionTwiceLeavesAChainOfThreeReleases)
{
    TEditTestWnd& wnd = OpenTest(1);
    ASSERT_NO_FATAL_FAILURE(EditQuestion(wnd, 1));
    // The list now shows the new release in the place of the first one.
    const QStringList ids = Column(*wnd.QuestionsBox(), "id");
    ASSERT_FALSE(ids.contains("1"));
    const int newId = ids.last().toInt();
    // The list stays on the question just saved, wherever its new row stands.
    EXPECT_EQ(SelectedId(wnd), newId);
    ASSERT_NO_FATAL_FAILURE(EditQuestion(wnd, newId, QStringLiteral("3")));
    ClickOn(*wnd.OkButton());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();

    const int last = Scalar("select max(id) from test_quests");
    EXPECT_EQ(Rows(QStringLiteral(R"(
                            select id, qtext, gr_num, next_release
                            from test_quests
                            where id in (1, %1, %2)
                            order by id)")
                            .arg(newId)
                            .arg(last)),
              QStringLiteral("1|Чему равен предел sin(x)/x при x, стремящемся к 0?|1|%1;"
                             "%1|Чему равен предел sin(x)/x при x, стремящемся к 0?|1|%2;"
                             "%2|Чему равен предел sin(x)/x при x, стремящемся к 0?|3|NULL")
                  .arg(newId)
                  .arg(last));
    // Each release has its own answers, the correct one still correct.
    EXPECT_EQ(Rows(QStringLiteral("select atext, is_true from tq_answers where id_quest=%1 order by id").arg(last)),
              "0|0;1|1;Бесконечности|0");
}

// Window A edits test 1, window B test 2; each adds a question, and B deletes question 8 of its test.
class TwoEditWindows : public TestEditing {
protected:
    void SetUp() override
    {
        TestEditing::SetUp();
        a = &OpenTest(1);
        ASSERT_NO_FATAL_FAILURE(MoveAside(*a));
        addedA = AddQuestion(*a, QStringLiteral("Вопрос окна А"));
        ASSERT_GT(addedA, 0);
        b = &OpenTest(2);
        ASSERT_NE(&a->Session(), &b->Session());
        addedB = AddQuestion(*b, QStringLiteral("Вопрос окна Б"));
        ASSERT_GT(addedB, 0);
        ClickOn(*RowOf(*b->QuestionsList(), "id", 8));
        ClickOn(ListButton(*b, 2));
        ASSERT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
        ASSERT_EQ(Column(*b->QuestionsBox(), "id"), (QStringList{"7", "9", "10", QString::number(addedB)}));
        ASSERT_EQ(Column(*a->QuestionsBox(), "id").size(), 7);
    }
    QStringList Current(int TestId)
    {
        return Rows(QStringLiteral(R"(
                             select id
                             from test_quests
                             where id_test=%1 and next_release is null
                             order by id)")
                             .arg(TestId))
            .split(';');
    }

    TEditTestWnd* a = nullptr;
    TEditTestWnd* b = nullptr;
    int addedA = 0;
    int addedB = 0;
};

TEST_F(TwoEditWindows, CancelInOneLeavesTheOthersChangesToItsOk)
{
    ClickOn(*a->CancelButton());
    ASSERT_EQ(Windows<TEditTestWnd>().size(), 1u);
    // B still has its question and not the deleted one, in its list and in its transaction.
    EXPECT_EQ(Column(*b->QuestionsBox(), "id"), (QStringList{"7", "9", "10", QString::number(addedB)}));
    ClickOn(*b->OkButton());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_TRUE(Windows<TEditTestWnd>().empty());
    EXPECT_EQ(Current(2), (QStringList{"7", "9", "10", QString::number(addedB)}));
    EXPECT_EQ(Current(1), (QStringList{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from test_quests where id=%1").arg(addedA)), 0);
}

TEST_F(TwoEditWindows, OkInOneStoresOnlyItsOwnChangesAndTheOtherCanStillCancel)
{
    ClickOn(*b->OkButton());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    ASSERT_EQ(Windows<TEditTestWnd>().size(), 1u);
    EXPECT_EQ(Current(2), (QStringList{"7", "9", "10", QString::number(addedB)}));
    EXPECT_EQ(Current(1), (QStringList{"1", "2", "3", "4", "5", "6"}));
    // A goes on with its own changes and takes them all back.
    ClickOn(*RowOf(*a->QuestionsList(), "id", 4));
    ClickOn(ListButton(*a, 2));
    EXPECT_EQ(Column(*a->QuestionsBox(), "id").size(), 6);
    ClickOn(*a->CancelButton());
    EXPECT_TRUE(Windows<TEditTestWnd>().empty());
    EXPECT_EQ(Current(1), (QStringList{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from test_quests where id=%1").arg(addedA)), 0);
    EXPECT_EQ(Current(2), (QStringList{"7", "9", "10", QString::number(addedB)}));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
}

TEST_F(TestEditing, ATestOpenForEditingIsNotOpenedTwiceNorDeleted)
{
    TEditTestWnd& first = OpenTest(1);
    ASSERT_NO_FATAL_FAILURE(MoveAside(first));
    TEditTestWnd& second = OpenTest(2);
    ASSERT_NO_FATAL_FAILURE(MoveAside(second));
    ASSERT_EQ(Screen().GetWindows().back().get(), &second);

    // The test's window comes forward; no second window, no second connection.
    DoubleClickTest(1);
    EXPECT_EQ(Windows<TEditTestWnd>().size(), 2u);
    EXPECT_EQ(Screen().GetWindows().back().get(), &first);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();

    // Nor is it deleted under the window.
    ClickOn(*RowOf(*Tests().List(), "id", 1));
    ClickOn(*Tests().ToolBar()->GetButton(2));
    EXPECT_EQ(Messages(), QStringList{"Тест открыт для изменения в другом окне и не удалён.\rЗакройте окно изменения "
                                      "теста и повторите удаление."});
    EXPECT_EQ(Scalar("select count(*) from tests"), 2);
    ClickOn(*first.CancelButton());
    ClickOn(*second.CancelButton());
}

TEST_F(TestEditing, RowsHeldElsewhereAreWaitedForBrieflyAndNothingIsStoredHalf)
{
    const QString before = Snapshot();
    TEditTestWnd& wnd = OpenTest(1);
    const int added = AddQuestion(wnd, QStringLiteral("Новый вопрос"));
    ASSERT_GT(added, 0);
    Retype(*Panel(wnd).NameEdit(), 0, QStringLiteral("!"));

    // Another user holds the test's row (as storing a link to it would) and question 3.
    std::unique_ptr<TADOConnection> other = OtherUser();
    other->BeginTrans();
    other->Execute("select id from tests where id=1 lock in share mode");
    other->Execute("select id from test_quests where id=3 for update");

    ClickOn(*RowOf(*wnd.QuestionsList(), "id", 3));
    ClickOn(ListButton(wnd, 2));
    EXPECT_EQ(Messages(), QStringList{"Ошибка при удалении вопроса: " + kBusy});
    EXPECT_TRUE(Column(*wnd.QuestionsBox(), "id").contains("3"));

    dialogs.calls.clear();
    ClickOn(*wnd.OkButton());
    EXPECT_EQ(Messages(), QStringList{"Ошибка при сохранении теста: " + kBusy});
    ASSERT_EQ(Windows<TEditTestWnd>().size(), 1u);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(Column(*wnd.QuestionsBox(), "id").contains(QString::number(added)));

    // Once the rows are free, the same OK stores what the window holds.
    other->RollbackTrans();
    dialogs.calls.clear();
    ClickOn(*wnd.OkButton());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_TRUE(Windows<TEditTestWnd>().empty());
    EXPECT_EQ(Rows("select test_name from tests where id=1"), "Пределы и производные!");
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from test_quests where id=%1 and next_release is null").arg(added)),
              1);
    EXPECT_EQ(Scalar("select count(*) from test_quests where id=3"), 1);
}

// The server ends the window's session (as a restart does): the window finds out at its next step, says
// so at once, carries its work over to a new session and goes on; OK stores it all.
TEST_F(TestEditing, AWindowWhoseSessionTheServerEndedCarriesItsWorkOverAtTheNextStep)
{
    TEditTestWnd& wnd = OpenTest(1);
    ASSERT_NO_FATAL_FAILURE(MoveAside(wnd));
    const int added = AddQuestion(wnd, QStringLiteral("Новый вопрос"));
    ASSERT_GT(added, 0);
    Retype(*Panel(wnd).NameEdit(), 0, QStringLiteral("!"));
    TADOQuery id(&wnd.Conn());
    id.SetSQL("select connection_id()");
    id.Open();
    admin_->Execute(QStringLiteral("KILL %1").arg(id.Fields(0)->AsLargeInt()));
    id.Close();

    // A window opened now works on a connection of its own.
    TEditTestWnd& next = OpenTest(2);
    EXPECT_NE(&next.Session(), &wnd.Session());
    EXPECT_TRUE(next.Session().Alive());
    const int nextAdded = AddQuestion(next, QStringLiteral("Вопрос второго окна"));
    EXPECT_GT(nextAdded, 0);
    ClickOn(*next.OkButton());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from test_quests where id=%1").arg(nextAdded)), 1);

    // The first window finds out before it uses its connection, and goes on.
    ClickOn(ListButton(wnd, 0));
    EXPECT_EQ(Messages(), QStringList{kRenewed});
    ASSERT_EQ(Windows<TQuestionWnd>().size(), 1u);
    ClickOn(*Topmost<TQuestionWnd>().CancelButton());
    EXPECT_TRUE(Column(*wnd.QuestionsBox(), "qtext").contains("Новый вопрос"));
    dialogs.calls.clear();
    ClickOn(*wnd.OkButton());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_TRUE(Windows<TEditTestWnd>().empty());
    EXPECT_EQ(Rows("select test_name from tests where id=1"), "Пределы и производные!");
    EXPECT_EQ(Scalar("select count(*) from test_quests where id_test=1 and qtext='Новый вопрос' and next_release is null"),
              1);
    EXPECT_EQ(Scalar("select count(*) from test_quests where id_test=1"), 8);
}

// A link that stalls under an open window (the network stops passing packets, or the server pauses):
// the keep-alive finds the session lost and tells the user at once; the window goes on on a new session
// with everything the user did (a question added and one changed, the time typed) and OK stores it.
TEST_F(TestEditing, AKeepAliveThroughAStalledLinkTellsAtOnceAndTheWindowKeepsItsWork)
{
    testdb::TcpRelay relay(server_.port);
    const ShortDatabaseTimeout bound;
    const ShortIdle idle(10);
    const QString before = Snapshot();
    TEditTestWnd& wnd = OpenThrough(relay, 1);
    ASSERT_NO_FATAL_FAILURE(MoveAside(wnd));
    ASSERT_GT(AddQuestion(wnd, QStringLiteral("Вопрос, добавленный до обрыва")), 0);
    ASSERT_NO_FATAL_FAILURE(EditQuestion(wnd, 2, QStringLiteral("7")));
    Retype(*Panel(wnd).TimeEdit(), 2, QStringLiteral("25"));
    ASSERT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();

    relay.StallOpen(true);
    QElapsedTimer told;
    told.start();
    ASSERT_TRUE(WaitForABox(20));
    // The keep-alive's next word (every two seconds here) and the driver's bound of two seconds, then the
    // new session: no step of the user's was needed.
    EXPECT_LT(told.elapsed(), 10000);
    EXPECT_EQ(Messages(), QStringList{kRenewed});
    // Nothing of it is stored yet; the new session holds the test.
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(TakeTestEditLock(*OtherUser(), 1));
    EXPECT_EQ(Panel(wnd).TimeEdit()->GetText(), "25");
    EXPECT_TRUE(Column(*wnd.QuestionsBox(), "qtext").contains("Вопрос, добавленный до обрыва"));
    EXPECT_TRUE(Column(*wnd.QuestionsBox(), "gr_num").contains("7"));
    EXPECT_FALSE(Column(*wnd.QuestionsBox(), "id").contains("2"));

    dialogs.calls.clear();
    ClickOn(*wnd.OkButton());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_TRUE(Windows<TEditTestWnd>().empty());
    ExpectTheWorkStored(QStringLiteral("Вопрос, добавленный до обрыва"));
    EXPECT_EQ(Rows("select n.gr_num from test_quests q join test_quests n on n.id=q.next_release where q.id=2"), "7");
    EXPECT_EQ(Scalar("select count(*) from test_quests where id_test=1 and next_release is null"), 7);
    relay.Resume();
    form.reset(); // before the relay goes
}

// "Сохранить" whose session is lost under it (the stalled link holds the settings' update, or the COMMIT):
// the save goes on on a new session with the window's work, and stores it once. (A link that stalled before
// OK: OkWithTheServerGoneKeepsTheWindowAndItsWorkForTheNextTry.)
TEST_F(TestEditing, OkThroughAStalledLinkStoresTheWorkOnANewSession)
{
    const ShortDatabaseTimeout bound;
    const struct {
        const char* what;
        const char* held; // the statement the link holds
    } cases[] = {
        {"the settings' update held", "update tests"},
        {"the COMMIT held", "commit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RestoreTestTables(*admin_);
        testdb::TcpRelay relay(server_.port);
        TEditTestWnd& wnd = OpenThrough(relay, 1);
        ASSERT_GT(AddQuestion(wnd, QStringLiteral("Вопрос перед сохранением")), 0);
        Retype(*Panel(wnd).TimeEdit(), 2, QStringLiteral("25"));
        relay.StallOnSend(c.held);
        dialogs.calls.clear();
        ClickOn(*wnd.OkButton());
        EXPECT_EQ(Messages(), QStringList{kRenewed});
        EXPECT_TRUE(Windows<TEditTestWnd>().empty());
        ExpectTheWorkStored(QStringLiteral("Вопрос перед сохранением"));
        EXPECT_TRUE(TakeTestEditLock(*OtherUser(), 1));
        // What the stalled link held never lands: the lost session was ended before the new one stored.
        relay.Resume();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(Scalar("select count(*) from test_quests where qtext='Вопрос перед сохранением'"), 1);
    }
}

// Opening a test for editing while the server does not answer offers the connection check's prompts, as
// every other action does; given up, they alone have spoken and no window opens; once the server answers,
// the test opens.
TEST_F(TestEditing, OpeningATestWithTheServerGoneOffersThePromptsAndSaysItOnce)
{
    const ShortDatabaseTimeout bound;
    NoNewConnectionsAndGiveUp();
    dialogs.calls.clear();
    DoubleClickTest(1);
    const QStringList texts = dialogs.texts();
    EXPECT_TRUE(ToldNoServer(texts)) << texts.join(" | ").toStdString();
    EXPECT_TRUE(Windows<TEditTestWnd>().empty());

    ServerBack();
    dialogs.calls.clear();
    TEditTestWnd& wnd = OpenTest(1);
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_FALSE(TakeTestEditLock(*OtherUser(), 1));
    ClickOn(*wnd.CancelButton());
}

// "Сохранить" whose COMMIT is held on a stalled link while no new connection reaches the server, given up at
// the prompts: the window keeps its work and says that it is not known whether it was saved. The question stays
// with the window until a new session has answered it, whichever step comes next: when the held COMMIT landed
// meanwhile, adding a question (its first step on a new session) finds the work stored, says so and opens the
// question window over what was stored (Cancel then gives the test's edit lock back); when the new session came
// first, "Сохранить" says that the work was not stored, carries it over and stores it. Nothing is stored twice.
TEST_F(TestEditing, ASaveWhoseCommitIsHeldWhileTheServerIsGoneIsLearntBeforeAnythingGoesAgain)
{
    const ShortDatabaseTimeout bound;
    for (const bool landsFirst : {true, false}) {
        SCOPED_TRACE(landsFirst ? "the held COMMIT lands first" : "the program is back first");
        RestoreTestTables(*admin_);
        testdb::TcpRelay relay(server_.port);
        const QString stored = "select count(*) from test_quests where qtext='Вопрос перед обрывом'";
        TEditTestWnd& wnd = SaveWithItsAnswerLost(relay, QStringLiteral("Вопрос перед обрывом"));
        ASSERT_FALSE(HasFailure());

        if (landsFirst) {
            relay.Resume();
            Eventually([&] { return Scalar(stored) == 1; });
            ASSERT_EQ(Scalar(stored), 1);
        }
        ServerBack();
        dialogs.calls.clear();
        if (landsFirst) {
            // The question window opens all the same, on a new session over what was stored.
            ClickOn(ListButton(wnd, 0));
            EXPECT_EQ(Messages(), QStringList{kStoredMeanwhile});
            ASSERT_EQ(Windows<TQuestionWnd>().size(), 1u);
            ASSERT_EQ(Windows<TEditTestWnd>().size(), 1u);
            ClickOn(*Topmost<TQuestionWnd>().CancelButton());
            ClickOn(*wnd.CancelButton());
        } else {
            ClickOn(*wnd.OkButton());
            EXPECT_EQ(Messages(), QStringList{kFoundNotStored});
        }
        EXPECT_TRUE(Windows<TEditTestWnd>().empty());
        ExpectTheWorkStored(QStringLiteral("Вопрос перед обрывом"));
        EXPECT_TRUE(TakeTestEditLock(*OtherUser(), 1));
        ReleaseTestEditLock(*OtherUser(), 1);
        relay.Resume();
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // what the link held had its chance to land
        EXPECT_EQ(Scalar(stored), 1);
    }
}

// A save whose COMMIT was held and landed while the server was gone, given up at the prompts; the user goes on
// in the window meanwhile. Found stored, the window closes as saved only over what it holds now: time typed
// again, or a question written in a question window open since before, is stored by the next "Сохранить"
// (the window's, which stores it at once; the question window's, which leaves the window open on the stored
// test for its own), never closed over.
TEST_F(TestEditing, ASaveFoundStoredClosesTheWindowOnlyWhenItHoldsNothingNewer)
{
    const ShortDatabaseTimeout bound;
    const QString before = "select count(*) from test_quests where qtext='Вопрос до обрыва'";
    const QString after = "select count(*) from test_quests where qtext='Вопрос после обрыва' and next_release is null";
    for (const bool inQuestion : {false, true}) {
        SCOPED_TRACE(inQuestion ? "a question written since" : "the time typed since");
        RestoreTestTables(*admin_);
        testdb::TcpRelay relay(server_.port);
        TQuestionWnd* question = nullptr;
        TEditTestWnd& wnd = SaveWithItsAnswerLost(relay, QStringLiteral("Вопрос до обрыва"), [&](TEditTestWnd& W) {
            if (inQuestion) {
                ClickOn(ListButton(W, 0));
                question = &Topmost<TQuestionWnd>();
            }
        });
        if (inQuestion) {
            // Brought forward over the edit window that "Сохранить" raised.
            Screen().AddWindow(question);
            ASSERT_NO_FATAL_FAILURE(FillInWord(*question, QStringLiteral("Вопрос после обрыва"), QStringLiteral("+Да")));
        } else {
            Retype(*Panel(wnd).TimeEdit(), 2, QStringLiteral("30"));
        }
        ASSERT_NO_FATAL_FAILURE(LetTheHeldCommitLand(relay, before));
        ServerBack();

        if (inQuestion) {
            ClickOn(*question->OkButton());
            EXPECT_EQ(Messages(), QStringList{kStoredEarlier + kSaveThem});
            EXPECT_TRUE(Closed(*question));
            ASSERT_EQ(Windows<TEditTestWnd>().size(), 1u);
            EXPECT_TRUE(Column(*wnd.QuestionsBox(), "qtext").contains("Вопрос после обрыва"));
            // The window holds the test again, over what was stored.
            EXPECT_FALSE(TakeTestEditLock(*OtherUser(), 1));
            EXPECT_EQ(Scalar(after), 0);
            dialogs.calls.clear();
            ClickOn(*wnd.OkButton());
            EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
        } else {
            ClickOn(*wnd.OkButton());
            EXPECT_EQ(Messages(), QStringList{kStoredEarlier});
        }
        EXPECT_TRUE(Windows<TEditTestWnd>().empty());
        EXPECT_EQ(Rows("select test_time from tests where id=1"), inQuestion ? "25" : "30");
        EXPECT_EQ(Scalar(before), 1);
        EXPECT_EQ(Scalar(after), inQuestion ? 1 : 0);
        EXPECT_EQ(ListedMinutes(1), inQuestion ? "25" : "30");
        EXPECT_TRUE(TakeTestEditLock(*OtherUser(), 1));
    }
}

// Cancel, or the close button, of a window whose save's answer was lost asks first: that save may land yet.
// Kept, the window stays with its work; closed, its session looks for the server by itself, and once the
// server answers the tests list shows what the save stored.
TEST_F(TestEditing, CancelWithASaveWhoseAnswerWasLostAsksAndTheListShowsTheSaveOnceTheServerAnswers)
{
    const ShortDatabaseTimeout bound;
    const ShortLook look;
    testdb::TcpRelay relay(server_.port);
    const QString stored = "select count(*) from test_quests where qtext='Вопрос перед отменой'";
    TEditTestWnd& wnd = SaveWithItsAnswerLost(relay, QStringLiteral("Вопрос перед отменой"));
    const QString listed = ListedMinutes(1);
    ASSERT_NE(listed, "25");

    dialogs.answers = {mrNo};
    ClickOn(*wnd.CancelButton());
    EXPECT_EQ(dialogs.texts(), QStringList{kCancelUnknown});
    ASSERT_EQ(Windows<TEditTestWnd>().size(), 1u);
    EXPECT_EQ(Panel(wnd).TimeEdit()->GetText(), "25");

    dialogs.calls.clear();
    dialogs.answers = {mrYes};
    ClickOn(*wnd.CloseButton());
    EXPECT_EQ(dialogs.texts(), QStringList{kCancelUnknown});
    EXPECT_EQ(dialogs.calls.at(0).buttons, unsigned(mbYes | mbNo));
    EXPECT_TRUE(Windows<TEditTestWnd>().empty());
    dialogs.calls.clear();
    // Nothing is said, and the list stays, while the server is gone.
    EXPECT_FALSE(WaitForABox(3));
    EXPECT_EQ(ListedMinutes(1), listed);

    ASSERT_NO_FATAL_FAILURE(LetTheHeldCommitLand(relay, stored));
    ServerBack();
    EXPECT_TRUE(WaitUntil([&] { return ListedMinutes(1) == "25"; }, 10));
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(TakeTestEditLock(*OtherUser(), 1));
    EXPECT_EQ(Scalar(stored), 1);
    form.reset(); // before the relay goes
}

// The program quits while the look of an edit-test window closed with its save unknown still opens its
// connection (the server takes it and answers nothing): the look's thread never asks the hook of the waits
// for the server, which the main form takes away as it goes.
TEST_F(TestEditing, AQuitWhileAClosedWindowsLookOpensItsConnectionLeavesTheHookAlone)
{
    const ShortDatabaseTimeout bound;
    const ShortLook look;
    testdb::TcpRelay relay(server_.port);
    TEditTestWnd& wnd = SaveWithItsAnswerLost(relay, QStringLiteral("Вопрос перед выходом"));
    dialogs.answers = {mrYes};
    ClickOn(*wnd.CloseButton());
    ASSERT_TRUE(Windows<TEditTestWnd>().empty());
    relay.Stall(true);
    ServerBack();
    const std::thread::id program = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    TServerWait previous = SetServerWait([&](const std::function<void()>& Call) {
        if (std::this_thread::get_id() != program)
            ++elsewhere;
        Call();
    });
    // Three ticks of the looks: one of them waits for the server's greeting now.
    (void)WaitUntil([] { return false; }, 3);
    form.reset();
    SetServerWait(std::move(previous));
    EXPECT_EQ(elsewhere.load(), 0);
    relay.Stall(false);
}

// After the user gave the reconnection up, the window looks for the server by itself, without a word while it
// is gone; once the server answers it opens a new session, learns what became of a save whose answer was lost,
// takes the test's edit lock again and tells: stored (the held COMMIT landed first: the window closes as
// saved), not stored (the program was back first: the work stays for "Сохранить"), or, without a save, the work
// carried over.
TEST_F(TestEditing, AfterAGiveUpTheWindowLooksForTheServerByItselfAndTellsWhatItFound)
{
    const ShortDatabaseTimeout bound;
    const ShortLook look;
    enum Case { Landed, BackFirst, NoSave };
    for (const Case c : {Landed, BackFirst, NoSave}) {
        SCOPED_TRACE(c == Landed ? "the held COMMIT lands first" : c == BackFirst ? "the program is back first" : "no save");
        RestoreTestTables(*admin_);
        testdb::TcpRelay relay(server_.port);
        const QString stored = "select count(*) from test_quests where qtext='Вопрос без ответа' and next_release is null";
        TEditTestWnd* wnd = nullptr;
        if (c == NoSave) {
            wnd = &OpenThrough(relay, 1);
            ASSERT_GT(AddQuestion(*wnd, QStringLiteral("Вопрос без ответа")), 0);
            Retype(*Panel(*wnd).TimeEdit(), 2, QStringLiteral("25"));
            // The server ends the window's session (as a restart does) while no new one can open.
            TADOQuery id(&wnd->Conn());
            id.SetSQL("select connection_id()");
            id.Open();
            admin_->Execute(QStringLiteral("KILL %1").arg(id.Fields(0)->AsLargeInt()));
            id.Close();
            NoNewConnectionsAndGiveUp();
            dialogs.calls.clear();
            ClickOn(ListButton(*wnd, 0));
            const QStringList texts = dialogs.texts();
            ASSERT_EQ(texts.size(), 3) << texts.join(" | ").toStdString();
            EXPECT_EQ(texts[2], kNoServer);
            dialogs.calls.clear();
        } else {
            wnd = &SaveWithItsAnswerLost(relay, QStringLiteral("Вопрос без ответа"));
        }
        // Only the held COMMIT's session, alive on the server, still holds the test.
        EXPECT_EQ(TakeTestEditLock(*OtherUser(), 1), c == NoSave);
        EXPECT_FALSE(WaitForABox(3));

        if (c == Landed) {
            ASSERT_NO_FATAL_FAILURE(LetTheHeldCommitLand(relay, stored));
        }
        ServerBack();
        ASSERT_TRUE(WaitForABox(10));
        if (c == Landed) {
            EXPECT_EQ(Messages(), QStringList{kStoredMeanwhile});
            EXPECT_TRUE(Windows<TEditTestWnd>().empty());
            EXPECT_TRUE(TakeTestEditLock(*OtherUser(), 1));
        } else {
            EXPECT_EQ(Messages(), QStringList{c == BackFirst ? kFoundNotStored + kSaveThem : kRenewed});
            ASSERT_EQ(Windows<TEditTestWnd>().size(), 1u);
            EXPECT_FALSE(TakeTestEditLock(*OtherUser(), 1));
            EXPECT_TRUE(Column(*wnd->QuestionsBox(), "qtext").contains("Вопрос без ответа"));
            relay.Resume();
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // what the link held had its chance to land
            EXPECT_EQ(Scalar(stored), 0);
            dialogs.calls.clear();
            ClickOn(*wnd->OkButton());
            EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
            EXPECT_TRUE(Windows<TEditTestWnd>().empty());
        }
        ExpectTheWorkStored(QStringLiteral("Вопрос без ответа"));
        relay.Resume();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(Scalar(stored), 1);
    }
}

// "Сохранить" while the server does not answer at all: the connection check's prompts offer to try again;
// given up, the window stays with its work and says so, and once the server answers the next OK stores it.
TEST_F(TestEditing, OkWithTheServerGoneKeepsTheWindowAndItsWorkForTheNextTry)
{
    testdb::TcpRelay relay(server_.port);
    const ShortDatabaseTimeout bound;
    // Every new session goes through the relay too.
    testdb::Server through = server_;
    through.port = relay.Port();
    DBConnectionString = testdb::ConnectionString(through, kDb);
    TEditTestWnd& wnd = OpenTest(1);
    ASSERT_GT(AddQuestion(wnd, QStringLiteral("Вопрос без сервера")), 0);
    Retype(*Panel(wnd).TimeEdit(), 2, QStringLiteral("25"));

    relay.Stall(true);
    dialogs.calls.clear();
    dialogs.onShow = [this](const ScriptedDialogs::Call& c) {
        if (c.text.startsWith(QStringLiteral("А связи так и нет")))
            dialogs.answers.insert(dialogs.answers.begin(), mrCancel);
    };
    ClickOn(*wnd.OkButton());
    const QStringList texts = dialogs.texts();
    ASSERT_EQ(texts.size(), 3) << texts.join(" | ").toStdString();
    EXPECT_TRUE(ToldNoServer(texts.mid(0, 2)));
    EXPECT_EQ(texts[2], kNoServer);
    ASSERT_EQ(Windows<TEditTestWnd>().size(), 1u);
    EXPECT_EQ(Panel(wnd).TimeEdit()->GetText(), "25");
    EXPECT_TRUE(Column(*wnd.QuestionsBox(), "qtext").contains("Вопрос без сервера"));

    relay.Stall(false);
    dialogs.onShow = nullptr;
    dialogs.calls.clear();
    ClickOn(*wnd.OkButton());
    EXPECT_EQ(Messages(), QStringList{kRenewed});
    EXPECT_TRUE(Windows<TEditTestWnd>().empty());
    ExpectTheWorkStored(QStringLiteral("Вопрос без сервера"));
    form.reset(); // before the relay goes
}

// Another copy opens the test while this window's link is stalled (the server ended the silent session:
// here it is killed at once) and changes two questions that the window changed too. The window finds its
// session lost: while that copy holds the test it keeps its work and says so; then it carries over what
// that copy's changes left alone and names the rest, and OK stores it.
TEST_F(TestEditing, AnotherCopyThatChangedTheTestMeanwhileIsToldWithWhatCouldNotBeKept)
{
    testdb::TcpRelay relay(server_.port);
    const ShortDatabaseTimeout bound;
    TEditTestWnd& wnd = OpenThrough(relay, 1);
    const long long session = testdb::ScalarInt(wnd.Conn(), "select connection_id()");
    ASSERT_NO_FATAL_FAILURE(MoveAside(wnd));
    ASSERT_GT(AddQuestion(wnd, QStringLiteral("Вопрос этого окна")), 0);
    ASSERT_NO_FATAL_FAILURE(EditQuestion(wnd, 2, QStringLiteral("7")));
    for (int question : {5, 6}) {
        ClickOn(*RowOf(*wnd.QuestionsList(), "id", question));
        ClickOn(ListButton(wnd, 2));
    }
    Retype(*Panel(wnd).TimeEdit(), 2, QStringLiteral("25"));
    ASSERT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();

    relay.StallOpen(true);
    admin_->Execute(QStringLiteral("KILL %1").arg(session));
    std::unique_ptr<TADOConnection> other = OtherUser();
    ASSERT_EQ(testdb::ScalarInt(*other, "select GET_LOCK(CONCAT('ortelan.test.', DATABASE(), '.', 1), 10)"), 1);
    other->BeginTrans();
    for (int question : {2, 5}) {
        other->Execute(QStringLiteral("insert into test_quests(id_test, qtext, gr_num) values (1, 'Вопрос другого "
                                      "пользователя %1', 1)")
                           .arg(question));
        other->Execute(QStringLiteral("update test_quests set next_release=LAST_INSERT_ID() where id=%1").arg(question));
    }
    other->CommitTrans();

    dialogs.calls.clear();
    ClickOn(ListButton(wnd, 0));
    EXPECT_EQ(Messages(), QStringList{kTaken});
    EXPECT_TRUE(Windows<TQuestionWnd>().empty());
    EXPECT_EQ(Scalar("select count(*) from test_quests where qtext='Вопрос этого окна'"), 0);

    ReleaseTestEditLock(*other, 1);
    dialogs.calls.clear();
    ClickOn(*wnd.OkButton());
    EXPECT_EQ(Messages(), QStringList{kPartlyKept.arg(
                              "изменение вопроса «Чему равен предел (1 + 1/n)^n при n, стремящемся к бесконечн…»;\r"
                              "удаление вопроса «Какие из функций являются чётными?»")});
    ASSERT_EQ(Windows<TEditTestWnd>().size(), 1u);
    EXPECT_EQ(Scalar("select count(*) from test_quests where qtext='Вопрос этого окна'"), 0);
    const QStringList shown = Column(*wnd.QuestionsBox(), "qtext");
    EXPECT_TRUE(shown.contains("Вопрос этого окна"));
    EXPECT_TRUE(shown.contains("Вопрос другого пользователя 2"));
    EXPECT_TRUE(shown.contains("Вопрос другого пользователя 5"));
    EXPECT_FALSE(Column(*wnd.QuestionsBox(), "id").contains("6"));
    EXPECT_EQ(Panel(wnd).TimeEdit()->GetText(), "25");

    dialogs.calls.clear();
    ClickOn(*wnd.OkButton());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_TRUE(Windows<TEditTestWnd>().empty());
    EXPECT_EQ(Rows(R"(
                  select qtext
                  from test_quests
                  where id_test=1 and next_release is null and id not in (1, 3, 4)
                  order by id)"),
              "Вопрос другого пользователя 2;Вопрос другого пользователя 5;Вопрос этого окна");
    EXPECT_EQ(Rows("select test_time from tests where id=1"), "25");
    relay.Resume();
    form.reset(); // before the relay goes
}

TEST_F(TestEditing, AQuestionWithoutTextOrAnswersIsNotStored)
{
    const QString before = Snapshot();
    TEditTestWnd& wnd = OpenTest(1);
    // Nothing taken from Word.
    TQuestionWnd& empty = AddEmptyQuestion(wnd);
    EXPECT_EQ(Messages(), QStringList{"У вопроса нет текста." + kNotSaved});
    ASSERT_EQ(Windows<TQuestionWnd>().size(), 1u);
    EXPECT_EQ(Topmost<TQuestionWnd>().Question(), empty.Question());
    ClickOn(*empty.CancelButton());

    // A document taken back unchanged, a text with no answers, answers of blanks and stops only.
    const struct {
        QString text;
        QString answers;
        QString message;
    } cases[] = {
        {QString(), QString(), QStringLiteral("У вопроса нет текста.")},
        {QStringLiteral("Вопрос без ответов"), QString(), QStringLiteral("У вопроса нет ни одного ответа.")},
        {QStringLiteral("Вопрос без ответов"), QStringLiteral("  ;\r.\r"), QStringLiteral("У вопроса нет ни одного ответа.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + "/" + c.answers.toStdString());
        dialogs.calls.clear();
        ClickOn(ListButton(wnd, 0));
        TQuestionWnd& q = Topmost<TQuestionWnd>();
        ASSERT_NO_FATAL_FAILURE(FillInWord(q, c.text, c.answers));
        dialogs.calls.clear();
        ClickOn(*q.OkButton());
        EXPECT_EQ(Messages(), QStringList{c.message + kNotSaved});
        ASSERT_EQ(Windows<TQuestionWnd>().size(), 1u);
        ClickOn(*q.CancelButton());
        EXPECT_EQ(Column(*wnd.QuestionsBox(), "id").size(), 6);
    }
    ClickOn(*wnd.OkButton());
    EXPECT_EQ(Snapshot(), before);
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

TEST_F(TestEditing, DeletingATestKeepsTheCursorOnItsRecordNumberAndTakesItsQuestions)
{
    const int own = AddOwnTest();
    ASSERT_EQ(OwnParts(), 6);
    TRgnDBRecordList& list = *Tests().List();
    ClickOn(*RowOf(list, "id", own));
    ASSERT_EQ(list.GetSelectedRecNo(), 1);
    dialogs.answers = {mrCancel};
    ClickOn(*Tests().ToolBar()->GetButton(2));
    EXPECT_EQ(Scalar("select count(*) from tests"), 3);
    ClickOn(*Tests().ToolBar()->GetButton(2));
    EXPECT_EQ(dialogs.calls.back().text, "Удалить выбранный тест?");
    EXPECT_EQ(Scalar("select count(*) from tests"), 2);
    // Its questions go with it, every release, with their answers and pictures.
    EXPECT_EQ(OwnParts(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from test_quests where id_test=%1").arg(own)), 0);
    EXPECT_EQ(Column(Tests(), "id"), (QStringList{"1", "2"}));
    EXPECT_EQ(list.GetSelectedRecNo(), 1);
    EXPECT_EQ(list.GetDataSet()->FieldByName("id")->AsInteger(), 1);
    EXPECT_FALSE(form->MainConnection.InTransaction());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
}

// A test that is linked, or that a student has attempted, stays with all of it; the user is told why
// and the list stays on it.
TEST_F(TestEditing, ALinkedOrAttemptedTestIsNotDeletedAndTheListStaysOnIt)
{
    const int own = AddOwnTest();
    const QString questions = QStringLiteral("select count(*) from test_quests where id_test=%1");
    const struct {
        const char* what;
        int test;
        const char* setup; // %1 the test
        const char* undo;
        QString message;
    } cases[] = {
        {"linked to curriculum positions", 1, "", "", kLinked},
        {"linked and attempted", 2, "", "", kAttempted},
        {"linked to an academic difference", own, "insert into test_to_ad(id_acad_dif_content, id_test) values (1, %1)",
         "delete from test_to_ad where id_test=%1", kLinked},
        {"variants drawn for a student", own,
         "insert into test_quests_to(id_test_quests, id_account, try_num) "
         "select id, 6, 1 from test_quests where id_test=%1 and next_release is null",
         "delete from test_quests_to where id_account=6 and try_num=1 and id_test_quests in "
         "(select id from test_quests where id_test=%1)",
         kAttempted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.setup)
            admin_->Execute(QString::fromUtf8(c.setup).arg(c.test));
        const int before = Scalar(questions.arg(c.test));
        dialogs.calls.clear();
        DeleteTest(c.test);
        EXPECT_EQ(Messages(), QStringList{c.message});
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tests where id=%1").arg(c.test)), 1);
        EXPECT_EQ(Scalar(questions.arg(c.test)), before);
        EXPECT_EQ(Column(Tests(), "id").size(), 3);
        EXPECT_EQ(SelectedTest(), c.test);
        EXPECT_FALSE(form->MainConnection.InTransaction());
        if (*c.undo)
            admin_->Execute(QString::fromUtf8(c.undo).arg(c.test));
    }
    EXPECT_EQ(OwnParts(), 6);
}

// Another copy of the program has the test open for editing (a second connection holds its edit lock):
// here it is neither opened for editing nor deleted. The lock dies with that program's connection, and
// the window opened here then keeps the other copies out until it closes.
TEST_F(TestEditing, ATestOpenForEditingInAnotherCopyIsNeitherOpenedNorDeletedHere)
{
    const int own = AddOwnTest();
    std::unique_ptr<TADOConnection> other = OtherUser();
    ASSERT_TRUE(TakeTestEditLock(*other, own));

    DeleteTest(own);
    EXPECT_EQ(Messages(), QStringList{kDeleteOpenElsewhere});
    EXPECT_EQ(OwnParts(), 6);
    EXPECT_EQ(SelectedTest(), own);
    dialogs.calls.clear();
    DoubleClickTest(own);
    EXPECT_EQ(Messages(), QStringList{kOpenElsewhere});
    EXPECT_TRUE(Windows<TEditTestWnd>().empty());
    EXPECT_FALSE(form->MainConnection.InTransaction());

    other.reset();
    dialogs.calls.clear();
    TEditTestWnd& wnd = OpenTest(own);
    other = OtherUser();
    EXPECT_FALSE(TakeTestEditLock(*other, own));
    ClickOn(*wnd.CancelButton());
    ASSERT_TRUE(Windows<TEditTestWnd>().empty());
    EXPECT_TRUE(TakeTestEditLock(*other, own));
    ReleaseTestEditLock(*other, own);

    DeleteTest(own);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tests where id=%1").arg(own)), 0);
}

// The edit window's session lives as long as the window: the server ends it after a few minutes of
// silence, and the window keeps it talking meanwhile without touching its transaction.
TEST_F(TestEditing, TheEditSessionIsKeptAliveAndTheServerEndsItOnceItsCopyFallsSilent)
{
    TEditTestWnd& wnd = OpenTest(1);
    ASSERT_NO_FATAL_FAILURE(MoveAside(wnd));
    EXPECT_EQ(testdb::ScalarInt(wnd.Conn(), "select @@session.wait_timeout"), TEditTestSession::IdleSeconds);
    EXPECT_LE(TEditTestSession::IdleSeconds, 600);
    const QTimer& keepAlive = wnd.Session().KeepAliveTimer();
    EXPECT_TRUE(keepAlive.isActive());
    EXPECT_LE(keepAlive.interval(), TEditTestSession::IdleSeconds * 1000 / 3);
    const int added = AddQuestion(wnd, QStringLiteral("Вопрос, пока окно открыто"));
    ASSERT_GT(added, 0);
    wnd.Session().KeepAlive();
    EXPECT_TRUE(wnd.Session().Alive());
    EXPECT_TRUE(wnd.Conn().InTransaction());
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from test_quests where id=%1").arg(added)), 0);
    ClickOn(*wnd.OkButton());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_FALSE(keepAlive.isActive());
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from test_quests where id=%1").arg(added)), 1);

    // A copy whose network went (nothing passes, the connection stays open): the server ends its
    // silent session and the test is free again.
    testdb::TcpRelay relay(server_.port);
    testdb::Server through = server_;
    through.port = relay.Port();
    const QString programs = DBConnectionString;
    DBConnectionString = testdb::ConnectionString(through, kDb);
    const int idle = TEditTestSession::IdleSeconds;
    TEditTestSession::IdleSeconds = 2;
    TEditTestWnd& lost = OpenTest(2);
    TEditTestSession::IdleSeconds = idle;
    DBConnectionString = programs;
    relay.Stall(true);
    std::unique_ptr<TADOConnection> other = OtherUser();
    EXPECT_EQ(testdb::ScalarInt(*other, "select GET_LOCK(CONCAT('ortelan.test.', DATABASE(), '.', 2), 60)"), 1);
    ReleaseTestEditLock(*other, 2);
    relay.Stall(false);
    dialogs.calls.clear();
    ClickOn(*lost.CancelButton());
    EXPECT_TRUE(Windows<TEditTestWnd>().empty());
    form.reset(); // before the relay goes
}

// A student starts the test (variants drawn, the attempt logged) while it is open for editing with
// changes pending: nothing the window holds makes the student wait, and the window still stores.
TEST_F(TestEditing, StudentsTakeATestWhileItIsBeingEdited)
{
    TEditTestWnd& wnd = OpenTest(1);
    ASSERT_NO_FATAL_FAILURE(MoveAside(wnd));
    const int added = AddQuestion(wnd, QStringLiteral("Новый вопрос"));
    ASSERT_GT(added, 0);
    ASSERT_NO_FATAL_FAILURE(EditQuestion(wnd, 2));

    std::unique_ptr<TADOConnection> student = OtherUser();
    TRgnWindow& view = Screen().Add<TRgnWindow>(880, 620, 8, 8, wkNormal);
    TKVRTest& test = view.Add<TKVRTest>(840, 560);
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(GenerateVariants(*student, 1, 7), 1);
    EXPECT_TRUE(LoadTest(test, *student, 1, 7, 1, true));
    EXPECT_LT(took.elapsed(), 2000);
    EXPECT_EQ(test.QuestionCount(), 4);
    EXPECT_EQ(Scalar("select count(*) from log_test_passing where id_account=7 and id_test=1"), 1);
    view.Close();

    ClickOn(*wnd.OkButton());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from test_quests where id=%1").arg(added)), 1);
}

// The window shows the test as it is stored when it opens, not as the (older) tests list shows it.
TEST_F(TestEditing, TheEditWindowShowsTheSettingsAsStoredWhenItOpens)
{
    admin_->Execute("update tests set test_note='Описание другого пользователя', test_time=33, id_discipline=2 "
                    "where id=1");
    ASSERT_EQ(Column(Tests(), "test_time").first(), "20");
    TEditTestWnd& wnd = OpenTest(1);
    EXPECT_EQ(Panel(wnd).NoteEdit()->GetText(), "Описание другого пользователя");
    EXPECT_EQ(Panel(wnd).TimeEdit()->GetText(), "33");
    EXPECT_EQ(dynamic_cast<TRgnComboBox*>(wnd.FindObject("CBDis"))->GetText(), "Бухгалтерский учёт");
    ClickOn(*wnd.CancelButton());
}

// Settings that someone stored while the window was open are not overwritten: OK stores nothing, says
// so and offers the stored settings; shown, they are what the next OK stores over.
TEST_F(TestEditing, SettingsStoredElsewhereMeanwhileAreNotOverwritten)
{
    TEditTestWnd& wnd = OpenTest(2);
    ASSERT_NO_FATAL_FAILURE(MoveAside(wnd));
    admin_->Execute("update tests set test_note='Описание другого пользователя' where id=2");
    const int added = AddQuestion(wnd, QStringLiteral("Новый вопрос"));
    ASSERT_GT(added, 0);
    TKVRTestConfigPanel& panel = Panel(wnd);
    Retype(*panel.TimeEdit(), 2, QStringLiteral("45"));
    const QString stored = Snapshot();

    for (int answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer);
        dialogs.calls.clear();
        dialogs.answers = {answer};
        ClickOn(*wnd.OkButton());
        ASSERT_EQ(dialogs.calls.size(), 1u);
        EXPECT_EQ(dialogs.calls[0].kind, ScriptedDialogs::Kind::MessageDlg);
        EXPECT_EQ(dialogs.calls[0].text, kSettingsChanged);
        ASSERT_EQ(Windows<TEditTestWnd>().size(), 1u);
        EXPECT_EQ(Snapshot(), stored);
        EXPECT_TRUE(Column(*wnd.QuestionsBox(), "id").contains(QString::number(added)));
    }
    EXPECT_EQ(panel.NoteEdit()->GetText(), "Описание другого пользователя");
    EXPECT_EQ(panel.TimeEdit()->GetText(), "10");

    Retype(*panel.TimeEdit(), 2, QStringLiteral("45"));
    dialogs.calls.clear();
    ClickOn(*wnd.OkButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join('\n').toStdString();
    EXPECT_TRUE(Windows<TEditTestWnd>().empty());
    EXPECT_EQ(Rows("select test_note, test_time from tests where id=2"), "Описание другого пользователя|45");
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from test_quests where id=%1").arg(added)), 1);
}

// OK on a test that someone deleted while the window was open stores nothing and says so; the window
// stays until the user closes it.
TEST_F(TestEditing, OkOnATestDeletedMeanwhileStoresNothingAndSaysSo)
{
    const int own = AddOwnTest();
    TEditTestWnd& wnd = OpenTest(own);
    Retype(*Panel(wnd).NameEdit(), 0, QStringLiteral("!"));
    // Another user goes round the edit lock.
    admin_->Execute(QStringLiteral("delete from tests where id=%1").arg(own));
    ClickOn(*wnd.OkButton());
    EXPECT_EQ(Messages(), QStringList{kTestDeleted});
    ASSERT_EQ(Windows<TEditTestWnd>().size(), 1u);
    ClickOn(*wnd.CancelButton());
    EXPECT_TRUE(Windows<TEditTestWnd>().empty());
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tests where id=%1").arg(own)), 0);
}

TEST_F(TestEditing, OkOfANewTestLoaderWithoutADocumentIsRefused)
{
    ClickOn(*Tests().ToolBar()->GetButton(0));
    TRgnButton& newTest = ChoiceButton(QStringLiteral("Новый тест"));
    EXPECT_EQ(newTest.GetParentWindow()->Kind(), wkModal);
    ClickOn(newTest);
    TKVRTestLoaderWnd& loader = Topmost<TKVRTestLoaderWnd>();
    EXPECT_EQ(loader.DisciplineCombo()->List()->Count(), 7);
    EXPECT_EQ(loader.DisciplineCombo()->GetValue().toInt(), 0);
    ClickOn(*loader.OkButton());
    EXPECT_EQ(Messages(), QStringList{"Тест не загружен: загрузите документ Word с тестом." + kNotSaved});
    EXPECT_EQ(Windows<TKVRTestLoaderWnd>().size(), 1u);
    EXPECT_EQ(Scalar("select count(*) from tests"), 2);
    EXPECT_EQ(Column(Tests(), "id").size(), 2);
}

// Every command on a test or a question, pressed where its list shows no row, only says what to choose:
// no window opens and nothing is stored.
TEST_F(TestEditing, ACommandOnAListThatShowsNoRowOnlySaysWhatToChoose)
{
    admin_->Execute("insert into tests(test_name, test_note, qcount, test_time, id_discipline) "
                    "values ('Без вопросов', '', 1, 10, 1)");
    const int empty = Scalar("select max(id) from tests");
    ClickTool(Tests(), "Обновить список");
    const QString counted = "select (select count(*) from tests), (select count(*) from test_quests)";

    // A test without questions.
    TEditTestWnd& wnd = OpenTest(empty);
    ASSERT_TRUE(Column(*wnd.QuestionsBox(), "id").isEmpty());
    ExpectToolsOnlySay({{wnd.QuestionsBox(), "Изменить вопрос", "Выберите вопрос."},
                        {wnd.QuestionsBox(), "Удалить вопрос", "Выберите вопрос."}},
                       counted);
    ClickOn(*wnd.CancelButton());

    // The tests could not be read again: the list stays closed.
    Tests().List()->GetDataSet()->Close();
    Screen().UpdateObject(Tests().List());
    ExpectToolsOnlySay({{&Tests(), "Выгрузить тест в Word", "Выберите тест."},
                        {&Tests(), "Удаление теста", "Выберите тест."}},
                       counted);
    ClickTool(Tests(), "Добавление нового теста, либо\n\rдополнение выделенного");
    TRgnButton& append = ChoiceButton(QStringLiteral("Дополнить текущий"));
    ExpectOnlySaid([&] { ClickOn(append); }, "Выберите тест, который нужно дополнить.", counted);
}

// "Дополнить текущий" whose save loses its session runs again on a new one (the way back), and the run
// again holds the test's edit lock before it stores anything: another copy cannot open the test meanwhile.
// Here the first run's question and the second run's answer are held on the stalled link, and another copy
// tries to open the test while the second run waits.
TEST_F(TestEditing, TheExtendingLoadersSaveRunAgainOnANewSessionHoldsTheTestsEditLock)
{
    const QString path = dir.filePath(QStringLiteral("один вопрос.docx"));
    ASSERT_NO_FATAL_FAILURE(WriteOneQuestionTest(path, QStringLiteral("Сколько будет 2 + 2?")));
    testdb::TcpRelay relay(server_.port);
    testdb::Server through = server_;
    through.port = relay.Port();
    WriteIniFor(through, kDb);
    const ShortDatabaseTimeout bound;
    ASSERT_NO_FATAL_FAILURE(SignIn(kAdmin));
    ASSERT_NO_FATAL_FAILURE(ShowPage(kTests));
    ClickOn(*RowOf(*Tests().List(), "id", 2));
    ClickOn(*Tests().ToolBar()->GetButton(0));
    ClickOn(ChoiceButton(QStringLiteral("Дополнить текущий")));
    TKVRTestLoaderWnd& loader = Topmost<TKVRTestLoaderWnd>();
    dialogs.fileAnswers = {path};
    ClickOn(*loader.LoadButton());
    ASSERT_EQ(loader.Test()->QuestionCount(), 1) << Messages().join('\n').toStdString();

    relay.StallOnSend("insert into test_quests");
    std::atomic<int> otherGot{-1};
    std::thread otherCopy([&] {
        const auto heldOnLink = [&](int Links) {
            for (int i = 0; i < 2000 && relay.Held() < Links; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return relay.Held() >= Links;
        };
        if (!heldOnLink(1))
            return;
        relay.StallOnSend("insert into tq_answers");
        if (!heldOnLink(2))
            return;
        std::unique_ptr<TADOConnection> other = OtherUser();
        otherGot = TakeTestEditLock(*other, 2) ? 1 : 0;
    });
    dialogs.calls.clear();
    ClickOn(*loader.OkButton());
    otherCopy.join();
    EXPECT_EQ(otherGot, 0);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_TRUE(Closed(loader));
    EXPECT_EQ(Scalar("select count(*) from test_quests where id_test=2 and next_release is null"), 5);
    EXPECT_EQ(Scalar("select count(*) from test_quests where qtext='Сколько будет 2 + 2?'"), 1);
    EXPECT_EQ(Scalar("select count(*) from tq_answers a join test_quests q on q.id=a.id_quest "
                     "where q.qtext='Сколько будет 2 + 2?'"),
              2);
    // The lock was the save's alone.
    EXPECT_TRUE(TakeTestEditLock(*OtherUser(), 2));
    relay.Resume();
    form.reset(); // before the relay goes
}

// --- question windows and their test window ---

// The ticks of a question window's answers, as Rows gives a release's tq_answers.is_true in their order.
QString Ticks(const TQuestionWnd& Q)
{
    QStringList ticks;
    for (const TKVRAnswer* a : Q.Question()->GetAnswerList())
        ticks << (a->GetChecked() ? "1" : "0");
    return ticks.join(';');
}

// The test window's "Сохранить" never closes a question window away with what it holds: an answer ticked
// since it opened, or its question out in Word with "Принять из Word" pending. Nothing is stored, the user
// is told what the window holds, and it stays in front; once the question is saved (or its window closed),
// the same "Сохранить" stores it all. An untouched question window beside it closes with the test window.
TEST_F(TestEditing, TheTestsSaveLeavesAQuestionWindowThatHoldsInputOpenAndSaysSo)
{
    for (const bool inWord : {false, true}) {
        SCOPED_TRACE(inWord ? "out in Word" : "an answer ticked");
        RestoreTestTables(*admin_);
        const QString before = Snapshot();
        TEditTestWnd& wnd = OpenTest(1);
        DoubleClickNearLeft(*RowOf(*wnd.QuestionsList(), "id", 2));
        TQuestionWnd& q = Topmost<TQuestionWnd>();
        ASSERT_EQ(q.Question()->QuestionId, 2);
        if (inWord) {
            ClickOn(*q.WordEditButton());
            ASSERT_EQ(q.WordEditButton()->Caption(), QStringLiteral("Принять из Word"));
        } else {
            ClickOn(*q.Question()->GetAnswerList().at(0)->CheckBox());
        }
        const QString ticks = Ticks(q);
        DoubleClickNearLeft(*RowOf(*wnd.QuestionsList(), "id", 3));
        TQuestionWnd& untouched = Topmost<TQuestionWnd>();
        ASSERT_NE(&untouched, &q);

        dialogs.calls.clear();
        ClickOn(*wnd.OkButton());
        EXPECT_EQ(dialogs.texts(), QStringList{inWord ? kQuestionInWordInWindow : kQuestionChangedInWindow});
        ASSERT_EQ(Windows<TEditTestWnd>().size(), 1u);
        ASSERT_FALSE(Closed(q));
        EXPECT_EQ(Screen().GetActiveWindow(), &q);
        EXPECT_EQ(Ticks(q), ticks);
        EXPECT_EQ(Snapshot(), before);

        dialogs.calls.clear();
        if (inWord) {
            dialogs.answers = {mrYes};
            ClickOn(*q.CloseButton());
        } else {
            ClickOn(*q.OkButton());
        }
        ASSERT_TRUE(Closed(q));
        dialogs.calls.clear();
        ClickOn(*wnd.OkButton());
        EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
        EXPECT_TRUE(Windows<TEditTestWnd>().empty());
        EXPECT_TRUE(Windows<TQuestionWnd>().empty());
        if (inWord)
            EXPECT_EQ(Snapshot(), before);
        else
            EXPECT_EQ(Rows("select a.is_true from test_quests q join tq_answers a on a.id_quest=q.next_release "
                           "where q.id=2 order by a.id"),
                      ticks);
    }
}

// A save whose answer was lost, found stored at the test window's next "Сохранить" while a question window
// holds an answer ticked since: nothing says that this input is kept while its window goes. The window is
// named and stays; its own "Сохранить" stores the question over what was stored, and the test's then stores it.
TEST_F(TestEditing, ASaveFoundStoredNeverClosesAQuestionWindowWithInputItCalledKept)
{
    const ShortDatabaseTimeout bound;
    testdb::TcpRelay relay(server_.port);
    TQuestionWnd* question = nullptr;
    TEditTestWnd& wnd = SaveWithItsAnswerLost(relay, QStringLiteral("Вопрос до обрыва"), [&](TEditTestWnd& W) {
        DoubleClickNearLeft(*RowOf(*W.QuestionsList(), "id", 2));
        question = &Topmost<TQuestionWnd>();
    });
    ASSERT_NE(question, nullptr);
    TQuestionWnd& q = *question;
    Screen().AddWindow(&q);
    ClickOn(*q.Question()->GetAnswerList().at(0)->CheckBox());
    const QString ticks = Ticks(q);
    ASSERT_NO_FATAL_FAILURE(
        LetTheHeldCommitLand(relay, "select count(*) from test_quests where qtext='Вопрос до обрыва'"));
    ServerBack();

    dialogs.calls.clear();
    ClickOn(*wnd.OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{kQuestionChangedInWindow});
    ASSERT_FALSE(Closed(q));
    ASSERT_EQ(Windows<TEditTestWnd>().size(), 1u);

    dialogs.calls.clear();
    ClickOn(*q.OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{kStoredEarlier + kSaveThem});
    EXPECT_TRUE(Closed(q));
    dialogs.calls.clear();
    ClickOn(*wnd.OkButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(Windows<TEditTestWnd>().empty());
    ExpectTheWorkStored(QStringLiteral("Вопрос до обрыва"));
    EXPECT_EQ(Rows("select a.is_true from test_quests q join tq_answers a on a.id_quest=q.next_release "
                   "where q.id=2 order by a.id"),
              ticks);
    relay.Resume();
    form.reset(); // before the relay goes
}

// While a save's answer is lost, a double click on a question opens it: found stored meanwhile, the window
// says so and goes on over what was stored instead of closing. A question already open comes forward
// instead of a second window of it, and its change is stored as the question's one new release.
TEST_F(TestEditing, ADoubleClickOnAQuestionOpensItAfterASaveFoundStoredAndAnOpenOneComesForward)
{
    const ShortDatabaseTimeout bound;
    testdb::TcpRelay relay(server_.port);
    TEditTestWnd& wnd = SaveWithItsAnswerLost(relay, QStringLiteral("Вопрос перед обрывом"));
    ASSERT_NO_FATAL_FAILURE(
        LetTheHeldCommitLand(relay, "select count(*) from test_quests where qtext='Вопрос перед обрывом'"));
    ServerBack();

    dialogs.calls.clear();
    DoubleClickNearLeft(*RowOf(*wnd.QuestionsList(), "id", 2));
    EXPECT_EQ(dialogs.texts(), QStringList{kStoredMeanwhile});
    ASSERT_EQ(Windows<TEditTestWnd>().size(), 1u);
    ASSERT_EQ(Windows<TQuestionWnd>().size(), 1u);
    TQuestionWnd& q = Topmost<TQuestionWnd>();
    EXPECT_EQ(q.Question()->QuestionId, 2);
    ExpectTheWorkStored(QStringLiteral("Вопрос перед обрывом"));
    // The window holds the test again, on a new session over what was stored.
    EXPECT_FALSE(TakeTestEditLock(*OtherUser(), 1));

    DoubleClickNearLeft(*RowOf(*wnd.QuestionsList(), "id", 3));
    ASSERT_EQ(Windows<TQuestionWnd>().size(), 2u);
    dialogs.calls.clear();
    DoubleClickNearLeft(*RowOf(*wnd.QuestionsList(), "id", 2));
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(Windows<TQuestionWnd>().size(), 2u);
    EXPECT_EQ(Screen().GetActiveWindow(), &q);

    ClickOn(*q.Question()->GetAnswerList().at(0)->CheckBox());
    const QString ticks = Ticks(q);
    ClickOn(*q.OkButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    ClickOn(*Topmost<TQuestionWnd>().CancelButton());
    ClickOn(*wnd.OkButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(Windows<TEditTestWnd>().empty());
    EXPECT_EQ(Rows("select a.is_true from test_quests q join tq_answers a on a.id_quest=q.next_release "
                   "where q.id=2 order by a.id"),
              ticks);
    EXPECT_EQ(Scalar("select count(*) from test_quests n join test_quests q on q.next_release=n.id "
                     "where q.id=2 and n.next_release is null"),
              1);
    relay.Resume();
    form.reset(); // before the relay goes
}

// Reopened right after its window was closed with its save's answer lost, before that window's own look
// found the server, the test opens: the user's own earlier session, which still holds the test's edit lock,
// is ended first. The window shows what the held COMMIT stored; what it had not sent never lands.
TEST_F(TestEditing, ATestReopenedRightAfterItsWindowClosedWithItsSaveUnknownOpens)
{
    const ShortDatabaseTimeout bound;
    for (const bool landed : {true, false}) {
        SCOPED_TRACE(landed ? "the held COMMIT landed" : "the COMMIT still held");
        RestoreTestTables(*admin_);
        testdb::TcpRelay relay(server_.port);
        const QString stored = "select count(*) from test_quests where qtext='Вопрос перед закрытием'";
        TEditTestWnd& wnd = SaveWithItsAnswerLost(relay, QStringLiteral("Вопрос перед закрытием"));
        dialogs.answers = {mrYes};
        ClickOn(*wnd.CancelButton());
        ASSERT_TRUE(Windows<TEditTestWnd>().empty());
        if (landed) {
            ASSERT_NO_FATAL_FAILURE(LetTheHeldCommitLand(relay, stored));
        }
        ServerBack();

        dialogs.calls.clear();
        DoubleClickTest(1);
        EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
        ASSERT_EQ(Windows<TEditTestWnd>().size(), 1u);
        TEditTestWnd& again = Topmost<TEditTestWnd>();
        EXPECT_EQ(Panel(again).TimeEdit()->GetText(), landed ? "25" : "20");
        EXPECT_EQ(ListedMinutes(1), landed ? "25" : "20");
        EXPECT_EQ(Column(*again.QuestionsBox(), "qtext").contains("Вопрос перед закрытием"), landed);
        relay.Resume();
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // what the link held had its chance to land
        EXPECT_EQ(Scalar(stored), landed ? 1 : 0);
        ClickOn(*again.CancelButton());
        EXPECT_TRUE(Windows<TEditTestWnd>().empty());
    }
    form.reset(); // before the relay goes
}

// A question window stays in front of its test window whatever is clicked there (a row, the delete button
// answered Cancel, the list's refresh, the settings), and a second one opens beside the first, its caption
// band in view.
TEST_F(TestEditing, QuestionWindowsStayInFrontOfTheirTestWindowAndASecondOneOpensBesideTheFirst)
{
    TEditTestWnd& wnd = OpenTest(1);
    DoubleClickNearLeft(*RowOf(*wnd.QuestionsList(), "id", 2));
    TQuestionWnd& first = Topmost<TQuestionWnd>();
    ClickOn(ListButton(wnd, 0));
    TQuestionWnd& second = Topmost<TQuestionWnd>();
    ASSERT_NE(&second, &first);
    EXPECT_GE(second.Left() - first.Left(), 24);
    EXPECT_GE(second.Top() - first.Top(), 24);
    // Out of the way of the test window's buttons, one beside the other.
    DragTo(first, Screen().Width() - first.Width() - 32);
    DragTo(second, Screen().Width() - second.Width());
    ASSERT_EQ(Screen().GetActiveWindow(), &second);

    const std::function<void()> clicks[] = {
        [&] { ClickNearLeft(*RowOf(*wnd.QuestionsList(), "id", 4)); },
        [&] {
            dialogs.answers = {mrCancel};
            ClickOn(ListButton(wnd, 2));
        },
        [&] { ClickOn(ListButton(wnd, 3)); },
        [&] { ClickNearLeft(*Panel(wnd).NameEdit()); },
    };
    for (const auto& click : clicks) {
        click();
        EXPECT_EQ(Screen().GetActiveWindow(), &second);
        EXPECT_GT(Screen().IndexOfWindow(&first), Screen().IndexOfWindow(&wnd));
    }
    EXPECT_EQ(dialogs.texts(), QStringList{"Удалить выбранный вопрос?"});
    EXPECT_EQ(Column(*wnd.QuestionsBox(), "id").size(), 6);
    ClickOn(*second.CancelButton());
    ClickOn(*first.CancelButton());
    ClickOn(*wnd.CancelButton());
    EXPECT_TRUE(Windows<TEditTestWnd>().empty());
}

// Closing a question window whose question changed (an answer ticked) or is out in Word ("Принять из Word"
// pending), by its Cancel or its close button, asks first: "Нет" keeps it with its question, "Да" closes it.
// An untouched one closes without a word.
TEST_F(TestEditing, ClosingAQuestionWindowWithUnsavedWorkAsksFirst)
{
    const QString before = Snapshot();
    TEditTestWnd& wnd = OpenTest(1);
    enum Work { Untouched, Ticked, InWord };
    const struct {
        Work work;
        bool closeButton;
        QString asked;
    } cases[] = {
        {Untouched, false, QString()},     {Untouched, true, QString()},
        {Ticked, false, kCloseChangedQuestion}, {Ticked, true, kCloseChangedQuestion},
        {InWord, false, kCloseQuestionInWord},  {InWord, true, kCloseQuestionInWord},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.work).arg(c.closeButton).toStdString());
        DoubleClickNearLeft(*RowOf(*wnd.QuestionsList(), "id", 2));
        TQuestionWnd& q = Topmost<TQuestionWnd>();
        if (c.work == Ticked)
            ClickOn(*q.Question()->GetAnswerList().at(0)->CheckBox());
        if (c.work == InWord)
            ClickOn(*q.WordEditButton());
        const QString ticks = Ticks(q);
        TRgnButton& close = c.closeButton ? *q.CloseButton() : *q.CancelButton();
        dialogs.calls.clear();
        if (!c.asked.isEmpty()) {
            dialogs.answers = {mrNo};
            ClickOn(close);
            EXPECT_EQ(dialogs.texts(), QStringList{c.asked});
            ASSERT_FALSE(Closed(q));
            EXPECT_EQ(Ticks(q), ticks);
            EXPECT_EQ(q.WordEditButton()->Caption(),
                      c.work == InWord ? QStringLiteral("Принять из Word") : QStringLiteral("Править в Word"));
            dialogs.calls.clear();
            dialogs.answers = {mrYes};
        }
        ClickOn(close);
        EXPECT_EQ(dialogs.texts(), c.asked.isEmpty() ? QStringList() : QStringList{c.asked});
        EXPECT_TRUE(Closed(q));
    }
    ClickOn(*wnd.OkButton());
    EXPECT_EQ(Snapshot(), before);
}

} // namespace
} // namespace ortelan::apptest
