// RunTransaction: a transaction the server ends (a deadlock victim, a lock wait that ran out, a lost
// connection) runs again from its first statement with nothing of the ended run left; a lost COMMIT is
// run again only when the database says it was not stored; an id read never reaches a new session.
#include "TcpRelay.h"
#include "TestDatabase.h"
#include "platform/data/ADODB.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace ortelan;

namespace {

const QString kDb = QStringLiteral("run_transaction");

class RunTransactionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = testdb::SharedServer();
        ASSERT_TRUE(testdb::FreshDatabase(server_, kDb));
    }

    void SetUp() override
    {
        ASSERT_GT(server_.port, 0);
        other_ = Connect(server_.port);
        watch_ = Connect(server_.port);
        other_->Execute("drop table if exists notes");
        other_->Execute("create table notes (id int auto_increment primary key, txt varchar(40)) engine=InnoDB");
        other_->Execute("drop table if exists slots");
        other_->Execute("create table slots (id int primary key, v int not null) engine=InnoDB");
        other_->Execute("insert into slots values (1, 0), (2, 0)");
        SetTransactionPause([this](int Retry) {
            pauses_.push_back(Retry);
            if (OnPause)
                OnPause();
        });
    }

    void TearDown() override
    {
        SetTransactionPause(nullptr);
        if (desk_.joinable())
            desk_.join();
        other_->RollbackTrans();
    }

    static std::unique_ptr<TADOConnection> Connect(int Port)
    {
        auto c = std::make_unique<TADOConnection>();
        testdb::Server s = server_;
        s.port = Port;
        c->SetConnectionString(testdb::ConnectionString(s, kDb));
        c->Open(kDb, testdb::Password());
        return c;
    }

    int One(const QString& Sql)
    {
        TADOQuery q(watch_.get());
        q.SetSQL(Sql);
        q.Open();
        return q.Fields(0)->AsInteger();
    }

    int Notes(const QString& Txt) { return One(QStringLiteral("select count(*) from notes where txt='%1'").arg(Txt)); }

    // Waits until the other desk's statement is queued behind a lock.
    static void UntilSomeoneWaits() { EXPECT_TRUE(testdb::UntilALockWaits(server_)) << "the other desk never waited"; }

    // A handler as the program's: reopens the connection (through the same string) when Reopen is set.
    void WayBack(TADOConnection& Conn, bool Reopen)
    {
        Conn.SetOnConnectionLost([this, Reopen](TADOConnection& C) {
            ++waysBack_;
            if (!Reopen)
                return false;
            C.Close();
            C.Open(kDb, testdb::Password());
            return true;
        });
    }

    static void Insert(TADOConnection& C, const QString& Txt)
    {
        TADOCommand cmd(&C);
        cmd.SetCommandText(QStringLiteral(R"(
            insert into notes(txt)
            values(:txt))"));
        cmd.Parameters.ParamByName(QStringLiteral("txt")).SetString(Txt);
        cmd.Execute();
    }

    // The id read as the program's GetLastInsertId makes it: on its own session, never the way back.
    static int LastId(TADOConnection& C)
    {
        const TADOConnection::TWithoutWayBack sameSession(C);
        TADOQuery q(&C);
        q.SetSQL("select last_insert_id() as id");
        q.Open();
        return q.FieldByName("id")->AsInteger();
    }

    static inline testdb::Server server_;
    std::unique_ptr<TADOConnection> other_; // the other desk
    std::unique_ptr<TADOConnection> watch_; // looks at the server from outside
    std::thread desk_;                      // the other desk's statement that waits
    std::vector<int> pauses_;
    std::function<void()> OnPause;
    int waysBack_ = 0;
};

