// The staff page "Дисциплины" and the curriculum commands: faculties and specialities, the positions of
// a speciality, their attached files and their linked tests.
#include "AppState.h"
#include "InputChecks.h"
#include "MainForm.h"
#include "StaffForm.h"
#include "TestChoiceWnd.h"
#include "Workspace.h"

#include "engine/DbAccount.h"
#include "engine/kvr_objects.h"
#include "platform/system/Cp1251.h"
#include "platform/data/ADODB.h"
#include "platform/system/Dialogs.h"
#include "toolkit/RgnCtrls.h"
#include "platform/system/SysErrLog.h"
#include "toolkit/ErrorText.h"

#include <QFile>
#include <QFileInfo>

#include <optional>
#include <stdexcept>

namespace ortelan {
namespace {

const QString kPositionsSql = QStringLiteral(R"(
    SELECT dt.id, dt.id_faculty, dt.id_discipline, dt.id_mark_type, f.fname, d.dname, dt.`session`, mt.mname,
        if(dt.project=1, 'к/р', '') as project
    FROM discipline_to dt
    left join faculties f on dt.id_faculty = f.id
    left join disciplines d on dt.id_discipline = d.id
    left join mark_types mt on dt.id_mark_type = mt.id
    WHERE dt.id_faculty=:id_faculty
    ORDER BY f.fname, dt.`session`, d.dname)");
const QString kFilesSql = QStringLiteral(R"(
    SELECT id, attach_name, attach_fname, Round(attach_size/1024, 2) as attach_size, attach_date
    FROM discipline_attach
    WHERE id_discipline_to=:id_discipline_to)");
const QString kPositionTestsSql = QStringLiteral(R"(
    SELECT tt.`id`,tt.`id_discipline_to`,tt.`id_test`,t.`test_name`,t.`test_note`,t.`qcount`,t.`test_time`,
        t.`try_count`, (select Count(*) from test_quests where id_test=t.id and next_release is null) as C
    FROM test_to tt
    left join tests t on tt.id_test = t.id
    WHERE tt.id_discipline_to=:id_discipline_to)");

// What the dialogs offer.
const QString kParentsSql = QStringLiteral(R"(
    SELECT id, fname
    FROM faculties
    where id_parent is null
    order by fname)");
const QString kSpecialitiesSql = QStringLiteral(R"(
    select id, fname
    from faculties
    where not id_parent is null
    order by fname)");
const QString kNewestSpecialitiesSql = QStringLiteral(R"(
    SELECT id, fname
    FROM faculties
    where id_parent is not null
    order by id desc)");
const QString kCopySourcesSql = QStringLiteral(R"(
    select id, fname
    from faculties
    where !isnull(id_parent)
    order by id desc)");
const QString kDisciplinesSql = QStringLiteral(R"(
    select id, dname
    from disciplines
    order by dname)");
const QString kControlFormsSql = QStringLiteral(R"(
    select id, mname
    from mark_types)");
const QString kSourcePositionsSql = QStringLiteral(R"(
    select dt.id, concat('[', `session`, '] ', d.dname) as dname
    from discipline_to dt
    left join disciplines d on dt.id_discipline=d.id
    where id_faculty=:id_fac
    order by `session`, dname)");
const QString kTestsOfPositionSql = QStringLiteral(R"(
    select id, test_name
    from tests
    where id_discipline=:id_discipline
    UNION
    select t.id, test_name
    from test_on_dis td
    left join tests t on td.id_test=t.id
    where td.id_discipline=:id_discipline2)");

// Changes.
const QString kAddFacultySql = QStringLiteral(R"(
    INSERT INTO faculties(fname, id_parent)
    VALUES(:fname, :id_parent))");
const QString kEditFacultySql = QStringLiteral(R"(
    UPDATE faculties
    SET fname=:fname, id_parent=:id_parent
    WHERE id=:id)");
const QString kDeleteFacultySql = QStringLiteral(R"(
    DELETE FROM faculties
    WHERE id=:id)");
const QString kAddPositionSql = QStringLiteral(R"(
    INSERT INTO discipline_to(id_faculty, id_discipline, `session`, project, id_mark_type)
    VALUES(:id_f, :id_d, :ses, :pr, :mt))");
const QString kEditPositionSql = QStringLiteral(R"(
    UPDATE discipline_to
    SET id_faculty = :id_f, id_discipline = :id_d, `session` = :ses, project=:pr, id_mark_type=:mt
    WHERE id = :id)");
const QString kDeletePositionSql = QStringLiteral(R"(
    DELETE FROM discipline_to
    WHERE id=:id)");
const QString kAttachSql = QStringLiteral(R"(
    INSERT INTO discipline_attach(id_discipline_to,attach_name,attach_fname,attach_size,attach_body,attach_date)
    VALUES(:id_discipline_to, :attach_name, :attach_fname, :attach_size, :attach_body, curdate()))");
const QString kCopyAttachmentsSql = QStringLiteral(R"(
    insert into discipline_attach(id_discipline_to, attach_name, attach_fname, attach_size, attach_body,
        attach_date)
    select :dt_dest as id_discipline_to, attach_name, attach_fname, attach_size, attach_body, now()
    from discipline_attach
    where id_discipline_to = :dt_src)");
const QString kSourceFilesCountSql = QStringLiteral(R"(
    select count(*)
    from discipline_attach
    where id_discipline_to = :dt_src)");
const QString kDeleteAttachmentSql = QStringLiteral(R"(
    DELETE FROM discipline_attach
    WHERE id=:id)");
const QString kLinkTestSql = QStringLiteral(R"(
    INSERT INTO test_to(id_discipline_to, id_test)
    VALUES(:id_dis_to, :id_test))");
const QString kUnlinkTestSql = QStringLiteral(R"(
    DELETE FROM test_to
    WHERE id=:id)");

// The rows as the edit windows show them, read again under a lock when the window stores them.
const QString kFacultyRowSql = QStringLiteral(R"(
    select fname, id_parent
    from faculties
    where id=:id
    for update)");
const QString kPositionRowSql = QStringLiteral(R"(
    select id_faculty, id_discipline, `session`, project, id_mark_type
    from discipline_to
    where id=:id
    for update)");
// The row an add window would store, already there (another user added it meanwhile). Read under a lock
// that holds off the same insert from another desk until this one is committed.
const QString kSameFacultySql = QStringLiteral(R"(
    select id
    from faculties
    where fname=:fname and id_parent<=>:id_parent
    limit 1
    for update)");
const QString kSamePositionSql = QStringLiteral(R"(
    select id
    from discipline_to
    where id_faculty=:id_f and id_discipline=:id_d and `session`=:ses and project<=>:pr and id_mark_type=:mt
    limit 1
    for update)");
// The highest ids as an add dialog opens: a row found above them was stored while it was open.
const QString kHighestFacultySql = QStringLiteral(R"(
    select coalesce(max(id), 0)
    from faculties)");
const QString kHighestPositionSql = QStringLiteral(R"(
    select coalesce(max(id), 0)
    from discipline_to)");

const QString kFacultySaveFailed = QStringLiteral("Ошибка при сохранении данных: ");
const QString kWhere = QStringLiteral("TForm1.Curriculum");
// The copy window's OK on a position of the other curriculum that has no files to copy.
const QString kNoFilesToCopy = QStringLiteral("У выбранной дисциплины нет файлов.");
// A position that students have marks on: the marks hold it (the server refuses its delete).
const QString kPositionHasMarks =
    QStringLiteral("Данную позицию учебного плана невозможно удалить, т.к. по ней уже есть оценки студентов.");
// A test the position has already (the server refuses a second link).
const QString kTestLinkedAlready = QStringLiteral("Этот тест уже привязан к дисциплине учебного плана.");

// What a statement needs besides the file itself: the text, the other parameters and the packet's own
// framing. A file that leaves less than this under the server's packet limit is refused before sending.
constexpr qint64 kPacketReserve = 4096;

// Semester 99 marks the rows of an academic difference in the marks list: a position there would be
// taken for one, and its marks written to marks_ad. No course runs longer than this.
constexpr int kLastSemester = 98;

TWorkWnd& Work()
{
    TWorkWnd* wnd = WorkWnd.get();
    if (!wnd)
        throw std::logic_error("the work window is gone");
    return *wnd;
}

// The dataset of a list of the page; throws when the list does not exist.
TDataSet& DataOf(TKVRDBRecordListBox* Box)
{
    TDataSet* data = Box ? Box->List()->GetDataSet() : nullptr;
    if (!data)
        throw std::logic_error("the list is not built");
    return *data;
}

// A field of the current record of a list, as an integer (0 when the list is empty).
int RowInt(TKVRDBRecordListBox* Box, const QString& Field)
{
    return DataOf(Box).FieldByName(Field)->AsInteger();
}

// The query of a record list that the Sender of a record event is or holds.
TDataSet* SenderData(TRgnObject* Sender)
{
    if (auto* list = dynamic_cast<TRgnDBRecordList*>(Sender))
        return list->GetDataSet();
    if (auto* box = dynamic_cast<TKVRDBRecordListBox*>(Sender))
        return box->List()->GetDataSet();
    return nullptr;
}

// Closes the list's query, sets its first parameter to Id (NULL when there is no position: an empty list)
// and opens it again. Under the position it shows already it keeps the selected row by its id (and its
// rows, when they cannot be read). Under another position that cannot be read the list stays closed:
// it shows nothing rather than another position's rows.
void ReopenWith(TRgnScreen& Screen, TKVRDBRecordListBox& Box, const QVariant& Id)
{
    auto* query = dynamic_cast<TADOQuery*>(Box.List()->GetDataSet());
    if (!query)
        return;
    TParameter& position = query->Parameters[0];
    if (query->Active() && !position.IsNull() && ShowsDetailsOf(&Box, Id)) {
        ReloadDetailKeeping(Screen, &Box, QStringLiteral("id"));
        return;
    }
    query->Close();
    Screen.UpdateObject(Box.List());
    if (Id.isValid() && !Id.isNull())
        position.SetInteger(Id.toInt());
    else
        position.Clear();
    query->Open();
    Screen.UpdateObject(Box.List());
}

// Whether a command of Detail (the files or the tests) may go on: a position is chosen (else the user is
// told to choose one) and Detail shows its files or tests. When it does not (its reload failed), it is
// loaded again first; the command goes on only when it then does.
bool PositionDetailInStep(TForm1& Form, TKVRDBRecordListBox* Detail)
{
    TKVRDBRecordListBox* positions = Work().PositionsList.get();
    if (!RowChosen(positions, kChoosePosition) || !Detail)
        return false;
    if (ShowsDetailsOf(Detail, MasterValue(positions, QStringLiteral("id"))))
        return true;
    Form.PositionsListScroll(positions->List());
    return ShowsDetailsOf(Detail, MasterValue(positions, QStringLiteral("id")));
}

bool Confirmed(const QString& Question)
{
    return Dialogs().MessageDlg(Question, TMsgDlgType::mtConfirmation, mbOK | mbCancel) == mrOk;
}

// Asks Question; on OK runs the delete Sql with ":id" = the id of List's selected row in a transaction and
// reloads List keeping its row. A row the server keeps because others still refer to it (1451) is explained with InUse, when
// given: the row stays, and the list is reloaded. Any other failure is rolled back and goes on to the
// standard exception box, the list not reloaded.
void ConfirmedDelete(TForm1& Form, const QString& Question, const QString& Sql, TKVRDBRecordListBox* List,
                     const QString& InUse = {})
{
    if (!Confirmed(Question))
        return;
    const int id = RowInt(List, QStringLiteral("id"));
    StoredUnlessRefused(1451, kWhere, InUse, [&] {
        RunTransaction(Form.MainConnection, [&](TADOConnection& C) {
            TADOCommand cmd(&C);
            cmd.SetCommandText(Sql);
            cmd.Parameters.ParamByName(QStringLiteral("id")).SetInteger(id);
            cmd.Execute();
        });
    });
    ReloadListKeeping(Form.Screen(), List, QStringLiteral("id"));
}

// Repaints a control of an open dialog whose value was just put in.
void Repaint(TRgnObject& Control)
{
    if (TRgnScreen* screen = Control.GetScreen())
        screen->UpdateObject(&Control);
}

// --- faculties and specialities -------------------------------------------------------------------------

// A faculty or speciality window, with the row it edits (0: it adds one) kept for its OK.
class TFacultyWnd : public TKVRWindow {
public:
    int RowId = 0;

protected:
    using TKVRWindow::TKVRWindow;
};

// The window of a faculty or speciality: its name and the faculty it belongs to.
ObjectPtr<TFacultyWnd> MakeFacultyWindow(TForm1& Form, const QString& Caption)
{
    ObjectPtr<TFacultyWnd> made = Make<TFacultyWnd>(540, 260, 8, 8, wkModal);
    made->SetCaption(Caption);
    made->SetColor(0xFF404040);
    TRgnScrollBox& content = *made->Content();

    auto addLabel = [&](const QString& Text, int Top) -> TRgnLabel& {
        TRgnLabel& label = content.Add<TRgnLabel>(220, 24);
        label.SetLeft(8);
        label.SetTop(Top);
        label.Font().SetSize(11);
        label.SetText(Text);
        return label;
    };
    TRgnLabel& nameLabel = addLabel(QStringLiteral("Наименование элемента:"), 16);
    const int inputLeft = nameLabel.GetRight() + 8;
    const int inputWidth = content.Width() - nameLabel.GetRight() - 24;
    TRgnEdit& name = content.Add<TRgnEdit>(inputWidth, 28);
    name.SetLeft(inputLeft);
    name.SetTop(nameLabel.Top());
    name.Font().SetSize(11);
    name.SetName(QStringLiteral("FName"));
    TRgnLabel& parentLabel = addLabel(QStringLiteral("Входит в группу:"), nameLabel.GetBottom() + 16);
    TRgnComboBox& parent = content.Add<TRgnComboBox>(inputWidth, 28);
    parent.SetLeft(inputLeft);
    parent.SetTop(parentLabel.Top());
    parent.Font().SetSize(11);
    parent.SetName(QStringLiteral("IDParent"));
    FillCombo(Form.MainConnection, parent, kParentsSql, QStringLiteral("fname"));
    return made;
}

void ShowFacultyWindow(TForm1& Form, ObjectPtr<TFacultyWnd> Made)
{
    TFacultyWnd& wnd = *Made;
    for (TRgnObject* input : {wnd.FindObject(QStringLiteral("FName")), wnd.FindObject(QStringLiteral("IDParent"))})
        input->Paint();
    wnd.Content()->Paint();
    wnd.Paint();
    ShowStaffDialog(Form.Screen(), std::move(Made));
}

// The save of an edit: the parameters of Save and the id of the row the window was opened for as ":id";
// the list selects that row afterwards, wherever it went.
TStaffSave EditOfRow(TStaffSave Save, int Id)
{
    Save.Fill = [fill = std::move(Save.Fill), Id](TParameters& P) {
        fill(P);
        P.ParamByName(QStringLiteral("id")).SetInteger(Id);
    };
    Save.SavedId = [Id] { return QVariant(Id); };
    return Save;
}

// The parent parameter of a faculty window's choice: no choice (0) makes a faculty (NULL), a choice a
// speciality under it.
QVariant ParentOf(int Value)
{
    return Value >= 1 ? QVariant(Value) : QVariant();
}

// The faculty or speciality of a faculty window as a save: the name is required and must fit its
// column; no parent chosen makes a faculty (NULL), a chosen one a speciality under it. Empty when the
// input is refused (the user has been told, the window stays open).
std::optional<TStaffSave> FacultySave(TForm1& Form, TRgnObject* Sender, const QString& Sql)
{
    auto* wnd = dynamic_cast<TKVRWindow*>(Sender);
    auto* name = wnd ? dynamic_cast<TRgnEdit*>(wnd->FindObject(QStringLiteral("FName"))) : nullptr;
    auto* parent = wnd ? dynamic_cast<TRgnComboBox*>(wnd->FindObject(QStringLiteral("IDParent"))) : nullptr;
    if (!name || !parent)
        throw std::logic_error("not a faculty window");
    const QString text = name->GetText();
    const QString field = QStringLiteral("Наименование элемента");
    TInputChecks checks(Form.MainConnection);
    checks.Required(field, text).FitsColumn(field, text, QStringLiteral("faculties"), QStringLiteral("fname"));
    if (checks.Refuse(Sender))
        return std::nullopt;
    const QVariant value = ParentOf(parent->GetValue().toInt());
    TStaffSave save;
    save.Sql = Sql;
    save.Fill = [text, value](TParameters& P) {
        P.ParamByName(QStringLiteral("fname")).SetString(text);
        TParameter& id = P.ParamByName(QStringLiteral("id_parent"));
        id.DataType = ftInteger;
        id.Value = value;
    };
    save.List = Work().FacultiesList.get();
    save.Where = kWhere;
    save.FailureText = kFacultySaveFailed;
    return save;
}

// --- positions ------------------------------------------------------------------------------------------

// A position window, with the position it edits (0: it adds one) kept for its OK.
class TPositionWnd : public TKVRDisOnSesWnd {
public:
    int RowId = 0;

protected:
    using TKVRDisOnSesWnd::TKVRDisOnSesWnd;
};

// The position window with its three combos filled.
ObjectPtr<TPositionWnd> MakePositionWindow(TForm1& Form)
{
    ObjectPtr<TPositionWnd> made = Make<TPositionWnd>(500, 280, 8, 8, wkModal);
    FillCombo(Form.MainConnection, *made->SpecialityCombo(), kSpecialitiesSql, QStringLiteral("fname"));
    FillCombo(Form.MainConnection, *made->DisciplineCombo(), kDisciplinesSql, QStringLiteral("dname"));
    FillCombo(Form.MainConnection, *made->ControlFormCombo(), kControlFormsSql, QStringLiteral("mname"));
    return made;
}

void ShowPositionWindow(TForm1& Form, ObjectPtr<TPositionWnd> Made)
{
    Made->Paint();
    TPositionWnd& wnd = *Made;
    ShowStaffDialog(Form.Screen(), std::move(Made), wnd.SpecialityCombo());
}

// The position of a position window as a save in a transaction: speciality, discipline and control
// form chosen, the semester a whole number. Empty when the input is refused (the user has been told, the
// window stays open).
std::optional<TStaffSave> PositionSave(TForm1& Form, TRgnObject* Sender, const QString& Sql)
{
    auto* wnd = dynamic_cast<TKVRDisOnSesWnd*>(Sender);
    if (!wnd)
        throw std::logic_error("not a position window");
    const int speciality = wnd->SpecialityCombo()->GetValue().toInt();
    const int discipline = wnd->DisciplineCombo()->GetValue().toInt();
    const int controlForm = wnd->ControlFormCombo()->GetValue().toInt();
    const QString semester = wnd->SemesterEdit()->GetText();
    const bool project = wnd->ProjectCheckBox()->Checked();
    TInputChecks checks(Form.MainConnection);
    checks.Chosen(QStringLiteral("Специальность"), speciality)
        .Chosen(QStringLiteral("Дисциплина"), discipline)
        .Chosen(QStringLiteral("Форма контроля"), controlForm)
        .Required(QStringLiteral("Семестр"), semester)
        .WholeNumber(QStringLiteral("Семестр"), semester, 1, kLastSemester);
    if (checks.Refuse(Sender))
        return std::nullopt;
    TStaffSave save;
    save.Sql = Sql;
    save.Fill = [=](TParameters& P) {
        P.ParamByName(QStringLiteral("id_f")).SetInteger(speciality);
        P.ParamByName(QStringLiteral("id_d")).SetInteger(discipline);
        P.ParamByName(QStringLiteral("mt")).SetInteger(controlForm);
        P.ParamByName(QStringLiteral("ses")).SetString(QString::number(*WholeNumberOf(semester)));
        TParameter& pr = P.ParamByName(QStringLiteral("pr"));
        pr.DataType = ftInteger;
        if (project)
            pr.SetInteger(1);
        else
            pr.Clear();
    };
    save.List = Work().PositionsList.get();
    save.Where = kWhere;
    return save;
}

// The copy window, with the position it copies into (the one selected when it opened) kept for its OK.
class TCopyWnd : public TKVRCopyAttachWnd {
public:
    int PositionId = 0;

protected:
    using TKVRCopyAttachWnd::TKVRCopyAttachWnd;
};

// The copy window that holds Sender (its speciality combo), else the one kept in CopyAttachWnd.
TKVRCopyAttachWnd* CopyWindowOf(TRgnObject* Sender)
{
    if (auto* wnd = dynamic_cast<TKVRCopyAttachWnd*>(Sender))
        return wnd;
    if (auto* wnd = Sender ? dynamic_cast<TKVRCopyAttachWnd*>(Sender->GetParentWindow()) : nullptr)
        return wnd;
    return dynamic_cast<TKVRCopyAttachWnd*>(CopyAttachWnd.get());
}

// The largest statement the server takes in one packet.
qint64 ServerPacketLimit(TADOConnection& Conn)
{
    TADOQuery query(&Conn);
    query.SetSQL(QStringLiteral(R"(SELECT @@max_allowed_packet)"));
    query.Open();
    return query.Fields(0)->AsLargeInt();
}

} // namespace

// --- the page -------------------------------------------------------------------------------------------

void BuildCurriculumPage(TForm1& Form, TWorkWnd& Wnd, TRgnPagePanel& Page, int PW, int PH)
{
    TListRecipe positions(Wnd, PW - 8, PH / 2, 4, 4);
    positions.StandardButtons()
        .Retarget(0, {}, QStringLiteral("Добавить дисциплину"), Handler(Form, &TForm1::ShowAddPosition))
        .Retarget(1, {}, QStringLiteral("Изменить текущую дисциплину"), Handler(Form, &TForm1::ShowEditPosition))
        .Retarget(2, {}, QStringLiteral("Удалить текущую дисциплину"), Handler(Form, &TForm1::DeletePosition));
    positions.Bind(Form.MainConnection, kPositionsSql, {QStringLiteral("id_faculty")},
                   {{"dname", "Дисциплина", 480}, {"session", "Сессия", 60}, {"mname", "Оценка", 60},
                    {"project", "К/р", 30}});
    TRgnDBRecordList& positionRows = *positions.Box().List();
    positionRows.OnRecordScroll = Handler(Form, &TForm1::PositionsListScroll);
    positionRows.OnRecordClick = Handler(Form, &TForm1::PositionsListClick);
    positionRows.OnRecordDblClick = Handler(Form, &TForm1::PositionsListDblClick);
    positionRows.OnCurrentChange = Handler(Form, &TForm1::PositionsListScroll);
    TKVRDBRecordListBox& positionsBox = positions.Finish(Page);
    Wnd.PositionsList = &positionsBox;

    // The speciality selector after the buttons.
    TRgnToolBar& bar = *positionsBox.ToolBar();
    ObjectPtr<TRgnComboBox> made = Make<TRgnComboBox>(480, bar.Height() - 8);
    made->SetTop(4);
    made->SetLeft(bar.GetButton(bar.ButtonCount() - 1)->GetRight() + 16);
    made->Font().SetSize(11);
    made->SetName(QStringLiteral("cbFaculties"));
    made->SetShowRefresh(true);
    made->OnRefresh = Handler(Form, &TForm1::FacultiesComboRefresh);
    TRgnComboBox& combo = *made;
    Wnd.FacultiesCombo = &combo;
    bar.AddObject(std::move(made));
    Form.ReloadFacultiesCombo();
    combo.OnChange = Handler(Form, &TForm1::FacultiesComboChange);
    if (combo.List()->Count() > 0)
        combo.SetItemIndex(0);
    RepaintBox(positionsBox);

    const int lowerTop = positionsBox.GetBottom() + 8;
    const int lowerHeight = PH - positionsBox.GetBottom() - 12;
    TListRecipe files(Wnd, PW / 2 - 8, lowerHeight, 4, lowerTop);
    files.StandardButtons()
        .Retarget(0, {}, QStringLiteral("Добавить файл"), Handler(Form, &TForm1::AttachFile))
        .Retarget(1, QStringLiteral("Btn/open_file.png"), QStringLiteral("Загрузить файлы из другого учебного плана"),
                  Handler(Form, &TForm1::ShowCopyAttachments))
        .Retarget(2, {}, QStringLiteral("Удалить файл"), Handler(Form, &TForm1::DeleteAttachment));
    files.Bind(Form.MainConnection, kFilesSql, {QStringLiteral("id_discipline_to")},
               {{"attach_fname", "Имя файла", 250}, {"attach_size", "Размер (КБ)", 80},
                {"attach_date", "Дата изменения", 120}});
    files.Box().List()->OnRecordDblClick = Handler(Form, &TForm1::DownloadAttachment);
    TKVRDBRecordListBox& filesBox = files.Finish(Page);
    Wnd.FilesList = &filesBox;

    TListRecipe tests(Wnd, PW / 2 - 8, lowerHeight, filesBox.GetRight() + 8, lowerTop);
    tests.StandardButtons()
        .Delete(TKVRDBRecordListBox::btnEdit)
        .Retarget(0, {}, QStringLiteral("Добавить тест"), Handler(Form, &TForm1::ShowAddPositionTest))
        .Retarget(1, {}, QStringLiteral("Убрать тест"), Handler(Form, &TForm1::DeletePositionTest));
    tests.Bind(Form.MainConnection, kPositionTestsSql, {QStringLiteral("id_discipline_to")},
               {{"test_name", "Название теста", 280}, {"C", "Всего вопр.", 100}, {"qcount", "Вопр. на вариант", 120},
                {"test_time", "Время тестирования", 140}});
    Wnd.PositionTestsList = &tests.Finish(Page);
    // Built after the positions: they show the files and tests of the position drawn selected from now on.
    FollowMaster(positionsBox, Handler(Form, &TForm1::PositionsListScroll));
}

// --- faculties and specialities -------------------------------------------------------------------------

void TForm1::ShowAddFaculty(TRgnObject* /*Sender*/)
{
    ObjectPtr<TFacultyWnd> wnd = MakeFacultyWindow(*this, QStringLiteral("Добавление специальности/направления"));
    wnd->OnOk = [this](TRgnObject* Sender) { ApplyAddFaculty(Sender); };
    NoteHighestId(MainConnection, wnd.get(), kHighestFacultySql);
    ShowFacultyWindow(*this, std::move(wnd));
}

void TForm1::ShowEditFaculty(TRgnObject* /*Sender*/)
{
    if (!RowChosen(Work().FacultiesList.get(), kChooseFaculty))
        return;
    TDataSet& row = DataOf(Work().FacultiesList.get());
    ObjectPtr<TFacultyWnd> wnd = MakeFacultyWindow(*this, QStringLiteral("Изменение специальности/направления"));
    wnd->RowId = row.FieldByName(QStringLiteral("id"))->AsInteger();
    TRowGuard guard;
    guard.Sql = kFacultyRowSql;
    guard.Bind = [id = wnd->RowId](TParameters& P) { SetInt(P, QStringLiteral("id"), id); };
    guard.Show = [w = WeakRef<TFacultyWnd>(wnd.get())](const QVariantList& V, const QList<bool>& Changed) {
        if (auto* name = Changed.value(0) ? DialogControl<TRgnEdit>(w.get(), QStringLiteral("FName")) : nullptr) {
            name->SetText(V.value(0).toString());
            Repaint(*name);
        }
        // A faculty's parent is NULL, which selects nothing.
        auto* parent = Changed.value(1) ? DialogControl<TRgnComboBox>(w.get(), QStringLiteral("IDParent")) : nullptr;
        if (parent) {
            parent->SetValue(V.value(1).toInt());
            Repaint(*parent);
        }
    };
    guard.Input = [w = WeakRef<TFacultyWnd>(wnd.get())] {
        return QVariantList{DialogText(w.get(), QStringLiteral("FName")),
                            ParentOf(DialogComboValue(w.get(), QStringLiteral("IDParent")))};
    };
    LoadGuardedRow(MainConnection, wnd.get(), std::move(guard),
                   {row.FieldByName(QStringLiteral("fname"))->Value(),
                    row.FieldByName(QStringLiteral("id_parent"))->Value()});
    wnd->OnOk = [this](TRgnObject* Sender) { ApplyEditFaculty(Sender); };
    ShowFacultyWindow(*this, std::move(wnd));
}

void TForm1::ApplyAddFaculty(TRgnObject* Sender)
{
    std::optional<TStaffSave> save = FacultySave(*this, Sender, kAddFacultySql);
    if (!save)
        return;
    const bool speciality = DialogComboValue(Sender, QStringLiteral("IDParent")) >= 1;
    TRowGuard same = SameRowGuard(kSameFacultySql, save->Fill,
                                  speciality ? QStringLiteral("Такая специальность уже есть на этом факультете.")
                                             : QStringLiteral("Такой факультет уже есть."),
                                  Sender);
    save->Guard = &same;
    int added = 0;
    save->Added = [&added](int Id) { added = Id; };
    save->SavedId = [&added]() { return added ? QVariant(added) : QVariant(); };
    GuardedSave(*this, Sender, *save);
}

void TForm1::ApplyEditFaculty(TRgnObject* Sender)
{
    const auto* wnd = dynamic_cast<const TFacultyWnd*>(Sender);
    std::optional<TStaffSave> save = FacultySave(*this, Sender, kEditFacultySql);
    if (!save || !wnd)
        return;
    GuardedSave(*this, Sender, EditOfRow(std::move(*save), wnd->RowId));
}

void TForm1::DeleteFaculty(TRgnObject* /*Sender*/)
{
    if (!RowChosen(Work().FacultiesList.get(), kChooseFaculty)
        || !Confirmed(QStringLiteral("Удалить выбранный элемент?")))
        return;
    TKVRDBRecordListBox* list = Work().FacultiesList.get();
    const int id = RowInt(list, QStringLiteral("id"));
    try {
        // A refused statement leaves nothing in the transaction: its rollback stores what a commit would.
        RunTransaction(MainConnection, [&](TADOConnection& C) {
            TADOCommand cmd(&C);
            cmd.SetCommandText(kDeleteFacultySql);
            cmd.Parameters.ParamByName(QStringLiteral("id")).SetInteger(id);
            cmd.Execute();
        });
    } catch (const std::exception& e) {
        int native = 0;
        if (!MainConnection.Errors().empty())
            native = MainConnection.Errors().front().NativeError;
        else if (const auto* db = dynamic_cast<const EDatabaseError*>(&e))
            native = db->NativeError();
        if (native == 1451)
            Dialogs().ShowMessage(QStringLiteral("Данный элемент невозможно удалить, т.к. он используется. Замените "
                                                 "данную специальность в группах и повторите попытку."));
        else
            ShowErrorMessage(QStringLiteral("Ошибка при удалении элемента [%1]: %2")
                                      .arg(native)
                                      .arg(UserErrorText(e, QStringLiteral("TForm1.DeleteFaculty"))));
    }
    ReloadListKeeping(Screen(), list, QStringLiteral("id"));
}

// --- the speciality combo and the position lists ---------------------------------------------------------

void TForm1::FacultiesComboRefresh(TRgnObject* /*Sender*/)
{
    ReloadFacultiesCombo();
    // The chosen speciality may be gone or renamed, and the combo then shows another one: the positions
    // must be those of the one shown.
    TWorkWnd* wnd = WorkWnd.get();
    TRgnComboBox* combo = wnd ? wnd->FacultiesCombo.get() : nullptr;
    TKVRDBRecordListBox* positions = wnd ? wnd->PositionsList.get() : nullptr;
    auto* query = positions ? dynamic_cast<TADOQuery*>(positions->List()->GetDataSet()) : nullptr;
    if (!combo || !query)
        return;
    const TParameter& listed = query->Parameters.ParamByName(QStringLiteral("id_faculty"));
    if (listed.IsNull() || listed.Value.toInt() != combo->GetValue().toInt())
        FacultiesComboChange(combo);
}

void TForm1::ReloadFacultiesCombo()
{
    TWorkWnd* wnd = WorkWnd.get();
    TRgnComboBox* combo = wnd ? wnd->FacultiesCombo.get() : nullptr;
    if (!combo)
        return;
    const QString selected = combo->GetSelectedText();
    TADOQuery query(&MainConnection);
    query.SetSQL(kNewestSpecialitiesSql);
    combo->LoadFromDataSet(query, QStringLiteral("id"), QStringLiteral("fname"));
    combo->SelectText(selected);
    // With no speciality left the label would go on naming the one that was removed.
    if (combo->List()->Count() == 0)
        combo->Label()->SetText(QString());
    Screen().UpdateObject(combo);
}

void TForm1::FacultiesComboChange(TRgnObject* Sender)
{
    TWorkWnd& wnd = Work();
    auto* combo = dynamic_cast<TRgnComboBox*>(Sender);
    if (!combo)
        combo = wnd.FacultiesCombo.get();
    TKVRDBRecordListBox* positions = wnd.PositionsList.get();
    auto* query = positions ? dynamic_cast<TADOQuery*>(positions->List()->GetDataSet()) : nullptr;
    if (!combo || !query)
        return;
    // The files and tests follow the position the list then draws selected, once it is open.
    positions->List()->Holding([&] {
        query->Close();
        query->Parameters.ParamByName(QStringLiteral("id_faculty")).SetInteger(combo->GetValue().toInt());
        query->Open();
    });
    Screen().UpdateObject(positions->List());
}

void TForm1::PositionsListClick(TRgnObject* Sender, int /*RecNo*/)
{
    PositionsListScroll(Sender);
}

void TForm1::PositionsListScroll(TRgnObject* Sender)
{
    TWorkWnd& wnd = Work();
    TDataSet* positions = SenderData(Sender);
    TKVRDBRecordListBox* files = wnd.FilesList.get();
    if (!positions || !files)
        return;
    // No position (an empty or closed list): the lists below are empty.
    const QVariant id = positions->IsEmpty() ? QVariant() : positions->FieldByName(QStringLiteral("id"))->Value();
    ReopenWith(Screen(), *files, id);
    // Missing on the student's page.
    if (TKVRDBRecordListBox* tests = wnd.PositionTestsList.get()) {
        try {
            ReopenWith(Screen(), *tests, id);
        } catch (...) {
        }
    }
}

void TForm1::PositionsListDblClick(TRgnObject* Sender, int /*RecNo*/)
{
    ShowEditPosition(Sender);
}

// --- positions ------------------------------------------------------------------------------------------

void TForm1::ShowAddPosition(TRgnObject* /*Sender*/)
{
    ObjectPtr<TPositionWnd> wnd = MakePositionWindow(*this);
    try {
        TKVRDBRecordListBox* positions = Work().PositionsList.get();
        auto* chosen = positions ? dynamic_cast<TRgnComboBox*>(positions->FindObject(QStringLiteral("cbFaculties")))
                                 : nullptr;
        if (chosen)
            wnd->SpecialityCombo()->SetValue(chosen->GetValue());
    } catch (...) {
    }
    wnd->OnOk = [this](TRgnObject* Sender) { ApplyAddPosition(Sender); };
    NoteHighestId(MainConnection, wnd.get(), kHighestPositionSql);
    ShowPositionWindow(*this, std::move(wnd));
}

void TForm1::ShowEditPosition(TRgnObject* /*Sender*/)
{
    if (!RowChosen(Work().PositionsList.get(), kChoosePosition))
        return;
    TDataSet& row = DataOf(Work().PositionsList.get());
    ObjectPtr<TPositionWnd> wnd = MakePositionWindow(*this);
    wnd->RowId = row.FieldByName(QStringLiteral("id"))->AsInteger();
    TRowGuard guard;
    guard.Sql = kPositionRowSql;
    guard.Bind = [id = wnd->RowId](TParameters& P) { SetInt(P, QStringLiteral("id"), id); };
    guard.Show = [w = WeakRef<TPositionWnd>(wnd.get())](const QVariantList& V, const QList<bool>& Changed) {
        TPositionWnd* position = w.get();
        if (!position)
            return;
        TRgnComboBox* combos[] = {position->SpecialityCombo(), position->DisciplineCombo(), nullptr, nullptr,
                                  position->ControlFormCombo()};
        for (int i : {0, 1, 4})
            if (Changed.value(i)) {
                combos[i]->SetValue(V.value(i).toInt());
                Repaint(*combos[i]);
            }
        if (Changed.value(2)) {
            position->SemesterEdit()->SetText(V.value(2).toString());
            Repaint(*position->SemesterEdit());
        }
        if (Changed.value(3)) {
            position->ProjectCheckBox()->SetChecked(V.value(3).toInt() == 1);
            Repaint(*position->ProjectCheckBox());
        }
    };
    guard.Input = [w = WeakRef<TPositionWnd>(wnd.get())] {
        const TPositionWnd* position = w.get();
        if (!position)
            return QVariantList{};
        return QVariantList{position->SpecialityCombo()->GetValue().toInt(),
                            position->DisciplineCombo()->GetValue().toInt(),
                            position->SemesterEdit()->GetText().trimmed().toInt(),
                            position->ProjectCheckBox()->Checked() ? QVariant(1) : QVariant(),
                            position->ControlFormCombo()->GetValue().toInt()};
    };
    // The list shows the course project as a text: "к/р" is the flag 1.
    const QVariant listedProject =
        row.FieldByName(QStringLiteral("project"))->AsString().isEmpty() ? QVariant() : QVariant(1);
    LoadGuardedRow(MainConnection, wnd.get(), std::move(guard),
                   {row.FieldByName(QStringLiteral("id_faculty"))->Value(),
                    row.FieldByName(QStringLiteral("id_discipline"))->Value(),
                    row.FieldByName(QStringLiteral("session"))->Value(), listedProject,
                    row.FieldByName(QStringLiteral("id_mark_type"))->Value()});
    wnd->OnOk = [this](TRgnObject* Sender) { EditPositionOk(Sender); };
    ShowPositionWindow(*this, std::move(wnd));
}

void TForm1::ApplyAddPosition(TRgnObject* Sender)
{
    std::optional<TStaffSave> save = PositionSave(*this, Sender, kAddPositionSql);
    if (!save)
        return;
    TRowGuard same =
        SameRowGuard(kSamePositionSql, save->Fill, QStringLiteral("Такая позиция уже есть в учебном плане."), Sender);
    save->Guard = &same;
    int added = 0;
    save->Added = [&added](int Id) { added = Id; };
    save->SavedId = [&added]() { return added ? QVariant(added) : QVariant(); };
    GuardedSave(*this, Sender, *save);
}

void TForm1::EditPositionOk(TRgnObject* Sender)
{
    ApplyEditPosition(Sender);
}

void TForm1::ApplyEditPosition(TRgnObject* Sender)
{
    const auto* wnd = dynamic_cast<const TPositionWnd*>(Sender);
    std::optional<TStaffSave> save = PositionSave(*this, Sender, kEditPositionSql);
    if (!save || !wnd)
        return;
    GuardedSave(*this, Sender, EditOfRow(std::move(*save), wnd->RowId));
}

void TForm1::DeletePosition(TRgnObject* /*Sender*/)
{
    if (!RowChosen(Work().PositionsList.get(), kChoosePosition))
        return;
    // A position that holds marks is refused by the server in the delete itself, so a mark another desk
    // stores meanwhile is never left without its position.
    ConfirmedDelete(*this, QStringLiteral("Удалить текущую позицию?"),
                    kDeletePositionSql, Work().PositionsList.get(), kPositionHasMarks);
}

// --- attachments ----------------------------------------------------------------------------------------

void TForm1::AttachFile(TRgnObject* /*Sender*/)
{
    TWorkWnd& wnd = Work();
    if (!PositionDetailInStep(*this, wnd.FilesList.get()))
        return;
    const QString path = Dialogs().OpenFileName(QStringLiteral("Открыть"), {});
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        AppendSysErrLog(QStringLiteral("AttachFile"), path + QStringLiteral(": ") + file.errorString());
        throw std::runtime_error(QStringLiteral("Невозможно открыть файл \"%1\".").arg(path).toStdString());
    }
    // The file goes to the server in one statement, which the server refuses above its packet limit;
    // better to say so before reading and sending it all.
    const qint64 size = file.size();
    const qint64 limit = ServerPacketLimit(MainConnection);
    if (size > limit - kPacketReserve) {
        Dialogs().ShowMessage(QStringLiteral("Файл \"%1\" слишком велик (%2 КБ): сервер принимает файлы не более "
                                             "%3 КБ. Файл не загружен.")
                                  .arg(QFileInfo(path).fileName())
                                  .arg((size + 1023) / 1024)
                                  .arg(std::max<qint64>(0, limit - kPacketReserve) / 1024));
        return;
    }
    const QByteArray body = file.readAll();
    if (body.size() != size) {
        AppendSysErrLog(QStringLiteral("AttachFile"), path + QStringLiteral(": ") + file.errorString());
        throw std::runtime_error(QStringLiteral("Ошибка чтения файла \"%1\".").arg(path).toStdString());
    }
    file.close();

