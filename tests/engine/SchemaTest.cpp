// The rules of the schema that the client's statements rely on, checked with those statements.
#include "EngineDb.h"
#include "engine/kvr_objects.h"

#include <gtest/gtest.h>

using namespace ortelan;

namespace {

// Suite fixture sharing one connection. SetUpTestSuite opens a fresh eng_schema database once,
// loads BasicRows and adds account 10 (Student7) with a name and group 1. Rows inserted outside a
// transaction stay for the later tests; the tests that wrap their work in a transaction roll it
// back.
class Schema : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = testdb::SharedServer();
        // With no server, conn_ stays empty and SetUp's assertion fails each test instead of the
        // suite setup dereferencing a null connection.
        if (server_.port <= 0)
            return;
        testdb::OpenFresh(server_, QStringLiteral("eng_schema"), conn_);
        testdb::BasicRows(*conn_);
        conn_->Execute("insert into accounts_list(id, aname, apsw, id_priv) values (10,'Student7','',4)");
        // The null middle name is what makes the login statement's Concat yield NULL for info.
        conn_->Execute("insert into accounts_info(id_account, last_name, first_name, middle_name, id_dealership) "
                       "values (10,'Иванов','Иван',null,null)");
        conn_->Execute("insert into group_struct(id_account, id_group) values (10,1)");
    }
    static void TearDownTestSuite() { conn_.reset(); }

    // Runs before every test, so the tests below may assume a connected conn_.
    void SetUp() override { ASSERT_TRUE(conn_ && conn_->Connected()); }

    // Runs one statement and returns the id generated on the same connection, which the tests use
    // to chain new rows to one another.
    static int Insert(const QString& sql)
    {
        TADOCommand cmd(conn_.get());
        cmd.SetCommandText(sql);
        cmd.Execute();
        return LastInsertId(*conn_);
    }

    static testdb::Server server_;
    static std::unique_ptr<TADOConnection> conn_;
};

testdb::Server Schema::server_;
std::unique_ptr<TADOConnection> Schema::conn_;

// Replacing a question adds a new row and points the old row's next_release at it, so the current
// release is the one with next_release null. Three releases give a chain q1, q2, q3 in which only
// q3 is current.
TEST_F(Schema, AQuestionReplacedTwiceLeavesThreeRowsChainedWithOnlyTheLastCurrent)
{
    const int q1 = Insert("INSERT INTO test_quests(id_test, qtext, gr_num) VALUES(1, 'Вопрос v1', 1)");
    const int q2 = Insert("INSERT INTO test_quests(id_test, qtext, gr_num) VALUES(1, 'Вопрос v2', 1)");
    conn_->Execute(QStringLiteral("update test_quests set next_release=%1 where id=%2").arg(q2).arg(q1));
    const int q3 = Insert("INSERT INTO test_quests(id_test, qtext, gr_num) VALUES(1, 'Вопрос v3', 1)");
    conn_->Execute(QStringLiteral("update test_quests set next_release=%1 where id=%2").arg(q3).arg(q2));

    TADOQuery q(conn_.get());
    q.SetSQL("SELECT * FROM test_quests WHERE id_test=:id_test and next_release is null");
    q.Parameters.ParamByName("id_test").SetInteger(1);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("id")->AsInteger(), q3);
    EXPECT_EQ(q.FieldByName("qtext")->AsString(), "Вопрос v3");
    // a is q1, b is the row that a.next_release points to (q2), and b.next_release must be q3,
    // which checks both links of the chain.
    EXPECT_EQ(testdb::ScalarInt(*conn_, QStringLiteral("select b.next_release from test_quests a join test_quests b "
                                                       "on a.next_release=b.id where a.id=%1").arg(q1)),
              q3);
}

