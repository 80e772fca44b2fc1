// The role's pages: which pages each role code gets, and the staff pages of specialities and students
// with their lists, tool bars, group selector and search, on the demo data.
#include "DemoFixture.h"

#include "engine/kvr_objects.h"

using namespace ortelan;
using namespace ortelan::apptest;

namespace {

// Tab captions as the pages show them; EveryRoleGetsItsPagesInOrder compares Captions() with
// ordered lists of these, so a changed caption or a changed order fails there.
const QString kFaculties = QStringLiteral("Факультеты и специальности");
const QString kStudents = QStringLiteral("Студенты");
const QString kDisciplines = QStringLiteral("Дисциплины");
const QString kAcadDif = QStringLiteral("Академическая разница");
const QString kSession = QStringLiteral("Текущая сессия");
const QString kDebt = QStringLiteral("Академическая задолженность");
const QString kTests = QStringLiteral("Тесты");
const QString kImport = QStringLiteral("Импорт");
const QString kAdminPage = QStringLiteral("Администрирование");

// Hint of the refresh button on the tool bars; kLock's hint carries a "\n\r" break inside it and
// is compared exactly, break included.
const QString kRefresh = QStringLiteral("Обновить список");
const QString kLock = QStringLiteral("Заблокировать/разблокировать\n\rстудента");

// Fixture on DemoForm that adds, once per suite, three active accounts whose role codes are none
// of the six the workspace knows, on top of the demo data.
class Workspace : public DemoForm {
protected:
    static void SetUpTestSuite()
    {
        DemoForm::SetUpTestSuite();
        // Skipped when there is no admin connection or the accounts are already in, so a second
        // SetUpTestSuite does not insert ids 7, 8 and 20 to 22 again.
        if (!admin_ || extraAccounts_)
            return;
        // Accounts whose role code is none of the six: one in small letters, an unknown one, none at all.
        admin_->Execute("insert into privileges(id, priv_name, priv_note) values (7,'adm','Администратор?'), "
                        "(8,'GUEST','Гость')");
        // Each entry pairs a login with its id_priv as SQL text, so "null" goes into the query
        // unquoted and leaves that account without a role.
        const struct {
            const char* name;
            const char* priv;
        } extra[] = {{"lowadm", "7"}, {"guest", "8"}, {"nobody", "null"}};
        // Ids start at 20 and rise by one per account: lowadm gets 20, guest 21, nobody 22.
        int id = 20;
        // Every extra account is active and stores the hash of "pw1", the password the test signs
        // in with.
        for (const auto& a : extra) {
            admin_->Execute(QStringLiteral("insert into accounts_list(id, aname, apsw, is_active, id_priv) values "
                                           "(%1, '%2', '%3', 1, %4)")
                                .arg(id++)
                                .arg(QLatin1String(a.name), PasswordStorageHash(QStringLiteral("pw1")), QLatin1String(a.priv)));
        }
        // Set only after all three inserts, so the guard above holds for the rest of the suite.
        extraAccounts_ = true;
    }
    // The flag is reset after the base teardown, so the next SetUpTestSuite inserts the three
    // accounts again.
    static void TearDownTestSuite()
    {
        DemoForm::TearDownTestSuite();
        extraAccounts_ = false;
    }

    // The tool bar's children that are not among its laid-out buttons, by hint.
    static const TRgnObject* ChildWithHint(const TRgnToolBar& Bar, const QString& Hint)
    {
        // Linear scan over all of the bar's objects, laid-out buttons included, returning the
        // first whose hint matches exactly; nullptr when none does, which the tests use to check
        // that a button is absent.
        for (const auto& child : Bar.GetObjects())
            if (child->Hint() == Hint)
                return child.get();
        return nullptr;
    }

