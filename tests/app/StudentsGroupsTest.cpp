// The commands of the page "Студенты" on the demo data, driven through the screen: groups added,
// edited and deleted, a student's personal data, locks, new passwords, moves, the search and the
// import of a student list.
#include "DemoFixture.h"

#include "engine/DbAccount.h"
#include "engine/kvr_objects.h"
#include "platform/office/FakeOffice.h"
#include "platform/office/Word.h"
#include "platform/system/Clipboard.h"
#include "tests/engine/EngineDb.h"
#include "tests/platform/data/TcpRelay.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

using namespace ortelan;
using namespace ortelan::apptest;

namespace {

const QString kStudents = QStringLiteral("Студенты");
const QString kAddGroup = QStringLiteral("Создать группу");
const QString kEditGroup = QStringLiteral("Изменить группу");
const QString kDeleteGroup = QStringLiteral("Удалить группу");
const QString kLock = QStringLiteral("Заблокировать/разблокировать\n\rстудента");
const QString kNewPassword = QStringLiteral("Сменить пароль");
const QString kMove = QStringLiteral("Перенести студента в другую\n\rгруппу");
const QString kImport = QStringLiteral("Импорт списка студентов");
const QString kSaveError = QStringLiteral("Ошибка при сохранении данных:\r");
const QString kUnknownListSave = QStringLiteral("Связь с сервером прервалась во время сохранения, и неизвестно, успели "
                                                "ли данные сохраниться.\rКогда связь восстановится, список покажет, "
                                                "сохранены ли они; если нет, повторите команду.");
const QString kCloseUnknown = QStringLiteral("Связь с сервером прервалась во время сохранения, и неизвестно, успели ли "
                                             "данные этого окна сохраниться. Если успели, список покажет их, когда связь "
                                             "восстановится.\rЗакрыть окно?");

class StudentsGroups : public DemoForm {
protected:
    // Every test starts on the demo data as loaded.
    void SetUp() override
    {
        TearDownTestSuite();
        SetUpTestSuite();
        DemoForm::SetUp();
    }

    // Signed in as Account on the students page.
    void Open(const DemoAccount& Account)
    {
        SignIn(Account);
        ShowPage(kStudents);
    }

    // A child of the students' tool bar (button, edit), by its hint or name.
    TRgnObject& Tool(const QString& HintOrName)
    {
        for (const auto& child : Students().ToolBar()->GetObjects())
            if (child->Hint() == HintOrName || child->Name() == HintOrName)
                return *child;
        throw std::runtime_error("no tool " + HintOrName.toStdString());
    }
    void Press(const QString& Hint) { ClickOn(Tool(Hint)); }

    bool WindowShown(const QString& Caption)
    {
        for (const auto& w : Screen().GetWindows())
            if (const auto* window = dynamic_cast<const TRgnWindow*>(w.get()); window && window->Caption() == Caption)
                return true;
        return false;
    }
    void ExpectCentred(const TRgnWindow& W, int Width, int Height)
    {
        EXPECT_EQ(QSize(W.Width(), W.Height()), QSize(Width, Height));
        EXPECT_EQ(W.Left(), (Screen().Width() - Width) / 2);
        EXPECT_EQ(W.Top(), (Screen().Height() - Height) / 2);
        EXPECT_EQ(W.Kind(), wkModal);
    }

    // The row of the students list that shows LastName.
    TRgnDBRecordItem& StudentRow(const QString& LastName)
    {
        for (TRgnDBRecordItem* row : Students().List()->Rows())
            if (row->RecNo() > 0 && row->Values().size() > 1 && row->Values()[1].Text == LastName)
                return *row;
        throw std::runtime_error("no row " + LastName.toStdString());
    }
    void SelectStudent(const QString& LastName) { ClickOn(StudentRow(LastName)); }
    // The methodologist's personal-data window of Петрова (БУ-25), a new phone typed in.
    TKVRWindow& PetrovasNewPhoneTyped()
    {
        Open(kMetod);
        Choose(Groups(), "БУ-25");
        DoubleClickOn(StudentRow("Петрова"));
        TKVRWindow& wnd = Top();
        Retype(Named<TRgnEdit>(wnd, "Phones"), "+7 900 123-45-67");
        return wnd;
    }
    // The administrator's window of a new group Name of "Финансы и кредит" starting 1.9.2008, typed in.
    TKVRAddGroupWnd& NewGroupTyped(const QString& Name)
    {
        Open(kAdmin);
        Press(kAddGroup);
        auto& add = Top<TKVRAddGroupWnd>();
        Choose(*add.SpecialityCombo(), "Финансы и кредит");
        Retype(*add.GroupNameEdit(), Name);
        Retype(*add.StartDateEdit(), "1.9.2008");
        return add;
    }
    // The server's id of the program's session.
    int SessionId()
    {
        TADOQuery who(&form->MainConnection);
        who.SetSQL("select connection_id() as n");
        who.Open();
        return who.FieldByName("n")->AsInteger();
    }
    // Clicks the edit, deletes its text from the end and types Text.
    void Retype(TRgnEdit& Edit, const QString& Text)
    {
        ClickOn(Edit);
        Key(VK_END);
        for (qsizetype i = Edit.GetText().size(); i > 0; --i)
            Key(VK_BACK, QChar(8));
        ASSERT_EQ(Edit.GetText(), "");
        Type(Text);
        ASSERT_EQ(Edit.GetText(), Text);
    }
    template <class T>
    static T& Named(TRgnWindow& W, const QString& Name)
    {
        auto* found = dynamic_cast<T*>(W.FindObject(Name));
        if (!found)
            throw std::runtime_error("no control " + Name.toStdString());
        return *found;
    }

    // One text from the database: the fields of the first row joined by '|', NULL as "NULL".
    static QString Db(const QString& Sql)
    {
        TADOQuery q(admin_.get());
        q.SetSQL(Sql);
        q.Open();
        if (q.IsEmpty())
            return QStringLiteral("<none>");
        QStringList fields;
        for (int i = 0; i < q.FieldCount(); ++i)
            fields << (q.Fields(i)->IsNull() ? QStringLiteral("NULL") : q.Fields(i)->AsString());
        return fields.join(QLatin1Char('|'));
    }
    static void RootSql(const QString& Sql) { testdb::RootSql(server_, kDb, Sql); }

    QStringList Errors() const
    {
        QStringList texts;
        for (const auto& call : dialogs.calls)
            if (call.kind == ScriptedDialogs::Kind::Exception)
                texts << call.text;
        return texts;
    }

