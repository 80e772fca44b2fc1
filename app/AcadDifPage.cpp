// Academic differences: the lists, their disciplines, tests and students.
//
// The page keeps three lists in step: the differences, the disciplines of the current difference and
// the tests of the current discipline. A row click reloads the lists below it; so does every change of
// a difference or a discipline, so a new discipline or test always lands under the row the user sees.
#include "AcadDifDialogs.h"
#include "AppState.h"
#include "MainForm.h"
#include "TestChoiceWnd.h"
#include "Workspace.h"

#include "engine/kvr_objects.h"
#include "platform/data/DbError.h"
#include "platform/system/Dialogs.h"
#include "toolkit/RgnCtrls.h"
#include "toolkit/ErrorText.h"

#include <functional>
#include <stdexcept>

namespace ortelan {
namespace {

// --- the page's lists ---

const QString kAcadDifSql = QStringLiteral(
    "select  \t\tadl.ID as ID, FName, ADName, ID_Faculty  from  \t\tacad_dif_list adl left join faculties f on "
    "adl.id_faculty=f.id order by  \t\tFName, ADName ");

const QString kAcadDifDisciplinesSql = QStringLiteral(
    "SELECT adc.id as id, id_discipline, dname, id_mark_type, mname  FROM acad_dif_content adc \tleft join "
    "disciplines d on adc.id_discipline=d.id \tleft join mark_types mt on adc.id_mark_type=mt.id WHERE "
    "id_acad_dif=:id_ad ");

const QString kAcadDifTestsSql = QStringLiteral(
    "SELECT tta.`id`,tta.`id_acad_dif_content`,tta.`id_test`,t.`test_name`,t.`test_note`,t.`qcount`,"
    "t.`test_time`,t.`try_count`, (select Count(*) from test_quests where id_test=t.id and next_release is "
    "null) as C FROM test_to_ad tta left join tests t on tta.id_test = t.id WHERE "
    "tta.id_acad_dif_content=:id_adc ");

// --- what the dialogs offer ---

const QString kSpecialitiesSql =
    QStringLiteral("select id, fname from faculties where not id_parent is null order by fname");
const QString kDisciplinesSql = QStringLiteral("select id, dname from disciplines order by dname");
const QString kControlFormsSql = QStringLiteral("select id, mname from mark_types ");
const QString kTestsOfDisciplineSql = QStringLiteral("select id, test_name from tests where id_discipline=:id_dis");
const QString kGroupsOfSpecialitySql =
    QStringLiteral("select id, gname from groups where id_faculty = :id_f order by gname");
const QString kStudentsOfGroupSql = QStringLiteral(
    "select ai.id_account as id, concat(last_name, ' ', first_name, ' ', middle_name) as sname  from "
    "group_struct gs \tleft join accounts_info ai on gs.id_account = ai.id_account where gs.id_group = :id_g "
    "order by last_name, first_name, middle_name ");
const QString kStudentsOfDifferenceSql = QStringLiteral(
    "select adt.id as id, id_acad_dif, adt.id_account as id_account, gname, concat(last_name, ' ', first_name, "
    "' ', middle_name) as sname from acad_dif_to adt \tleft join accounts_info ai on adt.id_account = "
    "ai.id_account \tleft join group_struct gs on adt.id_account = gs.id_account \tleft join groups g on "
    "gs.id_group = g.id where id_acad_dif = :id_ad  order by gname, last_name, first_name, middle_name ");

// --- changes ---

const QString kAddAcadDifSql = QStringLiteral("INSERT INTO acad_dif_list(id_faculty, adname) VALUES(:id_f, :adname) ");
const QString kEditAcadDifSql = QStringLiteral("UPDATE acad_dif_list SET id_faculty = :id_f, adname = :adn WHERE id = :id");
const QString kAddDisciplineSql = QStringLiteral(
    "INSERT INTO acad_dif_content(id_acad_dif, id_discipline, id_mark_type) VALUES(:id_ad, :id_d, :id_mt) ");
const QString kEditDisciplineSql =
    QStringLiteral("UPDATE acad_dif_content SET id_discipline = :id_d, id_mark_type = :id_mt WHERE id = :id");
const QString kAddStudentSql = QStringLiteral("INSERT INTO acad_dif_to(id_acad_dif, id_account) VALUES(:id_ad, :id_a) ");
const QString kAddTestSql = QStringLiteral("INSERT INTO test_to_ad(id_acad_dif_content, id_test) VALUES(:id_adc, :id_test)");
const QString kDeleteAcadDifSql = QStringLiteral("DELETE FROM acad_dif_list WHERE id=:id");
const QString kDeleteDisciplineSql = QStringLiteral("DELETE FROM acad_dif_content WHERE id=:id");
const QString kDeleteTestSql = QStringLiteral("DELETE FROM test_to_ad WHERE id=:id");
const QString kDeleteStudentSql = QStringLiteral("DELETE FROM acad_dif_to WHERE id=:id");

// The page's list boxes, while the work window has them.
TKVRDBRecordListBox* AcadDifBox() { return WorkWnd ? WorkWnd->AcadDifList.get() : nullptr; }
TKVRDBRecordListBox* DisciplinesBox() { return WorkWnd ? WorkWnd->AcadDifDisciplinesList.get() : nullptr; }
TKVRDBRecordListBox* TestsBox() { return WorkWnd ? WorkWnd->AcadDifTestsList.get() : nullptr; }

TADOQuery& QueryOf(const TKVRDBRecordListBox& Box)
{
    auto* query = dynamic_cast<TADOQuery*>(Box.List()->GetDataSet());
    if (!query)
        throw std::logic_error("the list has no query of its own");
    return *query;
}

// A field of the current record of a list's query; NULL when the list is empty.
QVariant RowValue(const TKVRDBRecordListBox& Box, const QString& Field)
{
    return QueryOf(Box).FieldByName(Field)->Value();
}

int RowInt(const TKVRDBRecordListBox& Box, const QString& Field)
{
    return QueryOf(Box).FieldByName(Field)->AsInteger();
}

// Brings a list box whose rows changed to the screen.
void ShowBox(TKVRDBRecordListBox& Box)
{
    RepaintBox(Box);
    if (TRgnScreen* screen = Box.GetScreen())
        screen->UpdateObject(&Box);
}

// Opens a detail list again with its one parameter set to Value, and shows it.
void ReopenWith(TKVRDBRecordListBox& Box, const QVariant& Value)
{
    TADOQuery& query = QueryOf(Box);
    query.Close();
    query.Parameters[0].Value = Value;
    query.Open();
    ShowBox(Box);
}

// The tests of the disciplines list's current row; a failure leaves the list as the reopen left it.
void ReloadTestsQuietly()
{
    TKVRDBRecordListBox* disciplines = DisciplinesBox();
    TKVRDBRecordListBox* tests = TestsBox();
    if (!disciplines || !tests)
        return;
    try {
        ReopenWith(*tests, RowValue(*disciplines, QStringLiteral("id")));
    } catch (...) {
    }
}

// The disciplines of the differences list's current row, then the tests of their current row.
void ReloadDisciplines()
{
    TKVRDBRecordListBox* difs = AcadDifBox();
    TKVRDBRecordListBox* disciplines = DisciplinesBox();
    if (!difs || !disciplines)
        return;
    ReopenWith(*disciplines, RowValue(*difs, QStringLiteral("id")));
    ReloadTestsQuietly();
}

// Reloads a list keeping its selected record and shows it.
void ReloadKeeping(TKVRDBRecordListBox& Box)
{
    Box.List()->Reload(true);
    ShowBox(Box);
}

QString ErrorText(const std::exception& e)
{
    return UserErrorText(e, QStringLiteral("TForm1.AcadDif"));
}

// One statement in a transaction of its own. A failure rolls the transaction back and goes on to the
// caller.
void RunInTransaction(TADOConnection& Conn, const QString& Sql, const std::function<void(TParameters&)>& Bind)
{
    TADOCommand command(&Conn);
    Conn.BeginTrans();
    try {
        command.SetCommandText(Sql);
        Bind(command.Parameters);
        command.Execute();
        Conn.CommitTrans();
    } catch (...) {
        Conn.RollbackTrans();
        throw;
    }
}

// The save of a dialog: a failure is shown and rolled back; the caller reloads its list either way.
void GuardedSave(TADOConnection& Conn, const QString& Sql, const std::function<void(TParameters&)>& Bind)
{
    try {
        RunInTransaction(Conn, Sql, Bind);
    } catch (const std::exception& e) {
        Dialogs().ShowMessage(QStringLiteral("Ошибка при сохранении данных:\r") + ErrorText(e));
    }
}

// Deletes the current row of Box after the user confirmed Question, and reloads Box; false when the
// user said no. A failure goes on to the standard error box with the transaction rolled back.
bool DeleteCurrentRow(TADOConnection& Conn, TKVRDBRecordListBox& Box, const QString& Question, const QString& Sql)
{
    if (Dialogs().MessageDlg(Question, TMsgDlgType::mtConfirmation, mbOK | mbCancel) != mrOk)
        return false;
    const QVariant id = RowValue(Box, QStringLiteral("id"));
    RunInTransaction(Conn, Sql, [&](TParameters& p) { p.ParamByName(QStringLiteral("id")).Value = id; });
    ReloadKeeping(Box);
    return true;
}

void SetInt(TParameters& P, const QString& Name, int Value)
{
    P.ParamByName(Name).SetInteger(Value);
}

// Fills Combo with the rows of Sql (one integer parameter when Param is named).
void FillCombo(TADOConnection& Conn, TRgnComboBox& Combo, const QString& Sql, const QString& TextField,
               const QString& Param = {}, const QVariant& Value = {})
{
    TADOQuery query(&Conn);
    query.SetSQL(Sql);
    if (!Param.isEmpty()) {
        TParameter& p = query.Parameters.ParamByName(Param);
        p.DataType = ftInteger;
        p.Value = Value;
    }
    query.Open();
    Combo.LoadFromDataSet(query, QStringLiteral("id"), TextField);
}

// Puts a dialog on the screen: modal, centred, shown from its first combo up.
template <class T>
T& ShowDialog(TRgnScreen& Screen, ObjectPtr<T> Window, TRgnObject* First)
{
    T& window = *Window;
    Screen.AddWindow(ObjectPtr<TRgnObject>(std::move(Window)));
    window.CenterOnScreen();
    Screen.UpdateObject(First ? First : &window);
    return window;
}

template <class T>
ObjectPtr<T> MakeDialog(int Width = 500, int Height = 240)
{
    return Make<T>(Width, Height, 8, 8, wkModal);
}

template <class T>
T& DialogOf(TRgnObject* Sender)
{
    auto* window = dynamic_cast<T*>(Sender);
    if (!window)
        throw std::logic_error("the handler was called by another window");
    return *window;
}

// The students list of the window a tool-bar button sits in, else the last students window's.
TKVRDBRecordListBox* StudentsListOf(TRgnObject* Sender)
{
    for (TRgnObject* w = Sender; w; w = w->GetParentWindow())
        if (auto* students = dynamic_cast<TKVRAcadDifStuListWnd*>(w))
            return OpenWidget(students) ? students->StudentList() : nullptr;
    return OpenWidget(AcadDifStudentsList);
}

} // namespace

void BuildAcadDifPage(TForm1& Form, TWorkWnd& Wnd, TRgnPagePanel& Page, int PW, int PH)
{
    TListRecipe difs(Wnd, PW - 8, PH / 2, 4, 4);
    difs.StandardButtons()
        .Retarget(0, {}, QStringLiteral("Добавить разницу"), Handler(Form, &TForm1::ShowAddAcadDif))
        .Retarget(1, {}, QStringLiteral("Изменить текущую разницу"), Handler(Form, &TForm1::ShowEditAcadDif))
        .Retarget(2, {}, QStringLiteral("Удалить текущую разницу"), Handler(Form, &TForm1::DeleteAcadDif));
    difs.Extra(QStringLiteral("Btn/stu_find.png"), QStringLiteral("Список студентов, сдающих разницу"),
               Handler(Form, &TForm1::ShowAcadDifStudents));
    difs.Bind(Form.MainConnection, kAcadDifSql, {},
              {{"fname", "Специальность (учебный план)", 450}, {"adname", "Наименование академической разницы", 400}});
    difs.Box().List()->OnRecordClick = Handler(Form, &TForm1::AcadDifListClick);
    TKVRDBRecordListBox& difBox = difs.Finish(Page);
    Wnd.AcadDifList = &difBox;

    TListRecipe disciplines(Wnd, PW / 2 - 8, PH - difBox.GetBottom() - 12, 4, difBox.GetBottom() + 8);
    disciplines.StandardButtons()
        .Retarget(0, {}, QStringLiteral("Добавить дисциплину"), Handler(Form, &TForm1::ShowAddAcadDifDiscipline))
        .Retarget(1, {}, QStringLiteral("Изменить дисциплину"), Handler(Form, &TForm1::ShowEditAcadDifDiscipline))
        .Retarget(2, {}, QStringLiteral("Удалить дисциплину"), Handler(Form, &TForm1::DeleteAcadDifDiscipline));
    disciplines.Bind(Form.MainConnection, kAcadDifDisciplinesSql, {QStringLiteral("id_ad")},
                     {{"dname", "Дисциплина", 250}, {"mname", "Тип оценки", 140}});
    disciplines.Box().List()->OnRecordClick = Handler(Form, &TForm1::AcadDifDisciplinesListClick);
    TKVRDBRecordListBox& disciplinesBox = disciplines.Finish(Page);
    Wnd.AcadDifDisciplinesList = &disciplinesBox;

    TListRecipe tests(Wnd, disciplinesBox.Width(), disciplinesBox.Height(), disciplinesBox.GetRight() + 8,
                      disciplinesBox.Top());
    tests.StandardButtons()
        .Delete(TKVRDBRecordListBox::btnEdit)
        .Retarget(0, {}, QStringLiteral("Добавить тест"), Handler(Form, &TForm1::ShowAddAcadDifTest))
        .Retarget(1, {}, QStringLiteral("Убрать тест"), Handler(Form, &TForm1::DeleteAcadDifTest));
    tests.Bind(Form.MainConnection, kAcadDifTestsSql, {QStringLiteral("id_adc")},
               {{"test_name", "Название теста", 280},
                {"C", "Всего вопр.", 100},
                {"qcount", "Вопр. на вариант", 120},
                {"test_time", "Время тестирования", 140}});
    Wnd.AcadDifTestsList = &tests.Finish(Page);
}

// --- keeping the lists in step ---

void TForm1::AcadDifListClick(TRgnObject* /*Sender*/, int /*RecNo*/)
{
    ReloadDisciplines();
}

void TForm1::AcadDifDisciplinesListClick(TRgnObject* /*Sender*/, int /*RecNo*/)
{
    ReloadTestsQuietly();
}

// --- differences ---

void TForm1::ShowAddAcadDif(TRgnObject* /*Sender*/)
{
    ObjectPtr<TKVRAcadDifWnd> window = MakeDialog<TKVRAcadDifWnd>();
    TRgnComboBox& specialities = *window->SpecialityCombo();
    FillCombo(MainConnection, specialities, kSpecialitiesSql, QStringLiteral("fname"));
    window->OnOk = Handler(*this, &TForm1::ApplyAddAcadDif);
    ShowDialog(Screen(), std::move(window), &specialities);
}

void TForm1::ShowEditAcadDif(TRgnObject* /*Sender*/)
{
    TKVRDBRecordListBox* difs = AcadDifBox();
    if (!difs)
        return;
    ObjectPtr<TKVRAcadDifWnd> window = MakeDialog<TKVRAcadDifWnd>();
    TRgnComboBox& specialities = *window->SpecialityCombo();
    FillCombo(MainConnection, specialities, kSpecialitiesSql, QStringLiteral("fname"));
    specialities.SetValue(RowInt(*difs, QStringLiteral("id_faculty")));
    window->NameEdit()->SetText(RowValue(*difs, QStringLiteral("adname")).toString());
    window->OnOk = Handler(*this, &TForm1::ApplyEditAcadDif);
    ShowDialog(Screen(), std::move(window), &specialities);
}

void TForm1::ApplyAddAcadDif(TRgnObject* Sender)
{
    TKVRDBRecordListBox* difs = AcadDifBox();
    const TKVRAcadDifWnd& window = DialogOf<TKVRAcadDifWnd>(Sender);
    GuardedSave(MainConnection, kAddAcadDifSql, [&](TParameters& p) {
        SetInt(p, QStringLiteral("id_f"), window.SpecialityCombo()->GetValue().toInt());
        p.ParamByName(QStringLiteral("adname")).SetString(window.NameEdit()->GetText());
    });
    if (!difs)
        return;
    ReloadKeeping(*difs);
    ReloadDisciplines();
}

void TForm1::ApplyEditAcadDif(TRgnObject* Sender)
{
    TKVRDBRecordListBox* difs = AcadDifBox();
    if (!difs)
        return;
    const TKVRAcadDifWnd& window = DialogOf<TKVRAcadDifWnd>(Sender);
    GuardedSave(MainConnection, kEditAcadDifSql, [&](TParameters& p) {
        SetInt(p, QStringLiteral("id_f"), window.SpecialityCombo()->GetValue().toInt());
        p.ParamByName(QStringLiteral("adn")).SetString(window.NameEdit()->GetText());
        SetInt(p, QStringLiteral("id"), RowInt(*difs, QStringLiteral("id")));
    });
    ReloadKeeping(*difs);
    ReloadDisciplines();
}

void TForm1::DeleteAcadDif(TRgnObject* /*Sender*/)
{
    TKVRDBRecordListBox* difs = AcadDifBox();
    if (!difs)
        return;
    if (DeleteCurrentRow(MainConnection, *difs, QStringLiteral("Удалить текущую позицию?"), kDeleteAcadDifSql))
        ReloadDisciplines();
}

// --- disciplines of a difference ---

void TForm1::ShowAddAcadDifDiscipline(TRgnObject* /*Sender*/)
{
    ObjectPtr<TKVRAcadDifDisWnd> window = MakeDialog<TKVRAcadDifDisWnd>();
    TRgnComboBox& disciplines = *window->DisciplineCombo();
    FillCombo(MainConnection, disciplines, kDisciplinesSql, QStringLiteral("dname"));
    FillCombo(MainConnection, *window->ControlFormCombo(), kControlFormsSql, QStringLiteral("mname"));
    window->OnOk = Handler(*this, &TForm1::ApplyAddAcadDifDiscipline);
    ShowDialog(Screen(), std::move(window), &disciplines);
}

void TForm1::ShowEditAcadDifDiscipline(TRgnObject* /*Sender*/)
{
    TKVRDBRecordListBox* rows = DisciplinesBox();
    if (!rows)
        return;
    ObjectPtr<TKVRAcadDifDisWnd> window = MakeDialog<TKVRAcadDifDisWnd>();
    TRgnComboBox& disciplines = *window->DisciplineCombo();
    TRgnComboBox& controlForms = *window->ControlFormCombo();
    FillCombo(MainConnection, disciplines, kDisciplinesSql, QStringLiteral("dname"));
    FillCombo(MainConnection, controlForms, kControlFormsSql, QStringLiteral("mname"));
    disciplines.SetValue(RowInt(*rows, QStringLiteral("id_discipline")));
    controlForms.SetValue(RowInt(*rows, QStringLiteral("id_mark_type")));
    window->OnOk = Handler(*this, &TForm1::ApplyEditAcadDifDiscipline);
    ShowDialog(Screen(), std::move(window), &disciplines);
}

void TForm1::ApplyAddAcadDifDiscipline(TRgnObject* Sender)
{
    TKVRDBRecordListBox* difs = AcadDifBox();
    TKVRDBRecordListBox* rows = DisciplinesBox();
    if (!difs || !rows)
        return;
    const TKVRAcadDifDisWnd& window = DialogOf<TKVRAcadDifDisWnd>(Sender);
    GuardedSave(MainConnection, kAddDisciplineSql, [&](TParameters& p) {
        SetInt(p, QStringLiteral("id_ad"), RowInt(*difs, QStringLiteral("id")));
        SetInt(p, QStringLiteral("id_d"), window.DisciplineCombo()->GetValue().toInt());
        SetInt(p, QStringLiteral("id_mt"), window.ControlFormCombo()->GetValue().toInt());
    });
    ReloadKeeping(*rows);
    ReloadTestsQuietly();
}

void TForm1::ApplyEditAcadDifDiscipline(TRgnObject* Sender)
{
    TKVRDBRecordListBox* rows = DisciplinesBox();
    if (!rows)
        return;
    const TKVRAcadDifDisWnd& window = DialogOf<TKVRAcadDifDisWnd>(Sender);
    GuardedSave(MainConnection, kEditDisciplineSql, [&](TParameters& p) {
        SetInt(p, QStringLiteral("id_d"), window.DisciplineCombo()->GetValue().toInt());
        SetInt(p, QStringLiteral("id_mt"), window.ControlFormCombo()->GetValue().toInt());
        SetInt(p, QStringLiteral("id"), RowInt(*rows, QStringLiteral("id")));
    });
    ReloadKeeping(*rows);
    ReloadTestsQuietly();
}

void TForm1::DeleteAcadDifDiscipline(TRgnObject* /*Sender*/)
{
    TKVRDBRecordListBox* rows = DisciplinesBox();
    if (!rows)
        return;
    if (DeleteCurrentRow(MainConnection, *rows, QStringLiteral("Удалить выбранную дисциплину?"), kDeleteDisciplineSql))
        ReloadTestsQuietly();
}

// --- tests of a discipline ---

void TForm1::ShowAddAcadDifTest(TRgnObject* /*Sender*/)
{
    TKVRDBRecordListBox* rows = DisciplinesBox();
    if (!rows)
        return;
    // Only the tests written for the discipline itself are offered.
    TADOQuery tests(&MainConnection);
    tests.SetSQL(kTestsOfDisciplineSql);
    TParameter& discipline = tests.Parameters.ParamByName(QStringLiteral("id_dis"));
    discipline.DataType = ftInteger;
    discipline.Value = RowValue(*rows, QStringLiteral("id_discipline"));
    tests.Open();
    ShowTestChoice(Screen(), tests, Handler(*this, &TForm1::ApplyAddAcadDifTest));
}

void TForm1::ApplyAddAcadDifTest(TRgnObject* Sender)
{
    TKVRDBRecordListBox* rows = DisciplinesBox();
    TKVRDBRecordListBox* tests = TestsBox();
    TKVRAddTestWnd* window = TestChoiceOf(Sender);
    if (!window || !rows || !tests)
        return;
    const QVariant discipline = RowValue(*rows, QStringLiteral("id"));
    const QVariant test = ChosenTest(*window);
    // A failure leaves the window open and goes on to the standard error box.
    RunInTransaction(MainConnection, kAddTestSql, [&](TParameters& p) {
        p.ParamByName(QStringLiteral("id_adc")).Value = discipline;
        p.ParamByName(QStringLiteral("id_test")).Value = test;
    });
    ReloadKeeping(*tests);
    window->Close();
}

void TForm1::DeleteAcadDifTest(TRgnObject* /*Sender*/)
{
    if (TKVRDBRecordListBox* tests = TestsBox())
        DeleteCurrentRow(MainConnection, *tests, QStringLiteral("Удалить тест из списка?"), kDeleteTestSql);
}

// --- students of a difference ---

void TForm1::ShowAcadDifStudents(TRgnObject* /*Sender*/)
{
    TKVRDBRecordListBox* difs = AcadDifBox();
    if (!difs)
        return;
    ObjectPtr<TAcadDifStudentsWnd> window = MakeDialog<TAcadDifStudentsWnd>(640, 480);
    TRgnLabel& info = *window->InfoLabel();
    info.SetText(RowValue(*difs, QStringLiteral("ADName")).toString());
    TKVRDBRecordListBox& box = *window->StudentList();
    TRgnDBRecordList& list = *box.List();
    list.AddColumn(QStringLiteral("gname"), QStringLiteral("Группа"), 150);
    list.AddColumn(QStringLiteral("sname"), QStringLiteral("ФИО студента"), 500);
    TADOQuery& query = window->NewQuery(MainConnection);
    query.SetSQL(kStudentsOfDifferenceSql);
    TParameter& id = query.Parameters.ParamByName(QStringLiteral("id_ad"));
    id.DataType = ftInteger;
    id.Value = RowValue(*difs, QStringLiteral("id"));
    list.SetDataSet(&query);
    query.Open();
    TRgnToolBar& bar = *box.ToolBar();
    bar.GetButton(0)->OnClick = Handler(*this, &TForm1::ShowAddAcadDifStudent);
    bar.GetButton(1)->OnClick = Handler(*this, &TForm1::DeleteAcadDifStudent);
    RepaintBox(box);
    AcadDifStudentsList = &box;
    ShowDialog(Screen(), std::move(window), &info);
}

void TForm1::ShowAddAcadDifStudent(TRgnObject* /*Sender*/)
{
    TKVRDBRecordListBox* difs = AcadDifBox();
    if (!difs)
        return;
    ObjectPtr<TKVRAcadDifStuWnd> window = MakeDialog<TKVRAcadDifStuWnd>();
    TRgnComboBox& groups = *window->GroupCombo();
    FillCombo(MainConnection, groups, kGroupsOfSpecialitySql, QStringLiteral("gname"), QStringLiteral("id_f"),
              RowValue(*difs, QStringLiteral("id_faculty")));
    groups.OnChange = Handler(*this, &TForm1::AcadDifGroupChange);
    AcadDifStudentsCombo = window->StudentCombo();
    window->OnOk = Handler(*this, &TForm1::ApplyAddAcadDifStudent);
    ShowDialog(Screen(), std::move(window), &groups);
}

void TForm1::AcadDifGroupChange(TRgnObject* Sender)
{
    auto* groups = dynamic_cast<TRgnComboBox*>(Sender);
    TRgnComboBox* students = OpenWidget(AcadDifStudentsCombo);
    if (!groups || !students)
        return;
    students->Clear();
    FillCombo(MainConnection, *students, kStudentsOfGroupSql, QStringLiteral("sname"), QStringLiteral("id_g"),
              groups->GetValue());
    // A student chosen in the group before is no choice in this one.
    students->List()->ClearSelection();
    students->Label()->SetText(QString());
    students->List()->ItemsChanged();
    Screen().UpdateObject(students);
}

void TForm1::ApplyAddAcadDifStudent(TRgnObject* Sender)
{
    TKVRDBRecordListBox* difs = AcadDifBox();
    if (!difs)
        return;
    const TKVRAcadDifStuWnd& window = DialogOf<TKVRAcadDifStuWnd>(Sender);
    GuardedSave(MainConnection, kAddStudentSql, [&](TParameters& p) {
        const TRgnListItem* student = window.StudentCombo()->GetSelectedItem();
        if (!student)
            throw std::runtime_error("Студент не выбран");
        SetInt(p, QStringLiteral("id_ad"), RowInt(*difs, QStringLiteral("ID")));
        SetInt(p, QStringLiteral("id_a"), student->ID);
    });
    if (TKVRDBRecordListBox* students = OpenWidget(AcadDifStudentsList))
        ReloadKeeping(*students);
}

void TForm1::DeleteAcadDifStudent(TRgnObject* Sender)
{
    if (TKVRDBRecordListBox* students = StudentsListOf(Sender))
        DeleteCurrentRow(MainConnection, *students, QStringLiteral("Удалить текущую позицию?"), kDeleteStudentSql);
}

} // namespace ortelan
