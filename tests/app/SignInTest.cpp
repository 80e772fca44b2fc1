// The sign-in through the login window against a database of known accounts.
#include "FormFixture.h"

#include "engine/kvr_objects.h"
#include "platform/data/ADODB.h"
#include "tests/platform/data/TcpRelay.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace ortelan;
using namespace ortelan::apptest;

namespace {

const QString kDb = QStringLiteral("app_signin");

struct Accounts {
    int admin = 0, metod = 0, student = 0, nomiddle = 0, locked = 0, nocause = 0, noprivilege = 0;
};

int Scalar(TADOConnection& c, const QString& sql)
{
    TADOQuery q(&c);
    q.SetSQL(sql);
    q.Open();
    return q.Fields(0)->AsInteger();
}

QString Text(TADOConnection& c, const QString& sql)
{
    TADOQuery q(&c);
    q.SetSQL(sql);
    q.Open();
    return q.Fields(0)->AsString();
}

int AddAccount(TADOConnection& c, const QString& name, const QString& password, const QString& priv,
               int active = 1, const QString& lockCause = QStringLiteral("null"))
{
    c.Execute(QStringLiteral("insert into accounts_list(aname, apsw, is_active, id_priv, lock_cause) "
                             "values ('%1', '%2', %3, %4, %5)")
                  .arg(name, PasswordStorageHash(password))
                  .arg(active)
                  .arg(priv, lockCause));
    return Scalar(c, QStringLiteral("select id from accounts_list where aname='%1'").arg(name));
}

void AddPerson(TADOConnection& c, int id, const QString& last, const QString& first, const QString& middle)
{
    c.Execute(QStringLiteral("insert into accounts_info(id_account, last_name, first_name, middle_name) "
                             "values (%1, '%2', '%3', %4)")
                  .arg(id)
                  .arg(last, first, middle.isEmpty() ? QStringLiteral("null") : "'" + middle + "'"));
}

// The accounts every sign-in case uses, in database Db.
Accounts FillAccounts(TADOConnection& c)
{
    c.Execute("insert into privileges(id, priv_name, priv_note) values (1,'ADM','Администратор'), "
              "(2,'MET','Методист'), (4,'STU','Студент')");
    c.Execute("insert into faculties(id, fname, id_parent) values (1,'Экономический',null), (2,'Финансы',1)");
    c.Execute("insert into `groups`(id, gname, id_faculty, cdate) values "
              "(1,'ЭФ-101',2, date_sub(curdate(), interval 13 month))");
    Accounts a;
    a.admin = AddAccount(c, "admin", "adm1", "1");
    AddPerson(c, a.admin, "Смирнов", "Алексей", "Петрович");
    a.metod = AddAccount(c, "metod", "met1", "2");
    AddPerson(c, a.metod, "Волкова", "Ирина", "Сергеевна");
    a.student = AddAccount(c, "student7", "stu7", "4");
    AddPerson(c, a.student, "Петров", "Пётр", "Петрович");
    a.nomiddle = AddAccount(c, "orlov", "orl1", "4");
    AddPerson(c, a.nomiddle, "Орлов", "Олег", QString());
    a.locked = AddAccount(c, "locked", "lock1", "4", 0, "'Неоплата обучения'");
    a.nocause = AddAccount(c, "nocause", "lock2", "4", 0);
    a.noprivilege = AddAccount(c, "guest", "gst1", "null");
    for (int id : {a.student, a.nomiddle, a.locked})
        c.Execute(QStringLiteral("insert into group_struct(id_account, id_group) values (%1, 1)").arg(id));
    return a;
}

class SignInWindow : public FormFixture {
protected:
    static void SetUpTestSuite()
    {
        server_ = testdb::SharedServer();
        ASSERT_TRUE(testdb::FreshDatabase(server_, kDb));
        admin_ = std::make_unique<TADOConnection>();
        admin_->SetConnectionString(testdb::ConnectionString(server_, kDb));
        admin_->Open(kDb, testdb::Password());
        accounts_ = FillAccounts(*admin_);
    }
    static void TearDownTestSuite() { admin_.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(admin_ && admin_->Connected());
        WriteIniFor(server_, kDb);
        ShowForm();
        ASSERT_TRUE(form->MainConnection.Connected());
        ASSERT_EQ(Login().StatusLabel()->Text(), StatusConnected);
    }

    int LogRows(int account)
    {
        return Scalar(*admin_, QStringLiteral("select count(*) from log_accounts where id_account=%1").arg(account));
    }