    // Inline static, so every test of the suite shares it and it needs no definition outside the
    // class.
    static inline bool extraAccounts_ = false;
};

TEST_F(Workspace, EveryRoleGetsItsPagesInOrder)
{
    struct Case {
        DemoAccount account;
        QString role;
        QStringList pages;
    };
    // Each case pairs an account with the role code expected after sign-in and the exact ordered
    // captions; an empty list means the header alone.
    const Case cases[] = {
        {kAdmin, "ADM", {kFaculties, kStudents, kDisciplines, kAcadDif, kTests, kImport, kAdminPage}},
        {kMetod, "MET", {kFaculties, kStudents, kDisciplines, kAcadDif, kTests}},
        {kDirector, "KVRDIR", {kStudents, kDisciplines, kAcadDif, kTests}},
        {kBuh, "BUH", {kStudents}},
        {kConsult, "CON", {kStudents}},
        {kIvanov, "STU", {kDisciplines, kSession, kDebt}},
        {kKuznetsova, "STU", {kDisciplines, kSession, kDebt, kAcadDif}},
        // An administrator looking through a student's eyes gets that student's pages.
        {{"admin/id=9", "admin"}, "STU", {kDisciplines, kSession, kDebt, kAcadDif}},
        // Codes that are none of the six get no page at all, but the header and Quit.
        {{"lowadm", "pw1"}, "adm", {}},
        {{"guest", "pw1"}, "GUEST", {}},
        {{"nobody", "pw1"}, "", {}},
    };
    // Per case: role and captions, the first tab active with only page 0 visible, the header's
    // seven objects, and each list box present exactly when its page is in the list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account.login.toStdString());
        SignIn(c.account);
        EXPECT_EQ(UserRole, c.role);
        EXPECT_EQ(Captions(), c.pages);
        // Skipped for roles without pages, which have no front tab to compare.
        if (!c.pages.isEmpty()) {
            EXPECT_EQ(Pages().ActiveTab(), Pages().Tabs().front());
            for (int i = 0; i < Pages().TabCount(); ++i)
                EXPECT_EQ(Pages().GetPage(i)->Visible(), i == 0) << i;
        }
        ASSERT_NE(HeaderWnd.get(), nullptr);
        EXPECT_EQ(HeaderWnd->ObjectCount(), 7);
        // The students and faculties boxes are built only for roles that get those pages;
        // otherwise the pointers stay null.
        EXPECT_EQ(Work().StudentsList.get() != nullptr, c.pages.contains(kStudents));
        EXPECT_EQ(Work().FacultiesList.get() != nullptr, c.pages.contains(kFaculties));
    }

    // Quit works without pages too.
    SignIn({"nobody", "pw1"});
    // Read before Quit is clicked, because the log row of this sign-in is the one that must
    // receive its logout_time.
    const int logId = LoginLogId;
    // Object 4 of the header is taken as Quit; if the header's order changes the cast gives null
    // and the assert stops the test.
    auto* quit = dynamic_cast<TRgnButton*>(HeaderWnd->Object(4));
    ASSERT_NE(quit, nullptr);
    ClickOn(*quit);
    // Quitting hides the form and stamps logout_time on this session's row of log_accounts.
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Scalar(QStringLiteral("select logout_time is not null from log_accounts where id=%1").arg(logId)), 1);
}

// PagesOfRole called directly: the callback that asks about an academic difference runs only for
// "STU"; other case, surrounding spaces, empty and partial codes give no pages.
TEST_F(Workspace, PagesOfRoleComparesCodesExactly)
{
    // Counts callback calls, so exactly one call, from the first "STU" line, can be checked.
    int asked = 0;
    const auto hasAcadDif = [&] { ++asked; return true; };
    EXPECT_EQ(PagesOfRole("STU", hasAcadDif).size(), 4u);
    EXPECT_EQ(asked, 1);
    for (const QString& code : {QString("ADM"), QString("MET"), QString("KVRDIR"), QString("BUH"), QString("CON")})
        EXPECT_FALSE(PagesOfRole(code, hasAcadDif).empty()) << code.toStdString();
    EXPECT_EQ(asked, 1); // only a student's pages ask
    for (const QString& code : {QString("stu"), QString("Adm"), QString(" ADM"), QString("ADM "), QString(""), QString("KVR")})
        EXPECT_TRUE(PagesOfRole(code, hasAcadDif).empty()) << code.toStdString();
    // With the callback answering false a student's four pages drop to three, the academic
    // difference page left out.
    EXPECT_EQ(PagesOfRole("STU", [] { return false; }).size(), 3u);
}

