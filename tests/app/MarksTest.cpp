// The marks list under the students list on the demo data, driven through the screen: it follows the
// chosen student; marks typed in the mark editor are stored, updated, emptied and refused; a result is
// given back for a retake; the attempts of a test are listed and one attempt's answers reviewed.
#include "DemoFixture.h"

#include "engine/kvr_objects.h"
#include "tests/platform/data/TcpRelay.h"

#include <chrono>
#include <set>
#include <thread>
#include <stdexcept>

using namespace ortelan;
using namespace ortelan::apptest;

namespace {

const QString kStudents = QStringLiteral("Студенты");
const QString kViewHint = QStringLiteral("Просмотреть информацию о тестировании");
const QString kClearHint = QStringLiteral("Удалить информацию о тестировании\n\r(для пересдачи)");
const QString kSaveError = QStringLiteral("Ошибка при сохранении данных:\r");

class MarksPage : public DemoForm {
protected:

    // Signs in as the administrator and opens the students page.
    void OpenPage()
    {
        SignIn(kAdmin);
        ShowPage(kStudents);
    }

    TRgnButton& MarksButton(const QString& Hint)
    {
        for (TRgnButton* b : Marks().ToolBar()->Buttons())
            if (b->Hint() == Hint)
                return *b;
        throw std::runtime_error("no button " + Hint.toStdString());
    }

    // The text a list column shows for the record whose Key field is KeyValue.
    static QString Shown(const TKVRDBRecordListBox& Box, const QString& Key, const QString& KeyValue, const QString& Field)
    {
        const qsizetype i = Column(Box, Key).indexOf(KeyValue);
        return i < 0 ? QStringLiteral("<none>") : Column(Box, Field).value(i);
    }

    static QString Text(const QString& Sql)
    {
        TADOQuery q(admin_.get());
        q.SetSQL(Sql);
        q.Open();
        return q.IsEmpty() ? QStringLiteral("<none>") : q.Fields(0)->AsString();
    }

    static std::set<int> Checked(const TKVRTest& Test)
    {
        std::set<int> ids;
        for (const TKVRAnswer* a : Test.GetCheckedAnswers())
            ids.insert(a->AnswerId);
        return ids;
    }
    static std::set<int> Questions(const TKVRTest& Test)
    {
        std::set<int> ids;
        for (int i = 0; i < Test.QuestionCount(); ++i)
            ids.insert(Test.GetQuestion(i)->QuestionId);
        return ids;
    }

    // The students list shows the student whose marks the marks list shows, and that student alone, as
    // the selected one (the orange bar at the row's left end).
    void ExpectMarksStudentSelected()
    {
        auto* marks = dynamic_cast<TADOQuery*>(Marks().List()->GetDataSet());
        ASSERT_NE(marks, nullptr);
        const QString shown = QString::number(marks->Parameters.ParamByName("user_id1").Value.toInt());
        const QStringList ids = Column(Students(), "id_account");
        ASSERT_TRUE(ids.contains(shown)) << shown.toStdString();
        for (const TRgnDBRecordItem* row : Students().List()->Rows()) {
            if (row->RecNo() < 1)
                continue;
            const bool bar = DemoForm::Shown(row->GetAbsLeft() + 1, row->GetAbsTop() + row->Height() / 2) == qRgb(255, 128, 0);
            EXPECT_EQ(bar, ids.value(row->RecNo() - 1) == shown) << "record " << row->RecNo();
        }
    }