    // The sign-in check with Login and Password gives the student role; the shell's sign-in state is
    // left as it was.
    static bool SignsIn(const QString& Login, const QString& Password)
    {
        const int id = UserId, log = LoginLogId;
        const QString info = UserInfo, cause = LockCause;
        const QString role = Authorize(*admin_, Login, Password);
        UserId = id;
        LoginLogId = log;
        UserInfo = info;
        LockCause = cause;
        return role == QLatin1String("STU");
    }
};

// ---- groups

TEST_F(StudentsGroups, AGroupIsAddedEditedRefusedOnDeleteWhileInUseAndDeleted)
{
    Open(kAdmin);

    Press(kAddGroup);
    auto& add = Top<TKVRAddGroupWnd>();
    EXPECT_EQ(add.Caption(), "Новая группа");
    ExpectCentred(add, 400, 240);
    TRgnComboBox& speciality = *add.SpecialityCombo();
    EXPECT_EQ(speciality.DropDownWidth(), 400);
    EXPECT_EQ(Items(speciality), QStringList({"Бухгалтерский учёт, анализ и аудит", "Финансы и кредит", "Юриспруденция"}));
    Choose(speciality, "Финансы и кредит");
    Retype(*add.GroupNameEdit(), "ФК-27");
    Retype(*add.StartDateEdit(), "1.9.2008");
    ClickOn(*add.OkButton());
    EXPECT_FALSE(WindowShown("Новая группа"));
    const int id = Scalar("select id from groups where gname = 'ФК-27'");
    EXPECT_EQ(Db(QStringLiteral("select id_faculty, cdate from groups where id = %1").arg(id)), "4|01.09.2008");
    // The combo now holds the groups by name and shows the new, empty group.
    EXPECT_EQ(Items(Groups()), QStringList({"БУ-25", "ФК-25", "ФК-27", "ЮР-26"}));
    EXPECT_EQ(Groups().GetText(), "ФК-27");
    EXPECT_EQ(Groups().GetValue().toInt(), id);
    EXPECT_TRUE(Students().List()->GetDataSet()->Active());
    EXPECT_EQ(Column(Students(), "last_name"), QStringList());

    Press(kEditGroup);
    auto& edit = Top<TKVRAddGroupWnd>();
    EXPECT_EQ(edit.Caption(), "Изменение группы");
    ExpectCentred(edit, 400, 240);
    EXPECT_EQ(edit.SpecialityCombo()->GetText(), "Финансы и кредит");
    EXPECT_EQ(edit.GroupNameEdit()->GetText(), "ФК-27");
    EXPECT_EQ(edit.StartDateEdit()->GetText(), "01.09.2008");
    Choose(*edit.SpecialityCombo(), "Юриспруденция");
    Retype(*edit.GroupNameEdit(), "ЮР-08");
    Retype(*edit.StartDateEdit(), "01.09.2009");
    ClickOn(*edit.OkButton());
    EXPECT_EQ(Db(QStringLiteral("select gname, id_faculty, cdate from groups where id = %1").arg(id)), "ЮР-08|5|01.09.2009");
    EXPECT_EQ(Items(Groups()), QStringList({"БУ-25", "ФК-25", "ЮР-08", "ЮР-26"}));
    EXPECT_EQ(Groups().GetText(), "ЮР-08");
    EXPECT_EQ(Groups().GetValue().toInt(), id);

    // A group with students stays, and so does the combo's choice of it.
    Choose(Groups(), "БУ-25");
    Press(kDeleteGroup);
    ASSERT_FALSE(dialogs.calls.empty());
    EXPECT_EQ(dialogs.calls[0].kind, ScriptedDialogs::Kind::MessageDlg);
    EXPECT_EQ(dialogs.calls[0].text, "Удалить выбранную группу?");
    EXPECT_EQ(dialogs.calls[0].type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(dialogs.calls[0].buttons, unsigned(mbOK | mbCancel));
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith("Ошибка при удалении группы: ")) << Messages()[0].toStdString();
    EXPECT_TRUE(ToldAsDbFailure(Messages()[0], "the group has students"));
    EXPECT_EQ(Scalar("select count(*) from groups where id = 1"), 1);
    EXPECT_EQ(Groups().GetText(), "БУ-25");
    EXPECT_EQ(Groups().GetValue().toInt(), 1);
    EXPECT_EQ(Column(Students(), "last_name"), QStringList({"Иванов", "Петрова"}));

    // Cancel deletes nothing.
    dialogs.calls.clear();
    Choose(Groups(), "ЮР-08");
    dialogs.answers = {mrCancel};
    Press(kDeleteGroup);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from groups where id = %1").arg(id)), 1);
    EXPECT_EQ(Groups().GetText(), "ЮР-08");

    // The deleted group's place in the combo now holds ЮР-26: the combo names no group instead, and the
    // students list shows what the combo shows.
    Press(kDeleteGroup);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from groups where id = %1").arg(id)), 0);
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(Items(Groups()), QStringList({"БУ-25", "ФК-25", "ЮР-26"}));
    EXPECT_EQ(Groups().GetValue().toInt(), 0);
    EXPECT_EQ(Groups().GetText(), "[пустое значение]");
    EXPECT_EQ(Column(Students(), "last_name"), QStringList());
}

TEST_F(StudentsGroups, StartDatesAsTheServerReadsThemAndAFailedSave)
{
    Open(kMetod);
    const struct {
        const char* typed;
        const char* stored;
    } dates[] = {{"1.9.2008", "01.09.2008"}, {"01.09.2008", "01.09.2008"}, {"31.12.1999", "31.12.1999"},
                 {"29.02.2028", "29.02.2028"}};
    int n = 0;
    for (const auto& d : dates) {
        const QString name = QStringLiteral("Д-%1").arg(++n);
        Press(kAddGroup);
        auto& add = Top<TKVRAddGroupWnd>();
        Choose(*add.SpecialityCombo(), "Юриспруденция");
        Retype(*add.GroupNameEdit(), name);
        Retype(*add.StartDateEdit(), QString::fromUtf8(d.typed));
        ClickOn(*add.OkButton());
        EXPECT_EQ(Db(QStringLiteral("select cdate from groups where gname = '%1'").arg(name)), QString::fromUtf8(d.stored))
            << d.typed;
        EXPECT_EQ(Groups().GetText(), name);
    }
    EXPECT_TRUE(dialogs.calls.empty());

    // A group needs its speciality and its start date (its students see their curriculum through them); a
    // date that does not exist, or is no date, is refused naming the field. The window stays with the input.
    const QString noDate = QStringLiteral("В поле \"Дата начала обучения\" должна быть дата в виде ДД.ММ.ГГГГ.");
    const struct {
        const char* speciality; // nullptr: none chosen
        const char* date;
        QString told;
    } refused[] = {
        {nullptr, "01.09.2008", QStringLiteral("Не выбрано значение в поле \"Специальность (РУП)\".")},
        {"Юриспруденция", "", QStringLiteral("Не заполнено поле \"Дата начала обучения\".")},
        {"Юриспруденция", "  ", QStringLiteral("Не заполнено поле \"Дата начала обучения\".")},
        {"Юриспруденция", "32.13.2026", noDate},
        {"Юриспруденция", "сентябрь", noDate},
        {"Юриспруденция", "29.02.2027", noDate},
        {"Юриспруденция", "1.9.08", noDate},
        {"Юриспруденция", "01.09.2008 ", noDate},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.date);
        dialogs.calls.clear();
        Press(kAddGroup);
        auto& add = Top<TKVRAddGroupWnd>();
        if (r.speciality)
            Choose(*add.SpecialityCombo(), r.speciality);
        Retype(*add.GroupNameEdit(), "Д-плохая");
        Retype(*add.StartDateEdit(), QString::fromUtf8(r.date));
        ClickOn(*add.OkButton());
        EXPECT_EQ(Messages(), QStringList{r.told + "\rДанные не сохранены."});
        ASSERT_EQ(&Top<TKVRAddGroupWnd>(), &add);
        EXPECT_EQ(add.StartDateEdit()->GetText(), QString::fromUtf8(r.date));
        EXPECT_EQ(add.GroupNameEdit()->GetText(), "Д-плохая");
        ClickOn(*add.CancelButton());
        EXPECT_EQ(Scalar("select count(*) from `groups` where gname = 'Д-плохая'"), 0);
    }
    dialogs.calls.clear();

    // An edit may not take the speciality or the start date away either: the group keeps both.
    Choose(Groups(), "Д-1");
    Press(kEditGroup);
    auto& edit = Top<TKVRAddGroupWnd>();
    Retype(*edit.StartDateEdit(), "");
    ClickOn(*edit.OkButton());
    EXPECT_EQ(Messages(), QStringList{"Не заполнено поле \"Дата начала обучения\".\rДанные не сохранены."});
    ASSERT_EQ(&Top<TKVRAddGroupWnd>(), &edit);
    ClickOn(*edit.CancelButton());
    EXPECT_EQ(Db("select id_faculty, cdate from `groups` where gname = 'Д-1'"), "5|01.09.2008");
    dialogs.calls.clear();

    // The server refuses the name: the message says nothing was saved, the window keeps the input for
    // another try, and the combo is as it was.
    RootSql("DELIMITER //\nCREATE TRIGGER refuse_group BEFORE INSERT ON `groups` FOR EACH ROW BEGIN "
            "IF NEW.gname = 'ОТКАЗ' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'group refused'; END IF; END //\n");
    const QStringList before = Items(Groups());
    Press(kAddGroup);
    auto& add = Top<TKVRAddGroupWnd>();
    Choose(*add.SpecialityCombo(), "Юриспруденция");
    Retype(*add.GroupNameEdit(), "ОТКАЗ");
    Retype(*add.StartDateEdit(), "01.09.2026");
    ClickOn(*add.OkButton());
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith(kSaveError));
    EXPECT_TRUE(Messages()[0].endsWith("\rДанные не сохранены.")) << Messages()[0].toStdString();
    EXPECT_TRUE(ToldAsDbFailure(Messages()[0], "group refused"));
    ASSERT_EQ(&Top<TKVRAddGroupWnd>(), &add);
    EXPECT_EQ(add.GroupNameEdit()->GetText(), "ОТКАЗ");
    ClickOn(*add.CancelButton());
    EXPECT_EQ(Items(Groups()), before);
    EXPECT_EQ(Groups().GetText(), "Д-1");
    EXPECT_FALSE(form->MainConnection.InTransaction());
    RootSql("DROP TRIGGER refuse_group");
}

// ---- one student

TEST_F(StudentsGroups, PersonalDataIsEditedInCyrillic)
{
    Open(kMetod);
    Choose(Groups(), "БУ-25");
    DoubleClickOn(StudentRow("Петрова"));
    TKVRWindow& wnd = Top();
    EXPECT_EQ(wnd.Caption(), "Личные данные студента");
    ExpectCentred(wnd, 464, 340);
    EXPECT_EQ(wnd.Color(), 0xFF404040u);
    const QStringList names = {"Last_Name", "First_Name", "Middle_Name", "Email", "Phones", "Home_address", "Contract"};
    QStringList presets;
    for (const QString& name : names)
        presets << Named<TRgnEdit>(wnd, name).GetText();
    EXPECT_EQ(presets, QStringList({"Петрова", "Анна", "Михайловна", "petrova@example.org", "+7 900 000-00-07",
                                    "ул. Учебная, д. 7", "Д-2025/007"}));
    EXPECT_EQ(Named<TRgnEdit>(wnd, "home_address").Left(), 100);
    EXPECT_EQ(Named<TRgnEdit>(wnd, "home_address").Width(), 320);

    Retype(Named<TRgnEdit>(wnd, "Last_Name"), "Петрова-Водкина");
    Retype(Named<TRgnEdit>(wnd, "Middle_Name"), "Ёлкина");
    Retype(Named<TRgnEdit>(wnd, "Home_address"), "г. Тверь, ул. Победы, д. 5, кв. 12");
    Retype(Named<TRgnEdit>(wnd, "Email"), "");
    ClickOn(*wnd.OkButton());
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(Db("select last_name, first_name, middle_name, email, phones, home_address, contract from accounts_info "
                 "where id_account = 7"),
              "Петрова-Водкина|Анна|Ёлкина||+7 900 000-00-07|г. Тверь, ул. Победы, д. 5, кв. 12|Д-2025/007");
    EXPECT_EQ(Column(Students(), "last_name"), QStringList({"Иванов", "Петрова-Водкина"}));
    EXPECT_EQ(Students().List()->GetSelectedRecNo(), 2);
    EXPECT_FALSE(form->MainConnection.InTransaction());

    // Cancel stores nothing.
    DoubleClickOn(StudentRow("Иванов"));
    Retype(Named<TRgnEdit>(Top(), "Last_Name"), "Другой");
    ClickOn(*Top().CancelButton());
    EXPECT_EQ(Db("select last_name from accounts_info where id_account = 6"), "Иванов");

    // A refused save is shown and rolled back; the list is read again.
    RootSql("DELIMITER //\nCREATE TRIGGER refuse_info BEFORE UPDATE ON accounts_info FOR EACH ROW BEGIN "
            "IF NEW.last_name = 'Ошибка' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'info refused'; END IF; END //\n");
    DoubleClickOn(StudentRow("Иванов"));
    Retype(Named<TRgnEdit>(Top(), "Last_Name"), "Ошибка");
    ClickOn(*Top().OkButton());
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith(kSaveError));
    EXPECT_TRUE(ToldAsDbFailure(Messages()[0], "info refused"));
    EXPECT_EQ(Db("select last_name from accounts_info where id_account = 6"), "Иванов");
    EXPECT_FALSE(form->MainConnection.InTransaction());
    EXPECT_EQ(Column(Students(), "last_name"), QStringList({"Иванов", "Петрова-Водкина"}));
    RootSql("DROP TRIGGER refuse_info");
}

