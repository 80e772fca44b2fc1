// The curriculum on the demo data, driven through the screen: the page "Дисциплины" with its lists and
// speciality selector, specialities added, edited and refused on delete while in use, curriculum
// positions, attached files uploaded, copied and deleted, and tests linked and unlinked.
#include "DemoFixture.h"

#include "engine/kvr_objects.h"
#include "platform/host/HostWidget.h"
#include "tests/engine/EngineDb.h"
#include "tests/platform/data/TcpRelay.h"

#include <QCoreApplication>
#include <QDate>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

using namespace ortelan;
using namespace ortelan::apptest;

namespace {

const QString kDisciplines = QStringLiteral("Дисциплины");
const QString kFaculties = QStringLiteral("Факультеты и специальности");
const QString kSaveFailed = QStringLiteral("Ошибка при сохранении данных:\r");
const QString kInUse = QStringLiteral("Данный элемент невозможно удалить, т.к. он используется. Замените данную "
                                      "специальность в группах и повторите попытку.");
const QString kPositionHasMarks =
    QStringLiteral("Данную позицию учебного плана невозможно удалить, т.к. по ней уже есть оценки студентов.");
const QString kTestLinkedAlready = QStringLiteral("Этот тест уже привязан к дисциплине учебного плана.");

// The demo specialities in the selector's order (newest first).
const QString kLaw = QStringLiteral("Юриспруденция");
const QString kFinance = QStringLiteral("Финансы и кредит");
const QString kAccounting = QStringLiteral("Бухгалтерский учёт, анализ и аудит");

// A faculty the demo data lacks, which the test of two desks adds.
const QString kScienceFaculty = QStringLiteral("Естественнонаучный факультет");
// The relay's port of the other copy of the program in the test of two desks adding at once.
constexpr const char* kOtherDeskEnv = "ORTELAN_OTHER_DESK_PORT";

class Curriculum : public DemoForm {
protected:
    // A database of its own: the tests here change the demo rows.
    static void SetUpTestSuite()
    {
        server_ = testdb::SharedServer();
        ASSERT_TRUE(testdb::FreshDatabase(server_, kCurriculumDb, true));
        admin_ = std::make_unique<TADOConnection>();
        admin_->SetConnectionString(testdb::ConnectionString(server_, kCurriculumDb));
        admin_->Open(kCurriculumDb, testdb::Password());
        loaded_ = true;
    }

    void SetUp() override
    {
        ASSERT_TRUE(loaded_ && admin_->Connected());
        WriteIniFor(server_, kCurriculumDb);
    }

    // Signed in as the administrator, on the page "Дисциплины".
    void OpenPage()
    {
        SignIn(kAdmin);
        ShowPage(kDisciplines);
    }

    TKVRDBRecordListBox& Positions() { return *Work().PositionsList.get(); }
    TKVRDBRecordListBox& Files() { return *Work().FilesList.get(); }
    TKVRDBRecordListBox& Tests() { return *Work().PositionTestsList.get(); }
    TRgnComboBox& Specialities() { return *Work().FacultiesCombo.get(); }
    // Signed in as the administrator, the add window of the faculties page with Name typed, under the
    // faculty the test of two desks adds (id 10).
    TKVRWindow& AddSpecialityTyped(const QString& Name)
    {
        SignIn(kAdmin);
        ShowPage(kFaculties);
        ClickOn(*Work().FacultiesList.get()->ToolBar()->GetButton(0));
        TKVRWindow& add = Top<TKVRWindow>();
        TypeInto(*dynamic_cast<TRgnEdit*>(add.FindObject("FName")), Name);
        Choose(*dynamic_cast<TRgnComboBox*>(add.FindObject("IDParent")), kScienceFaculty);
        return add;
    }

    static QStringList Titles(const TKVRDBRecordListBox& Box)
    {
        QStringList titles;
        for (const auto& col : Box.List()->Columns())
            titles << col->FieldName + "|" + col->Title + "|" + QString::number(col->Width);
        return titles;
    }