// Lower on both sides makes the match ignore case, so all three spellings find account 10.
TEST_F(Schema, LoginNamesThatDifferOnlyInCaseFindTheSameAccount)
{
    // The sign-in statement as the login window runs it.
    TADOQuery q(conn_.get());
    q.SetSQL("select al.id, apsw, is_active, id_priv, lock_cause, priv_name, priv_note, Concat(last_name, ' ', "
             "first_name, ' ', middle_name, ', ', priv_note) as info, g.gname, ses_num(al.id) as snum from "
             "accounts_list al left join privileges p on al.id_priv = p.id left join accounts_info ai on al.id = "
             "ai.id_account      left join group_struct gs on gs.id_account=al.id left join groups g on "
             "gs.id_group=g.id where Lower(al.aname)=Lower(:aname) ");
    for (const char* login : {"Student7", "student7", "STUDENT7"}) {
        q.Parameters.ParamByName("aname").SetString(QString::fromUtf8(login));
        q.Open();
        ASSERT_EQ(q.RecordCount(), 1) << login;
        EXPECT_EQ(q.FieldByName("id")->AsInteger(), 10);
        EXPECT_EQ(q.FieldByName("priv_name")->AsString(), "STU");
        EXPECT_TRUE(q.FieldByName("info")->IsNull()); // no middle name: Concat gives NULL
        EXPECT_EQ(q.FieldByName("gname")->AsString(), "ЭФ-101");
        EXPECT_EQ(q.FieldByName("snum")->AsInteger(), 3);
        // Closing before the next loop pass makes the following Open run the statement again with
        // the new login bound.
        q.Close();
    }
    // A second account whose name differs only in case is refused.
    TADOCommand dup(conn_.get());
    // Error 1062 is MySQL's duplicate-key error; the unique check treats "sTuDeNt7" as equal to
    // "Student7".
    dup.SetCommandText("insert into accounts_list(aname, apsw, id_priv) values(:aname, :apsw, 4)");
    dup.Parameters.ParamByName("aname").SetString("sTuDeNt7");
    dup.Parameters.ParamByName("apsw").SetString("x");
    try {
        dup.Execute();
        FAIL() << "a login differing only in case was stored";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.NativeError(), 1062);
    }
}

// A plain second insert for the same account and curriculum position fails with 1062. The staff
// statement's ON DUPLICATE KEY UPDATE overwrites the existing row instead, leaving one mark.
TEST_F(Schema, ASecondPlainMarkFailsWhileTheStaffEditReplacesIt)
{
    TADOCommand plain(conn_.get());
    plain.SetCommandText("INSERT INTO marks(mark, id_account, id_discipline_to) VALUES(:mark, :id_account, "
                         ":id_discipline_to)");
    plain.Parameters.ParamByName("mark").SetInteger(4);
    plain.Parameters.ParamByName("id_account").SetInteger(10);
    plain.Parameters.ParamByName("id_discipline_to").SetInteger(1);
    // No transaction is used, so account 10 keeps a mark on position 1 for the rest of the suite.
    plain.Execute();
    plain.Parameters.ParamByName("mark").SetInteger(5);
    try {
        plain.Execute();
        FAIL() << "a second mark was stored";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.NativeError(), 1062);
    }

    TADOCommand edit(conn_.get());
    edit.SetCommandText("INSERT INTO marks(mark, id_account, id_discipline_to) VALUES(:mark1, :id_account, "
                        ":id_discipline_to) ON DUPLICATE KEY UPDATE mark=:mark2");
    // Both parameters are 3, so the statement stores 3 whether it inserts a new row or updates the
    // existing one.
    edit.Parameters.ParamByName("mark1").SetInteger(3);
    edit.Parameters.ParamByName("mark2").SetInteger(3);
    edit.Parameters.ParamByName("id_account").SetInteger(10);
    edit.Parameters.ParamByName("id_discipline_to").SetInteger(1);
    edit.Execute();
    EXPECT_EQ(testdb::ScalarInt(*conn_, "select count(*) from marks where id_account=10"), 1);
    EXPECT_EQ(testdb::ScalarInt(*conn_, "select mark from marks where id_account=10 and id_discipline_to=1"), 3);
}