TEST_F(StudentsGroups, ALockTakesItsCauseAndAnUnlockNeedsNoWindow)
{
    Open(kAdmin);
    Choose(Groups(), "БУ-25");
    SelectStudent("Иванов");
    Press(kLock);
    TKVRWindow& wnd = Top();
    EXPECT_EQ(wnd.Caption(), "Блокировка пользователя");
    ExpectCentred(wnd, 400, 220);
    auto& causes = Named<TRgnComboBox>(wnd, "lock_cause");
    EXPECT_EQ(Items(causes), QStringList({"Неоплата обучения", "Нарушение правил тестирования", "По заявлению студента"}));
    EXPECT_EQ(QRect(causes.Left(), causes.Top(), causes.Width(), causes.Height()),
              QRect(16, 44, wnd.Content()->Width() - 34, 24));
    Choose(causes, "Нарушение правил тестирования");
    ClickOn(*wnd.OkButton());
    EXPECT_EQ(Db("select is_active, lock_cause from accounts_list where id = 6"), "0|Нарушение правил тестирования");
    EXPECT_EQ(Column(Students(), "is_active_str"), QStringList({"нет", "есть"}));
    EXPECT_EQ(Students().List()->GetSelectedRecNo(), 1);

    // Locked: the same button lifts it at once.
    Press(kLock);
    EXPECT_FALSE(WindowShown("Блокировка пользователя"));
    EXPECT_EQ(Db("select is_active, lock_cause from accounts_list where id = 6"), "1|NULL");

    EXPECT_TRUE(dialogs.calls.empty());

    // No cause chosen: refused, the window stays, the account stays open.
    Press(kLock);
    TKVRWindow& again = Top();
    ClickOn(*again.OkButton());
    EXPECT_EQ(Messages(), QStringList{"Не заполнено поле \"Причина блокировки\".\rДанные не сохранены."});
    EXPECT_EQ(&Top(), &again);
    EXPECT_EQ(Db("select is_active, lock_cause from accounts_list where id = 6"), "1|NULL");
    ClickOn(*again.CancelButton());
}

TEST_F(StudentsGroups, AnAccountantsLockIsLiftedByAccountantsAndTheAdministratorOnly)
{
    const struct {
        DemoAccount who;
        std::vector<std::pair<const char*, bool>> causes; // the lock cause, and whether this role lifts it
    } cases[] = {
        {kMetod, {{"Задолженность перед бухгалтерией", false}, {"Бухгалтерия: неоплата", false},
                  {"Нарушение правил тестирования", true}}},
        {kDirector, {{"БУХГАЛТЕРИЯ", false}}},
        {kBuh, {{"Бухгалтерия: неоплата", true}}},
        {kAdmin, {{"задолженность перед бухгалтерией", true}}},
    };
    for (const auto& c : cases) {
        dialogs.calls.clear();
        Open(c.who);
        Choose(Groups(), "БУ-25");
        for (const auto& [cause, lifts] : c.causes) {
            SCOPED_TRACE(c.who.login.toStdString() + " " + cause);
            TADOCommand lock(admin_.get());
            lock.SetCommandText("update accounts_list set is_active = 0, lock_cause = :c where id = 7");
            lock.Parameters.ParamByName("c").SetString(QString::fromUtf8(cause));
            lock.Execute();
            Press(QStringLiteral("Обновить список"));
            SelectStudent("Петрова");
            dialogs.calls.clear();
            Press(kLock);
            if (lifts) {
                EXPECT_TRUE(dialogs.calls.empty());
                EXPECT_EQ(Db("select is_active, lock_cause from accounts_list where id = 7"), "1|NULL");
                EXPECT_EQ(Column(Students(), "is_active_str"), QStringList({"есть", "есть"}));
            } else {
                EXPECT_EQ(Messages(), QStringList{"Для снятия блокировки обратитесь в бухгалтерию."});
                EXPECT_EQ(Db("select is_active, lock_cause from accounts_list where id = 7"),
                          QStringLiteral("0|") + QString::fromUtf8(cause));
            }
        }
    }
}

TEST_F(StudentsGroups, ANewPasswordSignsInAndTheOldOneNoLonger)
{
    MemoryClipboard clipboard;
    Open(kMetod);
    Choose(Groups(), "БУ-25");
    SelectStudent("Иванов");
    ASSERT_TRUE(SignsIn("ivanov", "k4821m"));
    const QString others = Db("select group_concat(apsw order by id) from accounts_list where id <> 6");

    // Cancel changes nothing.
    dialogs.answers = {mrCancel};
    Press(kNewPassword);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, "Сменить пароль?");
    EXPECT_EQ(dialogs.calls[0].type, TMsgDlgType::mtConfirmation);
    EXPECT_TRUE(SignsIn("ivanov", "k4821m"));
    EXPECT_FALSE(clipboard.HasText());

    dialogs.calls.clear();
    Press(kNewPassword);
    ASSERT_EQ(Messages().size(), 1);
    const QRegularExpressionMatch m =
        QRegularExpression("^Новый пароль \"([a-y][0-9]{4}[a-y])\", скопирован в буфер обмена\\.$").match(Messages()[0]);
    ASSERT_TRUE(m.hasMatch()) << Messages()[0].toStdString();
    const QString password = m.captured(1);
    EXPECT_EQ(clipboard.Text(), password);
    EXPECT_TRUE(SignsIn("ivanov", password));
    EXPECT_FALSE(SignsIn("ivanov", "k4821m"));
    EXPECT_TRUE(Db("select apsw from accounts_list where id = 6").startsWith("$argon2id$"));
    // Nobody else's password changed.
    EXPECT_EQ(Db("select group_concat(apsw order by id) from accounts_list where id <> 6"), others);
}

TEST_F(StudentsGroups, NoPasswordIsShownUnlessExactlyTheShownAccountTookIt)
{
    MemoryClipboard clipboard;
    admin_->Execute("insert into accounts_list(id, aname, apsw, id_priv) values (50, 'gone', '', 4)");
    admin_->Execute("insert into accounts_info(id_account, last_name, first_name) values (50, 'Ушедший', 'Иван')");
    admin_->Execute("insert into group_struct(id_account, id_group) values (50, 1)");
    admin_->Execute("insert into `groups`(id, gname, id_faculty) values (9, 'ПУСТАЯ', 3)");
    Open(kAdmin);

    // A group without students: nobody to give a password to.
    ClickOn(*Groups().RefreshButton());
    Choose(Groups(), "ПУСТАЯ");
    Press(kNewPassword);
    EXPECT_TRUE(Errors().isEmpty());
    EXPECT_EQ(Messages(), QStringList{"Выберите студента."});

    // The account went after the list was read: no row takes the password, and none is shown.
    dialogs.calls.clear();
    Choose(Groups(), "БУ-25");
    SelectStudent("Ушедший");
    admin_->Execute("delete from accounts_list where id = 50");
    Press(kNewPassword);
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].startsWith("Пароль не изменён")) << Errors()[0].toStdString();
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_FALSE(clipboard.HasText());
}

TEST_F(StudentsGroups, AStudentMovesToAnotherGroup)
{
    Open(kDirector);
    Choose(Groups(), "БУ-25");
    SelectStudent("Иванов");
    Press(kMove);
    TKVRWindow& wnd = Top();
    EXPECT_EQ(wnd.Caption(), "Перемещение студента");
    ExpectCentred(wnd, 380, 200);
    auto& group = Named<TRgnComboBox>(wnd, "Group");
    EXPECT_EQ(group.GetText(), "БУ-25");
    EXPECT_EQ(group.DropDownWidth(), 180);
    EXPECT_EQ(QRect(group.Left(), group.Top(), group.Width(), group.Height()), QRect(170, 48, 140, 24));
    EXPECT_EQ(Items(group), QStringList({"БУ-25", "ФК-25", "ЮР-26"}));
    bool named = false;
    for (const auto& child : wnd.Content()->GetObjects())
        if (const auto* label = dynamic_cast<const TRgnLabel*>(child.get()); label && label->Text() == "Иванов Сергей Николаевич")
            named = label->Left() == 8 && label->Top() == 16;
    EXPECT_TRUE(named);

    // To the group shown: nothing changes.
    ClickOn(*wnd.OkButton());
    EXPECT_EQ(Column(Students(), "last_name"), QStringList({"Иванов", "Петрова"}));

    SelectStudent("Иванов");
    Press(kMove);
    Choose(Named<TRgnComboBox>(Top(), "Group"), "ФК-25");
    ClickOn(*Top().OkButton());
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(Db("select group_concat(id_group) from group_struct where id_account = 6"), "2");
    EXPECT_EQ(Column(Students(), "last_name"), QStringList({"Петрова"}));
    Choose(Groups(), "ФК-25");
    EXPECT_EQ(Column(Students(), "last_name"), QStringList({"Иванов", "Орлов", "Сидоров"}));
}

