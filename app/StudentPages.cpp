// The student's pages: position lists, attachment download and starting a test.
#include "AppState.h"
#include "MainConfig.h"
#include "MainForm.h"
#include "StaffForm.h"
#include "TestRun.h"
#include "Workspace.h"

#include "engine/kvr_objects.h"
#include "foundation/GDIP_Ext.h"
#include "platform/data/ADODB.h"
#include "platform/system/Dialogs.h"
#include "platform/system/IniFile.h"
#include "platform/system/SysErrLog.h"
#include "toolkit/RgnCtrls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <exception>
#include <stdexcept>

namespace ortelan {
namespace {

const QString kPositionsSql = QStringLiteral(R"(
    SELECT dt.id, dt.id_faculty, dt.id_discipline, fname, dname, `session`, mt.mname as mname, dt.project as project,
        case when mt.is_num=0 and m.mark is not null and m.mark > 2 then 'зачтено' else m.mark end as mark
    FROM discipline_to dt
    left join faculties f on dt.id_faculty = f.id
    left join disciplines d on dt.id_discipline = d.id
    left join mark_types mt on id_mark_type = mt.id
    left join groups g ON dt.id_faculty = g.id_faculty
    left join group_struct gs ON g.id = gs.id_group
    left join marks m ON dt.id = m.id_discipline_to and m.id_account=gs.id_account
    where gs.id_account=:user_id1 and dt.session<ses_num(:user_id2))");
const QString kFilesSql = QStringLiteral(R"(
    SELECT id, attach_name, attach_fname, Round(attach_size/1024, 2) as attach_size, attach_date
    FROM discipline_attach
    WHERE id_discipline_to=:id_discipline_to)");
const QString kSessionPositionsSql = QStringLiteral(R"(
    select dt.id, d.dname, mt.mname, dt.project as project,
        case when mt.is_num=0 and m.mark is not null and m.mark > 2 then 'зачтено' else m.mark end as mark
    from discipline_to dt
    left join disciplines d ON dt.id_discipline = d.id
    left join mark_types mt ON dt.id_mark_type = mt.id
    left join groups g ON dt.id_faculty = g.id_faculty
    left join group_struct gs ON g.id = gs.id_group
    left join marks m ON dt.id = m.id_discipline_to and m.id_account=gs.id_account
    where gs.id_account=:user_id1 and dt.session=ses_num(:user_id2))");
const QString kSessionFilesSql = QStringLiteral(R"(
    SELECT id, attach_name, attach_fname, Round(attach_size/1024, 2) as a_size, attach_date
    FROM discipline_attach
    WHERE id_discipline_to=:id_discipline_to)");
const QString kTestsSql = QStringLiteral(R"(
    SELECT tt.id, tt.id_discipline_to, tt.id_test, t.test_name, t.test_note, t.qcount, t.test_time, t.try_count,
        (select Count(*) from test_quests tq where tq.id_test=t.id and tq.next_release is null) as C
    FROM test_to tt
    left join tests t on tt.id_test = t.id
    WHERE tt.id_discipline_to=:id_discipline_to)");
const QString kDebtPositionsSql = QStringLiteral(R"(
    select dt.id, dt.`session`, d.dname, mt.mname, dt.project as project
    from discipline_to dt
    left join disciplines d ON dt.id_discipline = d.id
    left join mark_types mt ON dt.id_mark_type = mt.id
    left join groups g ON dt.id_faculty = g.id_faculty
    left join group_struct gs ON g.id = gs.id_group
    left join marks m ON dt.id = m.id_discipline_to and m.id_account=gs.id_account
    where gs.id_account=:user_id1 and dt.session<ses_num(:user_id2) and m.mark is null)");
const QString kAcadDifSql = QStringLiteral(R"(
    select adc.id id_adc, dname, mname, mad.mark,
        case when mt.is_num=0 and mad.mark is not null and mad.mark > 2 then 'зачтено' else mad.mark end as str_mark
    from acad_dif_content adc
    LEFT JOIN acad_dif_to adt ON adc.id_acad_dif=adt.id_acad_dif
    LEFT JOIN disciplines d ON adc.id_discipline = d.id
    LEFT JOIN mark_types mt ON adc.id_mark_type = mt.id
    LEFT JOIN test_to_ad ttad ON adc.id = ttad.id_acad_dif_content
    LEFT JOIN marks_ad mad ON mad.id_test_to_ad = ttad.id AND adt.id_account = mad.id_account
    where adt.id_account = :user_id)");
const QString kAcadDifTestsSql = QStringLiteral(R"(
    SELECT ttad.id, ttad.id_acad_dif_content as id_adc, ttad.id_test, t.test_name, t.test_note, t.qcount, t.test_time,
        t.try_count, (select Count(*) from test_quests tq where tq.id_test=t.id and tq.next_release is null) as C
    FROM test_to_ad ttad
    left join tests t on ttad.id_test = t.id
    WHERE ttad.id_acad_dif_content=:id_adc)");

const QString kDebtNote = QStringLiteral(
    "Просьба по всем возникающим вопросам касательно оценок обращаться в ЮЛК в рабочее время по тел.");

// A record-list box's own tool-bar colours, which most of the student's lists keep.
constexpr ARGB kBoxBarColor = 0xFF404040;
constexpr ARGB kBoxBarBorder = 0xFFFFFFFF;

const std::vector<TListColumn> kFilesColumns = {{"attach_fname", "Имя файла (двойной клик для загрузки)", 320},
                                                {"a_size", "Размер (КБ)", 80},
                                                {"attach_date", "Дата изменения", 120}};
const std::vector<TListColumn> kTestsColumns = {
    {"test_name", "Название теста", 280}, {"qcount", "Вопр. на вариант", 120}, {"test_time", "Время тестирования", 140}};

struct TStudentList {
    QRect Bounds;
    bool RecipeBarColours = false;
    const QString& Sql;
    QStringList UserParams;  // set to UserId
    QString DetailParam;     // an integer, NULL until a position is chosen
    std::vector<TListColumn> Columns;
};

// A list of the student's pages: no tool-bar button, bound to its own query; Wire assigns its events.
TKVRDBRecordListBox& AddStudentList(TForm1& Form, TWorkWnd& Wnd, TRgnContainer& Page, const TStudentList& L,
                                    const std::function<void(TRgnDBRecordList&)>& Wire)
{
    TListRecipe recipe(Wnd, L.Bounds.width(), L.Bounds.height(), L.Bounds.left(), L.Bounds.top());
    if (!L.RecipeBarColours) {
        recipe.Box().ToolBar()->SetColor(kBoxBarColor);
        recipe.Box().ToolBar()->SetBorderColor(kBoxBarBorder);
    }
    QStringList ints = L.UserParams;
    if (!L.DetailParam.isEmpty())
        ints << L.DetailParam;
    TADOQuery& query = recipe.Bind(Form.MainConnection, L.Sql, ints, L.Columns);
    for (const QString& name : L.UserParams)
        query.Parameters.ParamByName(name).SetInteger(UserId);
    Wire(*recipe.Box().List());
    return recipe.Finish(Page);
}

// The files list and the tests list side by side below a positions list.
void AddDetailLists(TForm1& Form, TWorkWnd& Wnd, TRgnPagePanel& Page, int PW, int PH, int PositionsBottom,
                    WeakRef<TKVRDBRecordListBox>& Files, WeakRef<TKVRDBRecordListBox>& Tests,
                    void (TForm1::*Start)(TRgnObject*, int))
{
    const int w = PW / 2 - 8;
    const int h = PH - PositionsBottom - 12;
    const int top = PositionsBottom + 8;
    TKVRDBRecordListBox& files = AddStudentList(
        Form, Wnd, Page, {QRect(4, top, w, h), true, kSessionFilesSql, {}, "id_discipline_to", kFilesColumns},
        [&](TRgnDBRecordList& l) { l.OnRecordDblClick = Handler(Form, &TForm1::DownloadAttachment); });
    Files = &files;
    Tests = &AddStudentList(
        Form, Wnd, Page, {QRect(files.GetRight() + 8, top, w, h), true, kTestsSql, {}, "id_discipline_to", kTestsColumns},
        [&](TRgnDBRecordList& l) { l.OnRecordDblClick = Handler(Form, Start); });
}

TDataSet* DataOf(TRgnObject* Sender)
{
    auto* list = dynamic_cast<TRgnDBRecordList*>(Sender);
    return list ? list->GetDataSet() : nullptr;
}

TADOQuery* QueryOf(const WeakRef<TKVRDBRecordListBox>& Box)
{
    TKVRDBRecordListBox* b = Box.get();
    return b ? dynamic_cast<TADOQuery*>(b->List()->GetDataSet()) : nullptr;
}

// The "Загрузка данных..." veil over a whole page while its detail lists reload.
WeakRef<TRgnInfoWnd> ShowPageOverlay(TRgnContainer& Page)
{
    ObjectPtr<TRgnInfoWnd> overlay = Make<TRgnInfoWnd>(Page.Width(), Page.Height(), 1, 1, wkNormal);
    overlay->SetLeft(0);
    overlay->SetTop(0);
    overlay->SetColor(SetAlpha(0xFFFFFFFF, 128));
    TRgnLabel& label = *overlay->GetLabel();
    label.SetWidth(240);
    label.SetHeight(60);
    label.SetLeft((overlay->Width() - 240) / 2);
    label.SetTop((overlay->Height() - 60) / 2);
    label.SetColor(SetAlpha(0xFFE0E0E0, 176));
    label.SetBorderColor(SetAlpha(0xFF404040, 176));
    label.SetBorderWidth(1.6f);
    label.SetRoundX(8);
    label.SetRoundY(8);
    overlay->SetText(QStringLiteral("Загрузка данных..."));
    WeakRef<TRgnInfoWnd> ref(overlay.get());
    Page.AddObject(ObjectPtr<TRgnObject>(std::move(overlay)));
    if (TRgnScreen* screen = Page.GetScreen())
        screen->UpdateObject(ref.get());
    return ref;
}

// Closes the detail query, points its one parameter at the Sender's current position and opens it. A
// lost connection is put to the user by the connection's own way back (the main form's prompts).
void ReopenDetail(TADOQuery& Detail, TDataSet& Positions)
{
    Detail.Close();
    if (!Positions.Active())
        Positions.Open();
    Detail.Parameters[0].Value =
        Positions.IsEmpty() ? QVariant() : Positions.FieldByName(QStringLiteral("id"))->Value();
    Detail.Open();
}


// Runs Load; a lost connection that the user gave up on ends it quietly (the prompts have said it all
// and the next click tries again), any other failure goes on to the error box.
template <class F>
void QuietWhenGivenUp(F&& Load)
{
    try {
        Load();
    } catch (const EDatabaseError& e) {
        if (!e.ReconnectRefused())
            throw;
    }
}

enum class TGuard { FormBusy, SenderBusy };

// The files and tests of the position chosen in Sender, under the page's overlay. The overlay goes and
// the guard is released whatever happens; a failure of the files list then reaches the error box.
void ReloadPositionDetails(TForm1& Form, TRgnObject* Sender, const WeakRef<TKVRDBRecordListBox>& Files,
                           const WeakRef<TKVRDBRecordListBox>& Tests, TGuard Guard)
{
    auto* list = dynamic_cast<TRgnDBRecordList*>(Sender);
    TRgnContainer* box = list ? list->ParentContainer() : nullptr;
    TRgnContainer* page = box ? box->ParentContainer() : nullptr;
    if (!page)
        return;
    if (Guard == TGuard::FormBusy) {
        if (Form.FBusy)
            return;
        Form.FBusy = true;
    } else {
        list->SetBusy();
    }

    struct Cleanup {
        TForm1& form;
        TGuard guard;
        WeakRef<TRgnDBRecordList> sender;
        WeakRef<TRgnInfoWnd> overlay;
        ~Cleanup()
        {
            try {
                if (TRgnInfoWnd* o = overlay.get())
                    o->Close();
                if (TRgnDBRecordList* s = sender.get())
                    form.Screen().UpdateObject(s);
            } catch (...) {
                // The page shows what it showed; the guard must still go.
            }
            if (guard == TGuard::FormBusy)
                form.FBusy = false;
            else if (TRgnDBRecordList* s = sender.get())
                s->ClearBusy();
        }
    } cleanup{Form, Guard, WeakRef<TRgnDBRecordList>(list), {}};
    cleanup.overlay = ShowPageOverlay(*page);

    // Both lists are tried; the first failure other than a reconnection the user gave up on reaches the
    // error box.
    const WeakRef<TRgnDBRecordList> positionsList(list);
    std::exception_ptr failure;
    // Keys pressed while the details load move the list's selection, but their clicks find the guard:
    // the details are loaded again until they belong to the position the list selects (a few rounds at
    // most, so that a held key cannot keep the overlay up for ever).
    for (int round = 0; round < 8 && !failure; ++round) {
        TRgnDBRecordList* l = positionsList.get();
        TDataSet* positions = l ? l->GetDataSet() : nullptr;
        if (!positions)
            return;
        const int loadedFor = l->GetSelectedRecNo();
        if (loadedFor > 0 && loadedFor != positions->RecNo())
            positions->SetRecNo(loadedFor);
        for (const WeakRef<TKVRDBRecordListBox>* detail : {&Files, &Tests}) {
            try {
                if (TADOQuery* query = QueryOf(*detail))
                    QuietWhenGivenUp([&] { ReopenDetail(*query, *positions); });
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        // Pending paint and input are handled now; a click on a position list meanwhile finds the guard.
        QCoreApplication::processEvents();
        l = positionsList.get();
        if (!l || l->GetSelectedRecNo() == loadedFor)
            break;
    }
    if (failure)
        std::rethrow_exception(failure);
}

// The files and tests of the position Sender draws selected, without the veil: a position list opened
// (the first show, a refresh) or left empty. A reconnection the user gave up on leaves the lists closed,
// empty rather than another position's; any other failure of the files list reaches the error box.
void FollowPositionQuietly(TForm1& Form, TRgnObject* Sender, const WeakRef<TKVRDBRecordListBox>& Files,
                           const WeakRef<TKVRDBRecordListBox>& Tests)
{
    TDataSet* positions = DataOf(Sender);
    if (!positions)
        return;
    std::exception_ptr failure;
    for (const WeakRef<TKVRDBRecordListBox>* detail : {&Files, &Tests}) {
        try {
            if (TADOQuery* query = QueryOf(*detail)) {
                if (!positions->Active()) {
                    query->Close();
                    continue;
                }
                QuietWhenGivenUp([&] { ReopenDetail(*query, *positions); });
            }
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        if (TKVRDBRecordListBox* box = detail->get())
            Form.Screen().UpdateObject(box->List());
    }
    if (failure)
        std::rethrow_exception(failure);
}

// The last part of a stored file name, as a name to offer in the user's folder: never a folder, "."
// or "..".
QString OfferedFileName(const QString& Stored)
{
    QString name = Stored;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

// Where a download is offered by default: the user's download folder, made when it is missing; else the
// documents folder; else home. Never the program's own folder.
QString DownloadFolder()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty() && QDir().mkpath(downloads))
        return downloads;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

// Why File could not be written to Path, as a sentence for the user; the system's own words go to the
// error log.
QString FileWriteFailure(const QFileDevice& File, const QString& Path)
{
    AppendSysErrLog(QStringLiteral("TForm1.DownloadAttachment"), Path + QStringLiteral(": ") + File.errorString());
    const QFileInfo target(Path);
    const QFileInfo folder(target.absolutePath());
    const QString file = QDir::toNativeSeparators(target.absoluteFilePath());
    const QString where = QDir::toNativeSeparators(folder.absoluteFilePath());
    if (!folder.exists())
        return QStringLiteral("Папка «%1» не найдена.").arg(where);
    if (!folder.isDir())
        return QStringLiteral("«%1» не является папкой.").arg(where);
    if (target.isDir())
        return QStringLiteral("«%1» - это папка, а не файл.").arg(file);
    if (target.exists() && !target.isWritable())
        return QStringLiteral("Файл «%1» защищён от записи.").arg(file);
    if (!folder.isWritable())
        return QStringLiteral("Нет прав на запись в папку «%1».").arg(where);
    if (File.error() == QFileDevice::WriteError || File.error() == QFileDevice::ResourceError)
        return QStringLiteral("Не удалось записать файл «%1»: возможно, на диске нет места.").arg(file);
    return QStringLiteral("Не удалось записать файл «%1».").arg(file);
}

enum class TStartKind { Session, Debt, AcadDif };

// True when the link being started already has a mark: the position of a current-term test, the test
// link of an academic-difference one. An empty mark that staff left does not count.
bool LinkHasMark(TADOConnection& Conn, TStartKind Kind, int LinkId)
{
    TADOQuery query(&Conn);
    query.SetSQL(Kind == TStartKind::AcadDif ? QStringLiteral(R"(
        select mark
        from marks_ad
        where id_account=:id_account and id_test_to_ad=:id_link and mark is not null)")
                                             : QStringLiteral(R"(
        select mark
        from marks
        where id_account=:id_account and id_discipline_to=:id_link and mark is not null)"));
    query.Parameters.ParamByName(QStringLiteral("id_account")).SetInteger(UserId);
    query.Parameters.ParamByName(QStringLiteral("id_link")).SetInteger(LinkId);
    query.Open();
    return !query.IsEmpty();
}

void StartTest(TForm1& Form, TRgnObject* Sender, TStartKind Kind)
{
    TDataSet* row = DataOf(Sender);
    if (!row || row->IsEmpty())
        return;
    WeakRef<TRgnObject> sender(Sender);
    const auto field = [row](const char* Name) { return row->FieldByName(QString::fromLatin1(Name))->AsInteger(); };
    if (Kind == TStartKind::AcadDif) {
        CurPositionId = -1;
        CurPositionTestId = -1;
        CurAcadDifDisciplineId = field("id_adc");
        CurAcadDifTestId = field("id");
    } else {
        CurPositionId = field("id_discipline_to");
        CurPositionTestId = field("id");
        CurAcadDifDisciplineId = -1;
        CurAcadDifTestId = -1;
    }
    const int testId = field("id_test");

    TADOConnection& conn = Form.MainConnection;
    if (!CheckConnection(conn, true))
        return;
    // A finished attempt whose storing is not known yet is looked for first: the checks below then act on
    // what the database holds (its mark, its attempt). A debt position that got its mark so is told as
    // any other.
    const bool settled = Form.UnknownFinishCount() > 0;
    if (!Form.SettleBeforeStep())
        return;
    if (Kind == TStartKind::Session && !CheckSessionAccess(conn, UserId)) {
        Dialogs().MessageDlg(QStringLiteral("Тестирование не доступно согласно учебному календарю."),
                             TMsgDlgType::mtWarning, mbOK);
        return;
    }
    if ((Kind != TStartKind::Debt || settled)
        && LinkHasMark(conn, Kind, Kind == TStartKind::AcadDif ? CurAcadDifTestId : CurPositionId)) {
        Dialogs().MessageDlg(QStringLiteral("У Вас уже есть оценка по данному предмету.\rДля пересдачи обратитесь в ЮЛК."),
                             TMsgDlgType::mtWarning, mbOK);
        return;
    }
    // The client allows three attempts, whatever the test's own count.
    const int tryNum = NextTryNum(conn, testId, UserId);
    if (tryNum > 3) {
        Dialogs().MessageDlg(AllTriesUsedText(), TMsgDlgType::mtError, mbOK);
        return;
    }
    if (Dialogs().MessageDlg(QStringLiteral("Начать тестирование?\nПопытка №") + QString::number(tryNum)
                                 + QStringLiteral(" из 3.\nПотребуется некоторое время для загрузки теста..."),
                             TMsgDlgType::mtConfirmation, mbOK | mbCancel)
        != mrOk)
        return;

    OpenTestRun(Form, testId, tryNum);
    if (TRgnObject* s = sender.get())
        Form.Screen().UpdateObject(s);
}

} // namespace

// --- the pages ------------------------------------------------------------------------------------------

void BuildStudentDisciplinesPage(TForm1& Form, TWorkWnd& Wnd, TRgnPagePanel& Page, int PW, int PH)
{
    TKVRDBRecordListBox& positions = AddStudentList(
        Form, Wnd, Page,
        {QRect(4, 4, PW - 8, PH / 2),
         true,
         kPositionsSql,
         {"user_id1", "user_id2"},
         {},
         {{"session", "Сессия", 60},
          {"dname", "Дисциплина", 420},
          {"mname", "Вид оценки", 60},
          {"project", "К/р", 30},
          {"mark", "Оценка", 60}}},
        [&](TRgnDBRecordList& l) {
            l.OnRecordClick = Handler(Form, &TForm1::PositionsListClick);
            l.OnCurrentChange = Handler(Form, &TForm1::PositionsListScroll);
        });
    Wnd.PositionsList = &positions;
    Wnd.FilesList = &AddStudentList(Form, Wnd, Page,
                                    {QRect(4, positions.GetBottom() + 8, PW - 8, PH - positions.GetBottom() - 12),
                                     false,
                                     kFilesSql,
                                     {},
                                     "id_discipline_to",
                                     {{"attach_fname", "Имя файла (двойной клик для загрузки)", 320},
                                      {"attach_size", "Размер (КБ)", 80},
                                      {"attach_date", "Дата изменения", 120}}},
                                    [&](TRgnDBRecordList& l) {
                                        l.OnRecordDblClick = Handler(Form, &TForm1::DownloadAttachment);
                                    });
    FollowMaster(positions, Handler(Form, &TForm1::PositionsListScroll));
}

void BuildSessionPage(TForm1& Form, TWorkWnd& Wnd, TRgnPagePanel& Page, int PW, int PH)
{
    TKVRDBRecordListBox& positions = AddStudentList(
        Form, Wnd, Page,
        {QRect(4, 4, PW - 8, PH / 2),
         false,
         kSessionPositionsSql,
         {"user_id1", "user_id2"},
         {},
         {{"dname", "Дисциплина", 420}, {"mname", "Вид оценки", 80}, {"project", "К/р", 30}, {"mark", "Оценка", 60}}},
        [&](TRgnDBRecordList& l) {
            l.OnRecordClick = Handler(Form, &TForm1::SessionPositionsListClick);
            l.OnRecordScroll = Handler(Form, &TForm1::SessionPositionsListScroll);
        });
    Wnd.SessionPositionsList = &positions;
    AddDetailLists(Form, Wnd, Page, PW, PH, positions.GetBottom(), Wnd.SessionFilesList, Wnd.SessionTestsList,
                   &TForm1::StartSessionTest);
    FollowMaster(positions, [&Form](TRgnObject* Sender) {
        if (TWorkWnd* wnd = WorkWnd.get())
            FollowPositionQuietly(Form, Sender, wnd->SessionFilesList, wnd->SessionTestsList);
    });
}

void BuildDebtPage(TForm1& Form, TWorkWnd& Wnd, TRgnPagePanel& Page, int PW, int PH)
{
    ObjectPtr<TRgnLabel> note = Make<TRgnLabel>(PW - 8, 16);
    note->SetLeft(4);
    note->SetTop(4);
    note->Font().SetSize(11);
    note->Font().SetColor(0x000080); // dark red
    note->SetAutoHeight(true);
    const QString phone = MainIni ? ReadCentrePhone(*MainIni) : kDefaultCentrePhone;
    note->SetText(kDebtNote + QLatin1Char(' ') + phone + QLatin1Char('.'));
    const int noteBottom = note->GetBottom();
    Page.AddObject(std::move(note));

    TKVRDBRecordListBox& positions = AddStudentList(
        Form, Wnd, Page,
        {QRect(4, noteBottom + 4, PW - 8, (PH - noteBottom) / 2),
         false,
         kDebtPositionsSql,
         {"user_id1", "user_id2"},
         {},
         {{"session", "Сессия", 50}, {"dname", "Дисциплина", 420}, {"mname", "Вид оценки", 80}, {"project", "К/р", 30}}},
        [&](TRgnDBRecordList& l) {
            l.OnRecordClick = Handler(Form, &TForm1::DebtPositionsListClick);
            l.OnRecordScroll = Handler(Form, &TForm1::DebtPositionsListScroll);
        });
    Wnd.DebtPositionsList = &positions;
    AddDetailLists(Form, Wnd, Page, PW, PH, positions.GetBottom(), Wnd.DebtFilesList, Wnd.DebtTestsList,
                   &TForm1::StartDebtTest);
    FollowMaster(positions, [&Form](TRgnObject* Sender) {
        if (TWorkWnd* wnd = WorkWnd.get())
            FollowPositionQuietly(Form, Sender, wnd->DebtFilesList, wnd->DebtTestsList);
    });
}

void BuildStudentAcadDifPage(TForm1& Form, TWorkWnd& Wnd, TRgnPagePanel& Page, int PW, int PH)
{
    TKVRDBRecordListBox& disciplines = AddStudentList(
        Form, Wnd, Page,
        {QRect(4, 4, PW - 8, PH / 2),
         false,
         kAcadDifSql,
         {"user_id"},
         {},
         {{"dname", "Дисциплина", 420}, {"mname", "Вид оценки", 80}, {"str_mark", "Оценка", 60}}},
        [&](TRgnDBRecordList& l) { l.OnRecordClick = Handler(Form, &TForm1::StudentAcadDifListClick); });
    Wnd.AcadDifList = &disciplines;
    Wnd.AcadDifTestsList = &AddStudentList(
        Form, Wnd, Page,
        {QRect(4, disciplines.GetBottom() + 8, PW - 8, PH - disciplines.GetBottom() - 12), false, kAcadDifTestsSql,
         {}, "id_adc", kTestsColumns},
        [&](TRgnDBRecordList& l) { l.OnRecordDblClick = Handler(Form, &TForm1::StartAcadDifTest); });
    FollowMaster(disciplines, [&Form](TRgnObject* Sender) {
        Form.StudentAcadDifListClick(Sender, 0);
        if (TKVRDBRecordListBox* tests = WorkWnd ? WorkWnd->AcadDifTestsList.get() : nullptr)
            Form.Screen().UpdateObject(tests->List());
    });
}

// --- the handlers ---------------------------------------------------------------------------------------

void TForm1::SessionPositionsListClick(TRgnObject* Sender, int)
{
    if (TWorkWnd* wnd = WorkWnd.get())
        ReloadPositionDetails(*this, Sender, wnd->SessionFilesList, wnd->SessionTestsList, TGuard::FormBusy);
}

void TForm1::SessionPositionsListScroll(TRgnObject* Sender)
{
    if (TWorkWnd* wnd = WorkWnd.get())
        ReloadPositionDetails(*this, Sender, wnd->SessionFilesList, wnd->SessionTestsList, TGuard::SenderBusy);
}

void TForm1::DebtPositionsListClick(TRgnObject* Sender, int)
{
    if (TWorkWnd* wnd = WorkWnd.get())
        ReloadPositionDetails(*this, Sender, wnd->DebtFilesList, wnd->DebtTestsList, TGuard::FormBusy);
}

void TForm1::DebtPositionsListScroll(TRgnObject* Sender)
{
    if (TWorkWnd* wnd = WorkWnd.get())
        ReloadPositionDetails(*this, Sender, wnd->DebtFilesList, wnd->DebtTestsList, TGuard::SenderBusy);
}

void TForm1::StudentAcadDifListClick(TRgnObject* Sender, int)
{
    TWorkWnd* wnd = WorkWnd.get();
    TADOQuery* tests = wnd ? QueryOf(wnd->AcadDifTestsList) : nullptr;
    TDataSet* disciplines = DataOf(Sender);
    if (!tests || !disciplines)
        return;
    if (!disciplines->Active()) {
        tests->Close();
        return;
    }
    // A failure other than a reconnection the user gave up on reaches the error box: the list must not
    // stay empty without a word.
    QuietWhenGivenUp([&] {
        tests->Close();
        tests->Parameters[0].Value =
            disciplines->IsEmpty() ? QVariant() : disciplines->FieldByName(QStringLiteral("id_adc"))->Value();
        tests->Open();
    });
}

void TForm1::DownloadAttachment(TRgnObject* Sender, int)
{
    TDataSet* row = DataOf(Sender);
    if (!row || row->IsEmpty())
        return;
    const int id = row->FieldByName(QStringLiteral("id"))->AsInteger();
    const QString offered = OfferedFileName(row->FieldByName(QStringLiteral("attach_fname"))->AsString());

    if (Dialogs().MessageDlg(QStringLiteral("Загрузить выбранный файл?"), TMsgDlgType::mtConfirmation, mbOK | mbCancel)
        != mrOk)
        return;
    // The dialog opens in the download folder with the bare name offered.
    const QString fileName =
        Dialogs().SaveFileName(QStringLiteral("Сохранить файл"), {}, DownloadFolder() + QLatin1Char('/') + offered);
    if (fileName.isEmpty())
        return;

    WeakRef<TRgnInfoWnd> info = ShowProgressWindow(Screen(), 280, 80, QStringLiteral("Выполняется сохранение файла..."));
    TADOQuery query(&MainConnection);
    query.SetSQL(QStringLiteral(R"(
        select attach_body
        from discipline_attach
        where id=:id)"));
    query.Parameters.ParamByName(QStringLiteral("id")).SetInteger(id);
    if (CheckConnection(MainConnection, true)) {
        try {
            query.Open();
            // A file deleted meanwhile must not leave an empty file behind.
            if (query.IsEmpty())
                throw std::runtime_error("Файл не найден в базе данных.");
            const QByteArray body = query.FieldByName(QStringLiteral("attach_body"))->AsBytes();
            // Written aside and renamed: a failure leaves no partial file under the chosen name.
            QSaveFile file(fileName);
            if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit())
                throw std::runtime_error(FileWriteFailure(file, fileName).toStdString());
        } catch (const std::exception& e) {
            Dialogs().MessageDlg(QStringLiteral("Ошибка при сохранении файла. Операция прервана.\n\rТекст ошибки:\r")
                                     + ErrorTextOf(e),
                                 TMsgDlgType::mtError, mbOK);
        }
    }
    if (TRgnInfoWnd* w = info.get())
        w->Close();
}

void TForm1::StartSessionTest(TRgnObject* Sender, int)
{
    StartTest(*this, Sender, TStartKind::Session);
}

void TForm1::StartDebtTest(TRgnObject* Sender, int)
{
    StartTest(*this, Sender, TStartKind::Debt);
}

void TForm1::StartAcadDifTest(TRgnObject* Sender, int)
{
    StartTest(*this, Sender, TStartKind::AcadDif);
}

} // namespace ortelan
