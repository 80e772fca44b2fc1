// The server goes away under the user: every list, a dialog's OK and Quit find their way back through
// the main connection's one way back (the connection check), keep what they showed and tell the user
// once when the server does not answer.
#include "DemoFixture.h"

#include "app/MainScreen.h"
#include "engine/KvrDialogs.h"
#include "tests/platform/data/TcpRelay.h"

#include <algorithm>
#include <functional>

using namespace ortelan;
using namespace ortelan::apptest;

namespace {

const QString kNoServer = QStringLiteral("Нет соединения с сервером!");
const QString kStillNone = QStringLiteral("А связи так и нет");
const QString kNothingSaved = QStringLiteral("Данные не сохранены.");

using TBoxOf = std::function<TKVRDBRecordListBox&(TWorkWnd&)>;

TBoxOf BoxOf(WeakRef<TKVRDBRecordListBox> TWorkWnd::*Member)
{
    return [Member](TWorkWnd& W) -> TKVRDBRecordListBox& {
        TKVRDBRecordListBox* b = (W.*Member).get();
        if (!b)
            throw std::runtime_error("no such list");
        return *b;
    };
}

class Reconnect : public DemoForm {
protected:
    // A database of its own: a dialog here stores rows.
    static void SetUpTestSuite()
    {
        server_ = testdb::SharedServer();
        ASSERT_TRUE(testdb::FreshDatabase(server_, kReconnectDb, true));
        admin_ = std::make_unique<TADOConnection>();
        admin_->SetConnectionString(testdb::ConnectionString(server_, kReconnectDb));
        admin_->Open(kReconnectDb, testdb::Password());
        loaded_ = true;
    }

    void SetUp() override
    {
        ASSERT_TRUE(loaded_ && admin_->Connected());
        WriteIniFor(server_, kReconnectDb);
    }

    // The server drops the program's session, as a restart does; the program does not know yet.
    void DropTheSession()
    {
        TADOQuery who(&form->MainConnection);
        who.SetSQL("select connection_id() as n");
        who.Open();
        admin_->Execute(QStringLiteral("KILL CONNECTION %1").arg(who.FieldByName("n")->AsInteger()));
        dialogs.calls.clear();
    }
    // The server is gone and stays gone: the user gives up at "А связи так и нет".
    void GoneForGood()
    {
        LoseTheServer();
        dialogs.calls.clear();
    }
    // The server answers again; nobody pressed the globe.
    void BackAgain()
    {
        DBConnectionString = testdb::ConnectionString(server_, kReconnectDb);
        dialogs.onShow = nullptr;
        dialogs.calls.clear();
    }
    // The two prompts of the connection check, once, and then the boxes Then.
    void ExpectThePromptsOnce(const QStringList& Then = {})
    {
        const QStringList texts = dialogs.texts();
        ASSERT_EQ(texts.size(), 2 + Then.size()) << texts.join(" | ").toStdString();
        EXPECT_TRUE(texts[0].startsWith(kNoServer));
        EXPECT_TRUE(texts[1].startsWith(kStillNone));
        EXPECT_EQ(texts.mid(2), Then);
    }
    // The "Создать группу" dialog of the students page, filled in for a new group Name.
    TKVRAddGroupWnd& AddGroupFilledIn(const QString& Name)
    {
        ShowPage("Студенты");
        for (const auto& child : Students().ToolBar()->GetObjects())
            if (child->Hint() == "Создать группу") {
                ClickOn(*child);
                break;
            }
        auto& add = Top<TKVRAddGroupWnd>();
        Choose(*add.SpecialityCombo(), "Финансы и кредит");
        ClickOn(*add.GroupNameEdit());
        Type(Name);
        ClickOn(*add.StartDateEdit());
        Type("1.9.2008");
        return add;
    }
    TRgnButton& Globe() { return dynamic_cast<TRgnButton&>(*HeaderWnd.get()->Object(6)); }

    static int SelectedId(TKVRDBRecordListBox& Box, const QString& Field)
    {
        TDataSet* ds = Box.List()->GetDataSet();
        return ds && ds->Active() && !ds->IsEmpty() ? ds->FieldByName(Field)->AsInteger() : -1;
    }

