// A server that keeps the connection open and never answers (a hung server, a dropped network): every
// statement gives up after the connection's timeout and takes the way a lost connection takes, and the
// next statement tries again once the server answers.
#include "TcpRelay.h"
#include "TestDatabase.h"
#include "platform/data/ADODB.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <chrono>

using namespace ortelan;

namespace {

const QString kDb = QStringLiteral("hung_test");

class HungServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = testdb::SharedServer();
        ASSERT_TRUE(testdb::FreshDatabase(server_, kDb));
    }

    void SetUp() override
    {
        ASSERT_GT(server_.port, 0);
        relay_ = std::make_unique<testdb::TcpRelay>(server_.port);
        other_ = std::make_unique<TADOConnection>();
        other_->SetConnectionString(testdb::ConnectionString(server_, kDb));
        other_->Open(kDb, testdb::Password());
        other_->Execute("drop table if exists notes");
        other_->Execute("create table notes (id int auto_increment primary key, txt varchar(40)) engine=InnoDB");

        testdb::Server s = server_;
        s.port = relay_->Port();
        conn_.SetConnectionString(testdb::ConnectionString(s, kDb));
        // Short bounds keep the test short; the program's are ten seconds.
        conn_.SetCommandTimeout(1);
        conn_.SetConnectionTimeout(1);
        conn_.Open(kDb, testdb::Password());
        // The way back as the program's: reopen, and give up when the server does not answer.
        conn_.SetOnConnectionLost([this](TADOConnection& C) {
            ++calls_;
            C.Close();
            try {
                C.Open(kDb, testdb::Password());
            } catch (const EDatabaseError& e) {
                reopenLost_ = e.ConnectionLost();
                return false;
            }
            return true;
        });
    }

    void TearDown() override
    {
        relay_->Stall(false);
        conn_.Close();
    }

    int Notes(const QString& Txt)
    {
        TADOQuery q(other_.get());
        q.SetSQL("select count(*) as n from notes where txt=:txt");
        q.Parameters.ParamByName("txt").SetString(Txt);
        q.Open();
        return q.FieldByName("n")->AsInteger();
    }

    static inline testdb::Server server_;
    std::unique_ptr<testdb::TcpRelay> relay_;
    std::unique_ptr<TADOConnection> other_;
    TADOConnection conn_;
    int calls_ = 0;
    bool reopenLost_ = false;
};

TEST_F(HungServer, EveryKindOfStatementEndsAsALostConnectionAndTheNextOneTriesAgain)
{
    struct Case {
        const char* name;
        std::function<void(TADOConnection&)> run;
        int stored; // notes "hung" once the server answers again
    };
    const Case cases[] = {
        {"query", [](TADOConnection& c) {
             TADOQuery q(&c);
             q.SetSQL("select count(*) as n from notes where txt=:txt");
             q.Parameters.ParamByName("txt").SetString("hung");
             q.Open();
             EXPECT_EQ(q.RecordCount(), 1);
         }, 0},
        {"command", [](TADOConnection& c) {
             TADOCommand cmd(&c);
             cmd.SetCommandText("insert into notes(txt) values (:txt)");
             cmd.Parameters.ParamByName("txt").SetString("hung");
             EXPECT_EQ(cmd.Execute(), 1);
         }, 1},
        {"Execute", [](TADOConnection& c) { EXPECT_EQ(c.Execute("insert into notes(txt) values ('hung')"), 1); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        other_->Execute("delete from notes");
        calls_ = 0;
        reopenLost_ = false;
        relay_->Stall(true);
        try {
            c.run(conn_);
            ADD_FAILURE() << "a statement on a hung server came back";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.ConnectionLost()) << e.NativeError() << " " << e.SQLState().toStdString();
            EXPECT_TRUE(e.ReconnectRefused());
        }
        // The handler was asked once, and its reopen on the hung server ended too.
        EXPECT_EQ(calls_, 1);
        EXPECT_TRUE(reopenLost_);
        EXPECT_FALSE(conn_.Connected());
        EXPECT_EQ(Notes("hung"), 0);

        relay_->Stall(false);
        c.run(conn_);
        EXPECT_EQ(calls_, 2);
        EXPECT_TRUE(conn_.Connected());
        // What waited in the network may still reach the server once it answers: a statement given up
        // on outside a transaction may have been carried out (the danger the way back names).
        EXPECT_GE(Notes("hung"), c.stored);
    }
}

TEST_F(HungServer, InsideATransactionAStatementThatGetsNoAnswerLeavesNothingAndTheConnectionClosed)
{
    conn_.BeginTrans();
    conn_.Execute("insert into notes(txt) values ('half')");
    relay_->Stall(true);
    try {
        conn_.Execute("insert into notes(txt) values ('other half')");
        ADD_FAILURE() << "a statement on a hung server came back";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.ConnectionLost()) << e.NativeError() << " " << e.SQLState().toStdString();
    }
    EXPECT_FALSE(conn_.Connected());
    // The session was lost by a statement, which the reopen after it may tell by.
    EXPECT_TRUE(conn_.SessionLost());
    // Inside the transaction the handler is not asked: the caller rolls back.
    EXPECT_EQ(calls_, 0);
    conn_.RollbackTrans();
    EXPECT_FALSE(conn_.InTransaction());
    // Whatever reaches the server once it answers dies with the session it came on.
    relay_->Stall(false);
    EXPECT_EQ(Notes("half"), 0);
    EXPECT_EQ(Notes("other half"), 0);
    conn_.Open(kDb, testdb::Password());
    EXPECT_FALSE(conn_.InTransaction());
    EXPECT_FALSE(conn_.SessionLost());
    EXPECT_EQ(conn_.Execute("insert into notes(txt) values ('whole')"), 1);
    EXPECT_EQ(Notes("whole"), 1);
}

