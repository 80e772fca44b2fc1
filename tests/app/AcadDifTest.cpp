// The staff page "Академическая разница" on the demo data, driven through the screen: the three lists
// and how they follow each other, the dialogs that add, edit and delete differences, their disciplines,
// tests and students, and what a refused change leaves behind. Every test starts from freshly loaded
// demo data.
#include "DemoFixture.h"

#include "app/AcadDifDialogs.h"
#include "app/TestChoiceWnd.h"
#include "engine/kvr_objects.h"
#include "tests/engine/EngineDb.h"

using namespace ortelan;
using namespace ortelan::apptest;

namespace {

const QString kAcadDif = QStringLiteral("Академическая разница");
const QString kRefresh = QStringLiteral("Обновить список");
const QString kLaw = QStringLiteral("Разница учебных планов ЮР-26");
const QString kSaveFailed = QStringLiteral("Ошибка при сохранении данных:\r");

class AcadDif : public DemoForm {
protected:
    void SetUp() override
    {
        // Each test changes the data: it gets the demo data as loaded.
        DemoForm::TearDownTestSuite();
        DemoForm::SetUpTestSuite();
        DemoForm::SetUp();
    }

    void OpenPage(const DemoAccount& Account = kAdmin)
    {
        SignIn(Account);
        ShowPage(kAcadDif);
    }

    TKVRDBRecordListBox& Difs() { return *Work().AcadDifList.get(); }
    TKVRDBRecordListBox& Disciplines() { return *Work().AcadDifDisciplinesList.get(); }
    TKVRDBRecordListBox& Tests() { return *Work().AcadDifTestsList.get(); }

    void Press(const TKVRDBRecordListBox& Box, const QString& Hint)
    {
        for (TRgnButton* b : Box.ToolBar()->Buttons())
            if (b->Hint() == Hint) {
                ClickOn(*b);
                return;
            }
        ADD_FAILURE() << "no button " << Hint.toStdString();
    }
    // Clicks the row of record RecNo, as the user picks a row.
    void ClickRow(const TKVRDBRecordListBox& Box, int RecNo)
    {
        for (TRgnDBRecordItem* row : Box.List()->Rows())
            if (row->RecNo() == RecNo) {
                ClickOn(*row);
                return;
            }
        ADD_FAILURE() << "no row for record " << RecNo;
    }
    // The field of the current record of a list's query.
    static QString Current(const TKVRDBRecordListBox& Box, const QString& Field)
    {
        return Box.List()->GetDataSet()->FieldByName(Field)->AsString();
    }

    // The window on top, as the class the test expects.
    template <class T>
    T& Top()
    {
        auto* w = dynamic_cast<T*>(Screen().GetActiveWindow());
        if (!w)
            throw std::runtime_error("the expected window is not on top");
        return *w;
    }
    static QStringList Items(const TRgnComboBox& Combo)
    {
        QStringList items;
        for (int i = 0; i < Combo.List()->Count(); ++i)
            items << Combo.List()->GetItem(i)->Text;
        return items;
    }
    // Drops the combo's list and clicks the row of Text.
    void Choose(TRgnComboBox& Combo, const QString& Text)
    {
        ClickOn(*Combo.DropButton());
        ASSERT_NE(Combo.DropWindow(), nullptr);
        TRgnList& list = *Combo.List();
        for (int k = 0; k < list.RowCount(); ++k)
            if (TRgnListGraphicItem* row = list.Row(k); row && row->Text() == Text) {
                ClickOn(*row);
                ASSERT_EQ(Combo.GetText(), Text);
                return;
            }
        FAIL() << "no row " << Text.toStdString();
    }
    void TypeInto(TRgnEdit& Edit, const QString& Text)
    {
        ClickOn(Edit);
        ASSERT_TRUE(Edit.Focused());
        Key(VK_END);
        for (int i = Edit.GetText().size(); i > 0; --i)
            Key(VK_BACK, QChar(8));
        Type(Text);
    }
    bool IsClosed(const TRgnWindow& W) { return Screen().IsQueued(&W); }

