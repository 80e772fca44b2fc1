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
const QString kDifferenceHasMarks =
    QStringLiteral("Данную академическую разницу невозможно удалить, т.к. по ней уже есть оценки студентов.");
const QString kTestLinkedAlready = QStringLiteral("Этот тест уже привязан к дисциплине академической разницы.");
// The rows of the demo difference: itself, its disciplines, its test links, its students, their marks.
const QString kDifferenceRows = QStringLiteral("select (select count(*) from acad_dif_list), "
                                               "(select count(*) from acad_dif_content), (select count(*) from "
                                               "test_to_ad), (select count(*) from acad_dif_to), "
                                               "(select count(*) from marks_ad)");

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

    // The field of the current record of a list's query.
    static QString Current(const TKVRDBRecordListBox& Box, const QString& Field)
    {
        return Box.List()->GetDataSet()->FieldByName(Field)->AsString();
    }

    // Adds a difference through its dialog.
    void AddDifference(const QString& Speciality, const QString& Name)
    {
        ClickTool(Difs(), "Добавить разницу");
        auto& w = Top<TKVRAcadDifWnd>();
        Choose(*w.SpecialityCombo(), Speciality);
        TypeInto(*w.NameEdit(), Name, kWhole);
        ClickOn(*w.OkButton());
        ASSERT_TRUE(Closed(w));
    }
    void AddDiscipline(const QString& Discipline, const QString& ControlForm)
    {
        ClickTool(Disciplines(), "Добавить дисциплину");
        auto& w = Top<TKVRAcadDifDisWnd>();
        Choose(*w.DisciplineCombo(), Discipline);
        Choose(*w.ControlFormCombo(), ControlForm);
        ClickOn(*w.OkButton());
        ASSERT_TRUE(Closed(w));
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
    // From the first show the lists below are those of the difference drawn selected, the first one,
    // and of its first discipline.
    EXPECT_EQ(Column(disciplines, "dname"), QStringList({"Информатика", "Статистика"}));
    EXPECT_EQ(Column(tests, "test_name"), QStringList{"Основы геометрии в информатике"});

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
    ClickTool(Tests(), "Добавить тест");
    auto& choice = Top<TKVRAddTestWnd>();
    EXPECT_EQ(Items(*choice.TestCombo()), QStringList{"Пределы и производные"});
    Choose(*choice.TestCombo(), "Пределы и производные");
    ClickOn(*choice.OkButton());
    EXPECT_TRUE(Closed(choice));
    EXPECT_EQ(OpenTestChoice(), nullptr);
    EXPECT_EQ(Rows("select id_acad_dif_content, id_test from test_to_ad where id > 1"), "3|1");
    EXPECT_EQ(Column(Tests(), "test_name"), QStringList{"Пределы и производные"});

    ClickTool(Difs(), "Список студентов, сдающих разницу");
    auto& students = Top<TAcadDifStudentsWnd>();
    EXPECT_EQ(students.Width(), 640);
    EXPECT_EQ(students.Height(), 480);
    EXPECT_EQ(students.Kind(), wkModal);
    EXPECT_EQ(students.InfoLabel()->Text(), "Разница ФК-25");
    TKVRDBRecordListBox& list = *students.StudentList();
    EXPECT_EQ(Hints(*list.ToolBar()), QStringList({"Добавить студента в список", "Убрать студента из списка", kRefresh}));
    EXPECT_TRUE(Column(list, "sname").isEmpty());
    EXPECT_EQ(AcadDifStudentsList.get(), &list);

    ClickTool(list, "Добавить студента в список");
    auto& add = Top<TKVRAcadDifStuWnd>();
    EXPECT_EQ(Items(*add.GroupCombo()), QStringList{"ФК-25"});
    EXPECT_EQ(add.StudentCombo()->List()->Count(), 0);
    Choose(*add.GroupCombo(), "ФК-25");
    EXPECT_EQ(Items(*add.StudentCombo()), QStringList({"Орлов Игорь", "Сидоров Олег Владимирович"}));
    Choose(*add.StudentCombo(), "Сидоров Олег Владимирович");
    ClickOn(*add.OkButton());
    EXPECT_TRUE(Closed(add));
    EXPECT_EQ(Rows("select id_acad_dif, id_account from acad_dif_to order by id"), "1|9;2|8");
    EXPECT_EQ(Column(list, "gname"), QStringList{"ФК-25"});
    EXPECT_EQ(Column(list, "sname"), QStringList{"Сидоров Олег Владимирович"});

    // The student now has the difference: his own page of it appears at his next sign-in.
    ClickOn(*students.CancelButton());
    EXPECT_TRUE(Closed(students));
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

    // The edit moves the law difference first; it stays the current row, and the lists are its own.
    ClickRow(Difs(), 2);
    ASSERT_EQ(Current(Difs(), "adname"), kLaw);
    ClickTool(Difs(), "Изменить текущую разницу");
    auto& edit = Top<TKVRAcadDifWnd>();
    EXPECT_EQ(edit.SpecialityCombo()->GetText(), "Юриспруденция");
    EXPECT_EQ(edit.NameEdit()->GetText(), kLaw);
    Choose(*edit.SpecialityCombo(), "Бухгалтерский учёт, анализ и аудит");
    TypeInto(*edit.NameEdit(), "А-разница", kWhole);
    ClickOn(*edit.OkButton());
    EXPECT_EQ(Rows("select id_faculty, adname from acad_dif_list where id = 1"), "3|А-разница");
    EXPECT_EQ(Column(Difs(), "adname"), QStringList({"А-разница", "Новая"}));
    EXPECT_EQ(Current(Difs(), "adname"), "А-разница");
    EXPECT_EQ(Difs().List()->GetSelectedRecNo(), 1);
    EXPECT_EQ(Column(Disciplines(), "dname"), QStringList({"Информатика", "Статистика"}));
    ClickRow(Difs(), 2);
    ASSERT_EQ(Column(Disciplines(), "dname"), QStringList{"Высшая математика"});

    // Cancel keeps it; OK deletes it with its discipline, and the remaining difference's lists show.
    dialogs.answers = {mrCancel};
    ClickTool(Difs(), "Удалить текущую разницу");
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, "Удалить текущую позицию?");
    EXPECT_EQ(dialogs.calls[0].type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(dialogs.calls[0].buttons, unsigned(mbOK | mbCancel));
    EXPECT_EQ(Scalar("select count(*) from acad_dif_list"), 2);
    dialogs.answers = {mrOk};
    ClickTool(Difs(), "Удалить текущую разницу");
    EXPECT_EQ(Rows("select adname from acad_dif_list"), "А-разница");
    EXPECT_EQ(Scalar("select count(*) from acad_dif_content where id_discipline = 1"), 0);
    EXPECT_EQ(Current(Difs(), "adname"), "А-разница");
    EXPECT_EQ(Column(Disciplines(), "dname"), QStringList({"Информатика", "Статистика"}));
    EXPECT_EQ(Column(Tests(), "test_name"), QStringList{"Основы геометрии в информатике"});

    // The last one goes: no discipline or test of it stays on the page.
    dialogs.answers = {mrOk};
    ClickTool(Difs(), "Удалить текущую разницу");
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
    ClickTool(Disciplines(), "Изменить дисциплину");
    auto& edit = Top<TKVRAcadDifDisWnd>();
    EXPECT_EQ(edit.DisciplineCombo()->GetText(), "Статистика");
    EXPECT_EQ(edit.ControlFormCombo()->GetText(), "Экзамен");
    EXPECT_EQ(Items(*edit.ControlFormCombo()), QStringList({"Экзамен", "Зачёт", "Дифференцированный зачёт"}));
    Choose(*edit.ControlFormCombo(), "Дифференцированный зачёт");
    ClickOn(*edit.OkButton());
    EXPECT_EQ(Rows("select id_discipline, id_mark_type from acad_dif_content where id = 2"), "6|3");
    EXPECT_EQ(Column(Disciplines(), "mname"), QStringList({"Зачёт", "Дифференцированный зачёт"}));

    // A test link without a test chosen is refused: no link to test 0, the window stays open.
    ClickRow(Disciplines(), 2);
    ClickTool(Tests(), "Добавить тест");
    auto& choice = Top<TKVRAddTestWnd>();
    EXPECT_TRUE(Items(*choice.TestCombo()).isEmpty()); // no test is written for statistics itself
    dialogs.calls.clear();
    ClickOn(*choice.OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList({"Не выбрано значение в поле \"Тест\".\rДанные не сохранены."}));
    EXPECT_FALSE(Closed(choice));
    EXPECT_EQ(Scalar("select count(*) from test_to_ad where id > 1"), 0);
    EXPECT_TRUE(Column(Tests(), "id_test").isEmpty());
    EXPECT_FALSE(form->MainConnection.InTransaction());
    ClickOn(*choice.CancelButton());

    // The first discipline's test goes, after the question.
    ClickRow(Disciplines(), 1);
    ASSERT_EQ(Column(Tests(), "test_name"), QStringList{"Основы геометрии в информатике"});
    ClickRow(Tests(), 1);
    ClickTool(Tests(), "Убрать тест");
    EXPECT_EQ(dialogs.texts().back(), "Удалить тест из списка?");
    EXPECT_EQ(Scalar("select count(*) from test_to_ad where id = 1"), 0);
    EXPECT_TRUE(Column(Tests(), "test_name").isEmpty());

    // Deleting the discipline whose test list shows leaves no test of it on the page.
    admin_->Execute("insert into test_to_ad(id_acad_dif_content, id_test) values (2, 2)"); // linked elsewhere
    ClickRow(Disciplines(), 2);
    ASSERT_EQ(Column(Tests(), "id_test"), QStringList{"2"});
    ClickTool(Disciplines(), "Удалить дисциплину");
    EXPECT_EQ(dialogs.texts().back(), "Удалить выбранную дисциплину?");
    EXPECT_EQ(Rows("select id from acad_dif_content"), "1");
    EXPECT_EQ(Scalar("select count(*) from test_to_ad"), 0);
    EXPECT_EQ(Current(Disciplines(), "dname"), "Информатика");
    EXPECT_TRUE(Column(Tests(), "test_name").isEmpty());
    ClickTool(Disciplines(), "Удалить дисциплину");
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
        ClickTool(*b.box, b.hint);
        auto& w = Top<TKVRWindow>();
        EXPECT_EQ(w.Width(), 500);
        EXPECT_EQ(w.Height(), 240);
        EXPECT_EQ(w.Kind(), wkModal);
        EXPECT_EQ(w.Left(), (Screen().Width() - 500) / 2);
        ClickOn(*w.CancelButton());
        EXPECT_TRUE(Closed(w));
    }
    ClickTool(Difs(), "Список студентов, сдающих разницу");
    auto& students = Top<TAcadDifStudentsWnd>();
    EXPECT_EQ(Column(*students.StudentList(), "sname"), QStringList{"Кузнецова Мария Алексеевна"});
    ClickTool(*students.StudentList(), "Добавить студента в список");
    auto& add = Top<TKVRAcadDifStuWnd>();
    Choose(*add.GroupCombo(), "ЮР-26");
    Choose(*add.StudentCombo(), "Кузнецова Мария Алексеевна");
    ClickOn(*add.CancelButton());
    // Closed windows are never used again, before and after the release pass.
    EXPECT_EQ(OpenWidget(AcadDifStudentsCombo), nullptr);
    dialogs.answers = {mrCancel};
    ClickTool(*students.StudentList(), "Убрать студента из списка");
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
    ClickTool(Difs(), "Список студентов, сдающих разницу");
    auto& students = Top<TAcadDifStudentsWnd>();
    TKVRDBRecordListBox& list = *students.StudentList();

    // A student chosen in one group is no choice once another group is shown: nothing is stored.
    ClickTool(list, "Добавить студента в список");
    auto& add = Top<TKVRAcadDifStuWnd>();
    EXPECT_EQ(Items(*add.GroupCombo()), QStringList({"ЮР-26", "ЮР-27"}));
    Choose(*add.GroupCombo(), "ЮР-26");
    Choose(*add.StudentCombo(), "Кузнецова Мария Алексеевна");
    Choose(*add.GroupCombo(), "ЮР-27");
    EXPECT_EQ(add.StudentCombo()->List()->Count(), 0);
    EXPECT_EQ(add.StudentCombo()->GetText(), "");
    EXPECT_EQ(add.StudentCombo()->GetValue().toInt(), 0);
    ClickOn(*add.OkButton());
    EXPECT_FALSE(Closed(add));
    EXPECT_EQ(dialogs.texts(), QStringList{"Не выбрано значение в поле \"Студент\".\rДанные не сохранены."});
    EXPECT_EQ(add.GroupCombo()->GetText(), "ЮР-27");
    EXPECT_EQ(Scalar("select count(*) from acad_dif_to"), 1);
    EXPECT_FALSE(form->MainConnection.InTransaction());
    ClickOn(*add.CancelButton());

    ClickRow(list, 1);
    ClickTool(list, "Убрать студента из списка");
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

    ClickTool(Difs(), "Добавить разницу");
    auto& add = Top<TKVRAcadDifWnd>();
    Choose(*add.SpecialityCombo(), "Юриспруденция");
    TypeInto(*add.NameEdit(), "Отказ", kWhole);
    ClickOn(*add.OkButton());
    // The window stays open with what was chosen and typed, for another try or Cancel.
    EXPECT_FALSE(Closed(add));
    EXPECT_EQ(&Top<TKVRAcadDifWnd>(), &add);
    EXPECT_EQ(add.SpecialityCombo()->GetText(), "Юриспруденция");
    EXPECT_EQ(add.NameEdit()->GetText(), "Отказ");
    ClickOn(*add.CancelButton());
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(AllToldAsErrors());
    EXPECT_TRUE(dialogs.calls[0].text.startsWith(kSaveFailed)) << dialogs.calls[0].text.toStdString();
    EXPECT_TRUE(ToldAsDbFailure(dialogs.calls[0].text, "refused by the server"));
    EXPECT_EQ(Column(Difs(), "adname"), QStringList{kLaw});
    EXPECT_FALSE(form->MainConnection.InTransaction());

    dialogs.answers = {mrOk};
    ClickTool(Difs(), "Удалить текущую разницу");
    ASSERT_EQ(dialogs.calls.size(), 3u);
    EXPECT_EQ(dialogs.calls[2].kind, ScriptedDialogs::Kind::Exception);
    EXPECT_TRUE(ToldAsDbFailure(dialogs.calls[2].text, "delete refused"));
    EXPECT_EQ(Scalar("select count(*) from acad_dif_list"), 1);
    EXPECT_EQ(Column(Disciplines(), "dname").size(), 2);
    EXPECT_FALSE(form->MainConnection.InTransaction());

    ClickTool(Tests(), "Добавить тест");
    auto& choice = Top<TKVRAddTestWnd>();
    Choose(*choice.TestCombo(), "Основы геометрии в информатике");
    ClickOn(*choice.OkButton());
    ASSERT_EQ(dialogs.calls.size(), 4u);
    EXPECT_EQ(dialogs.calls[3].kind, ScriptedDialogs::Kind::Exception);
    EXPECT_TRUE(ToldAsDbFailure(dialogs.calls[3].text, "link refused"));
    EXPECT_FALSE(Closed(choice));
    EXPECT_EQ(OpenTestChoice(), &choice);
    EXPECT_EQ(Scalar("select count(*) from test_to_ad"), 1);
    EXPECT_FALSE(form->MainConnection.InTransaction());
    ClickOn(*choice.CancelButton());
    EXPECT_EQ(OpenTestChoice(), nullptr);
}