TEST_F(RunTransactionTest, ADeadlockVictimRunsAgainFromItsFirstStatementAndLeavesNothingOfTheEndedRun)
{
    auto conn = Connect(server_.port);
    // The other desk's heavier transaction holds slot 2; the server ends the lighter one.
    other_->BeginTrans();
    for (int i = 0; i < 10; ++i)
        Insert(*other_, QStringLiteral("other desk"));
    other_->Execute("update slots set v=v+10 where id=2");
    OnPause = [this] {
        desk_.join();
        other_->CommitTrans();
    };
    int runs = 0;
    RunTransaction(*conn, [&](TADOConnection& C) {
        ++runs;
        Insert(C, QStringLiteral("run %1").arg(runs));
        C.Execute("update slots set v=v+1 where id=1");
        if (runs == 1) {
            desk_ = std::thread([this] { other_->Execute("update slots set v=v+10 where id=1"); });
            UntilSomeoneWaits();
        }
        C.Execute("update slots set v=v+1 where id=2");
    });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(pauses_, std::vector<int>{1});
    EXPECT_EQ(Notes("run 1"), 0);
    EXPECT_EQ(Notes("run 2"), 1);
    EXPECT_EQ(Notes("other desk"), 10);
    EXPECT_EQ(One("select v from slots where id=1"), 11);
    EXPECT_EQ(One("select v from slots where id=2"), 11);
    EXPECT_FALSE(conn->InTransaction());
}

TEST_F(RunTransactionTest, ALockWaitThatRunsOutRunsAgainAndTheLastAttemptGoesToTheCaller)
{
    auto conn = Connect(server_.port);
    conn->Execute("set session innodb_lock_wait_timeout=1");
    other_->BeginTrans();
    other_->Execute("update slots set v=v+10 where id=1");
    int runs = 0;
    const auto statements = [&](TADOConnection& C) {
        ++runs;
        Insert(C, QStringLiteral("run %1").arg(runs));
        C.Execute("update slots set v=v+1 where id=1");
    };

    // The other desk never lets go: the attempts are used up and the caller hears the server's reason.
    try {
        RunTransaction(*conn, statements, {.Attempts = 2, .WasStored = {}});
        FAIL() << "a lock held throughout let the save through";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(IsTransactionConflict(e)) << e.NativeError();
        EXPECT_EQ(e.NativeError(), 1205);
    }
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(One("select count(*) from notes"), 0);
    EXPECT_FALSE(conn->InTransaction());

    // It lets go during the pause: the next run stores.
    runs = 0;
    pauses_.clear();
    OnPause = [this] { other_->CommitTrans(); };
    RunTransaction(*conn, statements);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(pauses_, std::vector<int>{1});
    EXPECT_EQ(Notes("run 1"), 0);
    EXPECT_EQ(Notes("run 2"), 1);
    EXPECT_EQ(One("select v from slots where id=1"), 11);
    EXPECT_FALSE(IsTransactionConflict(std::runtime_error("x")));
}

// Every wait for a lock ends well below the bound of its statement, as a lock wait that runs the transaction
// again: the waits follow the command timeout, a row another desk holds past the statement's bound is waited
// for over the runs and stored once let go, and a statement the bound ended runs again as well.
TEST_F(RunTransactionTest, AWaitEndsBelowTheStatementsBoundAndTheRunsOutlastARowHeldPastIt)
{
    auto conn = Connect(server_.port);
    for (const int bound : {10, 2}) {
        conn->SetCommandTimeout(bound);
        TADOQuery session(conn.get());
        session.SetSQL("select round(@@max_statement_time) as bound, @@innodb_lock_wait_timeout as row_wait, "
                       "@@lock_wait_timeout as table_wait");
        session.Open();
        EXPECT_EQ(session.FieldByName("bound")->AsInteger(), bound);
        EXPECT_EQ(session.FieldByName("row_wait")->AsInteger(), bound / 2);
        EXPECT_EQ(session.FieldByName("table_wait")->AsInteger(), bound / 2);
    }

    int runs = 0;
    RunTransaction(*conn, [&](TADOConnection& C) {
        ++runs;
        Insert(C, QStringLiteral("slow %1").arg(runs));
        if (runs == 1)
            C.Execute("select sleep(3)");
    });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(Notes("slow 1"), 0);
    EXPECT_EQ(Notes("slow 2"), 1);

    // The other desk holds slot 1 for 2.5 s, past the statement's bound of 2 s and within the runs' shared
    // deadline of 3 s.
    other_->BeginTrans();
    other_->Execute("update slots set v=v+10 where id=1");
    desk_ = std::thread([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        other_->CommitTrans();
    });
    runs = 0;
    RunTransaction(*conn, [&](TADOConnection& C) {
        ++runs;
        Insert(C, QStringLiteral("held %1").arg(runs));
        C.Execute("update slots set v=v+1 where id=1");
    });
    EXPECT_GE(runs, 3);
    EXPECT_EQ(One("select count(*) from notes where txt like 'held %'"), 1);
    EXPECT_EQ(One("select v from slots where id=1"), 11);
}

