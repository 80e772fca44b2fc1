// A connection's idle limit: every session it opens, reconnections included, ends on the server after that
// many seconds of silence. A program killed or cut off in the middle of a transaction so leaves nothing
// behind for long: its rows are free again for everyone else, and what it last sent can no longer commit.
#include "TcpRelay.h"
#include "TestDatabase.h"
#include "platform/data/ADODB.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ortelan;

namespace {

const QString kDb = QStringLiteral("idle_test");

class IdleLimit : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = testdb::SharedServer();
        ASSERT_TRUE(testdb::FreshDatabase(server_, kDb));
    }

    void SetUp() override
    {
        ASSERT_GT(server_.port, 0);
        other_ = std::make_unique<TADOConnection>();
        other_->SetConnectionString(testdb::ConnectionString(server_, kDb));
        // Waits for a lock far longer than the idle limit below, far shorter than the server's own.
        other_->SetCommandTimeout(40);
        other_->Open(kDb, testdb::Password());
        other_->Execute("drop table if exists seats");
        other_->Execute("create table seats (id int primary key, who varchar(20)) engine=InnoDB");
        other_->Execute("insert into seats values (1, 'nobody')");
    }

    static int Scalar(TADOConnection& Conn, const QString& Sql)
    {
        TADOQuery q(&Conn);
        q.SetSQL(Sql);
        q.Open();
        return q.Fields(0)->AsInteger();
    }

    static inline testdb::Server server_;
    std::unique_ptr<TADOConnection> other_;
};

TEST_F(IdleLimit, EveryOpenOfTheConnectionSetsItAndNoneIsSetWithout)
{
    TADOConnection plain;
    plain.SetConnectionString(testdb::ConnectionString(server_, kDb));
    plain.Open(kDb, testdb::Password());
    const int serverDefault = Scalar(plain, "select @@global.wait_timeout");
    EXPECT_EQ(Scalar(plain, "select @@session.wait_timeout"), serverDefault);

    TADOConnection conn;
    conn.SetConnectionString(testdb::ConnectionString(server_, kDb));
    conn.SetIdleLimit(300);
    conn.Open(kDb, testdb::Password());
    EXPECT_EQ(Scalar(conn, "select @@session.wait_timeout"), 300);
    // Opened again (a reconnection does the same): the new session has it too.
    conn.Close();
    conn.Open(kDb, testdb::Password());
    EXPECT_EQ(Scalar(conn, "select @@session.wait_timeout"), 300);
}

// The program holds a row in a transaction and is cut off (its link stalls for good; killed, it would fall
// silent alike). Another desk's change of the row waits only for the idle limit, then goes through; the
// transaction, rolled back by the server, stored nothing.
TEST_F(IdleLimit, ASessionLeftMidTransactionFreesItsRows)
{
    testdb::TcpRelay relay(server_.port);
    testdb::Server through = server_;
    through.port = relay.Port();
    TADOConnection left;
    left.SetConnectionString(testdb::ConnectionString(through, kDb));
    left.SetIdleLimit(2);
    left.Open(kDb, testdb::Password());
    left.BeginTrans();
    left.Execute("update seats set who='left' where id=1");
    relay.Stall(true);

    // Within its lock wait (20 s), well beyond the idle limit.
    EXPECT_EQ(other_->Execute("update seats set who='other' where id=1"), 1);
    TADOQuery q(other_.get());
    q.SetSQL("select who from seats where id=1");
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsString(), "other");
    relay.Stall(false);
    left.Close();
}

} // namespace