    void DblClickRow(TKVRDBRecordListBox& Box, int Row)
    {
        const auto rows = Box.List()->Rows();
        ASSERT_LT(Row, static_cast<int>(rows.size()));
        const TRgnObject& r = *rows[static_cast<size_t>(Row)];
        const int x = r.GetAbsLeft() + r.Width() / 2;
        const int y = r.GetAbsTop() + r.Height() / 2;
        ClickOn(r);
        Screen().DblClick();
        Screen().MouseDown(mbLeft, ssLeft | ssDouble, x, y);
        Screen().MouseUp(mbLeft, 0, x, y);
    }
    static inline const QString kCurriculumDb = QStringLiteral("app_curriculum");
};

TEST_F(Curriculum, ThePageShowsThePositionsOfTheNewestSpecialityWithFilesAndTestsBelow)
{
    OpenPage();
    const int pw = Pages().PageWidth();
    const int ph = Pages().PageHeight();
    TKVRDBRecordListBox& positions = Positions();
    TKVRDBRecordListBox& files = Files();
    TKVRDBRecordListBox& tests = Tests();
    EXPECT_EQ(QRect(positions.Left(), positions.Top(), positions.Width(), positions.Height()),
              QRect(4, 4, pw - 8, ph / 2));
    EXPECT_EQ(QRect(files.Left(), files.Top(), files.Width(), files.Height()),
              QRect(4, positions.GetBottom() + 8, pw / 2 - 8, ph - positions.GetBottom() - 12));
    EXPECT_EQ(QRect(tests.Left(), tests.Top(), tests.Width(), tests.Height()),
              QRect(files.GetRight() + 8, files.Top(), files.Width(), files.Height()));
    EXPECT_EQ(positions.ParentContainer(), Pages().GetPage(2));

    EXPECT_EQ(Titles(positions), QStringList({"dname|Дисциплина|480", "session|Сессия|60", "mname|Оценка|60",
                                              "project|К/р|30"}));
    EXPECT_EQ(Titles(files), QStringList({"attach_fname|Имя файла|250", "attach_size|Размер (КБ)|80",
                                          "attach_date|Дата изменения|120"}));
    EXPECT_EQ(Titles(tests), QStringList({"test_name|Название теста|280", "C|Всего вопр.|100",
                                          "qcount|Вопр. на вариант|120", "test_time|Время тестирования|140"}));
    const QString refresh = QStringLiteral("Обновить список");
    EXPECT_EQ(Hints(*positions.ToolBar()), QStringList({"Добавить дисциплину", "Изменить текущую дисциплину",
                                                         "Удалить текущую дисциплину", refresh}));
    EXPECT_EQ(Hints(*files.ToolBar()), QStringList({"Добавить файл", "Загрузить файлы из другого учебного плана",
                                                     "Удалить файл", refresh}));
    EXPECT_EQ(Hints(*tests.ToolBar()), QStringList({"Добавить тест", "Убрать тест", refresh}));
    for (const TKVRDBRecordListBox* box : {&positions, &files, &tests}) {
        EXPECT_EQ(box->ToolBar()->Color(), 0x20000000u);
        EXPECT_EQ(box->List()->Font().Size(), 10);
        EXPECT_EQ(box->List()->RowHeight, 26);
    }

    // The selector: on the positions' tool bar after the last button, newest speciality first.
    TRgnComboBox& combo = Specialities();
    TRgnToolBar& bar = *positions.ToolBar();
    EXPECT_EQ(combo.ParentContainer(), &bar);
    EXPECT_EQ(positions.FindObject("CBFACULTIES"), &combo);
    EXPECT_EQ(QRect(combo.Left(), combo.Top(), combo.Width(), combo.Height()),
              QRect(bar.GetButton(3)->GetRight() + 16, 4, 480, bar.Height() - 8));
    EXPECT_EQ(combo.Font().Size(), 11);
    EXPECT_TRUE(combo.ShowRefresh());
    EXPECT_EQ(Items(combo), QStringList({kLaw, kFinance, kAccounting}));
    EXPECT_EQ(combo.GetText(), kLaw);
    EXPECT_EQ(Column(positions, "dname"), QStringList({"Гражданское право", "Экономическая теория"}));
    // Nothing is chosen below yet.
    EXPECT_TRUE(Column(files, "attach_fname").isEmpty());
    EXPECT_TRUE(Column(tests, "test_name").isEmpty());
    // On the screen: the selector's white box and the first position's row.
    EXPECT_EQ(Shown(combo.GetAbsLeft() + 400, combo.GetAbsTop() + combo.Height() / 2), qRgb(255, 255, 255));
    ASSERT_EQ(positions.List()->Rows().size() >= 2, true);
    EXPECT_EQ(RowLine(*positions.List()->Rows()[0]), qRgb(224, 224, 224));

    // Another speciality: its positions by term, then name, with control form and course project.
    Choose(combo, kAccounting);
    EXPECT_EQ(Column(positions, "dname"), QStringList({"Высшая математика", "Экономическая теория",
                                                       "Бухгалтерский учёт", "Информатика", "Статистика"}));
    EXPECT_EQ(Column(positions, "session"), QStringList({"1", "1", "2", "2", "2"}));
    EXPECT_EQ(Column(positions, "mname"),
              QStringList({"Экзамен", "Зачёт", "Экзамен", "Зачёт", "Дифференцированный зачёт"}));
    EXPECT_EQ(Column(positions, "project"), QStringList({"", "", "к/р", "", ""}));

    // A click on a position shows its files (size in kilobytes) and its tests.
    ClickRow(positions, 1);
    EXPECT_EQ(Column(files, "attach_fname"), QStringList({"programma.txt"}));
    EXPECT_EQ(Column(files, "attach_size"), QStringList({"0,08"}));
    EXPECT_EQ(Column(files, "attach_date"), QStringList({QDate::currentDate().toString("dd.MM.yyyy")}));
    EXPECT_EQ(Column(tests, "test_name"), QStringList({"Пределы и производные"}));
    EXPECT_EQ(Column(tests, "C"), QStringList({QString::number(Scalar(
                                      "select count(*) from test_quests where id_test=1 and next_release is null"))}));
    EXPECT_EQ(Column(tests, "qcount"), QStringList({"4"}));
    EXPECT_EQ(Column(tests, "test_time"), QStringList({"20"}));

    // The wheel moves the current position (first to the last row shown) and the lists below follow.
    const TRgnDBRecordItem& first = *positions.List()->Rows()[0];
    Wheel(true, first.GetAbsLeft() + 10, first.GetAbsTop() + 10);
    EXPECT_EQ(positions.List()->GetSelectedRecNo(), 5);
    EXPECT_TRUE(Column(files, "attach_fname").isEmpty());
    EXPECT_TRUE(Column(tests, "test_name").isEmpty());
    Wheel(false, first.GetAbsLeft() + 10, first.GetAbsTop() + 10);
    EXPECT_EQ(positions.List()->GetSelectedRecNo(), 1);
    EXPECT_EQ(Column(files, "attach_fname"), QStringList({"programma.txt"}));

    // Another speciality reopens the positions; the files and tests are those of its first position,
    // the one drawn selected.
    Choose(combo, kFinance);
    EXPECT_EQ(Column(positions, "dname"), QStringList({"Высшая математика", "Информатика", "Финансовый менеджмент"}));
    EXPECT_TRUE(Column(files, "attach_fname").isEmpty());
    EXPECT_EQ(Column(tests, "test_name"), QStringList({"Пределы и производные"}));
    ClickRow(positions, 2);
    EXPECT_TRUE(Column(files, "attach_fname").isEmpty());
    EXPECT_EQ(Column(tests, "test_name"), QStringList({"Основы геометрии в информатике"}));

    // The selector's refresh keeps the chosen speciality and reads new ones, newest first.
    admin_->Execute("insert into faculties(fname, id_parent) values ('Налоги и налогообложение', 1)");
    ClickOn(*combo.RefreshButton());
    EXPECT_EQ(Items(combo), QStringList({"Налоги и налогообложение", kLaw, kFinance, kAccounting}));
    EXPECT_EQ(combo.GetText(), kFinance);
    EXPECT_EQ(Column(positions, "dname").size(), 3);
    admin_->Execute("delete from faculties where fname='Налоги и налогообложение'");
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
}

// The files and tests below are always those of the position the list draws selected: after the first
// show, a speciality switch, a click, a refresh, and for a speciality without positions none; "Убрать
// тест" takes away the link shown, never one of a position that is not on the screen.
TEST_F(Curriculum, TheListsBelowBelongToThePositionDrawnSelected)
{
    SignIn(kMetod);
    ShowPage(kDisciplines);
    TKVRDBRecordListBox& positions = Positions();
    TKVRDBRecordListBox& files = Files();
    TKVRDBRecordListBox& tests = Tests();
    // The position drawn selected: the orange bar at the left of its row, on the screen.
    const auto drawnSelected = [&] {
        QStringList names;
        for (TRgnDBRecordItem* row : positions.List()->Rows())
            if (row->RecNo() > 0 && Shown(row->GetAbsLeft() + 2, row->GetAbsTop() + row->Height() / 2) == qRgb(255, 128, 0))
                names << row->Values()[0].Text;
        return names;
    };
    const auto below = [&] {
        return Column(files, "attach_fname").join(",") + "|" + Column(tests, "test_name").join(",");
    };

    Choose(Specialities(), kAccounting);
    EXPECT_EQ(drawnSelected(), QStringList{"Высшая математика"});
    EXPECT_EQ(below(), "programma.txt|Пределы и производные");
    ClickOn(RowOf(positions, "dname", "Информатика"));
    EXPECT_EQ(drawnSelected(), QStringList{"Информатика"});
    EXPECT_EQ(below(), "|Основы геометрии в информатике");

    // Informatics of accounting was clicked; after the switch mathematics of finance is drawn selected,
    // and the lists below are its own.
    Choose(Specialities(), kFinance);
    EXPECT_EQ(drawnSelected(), QStringList{"Высшая математика"});
    EXPECT_EQ(below(), "|Пределы и производные");
    const QString links = Rows("select id, id_discipline_to, id_test from test_to order by id");
    ASSERT_EQ(links, "1|1|1;2|6|1;3|4|2;4|8|2");
    dialogs.answers = {mrOk};
    ClickTool(tests, "Убрать тест");
    EXPECT_EQ(dialogs.texts(), QStringList{"Удалить тест из списка?"});
    EXPECT_EQ(Rows("select id, id_discipline_to, id_test from test_to order by id"), "1|1|1;3|4|2;4|8|2");
    EXPECT_EQ(below(), "|");
    admin_->Execute("insert into test_to(id, id_discipline_to, id_test) values (2, 6, 1)");

    // A refresh keeps the position drawn selected and reads its lists again: another desk unlinked its test.
    ClickOn(RowOf(positions, "dname", "Информатика"));
    EXPECT_EQ(below(), "|Основы геометрии в информатике");
    admin_->Execute("delete from test_to where id=4");
    ClickTool(positions, "Обновить список");
    EXPECT_EQ(drawnSelected(), QStringList{"Информатика"});
    EXPECT_EQ(below(), "|");
    admin_->Execute("insert into test_to(id, id_discipline_to, id_test) values (4, 8, 2)");
    ClickTool(positions, "Обновить список");
    EXPECT_EQ(below(), "|Основы геометрии в информатике");

    // A speciality without positions: nothing drawn selected, nothing below.
    admin_->Execute("insert into faculties(fname, id_parent) values ('Налоги и налогообложение', 1)");
    ClickOn(*Specialities().RefreshButton());
    Choose(Specialities(), "Налоги и налогообложение");
    EXPECT_TRUE(Column(positions, "dname").isEmpty());
    EXPECT_TRUE(drawnSelected().isEmpty());
    EXPECT_EQ(below(), "|");
    EXPECT_TRUE(files.List()->GetDataSet()->Active());
    EXPECT_TRUE(tests.List()->GetDataSet()->Active());
    Choose(Specialities(), kAccounting);
    EXPECT_EQ(below(), "programma.txt|Пределы и производные");
    admin_->Execute("delete from faculties where fname='Налоги и налогообложение'");
    EXPECT_EQ(Rows("select id, id_discipline_to, id_test from test_to order by id"), links);
    EXPECT_EQ(dialogs.texts(), QStringList{"Удалить тест из списка?"});
}

TEST_F(Curriculum, WithNoSpecialityTheSelectorAndTheListsStayEmpty)
{
    const QString parents = Rows("select id, id_parent from faculties where id_parent is not null order by id");
    admin_->Execute("update faculties set id_parent=null");
    OpenPage();
    admin_->Execute("update faculties set id_parent=1 where id in (3, 4)");
    admin_->Execute("update faculties set id_parent=2 where id=5");
    ASSERT_EQ(Rows("select id, id_parent from faculties where id_parent is not null order by id"), parents);

    EXPECT_EQ(Specialities().List()->Count(), 0);
    EXPECT_EQ(Specialities().List()->ItemIndex(), -1);
    EXPECT_EQ(Specialities().GetValue().toInt(), 0);
    for (TKVRDBRecordListBox* box : {&Positions(), &Files(), &Tests()}) {
        ASSERT_TRUE(box->List()->GetDataSet()->Active());
        EXPECT_EQ(box->List()->GetDataSet()->RecordCount(), 0);
        EXPECT_TRUE(box->List()->Rows().empty() || box->List()->Rows()[0]->RecNo() == 0);
    }
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(Curriculum, ASpecialityIsAddedEditedAndRefusedOnDeleteWhileItsGroupUsesIt)
{
    SignIn(kAdmin);
    TKVRDBRecordListBox& list = *Work().FacultiesList.get();
    TRgnToolBar& bar = *list.ToolBar();

    // Added under a faculty.
    ClickOn(*bar.GetButton(0));
    TKVRWindow* wnd = &Top<TKVRWindow>();
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(wnd->Caption(), "Добавление специальности/направления");
    EXPECT_EQ(QSize(wnd->Width(), wnd->Height()), QSize(540, 260));
    EXPECT_EQ(wnd->Kind(), wkModal);
    EXPECT_EQ(wnd->Color(), 0xFF404040u);
    EXPECT_EQ(wnd->Left(), (Screen().Width() - 540) / 2);
    auto* name = dynamic_cast<TRgnEdit*>(wnd->FindObject("fname"));
    auto* parent = dynamic_cast<TRgnComboBox*>(wnd->FindObject("idparent"));
    ASSERT_TRUE(name && parent);
    EXPECT_EQ(QRect(name->Left(), name->Top(), name->Width(), name->Height()),
              QRect(236, 16, wnd->Content()->Width() - 228 - 24, 28));
    EXPECT_EQ(QRect(parent->Left(), parent->Top(), parent->Width(), parent->Height()),
              QRect(236, 56, name->Width(), 28));
    EXPECT_EQ(Items(*parent), QStringList({"Экономический факультет", "Юридический факультет"}));
    TypeInto(*name, "Таможенное дело");
    Choose(*parent, "Юридический факультет");
    ClickOn(*wnd->OkButton());
    EXPECT_TRUE(Closed(*wnd));
    EXPECT_EQ(Rows("select fname, id_parent from faculties where id > 5"), "Таможенное дело|2");
    EXPECT_TRUE(Column(list, "fname").contains("Таможенное дело"));

    // With no parent chosen, a faculty.
    ClickOn(*bar.GetButton(0));
    wnd = &Top<TKVRWindow>();
    ASSERT_NE(wnd, nullptr);
    TypeInto(*dynamic_cast<TRgnEdit*>(wnd->FindObject("FName")), "Факультет права");
    ClickOn(*wnd->OkButton());
    EXPECT_EQ(Rows("select fname, id_parent from faculties where id > 5 order by id"),
              "Таможенное дело|2;Факультет права|NULL");

    // Edited: the window shows the row; a new name and another faculty are stored.
    const int row = Column(list, "fname").indexOf("Таможенное дело");
    ASSERT_GE(row, 0);
    ClickRow(list, row + 1);
    ClickOn(*bar.GetButton(1));
    wnd = &Top<TKVRWindow>();
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(wnd->Caption(), "Изменение специальности/направления");
    name = dynamic_cast<TRgnEdit*>(wnd->FindObject("FName"));
    parent = dynamic_cast<TRgnComboBox*>(wnd->FindObject("IDParent"));
    EXPECT_EQ(name->GetText(), "Таможенное дело");
    EXPECT_EQ(parent->GetText(), "Юридический факультет");
    TypeInto(*name, " (заочно)");
    Choose(*parent, "Экономический факультет");
    ClickOn(*wnd->OkButton());
    const int customs = Scalar("select id from faculties where fname like 'Таможенное дело%'");
    EXPECT_EQ(Rows(QStringLiteral("select fname, id_parent from faculties where id=%1").arg(customs)),
              "Таможенное дело (заочно)|1");
    EXPECT_EQ(list.List()->GetSelectedRecNo(), row + 1);

    // A group of the new speciality keeps it: the delete is refused with the message, the row stays.
    admin_->Execute(QStringLiteral("insert into `groups`(gname, id_faculty) values ('ТД-26', %1)").arg(customs));
    ClickOn(*bar.GetButton(2));
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[0].text, "Удалить выбранный элемент?");
    EXPECT_EQ(dialogs.calls[0].type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(dialogs.calls[1].text, kInUse);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from faculties where id=%1").arg(customs)), 1);
    EXPECT_FALSE(form->MainConnection.InTransaction());

    // Cancel keeps it too; without its group it goes.
    dialogs.calls.clear();
    dialogs.answers = {mrCancel};
    ClickOn(*bar.GetButton(2));
    EXPECT_EQ(dialogs.texts(), QStringList({"Удалить выбранный элемент?"}));
    admin_->Execute(QStringLiteral("delete from `groups` where id_faculty=%1").arg(customs));
    dialogs.calls.clear();
    ClickOn(*bar.GetButton(2));
    EXPECT_EQ(dialogs.texts(), QStringList({"Удалить выбранный элемент?"}));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from faculties where id=%1").arg(customs)), 0);
    EXPECT_FALSE(Column(list, "fname").contains("Таможенное дело (заочно)"));

    // Other failures: a refused save says so with the server's words (and the list is read again), a
    // delete refused for another reason names the error's number.
    testdb::RootSql(server_, kCurriculumDb,
                    "DELIMITER //\nCREATE TRIGGER refuse_faculty BEFORE INSERT ON faculties FOR EACH ROW BEGIN IF "
                    "NEW.fname = 'Закрыто' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'faculty refused'; END IF; "
                    "END//\nCREATE TRIGGER keep_faculty BEFORE DELETE ON faculties FOR EACH ROW BEGIN IF OLD.fname = "
                    "'Факультет права' THEN SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 1644, MESSAGE_TEXT = 'faculty "
                    "kept'; END IF; END//\nDELIMITER ;\n");
    ClickOn(*bar.GetButton(0));
    wnd = &Top<TKVRWindow>();
    ASSERT_NE(wnd, nullptr);
    TypeInto(*dynamic_cast<TRgnEdit*>(wnd->FindObject("FName")), "Закрыто");
    dialogs.calls.clear();
    ClickOn(*wnd->OkButton());
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(dialogs.calls[0].text.startsWith("Ошибка при сохранении данных: "))
        << dialogs.calls[0].text.toStdString();
    EXPECT_TRUE(ToldAsDbFailure(dialogs.calls[0].text, "faculty refused"));
    EXPECT_EQ(Scalar("select count(*) from faculties where fname='Закрыто'"), 0);
    // The window stays open with what was typed.
    EXPECT_FALSE(Closed(*wnd));
    EXPECT_EQ(dynamic_cast<TRgnEdit*>(wnd->FindObject("FName"))->GetText(), "Закрыто");
    ClickOn(*wnd->CancelButton());
    ClickRow(list, Column(list, "fname").indexOf("Факультет права") + 1);
    dialogs.calls.clear();
    ClickOn(*bar.GetButton(2));
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_TRUE(dialogs.calls[1].text.startsWith("Ошибка при удалении элемента [1644]: "))
        << dialogs.calls[1].text.toStdString();
    EXPECT_TRUE(ToldAsDbFailure(dialogs.calls[1].text, "faculty kept"));
    EXPECT_EQ(Scalar("select count(*) from faculties where fname='Факультет права'"), 1);
    EXPECT_FALSE(form->MainConnection.InTransaction());
    testdb::RootSql(server_, kCurriculumDb, "DROP TRIGGER refuse_faculty; DROP TRIGGER keep_faculty;");

    // A faculty with specialities under it is in use as well.
    const int economics = Column(list, "fname").indexOf("Экономический факультет");
    ClickRow(list, economics + 1);
    dialogs.calls.clear();
    ClickOn(*bar.GetButton(2));
    EXPECT_EQ(dialogs.texts(), QStringList({"Удалить выбранный элемент?", kInUse}));
    admin_->Execute("delete from faculties where fname='Факультет права'");
}

TEST_F(Curriculum, PositionsAreAddedEditedAndDeleted)
{
    OpenPage();
    TKVRDBRecordListBox& positions = Positions();
    TRgnToolBar& bar = *positions.ToolBar();

    // The window starts on the speciality chosen on the page.
    ClickOn(*bar.GetButton(0));
    auto* wnd = &Top<TKVRDisOnSesWnd>();
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(QSize(wnd->Width(), wnd->Height()), QSize(500, 280));
    EXPECT_EQ(wnd->Kind(), wkModal);
    EXPECT_EQ(QPoint(wnd->Left(), wnd->Top()), QPoint((Screen().Width() - 500) / 2, (Screen().Height() - 280) / 2));
    EXPECT_EQ(wnd->Caption(), "Позиция учебного плана");
    EXPECT_EQ(wnd->SpecialityCombo()->GetText(), kLaw);
    EXPECT_EQ(Items(*wnd->SpecialityCombo()), QStringList({kAccounting, kFinance, kLaw}));
    EXPECT_EQ(Items(*wnd->ControlFormCombo()), QStringList({"Экзамен", "Зачёт", "Дифференцированный зачёт"}));
    EXPECT_EQ(wnd->DisciplineCombo()->List()->Count(), 7);
    Choose(*wnd->DisciplineCombo(), "Экономическая теория");
    Choose(*wnd->DisciplineCombo(), "Информатика");
    Choose(*wnd->ControlFormCombo(), "Зачёт");
    TypeInto(*wnd->SemesterEdit(), "2");
    ClickOn(*wnd->ProjectCheckBox());
    ASSERT_TRUE(wnd->ProjectCheckBox()->Checked());
    ClickOn(*wnd->OkButton());
    EXPECT_TRUE(Closed(*wnd));
    const int added = Scalar("select max(id) from discipline_to");
    EXPECT_EQ(Rows(QStringLiteral("select id_faculty, id_discipline, `session`, project, id_mark_type from "
                                  "discipline_to where id=%1").arg(added)),
              "5|5|2|1|2");
    EXPECT_EQ(Column(positions, "dname"), QStringList({"Гражданское право", "Экономическая теория", "Информатика"}));
    EXPECT_EQ(Column(positions, "project"), QStringList({"", "", "к/р"}));
    EXPECT_FALSE(form->MainConnection.InTransaction());

    // A double click edits: the window shows the position, the changes are stored.
    DblClickRow(positions, 2);
    wnd = &Top<TKVRDisOnSesWnd>();
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(wnd->SpecialityCombo()->GetText(), kLaw);
    EXPECT_EQ(wnd->DisciplineCombo()->GetText(), "Информатика");
    EXPECT_EQ(wnd->ControlFormCombo()->GetText(), "Зачёт");
    EXPECT_EQ(wnd->SemesterEdit()->GetText(), "2");
    EXPECT_TRUE(wnd->ProjectCheckBox()->Checked());
    TypeInto(*wnd->SemesterEdit(), "3", 1);
    ClickOn(*wnd->ProjectCheckBox());
    Choose(*wnd->ControlFormCombo(), "Экзамен");
    ClickOn(*wnd->OkButton());
    EXPECT_EQ(Rows(QStringLiteral("select id_faculty, id_discipline, `session`, project, id_mark_type from "
                                  "discipline_to where id=%1").arg(added)),
              "5|5|3|NULL|1");
    EXPECT_EQ(Column(positions, "session"), QStringList({"1", "1", "3"}));
    EXPECT_EQ(Column(positions, "project"), QStringList({"", "", ""}));

    // The edit button does the same; moved to another speciality, the position leaves this list.
    ClickRow(positions, 3);
    ClickOn(*bar.GetButton(1));
    wnd = &Top<TKVRDisOnSesWnd>();
    ASSERT_NE(wnd, nullptr);
    Choose(*wnd->SpecialityCombo(), kFinance);
    ClickOn(*wnd->OkButton());
    EXPECT_EQ(Scalar(QStringLiteral("select id_faculty from discipline_to where id=%1").arg(added)), 4);
    EXPECT_EQ(Column(positions, "dname").size(), 2);

    // Cancel stores nothing.
    ClickOn(*bar.GetButton(0));
    wnd = &Top<TKVRDisOnSesWnd>();
    ASSERT_NE(wnd, nullptr);
    TypeInto(*wnd->SemesterEdit(), "4");
    ClickOn(*wnd->CancelButton());
    EXPECT_EQ(Scalar("select max(id) from discipline_to"), added);

    // A refused save shows the message, keeps nothing and leaves no transaction.
    testdb::RootSql(server_, kCurriculumDb,
                    "DELIMITER //\nCREATE TRIGGER refuse_term_9 BEFORE INSERT ON discipline_to FOR EACH ROW BEGIN IF "
                    "NEW.`session` = 9 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'term 9 is closed'; END IF; "
                    "END//\nDELIMITER ;\n");
    ClickOn(*bar.GetButton(0));
    wnd = &Top<TKVRDisOnSesWnd>();
    ASSERT_NE(wnd, nullptr);
    Choose(*wnd->DisciplineCombo(), "Статистика");
    Choose(*wnd->ControlFormCombo(), "Экзамен");
    TypeInto(*wnd->SemesterEdit(), "9");
    ClickOn(*wnd->OkButton());
    testdb::RootSql(server_, kCurriculumDb, "DROP TRIGGER refuse_term_9");
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(dialogs.calls[0].text.startsWith(kSaveFailed)) << dialogs.calls[0].text.toStdString();
    EXPECT_TRUE(ToldAsDbFailure(dialogs.calls[0].text, "term 9 is closed"));
    EXPECT_EQ(Scalar("select max(id) from discipline_to"), added);
    EXPECT_FALSE(form->MainConnection.InTransaction());
    // The window stays open with what was chosen and typed.
    EXPECT_FALSE(Closed(*wnd));
    EXPECT_EQ(wnd->DisciplineCombo()->GetText(), "Статистика");
    EXPECT_EQ(wnd->SemesterEdit()->GetText(), "9");
    ClickOn(*wnd->CancelButton());

    // Deleted after the question, with its files and test links.
    admin_->Execute("insert into discipline_attach(id_discipline_to, attach_fname) values (10, 'a.txt')");
    admin_->Execute("insert into test_to(id_discipline_to, id_test) values (10, 1)");
    dialogs.calls.clear();
    ClickRow(positions, 2);
    dialogs.answers = {mrCancel};
    ClickOn(*bar.GetButton(2));
    EXPECT_EQ(Scalar("select count(*) from discipline_to where id=10"), 1);
    ClickOn(*bar.GetButton(2));
    EXPECT_EQ(dialogs.texts(), QStringList({"Удалить текущую позицию?", "Удалить текущую позицию?"}));
    EXPECT_EQ(Scalar("select count(*) from discipline_to where id=10"), 0);
    EXPECT_EQ(Scalar("select count(*) from discipline_attach where id_discipline_to=10"), 0);
    EXPECT_EQ(Scalar("select count(*) from test_to where id_discipline_to=10"), 0);
    EXPECT_EQ(Column(positions, "dname"), QStringList({"Гражданское право"}));
}

class CurriculumFiles : public Curriculum {
protected:
    // A file of Size bytes of every value, zeros included, named Name in the test's folder.
    QString MakeFile(const QString& Name, int Size)
    {
        QByteArray bytes(Size, '\0');
        for (int i = 0; i < Size; ++i)
            bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
        const QString path = files_.filePath(Name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QByteArray Body(int Id)
    {
        TADOQuery q(admin_.get());
        q.SetSQL(QStringLiteral("select attach_body from discipline_attach where id=%1").arg(Id));
        q.Open();
        return q.Fields(0)->AsBytes();
    }

    QTemporaryDir files_;
};

TEST_F(CurriculumFiles, AFileIsUploadedListedCopiedDownloadedAndDeleted)
{
    OpenPage();
    TKVRDBRecordListBox& positions = Positions();
    TKVRDBRecordListBox& files = Files();
    TRgnToolBar& bar = *files.ToolBar();
    ClickRow(positions, 1); // "Гражданское право" of the law speciality

    // Only the file's own name is kept; the size in bytes, listed in kilobytes.
    const QString path = MakeFile("Лекция 1.bin", 5000);
    QFile source(path);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    dialogs.fileAnswers = {path};
    ClickOn(*bar.GetButton(0));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, ScriptedDialogs::Kind::OpenFile);
    const int id = Scalar("select max(id) from discipline_attach");
    EXPECT_EQ(Rows(QStringLiteral("select id_discipline_to, attach_name, attach_fname, attach_size, attach_date = "
                                  "curdate() from discipline_attach where id=%1").arg(id)),
              "9||Лекция 1.bin|5000|1");
    EXPECT_EQ(Body(id), bytes);
    EXPECT_EQ(Column(files, "attach_fname"), QStringList({"Лекция 1.bin"}));
    EXPECT_EQ(Column(files, "attach_size"), QStringList({"4,88"}));
    ASSERT_FALSE(files.List()->Rows().empty());
    EXPECT_EQ(RowLine(*files.List()->Rows()[0]), qRgb(224, 224, 224));

    // An empty file is a file too.
    dialogs.fileAnswers = {MakeFile("пусто.txt", 0)};
    ClickOn(*bar.GetButton(0));
    EXPECT_EQ(Column(files, "attach_fname"), QStringList({"Лекция 1.bin", "пусто.txt"}));
    EXPECT_EQ(Rows("select attach_size, length(attach_body) from discipline_attach where attach_fname='пусто.txt'"),
              "0|0");

    // Copied to the other position of the speciality from the copy window.
    ClickRow(positions, 2); // "Экономическая теория"
    EXPECT_TRUE(Column(files, "attach_fname").isEmpty());
    ClickOn(*bar.GetButton(1));
    auto* copy = &Top<TKVRCopyAttachWnd>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(CopyAttachWnd.get(), copy);
    EXPECT_EQ(QSize(copy->Width(), copy->Height()), QSize(500, 240));
    EXPECT_EQ(copy->Kind(), wkModal);
    EXPECT_EQ(copy->Caption(), "Источник для копирования лекционных материалов");
    EXPECT_EQ(Items(*copy->SpecialityCombo()), QStringList({kLaw, kFinance, kAccounting}));
    Choose(*copy->SpecialityCombo(), kAccounting);
    EXPECT_EQ(Items(*copy->DisciplineCombo()),
              QStringList({"[1] Высшая математика", "[1] Экономическая теория", "[2] Бухгалтерский учёт",
                           "[2] Информатика", "[2] Статистика"}));
    Choose(*copy->SpecialityCombo(), kLaw);
    EXPECT_EQ(Items(*copy->DisciplineCombo()), QStringList({"[1] Гражданское право", "[1] Экономическая теория"}));
    Choose(*copy->DisciplineCombo(), "[1] Гражданское право");
    ClickOn(*copy->OkButton());
    EXPECT_TRUE(Closed(*copy));
    EXPECT_EQ(Column(files, "attach_fname"), QStringList({"Лекция 1.bin", "пусто.txt"}));
    EXPECT_EQ(Rows("select attach_name, attach_size, attach_date = curdate() from discipline_attach where "
                   "id_discipline_to=10 order by id"),
              "|5000|1;|0|1");
    // Downloaded back from the copy, byte for byte.
    EXPECT_EQ(Body(Scalar("select min(id) from discipline_attach where id_discipline_to=10")), bytes);

    // Copying again doubles the files; OK with no source position copies nothing and says what to
    // choose, and the window stays until it is cancelled.
    ClickOn(*bar.GetButton(1));
    copy = &Top<TKVRCopyAttachWnd>();
    ASSERT_NE(copy, nullptr);
    Choose(*copy->SpecialityCombo(), kLaw);
    Choose(*copy->DisciplineCombo(), "[1] Гражданское право");
    ClickOn(*copy->OkButton());
    EXPECT_EQ(Column(files, "attach_fname").size(), 4);
    ClickOn(*bar.GetButton(1));
    copy = &Top<TKVRCopyAttachWnd>();
    ASSERT_NE(copy, nullptr);
    ClickOn(*copy->OkButton());
    EXPECT_EQ(Column(files, "attach_fname").size(), 4);
    ASSERT_EQ(dialogs.calls.size(), 3u);
    EXPECT_EQ(dialogs.calls[2].text, "Выберите дисциплину учебного плана.");
    EXPECT_FALSE(Closed(*copy));
    ClickOn(*copy->CancelButton());
    EXPECT_TRUE(Closed(*copy));
    EXPECT_EQ(Column(files, "attach_fname").size(), 4);

    // Deleted after the question; the file of the other position stays.
    dialogs.calls.clear();
    ClickRow(files, 1);
    dialogs.answers = {mrCancel};
    ClickOn(*bar.GetButton(2));
    EXPECT_EQ(Column(files, "attach_fname").size(), 4);
    ClickOn(*bar.GetButton(2));
    EXPECT_EQ(dialogs.texts(), QStringList({"Удалить выбранный файл?", "Удалить выбранный файл?"}));
    EXPECT_EQ(Column(files, "attach_fname").size(), 3);
    EXPECT_EQ(Scalar("select count(*) from discipline_attach where id_discipline_to=9"), 2);
    EXPECT_FALSE(form->MainConnection.InTransaction());
}

TEST_F(CurriculumFiles, AFileThatCannotBeSentOrReadStoresNothing)
{
    OpenPage();
    ClickRow(Positions(), 1);
    TRgnToolBar& bar = *Files().ToolBar();
    const int before = Scalar("select count(*) from discipline_attach");
    const QStringList listed = Column(Files(), "attach_fname");

    // No file chosen.
    ClickOn(*bar.GetButton(0));
    EXPECT_EQ(dialogs.calls.size(), 1u);

    // A file the server would refuse in one packet is refused before anything is sent.
    const qint64 limit = Scalar("select @@max_allowed_packet");
    const QString big = files_.filePath("видеолекция.mp4");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(limit));
    }
    dialogs.calls.clear();
    dialogs.fileAnswers = {big};
    ClickOn(*bar.GetButton(0));
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[1].kind, ScriptedDialogs::Kind::ShowMessage);
    EXPECT_TRUE(dialogs.calls[1].text.startsWith("Файл \"видеолекция.mp4\" слишком велик"))
        << dialogs.calls[1].text.toStdString();
    EXPECT_TRUE(dialogs.calls[1].text.contains(QString::number(limit / 1024)));