// However many runs it takes, a row another desk keeps is told about one deadline the runs share: one and a
// half statement bounds (the last run's wait is rounded up to a whole second). The bounds of the session are its own again
// afterwards.
TEST_F(RunTransactionTest, ARowKeptPastTheSharedDeadlineIsToldWithinIt)
{
    auto conn = Connect(server_.port);
    conn->SetCommandTimeout(2);
    EXPECT_EQ(TransactionDeadlineMs(*conn), 3000);
    other_->BeginTrans();
    other_->Execute("update slots set v=v+10 where id=1");
    int runs = 0;
    const auto started = std::chrono::steady_clock::now();
    try {
        RunTransaction(*conn, [&](TADOConnection& C) {
            ++runs;
            Insert(C, QStringLiteral("kept %1").arg(runs));
            C.Execute("update slots set v=v+1 where id=1");
        }, {.Attempts = 50, .WasStored = {}});
        FAIL() << "a row kept throughout let the save through";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.NativeError(), 1205);
    }
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, std::chrono::milliseconds(2900));
    EXPECT_LT(waited, std::chrono::milliseconds(4500));
    EXPECT_GE(runs, 2);
    EXPECT_EQ(One("select count(*) from notes"), 0);
    other_->RollbackTrans();

    TADOQuery session(conn.get());
    session.SetSQL("select round(@@max_statement_time) as bound, @@innodb_lock_wait_timeout as row_wait");
    session.Open();
    EXPECT_EQ(session.FieldByName("bound")->AsInteger(), 2);
    EXPECT_EQ(session.FieldByName("row_wait")->AsInteger(), 1);
    EXPECT_EQ(conn->LockWaitTimeout(), 1);
}

TEST_F(RunTransactionTest, AConnectionLostBeforeTheIdReadStartsTheSaveAgainOnTheNewSession)
{
    testdb::TcpRelay relay(server_.port);
    auto conn = Connect(relay.Port());
    struct Case {
        const char* name;
        bool reopen;
        int stored;
    };
    for (const Case& c : {Case{"the way back reconnects", true, 1}, Case{"the user gives up", false, 0}}) {
        SCOPED_TRACE(c.name);
        other_->Execute("delete from notes");
        if (!conn->Connected())
            conn->Open(kDb, testdb::Password());
        WayBack(*conn, c.reopen);
        waysBack_ = 0;
        relay.CloseOn("last_insert_id");
        int runs = 0;
        int id = -1;
        try {
            RunTransaction(*conn, [&](TADOConnection& C) {
                ++runs;
                id = -1;
                Insert(C, QStringLiteral("with its id"));
                id = LastId(C);
            });
            EXPECT_TRUE(c.reopen);
        } catch (const EDatabaseError& e) {
            EXPECT_FALSE(c.reopen);
            EXPECT_TRUE(e.ReconnectRefused());
        }
        EXPECT_EQ(waysBack_, 1);
        EXPECT_EQ(runs, c.reopen ? 2 : 1);
        EXPECT_EQ(Notes("with its id"), c.stored);
        if (c.reopen) {
            EXPECT_GT(id, 0);
            EXPECT_EQ(One("select max(id) from notes"), id);
        }
    }
}