// What the personal-data window refuses: each failure names its field, keeps the window open with the
// input, and stores nothing.
TEST_F(StudentsGroups, PersonalDataIsStoredAsTypedOrRefusedNamingTheField)
{
    Open(kMetod);
    Choose(Groups(), "БУ-25");
    const QString before = Db("select last_name, first_name, middle_name, email, phones, home_address, contract "
                              "from accounts_info where id_account = 7");
    QString address318;
    while (address318.size() < 318)
        address318 += QStringLiteral("ул. Длинная, д. 1; ");
    address318.truncate(318);
    const struct {
        const char* field;
        QString typed;
        QString told;
    } cases[] = {
        {"Home_address", address318, QStringLiteral("Поле \"Адрес\" вмещает не более 255 знаков, введено 318.")},
        {"Last_Name", QString(65, QChar(u'Ж')), QStringLiteral("Поле \"Фамилия\" вмещает не более 64 знаков, введено 65.")},
        {"Last_Name", QString(), QStringLiteral("Не заполнено поле \"Фамилия\".")},
        {"Last_Name", QStringLiteral("   "), QStringLiteral("Не заполнено поле \"Фамилия\".")},
        {"First_Name", QString(), QStringLiteral("Не заполнено поле \"Имя\".")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed.toStdString());
        dialogs.calls.clear();
        DoubleClickOn(StudentRow("Петрова"));
        TKVRWindow& wnd = Top();
        TRgnEdit& edit = Named<TRgnEdit>(wnd, QString::fromLatin1(c.field));
        ClickOn(edit);
        Key(VK_END);
        for (qsizetype i = edit.GetText().size(); i > 0; --i)
            Key(VK_BACK, QChar(8));
        Type(c.typed);
        ClickOn(*wnd.OkButton());
        EXPECT_EQ(Messages(), QStringList{c.told + "\rДанные не сохранены."});
        ASSERT_EQ(&Top(), &wnd);
        EXPECT_EQ(edit.GetText(), c.typed);
        ClickOn(*wnd.CancelButton());
        EXPECT_EQ(Db("select last_name, first_name, middle_name, email, phones, home_address, contract "
                     "from accounts_info where id_account = 7"),
                  before);
    }

    // An address of exactly 255 characters is stored whole.
    dialogs.calls.clear();
    DoubleClickOn(StudentRow("Петрова"));
    Retype(Named<TRgnEdit>(Top(), "Home_address"), address318.left(255));
    ClickOn(*Top().OkButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(Db("select home_address from accounts_info where id_account = 7"), address318.left(255));

    // A group without a name is refused too.
    Press(kAddGroup);
    auto& add = Top<TKVRAddGroupWnd>();
    Choose(*add.SpecialityCombo(), "Юриспруденция");
    ClickOn(*add.OkButton());
    EXPECT_EQ(Messages(), QStringList{"Не заполнено поле \"Номер группы\".\rДанные не сохранены."});
    EXPECT_EQ(&Top<TKVRAddGroupWnd>(), &add);
    ClickOn(*add.CancelButton());
}

// A save that re-sorts the list leaves the saved student selected, so the next command acts on them.
TEST_F(StudentsGroups, AfterASaveTheSavedStudentIsSelectedWhereverTheyMoved)
{
    Open(kAdmin);
    Choose(Groups(), "БУ-25");
    SelectStudent("Иванов");
    DoubleClickOn(StudentRow("Иванов"));
    Retype(Named<TRgnEdit>(Top(), "Last_Name"), "Яковлев");
    ClickOn(*Top().OkButton());
    EXPECT_EQ(Column(Students(), "last_name"), QStringList({"Петрова", "Яковлев"}));
    EXPECT_EQ(Students().List()->GetSelectedRecNo(), 2);
    EXPECT_EQ(Students().List()->GetDataSet()->FieldByName("id_account")->AsInteger(), 6);
    // The next command hits him, not Петрова.
    Press(kLock);
    ClickOn(*Top().OkButton()); // no cause: refused
    Choose(Named<TRgnComboBox>(Top(), "lock_cause"), "Неоплата обучения");
    ClickOn(*Top().OkButton());
    EXPECT_EQ(Db("select is_active from accounts_list where id = 6"), "0");
    EXPECT_EQ(Db("select is_active from accounts_list where id = 7"), "1");
    EXPECT_EQ(Students().List()->GetDataSet()->FieldByName("id_account")->AsInteger(), 6);
}

// The server drops the program's connection while a staff dialog is open: the one OK reconnects and
// stores the input, without a word and without a second OK.
TEST_F(StudentsGroups, AfterTheServerDroppedTheConnectionOneOkSavesTheInput)
{
    TKVRWindow& wnd = PetrovasNewPhoneTyped();
    // The server drops the program's connection, as a restart does.
    RootSql(QStringLiteral("KILL CONNECTION %1").arg(SessionId()));

    ClickOn(*wnd.OkButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(Screen().IsQueued(&wnd));
    EXPECT_EQ(Db("select phones from accounts_info where id_account = 7"), "+7 900 123-45-67");
    EXPECT_TRUE(Column(Students(), "phones").contains("+7 900 123-45-67"));
}

// The server took the new group, and the connection goes as the program asks for its id: the save starts
// again on the new session, and the group is stored once and shown under its own id, without a word.
TEST_F(StudentsGroups, AGroupAddWhoseConnectionIsLostBeforeTheIdReadIsStoredOnceAndShown)
{
    testdb::TcpRelay relay(server_.port);
    testdb::Server via = server_;
    via.port = relay.Port();
    WriteIniFor(via, kDb);
    Open(kAdmin);
    Press(kAddGroup);
    auto& add = Top<TKVRAddGroupWnd>();
    Choose(*add.SpecialityCombo(), "Финансы и кредит");
    Retype(*add.GroupNameEdit(), "ФК-28");
    Retype(*add.StartDateEdit(), "1.9.2008");
    relay.CloseOn("last_insert_id");
    dialogs.calls.clear();
    ClickOn(*add.OkButton());

    EXPECT_EQ(relay.Cuts(), 1);
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_FALSE(WindowShown("Новая группа"));
    EXPECT_EQ(Scalar("select count(*) from groups where gname = 'ФК-28'"), 1);
    EXPECT_EQ(Groups().GetText(), "ФК-28");
    EXPECT_EQ(Groups().GetValue().toInt(), Scalar("select id from groups where gname = 'ФК-28'"));
    // The form signs out through the relay while it is there.
    form.reset();
}

// The link stalls between two statements of a save: the session the program leaves behind still holds the
// row it read for update, in its open transaction. The program gives up on the link, ends that session on
// the server and stores the input once on a new one, without a word; another desk then changes the row at
// once, and no session of the stalled link is left on the server.
TEST_F(StudentsGroups, ASaveStalledBetweenItsStatementsIsStoredOnceAndLeavesNothingOnTheServer)
{
    testdb::TcpRelay relay(server_.port);
    WriteIniThrough(relay.Port(), kDb);
    const ShortDatabaseTimeout bound;
    TKVRWindow& wnd = PetrovasNewPhoneTyped();
    const int stalled = SessionId();
    // The row is read for update; the update after it never reaches the server.
    relay.StallOnSend("update accounts_info");
    dialogs.calls.clear();
    ClickOn(*wnd.OkButton());

    EXPECT_EQ(relay.Held(), 1);
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(Closed(wnd));
    EXPECT_EQ(Db("select phones from accounts_info where id_account = 7"), "+7 900 123-45-67");
    std::unique_ptr<TADOConnection> other;
    testdb::Connect(server_, kDb, other);
    other->SetCommandTimeout(2); // a wait would end within a second
    EXPECT_EQ(other->Execute("update accounts_info set email='petrova.anna@example.net' where id_account=7"), 1);
    EXPECT_EQ(Db(QStringLiteral("select count(*) from information_schema.processlist where id=%1").arg(stalled)), "0");
    relay.Resume();
    EXPECT_EQ(Db("select phones, email from accounts_info where id_account = 7"), "+7 900 123-45-67|petrova.anna@example.net");
    form.reset(); // before the relay goes
}

// A staff dialog's COMMIT is held on a stalled link while no new connection reaches the server, and the user
// gives up at the prompts: the dialog says that it is not known whether the data were saved and stays open.
// Its next OK, with the server back, first learns whether that save landed: when it did (the held COMMIT
// landed meanwhile), the dialog closes as saved and nobody is blamed; when not (the new session came first
// and ended the old one, so the held COMMIT never lands), it saves. Either way the row is stored once: an
// update with a row guard (personal data) and an insert without one (a new group, in both orders), and a
// new group ends as a new group does, chosen in the groups combo.
TEST_F(StudentsGroups, ASaveWhoseCommitIsHeldWhileTheServerIsGoneIsLearntAtTheNextOk)
{
    struct Case {
        const char* name;
        bool landsFirst;
        bool group; // a new group, else Петрова's phone
    };
    const Case cases[] = {{"personal data, the held COMMIT lands first", true, false},
                          {"a new group, the program is back first", false, true},
                          {"a new group, the held COMMIT lands first", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        testdb::TcpRelay relay(server_.port);
        WriteIniThrough(relay.Port(), kDb);
        const ShortDatabaseTimeout bound;
        TKVRWindow* wnd = nullptr;
        QString stored; // counts the rows that hold the input
        if (c.group) {
            Open(kAdmin);
            Press(kAddGroup);
            auto& add = Top<TKVRAddGroupWnd>();
            Choose(*add.SpecialityCombo(), "Финансы и кредит");
            Retype(*add.GroupNameEdit(), "ФК-29");
            Retype(*add.StartDateEdit(), "1.9.2008");
            wnd = &add;
            stored = "select count(*) from groups where gname = 'ФК-29'";
        } else {
            wnd = &PetrovasNewPhoneTyped();
            stored = "select count(*) from accounts_info where id_account = 7 and phones = '+7 900 123-45-67'";
        }
        relay.StallOnSend(QByteArray("\x03" "commit", 7));
        NoNewConnectionsAndGiveUp();
        dialogs.calls.clear();
        ClickOn(*wnd->OkButton());

        QStringList texts = dialogs.texts();
        ASSERT_EQ(texts.size(), 3) << texts.join(" | ").toStdString();
        EXPECT_TRUE(ToldNoServer(texts.mid(0, 2)));
        EXPECT_EQ(texts[2], "Связь с сервером прервалась во время сохранения, и неизвестно, успели ли данные "
                            "сохраниться.\rОкно осталось открытым: когда связь восстановится, нажмите ОК ещё раз. "
                            "Программа проверит, сохранены ли данные, и сохранит их, если нет.");
        EXPECT_FALSE(Closed(*wnd));
        EXPECT_EQ(relay.Held(), 1);

        if (c.landsFirst) {
            relay.Resume();
            Eventually([&] { return Db(stored) == "1"; });
            ASSERT_EQ(Db(stored), "1");
        }
        ServerBack();
        dialogs.calls.clear();
        ClickOn(*wnd->OkButton());
        EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
        EXPECT_TRUE(Closed(*wnd));
        EXPECT_EQ(Db(stored), "1");
        relay.Resume();
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // what the link held had its chance to land
        EXPECT_EQ(Db(stored), "1");
        if (c.group) {
            EXPECT_EQ(Db("select count(*) from groups where gname like 'ФК-2%'"), "2");
            EXPECT_TRUE(Items(Groups()).contains("ФК-29"));
            EXPECT_EQ(Groups().GetText(), "ФК-29");
        }
        form.reset(); // before the relay goes
    }
}

// A staff dialog's COMMIT is held and the user gives up at the prompts; the held COMMIT lands, and with the
// server back the user corrects the input before the next OK. The correction is stored over what the first
// OK stored (the personal data over their row, a new group into the row its add made), the dialog closes
// without a word, and nothing is stored twice.
TEST_F(StudentsGroups, AnInputCorrectedAfterAnUnknownSaveIsStoredOverWhatTheFirstOkStored)
{
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group ? "a new group" : "personal data");
        SetUp();
        testdb::TcpRelay relay(server_.port);
        WriteIniThrough(relay.Port(), kDb);
        const ShortDatabaseTimeout bound;
        TKVRWindow* wnd = nullptr;
        TRgnEdit* edit = nullptr;
        QString first, corrected;
        const int groups = Scalar("select count(*) from groups");
        if (group) {
            auto& add = NewGroupTyped("ФК-29");
            wnd = &add;
            edit = add.GroupNameEdit();
            first = "ФК-29";
            corrected = "ФК-30";
        } else {
            wnd = &PetrovasNewPhoneTyped();
            edit = &Named<TRgnEdit>(*wnd, "Phones");
            first = "+7 900 123-45-67";
            corrected = "+7 900 765-43-21";
        }
        const QString stored = group ? QStringLiteral("select group_concat(gname order by gname) from groups where gname like 'ФК-__'")
                                     : QStringLiteral("select phones from accounts_info where id_account = 7");
        CommitHeldAndGivenUp(relay, [&] { ClickOn(*wnd->OkButton()); }, kUnknownDialogSave);
        EXPECT_FALSE(Closed(*wnd));
        HeldCommitLands(relay, stored, group ? "ФК-25,ФК-29" : first);

        ServerBack();
        Retype(*edit, corrected);
        dialogs.calls.clear();
        ClickOn(*wnd->OkButton());
        EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
        EXPECT_TRUE(Closed(*wnd));
        EXPECT_EQ(Db(stored), group ? "ФК-25,ФК-30" : corrected);
        EXPECT_EQ(Scalar("select count(*) from groups"), groups + (group ? 1 : 0));
        if (group) {
            EXPECT_TRUE(Items(Groups()).contains(corrected));
            EXPECT_EQ(Groups().GetText(), corrected);
        } else {
            EXPECT_TRUE(Column(Students(), "phones").contains(corrected));
        }
        form.reset(); // before the relay goes
    }
}

// A new group's COMMIT is held and given up on; the server ends the session that held it, as a restart does,
// and another desk's group takes the id the add had been given. The next OK does not take that row for its
// own: it stores the group once and leaves the other desk's row as it is.
TEST_F(StudentsGroups, AnAddWhoseIdAnotherDesksRowTookIsStoredAtTheNextOk)
{
    testdb::TcpRelay relay(server_.port);
    WriteIniThrough(relay.Port(), kDb);
    const ShortDatabaseTimeout bound;
    auto& add = NewGroupTyped("ФК-29");
    const int session = SessionId();
    const int id = Scalar("select auto_increment from information_schema.tables "
                          "where table_schema = database() and table_name = 'groups'");
    CommitHeldAndGivenUp(relay, [&] { ClickOn(*add.OkButton()); }, kUnknownDialogSave);
    RootSql(QStringLiteral("KILL CONNECTION %1").arg(session));
    Eventually([&] { return Db(QStringLiteral("select count(*) from information_schema.processlist where id=%1").arg(session)) == "0"; });
    RootSql(QStringLiteral("insert into `groups`(id, gname, id_faculty, cdate) "
                           "select %1, 'ДР-1', id_faculty, cdate from `groups` where gname = 'ФК-25'")
                .arg(id));

    ServerBack();
    dialogs.calls.clear();
    ClickOn(*add.OkButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(Closed(add));
    EXPECT_EQ(Db("select count(*) from groups where gname = 'ФК-29'"), "1");
    EXPECT_EQ(Db(QStringLiteral("select gname from groups where id = %1").arg(id)), "ДР-1");
    relay.Resume();
    form.reset(); // before the relay goes
}

// Cancel of a staff dialog whose save is not known asks first, and "no" keeps the dialog; the close button
// asks too. Closed, the list shows what the held COMMIT stored as soon as the server answers again.
TEST_F(StudentsGroups, CancelOfADialogWhoseSaveIsUnknownAsksAndItsListShowsTheSaveOnceTheServerAnswers)
{
    testdb::TcpRelay relay(server_.port);
    WriteIniThrough(relay.Port(), kDb);
    const ShortDatabaseTimeout bound;
    TKVRWindow& wnd = PetrovasNewPhoneTyped();
    const QString phone = "+7 900 123-45-67";
    CommitHeldAndGivenUp(relay, [&] { ClickOn(*wnd.OkButton()); }, kUnknownDialogSave);
    HeldCommitLands(relay, "select phones from accounts_info where id_account = 7", phone);
    EXPECT_FALSE(Column(Students(), "phones").contains(phone));

    dialogs.calls.clear();
    dialogs.answers = {mrNo};
    ClickOn(*wnd.CancelButton());
    EXPECT_EQ(dialogs.texts(), QStringList{kCloseUnknown});
    EXPECT_FALSE(Closed(wnd));
    dialogs.calls.clear();
    dialogs.answers = {mrYes};
    ClickOn(*wnd.CloseButton());
    EXPECT_EQ(dialogs.texts(), QStringList{kCloseUnknown});
    EXPECT_TRUE(Closed(wnd));
    EXPECT_FALSE(Column(Students(), "phones").contains(phone));

    ServerBack();
    EXPECT_TRUE(CheckConnection(form->MainConnection, true)); // the globe's look
    QCoreApplication::processEvents();
    EXPECT_TRUE(Column(Students(), "phones").contains(phone));
    EXPECT_EQ(Db("select count(*) from accounts_info where phones = '+7 900 123-45-67'"), "1");
    form.reset(); // before the relay goes
}

// A dialog whose save is unknown closed with "Да": its list shows what the held COMMIT stored once the server
// answers again, as the question promised, with nobody pressing anything: the program looks by itself,
// without a box.
TEST_F(StudentsGroups, AClosedDialogsListShowsItsLandedSaveByItselfOnceTheServerAnswers)
{
    const ProgramSetting look(TForm1::LookSeconds, 1);
    testdb::TcpRelay relay(server_.port);
    WriteIniThrough(relay.Port(), kDb);
    const ShortDatabaseTimeout bound;
    TKVRWindow& wnd = PetrovasNewPhoneTyped();
    const QString phone = "+7 900 123-45-67";
    CommitHeldAndGivenUp(relay, [&] { ClickOn(*wnd.OkButton()); }, kUnknownDialogSave);
    HeldCommitLands(relay, "select phones from accounts_info where id_account = 7", phone);
    dialogs.calls.clear();
    dialogs.answers = {mrYes};
    ClickOn(*wnd.CancelButton());
    EXPECT_EQ(dialogs.texts(), QStringList{kCloseUnknown});
    ASSERT_TRUE(Closed(wnd));

    dialogs.calls.clear();
    EXPECT_FALSE(Column(Students(), "phones").contains(phone));
    ServerBack();
    EXPECT_TRUE(EventuallyRunning([&] { return Column(Students(), "phones").contains(phone); }));
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    form.reset(); // before the relay goes
}

// Петрова's phone: its COMMIT is held and given up on and lands, and then another desk changes her address.
// The next OK tells the user that his data were stored and that another user changed the record after
// them, and the window closes; his own phone is never offered as another user's value. With the phone
// corrected since, the correction is not stored over the other desk's address: the box says what was stored
// and what was not, and offers the address alone; the OK after it stores the correction.
TEST_F(StudentsGroups, AnOwnSaveFoundStoredUnderAnotherDesksChangeIsToldAsStored)
{
    const QString storedThenChanged = QStringLiteral("Данные, отправленные перед разрывом связи, сохранены. После "
                                                     "этого запись изменена другим пользователем.");
    const QString row = QStringLiteral("select phones, home_address from accounts_info where id_account = 7");
    const QString first = "+7 900 123-45-67", corrected = "+7 900 765-43-21", address = "г. Тверь, ул. Новая, 1";
    for (const bool correct : {false, true}) {
        SCOPED_TRACE(correct ? "the phone corrected since" : "the window as it was sent");
        SetUp();
        testdb::TcpRelay relay(server_.port);
        WriteIniThrough(relay.Port(), kDb);
        const ShortDatabaseTimeout bound;
        TKVRWindow& wnd = PetrovasNewPhoneTyped();
        CommitHeldAndGivenUp(relay, [&] { ClickOn(*wnd.OkButton()); }, kUnknownDialogSave);
        HeldCommitLands(relay, "select phones from accounts_info where id_account = 7", first);
        admin_->Execute(QStringLiteral("update accounts_info set home_address = '%1' where id_account = 7").arg(address));

        ServerBack();
        if (correct)
            Retype(Named<TRgnEdit>(wnd, "Phones"), corrected);
        dialogs.calls.clear();
        dialogs.answers = {mrYes};
        ClickOn(*wnd.OkButton());
        if (!correct) {
            EXPECT_EQ(dialogs.texts(), QStringList{storedThenChanged});
            EXPECT_TRUE(Closed(wnd));
            EXPECT_EQ(Db(row), first + "|" + address);
            EXPECT_TRUE(Column(Students(), "phones").contains(first));
        } else {
            EXPECT_EQ(dialogs.texts(),
                      QStringList{storedThenChanged + "\rИсправления, внесённые в окно после разрыва связи, не "
                                                      "сохранены.\rЗагрузить в окно значения, сохранённые другим "
                                                      "пользователем?"});
            EXPECT_FALSE(Closed(wnd));
            EXPECT_EQ(Named<TRgnEdit>(wnd, "Phones").GetText(), corrected);
            EXPECT_EQ(Named<TRgnEdit>(wnd, "Home_address").GetText(), address);
            EXPECT_EQ(Db(row), first + "|" + address);
            dialogs.calls.clear();
            ClickOn(*wnd.OkButton());
            EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
            EXPECT_TRUE(Closed(wnd));
            EXPECT_EQ(Db(row), corrected + "|" + address);
        }
        relay.Resume();
        dialogs.calls.clear();
        form.reset(); // before the relay goes
    }
}

// The lock window and the unlock command, each with its COMMIT held and given up on and the held COMMIT
// landing. The window's next OK finds its own lock and closes without blaming anybody. The unlock has no
// window: its words name none, and the same command pressed again finds its own unlock stored, without a
// word, the list showing it.
TEST_F(StudentsGroups, TheLockWindowAndTheUnlockKnowTheirOwnSaveAfterAnUnknownCommit)
{
    testdb::TcpRelay relay(server_.port);
    WriteIniThrough(relay.Port(), kDb);
    const ShortDatabaseTimeout bound;
    Open(kAdmin);
    Choose(Groups(), "БУ-25");
    SelectStudent("Иванов");
    const QString state = "select is_active, lock_cause from accounts_list where id = 6";
    Press(kLock);
    TKVRWindow& wnd = Top();
    Choose(Named<TRgnComboBox>(wnd, "lock_cause"), "Нарушение правил тестирования");
    CommitHeldAndGivenUp(relay, [&] { ClickOn(*wnd.OkButton()); }, kUnknownDialogSave);
    HeldCommitLands(relay, state, "0|Нарушение правил тестирования");
    ServerBack();
    dialogs.calls.clear();
    ClickOn(*wnd.OkButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(Closed(wnd));
    EXPECT_EQ(Column(Students(), "is_active_str"), QStringList({"нет", "есть"}));

    CommitHeldAndGivenUp(relay, [&] { Press(kLock); }, kUnknownListSave);
    HeldCommitLands(relay, state, "1|NULL");
    EXPECT_EQ(Column(Students(), "is_active_str"), QStringList({"нет", "есть"}));
    ServerBack();
    dialogs.calls.clear();
    Press(kLock);
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_FALSE(WindowShown("Блокировка пользователя"));
    EXPECT_EQ(Db(state), "1|NULL");
    EXPECT_EQ(Column(Students(), "is_active_str"), QStringList({"есть", "есть"}));
    form.reset(); // before the relay goes
}

// Another desk keeps Петрова's row far longer than the save may wait: however many runs it takes, the user
// hears it within one and a half statement bounds (and a second for the last run), in the words of a row
// being changed by another user; the dialog stays open and nothing is stored.
TEST_F(StudentsGroups, ARowAnotherDeskKeepsIsToldWithinOneAndAHalfStatementBounds)
{
    const ShortDatabaseTimeout bound(2); // a statement may run 2 s, a wait 1 s; the runs share 3 s
    TKVRWindow& wnd = PetrovasNewPhoneTyped();
    std::unique_ptr<TADOConnection> other;
    testdb::Connect(server_, kDb, other);
    other->BeginTrans();
    other->Execute("select phones from accounts_info where id_account=7 for update");
    dialogs.calls.clear();
    const auto clicked = std::chrono::steady_clock::now();
    ClickOn(*wnd.OkButton());
    const auto told = std::chrono::steady_clock::now() - clicked;
    other->RollbackTrans();

    EXPECT_LT(told, std::chrono::milliseconds(4500)); // five runs of a second's wait each took 5 s and more
    EXPECT_EQ(dialogs.texts(), QStringList{"Ошибка при сохранении данных:\rЭти данные сейчас изменяет другой "
                                           "пользователь. Повторите попытку немного позже.\rДанные не сохранены."});
    EXPECT_FALSE(Closed(wnd));
    EXPECT_NE(Db("select phones from accounts_info where id_account = 7"), "+7 900 123-45-67");
}

// Another desk holds Петрова's row in its transaction for longer than a statement may run: each wait of the
// save ends below the statement's bound and the save runs again, until the row is let go and stored, with
// no box.
TEST_F(StudentsGroups, ARowAnotherDeskHoldsPastTheStatementsBoundIsWaitedForAndStored)
{
    const ShortDatabaseTimeout bound(2); // a statement may run 2 s, a wait 1 s
    TKVRWindow& wnd = PetrovasNewPhoneTyped();
    std::unique_ptr<TADOConnection> other;
    testdb::Connect(server_, kDb, other);
    other->BeginTrans();
    other->Execute("select phones from accounts_info where id_account=7 for update");
    // Past the statement's bound of 2 s, within the 3 s the runs share.
    std::thread desk([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        other->RollbackTrans();
    });
    dialogs.calls.clear();
    ClickOn(*wnd.OkButton());
    desk.join();

    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(Closed(wnd));
    EXPECT_EQ(Db("select phones from accounts_info where id_account = 7"), "+7 900 123-45-67");
}

// Two desks on Кузнецова's personal data: the other desk stores a new phone while this desk types a new
// e-mail. OK here stores nothing and says why; the phone comes into the dialog only when asked for, beside
// the e-mail typed here, and the next OK stores both.
TEST_F(StudentsGroups, AnotherDesksChangeIsNotUndoneAndItsValuesCanBeLoaded)
{
    Open(kMetod);
    Choose(Groups(), "ЮР-26");
    DoubleClickOn(StudentRow("Кузнецова"));
    TKVRWindow& wnd = Top();
    admin_->Execute("update accounts_info set phones='+7 900 000-00-99' where id_account=9");
    Retype(Named<TRgnEdit>(wnd, "Email"), "kuznetsova.m@example.org");
    const QString stored = QStringLiteral("select email, phones from accounts_info where id_account = 9");
    TRgnEdit& phones = Named<TRgnEdit>(wnd, "Phones");

    dialogs.answers = {mrNo};
    ClickOn(*wnd.OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{kChangedMeanwhile});
    ASSERT_EQ(&Top(), &wnd);
    EXPECT_FALSE(Screen().IsQueued(&wnd));
    EXPECT_EQ(Named<TRgnEdit>(wnd, "Email").GetText(), "kuznetsova.m@example.org");
    EXPECT_EQ(phones.GetText(), "+7 900 000-00-09");
    EXPECT_EQ(Db(stored), "kuznetsova@example.org|+7 900 000-00-99");
    EXPECT_FALSE(form->MainConnection.InTransaction());
    // Declined, the same OK is refused again; taken, the other desk's phone shows beside this e-mail.
    dialogs.calls.clear();
    ClickOn(*wnd.OkButton());
    EXPECT_EQ(dialogs.texts(), QStringList{kChangedMeanwhile});
    EXPECT_EQ(Named<TRgnEdit>(wnd, "Email").GetText(), "kuznetsova.m@example.org");
    EXPECT_EQ(phones.GetText(), "+7 900 000-00-99");
    EXPECT_EQ(Db(stored), "kuznetsova@example.org|+7 900 000-00-99");

    dialogs.calls.clear();
    ClickOn(*wnd.OkButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(Screen().IsQueued(&wnd));
    EXPECT_EQ(Db(stored), "kuznetsova.m@example.org|+7 900 000-00-99");
    EXPECT_EQ(Column(Students(), "phones"), QStringList{"+7 900 000-00-99"});
}

// Another desk changes or deletes the row while a dialog here is open on it: OK stores nothing, says so
// and keeps the dialog open with what was typed; the unlock, which has no dialog, only says so.
TEST_F(StudentsGroups, ASaveOverAnotherDesksChangeOrDeleteStoresNothing)
{
    struct Case {
        const char* name;
        const char* group;
        std::function<void()> open; // opens the dialog (none for the unlock) on the row
        const char* other;          // what the other desk stores meanwhile
        std::function<void()> type; // what is typed here, then OK
        QString told;
        const char* stored; // the row afterwards: the other desk's
        const char* query;
        bool dialog = true;
    };
    const Case cases[] = {
        {"personal data deleted", "БУ-25", [&] { DoubleClickOn(StudentRow("Петрова")); },
         "delete from accounts_info where id_account=7", [&] { Retype(Named<TRgnEdit>(Top(), "Phones"), "+7 111"); },
         kDeletedMeanwhile, "<none>", "select phones from accounts_info where id_account=7"},
        {"group renamed", "БУ-25", [&] { ClickOn(Tool(kEditGroup)); },
         "update `groups` set gname='БУ-25а' where id=1", [&] { Retype(Named<TRgnEdit>(Top(), "GName"), "БУ-25б"); },
         kChangedMeanwhile, "БУ-25а", "select gname from `groups` where id=1"},
        {"locked meanwhile", "БУ-25",
         [&] {
             SelectStudent("Иванов");
             Press(kLock);
         },
         "update accounts_list set is_active=0, lock_cause='Нарушение правил' where id=6",
         [&] { Choose(Named<TRgnComboBox>(Top(), "lock_cause"), "Неоплата обучения"); }, kChangedMeanwhile,
         "0|Нарушение правил", "select is_active, lock_cause from accounts_list where id=6"},
        {"locked again for another cause before the unlock", "ФК-25", [&] { SelectStudent("Орлов"); },
         "update accounts_list set lock_cause='Нарушение правил' where id=10", [&] { Press(kLock); },
         "Запись изменена другим пользователем.\rДанные не сохранены.", "0|Нарушение правил",
         "select is_active, lock_cause from accounts_list where id=10", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        dialogs.calls.clear();
        dialogs.answers.clear();
        Open(kAdmin);
        Choose(Groups(), QString::fromUtf8(c.group));
        c.open();
        TRgnWindow* dialog = Screen().GetActiveWindow();
        admin_->Execute(c.other);
        dialogs.calls.clear();
        dialogs.answers = {mrNo};
        c.type();
        if (c.dialog) {
            ASSERT_NE(dynamic_cast<TKVRWindow*>(dialog), nullptr);
            ClickOn(*dynamic_cast<TKVRWindow*>(dialog)->OkButton());
            ASSERT_EQ(Screen().GetActiveWindow(), dialog);
            EXPECT_FALSE(Screen().IsQueued(dialog));
        }
        EXPECT_EQ(dialogs.texts(), QStringList{c.told});
        EXPECT_EQ(Db(c.query), c.stored);
        EXPECT_FALSE(form->MainConnection.InTransaction());
    }
}

// Another desk stores exactly what is typed here while the dialog is open: there is nothing left to
// store, and the user is told it is stored already rather than asked to load it.
TEST_F(StudentsGroups, WhatAnotherDeskJustStoredIsToldAsStored)
{
    struct Case {
        const char* name;
        std::function<void()> open;
        const char* other;
        std::function<void()> type;
        const char* stored;
        const char* query;
    };
    const Case cases[] = {
        {"personal data", [&] { DoubleClickOn(StudentRow("Петрова")); },
         "update accounts_info set phones='+7 111 222-33-44', email='p@example.org' where id_account=7",
         [&] {
             Retype(Named<TRgnEdit>(Top(), "Phones"), "+7 111 222-33-44");
             Retype(Named<TRgnEdit>(Top(), "Email"), "p@example.org");
         },
         "p@example.org|+7 111 222-33-44", "select email, phones from accounts_info where id_account=7"},
        // The date as typed and as the server stores it.
        {"group", [&] { ClickOn(Tool(kEditGroup)); },
         "update `groups` set gname='БУ-25б', cdate='2025-09-01' where id=1",
         [&] {
             Retype(Named<TRgnEdit>(Top(), "GName"), "БУ-25б");
             Retype(Named<TRgnEdit>(Top(), "CDate"), "1.9.2025");
         },
         "БУ-25б|3|01.09.2025", "select gname, id_faculty, cdate from `groups` where id=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        dialogs.calls.clear();
        dialogs.answers.clear();
        Open(kAdmin);
        Choose(Groups(), "БУ-25");
        c.open();
        auto* dialog = dynamic_cast<TKVRWindow*>(Screen().GetActiveWindow());
        ASSERT_NE(dialog, nullptr);
        admin_->Execute(c.other);
        c.type();
        dialogs.calls.clear();
        ClickOn(*dialog->OkButton());
        EXPECT_EQ(dialogs.texts(), QStringList{"Эти же данные уже сохранены другим пользователем."});
        EXPECT_TRUE(Screen().IsQueued(dialog));
        EXPECT_EQ(Db(c.query), c.stored);
        EXPECT_FALSE(form->MainConnection.InTransaction());
    }
}

// The server goes away under the personal-data dialog and the user gives the reconnection up: the lists
// keep what they showed. Once the server is back, one OK stores what the dialog holds.
TEST_F(StudentsGroups, AfterACancelledReconnectionOneOkStoresTheInputOnceTheServerIsBack)
{
    Open(kMetod);
    Choose(Groups(), "БУ-25");
    SelectStudent("Петрова");
    const QStringList marks = Column(Marks(), "dname");
    ASSERT_FALSE(marks.isEmpty());
    DoubleClickOn(StudentRow("Петрова"));
    TKVRWindow& wnd = Top();
    Retype(Named<TRgnEdit>(wnd, "Phones"), "+7 900 123-45-67");
    OkWithTheServerGone(wnd);
    ASSERT_EQ(&Top(), &wnd);
    EXPECT_EQ(Named<TRgnEdit>(wnd, "Phones").GetText(), "+7 900 123-45-67");
    EXPECT_EQ(Column(Students(), "last_name"), QStringList({"Иванов", "Петрова"}));
    EXPECT_EQ(Column(Marks(), "dname"), marks);

    OkWithTheServerBack(wnd);
    EXPECT_EQ(Db("select phones from accounts_info where id_account = 7"), "+7 900 123-45-67");
    EXPECT_EQ(Students().List()->GetDataSet()->FieldByName("phones")->AsString(), "+7 900 123-45-67");
    EXPECT_EQ(Column(Marks(), "dname"), marks);
}

// The accountant's tool bar has refresh and lock only: a double-click on a student opens nothing.
TEST_F(StudentsGroups, TheAccountantsDoubleClickOpensNothing)
{
    Open(kBuh);
    Choose(Groups(), "БУ-25");
    TRgnWindow* before = Screen().GetActiveWindow();
    DoubleClickOn(StudentRow("Петрова"));
    EXPECT_EQ(Screen().GetActiveWindow(), before);
    EXPECT_FALSE(WindowShown("Личные данные студента"));
    EXPECT_TRUE(dialogs.calls.empty());
}

// Орлов has no middle name: he is still named, and the refreshed combo follows a renamed group.
TEST_F(StudentsGroups, AStudentWithoutAMiddleNameIsNamedAndARenamedGroupIsFollowed)
{
    Open(kAdmin);
    Choose(Groups(), "ФК-25");
    SelectStudent("Орлов");
    EXPECT_EQ(Students().List()->GetDataSet()->FieldByName("full_name")->AsString(), "Орлов Игорь");
    Press(kMove);
    bool named = false;
    for (const auto& child : Top().Content()->GetObjects())
        if (const auto* label = dynamic_cast<const TRgnLabel*>(child.get()); label && label->Text() == "Орлов Игорь")
            named = true;
    EXPECT_TRUE(named);
    ClickOn(*Top().CancelButton());

    // Someone renames the group shown: after a refresh the combo shows another group and the list is its.
    admin_->Execute("update `groups` set gname = 'ФК-25а' where gname = 'ФК-25'");
    ClickOn(*Groups().RefreshButton());
    const QString shown = Groups().GetText();
    EXPECT_NE(shown, "ФК-25");
    const int group = Groups().GetValue().toInt();
    for (const QString& g : Column(Students(), "id_group"))
        EXPECT_EQ(g.toInt(), group);
}

// ---- the search

TEST_F(StudentsGroups, TheSearchFindsByNameCityAndGroupAndMisses)
{
    Open(kConsult);
    auto& text = dynamic_cast<TRgnEdit&>(Tool("find_string"));
    const struct {
        const char* text;
        bool byButton;
        QStringList found;
    } cases[] = {
        {"иванов", false, {"Иванов"}},
        {"ТВЕРЬ", true, {"Петрова", "Орлов"}}, // Орлов has no middle name, and is found all the same
        {"орлов игорь", false, {"Орлов"}},
        {"фк-25", false, {"Сидоров", "Орлов"}},
        {"анна мих", true, {"Петрова"}},
        {"Зайцев", false, {}},
        {"", true, {"Иванов", "Петрова", "Сидоров", "Орлов", "Кузнецова"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Retype(text, QString::fromUtf8(c.text));
        if (c.byButton)
            Press("Найти");
        else
            Key(VK_RETURN, QChar(13));
        auto& results = Top<TStudentSearchWnd>();
        EXPECT_EQ(results.Caption(), "Результаты поиска");
        ExpectCentred(results, 520, 400);
        ASSERT_NE(results.Results(), nullptr);
        EXPECT_EQ(Column(*results.Results(), "last_name"), c.found);
        ClickOn(*results.OkButton());
        EXPECT_FALSE(WindowShown("Результаты поиска"));
    }
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(StudentsGroups, AFoundStudentIsSelectedInTheirGroupAndAMissingOneSelectsNobody)
{
    Open(kAdmin);
    EXPECT_EQ(Groups().GetText(), "ЮР-26");
    auto& text = dynamic_cast<TRgnEdit&>(Tool("find_string"));
    Retype(text, "петрова");
    Key(VK_RETURN, QChar(13));
    TKVRDBRecordListBox& found = *Top<TStudentSearchWnd>().Results();
    QStringList titles;
    for (const auto& col : found.List()->Columns())
        titles << col->FieldName + "|" + col->Title + "|" + QString::number(col->Width);
    EXPECT_EQ(titles, QStringList({"gname|Группа|80", "last_name|Фамилия|100", "first_name|Имя|100",
                                   "middle_name|Отчество|100", "aname|Логин|80", "is_active_str|Доступ|60",
                                   "lock_cause|Причина блокировки|240"}));
    ASSERT_EQ(found.List()->Rows().size(), 1u);
    DoubleClickOn(*found.List()->Rows()[0]);
    EXPECT_FALSE(WindowShown("Результаты поиска"));
    EXPECT_EQ(Groups().GetText(), "БУ-25");
    TRgnDBRecordItem* row = Students().List()->FocusedRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->RecNo(), 2);
    EXPECT_EQ(Students().List()->GetDataSet()->FieldByName("last_name")->AsString(), "Петрова");
    // The marks list followed her.
    EXPECT_EQ(Column(*Work().StudentMarksList.get(), "dname").isEmpty(), false);

    // Сидоров leaves his group while the results are open: his old group is shown and nobody in it is
    // selected in his place.
    Retype(text, "сидоров");
    Key(VK_RETURN, QChar(13));
    TKVRDBRecordListBox& stale = *Top<TStudentSearchWnd>().Results();
    admin_->Execute("update group_struct set id_group = 1 where id_account = 8");
    DoubleClickOn(*stale.List()->Rows()[0]);
    EXPECT_EQ(Groups().GetText(), "ФК-25");
    EXPECT_EQ(Column(Students(), "last_name"), QStringList({"Орлов"}));
    EXPECT_EQ(Students().List()->FocusedRow(), nullptr);
    EXPECT_TRUE(dialogs.calls.empty());
}

// ---- the import

using Rows = QList<QStringList>;

void WriteList(const std::shared_ptr<OfficeBackend>& Office, const QString& Path, const Rows& Table)
{
    WordApplication word(Office);
    WordDocument doc = word.Documents().Add();
    const int end = doc.Range().End();
    WordTable table = doc.Tables().Add(doc.Range(end - 1, end - 1), static_cast<int>(Table.size()),
                                       static_cast<int>(Table[0].size()));
    for (int r = 0; r < Table.size(); ++r)
        for (int c = 0; c < Table[r].size(); ++c)
            if (!Table[r][c].isEmpty())
                table.Cell(r + 1, c + 1).Range().SetText(Table[r][c]);
    doc.SaveAs(Path);
    word.Quit();
}

QStringList ReadRow(const std::shared_ptr<OfficeBackend>& Office, const QString& Path, int Row)
{
    WordApplication word(Office);
    WordDocument doc = word.Documents().Open(Path);
    QStringList cells = doc.Tables().Item(1).CellTexts().value(Row - 1);
    for (QString& cell : cells)
        cell.chop(2); // "\r\a"
    word.Quit();
    return cells;
}

class StudentsImport : public StudentsGroups {
protected:
    void SetUp() override
    {
        StudentsGroups::SetUp();
        SetOfficeBackendFactory([office = office_] { return office; });
    }
    void TearDown() override { SetOfficeBackendFactory(nullptr); }

    std::shared_ptr<OfficeBackend> office_ = std::make_shared<FakeOffice>();
};

TEST_F(StudentsImport, TheListIsImportedBehindABusyWindowAndTheGroupShowsTheNewStudent)
{
    const QString path = dir.filePath("группа.doc");
    WriteList(office_, path,
              {{"Группа", "ФИО", "Город", "Адрес", "Телефоны", "Договор", "Логин", "Пароль"},
               {"бу-25", "Новиков Павел Андреевич", "Калуга", "ул. Новая, 3", "+7 900 111-22-33", "Д-2026/001", "", ""}});
    Open(kAdmin);
    Choose(Groups(), "БУ-25");
    SelectStudent("Петрова");

    bool busyDuringImport = false;
    dialogs.onShow = [&](const ScriptedDialogs::Call& call) {
        if (call.kind != ScriptedDialogs::Kind::OpenFile)
            return;
        const auto* busy = dynamic_cast<const TRgnWindow*>(Screen().GetActiveWindow());
        busyDuringImport = busy && busy->Caption() == "Загрузка данных..." && busy->Kind() == wkModal
                           && !busy->Closeable() && busy->Width() == 160 && busy->Height() == 40;
    };
    dialogs.fileAnswers = {path};
    Press(kImport);
    EXPECT_TRUE(busyDuringImport);
    EXPECT_FALSE(WindowShown("Загрузка данных..."));
    EXPECT_TRUE(Errors().isEmpty());

    EXPECT_EQ(Column(Students(), "last_name"), QStringList({"Иванов", "Новиков", "Петрова"}));
    const QStringList row = ReadRow(office_, path, 2);
    ASSERT_EQ(row.size(), 8);
    EXPECT_TRUE(row[6].startsWith("npa")) << row[6].toStdString();
    EXPECT_TRUE(SignsIn(row[6], row[7]));
}

TEST_F(StudentsImport, AFailedImportClosesTheBusyWindowAndReachesTheErrorBox)
{
    const QString path = dir.filePath("письмо.doc");
    {
        WordApplication word(office_);
        WordDocument doc = word.Documents().Add();
        word.Selection().TypeText("Без таблицы");
        doc.SaveAs(path);
        word.Quit();
    }
    Open(kMetod);
    dialogs.fileAnswers = {path};
    Press(kImport);
    EXPECT_FALSE(WindowShown("Загрузка данных..."));
    EXPECT_EQ(Errors().size(), 1);
    EXPECT_EQ(Scalar("select count(*) from accounts_list"), 10);
}

// Every command on the chosen student or group, pressed where the students list shows no row or no group
// is chosen, only says what to choose: no window opens, no document is made and nothing is stored.
TEST_F(StudentsGroups, ACommandWithoutAStudentOrGroupOnlySaysWhatToChoose)
{
    admin_->Execute("insert into `groups`(id, gname, id_faculty) values (9, 'ПУСТАЯ', 3)");
    Open(kAdmin);
    Choose(Groups(), "ПУСТАЯ");
    const QString counted = "select (select group_concat(id order by id) from `groups`), "
                            "(select group_concat(id_group order by id_account) from group_struct), "
                            "(select group_concat(is_active order by id) from accounts_list), "
                            "(select group_concat(ifnull(lock_cause, '-') order by id) from accounts_list), "
                            "(select group_concat(md5(apsw) order by id) from accounts_list)";
    const auto run = [&](const QStringList& Hints, const QString& Sentence) {
        for (const QString& hint : Hints) {
            SCOPED_TRACE(hint.toStdString());
            ExpectOnlySaid([&] { Press(hint); }, Sentence, counted);
        }
    };
    const QString card = "Вывод в Excel карточки успеваемости\n\rстудента";
    const QString sheet = "Вывод в Excel ведомости успеваемости\n\rтекущей группы";
    const QString exam = "Вывод экзаменационной ведомости по предмету\n\rдля текущей группы";
    run({kMove, kNewPassword, kLock, card}, "Выберите студента.");
    run({sheet}, "Выберите группу, в которой есть студенты.");

    // The group deleted: none is chosen.
    dialogs.answers = {mrOk};
    Press(kDeleteGroup);
    ASSERT_EQ(Db("select count(*) from `groups` where id=9"), "0");
    ASSERT_EQ(Groups().GetSelectedItem(), nullptr);
    run({kEditGroup, kDeleteGroup, exam}, "Выберите группу.");
    run({kMove, card}, "Выберите студента.");
}

} // namespace