TEST_F(Schema, AttemptsAreCountedFromTheLogAndGivenBackBySettingThemToZero)
{
    // The next attempt is the largest logged try_num plus one, and CASE turns the NULL that Max
    // returns over no rows into 0. Traced: no rows gives 1; tries 1 and 2 give 3; every row set to
    // 0 gives 0 + 1 = 1.
    auto nextTry = [] {
        TADOQuery q(conn_.get());
        q.SetSQL("select case when Max(try_num) is null then 0 else Max(try_num) end as TN from   "
                 "log_test_passing where  id_test=:id_test and id_account=:id_account ");
        q.Parameters.ParamByName("id_test").SetInteger(1);
        q.Parameters.ParamByName("id_account").SetInteger(10);
        q.Open();
        return q.FieldByName("TN")->AsInteger() + 1;
    };
    EXPECT_EQ(nextTry(), 1);
    TADOCommand log(conn_.get());
    log.SetCommandText("INSERT INTO log_test_passing(id_test, id_account, try_num, tdate) VALUES(:id_test, "
                       ":id_account, :try_num, Now()) ");
    log.Parameters.ParamByName("id_test").SetInteger(1);
    log.Parameters.ParamByName("id_account").SetInteger(10);
    for (int t : {1, 2}) {
        log.Parameters.ParamByName("try_num").SetInteger(t);
        log.Execute();
    }
    EXPECT_EQ(nextTry(), 3);
    conn_->Execute("update log_test_passing set try_num=0 where id_test=1 and id_account=10");
    EXPECT_EQ(nextTry(), 1);
}

// Error 1451 is MySQL's refusal to delete a parent row that a foreign key still references;
// faculty 2 is referenced.
TEST_F(Schema, ASpecialityInUseRefusesItsDeleteWithError1451)
{
    TADOCommand del(conn_.get());
    del.SetCommandText("DELETE FROM faculties WHERE id=:id");
    del.Parameters.ParamByName("id").SetInteger(2);
    conn_->BeginTrans();
    EXPECT_THROW(del.Execute(), EDatabaseError);
    // The native error is also read from the connection's error list, not only from the exception.
    ASSERT_FALSE(conn_->Errors().empty());
    EXPECT_EQ(conn_->Errors()[0].NativeError, 1451);
    conn_->CommitTrans(); // committed whether or not the statement worked, as the page does
    // Two faculties remain after the commit, so the failed delete removed nothing.
    EXPECT_EQ(testdb::ScalarInt(*conn_, "select count(*) from faculties"), 2);
}