    static QString Rows(const QString& Sql) { return testdb::Rows(*admin_, Sql); }

    // Adds a difference through its dialog.
    void AddDifference(const QString& Speciality, const QString& Name)
    {
        Press(Difs(), "Добавить разницу");
        auto& w = Top<TKVRAcadDifWnd>();
        Choose(*w.SpecialityCombo(), Speciality);
        TypeInto(*w.NameEdit(), Name);
        ClickOn(*w.OkButton());
        ASSERT_TRUE(IsClosed(w));
    }
    void AddDiscipline(const QString& Discipline, const QString& ControlForm)
    {
        Press(Disciplines(), "Добавить дисциплину");
        auto& w = Top<TKVRAcadDifDisWnd>();
        Choose(*w.DisciplineCombo(), Discipline);
        Choose(*w.ControlFormCombo(), ControlForm);
        ClickOn(*w.OkButton());
        ASSERT_TRUE(IsClosed(w));
    }
};

TEST_F(AcadDif, ThePageListsTheDifferencesAndAClickLoadsTheirDisciplinesThenTheFirstOnesTests)
{
    OpenPage();
    const int pw = Pages().PageWidth();
    const int ph = Pages().PageHeight();
    TKVRDBRecordListBox& difs = Difs();
    TKVRDBRecordListBox& disciplines = Disciplines();
    TKVRDBRecordListBox& tests = Tests();
    EXPECT_EQ(QRect(difs.Left(), difs.Top(), difs.Width(), difs.Height()), QRect(4, 4, pw - 8, ph / 2));
    EXPECT_EQ(QRect(disciplines.Left(), disciplines.Top(), disciplines.Width(), disciplines.Height()),
              QRect(4, difs.GetBottom() + 8, pw / 2 - 8, ph - difs.GetBottom() - 12));
    EXPECT_EQ(QRect(tests.Left(), tests.Top(), tests.Width(), tests.Height()),
              QRect(disciplines.GetRight() + 8, disciplines.Top(), disciplines.Width(), disciplines.Height()));

    EXPECT_EQ(Hints(*difs.ToolBar()), QStringList({"Добавить разницу", "Изменить текущую разницу",
                                                   "Удалить текущую разницу", kRefresh,
                                                   "Список студентов, сдающих разницу"}));
    EXPECT_EQ(Hints(*disciplines.ToolBar()),
              QStringList({"Добавить дисциплину", "Изменить дисциплину", "Удалить дисциплину", kRefresh}));
    EXPECT_EQ(Hints(*tests.ToolBar()), QStringList({"Добавить тест", "Убрать тест", kRefresh}));
    const auto titles = [](const TKVRDBRecordListBox& Box) {
        QStringList t;
        for (const auto& col : Box.List()->Columns())
            t << col->FieldName + "|" + col->Title + "|" + QString::number(col->Width);
        return t;
    };
    EXPECT_EQ(titles(difs), QStringList({"fname|Специальность (учебный план)|450",
                                         "adname|Наименование академической разницы|400"}));
    EXPECT_EQ(titles(disciplines), QStringList({"dname|Дисциплина|250", "mname|Тип оценки|140"}));
    EXPECT_EQ(titles(tests), QStringList({"test_name|Название теста|280", "C|Всего вопр.|100",
                                          "qcount|Вопр. на вариант|120", "test_time|Время тестирования|140"}));

    EXPECT_EQ(Column(difs, "adname"), QStringList{kLaw});
    EXPECT_EQ(Column(difs, "fname"), QStringList{"Юриспруденция"});
    // The lists below stay empty until a difference is clicked.
    EXPECT_TRUE(disciplines.List()->GetDataSet()->Active());
    EXPECT_TRUE(Column(disciplines, "dname").isEmpty());
    EXPECT_TRUE(Column(tests, "test_name").isEmpty());

    ClickRow(difs, 1);
    EXPECT_EQ(Column(disciplines, "dname"), QStringList({"Информатика", "Статистика"}));
    EXPECT_EQ(Column(disciplines, "mname"), QStringList({"Зачёт", "Экзамен"}));
    EXPECT_EQ(Column(tests, "test_name"), QStringList{"Основы геометрии в информатике"});
    EXPECT_EQ(Column(tests, "qcount"), QStringList{"2"});
    // On the screen: the discipline rows came with the click.
    ASSERT_EQ(disciplines.List()->Rows().size() >= 2, true);
    EXPECT_EQ(RowLine(*disciplines.List()->Rows()[1]), qRgb(224, 224, 224));

    ClickRow(disciplines, 2);
    EXPECT_TRUE(Column(tests, "test_name").isEmpty());
    ClickRow(disciplines, 1);
    EXPECT_EQ(Column(tests, "test_name"), QStringList{"Основы геометрии в информатике"});
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
}

TEST_F(AcadDif, ADifferenceWithADisciplineATestAndAStudent)
{
    OpenPage(kDirector);
    AddDifference("Финансы и кредит", "Разница ФК-25");
    EXPECT_EQ(Rows("select id_faculty, adname from acad_dif_list order by id"),
              "5|" + kLaw + ";4|Разница ФК-25");
    // Sorted by speciality, the new difference comes first.
    EXPECT_EQ(Column(Difs(), "adname"), QStringList({"Разница ФК-25", kLaw}));
    ClickRow(Difs(), 1);
    EXPECT_TRUE(Column(Disciplines(), "dname").isEmpty());

    AddDiscipline("Высшая математика", "Экзамен");
    EXPECT_EQ(Rows("select id_acad_dif, id_discipline, id_mark_type from acad_dif_content where id > 2"), "2|1|1");
    EXPECT_EQ(Column(Disciplines(), "dname"), QStringList{"Высшая математика"});
    EXPECT_EQ(Column(Disciplines(), "mname"), QStringList{"Экзамен"});

    // Only the tests written for the discipline are offered.
    ClickRow(Disciplines(), 1);
    Press(Tests(), "Добавить тест");
    auto& choice = Top<TKVRAddTestWnd>();
    EXPECT_EQ(Items(*choice.TestCombo()), QStringList{"Пределы и производные"});
    Choose(*choice.TestCombo(), "Пределы и производные");
    ClickOn(*choice.OkButton());
    EXPECT_TRUE(IsClosed(choice));
    EXPECT_EQ(OpenTestChoice(), nullptr);
    EXPECT_EQ(Rows("select id_acad_dif_content, id_test from test_to_ad where id > 1"), "3|1");
    EXPECT_EQ(Column(Tests(), "test_name"), QStringList{"Пределы и производные"});

    Press(Difs(), "Список студентов, сдающих разницу");
    auto& students = Top<TAcadDifStudentsWnd>();
    EXPECT_EQ(students.Width(), 640);
    EXPECT_EQ(students.Height(), 480);
    EXPECT_EQ(students.Kind(), wkModal);
    EXPECT_EQ(students.InfoLabel()->Text(), "Разница ФК-25");
    TKVRDBRecordListBox& list = *students.StudentList();
    EXPECT_EQ(Hints(*list.ToolBar()), QStringList({"Добавить студента в список", "Убрать студента из списка", kRefresh}));
    EXPECT_TRUE(Column(list, "sname").isEmpty());
    EXPECT_EQ(AcadDifStudentsList.get(), &list);

    Press(list, "Добавить студента в список");
    auto& add = Top<TKVRAcadDifStuWnd>();
    EXPECT_EQ(Items(*add.GroupCombo()), QStringList{"ФК-25"});
    EXPECT_EQ(add.StudentCombo()->List()->Count(), 0);
    Choose(*add.GroupCombo(), "ФК-25");
    EXPECT_EQ(Items(*add.StudentCombo()), QStringList({"", "Сидоров Олег Владимирович"}));
    Choose(*add.StudentCombo(), "Сидоров Олег Владимирович");
    ClickOn(*add.OkButton());
    EXPECT_TRUE(IsClosed(add));
    EXPECT_EQ(Rows("select id_acad_dif, id_account from acad_dif_to order by id"), "1|9;2|8");
    EXPECT_EQ(Column(list, "gname"), QStringList{"ФК-25"});
    EXPECT_EQ(Column(list, "sname"), QStringList{"Сидоров Олег Владимирович"});

    // The student now has the difference: his own page of it appears at his next sign-in.
    ClickOn(*students.CancelButton());
    EXPECT_TRUE(IsClosed(students));
    EXPECT_EQ(Scalar("select check_acad_dif(8)"), 1);
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
}

TEST_F(AcadDif, TheListsBelowFollowTheCurrentDifferenceAfterItIsAddedEditedOrDeleted)
{
    OpenPage();
    ClickRow(Difs(), 1);
    ASSERT_EQ(Column(Disciplines(), "dname").size(), 2);

    // The new difference sorts first and is the current row after the reload: nothing of the law
    // difference stays below it, and a discipline added now lands under it.
    AddDifference("Бухгалтерский учёт, анализ и аудит", "Новая");
    EXPECT_EQ(Current(Difs(), "adname"), "Новая");
    EXPECT_TRUE(Column(Disciplines(), "dname").isEmpty());
    EXPECT_TRUE(Column(Tests(), "test_name").isEmpty());
    AddDiscipline("Высшая математика", "Зачёт");
    EXPECT_EQ(Rows("select adl.adname from acad_dif_content adc join acad_dif_list adl on adl.id = adc.id_acad_dif "
                   "where adc.id_discipline = 1"),
              "Новая");

    // The edit moves the law difference first; the row now current is the new one, and so are its lists.
    ClickRow(Difs(), 2);
    ASSERT_EQ(Current(Difs(), "adname"), kLaw);
    Press(Difs(), "Изменить текущую разницу");
    auto& edit = Top<TKVRAcadDifWnd>();
    EXPECT_EQ(edit.SpecialityCombo()->GetText(), "Юриспруденция");
    EXPECT_EQ(edit.NameEdit()->GetText(), kLaw);
    Choose(*edit.SpecialityCombo(), "Бухгалтерский учёт, анализ и аудит");
    TypeInto(*edit.NameEdit(), "А-разница");
    ClickOn(*edit.OkButton());
    EXPECT_EQ(Rows("select id_faculty, adname from acad_dif_list where id = 1"), "3|А-разница");
    EXPECT_EQ(Column(Difs(), "adname"), QStringList({"А-разница", "Новая"}));
    EXPECT_EQ(Current(Difs(), "adname"), "Новая");
    EXPECT_EQ(Column(Disciplines(), "dname"), QStringList{"Высшая математика"});

    // Cancel keeps it; OK deletes it with its discipline, and the remaining difference's lists show.
    dialogs.answers = {mrCancel};
    Press(Difs(), "Удалить текущую разницу");
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, "Удалить текущую позицию?");
    EXPECT_EQ(dialogs.calls[0].type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(dialogs.calls[0].buttons, unsigned(mbOK | mbCancel));
    EXPECT_EQ(Scalar("select count(*) from acad_dif_list"), 2);
    dialogs.answers = {mrOk};
    Press(Difs(), "Удалить текущую разницу");
    EXPECT_EQ(Rows("select adname from acad_dif_list"), "А-разница");
    EXPECT_EQ(Scalar("select count(*) from acad_dif_content where id_discipline = 1"), 0);
    EXPECT_EQ(Current(Difs(), "adname"), "А-разница");
    EXPECT_EQ(Column(Disciplines(), "dname"), QStringList({"Информатика", "Статистика"}));
    EXPECT_EQ(Column(Tests(), "test_name"), QStringList{"Основы геометрии в информатике"});

    // The last one goes: no discipline or test of it stays on the page.
    dialogs.answers = {mrOk};
    Press(Difs(), "Удалить текущую разницу");
    EXPECT_EQ(Scalar("select count(*) from acad_dif_list"), 0);
    EXPECT_TRUE(Column(Difs(), "adname").isEmpty());
    EXPECT_TRUE(Column(Disciplines(), "dname").isEmpty());
    EXPECT_TRUE(Column(Tests(), "test_name").isEmpty());
    EXPECT_EQ(dialogs.texts().size(), 3) << dialogs.texts().join(" | ").toStdString();
    EXPECT_FALSE(form->MainConnection.InTransaction());
}

TEST_F(AcadDif, DisciplinesAndTestsOfADifferenceAreEditedAndRemoved)
{
    OpenPage();
    ClickRow(Difs(), 1);
    ClickRow(Disciplines(), 2);
    Press(Disciplines(), "Изменить дисциплину");
    auto& edit = Top<TKVRAcadDifDisWnd>();
    EXPECT_EQ(edit.DisciplineCombo()->GetText(), "Статистика");
    EXPECT_EQ(edit.ControlFormCombo()->GetText(), "Экзамен");
    EXPECT_EQ(Items(*edit.ControlFormCombo()), QStringList({"Экзамен", "Зачёт", "Дифференцированный зачёт"}));
    Choose(*edit.ControlFormCombo(), "Дифференцированный зачёт");
    ClickOn(*edit.OkButton());
    EXPECT_EQ(Rows("select id_discipline, id_mark_type from acad_dif_content where id = 2"), "6|3");
    EXPECT_EQ(Column(Disciplines(), "mname"), QStringList({"Зачёт", "Дифференцированный зачёт"}));

    // A test link without a test chosen sends 0 as the test.
    ClickRow(Disciplines(), 2);
    Press(Tests(), "Добавить тест");
    auto& choice = Top<TKVRAddTestWnd>();
    EXPECT_TRUE(Items(*choice.TestCombo()).isEmpty()); // no test is written for statistics itself
    ClickOn(*choice.OkButton());
    EXPECT_TRUE(IsClosed(choice));
    EXPECT_EQ(Rows("select id_acad_dif_content, id_test from test_to_ad where id > 1"), "2|0");
    EXPECT_EQ(Column(Tests(), "id_test"), QStringList{"0"});

    // The first discipline's test goes, after the question.
    ClickRow(Disciplines(), 1);
    ASSERT_EQ(Column(Tests(), "test_name"), QStringList{"Основы геометрии в информатике"});
    ClickRow(Tests(), 1);
    Press(Tests(), "Убрать тест");
    EXPECT_EQ(dialogs.texts().back(), "Удалить тест из списка?");
    EXPECT_EQ(Scalar("select count(*) from test_to_ad where id = 1"), 0);
    EXPECT_TRUE(Column(Tests(), "test_name").isEmpty());

    // Deleting the discipline whose test list shows leaves no test of it on the page.
    ClickRow(Disciplines(), 2);
    ASSERT_EQ(Column(Tests(), "id_test"), QStringList{"0"});
    Press(Disciplines(), "Удалить дисциплину");
    EXPECT_EQ(dialogs.texts().back(), "Удалить выбранную дисциплину?");
    EXPECT_EQ(Rows("select id from acad_dif_content"), "1");
    EXPECT_EQ(Scalar("select count(*) from test_to_ad"), 0);
    EXPECT_EQ(Current(Disciplines(), "dname"), "Информатика");
    EXPECT_TRUE(Column(Tests(), "test_name").isEmpty());
    Press(Disciplines(), "Удалить дисциплину");
    EXPECT_TRUE(Column(Disciplines(), "dname").isEmpty());
    EXPECT_TRUE(Column(Tests(), "id").isEmpty());
    EXPECT_FALSE(form->MainConnection.InTransaction());
}

TEST_F(AcadDif, CancelInEveryWindowChangesNothing)
{
    OpenPage();
    ClickRow(Difs(), 1);
    const QString before = Rows("select (select count(*) from acad_dif_list), (select count(*) from acad_dif_content), "
                                "(select count(*) from test_to_ad), (select count(*) from acad_dif_to)");
    const struct {
        const TKVRDBRecordListBox* box;
        const char* hint;
    } buttons[] = {
        {&Difs(), "Добавить разницу"},
        {&Difs(), "Изменить текущую разницу"},
        {&Disciplines(), "Добавить дисциплину"},
        {&Disciplines(), "Изменить дисциплину"},
        {&Tests(), "Добавить тест"},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.hint);
        Press(*b.box, b.hint);
        auto& w = Top<TKVRWindow>();
        EXPECT_EQ(w.Width(), 500);
        EXPECT_EQ(w.Height(), 240);
        EXPECT_EQ(w.Kind(), wkModal);
        EXPECT_EQ(w.Left(), (Screen().Width() - 500) / 2);
        ClickOn(*w.CancelButton());
        EXPECT_TRUE(IsClosed(w));
    }
    Press(Difs(), "Список студентов, сдающих разницу");
    auto& students = Top<TAcadDifStudentsWnd>();
    EXPECT_EQ(Column(*students.StudentList(), "sname"), QStringList{"Кузнецова Мария Алексеевна"});
    Press(*students.StudentList(), "Добавить студента в список");
    auto& add = Top<TKVRAcadDifStuWnd>();
    Choose(*add.GroupCombo(), "ЮР-26");
    Choose(*add.StudentCombo(), "Кузнецова Мария Алексеевна");
    ClickOn(*add.CancelButton());
    // Closed windows are never used again, before and after the release pass.
    EXPECT_EQ(OpenWidget(AcadDifStudentsCombo), nullptr);
    dialogs.answers = {mrCancel};
    Press(*students.StudentList(), "Убрать студента из списка");
    ClickOn(*students.CancelButton());
    EXPECT_EQ(OpenWidget(AcadDifStudentsList), nullptr);
    // The release passes free the windows, then what they held.
    for (int pass = 0; pass < 10 && !Screen().GetReleaseList().empty(); ++pass)
        Screen().ProcessReleaseList();
    EXPECT_EQ(AcadDifStudentsList.get(), nullptr);
    EXPECT_EQ(AcadDifStudentsCombo.get(), nullptr);
    EXPECT_EQ(AddTestWnd.get(), nullptr);