TEST_F(RunTransactionTest, ALostCommitRunsAgainOnlyWhenTheDatabaseSaysItWasNotStored)
{
    testdb::TcpRelay relay(server_.port);
    auto conn = Connect(relay.Port());
    WayBack(*conn, true);
    int runs = 0;
    // The connection goes while the COMMIT is sent (the server never sees it).
    const auto statements = [&](TADOConnection& C) {
        ++runs;
        Insert(C, QStringLiteral("committed"));
        if (runs == 1)
            relay.CloseOn("commit");
    };

    // Nobody can tell whether it was stored: the failure goes to the caller marked as such, nothing runs
    // again.
    try {
        RunTransaction(*conn, statements);
        FAIL() << "a lost COMMIT passed as stored";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.ConnectionLost());
        EXPECT_TRUE(e.CommitUnknown());
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(waysBack_, 0);
    EXPECT_EQ(Notes("committed"), 0);

    // The caller's check finds it missing: the way back, then the statements once more.
    conn->Close();
    conn->Open(kDb, testdb::Password());
    runs = 0;
    int checks = 0;
    TTransactionOptions options;
    options.WasStored = [&](TADOConnection& C) {
        ++checks;
        TADOQuery q(&C);
        q.SetSQL("select count(*) as n from notes where txt='committed'");
        q.Open();
        return q.FieldByName("n")->AsInteger() > 0;
    };
    RunTransaction(*conn, statements, options);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(waysBack_, 1);
    EXPECT_EQ(Notes("committed"), 1);
}

// A COMMIT that a stalled link holds while no new connection gets through, the way back given up: the outcome
// is unknown, not "not stored". The question kept for it is answered only on a session opened again (whose
// open ended the old one): stored when the held COMMIT landed before, not stored when the new session came
// first, and then the held COMMIT lands nowhere.
TEST_F(RunTransactionTest, ACommitHeldWhileTheServerCannotBeReachedIsUnknownUntilANewSessionLooks)
{
    for (const bool landsFirst : {true, false}) {
        SCOPED_TRACE(landsFirst ? "the held COMMIT lands first" : "the new session comes first");
        other_->Execute("delete from notes");
        testdb::TcpRelay relay(server_.port);
        auto conn = Connect(relay.Port());
        // A short bound, so that the held COMMIT's answer is given up on soon.
        conn->Close();
        conn->SetCommandTimeout(2);
        conn->Open(kDb, testdb::Password());
        const auto wasStored = [this](TADOConnection& C) {
            TADOQuery q(&C);
            q.SetSQL("select count(*) as n from notes where txt='held'");
            q.Open();
            return q.FieldByName("n")->AsInteger() > 0;
        };
        TUnknownCommit unknown;
        relay.StallOnSend(QByteArray("\x03" "commit", 7));
        // New connections find no server: the way back fails (here: the user gives up).
        relay.SetTarget(1);
        conn->SetOnConnectionLost([this](TADOConnection& C) {
            ++waysBack_;
            try {
                C.Close();
                C.Open(kDb, testdb::Password());
            } catch (const EDatabaseError&) {
                return false;
            }
            return true;
        });
        try {
            RunTransaction(*conn, [](TADOConnection& C) { Insert(C, QStringLiteral("held")); },
                           {.Attempts = 5, .WasStored = wasStored});
            FAIL() << "a held COMMIT passed as stored";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.CommitUnknown());
            EXPECT_TRUE(e.ReconnectRefused());
            unknown = TUnknownCommit(wasStored);
        }
        EXPECT_EQ(relay.Held(), 1);
        EXPECT_TRUE(unknown.Pending());
        // Not asked while the connection is closed: the old session may still commit.
        EXPECT_EQ(unknown.Ask(*conn), TUnknownCommit::TAnswer::Unknown);
        EXPECT_TRUE(unknown.Pending());

        relay.SetTarget(server_.port);
        if (landsFirst) {
            relay.Resume();
            for (int i = 0; i < 100 && Notes("held") == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_EQ(Notes("held"), 1);
        }
        conn->Open(kDb, testdb::Password());
        EXPECT_EQ(unknown.Ask(*conn), landsFirst ? TUnknownCommit::TAnswer::Stored : TUnknownCommit::TAnswer::NotStored);
        EXPECT_FALSE(unknown.Pending());
        relay.Resume();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(Notes("held"), landsFirst ? 1 : 0);
        conn.reset(); // before the relay goes
    }
}

