// The connection check against a server of its own that the test stops and starts again.
#include "EngineDb.h"
#include "engine/kvr_objects.h"
#include "platform/system/Dialogs.h"
#include "tests/platform/data/TcpRelay.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace ortelan;

namespace {

class Reconnect : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(state_.isValid());
        ASSERT_EQ(testdb::Run({testdb::Script("server.sh"), "start", state_.path()}), 0);
        server_ = testdb::ReadServer(state_.path());
        ASSERT_GT(server_.port, 0);
        testdb::OpenFresh(server_, QStringLiteral("girm"), conn_);
        ASSERT_TRUE(conn_ && conn_->Connected());
        DBConnectionString = conn_->ConnectionString();
    }

    void TearDown() override
    {
        conn_.reset();
        DBConnectionString.clear();
        testdb::Run({testdb::Script("server.sh"), "stop", state_.path()});
    }

    void Halt() { ASSERT_EQ(testdb::Run({testdb::Script("server.sh"), "halt", state_.path()}), 0); }
    void Restart() { ASSERT_EQ(testdb::Run({testdb::Script("server.sh"), "start", state_.path()}), 0); }

    QTemporaryDir state_;
    testdb::Server server_;
    std::unique_ptr<TADOConnection> conn_;
};

const QString kFirstBox = QStringLiteral(
    "Нет соединения с сервером!\rПожалуйста, проверьте сетевое соединение (связь с интернетом)\r и затем нажмите ОК.");
const QString kNextBox = QStringLiteral(
    "А связи так и нет... Попробуйте ещё раз проверить работу интернета.\rПопытаться снова подсоединиться к серверу?\r");

TEST_F(Reconnect, AStoppedServerFailsTheCheckAndARestartedOneIsReconnected)
{
    ScriptedDialogs dialogs;
    EXPECT_TRUE(CheckConnection(*conn_, true));
    Halt();

    // Without reconnecting: False, and no box.
    EXPECT_FALSE(CheckConnection(*conn_, false));
    EXPECT_TRUE(dialogs.calls.empty());

    // Reconnecting while the server stays down: the single-button box, at once another try, then
    // the box with OK and Cancel and the failure's text; Cancel gives False.
    dialogs.answers = {mrOk, mrCancel};
    EXPECT_FALSE(CheckConnection(*conn_, true));
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[0].text, kFirstBox);
    EXPECT_EQ(dialogs.calls[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(dialogs.calls[0].buttons, unsigned(mbOK));
    EXPECT_TRUE(dialogs.calls[1].text.startsWith(kNextBox));
    EXPECT_GT(dialogs.calls[1].text.size(), kNextBox.size()); // the failure's own text follows
    EXPECT_EQ(dialogs.calls[1].buttons, unsigned(mbOK | mbCancel));
    for (const auto& call : dialogs.calls)
        EXPECT_FALSE(call.text.contains(testdb::Password()));

    // The user starts the server while the first box is up and presses OK: reconnected.
    dialogs.calls.clear();
    dialogs.answers.clear();
    dialogs.onShow = [this](const ScriptedDialogs::Call&) { Restart(); };
    EXPECT_TRUE(CheckConnection(*conn_, true));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, kFirstBox);
    EXPECT_TRUE(conn_->Connected());
    // The reopened session keeps the statement bound.
    EXPECT_EQ(conn_->CommandTimeout(), 10);
    EXPECT_EQ(conn_->ConnectionString(), DBConnectionString);
    EXPECT_EQ(testdb::ScalarInt(*conn_, "select count(*) from accounts_list"), 0);

    // And the next check finds it alive without a box.
    dialogs.onShow = nullptr;
    dialogs.calls.clear();
    EXPECT_TRUE(CheckConnection(*conn_, true));
    EXPECT_TRUE(dialogs.calls.empty());
}

// A server that takes the connection and never answers: the probe and each reopen end within the
// bound, with the same boxes as a stopped server, and the check reconnects once the server answers.
TEST(HungServerCheck, TheProbeAndEachReopenEndWithTheBoxesOfAStoppedServer)
{
    const testdb::Server server = testdb::SharedServer();
    ASSERT_GT(server.port, 0);
    const QString db = QStringLiteral("engine_hung");
    ASSERT_TRUE(testdb::FreshDatabase(server, db));
    testdb::TcpRelay relay(server.port);
    testdb::Server through = server;
    through.port = relay.Port();

    // A short bound keeps the test short; the program's is ten seconds.
    const int programs = DatabaseTimeout();
    SetDatabaseTimeout(1);
    std::unique_ptr<TADOConnection> conn;
    TSecretSettings s = SecretSettings();
    s.DbUserName = db;
    s.DbPassword = testdb::Password();
    SetSecretSettings(s);
    conn = std::make_unique<TADOConnection>();
    conn->SetConnectionString(testdb::ConnectionString(through, db));
    conn->SetCommandTimeout(DatabaseTimeout());
    conn->Open(s.DbUserName, s.DbPassword);
    DBConnectionString = conn->ConnectionString();

    ScriptedDialogs dialogs;
    relay.Stall(true);
    EXPECT_FALSE(CheckConnection(*conn, false));
    EXPECT_TRUE(dialogs.calls.empty());

    dialogs.answers = {mrOk, mrCancel};
    EXPECT_FALSE(CheckConnection(*conn, true));
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[0].text, kFirstBox);
    EXPECT_TRUE(dialogs.calls[1].text.startsWith(kNextBox));
    EXPECT_FALSE(conn->Connected());

    // The server answers again while the first box is up: OK reconnects.
    dialogs.calls.clear();
    dialogs.answers.clear();
    dialogs.onShow = [&](const ScriptedDialogs::Call&) { relay.Stall(false); };
    EXPECT_TRUE(CheckConnection(*conn, true));
    EXPECT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(conn->Connected());
    EXPECT_EQ(testdb::ScalarInt(*conn, "select count(*) from accounts_list"), 0);

    conn.reset();
    DBConnectionString.clear();
    SetDatabaseTimeout(programs);
}

} // namespace
