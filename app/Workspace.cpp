/*
 * Builds the work window for the signed-in role. PagesOfRole picks the pages for a role code, and
 * BuildRoleWorkspace adds each one as a tab and hands its panel to that page's builder. The
 * faculties and students builders here make each list through TListRecipe: the constructor creates
 * the box, the tool-bar calls adjust its buttons, Bind gives it a query owned by the window plus
 * its columns, and Finish opens the query, repaints the box and gives it to the page. The finished
 * boxes and the group combo are stored in TWorkWnd fields, where the form's handlers find them
 * later. The students page sets the marks query's parameters to the student shown first.
 */
#include "Workspace.h"

#include "AppState.h"
#include "MainForm.h"

#include "engine/kvr_objects.h"
#include "foundation/GDIP_Ext.h"
#include "toolkit/RgnCtrls.h"

namespace ortelan {
namespace {

// The role codes; comparisons are exact.
const QString kAdm = QStringLiteral("ADM");
const QString kMet = QStringLiteral("MET");
const QString kDir = QStringLiteral("KVRDIR");
const QString kBuh = QStringLiteral("BUH");
const QString kCon = QStringLiteral("CON");
const QString kStu = QStringLiteral("STU");

// A self-join supplies each row's parent name as pname. The left join keeps top-level rows, which
// have no parent, with pname NULL.
const QString kFacultiesSql = QStringLiteral(R"(SELECT f1.*, f2.fname as pname
FROM faculties f1
left join faculties f2 on f1.id_parent=f2.id)");

// Full_Name with CONCAT_WS: a student without a middle name (NULL) is still named "Орлов Игорь", where
// Concat would give NULL.
const QString kStudentsSql = QStringLiteral(R"(SELECT AI.ID, AI.id_account, AI.last_name, AI.first_name, AI.middle_name,
  CONCAT_WS(' ', AI.last_name, AI.first_name, AI.middle_name) as Full_Name, AI.email, AI.phones, AI.home_address,
  AI.contract, AI.id_dealership, AL.aname, GS.id_group,
  CASE WHEN AL.is_active = 0 THEN 'нет' WHEN AL.is_active = 1 THEN 'есть' END as is_active_str, AL.is_active,
  AL.lock_cause, '' as E
FROM accounts_info AI
LEFT JOIN accounts_list AL ON AI.id_account = AL.ID
INNER JOIN group_struct gs ON gs.id_account=al.id
WHERE AL.id_priv=4 and gs.id_group=:id_group
ORDER BY AI.last_name, AI.first_name, AI.middle_name)");

// Two halves joined by union all. The first half gives the student's regular assignments, found
// through the faculty of the student's group. The second gives the academic-difference contents,
// with a fixed 99 as nses and 'АР' as the session, so they sort after every session numbered below
// 99. PCnt is the highest try number logged for the test. For a mark type with is_num = 0,
// str_mark shows 'зачтено' when the mark exceeds 2 and the raw mark otherwise. Each half names the
// account through its own parameter.
const QString kStudentMarksSql = QStringLiteral(R"(select dt.id, dt.session as nses, dt.session, d.dname, mt.mname, dt.project as project,
  tt.id_test,
  (select Max(try_num) from log_test_passing ltp where ltp.id_test=tt.id_test and ltp.id_account=gs.id_account) as PCnt,
  m.mark, case when mt.is_num=0 and m.mark is not null and m.mark > 2 then 'зачтено' else m.mark end as str_mark
from discipline_to dt
left join test_to tt ON tt.id_discipline_to = dt.id
left join disciplines d ON dt.id_discipline = d.id
left join mark_types mt ON dt.id_mark_type = mt.id
left join groups g ON dt.id_faculty = g.id_faculty
left join group_struct gs ON g.id = gs.id_group
left join marks m ON dt.id = m.id_discipline_to and m.id_account=gs.id_account
where gs.id_account=:user_id1
union all
SELECT ttad.id, 99, 'АР', dname, mname, null, ttad.id_test,
  (select Max(try_num) from log_test_passing ltp where ltp.id_test=ttad.id_test and ltp.id_account=adt.id_account) as PCnt,
  mad.mark, case when mt.is_num=0 and mad.mark is not null and mad.mark > 2 then 'зачтено' else mad.mark end as str_mark
FROM acad_dif_content adc
LEFT JOIN acad_dif_to adt ON adc.id_acad_dif=adt.id_acad_dif
LEFT JOIN disciplines d ON adc.id_discipline = d.id
LEFT JOIN mark_types mt ON adc.id_mark_type = mt.id
LEFT JOIN test_to_ad ttad ON adc.id = ttad.id_acad_dif_content
LEFT JOIN marks_ad mad ON mad.id_test_to_ad = ttad.id AND adt.id_account = mad.id_account
WHERE adt.id_account=:user_id2
ORDER BY nses, dname)");

// One list inset 4 px on every side, with PW - 8 by PH - 8 at (4, 4). The three standard buttons
// at indices 0–2 keep their glyphs (empty Glyph) and get the faculty handlers. Refresh at index 3
// is left as it is. No parameters are declared, so Finish opens the full list.
void BuildFacultiesPage(TForm1& Form, TWorkWnd& Wnd, TRgnPagePanel& Page, int PW, int PH)
{
    TListRecipe recipe(Wnd, PW - 8, PH - 8, 4, 4);
    recipe.StandardButtons()
        .Retarget(0, {}, QStringLiteral("Создать новый элемент"), Handler(Form, &TForm1::ShowAddFaculty))
        .Retarget(1, {}, QStringLiteral("Изменить текущий элемент"), Handler(Form, &TForm1::ShowEditFaculty))
        .Retarget(2, {}, QStringLiteral("Удалить текущий элемент"), Handler(Form, &TForm1::DeleteFaculty));
    recipe.Bind(Form.MainConnection, kFacultiesSql, {},
                {{"id", "#", 40}, {"fname", "Наименование", 380}, {"pname", "Факультет", 320}});
    Wnd.FacultiesList = &recipe.Finish(Page);
}

// The students of the chosen group above the marks of the chosen student, with the group selector and
// the search in the students' tool bar.
void BuildStudentsPage(TForm1& Form, TWorkWnd& Wnd, TRgnPagePanel& Page, int PW, int PH, const QString& Role)
{
    // In this builder the accountant role drives three things: the double-click, the group buttons
    // and the removal of tool-bar buttons.
    const bool buh = Role == kBuh;

    // The students list takes the upper half of the page, PH / 2 - 8 high.
    TListRecipe students(Wnd, PW - 8, PH / 2 - 8, 4, 4);
    // Indices 0–2 (add, edit, delete) become import, move and password, and refresh stays at 3.
    // The four Extra calls append lock, card, group sheet and exam sheet at indices 4–7, which
    // makes the eight buttons that the selector is placed after.
    students.StandardButtons()
        .Retarget(0, QStringLiteral("Btn/open_file.png"), QStringLiteral("Импорт списка студентов"),
                  Handler(Form, &TForm1::ImportStudents))
        .Retarget(1, QStringLiteral("Btn/stu_move.png"), QStringLiteral("Перенести студента в другую\n\rгруппу"),
                  Handler(Form, &TForm1::ShowMoveStudent))
        .Retarget(2, QStringLiteral("Btn/stu_pass.png"), QStringLiteral("Сменить пароль"),
                  Handler(Form, &TForm1::ResetStudentPassword));
    students.Extra(QStringLiteral("Btn/lock.png"), QStringLiteral("Заблокировать/разблокировать\n\rстудента"),
                   Handler(Form, &TForm1::ToggleStudentLock));
    students.Extra(QStringLiteral("Btn/stu_rep.png"), QStringLiteral("Вывод в Excel карточки успеваемости\n\rстудента"),
                   Handler(Form, &TForm1::PrintStudentCard));
    students.Extra(QStringLiteral("Btn/grp_rep.png"),
                   QStringLiteral("Вывод в Excel ведомости успеваемости\n\rтекущей группы"),
                   Handler(Form, &TForm1::PrintGroupSheet));
    students.Extra(QStringLiteral("Btn/grp_rep.png"),
                   QStringLiteral("Вывод экзаменационной ведомости по предмету\n\rдля текущей группы"),
                   Handler(Form, &TForm1::ShowExamSheetDiscipline));
    // id_group is typed as an integer and not given a value here, so Finish opens this list with a
    // NULL group.
    students.Bind(Form.MainConnection, kStudentsSql, {QStringLiteral("id_group")},
                  {{"id_account", "ID", 40},
                   {"last_name", "Фамилия", 100},
                   {"first_name", "Имя", 100},
                   {"middle_name", "Отчество", 100},
                   {"aname", "Логин", 80},
                   {"is_active_str", "Доступ", 60},
                   {"lock_cause", "Причина блокировки", 240},
                   {"home_address", "Домашний адрес", 300},
                   {"phones", "Контакты", 200}});
    TRgnDBRecordList& studentRows = *students.Box().List();
    studentRows.OnRecordClick = Handler(Form, &TForm1::StudentsListClick);
    // A double-click does what the role's tool bar allows: the accountant, who has refresh and lock only,
    // edits nobody's personal data.
    if (!buh)
        studentRows.OnRecordDblClick = Handler(Form, &TForm1::ShowStudentPersonalData);
    studentRows.OnRecordScroll = Handler(Form, &TForm1::StudentsListScroll);
    // The marks below follow the student drawn selected (the group's first after a switch or a refresh).
    studentRows.OnCurrentChange = Handler(Form, &TForm1::StudentsListScroll);
    TKVRDBRecordListBox& studentsBox = students.Finish(Page);
    Wnd.StudentsList = &studentsBox;

    // The group selector after the eight buttons; it keeps that place when buttons go.
    TRgnToolBar& bar = *studentsBox.ToolBar();
    ObjectPtr<TRgnLabel> groupLabel = Make<TRgnLabel>(80, 24);
    groupLabel->SetTop(4);
    groupLabel->SetLeft(bar.GetButton(bar.ButtonCount() - 1)->GetRight() + 16);
    groupLabel->SetAutoHeight(false);
    groupLabel->Font().SetSize(11);
    groupLabel->SetAlignment(2);
    groupLabel->SetLineAlignment(1);
    groupLabel->SetText(QStringLiteral("Группа:"));
    // The combo is 8 px shorter than the tool bar and sits at top 4, so it is centred vertically
    // in the bar.
    ObjectPtr<TRgnComboBox> groups = Make<TRgnComboBox>(180, bar.Height() - 8);
    groups->SetTop(4);
    groups->SetLeft(groupLabel->GetRight() + 2);
    groups->Font().SetSize(11);
    groups->SetShowRefresh(true);
    groups->OnRefresh = Handler(Form, &TForm1::GroupsComboRefresh);
    TRgnComboBox& combo = *groups;
    Wnd.GroupsCombo = &combo;
    bar.AddObject(std::move(groupLabel));
    bar.AddObject(std::move(groups));
    // The combo is filled before OnChange is attached below.
    Form.ReloadGroupsCombo();

    if (!buh) {
        struct GroupButton {
            const char* glyph;
            QString hint;
            void (TForm1::*click)(TRgnObject*);
        };
        const GroupButton groupButtons[] = {
            {"Btn/add.png", QStringLiteral("Создать группу"), &TForm1::ShowAddGroup},
            {"Btn/edit.png", QStringLiteral("Изменить группу"), &TForm1::ShowEditGroup},
            {"Btn/del.png", QStringLiteral("Удалить группу"), &TForm1::DeleteGroup},
        };
        // The group buttons start 4 px right of the combo, and each one follows the previous with
        // a 1 px gap.
        int left = combo.GetRight() + 4;
        for (const GroupButton& g : groupButtons) {
            ObjectPtr<TRgnButton> button = MakeSquareButton(bar, QString::fromLatin1(g.glyph), g.hint);
            button->SetLeft(left);
            button->SetBorderColor(BlendARGB(button->Color(), 0xFF404040, 40));
            button->OnClick = Handler(Form, g.click);
            left = button->GetRight() + 1;
            bar.AddObject(std::move(button));
        }
    } else {
        // Only refresh and lock stay.
        for (int i = 0; i < 3; ++i)
            bar.DeleteButton(0);
        for (int i = 0; i < 3; ++i)
            bar.DeleteButton(2);
    }

    // The search, at the right end of the tool bar.
    ObjectPtr<TRgnButton> find = MakeSquareButton(bar, QStringLiteral("Btn/stu_find.png"), QStringLiteral("Найти"));
    // The search button sits 4 px inside the box's right edge. The edit goes to its left: 8 button
    // heights wide, 1 px lower and 2 px shorter, so it stays within the button's height.
    find->SetLeft(studentsBox.Width() - find->Width() - 4);
    find->Font().SetSize(11);
    const ARGB findColor = BlendARGB(0xFFFFFFFF, 0xFF000080, 20);
    find->SetColor(findColor);
    find->SetBorderColor(BlendARGB(findColor, 0xFF000000, 40));
    find->OnClick = Handler(Form, &TForm1::FindStudents);
    ObjectPtr<TRgnEdit> findText = Make<TRgnEdit>(8 * find->Height(), find->Height() - 2);
    findText->Font().SetSize(11);
    findText->SetTop(find->Top() + 1);
    findText->SetLeft(find->Left() - findText->Width() - 4);
    findText->SetName(QStringLiteral("find_string"));
    findText->SetHint(QStringLiteral("Поиск по ФИО"));
    // Both Enter in the edit and a click on the button run FindStudents.
    findText->OnReturn = Handler(Form, &TForm1::FindStudents);
    bar.AddObject(std::move(find));
    bar.AddObject(std::move(findText));

    // OnChange is attached after the combo is filled at 159 and before the first group is
    // selected.
    combo.OnChange = Handler(Form, &TForm1::GroupsComboChange);
    // With no groups, nothing is selected and the students list keeps its NULL group.
    if (combo.List()->Count() > 0)
        combo.SetItemIndex(0);
    // The box was painted before its tool bar got the selector and its list the group's students.
    RepaintBox(studentsBox);

    // The marks of the student chosen above.
    ObjectPtr<TRgnLabel> marksLabel = Make<TRgnLabel>(200, 28);
    marksLabel->SetLeft(4);
    // The caption sits 16 px below the students box. The marks list starts at the caption's bottom
    // edge.
    marksLabel->SetTop(studentsBox.GetBottom() + 16);
    marksLabel->Font().SetSize(11);
    marksLabel->SetText(QStringLiteral("Предметы и оценки"));
    const int marksTop = marksLabel->GetBottom();
    Page.AddObject(std::move(marksLabel));

    // The marks list fills the rest of the page with a 16 px bottom margin, at the same 4 px side
    // insets.
    TListRecipe marks(Wnd, PW - 8, PH - marksTop - 16, 4, marksTop);
    // Each Delete(0) shifts the remaining buttons left, so three calls remove add, edit and delete
    // and leave only refresh.
    marks.StandardButtons().Delete(0).Delete(0).Delete(0);
    marks.Extra(QStringLiteral("Btn/view.png"), QStringLiteral("Просмотреть информацию о тестировании"),
                Handler(Form, &TForm1::ShowAttempts));
    // Only the director and admin codes get the clear button and the double-click mark editor.
    const bool editsMarks = Role == kDir || Role == kAdm;
    if (editsMarks)
        marks.Extra(QStringLiteral("Btn/clear.png"), QStringLiteral("Удалить информацию о тестировании\n\r(для пересдачи)"),
                    Handler(Form, &TForm1::ClearTestResult));
    TADOQuery& marksQuery = marks.Bind(Form.MainConnection, kStudentMarksSql,
                                       {QStringLiteral("user_id1"), QStringLiteral("user_id2")},
                                       {{"session", "Сессия", 60},
                                        {"dname", "Дисциплина", 420},
                                        {"pcnt", "Кол-во попыток", 60},
                                        {"mname", "Вид оценки", 70},
                                        {"project", "К/р", 30},
                                        {"str_mark", "Оценка", 60}});
    if (editsMarks)
        marks.Box().List()->OnRecordDblClick = Handler(Form, &TForm1::ShowEditMark);
    // The students query is already open after Finish at 136, so its current record is the student
    // drawn first. An empty list gives 0 instead of leaving the parameters NULL. The statement
    // names the account once per union half, so both parameters get the same id.
    const TDataSet& studentData = students.Query();
    const int student = studentData.IsEmpty() ? 0 : studentData.FieldByName(QStringLiteral("id_account"))->AsInteger();
    marksQuery.Parameters.ParamByName(QStringLiteral("user_id1")).SetInteger(student);
    marksQuery.Parameters.ParamByName(QStringLiteral("user_id2")).SetInteger(student);
    Wnd.StudentMarksList = &marks.Finish(Page);
}

} // namespace

// Tool-bar button colour: a blend of navy with silver, used by Extra for every added button.
const ARGB kButtonColor = BlendARGB(0xFF000080, 0xFFC0C0C0, 80);

// Painting goes from the leaves up: scroll bars, then tool bar, then list, then box. A scroll bar
// the list does not have is null and is skipped.
void RepaintBox(TKVRDBRecordListBox& Box)
{
    TRgnDBRecordList& list = *Box.List();
    for (TRgnScrollBar* bar : {list.VertBar(), list.HorzBar()})
        if (bar)
            bar->Paint();
    Box.ToolBar()->Paint();
    list.Paint();
    Box.Paint();
}

// The button only gets its size, top, glyph and hint here. The caller sets its left edge and click
// handler and adds it to the bar.
ObjectPtr<TRgnButton> MakeSquareButton(const TRgnToolBar& Bar, const QString& Glyph, const QString& Hint)
{
    ObjectPtr<TRgnButton> button = Make<TRgnButton>(Bar.ButtonSize(), Bar.ButtonSize(), 4, 4);
    button->SetTop(2);
    button->LoadGlyph(ImgDir + Glyph);
    button->SetHint(Hint);
    return button;
}

// --- role table ------------------------------------------------------------------------------------------

QString PageCaption(TWorkPage Page)
{
    // The staff and student variants of a page share one caption. A value outside the cases
    // returns an empty string.
    switch (Page) {
    case TWorkPage::Faculties:
        return QStringLiteral("Факультеты и специальности");
    case TWorkPage::Students:
        return QStringLiteral("Студенты");
    case TWorkPage::Curriculum:
    case TWorkPage::StudentDisciplines:
        return QStringLiteral("Дисциплины");
    case TWorkPage::AcadDif:
    case TWorkPage::StudentAcadDif:
        return QStringLiteral("Академическая разница");
    case TWorkPage::Session:
        return QStringLiteral("Текущая сессия");
    case TWorkPage::Debt:
        return QStringLiteral("Академическая задолженность");
    case TWorkPage::Tests:
        return QStringLiteral("Тесты");
    case TWorkPage::Import:
        return QStringLiteral("Импорт");
    case TWorkPage::Admin:
        return QStringLiteral("Администрирование");
    }
    return {};
}

// Traced results. "ADM" gets Faculties, Students, Curriculum, AcadDif, Tests, Import, Admin. "MET"
// gets Faculties, Students, Curriculum, AcadDif, Tests. "KVRDIR" gets the same without Faculties.
// "BUH" and "CON" get Students only. "STU" gets StudentDisciplines, Session, Debt, plus
// StudentAcadDif when HasAcadDif is set and returns true; an empty function counts as false.
std::vector<TWorkPage> PagesOfRole(const QString& Role, const std::function<bool()>& HasAcadDif)
{
    const bool known = Role == kAdm || Role == kMet || Role == kDir || Role == kBuh || Role == kCon || Role == kStu;
    if (!known)
        return {};
    const bool student = Role == kStu;
    const bool staffPages = !student && Role != kCon && Role != kBuh;
    std::vector<TWorkPage> pages;
    if (Role == kAdm || Role == kMet)
        pages.push_back(TWorkPage::Faculties);
    if (!student)
        pages.push_back(TWorkPage::Students);
    if (staffPages) {
        pages.push_back(TWorkPage::Curriculum);
        pages.push_back(TWorkPage::AcadDif);
    }
    if (student) {
        pages.push_back(TWorkPage::StudentDisciplines);
        pages.push_back(TWorkPage::Session);
        pages.push_back(TWorkPage::Debt);
        if (HasAcadDif && HasAcadDif())
            pages.push_back(TWorkPage::StudentAcadDif);
    }
    if (staffPages)
        pages.push_back(TWorkPage::Tests);
    if (Role == kAdm) {
        pages.push_back(TWorkPage::Import);
        pages.push_back(TWorkPage::Admin);
    }
    return pages;
}

// --- the work window -------------------------------------------------------------------------------------

TADOQuery& TWorkWnd::NewQuery(TADOConnection& Conn)
{
    // The vector holds unique_ptrs, so growing it moves only pointers, and the returned reference
    // stays valid for the window's life.
    FQueries.push_back(std::make_unique<TADOQuery>(&Conn));
    return *FQueries.back();
}

// --- the list recipe -------------------------------------------------------------------------------------

TListRecipe::TListRecipe(TWorkWnd& Wnd, int Width, int Height, int Left, int Top)
    : FWnd(Wnd), FBox(Make<TKVRDBRecordListBox>(Width, Height))
{
    // A raw pointer is kept because Finish moves FBox into the page. Box() and the button calls
    // reach the box through FBoxRef.
    FBoxRef = FBox.get();
    FBox->SetLeft(Left);
    FBox->SetTop(Top);
    // Both tool-bar colours are black: alpha 32 for the fill and 128 for the border.
    FBox->ToolBar()->SetColor(SetAlpha(0xFF000000, 32));
    FBox->ToolBar()->SetBorderColor(SetAlpha(0xFF000000, 128));
}

TListRecipe::~TListRecipe() = default;

TListRecipe& TListRecipe::StandardButtons()
{
    FBoxRef->CreateStandardButtons();
    return *this;
}

TListRecipe& TListRecipe::Retarget(int Index, const QString& Glyph, const QString& Hint,
                                   std::function<void(TRgnObject*)> OnClick)
{
    // When the bar has no button at Index, the call changes nothing and just returns the recipe.
    TRgnButton* button = FBoxRef->ToolBar()->GetButton(Index);
    if (!button)
        return *this;
    // An empty Glyph keeps the button's current image. Hint and click are always replaced.
    if (!Glyph.isEmpty())
        button->LoadGlyph(ImgDir + Glyph);
    button->SetHint(Hint);
    button->OnClick = std::move(OnClick);
    return *this;
}

TListRecipe& TListRecipe::Delete(int Index)
{
    FBoxRef->ToolBar()->DeleteButton(Index);
    return *this;
}

// The returned reference is taken before ownership of the button moves to the bar.
TRgnButton& TListRecipe::Extra(const QString& Glyph, const QString& Hint, std::function<void(TRgnObject*)> OnClick)
{
    TRgnToolBar& bar = *FBoxRef->ToolBar();
    ObjectPtr<TRgnButton> button = Make<TRgnButton>(24, 24, 4, 4);
    button->SetColor(kButtonColor);
    button->SetBorderColor(BlendARGB(kButtonColor, 0xFF404040, 40));
    button->LoadGlyph(ImgDir + Glyph);
    button->SetHint(Hint);
    button->OnClick = std::move(OnClick);
    TRgnButton& ref = *button;
    bar.AddButton(std::move(button), true);
    return ref;
}

// Each name in IntParams is typed ftInteger, and no value is set. The query is remembered in
// FQuery for Query() and Finish. A second Bind would make another window query, and only the last
// one would be opened by Finish.
TADOQuery& TListRecipe::Bind(TADOConnection& Conn, const QString& Sql, const QStringList& IntParams,
                             const std::vector<TListColumn>& Columns)
{
    TRgnDBRecordList& list = *FBoxRef->List();
    list.Font().SetSize(10);
    list.SetRowHeight(26);
    TADOQuery& query = FWnd.NewQuery(Conn);
    query.SetSQL(Sql);
    for (const QString& name : IntParams)
        query.Parameters.ParamByName(name).DataType = ftInteger;
    list.SetDataSet(&query);
    for (const TListColumn& c : Columns)
        list.AddColumn(c.Field, c.Title, c.Width);
    FQuery = &query;
    return query;
}

// The query is opened before the repaint, so the first paint already has rows. Without a Bind,
// FQuery is null and nothing is opened. After the move FBox is empty, and the returned reference
// comes from FBoxRef.
TKVRDBRecordListBox& TListRecipe::Finish(TRgnContainer& Page)
{
    if (FQuery)
        FQuery->Open();
    RepaintBox(*FBoxRef);
    Page.AddObject(ObjectPtr<TRgnObject>(std::move(FBox)));
    return *FBoxRef;
}

// --- the workspace ---------------------------------------------------------------------------------------

void TForm1::BuildRoleWorkspace(const QString& Role)
{
    // The role is stored even when there is no page control and the build stops.
    UserRole = Role;
    TWorkWnd* wnd = WorkWnd.get();
    TRgnPageControl* pages = wnd ? wnd->PageControl.get() : nullptr;
    if (!pages)
        return;
    // The lambda captures this and runs only for the "STU" role, when PagesOfRole asks about the
    // academic difference.
    for (const TWorkPage page : PagesOfRole(Role, [this] { return CheckAcadDif(MainConnection, UserId); })) {
        pages->AddPage(PageCaption(page));
        // LastTab is the tab AddPage has just made. The page size is read again for each page.
        TRgnPagePanel& panel = *pages->LastTab()->Page();
        const int pw = pages->PageWidth();
        const int ph = pages->PageHeight();
        switch (page) {
        case TWorkPage::Faculties:
            BuildFacultiesPage(*this, *wnd, panel, pw, ph);
            break;
        case TWorkPage::Students:
            BuildStudentsPage(*this, *wnd, panel, pw, ph, Role);
            break;
        case TWorkPage::Curriculum:
            BuildCurriculumPage(*this, *wnd, panel, pw, ph);
            break;
        case TWorkPage::AcadDif:
            BuildAcadDifPage(*this, *wnd, panel, pw, ph);
            break;
        case TWorkPage::Tests:
            BuildTestsPage(*this, *wnd, panel, pw, ph);
            break;
        case TWorkPage::Import:
            BuildImportPage(*this, *wnd, panel, pw, ph);
            break;
        case TWorkPage::Admin:
            BuildAdminPage(*this, *wnd, panel, pw, ph);
            break;
        case TWorkPage::StudentDisciplines:
            BuildStudentDisciplinesPage(*this, *wnd, panel, pw, ph);
            break;
        case TWorkPage::Session:
            BuildSessionPage(*this, *wnd, panel, pw, ph);
            break;
        case TWorkPage::Debt:
            BuildDebtPage(*this, *wnd, panel, pw, ph);
            break;
        case TWorkPage::StudentAcadDif:
            BuildStudentAcadDifPage(*this, *wnd, panel, pw, ph);
            break;
        }
    }
    // Painting and the screen update happen once, after every page is built.
    pages->Paint();
    wnd->Paint();
    Screen().UpdateObject(pages);
}

} // namespace ortelan