    // Opens the attempts window of the current marks row, clicks the attempt numbered TryNum and OK; the
    // answers window that opens.
    TKVRTestViewWnd& ReviewAttempt(const QString& TryNum)
    {
        ClickOn(MarksButton(kViewHint));
        TKVRWindow& attempts = Top();
        auto& box = dynamic_cast<TKVRDBRecordListBox&>(*attempts.FindObject("rlb_try"));
        ClickOn(RowOf(box, "try_num", TryNum));
        ClickOn(*attempts.OkButton());
        return Top<TKVRTestViewWnd>();
    }
};

TEST_F(MarksPage, TheMarksListFollowsTheStudentChosenByClickWheelAndKeys)
{
    OpenPage();
    // Right after the sign-in: the first student of the first group, shown selected.
    EXPECT_EQ(Column(Marks(), "dname"), QStringList({"Гражданское право", "Экономическая теория", "Информатика", "Статистика"}));
    ExpectMarksStudentSelected();

    ChooseStudent("БУ-25", "Петрова");
    const QStringList curriculum = {"Высшая математика", "Экономическая теория", "Бухгалтерский учёт", "Информатика",
                                    "Статистика"};
    EXPECT_EQ(Column(Marks(), "dname"), curriculum);
    EXPECT_EQ(Column(Marks(), "str_mark"), QStringList({"3", "зачтено", "", "", ""}));
    ASSERT_GT(Marks().List()->RowCount(), 0);
    EXPECT_EQ(RowLine(*Marks().List()->Rows()[0]), qRgb(224, 224, 224));

    ChooseStudent("БУ-25", "Иванов");
    EXPECT_EQ(Column(Marks(), "str_mark"), QStringList({"4", "зачтено", "5", "", ""}));
    EXPECT_EQ(Shown(Marks(), "dname", "Информатика", "pcnt"), "1");

    // The wheel over the students moves the focus to the last row and the marks follow; back up again.
    const TRgnDBRecordItem& ivanov = RowOf(Students(), "last_name", "Иванов");
    const TPoint at{ivanov.GetAbsLeft() + 20, ivanov.GetAbsTop() + 5};
    Screen().MouseWheelDown(0, at);
    EXPECT_EQ(Column(Marks(), "str_mark"), QStringList({"3", "зачтено", "", "", ""}));
    Screen().MouseWheelUp(0, at);
    EXPECT_EQ(Column(Marks(), "str_mark"), QStringList({"4", "зачтено", "5", "", ""}));

    // The arrow keys move the marks exactly as a click on the row they come to.
    const std::vector<TRgnDBRecordItem*> rows = Students().List()->Rows();
    ASSERT_GE(rows.size(), 2u);
    ClickOn(*rows[1]);
    const QStringList second = Column(Marks(), "str_mark");
    ClickOn(*rows[0]);
    const QStringList first = Column(Marks(), "str_mark");
    ASSERT_NE(first, second);
    Key(VK_DOWN);
    EXPECT_EQ(Column(Marks(), "str_mark"), second);
    Key(VK_UP);
    EXPECT_EQ(Column(Marks(), "str_mark"), first);
    // A click among the marks leaves the student shown selected.
    ClickOn(RowOf(Marks(), "dname", "Информатика"));
    ExpectMarksStudentSelected();
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
}

TEST_F(MarksPage, AMarkIsSetUpdatedEmptiedAndRefused)
{
    OpenPage();
    ChooseStudent("БУ-25", "Петрова");

    // The editor for a position without a mark: the student and the discipline, an empty edit.
    DoubleClickOn(RowOf(Marks(), "dname", "Статистика"));
    TKVRWindow& w = Top();
    EXPECT_EQ(w.Caption(), "Оценка по предмету");
    EXPECT_EQ(QSize(w.Width(), w.Height()), QSize(420, 240));
    EXPECT_EQ(w.Kind(), wkModal);
    EXPECT_EQ(w.Color(), 0xFF404040u);
    const TRgnScrollBox& content = *w.Content();
    const auto* who = dynamic_cast<const TRgnLabel*>(content.ContentPanel()->Object(0));
    ASSERT_NE(who, nullptr);
    EXPECT_EQ(who->Text(), "Петрова Анна Михайловна\n\rСтатистика");
    EXPECT_EQ(QRect(who->Left(), who->Top(), who->Width(), who->Height()), QRect(8, 8, content.Width() - 18, 56));
    EXPECT_EQ(who->LineAlignment(), 0);
    auto* edit = dynamic_cast<TRgnEdit*>(w.FindObject("Mark"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetText(), "");
    EXPECT_EQ(QRect(edit->Left(), edit->Top(), edit->Width(), edit->Height()), QRect(8 + 80 + 2, 72, 60, 26));
    EXPECT_EQ(edit->Font().Size(), 11);
    ClickOn(*w.CancelButton());

    const QString stored = QStringLiteral("select mark from marks where id_account=7 and id_discipline_to=5");
    const QString rows = QStringLiteral("select count(*) from marks where id_account=7 and id_discipline_to=5");
    EXPECT_EQ(Scalar(rows), 0);

    // Set: one row; set again, also to the same value: still that one row.
    EnterMark("Статистика", "4");
    EXPECT_EQ(Text(stored), "4");
    EXPECT_EQ(Shown(Marks(), "dname", "Статистика", "str_mark"), "4");
    // The list was reloaded keeping the edited row selected.
    EXPECT_EQ(Marks().List()->GetSelectedRecNo(), 5);
    DoubleClickOn(RowOf(Marks(), "dname", "Статистика"));
    EXPECT_EQ(dynamic_cast<TRgnEdit*>(Top().FindObject("Mark"))->GetText(), "4");
    ClickOn(*Top().CancelButton());
    for (const QString& mark : {QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("+3")}) {
        EnterMark("Статистика", mark);
        EXPECT_EQ(Scalar(rows), 1);
    }
    EXPECT_EQ(Text(stored), "3");
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();

    // A mark is one of the scale's values or nothing: anything else is refused naming the field, the editor
    // stays open with the text, the stored one stays and no transaction is left open.
    for (const QString& bad : {QStringLiteral("10"), QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1"),
                               QStringLiteral("6"), QStringLiteral("abc"), QStringLiteral("4a"), QStringLiteral("$1F"),
                               QStringLiteral("0x1F"), QStringLiteral("4.0"), QStringLiteral("4 4"), QStringLiteral("-"),
                               QStringLiteral("  "), QStringLiteral("99999999999")}) {
        SCOPED_TRACE(bad.toStdString());
        dialogs.calls.clear();
        EnterMark("Статистика", bad, false);
        ASSERT_EQ(dialogs.calls.size(), 1u);
        EXPECT_EQ(dialogs.calls[0].kind, ScriptedDialogs::Kind::ShowMessage);
        EXPECT_EQ(dialogs.calls[0].text,
                  "В поле \"Оценка\" должно быть целое число от 2 до 5.\rДанные не сохранены.");
        EXPECT_EQ(Text(stored), "3");
        EXPECT_FALSE(form->MainConnection.InTransaction());
        EXPECT_EQ(Shown(Marks(), "dname", "Статистика", "str_mark"), "3");
    }
    // Every value of the scale is taken, also with blanks around it as it may be typed or pasted.
    dialogs.calls.clear();
    for (const QString& good : {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                                QStringLiteral(" 4"), QStringLiteral("3 "), QStringLiteral(" 5 ")}) {
        EnterMark("Статистика", good);
        EXPECT_EQ(Text(stored), good.trimmed());
    }
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();

    // An empty edit stores no mark, and the row stays.
    dialogs.calls.clear();
    EnterMark("Статистика", "");
    EXPECT_EQ(Scalar(rows), 1);
    EXPECT_EQ(Scalar("select mark is null from marks where id_account=7 and id_discipline_to=5"), 1);
    EXPECT_EQ(Shown(Marks(), "dname", "Статистика", "str_mark"), "");
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
}

// Another desk gives, changes or clears Сидоров's mark in "Финансовый менеджмент" while the editor is open
// here: nothing is stored over it unseen, and the same mark given on both desks is stored once.
TEST_F(MarksPage, AMarkNeverOverwritesAnotherDesksMark)
{
    OpenPage();
    ChooseStudent("ФК-25", "Сидоров");
    const QString stored = QStringLiteral("select mark from marks where id_account=8 and id_discipline_to=7");
    const struct {
        const char* name;
        const char* before; // the row when the editor opens
        const char* other;
        const char* typed;
        QString told;
        bool closes;
        const char* after;
    } cases[] = {
        {"given meanwhile", nullptr, "insert into marks(mark, id_account, id_discipline_to) values (4, 8, 7)", "3",
         kChangedMeanwhile, false, "4"},
        {"the same mark given meanwhile", nullptr, "insert into marks(mark, id_account, id_discipline_to) values (4, 8, 7)",
         "4", "Эти же данные уже сохранены другим пользователем.", true, "4"},
        {"changed meanwhile", "insert into marks(mark, id_account, id_discipline_to) values (3, 8, 7)",
         "update marks set mark=5 where id_account=8 and id_discipline_to=7", "4", kChangedMeanwhile, false, "5"},
        {"cleared meanwhile", "insert into marks(mark, id_account, id_discipline_to) values (3, 8, 7)",
         "delete from marks where id_account=8 and id_discipline_to=7", "4", kDeletedMeanwhile, false, "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        admin_->Execute("delete from marks where id_account=8 and id_discipline_to=7");
        if (c.before)
            admin_->Execute(c.before);
        ClickOn(RowOf(Students(), "last_name", "Сидоров"));
        DoubleClickOn(RowOf(Marks(), "dname", "Финансовый менеджмент"));
        TKVRWindow& w = Top();
        auto& edit = dynamic_cast<TRgnEdit&>(*w.FindObject("Mark"));
        EXPECT_EQ(edit.GetText(), c.before ? "3" : "");
        admin_->Execute(c.other);
        ClickOn(edit);
        Key(VK_END);
        Key(VK_BACK, QChar(8));
        Type(c.typed);
        dialogs.calls.clear();
        dialogs.answers = {mrNo};
        ClickOn(*w.OkButton());
        EXPECT_EQ(dialogs.texts(), QStringList{c.told});
        EXPECT_EQ(Text(stored), c.after);
        EXPECT_EQ(Scalar("select count(*) from marks where id_account=8 and id_discipline_to=7"), c.after == QString("<none>") ? 0 : 1);
        EXPECT_EQ(Screen().IsQueued(&w), c.closes);
        EXPECT_FALSE(form->MainConnection.InTransaction());
        if (!c.closes) {
            EXPECT_EQ(edit.GetText(), c.typed);
            ClickOn(*w.CancelButton());
        }
        EXPECT_EQ(Shown(Marks(), "dname", "Финансовый менеджмент", "str_mark"), c.after == QString("<none>") ? "" : c.after);
    }
    admin_->Execute("delete from marks where id_account=8 and id_discipline_to=7");
    dialogs.answers.clear();
}

// Two desks give Petrova first marks in two disciplines at once: the other desk holds the empty range of
// her marks and stores into it while this desk's save waits on it. The save locks no range of its own, so
// neither desk ends the other: both marks are stored, and nobody sees a box.
TEST_F(MarksPage, TwoDesksGivingFirstMarksSideBySideBothStoreWithNoBox)
{
    // Neither position has a mark row yet, not even an emptied one.
    admin_->Execute("delete from marks where id_account=7 and id_discipline_to in (4, 5)");
    OpenPage();
    ChooseStudent("БУ-25", "Петрова");
    DoubleClickOn(RowOf(Marks(), "dname", "Статистика"));
    TKVRWindow& w = Top();
    auto& edit = dynamic_cast<TRgnEdit&>(*w.FindObject("Mark"));
    ClickOn(edit);
    Type("4");

    std::unique_ptr<TADOConnection> other;
    testdb::Connect(server_, kDb, other);
    other->BeginTrans();
    // The other desk's editor read Petrova's next position, which has no mark yet, under a lock.
    other->Execute("select mark from marks where id_account=7 and id_discipline_to=4 for update");
    QString otherFailed;
    std::thread desk([&] {
        try {
            // A range split by rows the server has not purged yet lets the save through at once.
            (void)testdb::UntilALockWaits(server_);
            other->Execute("insert into marks(mark, id_account, id_discipline_to) values (5, 7, 4) "
                           "on duplicate key update mark=5");
            other->CommitTrans();
        } catch (const std::exception& e) {
            otherFailed = QString::fromUtf8(e.what());
            other->RollbackTrans();
        }
    });
    dialogs.calls.clear();
    ClickOn(*w.OkButton());
    desk.join();

    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(otherFailed.isEmpty()) << otherFailed.toStdString();
    EXPECT_TRUE(Screen().IsQueued(&w));
    EXPECT_EQ(Text("select mark from marks where id_account=7 and id_discipline_to=5"), "4");
    EXPECT_EQ(Text("select mark from marks where id_account=7 and id_discipline_to=4"), "5");
    EXPECT_FALSE(form->MainConnection.InTransaction());
    admin_->Execute("delete from marks where id_account=7 and id_discipline_to in (4, 5)");
}

// The server goes away under the mark editor and the user gives the reconnection up: the lists keep what
// they showed, and once the server is back one OK stores the mark for the student the editor was opened for.
TEST_F(MarksPage, AfterACancelledReconnectionOneOkStoresTheMarkOnceTheServerIsBack)
{
    OpenPage();
    ChooseStudent("ФК-25", "Сидоров");
    admin_->Execute("delete from marks where id_account=8 and id_discipline_to=7");
    ClickOn(RowOf(Students(), "last_name", "Сидоров"));
    const QStringList students = Column(Students(), "last_name");
    const QStringList marks = Column(Marks(), "dname");
    DoubleClickOn(RowOf(Marks(), "dname", "Финансовый менеджмент"));
    TKVRWindow& w = Top();
    ClickOn(*w.FindObject("Mark"));
    Type("5");
    OkWithTheServerGone(w);
    EXPECT_EQ(Column(Students(), "last_name"), students);
    EXPECT_EQ(Column(Marks(), "dname"), marks);

    OkWithTheServerBack(w);
    EXPECT_EQ(Text("select mark from marks where id_account=8 and id_discipline_to=7"), "5");
    EXPECT_EQ(Shown(Marks(), "dname", "Финансовый менеджмент", "str_mark"), "5");
    EXPECT_EQ(Marks().List()->GetDataSet()->FieldByName("dname")->AsString(), "Финансовый менеджмент");
    EXPECT_EQ(Students().List()->GetDataSet()->FieldByName("last_name")->AsString(), "Сидоров");
    admin_->Execute("delete from marks where id_account=8 and id_discipline_to=7");
}

// A first mark whose COMMIT a stalled link holds while no new connection reaches the server, the prompts given
// up: nobody knows yet whether it is stored, and the editor says so and stays open. The held COMMIT lands;
// with the server back the next OK finds the mark stored and closes as saved: one row, and no word about
// another user's mark.
TEST_F(MarksPage, AMarkWhoseCommitIsHeldWhileTheServerIsGoneIsFoundStoredAtTheNextOk)
{
    testdb::TcpRelay relay(server_.port);
    WriteIniThrough(relay.Port(), kDb);
    const ShortDatabaseTimeout bound;
    OpenPage();
    ChooseStudent("ФК-25", "Сидоров");
    admin_->Execute("delete from marks where id_account=8 and id_discipline_to=7");
    ClickOn(RowOf(Students(), "last_name", "Сидоров"));
    DoubleClickOn(RowOf(Marks(), "dname", "Финансовый менеджмент"));
    TKVRWindow& w = Top();
    ClickOn(*w.FindObject("Mark"));
    Type("5");
    relay.StallOnSend(QByteArray("\x03" "commit", 7));
    NoNewConnectionsAndGiveUp();
    dialogs.calls.clear();
    ClickOn(*w.OkButton());
    const QStringList texts = dialogs.texts();
    ASSERT_EQ(texts.size(), 3) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts[2].startsWith("Связь с сервером прервалась во время сохранения, и неизвестно, успели ли данные "
                                    "сохраниться.\r"));
    EXPECT_FALSE(Closed(w));

    relay.Resume();
    const QString stored = "select concat(count(*), '|', coalesce(min(mark), '')) from marks where id_account=8 and id_discipline_to=7";
    Eventually([&] { return Text(stored) == "1|5"; });
    ASSERT_EQ(Text(stored), "1|5");
    ServerBack();
    dialogs.calls.clear();
    ClickOn(*w.OkButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(Closed(w));
    EXPECT_EQ(Text(stored), "1|5");
    EXPECT_EQ(Shown(Marks(), "dname", "Финансовый менеджмент", "str_mark"), "5");
    admin_->Execute("delete from marks where id_account=8 and id_discipline_to=7");
    form.reset(); // before the relay goes
}

TEST_F(MarksPage, AnAcademicDifferenceMarkLandsInItsOwnRow)
{
    OpenPage();
    ChooseStudent("ЮР-26", "Кузнецова");
    const QString stored = QStringLiteral("select mark from marks_ad where id_account=9 and id_test_to_ad=1");
    const QString rows = QStringLiteral("select count(*) from marks_ad where id_account=9");
    admin_->Execute("delete from marks_ad where id_account=9");

    // Twice the same mark: one row (the server reports an unchanged row as not changed).
    for (const QString& mark : {QStringLiteral("4"), QStringLiteral("4")}) {
        EnterMark("Информатика", mark);
        EXPECT_EQ(Scalar(rows), 1);
    }
    EXPECT_EQ(Text(stored), "4");
    EXPECT_EQ(Scalar("select count(*) from marks where id_account=9"), 0);
    // A pass of the academic difference shows in its row, and nowhere in the curriculum.
    EXPECT_EQ(Column(Marks(), "str_mark"), QStringList({"", "", "зачтено", ""}));
    EnterMark("Информатика", "2");
    EXPECT_EQ(Column(Marks(), "str_mark"), QStringList({"", "", "2", ""}));
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();

    // A discipline of the difference without a test has no link to key a mark by: the user is told so
    // and no editor opens.
    DoubleClickOn(RowOf(Marks(), "dname", "Статистика"));
    EXPECT_EQ(Messages(), QStringList{"Оценку поставить нельзя: к этой дисциплине академической разницы не привязан тест.\r"
                                      "Привяжите тест к дисциплине на странице «Академическая разница» и поставьте "
                                      "оценку снова."});
    EXPECT_EQ(dynamic_cast<TKVRWindow*>(Screen().GetActiveWindow()), nullptr);
    EXPECT_EQ(Scalar(rows), 1);
    EXPECT_FALSE(form->MainConnection.InTransaction());
}

TEST_F(MarksPage, ARetakeResetStartsTheAttemptsAgainAndANewAttemptShowsOnlyItsOwnTicks)
{
    // ivanov's failed attempt 1 at test 2 (answers 21 and 25), and a mark for the position.
    admin_->Execute("insert into marks(mark, id_account, id_discipline_to) values (3, 6, 4) "
                    "on duplicate key update mark=3");
    OpenPage();
    ChooseStudent("БУ-25", "Иванов");
    EXPECT_EQ(NextTryNum(*admin_, 2, 6), 2);
    ClickOn(RowOf(Marks(), "dname", "Информатика"));

    // Cancel changes nothing.
    dialogs.answers = {mrCancel};
    ClickOn(MarksButton(kClearHint));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, ScriptedDialogs::Kind::MessageDlg);
    EXPECT_EQ(dialogs.calls[0].type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(dialogs.calls[0].buttons, unsigned(mbOK | mbCancel));
    EXPECT_EQ(dialogs.calls[0].text, "Удалить информацию о тестировании\n\rпо предмету \"Информатика\"?");
    EXPECT_EQ(Scalar("select count(*) from marks where id_account=6 and id_discipline_to=4"), 1);
    EXPECT_EQ(NextTryNum(*admin_, 2, 6), 2);

    // OK: the attempts and their answers become number 0, the mark goes.
    dialogs.calls.clear();
    ClickOn(MarksButton(kClearHint));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(NextTryNum(*admin_, 2, 6), 1);
    EXPECT_EQ(Scalar("select count(*) from log_test_passing where id_account=6 and id_test=2 and try_num=0"), 1);
    EXPECT_EQ(Scalar("select count(*) from test_answers_from where id_account=6 and try_num=0"), 2);
    EXPECT_EQ(Scalar("select count(*) from test_answers_from where id_account=6 and try_num<>0"), 0);
    EXPECT_EQ(Scalar("select count(*) from marks where id_account=6 and id_discipline_to=4"), 0);
    EXPECT_EQ(Scalar("select count(*) from marks where id_account=6"), 3); // the other marks stay
    EXPECT_EQ(Scalar("select count(*) from test_quests_to where id_account=6"), 6);
    EXPECT_EQ(Shown(Marks(), "dname", "Информатика", "pcnt"), "0");
    EXPECT_FALSE(form->MainConnection.InTransaction());
    // The list was reopened: its first row is current again.
    EXPECT_EQ(Marks().List()->GetDataSet()->RecNo(), 1);
    ClickOn(RowOf(Marks(), "dname", "Информатика"));

    // The new attempt is number 1 again; it answered the first question right and left the second blank,
    // where attempt 1 given back had ticked 25.
    admin_->Execute("insert into log_test_passing(id_account, id_test, try_num, tdate) values (6, 2, 1, NOW())");
    admin_->Execute("insert into test_answers_from(id_answer, try_num, id_account, id_test_to) values "
                    "(20, 1, 6, 3)");
    ClickOn(MarksButton(kViewHint));
    TKVRWindow& attempts = Top();
    auto& tries = dynamic_cast<TKVRDBRecordListBox&>(*attempts.FindObject("RLB_Try"));
    // The attempt given back first, then the new one.
    EXPECT_EQ(Column(tries, "try_num"), QStringList({"0", "1"}));
    ClickOn(*attempts.CancelButton());

    dialogs.calls.clear();
    TKVRTestViewWnd& attempt1 = ReviewAttempt("1");
    EXPECT_EQ(attempt1.Caption(), "Ответы выбранной попытки");
    EXPECT_EQ(Questions(*attempt1.Test()), std::set<int>({7, 9}));
    EXPECT_EQ(Checked(*attempt1.Test()), std::set<int>({20}));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, TestResultText(50, 3));
    ClickOn(*attempt1.CancelButton());

    // The attempt given back is reviewed as number 0: every current question, with its old ticks.
    dialogs.calls.clear();
    TKVRTestViewWnd& attempt0 = ReviewAttempt("0");
    EXPECT_EQ(Questions(*attempt0.Test()), std::set<int>({7, 8, 9, 10}));
    EXPECT_EQ(Checked(*attempt0.Test()), std::set<int>({21, 25}));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, TestResultText(0, 2));
}

TEST_F(MarksPage, AResetThatFailsHalfwayChangesNothing)
{
    // sidorov's attempt 1 at test 1 and his mark; the answers table is away, so the second statement fails.
    admin_->Execute("insert into log_test_passing(id_account, id_test, try_num, tdate) values (8, 1, 1, NOW())");
    OpenPage();
    ChooseStudent("ФК-25", "Сидоров");
    ClickOn(RowOf(Marks(), "dname", "Высшая математика"));
    admin_->Execute("rename table test_answers_from to test_answers_away");
    struct PutBack {
        ~PutBack() { admin_->Execute("rename table test_answers_away to test_answers_from"); }
    } putBack;

    ClickOn(MarksButton(kClearHint));
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[1].kind, ScriptedDialogs::Kind::MessageDlg);
    EXPECT_EQ(dialogs.calls[1].type, TMsgDlgType::mtError);
    EXPECT_EQ(dialogs.calls[1].caption, "Ошибка");
    // The failure's message alone; the server's own words go to the log.
    EXPECT_TRUE(ToldAsDbFailure(dialogs.calls[1].text, "test_answers_from"));
    EXPECT_FALSE(dialogs.calls[1].text.startsWith(kSaveError));
    EXPECT_FALSE(form->MainConnection.InTransaction());
    EXPECT_EQ(Scalar("select count(*) from log_test_passing where id_account=8 and try_num=1"), 1);
    EXPECT_EQ(Scalar("select count(*) from marks where id_account=8 and id_discipline_to=6"), 1);
    EXPECT_EQ(Shown(Marks(), "dname", "Высшая математика", "str_mark"), "4");
}

