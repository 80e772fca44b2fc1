// The way back after a lost connection: the server drops the session (as a restart does), the
// connection's handler is asked once, and the statement runs again once when it brings the connection
// back; never inside a transaction, never from within the handler.
#include "TestDatabase.h"
#include "platform/data/ADODB.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace ortelan;

namespace {

class LostConnection : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = testdb::SharedServer();
        ASSERT_TRUE(testdb::FreshDatabase(server_, kDb));
    }

    void SetUp() override
    {
        ASSERT_GT(server_.port, 0);
        other_ = Connect();
        conn_ = Connect();
        other_->Execute("drop table if exists notes");
        other_->Execute("create table notes (id int auto_increment primary key, txt varchar(40)) engine=InnoDB");
    }

    static std::unique_ptr<TADOConnection> Connect()
    {
        auto c = std::make_unique<TADOConnection>();
        c->SetConnectionString(testdb::ConnectionString(server_, kDb));
        c->Open(kDb, testdb::Password());
        return c;
    }

    static int IdOf(TADOConnection& C)
    {
        TADOQuery q(&C);
        q.SetSQL("select connection_id() as n");
        q.Open();
        return q.FieldByName("n")->AsInteger();
    }

    // The server drops conn_'s session; the program's side does not know yet.
    void Drop()
    {
        const int id = IdOf(*conn_);
        other_->Execute(QStringLiteral("KILL CONNECTION %1").arg(id));
    }

    // A handler that counts its calls and reopens the connection when Reopen is set.
    void Install(bool Reopen, std::function<void(TADOConnection&)> Before = {})
    {
        conn_->SetOnConnectionLost([this, Reopen, Before](TADOConnection& C) {
            ++calls_;
            if (Before)
                Before(C);
            if (!Reopen)
                return false;
            C.Close();
            C.Open(kDb, testdb::Password());
            return true;
        });
    }

    int Notes(const QString& Txt)
    {
        TADOQuery q(other_.get());
        q.SetSQL("select count(*) as n from notes where txt=:txt");
        q.Parameters.ParamByName("txt").SetString(Txt);
        q.Open();
        return q.FieldByName("n")->AsInteger();
    }

    static inline const QString kDb = QStringLiteral("plost");
    static inline testdb::Server server_;
    std::unique_ptr<TADOConnection> other_;
    std::unique_ptr<TADOConnection> conn_;
    int calls_ = 0;
};

TEST_F(LostConnection, EveryKindOfStatementRunsAgainOnceAfterTheHandlerReconnected)
{
    struct Case {
        const char* name;
        std::function<void(TADOConnection&)> run;
        int stored; // notes "once" afterwards
    };
    const Case cases[] = {
        {"query", [](TADOConnection& c) {
             TADOQuery q(&c);
             q.SetSQL("select 41 + :one as n");
             q.Parameters.ParamByName("one").SetInteger(1);
             q.Open();
             EXPECT_EQ(q.FieldByName("n")->AsInteger(), 42);
         }, 0},
        {"command", [](TADOConnection& c) {
             TADOCommand cmd(&c);
             cmd.SetCommandText("insert into notes(txt) values (:txt)");
             cmd.Parameters.ParamByName("txt").SetString("once");
             EXPECT_EQ(cmd.Execute(), 1);
         }, 1},
        {"query's ExecSQL", [](TADOConnection& c) {
             TADOQuery q(&c);
             q.SetSQL("insert into notes(txt) values ('once')");
             EXPECT_EQ(q.ExecSQL(), 1);
         }, 1},
        {"Execute", [](TADOConnection& c) { EXPECT_EQ(c.Execute("insert into notes(txt) values ('once')"), 1); }, 1},
        {"BeginTrans", [](TADOConnection& c) {
             c.BeginTrans();
             EXPECT_TRUE(c.InTransaction());
             c.Execute("insert into notes(txt) values ('once')");
             c.CommitTrans();
         }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        other_->Execute("delete from notes");
        calls_ = 0;
        Install(true);
        Drop();
        c.run(*conn_);
        EXPECT_EQ(calls_, 1);
        EXPECT_EQ(Notes("once"), c.stored);
        EXPECT_TRUE(conn_->Connected());
    }
}

TEST_F(LostConnection, AClosedConnectionIsLostTooAndAHandlerThatGivesUpLeavesTheFailure)
{
    Install(false);
    conn_->Close();
    try {
        conn_->Execute("insert into notes(txt) values ('never')");
        FAIL() << "a closed connection ran a statement";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.ConnectionLost());
        EXPECT_TRUE(IsLostConnection(e));
    }
    EXPECT_EQ(calls_, 1);

    // The next statement asks again.
    conn_->Open(kDb, testdb::Password());
    Drop();
    Install(false);
    EXPECT_THROW(conn_->Execute("select 1"), EDatabaseError);
    EXPECT_EQ(calls_, 2);
    EXPECT_EQ(Notes("never"), 0);
}