    EXPECT_EQ(Rows("select (select count(*) from acad_dif_list), (select count(*) from acad_dif_content), "
                   "(select count(*) from test_to_ad), (select count(*) from acad_dif_to)"),
              before);
    EXPECT_EQ(dialogs.texts(), QStringList{"Удалить текущую позицию?"});
}

TEST_F(AcadDif, AStudentIsRemovedAndOnlyAChosenStudentOfTheShownGroupIsAdded)
{
    admin_->Execute("insert into `groups`(id, gname, id_faculty, cdate) values (4, 'ЮР-27', 5, CURDATE())");
    OpenPage();
    ClickRow(Difs(), 1);
    Press(Difs(), "Список студентов, сдающих разницу");
    auto& students = Top<TAcadDifStudentsWnd>();
    TKVRDBRecordListBox& list = *students.StudentList();

    // A student chosen in one group is no choice once another group is shown: nothing is stored.
    Press(list, "Добавить студента в список");
    auto& add = Top<TKVRAcadDifStuWnd>();
    EXPECT_EQ(Items(*add.GroupCombo()), QStringList({"ЮР-26", "ЮР-27"}));
    Choose(*add.GroupCombo(), "ЮР-26");
    Choose(*add.StudentCombo(), "Кузнецова Мария Алексеевна");
    Choose(*add.GroupCombo(), "ЮР-27");
    EXPECT_EQ(add.StudentCombo()->List()->Count(), 0);
    EXPECT_EQ(add.StudentCombo()->GetText(), "");
    EXPECT_EQ(add.StudentCombo()->GetValue().toInt(), 0);
    ClickOn(*add.OkButton());
    EXPECT_TRUE(IsClosed(add));
    EXPECT_EQ(dialogs.texts(), QStringList{kSaveFailed + "Студент не выбран"});
    EXPECT_EQ(Scalar("select count(*) from acad_dif_to"), 1);
    EXPECT_FALSE(form->MainConnection.InTransaction());

    ClickRow(list, 1);
    Press(list, "Убрать студента из списка");
    EXPECT_EQ(dialogs.texts().back(), "Удалить текущую позицию?");
    EXPECT_EQ(Scalar("select count(*) from acad_dif_to"), 0);
    EXPECT_TRUE(Column(list, "sname").isEmpty());
}