    // A file that cannot be read reaches the standard exception box.
    dialogs.calls.clear();
    dialogs.fileAnswers = {files_.filePath("нет такого.txt")};
    ClickOn(*bar.GetButton(0));
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[1].kind, ScriptedDialogs::Kind::Exception);
    EXPECT_TRUE(dialogs.calls[1].text.contains("нет такого.txt"));

    EXPECT_EQ(Scalar("select count(*) from discipline_attach"), before);
    EXPECT_EQ(Column(Files(), "attach_fname"), listed);
    EXPECT_FALSE(form->MainConnection.InTransaction());
}

TEST_F(Curriculum, ATestIsLinkedAndUnlinked)
{
    OpenPage();
    TKVRDBRecordListBox& positions = Positions();
    TKVRDBRecordListBox& tests = Tests();
    TRgnToolBar& bar = *tests.ToolBar();
    Choose(Specialities(), kAccounting);
    ClickRow(positions, 5); // "Статистика": a test shared with it, none of its own
    EXPECT_TRUE(Column(tests, "test_name").isEmpty());

    ClickOn(*bar.GetButton(0));
    TKVRAddTestWnd* choice = &Top<TKVRAddTestWnd>();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(OpenTestChoice(), choice);
    EXPECT_EQ(AddTestWnd.get(), choice);
    EXPECT_EQ(QSize(choice->Width(), choice->Height()), QSize(500, 240));
    EXPECT_EQ(choice->Kind(), wkModal);
    EXPECT_EQ(choice->Caption(), "Выбор теста");
    EXPECT_EQ(Items(*choice->TestCombo()), QStringList({"Основы геометрии в информатике"}));
    Choose(*choice->TestCombo(), "Основы геометрии в информатике");
    ClickOn(*choice->OkButton());
    EXPECT_TRUE(Closed(*choice));
    EXPECT_EQ(OpenTestChoice(), nullptr);
    EXPECT_EQ(Rows("select id_test from test_to where id_discipline_to=5"), "2");
    EXPECT_EQ(Column(tests, "test_name"), QStringList({"Основы геометрии в информатике"}));
    EXPECT_EQ(Column(tests, "qcount"), QStringList({"2"}));
    // Released, the window is gone from the global link too.
    // Windows go on the second release pass.
    Screen().ProcessReleaseList();
    Screen().ProcessReleaseList();
    EXPECT_EQ(AddTestWnd.get(), nullptr);
    EXPECT_EQ(OpenTestChoice(), nullptr);

    // A position of the discipline itself offers its own tests; OK with no test chosen is refused and
    // links nothing (a link to test 0 would list a blank test), and a test the position has already is
    // not linked twice: the list and every student's marks would show it twice.
    ClickRow(positions, 1); // "Высшая математика", linked to "Пределы и производные"
    ClickOn(*bar.GetButton(0));
    choice = &Top<TKVRAddTestWnd>();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(Items(*choice->TestCombo()), QStringList({"Пределы и производные"}));
    ClickOn(*choice->OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList({"Не выбрано значение в поле \"Тест\".\rДанные не сохранены."}));
    EXPECT_FALSE(Closed(*choice));
    EXPECT_EQ(Rows("select id_test from test_to where id_discipline_to=1 order by id"), "1");
    EXPECT_FALSE(form->MainConnection.InTransaction());
    dialogs.calls.clear();
    Choose(*choice->TestCombo(), "Пределы и производные");
    ClickOn(*choice->OkButton());
    ASSERT_EQ(dialogs.texts(), QStringList{kTestLinkedAlready});
    EXPECT_EQ(dialogs.calls[0].kind, ScriptedDialogs::Kind::ShowMessage);
    EXPECT_TRUE(Closed(*choice));
    EXPECT_EQ(Rows("select id_test from test_to where id_discipline_to=1 order by id"), "1");
    EXPECT_EQ(Column(tests, "test_name"), QStringList({"Пределы и производные"}));
    EXPECT_FALSE(form->MainConnection.InTransaction());
    dialogs.calls.clear();

    // A refused link: the standard exception box, the window stays open, nothing is left open.
    testdb::RootSql(server_, kCurriculumDb,
                    "DELIMITER //\nCREATE TRIGGER refuse_link BEFORE INSERT ON test_to FOR EACH ROW BEGIN IF "
                    "NEW.id_test = 2 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'link refused'; END IF; "
                    "END//\nDELIMITER ;\n");
    ClickRow(positions, 4); // "Информатика", discipline of test 2
    ClickOn(*bar.GetButton(0));
    choice = &Top<TKVRAddTestWnd>();
    ASSERT_NE(choice, nullptr);
    Choose(*choice->TestCombo(), "Основы геометрии в информатике");
    ClickOn(*choice->OkButton());
    testdb::RootSql(server_, kCurriculumDb, "DROP TRIGGER refuse_link");
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, ScriptedDialogs::Kind::Exception);
    EXPECT_TRUE(ToldAsDbFailure(dialogs.calls[0].text, "link refused"));
    EXPECT_FALSE(Closed(*choice));
    EXPECT_EQ(OpenTestChoice(), choice);
    EXPECT_FALSE(form->MainConnection.InTransaction());
    EXPECT_EQ(Scalar("select count(*) from test_to where id_discipline_to=4"), 1);
    ClickOn(*choice->CancelButton());
    EXPECT_EQ(OpenTestChoice(), nullptr);

    // Unlinked after the question.
    dialogs.calls.clear();
    ClickRow(positions, 1);
    ClickRow(tests, 1);
    dialogs.answers = {mrCancel};
    ClickOn(*bar.GetButton(1));
    EXPECT_EQ(Column(tests, "test_name").size(), 1);
    ClickOn(*bar.GetButton(1));
    EXPECT_EQ(dialogs.texts(), QStringList({"Удалить тест из списка?", "Удалить тест из списка?"}));
    EXPECT_EQ(Rows("select count(*) from test_to where id_discipline_to=1"), "0");
    EXPECT_TRUE(Column(tests, "test_name").isEmpty());
    EXPECT_FALSE(form->MainConnection.InTransaction());
}