// The user may read the way back's prompts for longer than the runs' deadline: the run on the new session
// gets a whole deadline of its own, so a row another desk keeps for a moment is waited for, not refused.
TEST_F(RunTransactionTest, AWayBackThatOutlastsTheDeadlineGivesTheNextRunAWholeOne)
{
    testdb::TcpRelay relay(server_.port);
    auto conn = Connect(relay.Port());
    conn->Close();
    conn->SetCommandTimeout(2); // a deadline of 3 s
    conn->Open(kDb, testdb::Password());
    conn->SetOnConnectionLost([this](TADOConnection& C) {
        ++waysBack_;
        // The user reads the prompts past the deadline; meanwhile the other desk takes slot 1 for 1.5 s.
        std::this_thread::sleep_for(std::chrono::milliseconds(3500));
        other_->BeginTrans();
        other_->Execute("update slots set v=v+10 where id=1");
        desk_ = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            other_->CommitTrans();
        });
        C.Close();
        C.Open(kDb, testdb::Password());
        return true;
    });
    relay.CloseOn("first run");
    int runs = 0;
    RunTransaction(*conn, [&](TADOConnection& C) {
        ++runs;
        Insert(C, QStringLiteral("after a slow way back %1").arg(runs));
        if (runs == 1)
            C.Execute("select 'first run'");
        C.Execute("update slots set v=v+1 where id=1");
    });
    EXPECT_EQ(waysBack_, 1);
    EXPECT_GE(runs, 2); // the new session's runs wait for the row as a first run would
    EXPECT_EQ(One("select count(*) from notes where txt like 'after a slow way back %'"), 1);
    EXPECT_EQ(One("select v from slots where id=1"), 11);
    if (desk_.joinable())
        desk_.join();
    conn.reset(); // before the relay goes
}

// A question "was it stored?" that meets a lock another desk keeps (or its statement's bound) tells nothing:
// the COMMIT stays unknown, never "not stored", and nothing is stored twice. A kept question asked meanwhile
// stays pending and is answered once the row is free.
TEST_F(RunTransactionTest, AQuestionThatMeetsALockLeavesTheCommitUnknown)
{
    testdb::TcpRelay relay(server_.port);
    auto conn = Connect(relay.Port());
    conn->Close();
    conn->SetCommandTimeout(2);
    conn->Open(kDb, testdb::Password());
    WayBack(*conn, true);
    const auto wasStored = [](TADOConnection& C) {
        TADOQuery lockedRead(&C);
        lockedRead.SetSQL("select v from slots where id=2 for update");
        lockedRead.Open();
        TADOQuery q(&C);
        q.SetSQL("select count(*) as n from notes where txt='asked'");
        q.Open();
        return q.FieldByName("n")->AsInteger() > 0;
    };
    other_->BeginTrans();
    other_->Execute("update slots set v=v+10 where id=2");
    int runs = 0;
    TUnknownCommit unknown;
    try {
        RunTransaction(*conn, [&](TADOConnection& C) {
            ++runs;
            Insert(C, QStringLiteral("asked"));
            // The connection goes while the COMMIT is sent (the server never sees it).
            relay.CloseOn("commit");
        }, {.Attempts = 5, .WasStored = wasStored});
        FAIL() << "a question that told nothing passed the save as stored";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.CommitUnknown());
        EXPECT_FALSE(e.ConnectionLost());
        unknown = TUnknownCommit(wasStored);
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(waysBack_, 1);
    ASSERT_TRUE(conn->Connected());
    // Asked again while the other desk still keeps the row: still unknown, still pending.
    EXPECT_EQ(unknown.Ask(*conn), TUnknownCommit::TAnswer::Unknown);
    EXPECT_TRUE(unknown.Pending());
    other_->RollbackTrans();
    EXPECT_EQ(unknown.Ask(*conn), TUnknownCommit::TAnswer::NotStored);
    EXPECT_EQ(Notes("asked"), 0);
    conn.reset();
}