// The server refuses a change (a trigger stands in for any refusal): a dialog's save says so and still
// reloads its list; a delete or a test link goes to the standard error box; nothing stays half done.
TEST_F(AcadDif, RefusedChangesAreShownAndRolledBack)
{
    admin_->Execute("create trigger refuse_dif before insert on acad_dif_list for each row "
                    "signal sqlstate '45000' set message_text = 'refused by the server'");
    admin_->Execute("create trigger refuse_dif_delete before delete on acad_dif_list for each row "
                    "signal sqlstate '45000' set message_text = 'delete refused'");
    admin_->Execute("create trigger refuse_link before insert on test_to_ad for each row "
                    "signal sqlstate '45000' set message_text = 'link refused'");
    OpenPage();
    ClickRow(Difs(), 1);

    Press(Difs(), "Добавить разницу");
    auto& add = Top<TKVRAcadDifWnd>();
    TypeInto(*add.NameEdit(), "Отказ");
    ClickOn(*add.OkButton());
    EXPECT_TRUE(IsClosed(add));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, ScriptedDialogs::Kind::ShowMessage);
    EXPECT_TRUE(dialogs.calls[0].text.startsWith(kSaveFailed)) << dialogs.calls[0].text.toStdString();
    EXPECT_TRUE(ToldAsDbFailure(dialogs.calls[0].text, "refused by the server"));
    EXPECT_EQ(Column(Difs(), "adname"), QStringList{kLaw});
    EXPECT_FALSE(form->MainConnection.InTransaction());

    dialogs.answers = {mrOk};
    Press(Difs(), "Удалить текущую разницу");
    ASSERT_EQ(dialogs.calls.size(), 3u);
    EXPECT_EQ(dialogs.calls[2].kind, ScriptedDialogs::Kind::Exception);
    EXPECT_TRUE(ToldAsDbFailure(dialogs.calls[2].text, "delete refused"));
    EXPECT_EQ(Scalar("select count(*) from acad_dif_list"), 1);
    EXPECT_EQ(Column(Disciplines(), "dname").size(), 2);
    EXPECT_FALSE(form->MainConnection.InTransaction());

    Press(Tests(), "Добавить тест");
    auto& choice = Top<TKVRAddTestWnd>();
    Choose(*choice.TestCombo(), "Основы геометрии в информатике");
    ClickOn(*choice.OkButton());
    ASSERT_EQ(dialogs.calls.size(), 4u);
    EXPECT_EQ(dialogs.calls[3].kind, ScriptedDialogs::Kind::Exception);
    EXPECT_TRUE(ToldAsDbFailure(dialogs.calls[3].text, "link refused"));
    EXPECT_FALSE(IsClosed(choice));
    EXPECT_EQ(OpenTestChoice(), &choice);
    EXPECT_EQ(Scalar("select count(*) from test_to_ad"), 1);
    EXPECT_FALSE(form->MainConnection.InTransaction());
    ClickOn(*choice.CancelButton());
    EXPECT_EQ(OpenTestChoice(), nullptr);
}

} // namespace