TEST_F(HungServer, AnOpenOnAHungServerEnds)
{
    conn_.Close();
    relay_->Stall(true);
    try {
        conn_.Open(kDb, testdb::Password());
        ADD_FAILURE() << "opened on a hung server";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.ConnectionLost()) << e.NativeError() << " " << e.SQLState().toStdString();
    }
    EXPECT_FALSE(conn_.Connected());
    EXPECT_FALSE(conn_.Errors().empty());
    // No statement lost a session: an open that failed is no such loss.
    EXPECT_FALSE(conn_.SessionLost());
    relay_->Stall(false);
    conn_.Open(kDb, testdb::Password());
    EXPECT_EQ(conn_.Execute("insert into notes(txt) values ('back')"), 1);
}

// A link that stalls is not a link that dies: the server keeps the old session, its transaction and its
// locks, and may still get what the client sent last once the link moves again. The next open ends that
// session first, so nothing of it lands or blocks afterwards.
TEST_F(HungServer, ACommitHeldOnAStalledLinkNeverLandsAfterTheReopen)
{
    conn_.BeginTrans();
    conn_.Execute("insert into notes(txt) values ('held')");
    relay_->StallOnSend("commit");
    EXPECT_THROW(conn_.CommitTrans(), EDatabaseError);
    EXPECT_FALSE(conn_.Connected());
    conn_.RollbackTrans();
    ASSERT_EQ(relay_->Held(), 1);
    // New connections pass while the old link holds the COMMIT.
    conn_.Open(kDb, testdb::Password());
    EXPECT_EQ(Notes("held"), 0);
    relay_->Resume();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Notes("held"), 0);
    EXPECT_EQ(conn_.Execute("insert into notes(txt) values ('held')"), 1);
    EXPECT_EQ(Notes("held"), 1);
}

TEST_F(HungServer, ATransactionStalledBetweenStatementsHoldsNothingOnceTheConnectionIsBack)
{
    other_->Execute("insert into notes(txt) values ('row')");
    TADOQuery self(&conn_);
    self.SetSQL("select connection_id() as id");
    self.Open();
    const int lostId = self.FieldByName("id")->AsInteger();
    self.Close();
    conn_.BeginTrans();
    EXPECT_EQ(conn_.Execute("update notes set txt='mine' where txt='row'"), 1);
    relay_->StallOpen(true);
    EXPECT_THROW(conn_.Execute("insert into notes(txt) values ('second')"), EDatabaseError);
    conn_.RollbackTrans();
    conn_.Open(kDb, testdb::Password());
    // The row the lost session updated is free at once, and no transaction of it is left on the server.
    other_->Execute("set session innodb_lock_wait_timeout=1");
    EXPECT_EQ(other_->Execute("update notes set txt='theirs' where txt='row'"), 1);
    TADOQuery trx(other_.get());
    trx.SetSQL("select count(*) as n from information_schema.processlist where id=:id");
    trx.Parameters.ParamByName("id").SetInteger(lostId);
    trx.Open();
    EXPECT_EQ(trx.FieldByName("n")->AsInteger(), 0);
    relay_->Resume();
}

} // namespace