TEST_F(MarksPage, ClearingAPositionWithoutATestDeletesItsMarkOnly)
{
    OpenPage();
    ChooseStudent("БУ-25", "Петрова");
    const int logged = Scalar("select count(*) from log_test_passing where try_num<>0");
    ClickOn(RowOf(Marks(), "dname", "Экономическая теория"));
    ClickOn(MarksButton(kClearHint));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(Scalar("select count(*) from marks where id_account=7 and id_discipline_to=2"), 0);
    EXPECT_EQ(Scalar("select count(*) from marks where id_account=7 and id_discipline_to=1"), 1);
    EXPECT_EQ(Scalar("select count(*) from log_test_passing where try_num<>0"), logged);
    EXPECT_EQ(Shown(Marks(), "dname", "Экономическая теория", "str_mark"), "");
}

TEST_F(MarksPage, TheAttemptsOfAnAcademicDifferenceTestAndTheirAnswers)
{
    // kuznetsova's attempt 1 at test 2 through the academic difference: a right answer and a wrong one.
    admin_->Execute("delete from log_test_passing where id_account=9");
    admin_->Execute("delete from test_answers_from where id_account=9");
    admin_->Execute("delete from test_quests_to where id_account=9");
    admin_->Execute("insert into log_test_passing(id_account, id_test, try_num, tdate) values "
                    "(9, 2, 1, '2026-03-02 10:15:00')");
    admin_->Execute("insert into test_quests_to(id_test_quests, id_account, try_num) values (7,9,1), (9,9,1)");
    admin_->Execute("insert into test_answers_from(id_answer, try_num, id_account, id_test_to_ad) values "
                    "(20,1,9,1), (27,1,9,1)");
    admin_->Execute("insert into marks_ad(mark, id_account, id_test_to_ad) values (3, 9, 1) "
                    "on duplicate key update mark=3");
    OpenPage();
    ChooseStudent("ЮР-26", "Кузнецова");
    ClickOn(RowOf(Marks(), "dname", "Информатика"));

    ClickOn(MarksButton(kViewHint));
    TKVRWindow& w = Top();
    EXPECT_EQ(w.Caption(), "Список попыток прохождения теста");
    EXPECT_EQ(QSize(w.Width(), w.Height()), QSize(380, 280));
    EXPECT_EQ(w.Kind(), wkModal);
    auto* box = dynamic_cast<TKVRDBRecordListBox*>(w.FindObject("RLB_Try"));
    ASSERT_NE(box, nullptr);
    const TRgnScrollBox& content = *w.Content();
    EXPECT_EQ(QRect(box->Left(), box->Top(), box->Width(), box->Height()),
              QRect(8, 48, content.Width() - 20, content.Height() - 40 - 24));
    QStringList columns;
    for (const auto& col : box->List()->Columns())
        columns << col->FieldName + "|" + col->Title + "|" + QString::number(col->Width);
    EXPECT_EQ(columns, QStringList({"try_num|#|30", "tdate|Дата тестирования|240"}));
    EXPECT_EQ(box->ToolBar()->ButtonCount(), 0);
    EXPECT_EQ(box->List()->RowHeight, 26);
    EXPECT_EQ(Column(*box, "try_num"), QStringList({"1"}));
    EXPECT_EQ(Column(*box, "tdate"), QStringList({"02.03.2026 10:15:00"}));
    ASSERT_EQ(box->List()->RowCount(), 1);
    EXPECT_EQ(RowLine(*box->List()->Rows()[0]), qRgb(224, 224, 224));

    // OK with the attempt selected: its questions with the ticks stored through the academic difference.
    ClickOn(*box->List()->Rows()[0]);
    ClickOn(*w.OkButton());
    TKVRTestViewWnd& view = Top<TKVRTestViewWnd>();
    EXPECT_EQ(view.Caption(), "Ответы выбранной попытки");
    EXPECT_EQ(QSize(view.Width(), view.Height()), QSize(640, 480));
    EXPECT_EQ(view.Kind(), wkModal);
    EXPECT_TRUE(view.Test()->TestMode());
    EXPECT_EQ(Questions(*view.Test()), std::set<int>({7, 9}));
    EXPECT_EQ(Checked(*view.Test()), std::set<int>({20, 27}));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, TestResultText(50, 3));
    ClickOn(*view.OkButton());

    // Given back: the attempt, its answers and the mark of the difference.
    ClickOn(MarksButton(kClearHint));
    EXPECT_EQ(Scalar("select count(*) from log_test_passing where id_account=9 and try_num=0"), 1);
    EXPECT_EQ(Scalar("select count(*) from test_answers_from where id_account=9 and try_num=0"), 2);
    EXPECT_EQ(Scalar("select count(*) from marks_ad where id_account=9"), 0);

    // A discipline without a test lists no attempt; OK then shows nothing and closes the window.
    ClickOn(RowOf(Marks(), "dname", "Гражданское право"));
    ClickOn(MarksButton(kViewHint));
    TKVRWindow& none = Top();
    EXPECT_EQ(Column(dynamic_cast<TKVRDBRecordListBox&>(*none.FindObject("RLB_Try")), "try_num"), QStringList());
    dialogs.calls.clear();
    ClickOn(*none.OkButton());
    EXPECT_TRUE(Screen().IsQueued(&none));
    EXPECT_EQ(dynamic_cast<TKVRWindow*>(Screen().GetActiveWindow()), nullptr);
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(MarksPage, AnAttemptsListThatCannotBeReadIsShownEmpty)
{
    OpenPage();
    ChooseStudent("БУ-25", "Иванов");
    ClickOn(RowOf(Marks(), "dname", "Информатика"));
    // A closed connection without its way back: the list's query fails.
    form->MainConnection.SetOnConnectionLost({});
    form->MainConnection.Close();
    ClickOn(MarksButton(kViewHint));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, "Ошибка при выполнении запроса на построение списка попыток!");
    TKVRWindow& w = Top();
    EXPECT_EQ(w.Caption(), "Список попыток прохождения теста");
    auto* box = dynamic_cast<TKVRDBRecordListBox*>(w.FindObject("RLB_Try"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->List()->RowCount(), 0);
}