    static inline testdb::Server server_;
    static inline std::unique_ptr<TADOConnection> admin_;
    static inline Accounts accounts_;
};

TEST_F(SignInWindow, RefusalsShowTheirMessageAndKeepTheWindowAsItWas)
{
    struct Case {
        QString login;
        QString password;
        QStringList messages; // a message ending in '\r' only has to start with it
        QString lockCause;
    };
    const QString staffTarget = QStringLiteral("admin/id=%1").arg(accounts_.metod);
    const Case cases[] = {
        {"nobody", "x", {MsgNoUser}, "[не указана]"},
        {"student7", "wrong", {MsgBadPassword}, "[не указана]"},
        {"student7", "STU7", {MsgBadPassword}, "[не указана]"}, // passwords keep their case
        // A locked account with a wrong password is told about the password, not the lock.
        {"locked", "wrong", {MsgBadPassword}, "[не указана]"},
        {"LOCKED", "lock1", {MsgLockedPrefix + "Неоплата обучения"}, "Неоплата обучения"},
        {"nocause", "lock2", {MsgLockedPrefix}, ""},
        // "/id=" names a staff account, or no account at all: the login name was right, the id is not a
        // student's.
        {staffTarget, "adm1", {MsgNotStudent}, "[не указана]"},
        {"admin/id=999999", "adm1", {MsgNoAccount}, "[не указана]"},
        // A requested id that is no whole number is told as such, for every role, in Russian.
        {"admin/id=abc", "adm1", {MsgBadAccountId}, "[не указана]"},
        {"admin/id=", "adm1", {MsgBadAccountId}, "[не указана]"},
        {"admin/id=12x", "adm1", {MsgBadAccountId}, "[не указана]"},
        {"student7/id=", "stu7", {MsgBadAccountId}, "[не указана]"},
    };
    bool byButton = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login.toStdString() + " / " + c.password.toStdString());
        dialogs.calls.clear();
        const int before = LogRows(accounts_.student) + LogRows(accounts_.admin);
        SignInAs(c.login, c.password, byButton ? Submit::Button : Submit::Enter);
        byButton = !byButton;

        const QStringList got = dialogs.texts();
        ASSERT_EQ(got.size(), c.messages.size()) << got.join(" | ").toStdString();
        for (int i = 0; i < got.size(); ++i) {
            if (c.messages[i].endsWith('\r') && c.messages[i] != MsgLockedPrefix)
                EXPECT_TRUE(got[i].startsWith(c.messages[i]) && got[i].size() > c.messages[i].size())
                    << got[i].toStdString();
            else
                EXPECT_EQ(got[i], c.messages[i]);
        }
        // A refusal is a plain message; a failure is an error box.
        for (const auto& call : dialogs.calls)
            EXPECT_EQ(call.type, call.text.startsWith("Ошибка") ? TMsgDlgType::mtError : TMsgDlgType::mtCustom)
                << call.text.toStdString();
        EXPECT_EQ(LockCause, c.lockCause);
        EXPECT_EQ(LogRows(accounts_.student) + LogRows(accounts_.admin), before);

        // The window stays open and unchanged, with both texts kept; the form goes on.
        ASSERT_NE(WndLogin.get(), nullptr);
        EXPECT_FALSE(Login().LoggedIn());
        EXPECT_EQ(Screen().IndexOfWindow(WndLogin.get()), 0);
        EXPECT_EQ(Login().UserEdit()->GetText(), c.login);
        EXPECT_EQ(Login().PasswordEdit()->GetText(), c.password);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(UserName, c.login);
    }
}

TEST_F(SignInWindow, AStudentSignsInWhateverTheCaseOfTheLoginName)
{
    const int logsBefore = LogRows(accounts_.student);
    const QString session = Text(*admin_, QStringLiteral("select ses_num(%1)").arg(accounts_.student));
    SignInAs("Student7", "stu7", Submit::Button);

    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(UserName, "Student7");
    EXPECT_EQ(UserRole, "STU");
    EXPECT_EQ(UserId, accounts_.student);
    EXPECT_EQ(UserInfo, QStringLiteral("Петров Пётр Петрович, Студент (гр.ЭФ-101, сессия №%1)").arg(session));
    EXPECT_EQ(LockCause, "[не указана]");

    // The account log got this sign-in's row.
    EXPECT_EQ(LogRows(accounts_.student), logsBefore + 1);
    EXPECT_EQ(LoginLogId, Scalar(*admin_, QStringLiteral("select max(id) from log_accounts where id_account=%1")
                                              .arg(accounts_.student)));

    // The window is closed and waits for the release pass; the form stays and shows the main background.
    ASSERT_NE(WndLogin.get(), nullptr);
    EXPECT_TRUE(Login().LoggedIn());
    EXPECT_EQ(Screen().IndexOfWindow(WndLogin.get()), -1);
    EXPECT_TRUE(Screen().IsQueued(WndLogin.get()));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Screen().BackgroundFile(), ImgDir + "bg.jpg");
    // Containers go on the second pass of the 20 ms timer.
    form->Timer1Timer();
    form->Timer1Timer();
    EXPECT_EQ(WndLogin.get(), nullptr);
}