TEST_F(Workspace, TheFacultiesPageListsEveryFacultyAndSpeciality)
{
    SignIn(kAdmin);
    // The admin's first page holds the faculties box, filling the page with a 4-pixel margin on
    // every side, so width and height are the page's minus 8.
    TKVRDBRecordListBox& box = *Work().FacultiesList.get();
    const int pw = Pages().PageWidth();
    const int ph = Pages().PageHeight();
    EXPECT_EQ(QRect(box.Left(), box.Top(), box.Width(), box.Height()), QRect(4, 4, pw - 8, ph - 8));
    EXPECT_EQ(box.ParentContainer(), Pages().GetPage(0));
    // Faculties first with an empty parent name, then the specialities with their faculty in
    // pname: five rows in all.
    EXPECT_EQ(Column(box, "fname"), QStringList({"Экономический факультет", "Юридический факультет",
                                                 "Бухгалтерский учёт, анализ и аудит", "Финансы и кредит",
                                                 "Юриспруденция"}));
    EXPECT_EQ(Column(box, "pname"), QStringList({"", "", "Экономический факультет", "Экономический факультет",
                                                 "Юридический факультет"}));
    EXPECT_EQ(box.List()->RowCount(), 5);

    QStringList titles;
    for (const auto& col : box.List()->Columns())
        titles << col->FieldName + "|" + col->Title + "|" + QString::number(col->Width);
    // Each column as field|title|width, so a change to any of the three shows in one comparison.
    EXPECT_EQ(titles, QStringList({"id|#|40", "fname|Наименование|380", "pname|Факультет|320"}));
    EXPECT_EQ(Hints(*box.ToolBar()), QStringList({"Создать новый элемент", "Изменить текущий элемент",
                                                  "Удалить текущий элемент", kRefresh}));
    EXPECT_EQ(box.ToolBar()->Color(), 0x20000000u);
    EXPECT_EQ(box.ToolBar()->BorderColor(), 0x80000000u);
    EXPECT_EQ(box.List()->Font().Size(), 10);
    EXPECT_EQ(box.List()->RowHeight, 26);

    // The add, edit and delete buttons are the curriculum commands' (nothing yet); refresh reloads.
    for (int i = 0; i < 3; ++i)
        ClickOn(*box.ToolBar()->GetButton(i));
    ClickOn(*box.ToolBar()->GetButton(3));
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(Column(box, "fname").size(), 5);
}