// A question "was it stored?" that fails in a way of its own (not the database's) tells nothing either: the
// COMMIT's failure goes on marked unknown, never as a refusal, and nothing runs again.
TEST_F(RunTransactionTest, AQuestionThatFailsInAnyOtherWayLeavesTheCommitUnknown)
{
    testdb::TcpRelay relay(server_.port);
    auto conn = Connect(relay.Port());
    WayBack(*conn, true);
    int runs = 0;
    int asked = 0;
    try {
        RunTransaction(*conn, [&](TADOConnection& C) {
            ++runs;
            Insert(C, QStringLiteral("asked in vain"));
            // The connection goes while the COMMIT is sent (the server never sees it).
            relay.CloseOn("commit");
        }, {.Attempts = 5, .WasStored = [&](TADOConnection&) -> bool {
            ++asked;
            throw std::runtime_error("the answer could not be read");
        }});
        FAIL() << "a question that told nothing passed the save as stored";
    } catch (const std::exception& e) {
        EXPECT_TRUE(IsCommitUnknown(e)) << e.what();
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Notes("asked in vain"), 0);
    conn.reset(); // before the relay goes
}

TEST_F(RunTransactionTest, TheTransactionReadsCommittedRowsAndLocksNoRangeAroundAMissingRow)
{
    auto conn = Connect(server_.port);
    QString level;
    RunTransaction(*conn, [&](TADOConnection& C) {
        Insert(C, QStringLiteral("isolated"));
        TADOQuery id(&C);
        id.SetSQL("select connection_id() as n");
        id.Open();
        // The server's list of transactions is a copy that it refreshes only when nobody read it for 100 ms:
        // a read right after another may not show this one yet.
        const QString ask = QStringLiteral("select trx_isolation_level from information_schema.innodb_trx "
                                           "where trx_mysql_thread_id=%1")
                                .arg(id.FieldByName("n")->AsInteger());
        for (int i = 0; i < 15 && level.isEmpty(); ++i) {
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
            level = testdb::RootSql(server_, QString(), ask);
        }
        // A locking read that finds nothing holds off no insert of another desk into its range.
        C.Execute("select id from notes where txt='nobody' for update");
        other_->Execute("insert into notes(txt) values ('beside')");
    });
    EXPECT_EQ(level, "READ COMMITTED");
    EXPECT_EQ(Notes("isolated"), 1);
    EXPECT_EQ(Notes("beside"), 1);
}

TEST_F(RunTransactionTest, InsideARunningTransactionTheStatementsJustRunThere)
{
    auto conn = Connect(server_.port);
    conn->BeginTrans();
    RunTransaction(*conn, [](TADOConnection& C) { Insert(C, QStringLiteral("inner")); });
    EXPECT_TRUE(conn->InTransaction());
    conn->RollbackTrans();
    EXPECT_EQ(Notes("inner"), 0);
}

} // namespace