    // The file and its id read back are one transaction: the id belongs to the session of the insert.
    const int position = RowInt(wnd.PositionsList.get(), QStringLiteral("id"));
    int added = 0;
    RunTransaction(MainConnection, [&](TADOConnection& C) {
        TADOCommand cmd(&C);
        cmd.SetCommandText(kAttachSql);
        cmd.Parameters.ParamByName(QStringLiteral("id_discipline_to")).SetInteger(position);
        cmd.Parameters.ParamByName(QStringLiteral("attach_name")).SetString(QStringLiteral(""));
        cmd.Parameters.ParamByName(QStringLiteral("attach_fname")).SetString(LimitToCp1251(QFileInfo(path).fileName()));
        cmd.Parameters.ParamByName(QStringLiteral("attach_size")).SetInteger(body.size());
        cmd.Parameters.ParamByName(QStringLiteral("attach_body")).SetBinary(body);
        cmd.Execute();
        added = LastInsertId(C);
    });
    ReloadList(Screen(), wnd.FilesList.get(), QStringLiteral("id"), added);
}

void TForm1::ShowCopyAttachments(TRgnObject* /*Sender*/)
{
    if (!PositionDetailInStep(*this, Work().FilesList.get()))
        return;
    ObjectPtr<TCopyWnd> made = Make<TCopyWnd>(500, 240, 8, 8, wkModal);
    TCopyWnd& wnd = *made;
    wnd.PositionId = RowInt(Work().PositionsList.get(), QStringLiteral("id"));
    CopyAttachWnd = &wnd;
    TRgnComboBox& specialities = *wnd.SpecialityCombo();
    FillCombo(MainConnection, specialities, kCopySourcesSql, QStringLiteral("fname"));
    specialities.OnChange = [this](TRgnObject* Sender) { LoadSourcePositions(Sender); };
    wnd.OnOk = [this](TRgnObject* Sender) { ApplyCopyAttachments(Sender); };
    wnd.Paint();
    ShowStaffDialog(Screen(), std::move(made), &specialities);
}

