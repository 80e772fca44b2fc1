// Every call of the layer that waits for the server goes through the hook once, however many statements
// it runs inside (an open ends the session lost before and marks its own); the hook may run the call on a
// thread of its own, as the program's wait pointer does, and a failure passes through it.
#include "TestDatabase.h"
#include "platform/data/ADODB.h"
#include "platform/data/ServerWait.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <thread>

using namespace ortelan;

TEST(ServerWait, EveryCallThatWaitsGoesThroughTheHookOnceOnTheHooksThread)
{
    const testdb::Server server = testdb::SharedServer();
    ASSERT_GT(server.port, 0);
    const QString db = QStringLiteral("server_wait");
    ASSERT_TRUE(testdb::FreshDatabase(server, db));

    int waits = 0;
    const TServerWait previous = SetServerWait([&](const std::function<void()>& Call) {
        ++waits;
        std::exception_ptr error;
        std::thread([&] {
            try {
                Call();
            } catch (...) {
                error = std::current_exception();
            }
        }).join();
        if (error)
            std::rethrow_exception(error);
    });
    TADOConnection conn;
    conn.SetConnectionString(testdb::ConnectionString(server, db));
    const auto count = [&](const std::function<void()>& Step) {
        waits = 0;
        Step();
        return waits;
    };
    EXPECT_EQ(count([&] { conn.Open(db, testdb::Password()); }), 1);
    EXPECT_EQ(count([&] { conn.Execute("create table notes (id int auto_increment primary key, txt varchar(20))"); }), 1);
    EXPECT_EQ(count([&] { conn.BeginTrans(); }), 1);
    EXPECT_EQ(count([&] {
                  TADOCommand insert(&conn);
                  insert.SetCommandText("insert into notes(txt) values (:txt)");
                  insert.Parameters.ParamByName("txt").SetString("записка");
                  EXPECT_EQ(insert.Execute(), 1);
              }),
              1);
    // The commit, and autocommit back on.
    EXPECT_EQ(count([&] { conn.CommitTrans(); }), 2);
    EXPECT_EQ(count([&] {
                  TADOQuery q(&conn);
                  q.SetSQL("select txt from notes");
                  q.Open();
                  EXPECT_EQ(q.FieldByName("txt")->AsString(), "записка");
              }),
              1);
    try {
        conn.Execute("select * from no_such_table");
        ADD_FAILURE() << "a statement on a missing table ran";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.NativeError(), 1146);
    }
    EXPECT_TRUE(conn.Connected());
    EXPECT_EQ(count([&] { conn.Close(); }), 1);
    SetServerWait(previous);
}
