// The connection check against a server of its own that the test stops and starts again.
#include "EngineDb.h"
#include "engine/kvr_objects.h"
#include "platform/system/Dialogs.h"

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
    EXPECT_EQ(conn_->CommandTimeout(), 30);
    EXPECT_EQ(conn_->ConnectionString(), DBConnectionString);
    EXPECT_EQ(testdb::ScalarInt(*conn_, "select count(*) from accounts_list"), 0);

    // And the next check finds it alive without a box.
    dialogs.onShow = nullptr;
    dialogs.calls.clear();
    EXPECT_TRUE(CheckConnection(*conn_, true));
    EXPECT_TRUE(dialogs.calls.empty());
}

} // namespace