TEST_F(LostConnection, KilledSessionsAreToldLostAndOtherFailuresAreNot)
{
    Drop();
    try {
        conn_->Execute("select 1");
        FAIL() << "a killed session answered";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.ConnectionLost()) << e.NativeError() << " " << e.SQLState().toStdString();
    }
    conn_->Close();
    conn_->Open(kDb, testdb::Password());
    Install(true);
    try {
        conn_->Execute("insert into no_such_table values (1)");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_FALSE(e.ConnectionLost());
    }
    EXPECT_FALSE(IsLostConnection(std::runtime_error("x")));
    EXPECT_EQ(calls_, 0);
}

TEST_F(LostConnection, InsideATransactionTheFailureGoesToTheCallerAndNothingIsStored)
{
    Install(true);
    conn_->BeginTrans();
    conn_->Execute("insert into notes(txt) values ('half')");
    Drop();
    EXPECT_THROW(conn_->Execute("insert into notes(txt) values ('other half')"), EDatabaseError);
    EXPECT_EQ(calls_, 0);
    conn_->RollbackTrans();
    EXPECT_EQ(Notes("half"), 0);
    EXPECT_EQ(Notes("other half"), 0);
}

TEST_F(LostConnection, TheHandlersOwnProbeIsNotAnsweredByTheHandler)
{
    bool probeFailed = false;
    Install(true, [&](TADOConnection& c) {
        try {
            TADOQuery probe(&c);
            probe.SetSQL("select 1 from dual");
            probe.Open();
        } catch (const EDatabaseError& e) {
            probeFailed = e.ConnectionLost();
        }
    });
    Drop();
    TADOQuery q(conn_.get());
    q.SetSQL("select 7 as n");
    q.Open();
    EXPECT_EQ(q.FieldByName("n")->AsInteger(), 7);
    EXPECT_TRUE(probeFailed);
    EXPECT_EQ(calls_, 1);
}

TEST_F(LostConnection, AConnectionChecksOwnProbeFailsPlainly)
{
    Install(true);
    Drop();
    {
        const TADOConnection::TWithoutWayBack plain(*conn_);
        EXPECT_THROW(conn_->Execute("select 1"), EDatabaseError);
    }
    EXPECT_EQ(calls_, 0);
    // Afterwards the way back is there again.
    EXPECT_EQ(conn_->Execute("insert into notes(txt) values ('after')"), 1);
    EXPECT_EQ(calls_, 1);
}

TEST_F(LostConnection, AStatementThatFailsAgainAfterTheReconnectIsNotTriedAThirdTime)
{
    // The handler says yes but leaves the connection dropped: the second run fails and is final.
    conn_->SetOnConnectionLost([this](TADOConnection&) {
        ++calls_;
        return true;
    });
    Drop();
    EXPECT_THROW(conn_->Execute("insert into notes(txt) values ('x')"), EDatabaseError);
    EXPECT_EQ(calls_, 1);
    EXPECT_EQ(Notes("x"), 0);
}

} // namespace

namespace {

// Which failures are a lost connection, by the server's or client library's number and the SQLSTATE.
TEST(LostConnectionCodes, LinkFailuresAreLostAndTheServersOwnRefusalsAreNot)
{
    struct Case {
        int native;
        const char* state;
        bool lost;
    };
    const Case cases[] = {
        {2006, "HY000", true},  {2013, "08S01", true}, {1927, "70100", true}, {2002, "HY000", true},
        {5013, "HY000", true},  {5014, "HY000", true}, {0, "08003", true},
        // The server stopped a statement that ran past the session's limit: the session is fine.
        {1969, "70100", false}, {1062, "23000", false}, {1451, "23000", false}, {0, "HY000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.native) + " " + c.state);
        EXPECT_EQ(EDatabaseError("x", QString::fromLatin1(c.state), c.native).ConnectionLost(), c.lost);
    }
}

} // namespace