// The director looks at Кузнецова of ЮР-26, then switches the combo to ФК-25: the marks list shows the
// marks of the student now selected there, and a mark typed goes to that student and row only.
TEST_F(MarksPage, SwitchingTheGroupShowsTheMarksOfTheStudentNowSelected)
{
    SignIn(kDirector);
    ShowPage(kStudents);
    ChooseStudent("ЮР-26", "Кузнецова");
    const QStringList kuznetsova = Column(Marks(), "dname");
    ASSERT_TRUE(kuznetsova.contains("Гражданское право"));

    TRgnComboBox& groups = *Work().GroupsCombo.get();
    ClickOn(*groups.DropButton());
    for (int i = 0; i < groups.List()->Count(); ++i)
        if (groups.List()->GetItem(i)->Text == "ФК-25")
            ClickOn(*groups.List()->Row(i));
    ASSERT_EQ(groups.GetText(), "ФК-25");
    const QString first = Students().List()->GetDataSet()->FieldByName("id_account")->AsString();
    const int firstId = first.toInt();
    // The marks are those of the group's selected student, not Кузнецова's, and that student shows selected.
    EXPECT_FALSE(Column(Marks(), "dname").contains("Гражданское право"));
    ExpectMarksStudentSelected();
    const QString sql = QStringLiteral(
        "select group_concat(d.dname order by dt.session, d.dname) from discipline_to dt join disciplines d on "
        "d.id=dt.id_discipline join `groups` g on g.id_faculty=dt.id_faculty join group_struct gs on gs.id_group=g.id "
        "where gs.id_account=%1").arg(firstId);
    EXPECT_EQ(Column(Marks(), "dname").join(','), Text(sql));

    // A mark typed now goes to that student, on the row double-clicked.
    const QString row = Column(Marks(), "dname").value(0);
    ASSERT_FALSE(row.isEmpty());
    EnterMark(row, "3");
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from marks m join discipline_to dt on dt.id=m.id_discipline_to "
                                    "join disciplines d on d.id=dt.id_discipline where m.id_account=%1 and m.mark=3 "
                                    "and d.dname='%2'").arg(firstId).arg(row)),
              1);
    EXPECT_EQ(Scalar("select count(*) from marks where id_account=9 and mark=3"), 0);
    EXPECT_EQ(Shown(Marks(), "dname", row, "str_mark"), "3");

    // An emptied group: no student, no marks.
    admin_->Execute("insert into `groups`(id, gname, id_faculty) values (9, 'ПУСТАЯ', 3)");
    ClickOn(*groups.RefreshButton());
    ClickOn(*groups.DropButton());
    for (int i = 0; i < groups.List()->Count(); ++i)
        if (groups.List()->GetItem(i)->Text == "ПУСТАЯ")
            ClickOn(*groups.List()->Row(i));
    EXPECT_EQ(Column(Students(), "last_name"), QStringList());
    EXPECT_EQ(Column(Marks(), "dname"), QStringList());
}

