// The relay that later tests use to fail the network: bytes pass, a statement cuts its connection before
// the server sees it, and the next connection passes again.
#include "TcpRelay.h"
#include "TestDatabase.h"
#include "platform/data/ADODB.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ortelan;

namespace {

const QString kDb = QStringLiteral("relay_test");

class TcpRelayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = testdb::SharedServer();
        ASSERT_TRUE(testdb::FreshDatabase(server_, kDb));
    }

    std::unique_ptr<TADOConnection> Through(testdb::TcpRelay& Relay)
    {
        auto c = std::make_unique<TADOConnection>();
        testdb::Server s = server_;
        s.port = Relay.Port();
        c->SetConnectionString(testdb::ConnectionString(s, kDb));
        c->Open(kDb, testdb::Password());
        return c;
    }

    static int One(TADOConnection& C, const QString& Sql)
    {
        TADOQuery q(&C);
        q.SetSQL(Sql);
        q.Open();
        return q.Fields(0)->AsInteger();
    }

    static inline testdb::Server server_;
};

TEST_F(TcpRelayTest, PassesCutsOnAStatementAndStalls)
{
    ASSERT_GT(server_.port, 0);
    testdb::TcpRelay relay(server_.port);
    auto c = Through(relay);
    EXPECT_EQ(One(*c, QStringLiteral("select 41 + 1")), 42);

    relay.CloseOn("LAST_INSERT_ID()");
    EXPECT_THROW(One(*c, QStringLiteral("select last_insert_id() as id")), EDatabaseError);
    EXPECT_EQ(relay.Cuts(), 1);

    auto d = Through(relay);
    EXPECT_EQ(One(*d, QStringLiteral("select 2")), 2);
}

} // namespace