TEST_F(SignInWindow, RoleAndUserLineOfEveryKindOfAccount)
{
    const QString adminSession = Text(*admin_, QStringLiteral("select ses_num(%1)").arg(accounts_.admin));
    const QString orlovSession = Text(*admin_, QStringLiteral("select ses_num(%1)").arg(accounts_.nomiddle));
    struct Case {
        QString login;
        QString password;
        QString role;
        int userId;
        QString info;
    };
    const Case cases[] = {
        // An administrator looks through a student's eyes: the student's id and role, the
        // administrator's own line with the group and session of the administrator's row.
        {QStringLiteral("admin/id=%1").arg(accounts_.student), "adm1", "STU", accounts_.student,
         QStringLiteral("Смирнов Алексей Петрович, Администратор (гр., сессия №%1)").arg(adminSession)},
        {"admin", "adm1", "ADM", accounts_.admin, "Смирнов Алексей Петрович, Администратор"},
        // Any other role ignores the suffix.
        {QStringLiteral("metod/id=%1").arg(accounts_.student), "met1", "MET", accounts_.metod,
         "Волкова Ирина Сергеевна, Методист"},
        // No middle name: the name without it, then the note, the group and the session.
        {"ORLOV", "orl1", "STU", accounts_.nomiddle,
         QStringLiteral("Орлов Олег, Студент (гр.ЭФ-101, сессия №%1)").arg(orlovSession)},
        // No privilege row: an empty role code is a sign-in too.
        {"guest", "gst1", "", accounts_.noprivilege, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login.toStdString());
        form.reset();
        ShowForm();
        UserRole = QStringLiteral("?");
        const int logsBefore = LogRows(c.userId);
        SignInAs(c.login, c.password);
        EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
        EXPECT_EQ(UserRole, c.role);
        EXPECT_EQ(UserId, c.userId);
        EXPECT_EQ(UserInfo, c.info);
        EXPECT_EQ(LogRows(c.userId), logsBefore + 1);
        EXPECT_TRUE(Login().LoggedIn());
        EXPECT_TRUE(form->isVisible());
    }
}

TEST_F(SignInWindow, CancelOrClosingWithoutASignInEndsTheProgram)
{
    ClickOn(*Login().CancelButton());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Screen().IndexOfWindow(WndLogin.get()), -1);

    // After a failed try, the window's own close button does the same.
    form.reset();
    ShowForm();
    SignInAs("student7", "wrong");
    ASSERT_EQ(dialogs.texts(), QStringList{MsgBadPassword});
    ASSERT_NE(Login().CloseButton(), nullptr);
    ClickOn(*Login().CloseButton());
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(Login().LoggedIn());
}

// The program started before the server: the login window opens the connection again on Enter, says it
// is connecting meanwhile, tells once when there is still no server, and signs in once there is.
class LateServer : public SignInWindow {
protected:
    void SetUp() override { ASSERT_TRUE(admin_ && admin_->Connected()); }

    // The student signed in over a connection opened again, without a word: Login closed, its status
    // green, one more row (LogRows before) in the account log.
    void ExpectSignedInSilently(TWndLogin& Login, int LogRowsBefore)
    {
        EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
        EXPECT_TRUE(form->MainConnection.Connected());
        EXPECT_TRUE(Login.LoggedIn());
        EXPECT_TRUE(Screen().IsQueued(&Login));
        EXPECT_EQ(Login.StatusLabel()->Text(), StatusConnected);
        EXPECT_EQ(UserId, accounts_.student);
        EXPECT_EQ(LogRows(accounts_.student), LogRowsBefore + 1);
    }
};