void TForm1::LoadSourcePositions(TRgnObject* Sender)
{
    auto* combo = dynamic_cast<TRgnComboBox*>(Sender);
    TKVRCopyAttachWnd* wnd = CopyWindowOf(Sender);
    if (!combo || !wnd)
        return;
    TADOQuery query(&MainConnection);
    query.SetSQL(kSourcePositionsSql);
    query.Parameters.ParamByName(QStringLiteral("id_fac")).SetInteger(combo->GetValue().toInt());
    query.Open();
    TRgnComboBox& positions = *wnd->DisciplineCombo();
    positions.Clear();
    for (; !query.Eof(); query.Next())
        positions.List()->AddItem(query.FieldByName(QStringLiteral("id"))->AsInteger(),
                                  query.FieldByName(QStringLiteral("dname"))->AsString());
    // No position of the other curriculum is chosen yet: the one chosen before belonged to the last one.
    positions.List()->ClearSelection();
    positions.Label()->SetText(QString());
    Screen().UpdateObject(&positions);
}

void TForm1::ApplyCopyAttachments(TRgnObject* Sender)
{
    auto* wnd = dynamic_cast<TCopyWnd*>(CopyWindowOf(Sender));
    if (!wnd)
        throw std::logic_error("the copy window is gone");
    if (!ItemChosen(wnd->DisciplineCombo(), kChoosePosition)) {
        KeepDialogOpen(Sender);
        return;
    }
    TWorkWnd& work = Work();
    const int source = wnd->DisciplineCombo()->GetValue().toInt();
    // The source's files are counted in the copy's own transaction: none found means none copied.
    int sourceFiles = -1;
    TStaffSave save;
    save.Sql = kCopyAttachmentsSql;
    save.Fill = [destination = wnd->PositionId, source](TParameters& P) {
        P.ParamByName(QStringLiteral("dt_dest")).SetInteger(destination);
        P.ParamByName(QStringLiteral("dt_src")).SetInteger(source);
    };
    save.AfterExecute = [source, &sourceFiles](TADOConnection& Conn) {
        TADOQuery count(&Conn);
        count.SetSQL(kSourceFilesCountSql);
        SetInt(count.Parameters, QStringLiteral("dt_src"), source);
        count.Open();
        sourceFiles = count.Fields(0)->AsInteger();
    };
    save.List = work.FilesList.get();
    save.Where = kWhere;
    if (GuardedSave(*this, Sender, save) && sourceFiles == 0) {
        Dialogs().ShowMessage(kNoFilesToCopy);
        KeepDialogOpen(Sender);
    }
}