// A test takes its questions (every release) with their answers and pictures, and its further
// disciplines, along; a test that is linked or that a student has attempted refuses its delete with
// error 1451 and keeps all of it.
TEST_F(Schema, ATestGoesWithItsQuestionsUnlessItIsLinkedOrAttempted)
{
    // Each case adds one row through extra that should block the test's delete, or nothing; error
    // is the expected native error, 0 meaning the delete goes through.
    const struct {
        const char* what;
        const char* extra; // %1 the test, %2 its current question, %3 that question's answer
        int error;
    } cases[] = {
        {"neither linked nor attempted", "", 0},
        {"linked to a curriculum position", "insert into test_to(id_discipline_to, id_test) values (1,%1)", 1451},
        {"linked to an academic difference",
         "insert into test_to_ad(id_acad_dif_content, id_test) values (1,%1)", 1451},
        {"an attempt logged",
         "insert into log_test_passing(id_account, id_test, try_num, tdate) values (10,%1,1,now())", 1451},
        {"variants drawn, no attempt logged",
         "insert into test_quests_to(id_test_quests, id_account, try_num) values (%2,10,1)", 1451},
        {"an answer ticked, no attempt logged",
         "insert into test_answers_from(id_answer, try_num, id_account) values (%3,1,10)", 1451},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case runs in its own transaction and is rolled back at the end, so each case
        // starts from the same rows.
        conn_->BeginTrans();
        // A question edited once (two releases), answers with a picture, a question picture, a
        // further discipline.
        const int test = Insert("insert into tests(test_name, qcount, test_time, id_discipline) values ('Т',1,5,1)");
        const int old = Insert(QStringLiteral("insert into test_quests(id_test, qtext) values (%1,'в1')").arg(test));
        const int q = Insert(QStringLiteral("insert into test_quests(id_test, qtext) values (%1,'в2')").arg(test));
        conn_->Execute(QStringLiteral("update test_quests set next_release=%1 where id=%2").arg(q).arg(old));
        Insert(QStringLiteral("insert into tq_answers(id_quest, atext) values (%1,'о1')").arg(old));
        const int a = Insert(QStringLiteral("insert into tq_answers(id_quest, atext, is_true) values (%1,'о2',1)").arg(q));
        Insert(QStringLiteral("insert into tq_answers_img(id_answer, img) values (%1,'BM')").arg(a));
        Insert(QStringLiteral("insert into test_quests_img(id_quest, img) values (%1,'BM')").arg(q));
        conn_->Execute(QStringLiteral("insert into test_on_dis(id_test, id_discipline) values (%1,1)").arg(test));
        // An empty extra (the first case) adds nothing, so the test is neither linked nor
        // attempted.
        if (*c.extra)
            conn_->Execute(QString::fromUtf8(c.extra)
                               .replace(QStringLiteral("%1"), QString::number(test))
                               .replace(QStringLiteral("%2"), QString::number(q))
                               .replace(QStringLiteral("%3"), QString::number(a)));
        // Counts the test's dependent rows. Traced: 2 question releases, 1 answer on each release,
        // 1 answer picture, 1 question picture and 1 further discipline give 2 + 2 + 1 + 1 + 1 =
        // 7.
        const QString parts = QStringLiteral(R"(
            select (select count(*) from test_quests where id_test=%1)
              + (select count(*) from tq_answers where id_quest in (%2, %3))
              + (select count(*) from tq_answers_img where id_answer=%4)
              + (select count(*) from test_quests_img where id_quest=%3)
              + (select count(*) from test_on_dis where id_test=%1))")
                                  .arg(test)
                                  .arg(old)
                                  .arg(q)
                                  .arg(a);
        // Confirms the setup created all seven dependent rows before the delete is tried.
        ASSERT_EQ(testdb::ScalarInt(*conn_, parts), 7);

        TADOCommand del(conn_.get());
        del.SetCommandText("DELETE FROM tests WHERE id=:id");
        del.Parameters.ParamByName("id").SetInteger(test);
        // Stays 0 when the delete succeeds, matching the cases whose expected error is 0.
        int error = 0;
        try {
            del.Execute();
        } catch (const EDatabaseError& e) {
            error = e.NativeError();
        }
        EXPECT_EQ(error, c.error);
        // A refused delete leaves the test and all 7 dependent rows; an allowed one removes the
        // test together with every dependent row, so the count drops to 0.
        EXPECT_EQ(testdb::ScalarInt(*conn_, QStringLiteral("select count(*) from tests where id=%1").arg(test)),
                  c.error ? 1 : 0);
        EXPECT_EQ(testdb::ScalarInt(*conn_, parts), c.error ? 7 : 0);
        conn_->RollbackTrans();
    }
}