    static inline const QString kReconnectDb = QStringLiteral("app_reconnect");
};

// Each list: before the server goes, its target row (the last) shows its details; another row is
// chosen. Then the user clicks the target row again (or refreshes a list that has no details).
TEST_F(Reconnect, EveryListComesBackFilledWithItsSelectionOrTellsOnceAndTriesAgain)
{
    struct Case {
        const char* name;
        DemoAccount account;
        const char* page;
        TBoxOf list;
        const char* idField;
        std::vector<TBoxOf> details; // none: the action is the list's own "Обновить список"
    };
    const Case cases[] = {
        {"staff curriculum", kAdmin, "Дисциплины", BoxOf(&TWorkWnd::PositionsList), "id",
         {BoxOf(&TWorkWnd::FilesList), BoxOf(&TWorkWnd::PositionTestsList)}},
        {"staff tests", kAdmin, "Тесты", BoxOf(&TWorkWnd::TestsList), "id", {}},
        {"students and their marks", kAdmin, "Студенты", BoxOf(&TWorkWnd::StudentsList), "id_account",
         {BoxOf(&TWorkWnd::StudentMarksList)}},
        {"student's current session", kIvanov, "Текущая сессия", BoxOf(&TWorkWnd::SessionPositionsList), "id",
         {BoxOf(&TWorkWnd::SessionFilesList), BoxOf(&TWorkWnd::SessionTestsList)}},
        {"student's debts", kIvanov, "Академическая задолженность", BoxOf(&TWorkWnd::DebtPositionsList), "id",
         {BoxOf(&TWorkWnd::DebtFilesList), BoxOf(&TWorkWnd::DebtTestsList)}},
        {"student's academic difference", kKuznetsova, "Академическая разница", BoxOf(&TWorkWnd::AcadDifList),
         "id_adc", {BoxOf(&TWorkWnd::AcadDifTestsList)}},
        {"student's past positions and files", kIvanov, "Дисциплины", BoxOf(&TWorkWnd::PositionsList), "id",
         {BoxOf(&TWorkWnd::FilesList)}},
    };
    admin_->Execute("insert into discipline_attach(id_discipline_to, attach_name, attach_fname, attach_size, "
                    "attach_body, attach_date) select id, 'Задание', 'zadanie.txt', 3, 'abc', curdate() "
                    "from discipline_to");
    // Every academic-difference discipline has a test.
    admin_->Execute("insert into test_to_ad(id_acad_dif_content, id_test) select adc.id, (select min(id) from tests) "
                    "from acad_dif_content adc where not exists "
                    "(select 1 from test_to_ad t where t.id_acad_dif_content=adc.id)");
    // Ivanov owes his first term's positions.
    admin_->Execute("delete from marks where id_account=6 and id_discipline_to in "
                    "(select id from discipline_to where session=1)");
    for (const Case& c : cases) {
        for (const bool gone : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (gone ? ", the server gone" : ", the server restarted"));
            dialogs.calls.clear();
            SignIn(c.account);
            ShowPage(QString::fromUtf8(c.page));
            TWorkWnd& w = Work();
            TKVRDBRecordListBox& list = c.list(w);
            const QString idField = QString::fromLatin1(c.idField);
            const int count = list.List()->GetDataSet()->RecordCount();
            ASSERT_GE(count, 1);
            const auto act = [&] {
                if (c.details.empty())
                    ClickTool(list, "Обновить список");
                else
                    ClickRow(list, count);
            };
            ClickRow(list, count);
            const int target = SelectedId(list, idField);
            std::vector<QStringList> shown;
            for (const TBoxOf& d : c.details)
                shown.push_back(Column(d(w), "id"));
            const QStringList rows = Column(list, idField);
            // Something to lose: the target row's details show rows.
            if (!shown.empty()) {
                ASSERT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QStringList& s) { return !s.isEmpty(); }));
            }
            if (!c.details.empty() && count > 1)
                ClickRow(list, 1);

            if (gone) {
                GoneForGood();
                act();
                ExpectThePromptsOnce();
                // The list shows what it showed, on the record it was on.
                EXPECT_EQ(Column(list, idField), rows);
                if (c.details.empty()) {
                    EXPECT_EQ(SelectedId(list, idField), target);
                }
                EXPECT_EQ(Globe().Color(), ReconnectFailedColor);
                EXPECT_EQ(Globe().Hint(), HintDisconnected);
                BackAgain();
            } else {
                DropTheSession();
            }
            act();
            EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
            EXPECT_EQ(Column(list, idField), rows);
            EXPECT_EQ(SelectedId(list, idField), target);
            for (std::size_t i = 0; i < c.details.size(); ++i)
                EXPECT_EQ(Column(c.details[i](w), "id"), shown[i]) << i;
            EXPECT_EQ(Globe().Color(), ReconnectOkColor);
            EXPECT_EQ(Globe().Hint(), HintConnected);
            EXPECT_FALSE(form->FBusy);
        }
    }
}

// A dialog that stores without a transaction: one OK stores the input once, whether the server was
// restarted under it or came back after the user gave up.
TEST_F(Reconnect, ADialogsOkStoresItsInputOnce)
{
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "the server gone, then back" : "the server restarted");
        const QString name = gone ? QStringLiteral("РЦ-2") : QStringLiteral("РЦ-1");
        dialogs.calls.clear();
        SignIn(kAdmin);
        auto& add = AddGroupFilledIn(name);
        if (gone) {
            GoneForGood();
            ClickOn(*add.OkButton());
            ExpectThePromptsOnce({kNothingSaved});
            EXPECT_EQ(add.GroupNameEdit()->GetText(), name);
            EXPECT_EQ(Scalar(QStringLiteral("select count(*) from groups where gname='%1'").arg(name)), 0);
            ASSERT_EQ(&Top<TKVRAddGroupWnd>(), &add);
            BackAgain();
        } else {
            DropTheSession();
        }
        ClickOn(*add.OkButton());
        EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
        EXPECT_TRUE(Screen().IsQueued(&add));
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from groups where gname='%1'").arg(name)), 1);
        EXPECT_EQ(Groups().GetText(), name);
    }
}