// Kuznetsova's mark from the test of the difference's informatics belongs to that test link: neither the
// link, nor its discipline, nor the difference is deleted from under it. Once staff emptied the mark, the
// difference goes with all of it, the empty mark row too.
TEST_F(AcadDif, ADifferenceHoldingMarksIsNotDeletedFromUnderThem)
{
    admin_->Execute("insert into marks_ad(mark, id_account, id_test_to_ad) values (3, 9, 1)");
    OpenPage();
    ClickRow(Difs(), 1);
    ClickRow(Disciplines(), 1); // "Информатика", with the test
    ASSERT_EQ(Column(Tests(), "test_name"), QStringList{"Основы геометрии в информатике"});
    const struct {
        TKVRDBRecordListBox* list;
        const char* button;
        const char* question;
        QString refusal;
    } cases[] = {
        {&Tests(), "Убрать тест", "Удалить тест из списка?",
         "Данный тест невозможно убрать из дисциплины академической разницы, т.к. по нему уже есть оценки студентов."},
        {&Disciplines(), "Удалить дисциплину", "Удалить выбранную дисциплину?",
         "Данную дисциплину академической разницы невозможно удалить, т.к. по ней уже есть оценки студентов."},
        {&Difs(), "Удалить текущую разницу", "Удалить текущую позицию?", kDifferenceHasMarks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        dialogs.calls.clear();
        ClickTool(*c.list, c.button);
        EXPECT_EQ(dialogs.texts(), QStringList({c.question, c.refusal}));
        EXPECT_TRUE(dialogs.calls.size() < 2 || dialogs.calls[1].kind == ScriptedDialogs::Kind::ShowMessage);
        EXPECT_EQ(Rows(kDifferenceRows), "1|2|1|1|1");
        EXPECT_EQ(Column(Difs(), "adname"), QStringList{kLaw});
        EXPECT_EQ(Column(Disciplines(), "dname"), QStringList({"Информатика", "Статистика"}));
        EXPECT_EQ(Column(Tests(), "test_name"), QStringList{"Основы геометрии в информатике"});
        EXPECT_FALSE(form->MainConnection.InTransaction());
    }

    admin_->Execute("update marks_ad set mark=null");
    dialogs.calls.clear();
    ClickTool(Difs(), "Удалить текущую разницу");
    EXPECT_EQ(dialogs.texts(), QStringList{"Удалить текущую позицию?"});
    EXPECT_EQ(Rows(kDifferenceRows), "0|0|0|0|0");
    EXPECT_TRUE(Column(Difs(), "adname").isEmpty());
    EXPECT_TRUE(Column(Tests(), "test_name").isEmpty());
    EXPECT_FALSE(form->MainConnection.InTransaction());
}

// Another desk stores a mark from the difference's test while this desk deletes the difference: the
// delete waits for that mark and is then refused; the difference and the mark stay.
TEST_F(AcadDif, AMarkAnotherDeskStoresWhileTheDifferenceIsDeletedKeepsIt)
{
    OpenPage();
    ClickRow(Difs(), 1);
    dialogs.calls.clear();
    const bool waited = WhileAnotherDeskStores(kDb,
                                               "insert into marks_ad(mark, id_account, id_test_to_ad) values (3, 9, 1)",
                                               [&] { ClickTool(Difs(), "Удалить текущую разницу"); });
    EXPECT_TRUE(waited);
    EXPECT_EQ(dialogs.texts(), QStringList({"Удалить текущую позицию?", kDifferenceHasMarks}));
    EXPECT_EQ(Rows(kDifferenceRows), "1|2|1|1|1");
    EXPECT_EQ(Column(Difs(), "adname"), QStringList{kLaw});
    EXPECT_FALSE(form->MainConnection.InTransaction());
}

// A test is linked to a discipline of a difference once, whether the link was there before the window
// opened or another desk made it meanwhile: the students' marks would otherwise show it twice.
TEST_F(AcadDif, ATestIsLinkedToADisciplineOnce)
{
    OpenPage();
    ClickRow(Difs(), 1);
    const struct {
        const char* name;
        bool meanwhile; // the link made by another desk while the window is open, else there before
    } cases[] = {{"linked before", false}, {"linked by another desk meanwhile", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.meanwhile)
            admin_->Execute("delete from test_to_ad where id_acad_dif_content=1");
        ClickRow(Disciplines(), 1); // "Информатика"
        ClickTool(Tests(), "Добавить тест");
        auto& choice = Top<TKVRAddTestWnd>();
        Choose(*choice.TestCombo(), "Основы геометрии в информатике");
        dialogs.calls.clear();
        if (c.meanwhile)
            EXPECT_TRUE(WhileAnotherDeskStores(kDb, "insert into test_to_ad(id_acad_dif_content, id_test) values (1, 2)",
                                               [&] { ClickOn(*choice.OkButton()); }));
        else
            ClickOn(*choice.OkButton());
        EXPECT_EQ(dialogs.texts(), QStringList{kTestLinkedAlready});
        EXPECT_TRUE(dialogs.calls.empty() || dialogs.calls[0].kind == ScriptedDialogs::Kind::ShowMessage);
        EXPECT_TRUE(Closed(choice));
        EXPECT_EQ(Rows("select id_test from test_to_ad where id_acad_dif_content=1"), "2");
        EXPECT_EQ(Column(Tests(), "test_name"), QStringList{"Основы геометрии в информатике"});
        EXPECT_FALSE(form->MainConnection.InTransaction());
    }
}

// What the dialogs take: a refused input is named, stored nowhere, and the window stays open with it.
TEST_F(AcadDif, ADifferenceNeedsASpecialityAndANameThatFitsAndTheNewOneIsSelected)
{
    OpenPage();
    ClickRow(Difs(), 1);
    ClickTool(Difs(), "Добавить разницу");
    auto& w = Top<TKVRAcadDifWnd>();
    const QString longest = QString(254, QChar(u'р')) + "1";
    struct Step {
        const char* speciality; // chosen before OK, nullptr: left as it is
        QString typed;
        QString told;
    };
    const Step steps[] = {
        {nullptr, "Разница ЮР-27", "Не выбрано значение в поле \"Специальность\"."},
        {"Юриспруденция", "", "Не заполнено поле \"Наименование разницы\"."},
        {nullptr, "  ", "Не заполнено поле \"Наименование разницы\"."},
        {nullptr, longest + "2", "Поле \"Наименование разницы\" вмещает не более 255 знаков, введено 256."},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.told.toStdString());
        if (step.speciality)
            Choose(*w.SpecialityCombo(), step.speciality);
        TypeInto(*w.NameEdit(), step.typed, kWhole);
        dialogs.calls.clear();
        ClickOn(*w.OkButton());
        EXPECT_EQ(dialogs.texts(), QStringList{step.told + "\rДанные не сохранены."});
        EXPECT_FALSE(Closed(w));
        EXPECT_EQ(w.NameEdit()->GetText(), step.typed);
        EXPECT_EQ(Scalar("select count(*) from acad_dif_list"), 1);
    }

    // Corrected, it is stored whole and selected, below the row chosen before; its lists are its own.
    TypeInto(*w.NameEdit(), longest, kWhole);
    dialogs.calls.clear();
    ClickOn(*w.OkButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(Closed(w));
    EXPECT_EQ(Rows("select id_faculty, adname from acad_dif_list where id = 2"), "5|" + longest);
    EXPECT_EQ(Difs().List()->GetSelectedRecNo(), 2);
    EXPECT_EQ(Current(Difs(), "id"), "2");
    EXPECT_TRUE(Column(Disciplines(), "dname").isEmpty());

    // The edit refuses an emptied name and keeps the stored one.
    ClickTool(Difs(), "Изменить текущую разницу");
    auto& edit = Top<TKVRAcadDifWnd>();
    TypeInto(*edit.NameEdit(), "", kWhole);
    dialogs.calls.clear();
    ClickOn(*edit.OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{"Не заполнено поле \"Наименование разницы\".\rДанные не сохранены."});
    EXPECT_FALSE(Closed(edit));
    EXPECT_EQ(Rows("select adname from acad_dif_list where id = 2"), longest);
    ClickOn(*edit.CancelButton());
}

TEST_F(AcadDif, ADisciplineOfADifferenceNeedsItsDisciplineAndControlFormAndTheNewOneIsSelected)
{
    OpenPage();
    ClickRow(Difs(), 1);
    ClickRow(Disciplines(), 1);
    ClickTool(Disciplines(), "Добавить дисциплину");
    auto& w = Top<TKVRAcadDifDisWnd>();
    ClickOn(*w.OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{"Не выбрано значение в поле \"Дисциплина\".\rДанные не сохранены."});
    EXPECT_FALSE(Closed(w));
    Choose(*w.DisciplineCombo(), "Бухгалтерский учёт");
    dialogs.calls.clear();
    ClickOn(*w.OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{"Не выбрано значение в поле \"Форма контроля\".\rДанные не сохранены."});
    EXPECT_FALSE(Closed(w));
    EXPECT_EQ(w.DisciplineCombo()->GetText(), "Бухгалтерский учёт");
    EXPECT_EQ(Scalar("select count(*) from acad_dif_content"), 2);

    // Chosen, it is stored and selected, after the row chosen before; the tests shown are its own (none).
    Choose(*w.ControlFormCombo(), "Зачёт");
    dialogs.calls.clear();
    ClickOn(*w.OkButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(Closed(w));
    EXPECT_EQ(Rows("select id_acad_dif, id_discipline, id_mark_type from acad_dif_content where id = 3"), "1|2|2");
    EXPECT_EQ(Column(Disciplines(), "dname"), QStringList({"Информатика", "Статистика", "Бухгалтерский учёт"}));
    EXPECT_EQ(Disciplines().List()->GetSelectedRecNo(), 3);
    EXPECT_EQ(Current(Disciplines(), "id"), "3");
    EXPECT_TRUE(Column(Tests(), "test_name").isEmpty());
}

// A student without a middle name (as Орлов) is offered, stored and listed by his first and last name.
TEST_F(AcadDif, AStudentWithoutAMiddleNameIsChosenAndListedByHisName)
{
    OpenPage();
    AddDifference("Финансы и кредит", "Разница ФК-25");
    ClickRow(Difs(), 1);
    ClickTool(Difs(), "Список студентов, сдающих разницу");
    auto& students = Top<TAcadDifStudentsWnd>();
    TKVRDBRecordListBox& list = *students.StudentList();
    for (const char* name : {"Орлов Игорь", "Сидоров Олег Владимирович"}) {
        SCOPED_TRACE(name);
        ClickTool(list, "Добавить студента в список");
        auto& add = Top<TKVRAcadDifStuWnd>();
        Choose(*add.GroupCombo(), "ФК-25");
        Choose(*add.StudentCombo(), name);
        ClickOn(*add.OkButton());
        EXPECT_TRUE(Closed(add));
    }
    EXPECT_EQ(Rows("select id_account from acad_dif_to where id_acad_dif = 2 order by id"), "10;8");
    EXPECT_EQ(Column(list, "sname"), QStringList({"Орлов Игорь", "Сидоров Олег Владимирович"}));
    // The one added last is selected, below the one selected before.
    EXPECT_EQ(list.List()->GetSelectedRecNo(), 2);
    EXPECT_EQ(Current(list, "id_account"), "8");
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
}

// Two desks on one academic difference: the test's own connection plays the other user.
const QString kChanged = QStringLiteral("Запись изменена другим пользователем.\rДанные не сохранены.\rЗагрузить в окно "
                                        "значения, сохранённые другим пользователем?");
const QString kDeleted = QStringLiteral("Запись удалена другим пользователем.\rДанные не сохранены.");
const QString kAlreadyStored = QStringLiteral("Эти же данные уже сохранены другим пользователем.");

// A difference added while the server goes: its COMMIT is held and given up on, and it lands. With the server
// back the user renames it in the window to the speciality's difference that is there already: the update of
// the row the add stored is refused in the add's words, the window stays open, the row the add stored is the
// one selected, and no name is stored twice.
TEST_F(AcadDif, AnAddCorrectedAfterItsLostSaveLandedIsRefusedAsTheAddIs)
{
    testdb::TcpRelay relay(server_.port);
    WriteIniThrough(relay.Port(), kDb);
    const ShortDatabaseTimeout bound;
    OpenPage();
    ClickTool(Difs(), "Добавить разницу");
    auto& w = Top<TKVRAcadDifWnd>();
    Choose(*w.SpecialityCombo(), "Юриспруденция");
    TypeInto(*w.NameEdit(), "Разница ЮР-27", kWhole);
    CommitHeldAndGivenUp(relay, [&] { ClickOn(*w.OkButton()); }, kUnknownDialogSave);
    HeldCommitLands(relay, "select count(*) from acad_dif_list where adname='Разница ЮР-27'", "1");

    ServerBack();
    TypeInto(*w.NameEdit(), "Разница учебных планов ЮР-26", kWhole);
    dialogs.calls.clear();
    ClickOn(*w.OkButton());
    EXPECT_EQ(dialogs.texts(),
              QStringList{"Такая академическая разница уже есть у этой специальности.\rДанные не сохранены."});
    EXPECT_FALSE(Closed(w));
    EXPECT_EQ(Rows("select id_faculty, adname from acad_dif_list order by id"),
              "5|Разница учебных планов ЮР-26;5|Разница ЮР-27");
    EXPECT_EQ(Current(Difs(), "id"), "2");
    EXPECT_FALSE(form->MainConnection.InTransaction());
    form.reset(); // before the relay goes
}

TEST_F(AcadDif, AnEditStoresOnlyOverTheRowAsItsWindowLoadedIt)
{
    OpenPage();
    ClickRow(Difs(), 1);

    // The difference renamed by the other desk while the window moves it to another speciality: nothing
    // stored; the stored name comes into the window, the chosen speciality stays, and OK stores both.
    ClickTool(Difs(), "Изменить текущую разницу");
    auto& dif = Top<TKVRAcadDifWnd>();
    admin_->Execute("update acad_dif_list set adname='Разница ЮР-26 (осень)' where id=1");
    Choose(*dif.SpecialityCombo(), "Финансы и кредит");
    dialogs.answers = {mrYes};
    ClickOn(*dif.OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{kChanged});
    EXPECT_EQ(Rows("select id_faculty, adname from acad_dif_list where id=1"), "5|Разница ЮР-26 (осень)");
    EXPECT_FALSE(Closed(dif));
    EXPECT_EQ(dif.NameEdit()->GetText(), "Разница ЮР-26 (осень)");
    EXPECT_EQ(dif.SpecialityCombo()->GetText(), "Финансы и кредит");
    dialogs.calls.clear();
    ClickOn(*dif.OkButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(Closed(dif));
    EXPECT_EQ(Rows("select id_faculty, adname from acad_dif_list where id=1"), "4|Разница ЮР-26 (осень)");
    EXPECT_EQ(Column(Difs(), "adname"), QStringList{"Разница ЮР-26 (осень)"});

    // A discipline whose control form the other desk changed: the window opened before shows the stored
    // form once the user takes it.
    ClickRow(Disciplines(), 1); // "Информатика", a pass/fail test
    ClickTool(Disciplines(), "Изменить дисциплину");
    auto& discipline = Top<TKVRAcadDifDisWnd>();
    EXPECT_EQ(discipline.ControlFormCombo()->GetText(), "Зачёт");
    admin_->Execute("update acad_dif_content set id_mark_type=1 where id=1");
    Choose(*discipline.DisciplineCombo(), "Высшая математика");
    dialogs.calls.clear();
    dialogs.answers = {mrYes};
    ClickOn(*discipline.OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{kChanged});
    EXPECT_EQ(discipline.ControlFormCombo()->GetText(), "Экзамен");
    EXPECT_EQ(discipline.DisciplineCombo()->GetText(), "Высшая математика");
    EXPECT_EQ(Rows("select id_discipline, id_mark_type from acad_dif_content where id=1"), "5|1");
    ClickOn(*discipline.OkButton());
    EXPECT_TRUE(Closed(discipline));
    EXPECT_EQ(Rows("select id_discipline, id_mark_type from acad_dif_content where id=1"), "1|1");

    // Deleted meanwhile: told; nothing comes back.
    ClickRow(Disciplines(), Column(Disciplines(), "id").indexOf("2") + 1);
    ClickTool(Disciplines(), "Изменить дисциплину");
    auto& gone = Top<TKVRAcadDifDisWnd>();
    EXPECT_EQ(gone.DisciplineCombo()->GetText(), "Статистика");
    admin_->Execute("delete from acad_dif_content where id=2");
    Choose(*gone.ControlFormCombo(), "Зачёт");
    dialogs.calls.clear();
    ClickOn(*gone.OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{kDeleted});
    EXPECT_FALSE(Closed(gone));
    EXPECT_EQ(Rows("select id from acad_dif_content"), "1");
    ClickOn(*gone.CancelButton());
    EXPECT_FALSE(form->MainConnection.InTransaction());
}

TEST_F(AcadDif, WhatAnotherUserJustAddedIsToldAndNotStoredTwice)
{
    OpenPage();
    ClickRow(Difs(), 1);
    // The same difference of the same speciality.
    ClickTool(Difs(), "Добавить разницу");
    auto& dif = Top<TKVRAcadDifWnd>();
    Choose(*dif.SpecialityCombo(), "Финансы и кредит");
    TypeInto(*dif.NameEdit(), "Разница ФК-25");
    admin_->Execute("insert into acad_dif_list(id_faculty, adname) values (4, 'Разница ФК-25')");
    ClickOn(*dif.OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{kAlreadyStored});
    EXPECT_TRUE(Closed(dif));
    EXPECT_EQ(Scalar("select count(*) from acad_dif_list where adname='Разница ФК-25'"), 1);

    // The same discipline with the same control form in the same difference.
    ClickRow(Difs(), Column(Difs(), "adname").indexOf(kLaw) + 1);
    ClickTool(Disciplines(), "Добавить дисциплину");
    auto& discipline = Top<TKVRAcadDifDisWnd>();
    Choose(*discipline.DisciplineCombo(), "Высшая математика");
    Choose(*discipline.ControlFormCombo(), "Экзамен");
    admin_->Execute("insert into acad_dif_content(id_acad_dif, id_discipline, id_mark_type) values (1, 1, 1)");
    dialogs.calls.clear();
    ClickOn(*discipline.OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{kAlreadyStored});
    EXPECT_EQ(Scalar("select count(*) from acad_dif_content where id_acad_dif=1 and id_discipline=1"), 1);
    EXPECT_EQ(Column(Disciplines(), "dname"), QStringList({"Информатика", "Статистика", "Высшая математика"}));

    // A student the other desk adds to the difference while the window is open.
    ClickTool(Difs(), "Список студентов, сдающих разницу");
    auto& students = Top<TAcadDifStudentsWnd>();
    ClickTool(*students.StudentList(), "Добавить студента в список");
    auto& add = Top<TKVRAcadDifStuWnd>();
    Choose(*add.GroupCombo(), "ЮР-26");
    Choose(*add.StudentCombo(), "Кузнецова Мария Алексеевна");
    admin_->Execute("delete from acad_dif_to where id_acad_dif=1 and id_account=9");
    admin_->Execute("insert into acad_dif_to(id_acad_dif, id_account) values (1, 9)");
    dialogs.calls.clear();
    ClickOn(*add.OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{kAlreadyStored});
    EXPECT_TRUE(Closed(add));
    EXPECT_EQ(Scalar("select count(*) from acad_dif_to"), 1);
    EXPECT_EQ(Column(*students.StudentList(), "sname"), QStringList{"Кузнецова Мария Алексеевна"});
    EXPECT_FALSE(form->MainConnection.InTransaction());
}

// An add of a row that was stored before its window opened says that the record is there already:
// nobody else was at work, so nobody else is blamed.
TEST_F(AcadDif, AnAddOfWhatIsAlreadyThereSaysSo)
{
    OpenPage();
    ClickRow(Difs(), 1);

    ClickTool(Difs(), "Добавить разницу");
    auto& dif = Top<TKVRAcadDifWnd>();
    Choose(*dif.SpecialityCombo(), "Юриспруденция");
    TypeInto(*dif.NameEdit(), kLaw);
    ClickOn(*dif.OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{"Такая академическая разница уже есть у этой специальности."});
    EXPECT_TRUE(Closed(dif));
    EXPECT_EQ(Scalar("select count(*) from acad_dif_list"), 1);

    ClickTool(Disciplines(), "Добавить дисциплину");
    auto& discipline = Top<TKVRAcadDifDisWnd>();
    Choose(*discipline.DisciplineCombo(), "Информатика");
    Choose(*discipline.ControlFormCombo(), "Зачёт");
    dialogs.calls.clear();
    ClickOn(*discipline.OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{"Эта дисциплина уже есть в академической разнице."});
    EXPECT_TRUE(Closed(discipline));
    EXPECT_EQ(Scalar("select count(*) from acad_dif_content"), 2);

    // The student who has always taken the difference.
    ClickTool(Difs(), "Список студентов, сдающих разницу");
    auto& students = Top<TAcadDifStudentsWnd>();
    ClickTool(*students.StudentList(), "Добавить студента в список");
    auto& add = Top<TKVRAcadDifStuWnd>();
    Choose(*add.GroupCombo(), "ЮР-26");
    Choose(*add.StudentCombo(), "Кузнецова Мария Алексеевна");
    dialogs.calls.clear();
    ClickOn(*add.OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{"Этот студент уже есть в академической разнице."});
    EXPECT_EQ(dialogs.calls[0].kind, ScriptedDialogs::Kind::ShowMessage);
    EXPECT_TRUE(Closed(add));
    EXPECT_EQ(Scalar("select count(*) from acad_dif_to"), 1);
    EXPECT_EQ(Column(*students.StudentList(), "sname"), QStringList{"Кузнецова Мария Алексеевна"});
    EXPECT_FALSE(form->MainConnection.InTransaction());
}

// The server is lost with a window open and the user gives the reconnection up; once the server answers
// again, one OK stores what the window holds for the record it was opened for, and the lists show it.
TEST_F(AcadDif, AfterAGivenUpReconnectionOneOkStoresWhatTheWindowHolds)
{
    OpenPage();
    ClickRow(Difs(), 1);
    ClickRow(Disciplines(), 2);
    const struct {
        const char* name;
        std::function<TKVRWindow&()> open; // opens the window and gives it the input
        std::function<void()> expect;      // after the one OK
    } cases[] = {
        {"a discipline edited",
         [&]() -> TKVRWindow& {
             ClickTool(Disciplines(), "Изменить дисциплину");
             auto& w = Top<TKVRAcadDifDisWnd>();
             Choose(*w.ControlFormCombo(), "Зачёт");
             return w;
         },
         [&] {
             EXPECT_EQ(Rows("select id_discipline, id_mark_type from acad_dif_content where id=2"), "6|2");
             EXPECT_EQ(Current(Disciplines(), "id"), "2");
             EXPECT_EQ(Disciplines().List()->GetSelectedRecNo(), 2);
         }},
        {"a discipline added",
         [&]() -> TKVRWindow& {
             ClickTool(Disciplines(), "Добавить дисциплину");
             auto& w = Top<TKVRAcadDifDisWnd>();
             Choose(*w.DisciplineCombo(), "Высшая математика");
             Choose(*w.ControlFormCombo(), "Экзамен");
             return w;
         },
         [&] {
             EXPECT_EQ(Rows("select id_acad_dif, id_discipline, id_mark_type from acad_dif_content where id=3"),
                       "1|1|1");
             EXPECT_EQ(Current(Disciplines(), "id"), "3");
             EXPECT_EQ(Column(Disciplines(), "dname").size(), 3);
         }},
        {"the difference edited",
         [&]() -> TKVRWindow& {
             ClickTool(Difs(), "Изменить текущую разницу");
             auto& w = Top<TKVRAcadDifWnd>();
             TypeInto(*w.NameEdit(), " (весна)");
             return w;
         },
         [&] {
             EXPECT_EQ(Rows("select id_faculty, adname from acad_dif_list where id=1"), "5|" + kLaw + " (весна)");
             EXPECT_EQ(Current(Difs(), "id"), "1");
             // The disciplines of the difference, still on the row selected before.
             EXPECT_EQ(Column(Disciplines(), "dname"), QStringList({"Информатика", "Статистика", "Высшая математика"}));
             EXPECT_EQ(Current(Disciplines(), "id"), "3");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKVRWindow& w = c.open();
        OkWithTheServerGone(w);
        ASSERT_FALSE(Closed(w));
        OkWithTheServerBack(w);
        c.expect();
        EXPECT_FALSE(form->MainConnection.InTransaction());
    }

    // A student added from the students window.
    ClickTool(Difs(), "Список студентов, сдающих разницу");
    auto& students = Top<TAcadDifStudentsWnd>();
    admin_->Execute("update group_struct set id_group=3 where id_account=6"); // Иванов to ЮР-26
    ClickTool(*students.StudentList(), "Добавить студента в список");
    auto& add = Top<TKVRAcadDifStuWnd>();
    Choose(*add.GroupCombo(), "ЮР-26");
    Choose(*add.StudentCombo(), "Иванов Сергей Николаевич");
    LoseTheServer();
    ClickOn(*add.OkButton());
    ASSERT_FALSE(Closed(add));
    DBConnectionString = testdb::ConnectionString(server_, kDb);
    dialogs.onShow = nullptr;
    dialogs.calls.clear();
    ClickOn(*add.OkButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(Closed(add));
    EXPECT_EQ(Rows("select id_acad_dif, id_account from acad_dif_to order by id"), "1|9;1|6");
    EXPECT_EQ(Current(*students.StudentList(), "id_account"), "6");
}

// Every command on the row of a list of the page, pressed where that list (or a list above it) shows
// none, only says what to choose: no window opens and nothing is stored.
TEST_F(AcadDif, ACommandOnAListThatShowsNoRowOnlySaysWhatToChoose)
{
    // Sorted first by its speciality, a difference without disciplines is chosen when the page opens.
    admin_->Execute("insert into acad_dif_list(id, id_faculty, adname) values (2, 3, 'Разница БУ-25')");
    OpenPage();
    ASSERT_EQ(Current(Difs(), "adname"), "Разница БУ-25");
    const QString counted = "select (select count(*) from acad_dif_list), (select count(*) from acad_dif_content), "
                            "(select count(*) from test_to_ad), (select count(*) from acad_dif_to)";
    const QString difference = "Выберите академическую разницу.";
    const QString discipline = "Выберите дисциплину академической разницы.";
    const auto run = [&](const std::vector<SaidCase>& Cases) { ExpectToolsOnlySay(Cases, counted); };
    run({{&Disciplines(), "Изменить дисциплину", discipline},
         {&Disciplines(), "Удалить дисциплину", discipline},
         {&Tests(), "Добавить тест", discipline},
         {&Tests(), "Убрать тест", discipline}});

    // Its students window lists nobody.
    ClickTool(Difs(), "Список студентов, сдающих разницу");
    auto& students = Top<TAcadDifStudentsWnd>();
    run({{students.StudentList(), "Убрать студента из списка", "Выберите студента."}});
    ClickOn(*students.CancelButton());

    // A discipline without tests.
    ClickRow(Difs(), 2);
    ClickOn(RowOf(Disciplines(), "dname", "Статистика"));
    run({{&Tests(), "Убрать тест", "Выберите тест."}});

    // The differences could not be read again: the list stays closed, and the lists below it are empty.
    Difs().List()->GetDataSet()->Close();
    Screen().UpdateObject(&Difs());
    ASSERT_TRUE(Column(Disciplines(), "dname").isEmpty());
    run({{&Difs(), "Изменить текущую разницу", difference},
         {&Difs(), "Удалить текущую разницу", difference},
         {&Difs(), "Список студентов, сдающих разницу", difference},
         {&Disciplines(), "Добавить дисциплину", difference},
         {&Disciplines(), "Удалить дисциплину", difference},
         {&Tests(), "Добавить тест", difference}});
}

} // namespace