// A mark holds its curriculum position or academic-difference test link: their delete is refused with
// error 1451 and keeps the mark, while a mark row that staff emptied goes with them.
TEST_F(Schema, AMarkKeepsItsPositionOrTestLinkFromBeingDeleted)
{
    // Each case stores a mark (filled or null) on a new position or test link, then tries to
    // delete that position or link; error is the expected native error.
    const struct {
        const char* what;
        const char* mark;   // %1 the position, %2 the test link
        const char* remove; // the same
        int error;
    } cases[] = {
        {"a mark on a position", "insert into marks(mark, id_account, id_discipline_to) values (3,10,%1)",
         "delete from discipline_to where id=%1", 1451},
        {"an emptied mark on a position", "insert into marks(mark, id_account, id_discipline_to) values (null,10,%1)",
         "delete from discipline_to where id=%1", 0},
        {"a mark from a test link", "insert into marks_ad(mark, id_account, id_test_to_ad) values (3,10,%2)",
         "delete from test_to_ad where id=%2", 1451},
        {"an emptied mark from a test link", "insert into marks_ad(mark, id_account, id_test_to_ad) values (null,10,%2)",
         "delete from test_to_ad where id=%2", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Rolled back at the end of each pass, so the new position and link ids never persist.
        conn_->BeginTrans();
        const int position = Insert("insert into discipline_to(id_faculty, id_discipline) values (2,1)");
        const int link = Insert("insert into test_to_ad(id_acad_dif_content, id_test) values (9,1)");
        const auto filled = [&](const char* sql) { return QString::fromUtf8(sql).arg(position).arg(link); };
        conn_->Execute(filled(c.mark));
        int error = 0;
        try {
            conn_->Execute(filled(c.remove));
        } catch (const EDatabaseError& e) {
            error = e.NativeError();
        }
        EXPECT_EQ(error, c.error);
        const QString left = QStringLiteral("select (select count(*) from discipline_to where id=%1) "
                                            "+ (select count(*) from test_to_ad where id=%2) "
                                            "+ (select count(*) from marks where id_discipline_to=%1) "
                                            "+ (select count(*) from marks_ad where id_test_to_ad=%2)");
        // For the position cases: a refused delete leaves the position, the link and the mark (1 +
        // 1 + 1 + 0 = 3). An allowed one removes the position and its emptied mark, leaving only
        // the link (0 + 1 + 0 + 0 = 1).
        EXPECT_EQ(testdb::ScalarInt(*conn_, left.arg(position).arg(link)), c.error ? 3 : 1);
        conn_->RollbackTrans();
    }
}

// A test is linked to a curriculum position, and to an academic-difference discipline, once.
TEST_F(Schema, ASecondLinkOfATestIsRefused)
{
    // Inserting the same link twice in one transaction gives 1062 on the second try; the rollback
    // removes the first row as well.
    for (const char* sql : {"insert into test_to(id_discipline_to, id_test) values (1,1)",
                            "insert into test_to_ad(id_acad_dif_content, id_test) values (1,1)"}) {
        SCOPED_TRACE(sql);
        conn_->BeginTrans();
        conn_->Execute(QString::fromUtf8(sql));
        try {
            conn_->Execute(QString::fromUtf8(sql));
            ADD_FAILURE() << "a second link was stored";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.NativeError(), 1062);
        }
        conn_->RollbackTrans();
    }
}

// A test link must name a test that exists: "nothing chosen" (0) is refused.
TEST_F(Schema, ATestLinkToNoTestIsRefused)
{
    // Error 1452 is MySQL's refusal to insert a row whose foreign key names no existing parent;
    // test 0 does not exist. No transaction is needed because nothing is stored.
    for (const char* sql : {"insert into test_to(id_discipline_to, id_test) values (1,0)",
                            "insert into test_to_ad(id_acad_dif_content, id_test) values (1,0)"}) {
        SCOPED_TRACE(sql);
        try {
            conn_->Execute(QString::fromUtf8(sql));
            ADD_FAILURE() << "a link to test 0 was stored";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.NativeError(), 1452);
        }
    }
    // The zero total also relies on every earlier test having rolled back the links it added.
    EXPECT_EQ(testdb::ScalarInt(*conn_, "select (select count(*) from test_to) + (select count(*) from test_to_ad)"), 0);
}

} // namespace