// Quit after a restart writes the sign-out time without a word. (A server that is down for good:
// MainScreenServer.QuitWithTheServerGoneAsksOnceAndStillCloses.)
TEST_F(Reconnect, QuitAfterARestartWritesTheSignOut)
{
    SignIn(kMetod);
    const int logId = LoginLogId;
    DropTheSession();
    ClickOn(dynamic_cast<TRgnButton&>(*HeaderWnd.get()->Object(4)));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Scalar(QStringLiteral("select logout_time is not null from log_accounts where id=%1").arg(logId)), 1);
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
}

// A server that holds the connection open and never answers (hung, or the network dropped): "Обновить
// список" shows busy while it waits, gives up within the bound with the prompts (nothing shows busy behind
// them), the list keeps what it showed, and the next click tries again once the server answers.
TEST_F(Reconnect, AHungServerIsGivenUpOnWithThePromptsAndTheListKeepsItsRows)
{
    testdb::TcpRelay relay(server_.port);
    WriteIniThrough(relay.Port(), server_, kReconnectDb);
    const ShortDatabaseTimeout bound;
    SignIn(kAdmin);
    ShowPage("Тесты");
    TKVRDBRecordListBox& list = *Work().TestsList.get();
    const QStringList rows = Column(list, "id");
    ASSERT_FALSE(rows.isEmpty());
    ClickRow(list, rows.size());
    const int target = SelectedId(list, "id");

    ServerWaits waits;
    relay.Stall(true);
    dialogs.calls.clear();
    dialogs.onShow = [&](const ScriptedDialogs::Call& c) {
        waits.BoxShown();
        if (c.text.startsWith(kStillNone))
            dialogs.answers.insert(dialogs.answers.begin(), mrCancel);
    };
    const ServerWaits::Clock::time_point clicked = ServerWaits::Clock::now();
    ClickTool(list, "Обновить список");
    ExpectThePromptsOnce();
    waits.ExpectToldInTime(clicked, DatabaseTimeout());
    EXPECT_EQ(Column(list, "id"), rows);
    EXPECT_EQ(SelectedId(list, "id"), target);
    EXPECT_EQ(Globe().Color(), ReconnectFailedColor);
    EXPECT_FALSE(form->FBusy);

    relay.Stall(false);
    dialogs.onShow = nullptr;
    dialogs.calls.clear();
    ClickTool(list, "Обновить список");
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(Column(list, "id"), rows);
    EXPECT_EQ(SelectedId(list, "id"), target);
    EXPECT_EQ(Globe().Color(), ReconnectOkColor);
    EXPECT_TRUE(form->MainConnection.Connected());
    form.reset(); // before the relay goes
}

// A dialog's OK on a link that stalls: the windows show busy while the save waits for the server; the first
// box comes within a statement's bound and the one second the reopen right after it looks for the server,
// with nothing showing busy behind it; the server staying away, "Отмена" at the last prompt is followed by
// "Данные не сохранены." and the dialog stays open with its input.
TEST_F(Reconnect, AStalledSaveShowsBusyIsToldWithinTheBoundAndSaysNothingWasSaved)
{
    testdb::TcpRelay relay(server_.port);
    WriteIniThrough(relay.Port(), server_, kReconnectDb);
    const ShortDatabaseTimeout bound(kTellingBound);
    SignIn(kAdmin);
    const QString name = QStringLiteral("РЦ-3");
    auto& add = AddGroupFilledIn(name);

    ServerWaits waits;
    dialogs.calls.clear();
    dialogs.onShow = [&](const ScriptedDialogs::Call& c) {
        waits.BoxShown();
        // From now on the server is not there at all: the reopen after OK fails at once.
        if (c.text.startsWith(kNoServer))
            NoServerFromNowOn();
        if (c.text.startsWith(kStillNone))
            dialogs.answers.insert(dialogs.answers.begin(), mrCancel);
    };
    relay.Stall(true);
    const ServerWaits::Clock::time_point clicked = ServerWaits::Clock::now();
    ClickOn(*add.OkButton());

    ExpectThePromptsOnce({kNothingSaved});
    waits.ExpectToldInTime(clicked, kTellingBound);
    ASSERT_EQ(&Top<TKVRAddGroupWnd>(), &add);
    EXPECT_EQ(add.GroupNameEdit()->GetText(), name);
    relay.Stall(false);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from groups where gname='%1'").arg(name)), 0);
    form.reset(); // before the relay goes
}

} // namespace