// The commands of the marks list, pressed where it shows no row, only say what to choose: the student
// above when the group has none, else the subject. No window opens and nothing is stored.
TEST_F(MarksPage, ACommandOnTheMarksListWithoutARowOnlySaysWhatToChoose)
{
    // A group without students, and one of a speciality without positions whose student has no subject.
    admin_->Execute("insert into faculties(id, fname, id_parent) values (31, 'Налоги и налогообложение', 1)");
    admin_->Execute("insert into `groups`(id, gname, id_faculty) values (31, 'БЕЗ СТУДЕНТОВ', 3), (32, 'НН-26', 31)");
    admin_->Execute("insert into accounts_list(id, aname, apsw, is_active, id_priv) values (31, 'nalogov', '', 1, 4)");
    admin_->Execute("insert into accounts_info(id_account, last_name, first_name) values (31, 'Налогов', 'Пётр')");
    admin_->Execute("insert into group_struct(id_account, id_group) values (31, 32)");
    struct Undo {
        ~Undo()
        {
            for (const char* sql :
                 {"delete from group_struct where id_account=31", "delete from accounts_info where id_account=31",
                  "delete from accounts_list where id=31", "delete from `groups` where id in (31, 32)",
                  "delete from faculties where id=31"})
                admin_->Execute(QString::fromUtf8(sql));
        }
    } undo;
    OpenPage();
    const QString counted = "select (select count(*) from marks), (select count(*) from marks_ad), "
                            "(select group_concat(try_num order by id) from log_test_passing)";
    const auto run = [&](const QString& Sentence) {
        ExpectToolsOnlySay({{&Marks(), kViewHint, Sentence}, {&Marks(), kClearHint, Sentence}}, counted);
    };
    Choose(Groups(), "БЕЗ СТУДЕНТОВ");
    ASSERT_TRUE(Column(Students(), "last_name").isEmpty());
    run("Выберите студента.");
    ChooseStudent("НН-26", "Налогов");
    ASSERT_TRUE(Column(Marks(), "dname").isEmpty());
    run("Выберите предмет.");
}

} // namespace