TEST_F(LateServer, EnterOpensTheConnectionAgainAndSignsInOnceTheServerIsUp)
{
    for (const bool hung : {true, false}) {
        SCOPED_TRACE(hung ? "the server takes connections and never answers" : "nothing listens");
        testdb::TcpRelay relay(server_.port);
        if (hung)
            relay.Stall(true);
        else
            relay.SetTarget(1);
        testdb::Server through = server_;
        through.port = relay.Port();
        WriteIniFor(through, kDb);
        const ShortDatabaseTimeout bound;
        dialogs.calls.clear();
        ShowForm();
        ASSERT_FALSE(form->MainConnection.Connected());
        EXPECT_EQ(Login().StatusLabel()->Text(), StatusNoConnection);
        EXPECT_TRUE(Login().LoginButton()->Visible());

        // Still no server: Enter tries again, the window saying so while it waits, and tells once.
        std::atomic<bool> watching{true};
        QString statusMeanwhile;
        const int accepted = relay.Accepted();
        std::thread watcher([&] {
            while (watching && relay.Accepted() == accepted)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // The main thread is held in the open: what it painted before stays as it is.
            if (watching && hung)
                statusMeanwhile = Login().StatusLabel()->Text();
        });
        SignInAs("student7", "stu7");
        watching = false;
        watcher.join();
        if (hung) {
            EXPECT_EQ(statusMeanwhile, StatusConnecting);
        }
        EXPECT_GT(relay.Accepted(), accepted);
        EXPECT_EQ(dialogs.texts(), QStringList{MsgNoServer});
        EXPECT_FALSE(Login().LoggedIn());
        EXPECT_EQ(Login().StatusLabel()->Text(), StatusNoConnection);
        EXPECT_EQ(Login().StatusLabel()->Font().Color(), TColor(0xB0B0FF));
        EXPECT_TRUE(Login().LoginButton()->Visible());
        EXPECT_EQ(Login().PasswordEdit()->GetText(), "stu7");

        // The server is up: the next Enter connects, the status turns green and the sign-in goes on.
        relay.Stall(false);
        relay.SetTarget(server_.port);
        dialogs.calls.clear();
        TWndLogin* login = &Login();
        const int logRows = LogRows(accounts_.student);
        Key(VK_RETURN, QChar(13));
        ExpectSignedInSilently(*login, logRows);
        form.reset(); // before the relay goes
    }
}

// With no server "Вход" stays on the window, so that a mouse user can try again: a click on it opens the
// connection again like Enter, tells once while there is still no server, and signs in once there is.
TEST_F(LateServer, TheLoginButtonStaysWithoutAServerAndAClickOnItSignsInOnceTheServerIsUp)
{
    testdb::TcpRelay relay(server_.port);
    relay.SetTarget(1); // nothing listens there
    WriteIniThrough(relay.Port(), server_, kDb);
    const ShortDatabaseTimeout bound;
    ShowForm();
    ASSERT_FALSE(form->MainConnection.Connected());
    ASSERT_EQ(Login().StatusLabel()->Text(), StatusNoConnection);
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(Login().LoginButton()->Visible());
    EXPECT_TRUE(Login().CancelButton()->Visible());

    // Still no server: the click tries again and says so once; the button stays for the next try.
    const int accepted = relay.Accepted();
    SignInAs("student7", "stu7", Submit::Button);
    EXPECT_GT(relay.Accepted(), accepted);
    EXPECT_EQ(dialogs.texts(), QStringList{MsgNoServer});
    EXPECT_FALSE(Login().LoggedIn());
    EXPECT_EQ(Login().StatusLabel()->Text(), StatusNoConnection);
    EXPECT_TRUE(Login().LoginButton()->Visible());
    EXPECT_EQ(Login().UserEdit()->GetText(), "student7");
    EXPECT_EQ(Login().PasswordEdit()->GetText(), "stu7");

    // The server is up: a click on "Вход" with what is typed connects and signs in, without a word.
    relay.SetTarget(server_.port);
    dialogs.calls.clear();
    TWndLogin* login = &Login();
    const int logRows = LogRows(accounts_.student);
    ClickOn(*login->LoginButton());
    ExpectSignedInSilently(*login, logRows);
    form.reset(); // before the relay goes
}

// A connection that the server dropped while the login window waited is opened again by the sign-in,
// without a word.
TEST_F(SignInWindow, AConnectionLostBeforeTheSignInIsOpenedAgain)
{
    TADOQuery who(&form->MainConnection);
    who.SetSQL("select connection_id() as n");
    who.Open();
    admin_->Execute(QStringLiteral("KILL CONNECTION %1").arg(who.FieldByName("n")->AsInteger()));
    who.Close();
    SignInAs("student7", "stu7");
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(UserId, accounts_.student);
    EXPECT_TRUE(form->MainConnection.Connected());
}

// A server that stops answering under the sign-in: the window shows busy while the sign-in waits, and the
// word that there is no server comes within the statement's bound and the second the reopen right after
// it looks for the server.
TEST_F(SignInWindow, AServerThatHangsUnderTheSignInIsToldWithinTheBound)
{
    testdb::TcpRelay relay(server_.port);
    WriteIniThrough(relay.Port(), server_, kDb);
    const ShortDatabaseTimeout bound(kTellingBound);
    ShowForm();
    ASSERT_TRUE(form->MainConnection.Connected());
    ServerWaits waits;
    dialogs.calls.clear();
    dialogs.onShow = [&](const ScriptedDialogs::Call&) { waits.BoxShown(); };
    relay.Stall(true);
    const ServerWaits::Clock::time_point pressed = ServerWaits::Clock::now();
    SignInAs("student7", "stu7");
    EXPECT_EQ(dialogs.texts(), QStringList{MsgNoServer});
    waits.ExpectToldInTime(pressed, kTellingBound);
    EXPECT_FALSE(Login().LoggedIn());
    form.reset(); // before the relay goes
}

} // namespace