// What the curriculum dialogs take: each case starts from the demo data as loaded, and what a dialog
// refuses leaves it open with the input, so that the user can correct it.
class CurriculumInput : public Curriculum {
protected:
    void SetUp() override
    {
        Curriculum::SetUpTestSuite();
        Curriculum::SetUp();
    }

    // The message of a refused input as the box shows it.
    static QString Refused(const QString& Why) { return Why + QStringLiteral("\rДанные не сохранены."); }
    // The id of the record a list has selected.
    static int SelectedId(const TKVRDBRecordListBox& Box)
    {
        const int recNo = Box.List()->GetSelectedRecNo();
        const QStringList ids = Column(Box, "id");
        return recNo >= 1 && recNo <= ids.size() ? ids[recNo - 1].toInt() : 0;
    }
};

TEST_F(CurriculumInput, AFacultyNeedsANameThatFitsAndTheNewOneIsSelected)
{
    SignIn(kAdmin);
    TKVRDBRecordListBox& list = *Work().FacultiesList.get();
    ClickOn(*list.ToolBar()->GetButton(0));
    TKVRWindow* wnd = &Top<TKVRWindow>();
    ASSERT_NE(wnd, nullptr);
    auto* name = dynamic_cast<TRgnEdit*>(wnd->FindObject("FName"));
    auto* parent = dynamic_cast<TRgnComboBox*>(wnd->FindObject("IDParent"));
    ASSERT_TRUE(name && parent);
    Choose(*parent, "Юридический факультет");
    const int before = Scalar("select count(*) from faculties");
    const QString longest = QString(250, QChar(u'ж')) + "-2026";

    // Each refused name stays in the window, which waits for the next OK.
    const struct {
        QString typed;
        QString told;
    } refused[] = {
        {"", "Не заполнено поле \"Наименование элемента\"."},
        {"   ", "Не заполнено поле \"Наименование элемента\"."},
        {longest + "я", "Поле \"Наименование элемента\" вмещает не более 255 знаков, введено 256."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.typed.left(12).toStdString());
        TypeInto(*name, c.typed, static_cast<int>(name->GetText().size()));
        dialogs.calls.clear();
        ClickOn(*wnd->OkButton());
        EXPECT_EQ(dialogs.texts(), QStringList{Refused(c.told)});
        EXPECT_FALSE(Closed(*wnd));
        EXPECT_EQ(&Top<TKVRWindow>(), wnd);
        EXPECT_EQ(name->GetText(), c.typed);
        EXPECT_EQ(parent->GetText(), "Юридический факультет");
        EXPECT_EQ(Scalar("select count(*) from faculties"), before);
    }

    // The longest name that fits is stored whole; the list selects the new row, wherever it stands.
    TypeInto(*name, longest, static_cast<int>(name->GetText().size()));
    dialogs.calls.clear();
    ClickOn(*wnd->OkButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(Closed(*wnd));
    const int added = Scalar("select max(id) from faculties");
    EXPECT_EQ(Rows(QStringLiteral("select fname, id_parent from faculties where id=%1").arg(added)),
              longest + "|2");
    EXPECT_EQ(SelectedId(list), added);
    EXPECT_EQ(list.List()->GetSelectedRecNo(), Column(list, "id").indexOf(QString::number(added)) + 1);

    // An edit that empties the name is refused as well, and the row keeps its name.
    ClickOn(*list.ToolBar()->GetButton(1));
    wnd = &Top<TKVRWindow>();
    ASSERT_NE(wnd, nullptr);
    name = dynamic_cast<TRgnEdit*>(wnd->FindObject("FName"));
    EXPECT_EQ(name->GetText(), longest);
    TypeInto(*name, "", static_cast<int>(name->GetText().size()));
    dialogs.calls.clear();
    ClickOn(*wnd->OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{Refused("Не заполнено поле \"Наименование элемента\".")});
    EXPECT_FALSE(Closed(*wnd));
    EXPECT_EQ(Scalar(QStringLiteral("select char_length(fname) from faculties where id=%1").arg(added)), 255);
    ClickOn(*wnd->CancelButton());
}

// The copy window's OK copies only from a position of the other curriculum that has files: with no
// position chosen it says what to choose, from a position without files it says there are none; either
// way nothing is copied and the window stays with the choices made.
TEST_F(CurriculumInput, FilesAreCopiedOnlyFromAChosenPositionThatHasThem)
{
    OpenPage();
    Choose(Specialities(), kAccounting);
    ClickOn(RowOf(Positions(), "dname", "Экономическая теория")); // no files
    ASSERT_TRUE(Column(Files(), "attach_fname").isEmpty());
    const QString counted = "select count(*) from discipline_attach";
    const int before = Scalar(counted);
    ClickOn(*Files().ToolBar()->GetButton(1));
    auto* copy = &Top<TKVRCopyAttachWnd>();
    ASSERT_NE(copy, nullptr);

    const auto refused = [&](const QString& Told) {
        dialogs.calls.clear();
        ClickOn(*copy->OkButton());
        ASSERT_EQ(dialogs.calls.size(), 1u) << dialogs.texts().join(" | ").toStdString();
        EXPECT_EQ(dialogs.calls[0].kind, ScriptedDialogs::Kind::ShowMessage);
        EXPECT_EQ(dialogs.calls[0].text, Told);
        EXPECT_FALSE(Closed(*copy));
        EXPECT_EQ(&Top<TKVRCopyAttachWnd>(), copy);
        EXPECT_EQ(Scalar(counted), before);
        EXPECT_TRUE(Column(Files(), "attach_fname").isEmpty());
        EXPECT_FALSE(form->MainConnection.InTransaction());
    };
    // Nothing chosen, then a curriculum without its position.
    refused("Выберите дисциплину учебного плана.");
    Choose(*copy->SpecialityCombo(), kLaw);
    refused("Выберите дисциплину учебного плана.");
    EXPECT_EQ(copy->SpecialityCombo()->GetText(), kLaw);

    // A position without files, asked twice: the choices stay.
    Choose(*copy->DisciplineCombo(), "[1] Гражданское право");
    refused("У выбранной дисциплины нет файлов.");
    refused("У выбранной дисциплины нет файлов.");
    EXPECT_EQ(copy->SpecialityCombo()->GetText(), kLaw);
    EXPECT_EQ(copy->DisciplineCombo()->GetText(), "[1] Гражданское право");

    // Another curriculum chosen: the position chosen in the last one goes with its list, and the row of
    // the new list that stands where it stood (one with a file) is not taken for a choice.
    Choose(*copy->SpecialityCombo(), kAccounting);
    EXPECT_EQ(copy->DisciplineCombo()->GetText(), "");
    refused("Выберите дисциплину учебного плана.");

    // A position with a file: it is copied without a word and the window closes.
    Choose(*copy->DisciplineCombo(), "[1] Высшая математика");
    dialogs.calls.clear();
    ClickOn(*copy->OkButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(Closed(*copy));
    EXPECT_EQ(Scalar(counted), before + 1);
    EXPECT_EQ(Column(Files(), "attach_fname"), QStringList{"programma.txt"});
}

TEST_F(CurriculumInput, APositionNeedsItsChoicesAndASemesterNumberAndTheNewOneIsSelected)
{
    OpenPage();
    TKVRDBRecordListBox& positions = Positions();
    ClickRow(positions, 2); // "Экономическая теория" of the law speciality
    ClickOn(*positions.ToolBar()->GetButton(0));
    auto* wnd = &Top<TKVRDisOnSesWnd>();
    ASSERT_NE(wnd, nullptr);
    TRgnEdit& semester = *wnd->SemesterEdit();
    const int before = Scalar("select count(*) from discipline_to");

    // What the user left out or mistyped, in the order the window names it; the window stays open with
    // the input after each.
    struct Step {
        const char* discipline; // chosen before OK, nullptr: left as it is
        const char* controlForm;
        QString typed;          // the semester
        QString told;
    };
    const Step steps[] = {
        {nullptr, nullptr, "2", "Не выбрано значение в поле \"Дисциплина\"."},
        {"Высшая математика", nullptr, "2", "Не выбрано значение в поле \"Форма контроля\"."},
        {nullptr, "Экзамен", "", "Не заполнено поле \"Семестр\"."},
        {nullptr, nullptr, "abc", "\"Семестр\""},
        {nullptr, nullptr, "третий", "\"Семестр\""},
        {nullptr, nullptr, "2.5", "\"Семестр\""},
        {nullptr, nullptr, "0", "\"Семестр\""},
        // 99 is the semester of an academic difference's rows in the marks list.
        {nullptr, nullptr, "99", "\"Семестр\" должно быть целое число от 1 до 98."},
        {nullptr, nullptr, "100", "\"Семестр\""},
        {nullptr, nullptr, "   ", "Не заполнено поле \"Семестр\"."},
        {nullptr, nullptr, "99999999999", "\"Семестр\""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed.toStdString());
        if (step.discipline)
            Choose(*wnd->DisciplineCombo(), step.discipline);
        if (step.controlForm)
            Choose(*wnd->ControlFormCombo(), step.controlForm);
        TypeInto(semester, step.typed, static_cast<int>(semester.GetText().size()));
        dialogs.calls.clear();
        ClickOn(*wnd->OkButton());
        ASSERT_EQ(dialogs.calls.size(), 1u);
        const QString told = dialogs.calls[0].text;
        EXPECT_TRUE(told.contains(step.told)) << told.toStdString();
        EXPECT_TRUE(told.endsWith("\rДанные не сохранены.")) << told.toStdString();
        if (step.told.startsWith('"')) {
            EXPECT_TRUE(told.startsWith("В поле \"Семестр\" должно быть целое число")) << told.toStdString();
        }
        EXPECT_FALSE(Closed(*wnd));
        EXPECT_EQ(semester.GetText(), step.typed);
        EXPECT_EQ(wnd->SpecialityCombo()->GetText(), kLaw);
        EXPECT_EQ(Scalar("select count(*) from discipline_to"), before);
        EXPECT_FALSE(form->MainConnection.InTransaction());
    }

    // Corrected, it is stored, and the list selects it: it sorts first, above the row chosen before.
    TypeInto(semester, "1", static_cast<int>(semester.GetText().size()));
    dialogs.calls.clear();
    ClickOn(*wnd->OkButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(Closed(*wnd));
    const int added = Scalar("select max(id) from discipline_to");
    EXPECT_EQ(Rows(QStringLiteral("select id_faculty, id_discipline, `session`, project, id_mark_type from "
                                  "discipline_to where id=%1").arg(added)),
              "5|1|1|NULL|1");
    EXPECT_EQ(Column(positions, "dname"), QStringList({"Высшая математика", "Гражданское право", "Экономическая теория"}));
    EXPECT_EQ(positions.List()->GetSelectedRecNo(), 1);
    EXPECT_EQ(SelectedId(positions), added);

    // The edit of a position refuses letters too, and the position keeps its semester.
    ClickOn(*positions.ToolBar()->GetButton(1));
    wnd = &Top<TKVRDisOnSesWnd>();
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(wnd->DisciplineCombo()->GetText(), "Высшая математика");
    TypeInto(*wnd->SemesterEdit(), "второй", 1);
    dialogs.calls.clear();
    ClickOn(*wnd->OkButton());
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(dialogs.calls[0].text.startsWith("В поле \"Семестр\" должно быть целое число"))
        << dialogs.calls[0].text.toStdString();
    EXPECT_FALSE(Closed(*wnd));
    EXPECT_EQ(Scalar(QStringLiteral("select `session` from discipline_to where id=%1").arg(added)), 1);

    // The last semester a position takes, typed with blanks around it, is stored as that number.
    TypeInto(*wnd->SemesterEdit(), " 98 ", static_cast<int>(wnd->SemesterEdit()->GetText().size()));
    dialogs.calls.clear();
    ClickOn(*wnd->OkButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(Closed(*wnd));
    EXPECT_EQ(Scalar(QStringLiteral("select `session` from discipline_to where id=%1").arg(added)), 98);
}

TEST_F(CurriculumInput, TheSelectorsRefreshShowingAnotherSpecialityReloadsThePositions)
{
    OpenPage();
    TRgnComboBox& combo = Specialities();
    Choose(combo, kFinance);
    ASSERT_EQ(Column(Positions(), "dname"), QStringList({"Высшая математика", "Информатика", "Финансовый менеджмент"}));

    // Renamed elsewhere, the chosen speciality is gone by its name: the selector shows the first one, and
    // the positions are that one's.
    admin_->Execute("update faculties set fname='Финансы, кредит и страхование' where id=4");
    ClickOn(*combo.RefreshButton());
    EXPECT_EQ(Items(combo), QStringList({kLaw, "Финансы, кредит и страхование", kAccounting}));
    EXPECT_EQ(combo.GetText(), kLaw);
    EXPECT_EQ(combo.GetValue().toInt(), 5);
    EXPECT_EQ(Column(Positions(), "dname"), QStringList({"Гражданское право", "Экономическая теория"}));

    // With no speciality left the selector shows none, and no position is listed.
    admin_->Execute("update faculties set id_parent=null");
    ClickOn(*combo.RefreshButton());
    EXPECT_TRUE(Items(combo).isEmpty());
    EXPECT_EQ(combo.GetText(), "");
    EXPECT_TRUE(Column(Positions(), "dname").isEmpty());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
}

// Two desks on one curriculum: the test's own connection plays the other user. Each case starts from the
// demo data as loaded.
// Every command on the row of a list of the two pages, pressed where that list (or the list above it)
// shows none, only says what to choose: no file is asked for, no window opens, nothing is stored.
TEST_F(CurriculumInput, ACommandOnAListThatShowsNoRowOnlySaysWhatToChoose)
{
    // The newest speciality, chosen when the page opens, has no positions yet.
    admin_->Execute("insert into faculties(fname, id_parent) values ('Налоги и налогообложение', 1)");
    OpenPage();
    ASSERT_EQ(Specialities().GetText(), "Налоги и налогообложение");
    const QString counted = "select (select count(*) from discipline_to), (select count(*) from discipline_attach), "
                            "(select count(*) from test_to), (select count(*) from faculties)";
    const QString position = "Выберите дисциплину учебного плана.";
    const auto run = [&](const std::vector<SaidCase>& Cases) { ExpectToolsOnlySay(Cases, counted); };
    // No position: an empty list, and the files and tests below it empty too.
    run({{&Positions(), "Изменить текущую дисциплину", position},
         {&Positions(), "Удалить текущую дисциплину", position},
         {&Files(), "Добавить файл", position},
         {&Files(), "Загрузить файлы из другого учебного плана", position},
         {&Files(), "Удалить файл", position},
         {&Tests(), "Добавить тест", position},
         {&Tests(), "Убрать тест", position}});

    // A position without files and tests.
    Choose(Specialities(), kAccounting);
    ClickOn(RowOf(Positions(), "dname", "Экономическая теория"));
    run({{&Files(), "Удалить файл", "Выберите файл."}, {&Tests(), "Убрать тест", "Выберите тест."}});

    // A list that could not be read again stays closed.
    ShowPage(kFaculties);
    TKVRDBRecordListBox& faculties = *Work().FacultiesList.get();
    faculties.List()->GetDataSet()->Close();
    Screen().UpdateObject(faculties.List());
    const QString faculty = "Выберите факультет или специальность.";
    run({{&faculties, "Изменить текущий элемент", faculty}, {&faculties, "Удалить текущий элемент", faculty}});
}

class CurriculumDesks : public CurriculumInput {
protected:
    static inline const QString kChanged = QStringLiteral(
        "Запись изменена другим пользователем.\rДанные не сохранены.\rЗагрузить в окно значения, сохранённые "
        "другим пользователем?");
    static inline const QString kDeleted = QStringLiteral("Запись удалена другим пользователем.\rДанные не сохранены.");
    static inline const QString kAlreadyStored = QStringLiteral("Эти же данные уже сохранены другим пользователем.");

    static QString Position(int Id)
    {
        return Rows(QStringLiteral("select id_faculty, id_discipline, `session`, project, id_mark_type from "
                                   "discipline_to where id=%1").arg(Id));
    }
};

TEST_F(CurriculumDesks, AnEditStoresOnlyOverTheRowAsItsWindowLoadedIt)
{
    OpenPage();
    TKVRDBRecordListBox& positions = Positions();
    Choose(Specialities(), kAccounting);
    ClickRow(positions, 3); // "Бухгалтерский учёт": term 2, a course project, an examination
    ASSERT_EQ(Position(3), "3|2|2|1|1");

    // Changed by the other desk after the list was read: the window shows the row as stored.
    admin_->Execute("update discipline_to set `session`=3 where id=3");
    ClickOn(*positions.ToolBar()->GetButton(1));
    auto* wnd = &Top<TKVRDisOnSesWnd>();
    EXPECT_EQ(wnd->SemesterEdit()->GetText(), "3");
    EXPECT_EQ(wnd->ControlFormCombo()->GetText(), "Экзамен");
    EXPECT_TRUE(wnd->ProjectCheckBox()->Checked());

    // Changed again while the window is open: nothing is stored, the window keeps what was typed; the user
    // takes the stored values of what the other desk changed and keeps the rest of the input.
    admin_->Execute("update discipline_to set id_mark_type=3, project=null where id=3");
    TypeInto(*wnd->SemesterEdit(), "4", kWhole);
    dialogs.answers = {mrYes};
    ClickOn(*wnd->OkButton());
    ASSERT_EQ(dialogs.texts(), QStringList{kChanged});
    EXPECT_EQ(dialogs.calls[0].buttons, unsigned(mbYes | mbNo));
    EXPECT_EQ(Position(3), "3|2|3|NULL|3");
    EXPECT_FALSE(Closed(*wnd));
    EXPECT_EQ(wnd->SemesterEdit()->GetText(), "4");
    EXPECT_EQ(wnd->ControlFormCombo()->GetText(), "Дифференцированный зачёт");
    EXPECT_FALSE(wnd->ProjectCheckBox()->Checked());
    EXPECT_FALSE(form->MainConnection.InTransaction());
    // Now the window holds the stored row, and OK stores over it.
    dialogs.calls.clear();
    ClickOn(*wnd->OkButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(Closed(*wnd));
    EXPECT_EQ(Position(3), "3|2|4|NULL|3");
    EXPECT_EQ(Column(positions, "id")[positions.List()->GetSelectedRecNo() - 1], "3");

    // Declined, the stored values stay out of the window.
    ClickOn(*positions.ToolBar()->GetButton(1));
    wnd = &Top<TKVRDisOnSesWnd>();
    admin_->Execute("update discipline_to set id_discipline=7 where id=3");
    dialogs.calls.clear();
    dialogs.answers = {mrNo};
    ClickOn(*wnd->OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{kChanged});
    EXPECT_EQ(wnd->DisciplineCombo()->GetText(), "Бухгалтерский учёт");
    EXPECT_EQ(Position(3), "3|7|4|NULL|3");
    // The other desk then stored just what the window holds: nothing is left to store.
    admin_->Execute("update discipline_to set id_discipline=2, `session`=5 where id=3");
    TypeInto(*wnd->SemesterEdit(), "5", kWhole);
    dialogs.calls.clear();
    ClickOn(*wnd->OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{kAlreadyStored});
    EXPECT_TRUE(Closed(*wnd));

    // Deleted meanwhile: told, and nothing comes back.
    ClickOn(*positions.ToolBar()->GetButton(1));
    wnd = &Top<TKVRDisOnSesWnd>();
    admin_->Execute("delete from marks where id_discipline_to=3");
    admin_->Execute("delete from discipline_to where id=3");
    const int count = Scalar("select count(*) from discipline_to");
    dialogs.calls.clear();
    ClickOn(*wnd->OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{kDeleted});
    EXPECT_FALSE(Closed(*wnd));
    EXPECT_EQ(Scalar("select count(*) from discipline_to"), count);
    ClickOn(*wnd->CancelButton());
    // Deleted before the window opened, while the list still showed it: the window shows the list's row,
    // and its OK says the row is gone.
    admin_->Execute("delete from discipline_to where id=4");
    ClickRow(positions, Column(positions, "id").indexOf("4") + 1);
    ClickOn(*positions.ToolBar()->GetButton(1));
    wnd = &Top<TKVRDisOnSesWnd>();
    EXPECT_EQ(wnd->DisciplineCombo()->GetText(), "Информатика");
    EXPECT_EQ(wnd->SemesterEdit()->GetText(), "2");
    dialogs.calls.clear();
    ClickOn(*wnd->OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{kDeleted});
    EXPECT_EQ(Scalar("select count(*) from discipline_to"), count - 1);
    ClickOn(*wnd->CancelButton());

    // Moved to another speciality by the other desk: the list then selects another position, and the
    // window still stores the one it was opened for.
    ClickRow(positions, Column(positions, "id").indexOf("5") + 1); // "Статистика"
    ClickOn(*positions.ToolBar()->GetButton(1));
    wnd = &Top<TKVRDisOnSesWnd>();
    admin_->Execute("update discipline_to set id_faculty=4 where id=5");
    const QString others = Rows("select * from discipline_to where id <> 5 order by id");
    TypeInto(*wnd->SemesterEdit(), "3", kWhole);
    dialogs.calls.clear();
    dialogs.answers = {mrYes};
    ClickOn(*wnd->OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{kChanged});
    EXPECT_FALSE(Column(positions, "id").contains("5"));
    EXPECT_EQ(wnd->SpecialityCombo()->GetText(), kFinance);
    ClickOn(*wnd->OkButton());
    EXPECT_TRUE(Closed(*wnd));
    EXPECT_EQ(Position(5), "4|6|3|NULL|3");
    EXPECT_EQ(Rows("select * from discipline_to where id <> 5 order by id"), others);

    // A speciality: renamed by the other desk while the window moves it to another faculty.
    ShowPage(kFaculties);
    TKVRDBRecordListBox& faculties = *Work().FacultiesList.get();
    ClickRow(faculties, Column(faculties, "fname").indexOf(kLaw) + 1);
    ClickOn(*faculties.ToolBar()->GetButton(1));
    TKVRWindow* faculty = &Top<TKVRWindow>();
    admin_->Execute("update faculties set fname='Юриспруденция (очно)' where id=5");
    Choose(*dynamic_cast<TRgnComboBox*>(faculty->FindObject("IDParent")), "Экономический факультет");
    dialogs.calls.clear();
    dialogs.answers = {mrYes};
    ClickOn(*faculty->OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{kChanged});
    EXPECT_EQ(Rows("select fname, id_parent from faculties where id=5"), "Юриспруденция (очно)|2");
    EXPECT_EQ(dynamic_cast<TRgnEdit*>(faculty->FindObject("FName"))->GetText(), "Юриспруденция (очно)");
    EXPECT_EQ(dynamic_cast<TRgnComboBox*>(faculty->FindObject("IDParent"))->GetText(), "Экономический факультет");
    dialogs.calls.clear();
    ClickOn(*faculty->OkButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(Rows("select fname, id_parent from faculties where id=5"), "Юриспруденция (очно)|1");
    EXPECT_FALSE(form->MainConnection.InTransaction());
}

TEST_F(CurriculumDesks, WhatAnotherUserJustAddedIsToldAndNotStoredTwice)
{
    OpenPage();
    TKVRDBRecordListBox& positions = Positions();
    ClickOn(*positions.ToolBar()->GetButton(0));
    auto* wnd = &Top<TKVRDisOnSesWnd>();
    Choose(*wnd->DisciplineCombo(), "Информатика");
    Choose(*wnd->ControlFormCombo(), "Зачёт");
    TypeInto(*wnd->SemesterEdit(), "2");
    admin_->Execute("insert into discipline_to(id_faculty, id_discipline, `session`, project, id_mark_type) "
                    "values (5, 5, 2, null, 2)");
    ClickOn(*wnd->OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{kAlreadyStored});
    EXPECT_TRUE(Closed(*wnd));
    EXPECT_EQ(Scalar("select count(*) from discipline_to where id_faculty=5 and id_discipline=5"), 1);
    EXPECT_TRUE(Column(positions, "dname").contains("Информатика"));

    // A position that differs (here only in its course project) is another one.
    ClickOn(*positions.ToolBar()->GetButton(0));
    wnd = &Top<TKVRDisOnSesWnd>();
    Choose(*wnd->DisciplineCombo(), "Информатика");
    Choose(*wnd->ControlFormCombo(), "Зачёт");
    TypeInto(*wnd->SemesterEdit(), "2");
    ClickOn(*wnd->ProjectCheckBox());
    dialogs.calls.clear();
    ClickOn(*wnd->OkButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(Rows("select project from discipline_to where id_faculty=5 and id_discipline=5 order by id"), "NULL;1");

    // A speciality of the same name under the same faculty.
    ShowPage(kFaculties);
    TKVRDBRecordListBox& faculties = *Work().FacultiesList.get();
    ClickOn(*faculties.ToolBar()->GetButton(0));
    TKVRWindow* faculty = &Top<TKVRWindow>();
    TypeInto(*dynamic_cast<TRgnEdit*>(faculty->FindObject("FName")), "Таможенное дело");
    Choose(*dynamic_cast<TRgnComboBox*>(faculty->FindObject("IDParent")), "Юридический факультет");
    admin_->Execute("insert into faculties(fname, id_parent) values ('Таможенное дело', 2)");
    dialogs.calls.clear();
    ClickOn(*faculty->OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{kAlreadyStored});
    EXPECT_EQ(Scalar("select count(*) from faculties where fname='Таможенное дело'"), 1);
    EXPECT_FALSE(form->MainConnection.InTransaction());
}

// An add of a row that was stored before its window opened says that the record is there already,
// blaming no other user.
TEST_F(CurriculumDesks, AnAddOfWhatIsAlreadyThereSaysSo)
{
    OpenPage();
    TKVRDBRecordListBox& positions = Positions();
    ClickOn(*positions.ToolBar()->GetButton(0));
    auto* wnd = &Top<TKVRDisOnSesWnd>();
    Choose(*wnd->DisciplineCombo(), "Экономическая теория");
    Choose(*wnd->ControlFormCombo(), "Зачёт");
    TypeInto(*wnd->SemesterEdit(), "1");
    ClickOn(*wnd->OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{"Такая позиция уже есть в учебном плане."});
    EXPECT_TRUE(Closed(*wnd));
    EXPECT_EQ(Scalar("select count(*) from discipline_to where id_faculty=5 and id_discipline=3"), 1);

    ShowPage(kFaculties);
    TKVRDBRecordListBox& faculties = *Work().FacultiesList.get();
    const struct {
        const char* name;
        const char* parent; // nullptr: a faculty
        const char* told;
    } cases[] = {
        {"Юриспруденция", "Юридический факультет", "Такая специальность уже есть на этом факультете."},
        {"Экономический факультет", nullptr, "Такой факультет уже есть."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClickOn(*faculties.ToolBar()->GetButton(0));
        TKVRWindow* faculty = &Top<TKVRWindow>();
        TypeInto(*dynamic_cast<TRgnEdit*>(faculty->FindObject("FName")), c.name);
        if (c.parent)
            Choose(*dynamic_cast<TRgnComboBox*>(faculty->FindObject("IDParent")), c.parent);
        dialogs.calls.clear();
        ClickOn(*faculty->OkButton());
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.told)});
        EXPECT_TRUE(Closed(*faculty));
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from faculties where fname='%1'").arg(c.name)), 1);
    }
    EXPECT_FALSE(form->MainConnection.InTransaction());
}

// A faculty added while the server goes: its COMMIT is held and given up on, and it lands. With the server
// back the user renames it in the window to a faculty that is there already (a speciality likewise, under
// its faculty): the update of the row the add stored is refused in the add's words, the window stays open
// with its input, and no name is stored twice.
TEST_F(CurriculumDesks, AnAddCorrectedAfterItsLostSaveLandedIsRefusedAsTheAddIs)
{
    const struct {
        const char* name;
        const char* parent; // nullptr: a faculty
        const char* existing;
        const char* told;
    } cases[] = {
        {"Исторический факультет", nullptr, "Экономический факультет", "Такой факультет уже есть."},
        {"Уголовное право", "Юридический факультет", "Юриспруденция", "Такая специальность уже есть на этом факультете."},
    };
    const QString count = QStringLiteral("select count(*) from faculties where fname='%1'");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testdb::TcpRelay relay(server_.port);
        WriteIniThrough(relay.Port(), kCurriculumDb);
        const ShortDatabaseTimeout bound;
        SignIn(kAdmin);
        ShowPage(kFaculties);
        ClickOn(*Work().FacultiesList.get()->ToolBar()->GetButton(0));
        TKVRWindow& add = Top<TKVRWindow>();
        TRgnEdit& name = *dynamic_cast<TRgnEdit*>(add.FindObject("FName"));
        TypeInto(name, c.name);
        if (c.parent)
            Choose(*dynamic_cast<TRgnComboBox*>(add.FindObject("IDParent")), c.parent);
        CommitHeldAndGivenUp(relay, [&] { ClickOn(*add.OkButton()); }, kUnknownDialogSave);
        HeldCommitLands(relay, count.arg(c.name), "1");

        ServerBack();
        TypeInto(name, c.existing, kWhole);
        dialogs.calls.clear();
        ClickOn(*add.OkButton());
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.told) + "\rДанные не сохранены."});
        EXPECT_FALSE(Closed(add));
        EXPECT_EQ(name.GetText(), c.existing);
        EXPECT_EQ(Scalar(count.arg(c.existing)), 1);
        EXPECT_EQ(Scalar(count.arg(c.name)), 1);
        EXPECT_FALSE(form->MainConnection.InTransaction());
        dialogs.calls.clear();
        form.reset(); // before the relay goes
        admin_->Execute(QStringLiteral("delete from faculties where fname='%1'").arg(c.name));
    }
}

// Marks are what the centre keeps: a position that holds a student's mark is not deleted from under it
// (the mark would be left pointing at nothing, gone from every list and report), while a position whose
// only mark row was emptied by staff goes, the empty row with it.
TEST_F(CurriculumDesks, APositionHoldingMarksIsNotDeletedFromUnderThem)
{
    // Kuznetsova's 3 on the civil law of her speciality, which has a file and a test; an emptied mark of
    // hers on its economic theory.
    admin_->Execute("insert into marks(mark, id_account, id_discipline_to) values (3, 9, 9), (null, 9, 10)");
    admin_->Execute("insert into discipline_attach(id_discipline_to, attach_fname) values (9, 'a.txt')");
    admin_->Execute("insert into test_to(id_discipline_to, id_test) values (9, 1)");
    const QString parts = "select (select count(*) from discipline_to where id=%1), "
                          "(select count(*) from discipline_attach where id_discipline_to=%1), "
                          "(select count(*) from test_to where id_discipline_to=%1), "
                          "(select group_concat(ifnull(mark, 'NULL')) from marks where id_discipline_to=%1)";
    OpenPage();
    TKVRDBRecordListBox& positions = Positions();
    const struct {
        const char* position;
        int id;
        QStringList told;
        const char* left; // the position, its files, its test links and its marks afterwards
    } cases[] = {
        {"Гражданское право", 9, {"Удалить текущую позицию?", kPositionHasMarks}, "1|1|1|3"},
        {"Экономическая теория", 10, {"Удалить текущую позицию?"}, "0|0|0|NULL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        ClickOn(RowOf(positions, "dname", c.position));
        dialogs.calls.clear();
        ClickTool(positions, "Удалить текущую дисциплину");
        EXPECT_EQ(dialogs.texts(), c.told);
        EXPECT_TRUE(dialogs.calls.size() < 2 || dialogs.calls[1].kind == ScriptedDialogs::Kind::ShowMessage);
        EXPECT_EQ(Rows(parts.arg(c.id)), c.left);
        EXPECT_EQ(Column(positions, "dname").contains(c.position), c.told.size() > 1);
        EXPECT_FALSE(form->MainConnection.InTransaction());
    }
    // Nor is a mark stored afterwards onto the position that went: it would point at nothing.
    EXPECT_THROW(admin_->Execute("insert into marks(mark, id_account, id_discipline_to) values (4, 9, 10)"),
                 EDatabaseError);
}

// Another desk stores a mark on the position while this desk deletes it: the delete waits for that mark
// and is then refused; the position and the mark stay.
TEST_F(CurriculumDesks, AMarkAnotherDeskStoresWhileThePositionIsDeletedKeepsIt)
{
    OpenPage();
    TKVRDBRecordListBox& positions = Positions();
    Choose(Specialities(), kAccounting);
    ClickOn(RowOf(positions, "dname", "Статистика")); // no marks yet
    dialogs.calls.clear();
    const bool waited = WhileAnotherDeskStores(kCurriculumDb,
                                               "insert into marks(mark, id_account, id_discipline_to) values (4, 7, 5) "
                                               "on duplicate key update mark=4",
                                               [&] { ClickTool(positions, "Удалить текущую дисциплину"); });
    EXPECT_TRUE(waited);
    EXPECT_EQ(dialogs.texts(), QStringList({"Удалить текущую позицию?", kPositionHasMarks}));
    EXPECT_EQ(Rows("select id, (select mark from marks where id_discipline_to=5) from discipline_to where id=5"), "5|4");
    EXPECT_TRUE(Column(positions, "dname").contains("Статистика"));
    EXPECT_FALSE(form->MainConnection.InTransaction());
}

// Another desk links the same test to the same position while this desk's choice is open: the test is
// linked once, and this desk is told that it is there.
TEST_F(CurriculumDesks, ATestAnotherDeskLinksMeanwhileIsLinkedOnce)
{
    OpenPage();
    Choose(Specialities(), kAccounting);
    ClickOn(RowOf(Positions(), "dname", "Статистика")); // no test yet
    ClickTool(Tests(), "Добавить тест");
    auto& choice = Top<TKVRAddTestWnd>();
    Choose(*choice.TestCombo(), "Основы геометрии в информатике");
    dialogs.calls.clear();
    const bool waited =
        WhileAnotherDeskStores(kCurriculumDb, "insert into test_to(id_discipline_to, id_test) values (5, 2)",
                               [&] { ClickOn(*choice.OkButton()); });
    EXPECT_TRUE(waited);
    EXPECT_EQ(dialogs.texts(), QStringList{kTestLinkedAlready});
    EXPECT_TRUE(Closed(choice));
    EXPECT_EQ(Rows("select id_test from test_to where id_discipline_to=5"), "2");
    EXPECT_EQ(Column(Tests(), "test_name"), QStringList{"Основы геометрии в информатике"});
    EXPECT_FALSE(form->MainConnection.InTransaction());
}

// The server is lost with a window open and the user gives the reconnection up; once the server answers
// again, one OK stores what the window holds, for the record it was opened for, and the lists under it
// show that record.
TEST_F(CurriculumDesks, AfterAGivenUpReconnectionOneOkStoresWhatTheWindowHolds)
{
    OpenPage();
    TKVRDBRecordListBox& positions = Positions();
    Choose(Specialities(), kAccounting);
    const struct {
        const char* name;
        std::function<TKVRWindow&()> open; // opens the window and gives it the input
        std::function<void()> expect;      // after the one OK
    } cases[] = {
        {"a position edited",
         [&]() -> TKVRWindow& {
             ClickRow(positions, 1); // "Высшая математика", with a file and a test
             ClickOn(*positions.ToolBar()->GetButton(1));
             auto& w = Top<TKVRDisOnSesWnd>();
             TypeInto(*w.SemesterEdit(), "3", kWhole);
             return w;
         },
         [&] {
             EXPECT_EQ(Position(1), "3|1|3|NULL|1");
             // Moved to the end of the list, and still the selected row.
             EXPECT_EQ(Column(positions, "id").last(), "1");
             EXPECT_EQ(positions.List()->GetSelectedRecNo(), 5);
             EXPECT_EQ(Column(Files(), "attach_fname"), QStringList{"programma.txt"});
             EXPECT_EQ(Column(Tests(), "test_name"), QStringList{"Пределы и производные"});
         }},
        {"files copied into a position",
         [&]() -> TKVRWindow& {
             ClickRow(positions, 1); // "Экономическая теория", without files
             ClickOn(*Files().ToolBar()->GetButton(1));
             auto& w = Top<TKVRCopyAttachWnd>();
             Choose(*w.SpecialityCombo(), kAccounting);
             Choose(*w.DisciplineCombo(), "[3] Высшая математика");
             return w;
         },
         [&] {
             EXPECT_EQ(Rows("select attach_fname from discipline_attach where id_discipline_to=2"), "programma.txt");
             EXPECT_EQ(Column(positions, "id")[positions.List()->GetSelectedRecNo() - 1], "2");
             EXPECT_EQ(Column(Files(), "attach_fname"), QStringList{"programma.txt"});
         }},
        {"a speciality edited",
         [&]() -> TKVRWindow& {
             ShowPage(kFaculties);
             TKVRDBRecordListBox& faculties = *Work().FacultiesList.get();
             ClickRow(faculties, Column(faculties, "fname").indexOf(kFinance) + 1);
             ClickOn(*faculties.ToolBar()->GetButton(1));
             auto& w = Top<TKVRWindow>();
             TypeInto(*dynamic_cast<TRgnEdit*>(w.FindObject("FName")), " и страхование");
             return w;
         },
         [&] {
             EXPECT_EQ(Rows("select fname, id_parent from faculties where id=4"), kFinance + " и страхование|1");
             TKVRDBRecordListBox& faculties = *Work().FacultiesList.get();
             EXPECT_EQ(Column(faculties, "id")[faculties.List()->GetSelectedRecNo() - 1], "4");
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
}

// Two copies of the program add a speciality at the same moment, one typing "Математика", the other
// "математика " (a blank after it): the table takes both for one name, and so do the saves. The other copy
// (this executable run again as a child, on a link through a relay) gets there first, and the relay holds
// its insert while its save holds the row's lock; this desk's save then waits for that lock, the other
// copy's insert goes on and is stored, and this desk is told that the speciality is there. The name is
// stored once.
TEST_F(CurriculumDesks, TwoDesksAddingOneSpecialityInOtherLettersAtOnceStoreItOnce)
{
    // A new faculty: no speciality of it yet, so that neither save's read finds a row it might lock.
    admin_->Execute(QStringLiteral("insert into faculties(id, fname, id_parent) values (10, '%1', null)").arg(kScienceFaculty));
    testdb::TcpRelay relay(server_.port);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kOtherDeskEnv), QString::number(relay.Port()));
    QProcess desk;
    desk.setProcessEnvironment(env);
    desk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    desk.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CurriculumOtherDesk.*")});
    // A line the other copy writes for this test; empty when it ended without one.
    const auto deskSays = [&desk]() -> QString {
        for (;;) {
            while (!desk.canReadLine())
                if (!desk.waitForReadyRead(60000))
                    return {};
            const QString line = QString::fromUtf8(desk.readLine()).trimmed();
            if (line.startsWith(QLatin1String("desk: ")))
                return line.mid(6);
        }
    };
    ASSERT_EQ(deskSays(), "ready");

    TKVRWindow& add = AddSpecialityTyped("математика ");

    relay.StallOnSend("insert into faculties");
    desk.write("ok\n");
    desk.waitForBytesWritten(10000);
    for (int i = 0; i < 500 && relay.Held() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(relay.Held(), 1);
    // The other copy's insert moves on once this desk's save waits for the row's lock (or after a while,
    // when it never does).
    std::thread link([&] {
        for (int i = 0; i < 60; ++i) {
            if (testdb::RootSql(server_, QString(),
                                "select count(*) from information_schema.processlist where state='User lock'")
                    .toInt()
                > 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        relay.Resume();
    });
    dialogs.calls.clear();
    ClickOn(*add.OkButton());
    link.join();

    EXPECT_EQ(dialogs.texts(), QStringList{kAlreadyStored});
    EXPECT_TRUE(Closed(add));
    EXPECT_EQ(deskSays(), "done");
    desk.waitForFinished(30000);
    EXPECT_EQ(desk.exitCode(), 0);
    EXPECT_EQ(Rows("select fname, id_parent from faculties where fname='математика'"), "Математика|10");
    form.reset();
}

// Run only as a child of the test above: the other copy of the program, on the link through the relay,
// with "Математика" typed into its add window, which presses OK when told and tells what its boxes said.
class CurriculumOtherDesk : public Curriculum {
protected:
    static void SetUpTestSuite() {} // the parent's database, as it made it
    void SetUp() override
    {
        const int port = qEnvironmentVariableIntValue(kOtherDeskEnv);
        if (port == 0)
            GTEST_SKIP() << "started by CurriculumDesks.TwoDesksAddingOneSpecialityInOtherLettersAtOnceStoreItOnce only";
        server_ = testdb::SharedServer();
        WriteIniThrough(port, kCurriculumDb);
    }
};

TEST_F(CurriculumOtherDesk, AddsASpecialityWhenTold)
{
    TKVRWindow& add = AddSpecialityTyped("Математика");
    std::cout << "desk: ready" << std::endl;
    std::string word;
    ASSERT_TRUE(std::getline(std::cin, word) && word == "ok");
    dialogs.calls.clear();
    ClickOn(*add.OkButton());
    for (QString text : dialogs.texts())
        std::cout << "desk: box " << text.replace(QLatin1Char('\r'), QStringLiteral("\\r")).toStdString() << std::endl;
    std::cout << "desk: done" << std::endl;
    form.reset();
}

} // namespace