TEST_F(Workspace, TheStudentsPageShowsTheFirstGroupAndItsFirstStudentsMarks)
{
    SignIn(kAdmin);
    ShowPage(kStudents);
    TKVRDBRecordListBox& students = Students();
    const int pw = Pages().PageWidth();
    const int ph = Pages().PageHeight();
    // The students box takes the top half of the page: 4-pixel margins, height ph / 2 - 8.
    EXPECT_EQ(QRect(students.Left(), students.Top(), students.Width(), students.Height()),
              QRect(4, 4, pw - 8, ph / 2 - 8));

    // Groups newest first: the law group started a month ago.
    TRgnComboBox& groups = Groups();
    // The combo's entries in list order, which the demo data makes newest group first.
    QStringList names;
    for (int i = 0; i < groups.List()->Count(); ++i)
        names << groups.List()->GetItem(i)->Text;
    EXPECT_EQ(names, QStringList({"ЮР-26", "БУ-25", "ФК-25"}));
    EXPECT_EQ(groups.GetText(), "ЮР-26");
    // The selected entry's value, 3 for ЮР-26 here, is what the group selector carries, not its
    // text.
    EXPECT_EQ(groups.GetValue().toInt(), 3);
    EXPECT_TRUE(groups.ShowRefresh());
    EXPECT_EQ(Column(students, "last_name"), QStringList({"Кузнецова"}));
    EXPECT_EQ(Column(students, "is_active_str"), QStringList({"есть"}));
    // On the screen: the selector's white box on the tool bar, and her row with its bottom line.
    EXPECT_EQ(Shown(groups.GetAbsLeft() + 120, groups.GetAbsTop() + groups.Height() / 2), qRgb(255, 255, 255));
    ASSERT_EQ(students.List()->Rows().size(), 1u);
    // RowLine reads the row's bottom line colour; the same grey is checked again after switching
    // groups.
    EXPECT_EQ(RowLine(*students.List()->Rows()[0]), qRgb(224, 224, 224));

    QStringList titles;
    for (const auto& col : students.List()->Columns())
        titles << col->Title;
    EXPECT_EQ(titles, QStringList({"ID", "Фамилия", "Имя", "Отчество", "Логин", "Доступ", "Причина блокировки",
                                   "Домашний адрес", "Контакты"}));

    // Her marks list: the law curriculum of term 1, then the academic difference as term 99 "АР".
    TKVRDBRecordListBox& marks = Marks();
    // The marks follow the first student of the shown group: two term-1 disciplines, then two
    // academic difference rows shown as "АР" with nses 99.
    EXPECT_EQ(Column(marks, "dname"),
              QStringList({"Гражданское право", "Экономическая теория", "Информатика", "Статистика"}));
    EXPECT_EQ(Column(marks, "session"), QStringList({"1", "1", "АР", "АР"}));
    EXPECT_EQ(Column(marks, "nses"), QStringList({"1", "1", "99", "99"}));
    titles.clear();
    for (const auto& col : marks.List()->Columns())
        titles << col->FieldName + "|" + col->Title;
    EXPECT_EQ(titles, QStringList({"session|Сессия", "dname|Дисциплина", "pcnt|Кол-во попыток", "mname|Вид оценки",
                                   "project|К/р", "str_mark|Оценка"}));
    EXPECT_EQ(marks.Left(), 4);
    // The marks box starts 16 + 28 pixels below the students box and ends 16 pixels above the
    // page's bottom.
    EXPECT_EQ(marks.Top(), students.GetBottom() + 16 + 28);
    EXPECT_EQ(marks.Width(), pw - 8);
    EXPECT_EQ(marks.GetBottom(), ph - 16);

    // Choosing another group in the combo lists its students.
    TRgnList& list = *groups.List();
    // Drop-down rows are counted from 0, so Row(1) picks БУ-25 and Row(2) below picks ФК-25.
    ClickOn(*groups.DropButton());
    ASSERT_NE(groups.DropWindow(), nullptr);
    ClickOn(*list.Row(1));
    EXPECT_EQ(groups.GetText(), "БУ-25");
    EXPECT_EQ(Column(students, "last_name"), QStringList({"Иванов", "Петрова"}));
    EXPECT_EQ(Column(students, "aname"), QStringList({"ivanov", "petrova"}));
    ASSERT_EQ(students.List()->Rows().size(), 2u);
    EXPECT_EQ(RowLine(*students.List()->Rows()[1]), qRgb(224, 224, 224));
    // A locked student shows it.
    ClickOn(*groups.DropButton());
    ClickOn(*list.Row(2));
    // ФК-25 holds a locked student ("нет", with a reason) and an active one with an empty reason.
    EXPECT_EQ(Column(students, "last_name"), QStringList({"Орлов", "Сидоров"}));
    EXPECT_EQ(Column(students, "is_active_str"), QStringList({"нет", "есть"}));
    EXPECT_EQ(Column(students, "lock_cause"), QStringList({"Неоплата обучения", ""}));
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(Workspace, StudentsToolBarsByRole)
{
    // The eight hints of the full students bar in order; the label and combo positions below are
    // computed from eight 28-pixel buttons for every role, the accountant's two included.
    const QStringList fullBar = {"Импорт списка студентов",
                                 "Перенести студента в другую\n\rгруппу",
                                 "Сменить пароль",
                                 kRefresh,
                                 kLock,
                                 "Вывод в Excel карточки успеваемости\n\rстудента",
                                 "Вывод в Excel ведомости успеваемости\n\rтекущей группы",
                                 "Вывод экзаменационной ведомости по предмету\n\rдля текущей группы"};
    const QString view = QStringLiteral("Просмотреть информацию о тестировании");
    const QString clear = QStringLiteral("Удалить информацию о тестировании\n\r(для пересдачи)");
    struct Case {
        DemoAccount account;
        QStringList studentsBar;
        bool groupButtons;
        QStringList marksBar;
        bool editsMarks;
    };
    // Per role: the students bar's hints, whether the add, change and delete group buttons exist,
    // the marks bar's hints, and whether double-clicking a mark edits it.
    const Case cases[] = {
        {kAdmin, fullBar, true, {kRefresh, view, clear}, true},
        {kDirector, fullBar, true, {kRefresh, view, clear}, true},
        {kMetod, fullBar, true, {kRefresh, view}, false},
        {kConsult, fullBar, true, {kRefresh, view}, false},
        // An accountant keeps refresh and lock only, and the selector stays where eight buttons put it.
        {kBuh, {kRefresh, kLock}, false, {kRefresh, view}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account.login.toStdString());
        SignIn(c.account);
        ShowPage(kStudents);
        TRgnToolBar& bar = *Students().ToolBar();
        EXPECT_EQ(Hints(bar), c.studentsBar);
        EXPECT_EQ(bar.Height(), 32);
        EXPECT_EQ(bar.ButtonSize(), 28);
        // Buttons sit edge to edge, button i at i * 28.
        for (int i = 0; i < bar.ButtonCount(); ++i)
            EXPECT_EQ(bar.GetButton(i)->Left(), i * 28);

        // "Группа:" 16 pixels after the eighth button, the combo 2 pixels after it.
        const TRgnObject* label = nullptr;
        for (const auto& child : bar.GetObjects())
            if (auto* l = dynamic_cast<const TRgnLabel*>(child.get()); l && l->Text() == "Группа:")
                label = l;
        ASSERT_NE(label, nullptr);
        // The label starts at 8 * 28 + 16 = 240 and is 80 wide, ending at 320; the combo starts at
        // 8 * 28 + 98 = 322, two pixels later.
        EXPECT_EQ(QRect(label->Left(), label->Top(), label->Width(), label->Height()), QRect(8 * 28 + 16, 4, 80, 24));
        TRgnComboBox& groups = Groups();
        EXPECT_EQ(groups.ParentContainer(), &bar);
        EXPECT_EQ(QRect(groups.Left(), groups.Top(), groups.Width(), groups.Height()), QRect(8 * 28 + 98, 4, 180, 24));

        const TRgnObject* addGroup = ChildWithHint(bar, "Создать группу");
        EXPECT_EQ(addGroup != nullptr, c.groupButtons);
        EXPECT_EQ(ChildWithHint(bar, "Удалить группу") != nullptr, c.groupButtons);
        if (addGroup) {
            // Group buttons begin 4 pixels after the combo's right edge; the change button follows
            // the add button 1 pixel after its right edge.
            EXPECT_EQ(addGroup->Left(), groups.GetRight() + 4);
            EXPECT_EQ(ChildWithHint(bar, "Изменить группу")->Left(), addGroup->GetRight() + 1);
            EXPECT_EQ(addGroup->Top(), 2);
            EXPECT_EQ(addGroup->Width(), 28);
        }

        // The search at the right end, for every role.
        const TRgnObject* find = ChildWithHint(bar, "Найти");
        ASSERT_NE(find, nullptr);
        // Search button 4 pixels from the box's right edge; the 224-wide text field ends 4 pixels
        // before it, at find->Left() - 224 - 4.
        EXPECT_EQ(find->Left(), Students().Width() - 28 - 4);
        EXPECT_EQ(find->Color(), 0xFFCCCCE6u);
        const TRgnObject* findText = bar.FindObject("find_string");
        ASSERT_NE(findText, nullptr);
        EXPECT_EQ(findText->Hint(), "Поиск по ФИО");
        EXPECT_EQ(QRect(findText->Left(), findText->Top(), findText->Width(), findText->Height()),
                  QRect(find->Left() - 224 - 4, 3, 224, 26));

        EXPECT_EQ(Hints(*Marks().ToolBar()), c.marksBar);
        // Only roles that edit marks get a double-click handler on the marks list; every role gets
        // the students list's click handler.
        EXPECT_EQ(static_cast<bool>(Marks().List()->OnRecordDblClick), c.editsMarks);
        EXPECT_TRUE(static_cast<bool>(Students().List()->OnRecordClick));

        // Every button of the page can be pressed: each box is cancelled (a window that opens shades the
        // rest), and none of them is the error box.
        dialogs.answers.assign(16, mrCancel);
        for (TRgnButton* b : bar.Buttons())
            ClickOn(*b);
        for (const auto& call : dialogs.calls)
            EXPECT_NE(call.kind, ScriptedDialogs::Kind::Exception) << call.text.toStdString();
        // Cleared so the next role starts with no recorded calls and no leftover answers.
        dialogs.calls.clear();
        dialogs.answers.clear();
    }
}

TEST_F(Workspace, WithoutGroupsTheStudentsListStaysEmptyAndTheMarksListOpensForAccountZero)
{
    // A database of the schema alone, with one administrator.
    const QString db = QStringLiteral("app_nogroups");
    // A fresh database with the schema alone; one ADM account is added so kAdmin can sign in.
    ASSERT_TRUE(testdb::FreshDatabase(server_, db));
    {
        TADOConnection c;
        c.SetConnectionString(testdb::ConnectionString(server_, db));
        c.Open(db, testdb::Password());
        c.Execute("insert into privileges(id, priv_name, priv_note) values (1,'ADM','Администратор')");
        c.Execute(QStringLiteral("insert into accounts_list(id, aname, apsw, is_active, id_priv) values "
                                 "(1, 'admin', '%1', 1, 1)")
                      .arg(PasswordStorageHash(QStringLiteral("admin"))));
    }
    // Points the application at this database before signing in.
    WriteIniFor(server_, db);
    SignIn(kAdmin);
    // With no groups the combo is empty with empty text, yet the students data set is still opened
    // and simply has no rows.
    EXPECT_EQ(Groups().List()->Count(), 0);
    EXPECT_EQ(Groups().GetText(), "");
    TDataSet* students = Students().List()->GetDataSet();
    ASSERT_TRUE(students && students->Active());
    EXPECT_EQ(students->RecordCount(), 0);
    auto* marks = dynamic_cast<TADOQuery*>(Marks().List()->GetDataSet());
    ASSERT_TRUE(marks && marks->Active());
    // The marks query is bound with user_id1 = 0, a value and not NULL, and returns no rows.
    EXPECT_EQ(marks->Parameters.ParamByName("user_id1").Value.toInt(), 0);
    EXPECT_FALSE(marks->Parameters.ParamByName("user_id1").IsNull());
    EXPECT_EQ(marks->RecordCount(), 0);
}

} // namespace
