// Academic differences: the lists, their disciplines, tests and students.
//
// The page keeps three lists in step: the differences, the disciplines of the current difference and
// the tests of the current discipline. A row click reloads the lists below it; so does every change of
// a difference or a discipline, so a new discipline or test always lands under the row the user sees.
#include "AcadDifDialogs.h"
#include "AppState.h"
#include "InputChecks.h"
#include "MainForm.h"
#include "StaffForm.h"
#include "TestChoiceWnd.h"
#include "Workspace.h"

#include "engine/DbAccount.h"
#include "engine/kvr_objects.h"
#include "platform/data/DbError.h"
#include "platform/data/Transaction.h"
#include "platform/system/Dialogs.h"
#include "platform/system/SysErrLog.h"
#include "toolkit/RgnCtrls.h"

#include <functional>
#include <stdexcept>

namespace ortelan {
namespace {

// --- the page's lists ---

const QString kAcadDifSql = QStringLiteral(R"(
    select adl.ID as ID, FName, ADName, ID_Faculty
    from acad_dif_list adl
    left join faculties f on adl.id_faculty=f.id
    order by FName, ADName)");

const QString kAcadDifDisciplinesSql = QStringLiteral(R"(
    SELECT adc.id as id, id_discipline, dname, id_mark_type, mname
    FROM acad_dif_content adc
    left join disciplines d on adc.id_discipline=d.id
    left join mark_types mt on adc.id_mark_type=mt.id
    WHERE id_acad_dif=:id_ad)");

const QString kAcadDifTestsSql = QStringLiteral(R"(
    SELECT tta.`id`,tta.`id_acad_dif_content`,tta.`id_test`,t.`test_name`,t.`test_note`,t.`qcount`,
        t.`test_time`,t.`try_count`,
        (select Count(*) from test_quests where id_test=t.id and next_release is null) as C
    FROM test_to_ad tta
    left join tests t on tta.id_test = t.id
    WHERE tta.id_acad_dif_content=:id_adc)");

// --- what the dialogs offer ---

const QString kSpecialitiesSql = QStringLiteral(R"(
    select id, fname
    from faculties
    where not id_parent is null
    order by fname)");
const QString kDisciplinesSql = QStringLiteral(R"(
    select id, dname
    from disciplines
    order by dname)");
const QString kControlFormsSql = QStringLiteral(R"(
    select id, mname
    from mark_types)");
const QString kTestsOfDisciplineSql = QStringLiteral(R"(
    select id, test_name
    from tests
    where id_discipline=:id_dis)");
const QString kGroupsOfSpecialitySql = QStringLiteral(R"(
    select id, gname
    from groups
    where id_faculty = :id_f
    order by gname)");
// CONCAT_WS skips a NULL middle name, where a plain concat would give no name at all.
const QString kStudentsOfGroupSql = QStringLiteral(R"(
    select ai.id_account as id, CONCAT_WS(' ', last_name, first_name, middle_name) as sname
    from group_struct gs
    left join accounts_info ai on gs.id_account = ai.id_account
    where gs.id_group = :id_g
    order by last_name, first_name, middle_name)");
const QString kStudentsOfDifferenceSql = QStringLiteral(R"(
    select adt.id as id, id_acad_dif, adt.id_account as id_account, gname,
        CONCAT_WS(' ', last_name, first_name, middle_name) as sname
    from acad_dif_to adt
    left join accounts_info ai on adt.id_account = ai.id_account
    left join group_struct gs on adt.id_account = gs.id_account
    left join groups g on gs.id_group = g.id
    where id_acad_dif = :id_ad
    order by gname, last_name, first_name, middle_name)");

// --- changes ---

const QString kAddAcadDifSql = QStringLiteral(R"(
    INSERT INTO acad_dif_list(id_faculty, adname)
    VALUES(:id_f, :adname))");
const QString kEditAcadDifSql = QStringLiteral(R"(
    UPDATE acad_dif_list
    SET id_faculty = :id_f, adname = :adn
    WHERE id = :id)");
const QString kAddDisciplineSql = QStringLiteral(R"(
    INSERT INTO acad_dif_content(id_acad_dif, id_discipline, id_mark_type)
    VALUES(:id_ad, :id_d, :id_mt))");
const QString kEditDisciplineSql = QStringLiteral(R"(
    UPDATE acad_dif_content
    SET id_discipline = :id_d, id_mark_type = :id_mt
    WHERE id = :id)");
const QString kAddStudentSql = QStringLiteral(R"(
    INSERT INTO acad_dif_to(id_acad_dif, id_account)
    VALUES(:id_ad, :id_a))");
const QString kAddTestSql = QStringLiteral(R"(
    INSERT INTO test_to_ad(id_acad_dif_content, id_test)
    VALUES(:id_adc, :id_test))");
// The rows as the edit windows show them, read again under a lock when the window stores them.
const QString kAcadDifRowSql = QStringLiteral(R"(
    select id_faculty, adname
    from acad_dif_list
    where id=:id
    for update)");
const QString kDisciplineRowSql = QStringLiteral(R"(
    select id_discipline, id_mark_type
    from acad_dif_content
    where id=:id
    for update)");
// The row an add window would store, already there (another user added it meanwhile). Read under a lock
// that holds off the same insert from another desk until this one is committed.
const QString kSameAcadDifSql = QStringLiteral(R"(
    select id
    from acad_dif_list
    where id_faculty=:id_f and adname=:adname
    limit 1
    for update)");
const QString kSameDisciplineSql = QStringLiteral(R"(
    select id
    from acad_dif_content
    where id_acad_dif=:id_ad and id_discipline=:id_d and id_mark_type=:id_mt
    limit 1
    for update)");
const QString kSameStudentSql = QStringLiteral(R"(
    select id
    from acad_dif_to
    where id_acad_dif=:id_ad and id_account=:id_a
    limit 1
    for update)");
// The highest ids as an add dialog opens: a row found above them was stored while it was open.
const QString kHighestAcadDifSql = QStringLiteral(R"(
    select coalesce(max(id), 0)
    from acad_dif_list)");
const QString kHighestDisciplineSql = QStringLiteral(R"(
    select coalesce(max(id), 0)
    from acad_dif_content)");
const QString kHighestStudentSql = QStringLiteral(R"(
    select coalesce(max(id), 0)
    from acad_dif_to)");
const QString kDeleteAcadDifSql = QStringLiteral(R"(
    DELETE FROM acad_dif_list
    WHERE id=:id)");
const QString kDeleteDisciplineSql = QStringLiteral(R"(
    DELETE FROM acad_dif_content
    WHERE id=:id)");
const QString kDeleteTestSql = QStringLiteral(R"(
    DELETE FROM test_to_ad
    WHERE id=:id)");
const QString kDeleteStudentSql = QStringLiteral(R"(
    DELETE FROM acad_dif_to
    WHERE id=:id)");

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

// Opens a detail list again with its one parameter set to Value (NULL when the list above has no row:
// an empty list), and shows it. Under the row it shows already it keeps the selected row by its id (and
// its rows, when they cannot be read); under another row it starts on the first one, and when that
// cannot be read it stays closed, showing nothing rather than another row's details.
void ReopenWith(TKVRDBRecordListBox& Box, const QVariant& Value)
{
    TADOQuery& query = QueryOf(Box);
    TParameter& parent = query.Parameters[0];
    const bool known = !parent.IsNull() && Value.isValid() && !Value.isNull();
    TRgnScreen* screen = Box.GetScreen();
    if (query.Active() && known && ShowsDetailsOf(&Box, Value) && screen) {
        ReloadDetailKeeping(*screen, &Box, QStringLiteral("id"));
        return;
    }
    // The lists that follow this one hear of its first row once, when it is open.
    Box.List()->Holding([&] {
        query.Close();
        ShowBox(Box);
        parent.Value = Value.isValid() ? Value : QVariant();
        query.Open();
    });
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
        ReopenWith(*tests, MasterValue(disciplines, QStringLiteral("id")));
    } catch (...) {
    }
}

// The disciplines of the differences list's current row; their tests follow the disciplines list.
void ReloadDisciplines()
{
    TKVRDBRecordListBox* difs = AcadDifBox();
    TKVRDBRecordListBox* disciplines = DisciplinesBox();
    if (!difs || !disciplines)
        return;
    ReopenWith(*disciplines, MasterValue(difs, QStringLiteral("id")));
}

// Whether Detail shows the rows of the record Master draws selected. When it does not (its reload
// failed), it is loaded again first; a command of Detail goes on only when it then does.
bool InStep(TKVRDBRecordListBox* Master, TKVRDBRecordListBox* Detail)
{
    if (!Master || !Detail)
        return false;
    if (ShowsDetailsOf(Detail, MasterValue(Master, QStringLiteral("id"))))
        return true;
    if (Master == AcadDifBox())
        ReloadDisciplines();
    else
        ReloadTestsQuietly();
    return ShowsDetailsOf(Detail, MasterValue(Master, QStringLiteral("id")));
}

// Whether a command on the disciplines of the current difference may go on: a difference is chosen and
// the disciplines list shows its rows. Otherwise the user has been told what to choose.
bool DifferenceChosen()
{
    return RowChosen(AcadDifBox(), kChooseAcadDif) && InStep(AcadDifBox(), DisciplinesBox());
}

// The same for the tests of the current discipline: a difference and one of its disciplines chosen, and
// the tests list showing that discipline's tests.
bool DisciplineChosen()
{
    return DifferenceChosen() && RowChosen(DisciplinesBox(), kChooseAcadDifDiscipline)
           && InStep(DisciplinesBox(), TestsBox());
}

const QString kWhere = QStringLiteral("TForm1.AcadDif");

// What students' marks keep from being deleted: the marks of a difference belong to its test links, and
// the server refuses the delete of a link that holds them, with its discipline and difference.
const QString kDifferenceHasMarks =
    QStringLiteral("Данную академическую разницу невозможно удалить, т.к. по ней уже есть оценки студентов.");
const QString kDisciplineHasMarks = QStringLiteral(
    "Данную дисциплину академической разницы невозможно удалить, т.к. по ней уже есть оценки студентов.");
const QString kTestLinkHasMarks = QStringLiteral(
    "Данный тест невозможно убрать из дисциплины академической разницы, т.к. по нему уже есть оценки студентов.");
// A test the discipline has already (the server refuses a second link).
const QString kTestLinkedAlready = QStringLiteral("Этот тест уже привязан к дисциплине академической разницы.");

// One statement in a transaction of its own, and After (a read-back of the new id) before the commit;
// the whole runs again when the server ends it (RunTransaction). A failure rolls the transaction back and
// goes on to the caller.
void RunInTransaction(TADOConnection& Conn, const QString& Sql, const std::function<void(TParameters&)>& Bind,
                      const std::function<void(TADOConnection&)>& After = {})
{
    RunTransaction(Conn, [&](TADOConnection& C) {
        TADOCommand command(&C);
        command.SetCommandText(Sql);
        Bind(command.Parameters);
        command.Execute();
        if (After)
            After(C);
    });
}

// Deletes the current row of Box after the user confirmed Question, and reloads Box; false when the
// user said no or the row stays. A row the server keeps because students' marks refer to it (1451) is
// explained with HasMarks, when given, and Box is reloaded. Any other failure goes on to the standard
// error box with the transaction rolled back.
bool DeleteCurrentRow(TADOConnection& Conn, TKVRDBRecordListBox& Box, const QString& Question, const QString& Sql,
                      const QString& HasMarks = {})
{
    if (Dialogs().MessageDlg(Question, TMsgDlgType::mtConfirmation, mbOK | mbCancel) != mrOk)
        return false;
    const QVariant id = RowValue(Box, QStringLiteral("id"));
    const bool deleted = StoredUnlessRefused(1451, kWhere, HasMarks, [&] {
        RunInTransaction(Conn, Sql, [&](TParameters& p) { p.ParamByName(QStringLiteral("id")).Value = id; });
    });
    if (TRgnScreen* screen = Box.GetScreen())
        ReloadListKeeping(*screen, &Box, QStringLiteral("id"));
    return deleted;
}

// An integer parameter Name of a combo's statement, set to Value (NULL when Value is).
std::function<void(TParameters&)> IntParam(const QString& Name, const QVariant& Value)
{
    return [Name, Value](TParameters& P) {
        TParameter& p = P.ParamByName(Name);
        p.DataType = ftInteger;
        p.Value = Value;
    };
}

template <class T>
ObjectPtr<T> MakeDialog(int Width = 500, int Height = 240)
{
    return Make<T>(Width, Height, 8, 8, wkModal);
}

// A save of the page in a transaction, its failure shown under the page's name.
TStaffSave PageSave(const QString& Sql, TKVRDBRecordListBox* List, std::function<void(TParameters&)> Fill)
{
    TStaffSave save;
    save.Sql = Sql;
    save.Fill = std::move(Fill);
    save.List = List;
    save.Where = kWhere;
    return save;
}

// The new row's id, for the list to select it.
void SelectAdded(TStaffSave& Save, int& Added)
{
    Save.Added = [&Added](int Id) { Added = Id; };
    Save.SavedId = [&Added]() { return Added ? QVariant(Added) : QVariant(); };
}

// Puts the value of a combo column into Combo where Changed marks it, and repaints it on the screen.
void ShowComboValue(TRgnComboBox& Combo, const QVariant& Value, bool Changed)
{
    if (!Changed)
        return;
    Combo.SetValue(Value.toInt());
    if (TRgnScreen* screen = Combo.GetScreen())
        screen->UpdateObject(&Combo);
}

template <class T>
T& DialogOf(TRgnObject* Sender)
{
    auto* window = dynamic_cast<T*>(Sender);
    if (!window)
        throw std::logic_error("the handler was called by another window");
    return *window;
}

// The speciality and the name of a difference window, checked; false when refused (the user has been
// told, the window stays open).
bool AcadDifInputPasses(TADOConnection& Conn, TRgnObject* Sender, int Speciality, const QString& Name)
{
    const QString field = QStringLiteral("Наименование разницы");
    TInputChecks checks(Conn);
    checks.Chosen(QStringLiteral("Специальность"), Speciality)
        .Required(field, Name)
        .FitsColumn(field, Name, QStringLiteral("acad_dif_list"), QStringLiteral("adname"));
    return !checks.Refuse(Sender);
}

// The discipline and control form of a discipline window, both required; false when refused (the user
// has been told, the window stays open).
bool DisciplineInputPasses(TADOConnection& Conn, TRgnObject* Sender, int Discipline, int ControlForm)
{
    TInputChecks checks(Conn);
    checks.Chosen(QStringLiteral("Дисциплина"), Discipline).Chosen(QStringLiteral("Форма контроля"), ControlForm);
    return !checks.Refuse(Sender);
}

// The students window a tool-bar button sits in, else the last one opened, while it is open.
TAcadDifStudentsWnd* StudentsWindowOf(TRgnObject* Sender)
{
    for (TRgnObject* w = Sender; w; w = w->GetParentWindow())
        if (auto* students = dynamic_cast<TAcadDifStudentsWnd*>(w))
            return OpenWidget(students) ? students : nullptr;
    TKVRDBRecordListBox* list = OpenWidget(AcadDifStudentsList);
    return list ? dynamic_cast<TAcadDifStudentsWnd*>(list->GetParentWindow()) : nullptr;
}

// The students list of the window a tool-bar button sits in, else the last students window's.
TKVRDBRecordListBox* StudentsListOf(TRgnObject* Sender)
{
    TAcadDifStudentsWnd* students = StudentsWindowOf(Sender);
    return students ? students->StudentList() : nullptr;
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
    disciplines.Box().List()->OnCurrentChange = [](TRgnObject*) { ReloadTestsQuietly(); };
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
    // Built after the differences: the lists below show the difference drawn selected from now on.
    FollowMaster(difBox, [](TRgnObject*) { ReloadDisciplines(); });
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
    ObjectPtr<TAcadDifEditWnd> window = MakeDialog<TAcadDifEditWnd>();
    TRgnComboBox& specialities = *window->SpecialityCombo();
    FillCombo(MainConnection, specialities, kSpecialitiesSql, QStringLiteral("fname"));
    window->OnOk = Handler(*this, &TForm1::ApplyAddAcadDif);
    NoteHighestId(MainConnection, window.get(), kHighestAcadDifSql);
    ShowStaffDialog(Screen(), std::move(window), &specialities);
}

void TForm1::ShowEditAcadDif(TRgnObject* /*Sender*/)
{
    TKVRDBRecordListBox* difs = AcadDifBox();
    if (!RowChosen(difs, kChooseAcadDif))
        return;
    ObjectPtr<TAcadDifEditWnd> window = MakeDialog<TAcadDifEditWnd>();
    window->RecordId = RowInt(*difs, QStringLiteral("id"));
    TRgnComboBox& specialities = *window->SpecialityCombo();
    FillCombo(MainConnection, specialities, kSpecialitiesSql, QStringLiteral("fname"));
    TRowGuard guard;
    guard.Sql = kAcadDifRowSql;
    guard.Bind = [id = window->RecordId](TParameters& P) { SetInt(P, QStringLiteral("id"), id); };
    guard.Show = [w = WeakRef<TAcadDifEditWnd>(window.get())](const QVariantList& V, const QList<bool>& Changed) {
        TAcadDifEditWnd* window = w.get();
        if (!window)
            return;
        ShowComboValue(*window->SpecialityCombo(), V.value(0), Changed.value(0));
        if (Changed.value(1)) {
            window->NameEdit()->SetText(V.value(1).toString());
            if (TRgnScreen* screen = window->GetScreen())
                screen->UpdateObject(window->NameEdit());
        }
    };
    guard.Input = [w = WeakRef<TAcadDifEditWnd>(window.get())] {
        const TAcadDifEditWnd* window = w.get();
        return window ? QVariantList{window->SpecialityCombo()->GetValue().toInt(), window->NameEdit()->GetText()}
                      : QVariantList{};
    };
    LoadGuardedRow(MainConnection, window.get(), std::move(guard),
                   {RowInt(*difs, QStringLiteral("id_faculty")), RowValue(*difs, QStringLiteral("adname"))});
    window->OnOk = Handler(*this, &TForm1::ApplyEditAcadDif);
    ShowStaffDialog(Screen(), std::move(window), &specialities);
}

void TForm1::ApplyAddAcadDif(TRgnObject* Sender)
{
    TKVRDBRecordListBox* difs = AcadDifBox();
    const TKVRAcadDifWnd& window = DialogOf<TKVRAcadDifWnd>(Sender);
    const int speciality = window.SpecialityCombo()->GetValue().toInt();
    const QString name = window.NameEdit()->GetText();
    if (!AcadDifInputPasses(MainConnection, Sender, speciality, name))
        return;
    const auto fill = [speciality, name](TParameters& p) {
        SetInt(p, QStringLiteral("id_f"), speciality);
        p.ParamByName(QStringLiteral("adname")).SetString(name);
    };
    TStaffSave save = PageSave(kAddAcadDifSql, difs, fill);
    TRowGuard same = SameRowGuard(
        kSameAcadDifSql, fill, QStringLiteral("Такая академическая разница уже есть у этой специальности."), Sender);
    save.Guard = &same;
    int added = 0;
    SelectAdded(save, added);
    GuardedSave(*this, Sender, save);
    ReloadDisciplines();
}

void TForm1::ApplyEditAcadDif(TRgnObject* Sender)
{
    TKVRDBRecordListBox* difs = AcadDifBox();
    if (!difs)
        return;
    const TAcadDifEditWnd& window = DialogOf<TAcadDifEditWnd>(Sender);
    const int speciality = window.SpecialityCombo()->GetValue().toInt();
    const QString name = window.NameEdit()->GetText();
    if (!AcadDifInputPasses(MainConnection, Sender, speciality, name))
        return;
    const int id = window.RecordId;
    TStaffSave save = PageSave(kEditAcadDifSql, difs, [&](TParameters& p) {
        SetInt(p, QStringLiteral("id_f"), speciality);
        p.ParamByName(QStringLiteral("adn")).SetString(name);
        SetInt(p, QStringLiteral("id"), id);
    });
    save.SavedId = [id] { return QVariant(id); };
    GuardedSave(*this, Sender, save);
    ReloadDisciplines();
}

void TForm1::DeleteAcadDif(TRgnObject* /*Sender*/)
{
    TKVRDBRecordListBox* difs = AcadDifBox();
    if (!RowChosen(difs, kChooseAcadDif))
        return;
    // The server refuses it in the delete itself while its tests hold marks, so a mark another desk stores
    // meanwhile is never left without its difference.
    if (DeleteCurrentRow(MainConnection, *difs, QStringLiteral("Удалить текущую позицию?"), kDeleteAcadDifSql,
                         kDifferenceHasMarks))
        ReloadDisciplines();
}

// --- disciplines of a difference ---

void TForm1::ShowAddAcadDifDiscipline(TRgnObject* /*Sender*/)
{
    TKVRDBRecordListBox* difs = AcadDifBox();
    if (!DifferenceChosen())
        return;
    ObjectPtr<TAcadDifDisciplineWnd> window = MakeDialog<TAcadDifDisciplineWnd>();
    window->DifferenceId = RowInt(*difs, QStringLiteral("id"));
    TRgnComboBox& disciplines = *window->DisciplineCombo();
    FillCombo(MainConnection, disciplines, kDisciplinesSql, QStringLiteral("dname"));
    FillCombo(MainConnection, *window->ControlFormCombo(), kControlFormsSql, QStringLiteral("mname"));
    window->OnOk = Handler(*this, &TForm1::ApplyAddAcadDifDiscipline);
    NoteHighestId(MainConnection, window.get(), kHighestDisciplineSql);
    ShowStaffDialog(Screen(), std::move(window), &disciplines);
}

void TForm1::ShowEditAcadDifDiscipline(TRgnObject* /*Sender*/)
{
    TKVRDBRecordListBox* rows = DisciplinesBox();
    if (!DifferenceChosen() || !RowChosen(rows, kChooseAcadDifDiscipline))
        return;
    ObjectPtr<TAcadDifDisciplineWnd> window = MakeDialog<TAcadDifDisciplineWnd>();
    window->RecordId = RowInt(*rows, QStringLiteral("id"));
    TRgnComboBox& disciplines = *window->DisciplineCombo();
    FillCombo(MainConnection, disciplines, kDisciplinesSql, QStringLiteral("dname"));
    FillCombo(MainConnection, *window->ControlFormCombo(), kControlFormsSql, QStringLiteral("mname"));
    TRowGuard guard;
    guard.Sql = kDisciplineRowSql;
    guard.Bind = [id = window->RecordId](TParameters& P) { SetInt(P, QStringLiteral("id"), id); };
    guard.Show = [w = WeakRef<TAcadDifDisciplineWnd>(window.get())](const QVariantList& V, const QList<bool>& Changed) {
        if (TAcadDifDisciplineWnd* window = w.get()) {
            ShowComboValue(*window->DisciplineCombo(), V.value(0), Changed.value(0));
            ShowComboValue(*window->ControlFormCombo(), V.value(1), Changed.value(1));
        }
    };
    guard.Input = [w = WeakRef<TAcadDifDisciplineWnd>(window.get())] {
        const TAcadDifDisciplineWnd* window = w.get();
        return window ? QVariantList{window->DisciplineCombo()->GetValue().toInt(),
                                     window->ControlFormCombo()->GetValue().toInt()}
                      : QVariantList{};
    };
    LoadGuardedRow(MainConnection, window.get(), std::move(guard),
                   {RowInt(*rows, QStringLiteral("id_discipline")), RowInt(*rows, QStringLiteral("id_mark_type"))});
    window->OnOk = Handler(*this, &TForm1::ApplyEditAcadDifDiscipline);
    ShowStaffDialog(Screen(), std::move(window), &disciplines);
}

void TForm1::ApplyAddAcadDifDiscipline(TRgnObject* Sender)
{
    TKVRDBRecordListBox* rows = DisciplinesBox();
    if (!rows)
        return;
    const TAcadDifDisciplineWnd& window = DialogOf<TAcadDifDisciplineWnd>(Sender);
    const int discipline = window.DisciplineCombo()->GetValue().toInt();
    const int controlForm = window.ControlFormCombo()->GetValue().toInt();
    if (!DisciplineInputPasses(MainConnection, Sender, discipline, controlForm))
        return;
    const int difference = window.DifferenceId;
    const auto fill = [difference, discipline, controlForm](TParameters& p) {
        SetInt(p, QStringLiteral("id_ad"), difference);
        SetInt(p, QStringLiteral("id_d"), discipline);
        SetInt(p, QStringLiteral("id_mt"), controlForm);
    };
    TStaffSave save = PageSave(kAddDisciplineSql, rows, fill);
    TRowGuard same = SameRowGuard(kSameDisciplineSql, fill,
                                  QStringLiteral("Эта дисциплина уже есть в академической разнице."), Sender);
    save.Guard = &same;
    int added = 0;
    SelectAdded(save, added);
    GuardedSave(*this, Sender, save);
    ReloadTestsQuietly();
}

void TForm1::ApplyEditAcadDifDiscipline(TRgnObject* Sender)
{
    TKVRDBRecordListBox* rows = DisciplinesBox();
    if (!rows)
        return;
    const TAcadDifDisciplineWnd& window = DialogOf<TAcadDifDisciplineWnd>(Sender);
    const int discipline = window.DisciplineCombo()->GetValue().toInt();
    const int controlForm = window.ControlFormCombo()->GetValue().toInt();
    if (!DisciplineInputPasses(MainConnection, Sender, discipline, controlForm))
        return;
    const int id = window.RecordId;
    TStaffSave save = PageSave(kEditDisciplineSql, rows, [&](TParameters& p) {
        SetInt(p, QStringLiteral("id_d"), discipline);
        SetInt(p, QStringLiteral("id_mt"), controlForm);
        SetInt(p, QStringLiteral("id"), id);
    });
    save.SavedId = [id] { return QVariant(id); };
    GuardedSave(*this, Sender, save);
    ReloadTestsQuietly();
}

void TForm1::DeleteAcadDifDiscipline(TRgnObject* /*Sender*/)
{
    TKVRDBRecordListBox* rows = DisciplinesBox();
    if (!DifferenceChosen() || !RowChosen(rows, kChooseAcadDifDiscipline))
        return;
    if (DeleteCurrentRow(MainConnection, *rows, QStringLiteral("Удалить выбранную дисциплину?"), kDeleteDisciplineSql,
                         kDisciplineHasMarks))
        ReloadTestsQuietly();
}

// --- tests of a discipline ---

void TForm1::ShowAddAcadDifTest(TRgnObject* /*Sender*/)
{
    TKVRDBRecordListBox* rows = DisciplinesBox();
    if (!DisciplineChosen())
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
    if (!window || !rows || !tests || NoTestChosen(MainConnection, *window))
        return;
    const QVariant discipline = RowValue(*rows, QStringLiteral("id"));
    const QVariant test = ChosenTest(*window);
    // A failure leaves the window open and goes on to the standard error box. The server takes a test once
    // per discipline (a second link, from this desk or another, is refused by its key): the link the user
    // asked for is there, and the window closes as after a link.
    int added = 0;
    StoredUnlessRefused(1062, kWhere, kTestLinkedAlready, [&] {
        RunInTransaction(MainConnection, kAddTestSql, [&](TParameters& p) {
            p.ParamByName(QStringLiteral("id_adc")).Value = discipline;
            p.ParamByName(QStringLiteral("id_test")).Value = test;
        }, [&added](TADOConnection& Conn) { added = LastInsertId(Conn); });
    });
    if (added)
        ReloadList(Screen(), tests, QStringLiteral("id"), added);
    else
        ReloadListKeeping(Screen(), tests, QStringLiteral("id"));
    window->Close();
}

void TForm1::DeleteAcadDifTest(TRgnObject* /*Sender*/)
{
    if (TKVRDBRecordListBox* tests = TestsBox(); DisciplineChosen() && RowChosen(tests, kChooseTest))
        DeleteCurrentRow(MainConnection, *tests, QStringLiteral("Удалить тест из списка?"), kDeleteTestSql,
                         kTestLinkHasMarks);
}

// --- students of a difference ---

void TForm1::ShowAcadDifStudents(TRgnObject* /*Sender*/)
{
    TKVRDBRecordListBox* difs = AcadDifBox();
    if (!RowChosen(difs, kChooseAcadDif))
        return;
    ObjectPtr<TAcadDifStudentsWnd> window = MakeDialog<TAcadDifStudentsWnd>(640, 480);
    window->DifferenceId = RowInt(*difs, QStringLiteral("id"));
    window->SpecialityId = RowInt(*difs, QStringLiteral("id_faculty"));
    TRgnLabel& info = *window->InfoLabel();
    info.SetText(RowValue(*difs, QStringLiteral("ADName")).toString());
    TKVRDBRecordListBox& box = *window->StudentList();
    TRgnDBRecordList& list = *box.List();
    list.AddColumn(QStringLiteral("gname"), QStringLiteral("Группа"), 150);
    list.AddColumn(QStringLiteral("sname"), QStringLiteral("ФИО студента"), 500);
    TADOQuery& query = window->NewQuery(MainConnection);
    query.SetSQL(kStudentsOfDifferenceSql);
    SetInt(query.Parameters, QStringLiteral("id_ad"), window->DifferenceId);
    list.SetDataSet(&query);
    query.Open();
    TRgnToolBar& bar = *box.ToolBar();
    bar.GetButton(0)->OnClick = Handler(*this, &TForm1::ShowAddAcadDifStudent);
    bar.GetButton(1)->OnClick = Handler(*this, &TForm1::DeleteAcadDifStudent);
    RepaintBox(box);
    AcadDifStudentsList = &box;
    ShowStaffDialog(Screen(), std::move(window), &info);
}

void TForm1::ShowAddAcadDifStudent(TRgnObject* Sender)
{
    const TAcadDifStudentsWnd* students = StudentsWindowOf(Sender);
    if (!students)
        return;
    ObjectPtr<TAcadDifStudentWnd> window = MakeDialog<TAcadDifStudentWnd>();
    window->DifferenceId = students->DifferenceId;
    TRgnComboBox& groups = *window->GroupCombo();
    FillCombo(MainConnection, groups, kGroupsOfSpecialitySql, QStringLiteral("gname"),
              IntParam(QStringLiteral("id_f"), students->SpecialityId));
    groups.OnChange = Handler(*this, &TForm1::AcadDifGroupChange);
    AcadDifStudentsCombo = window->StudentCombo();
    window->OnOk = Handler(*this, &TForm1::ApplyAddAcadDifStudent);
    NoteHighestId(MainConnection, window.get(), kHighestStudentSql);
    ShowStaffDialog(Screen(), std::move(window), &groups);
}

void TForm1::AcadDifGroupChange(TRgnObject* Sender)
{
    auto* groups = dynamic_cast<TRgnComboBox*>(Sender);
    TRgnComboBox* students = OpenWidget(AcadDifStudentsCombo);
    if (!groups || !students)
        return;
    students->Clear();
    FillCombo(MainConnection, *students, kStudentsOfGroupSql, QStringLiteral("sname"),
              IntParam(QStringLiteral("id_g"), groups->GetValue()));
    // A student chosen in the group before is no choice in this one.
    students->List()->ClearSelection();
    students->Label()->SetText(QString());
    students->List()->ItemsChanged();
    Screen().UpdateObject(students);
}

void TForm1::ApplyAddAcadDifStudent(TRgnObject* Sender)
{
    const TAcadDifStudentWnd& window = DialogOf<TAcadDifStudentWnd>(Sender);
    const TRgnListItem* student = window.StudentCombo()->GetSelectedItem();
    TInputChecks checks(MainConnection);
    checks.Chosen(QStringLiteral("Студент"), student ? student->ID : 0);
    if (checks.Refuse(Sender))
        return;
    const int difference = window.DifferenceId;
    const int account = student->ID;
    const auto fill = [difference, account](TParameters& p) {
        SetInt(p, QStringLiteral("id_ad"), difference);
        SetInt(p, QStringLiteral("id_a"), account);
    };
    TStaffSave save = PageSave(kAddStudentSql, OpenWidget(AcadDifStudentsList), fill);
    TRowGuard same =
        SameRowGuard(kSameStudentSql, fill, QStringLiteral("Этот студент уже есть в академической разнице."), Sender);
    save.Guard = &same;
    int added = 0;
    SelectAdded(save, added);
    GuardedSave(*this, Sender, save);
}

void TForm1::DeleteAcadDifStudent(TRgnObject* Sender)
{
    if (TKVRDBRecordListBox* students = StudentsListOf(Sender); RowChosen(students, kChooseStudent))
        DeleteCurrentRow(MainConnection, *students, QStringLiteral("Удалить текущую позицию?"), kDeleteStudentSql);
}

} // namespace ortelan