void TForm1::DeleteAttachment(TRgnObject* /*Sender*/)
{
    if (!PositionDetailInStep(*this, Work().FilesList.get()) || !RowChosen(Work().FilesList.get(), kChooseFile))
        return;
    ConfirmedDelete(*this, QStringLiteral("Удалить выбранный файл?"),
                    kDeleteAttachmentSql, Work().FilesList.get());
}

// --- linked tests ---------------------------------------------------------------------------------------

void TForm1::ShowAddPositionTest(TRgnObject* /*Sender*/)
{
    if (!PositionDetailInStep(*this, Work().PositionTestsList.get()))
        return;
    const int discipline = RowInt(Work().PositionsList.get(), QStringLiteral("id_discipline"));
    TADOQuery tests(&MainConnection);
    tests.SetSQL(kTestsOfPositionSql);
    tests.Parameters.ParamByName(QStringLiteral("id_discipline")).SetInteger(discipline);
    tests.Parameters.ParamByName(QStringLiteral("id_discipline2")).SetInteger(discipline);
    ShowTestChoice(Screen(), tests, [this](TRgnObject* Sender) { ApplyAddPositionTest(Sender); });
}

void TForm1::ApplyAddPositionTest(TRgnObject* Sender)
{
    TKVRAddTestWnd* wnd = TestChoiceOf(Sender);
    if (!wnd || NoTestChosen(MainConnection, *wnd))
        return;
    TWorkWnd& work = Work();
    int added = 0;
    const int position = RowInt(work.PositionsList.get(), QStringLiteral("id"));
    const int test = ChosenTest(*wnd);
    // The server takes a test once per position (a second link, from this desk or another, is refused
    // by its key): the link the user asked for is there, and the window closes as after a link.
    StoredUnlessRefused(1062, kWhere, kTestLinkedAlready, [&] {
        RunTransaction(MainConnection, [&](TADOConnection& C) {
            TADOCommand cmd(&C);
            cmd.SetCommandText(kLinkTestSql);
            cmd.Parameters.ParamByName(QStringLiteral("id_dis_to")).SetInteger(position);
            cmd.Parameters.ParamByName(QStringLiteral("id_test")).SetInteger(test);
            cmd.Execute();
            added = LastInsertId(C);
        });
    });
    if (added)
        ReloadList(Screen(), work.PositionTestsList.get(), QStringLiteral("id"), added);
    else
        ReloadListKeeping(Screen(), work.PositionTestsList.get(), QStringLiteral("id"));
    wnd->Close();
    Screen().Render(false);
    Screen().Present();
}

void TForm1::DeletePositionTest(TRgnObject* /*Sender*/)
{
    if (!PositionDetailInStep(*this, Work().PositionTestsList.get())
        || !RowChosen(Work().PositionTestsList.get(), kChooseTest))
        return;
    ConfirmedDelete(*this, QStringLiteral("Удалить тест из списка?"),
                    kUnlinkTestSql, Work().PositionTestsList.get());
}

} // namespace ortelan
