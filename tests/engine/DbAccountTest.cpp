// The account log, the id read-back and the stored-function questions against the test server.
#include "EngineDb.h"
#include "engine/kvr_objects.h"
#include "platform/system/Dialogs.h"

#include <gtest/gtest.h>

using namespace ortelan;

namespace {

// Each test gets a fresh eng_account database with the basic rows plus four accounts of id_priv 4:
// 10 in group 1, 11 in group 2, 12 locked in group 1, 13 in no group.
class DbAccount : public ::testing::Test {
protected:
    void SetUp() override
    {
        server_ = testdb::SharedServer();
        ASSERT_GT(server_.port, 0);
        testdb::OpenFresh(server_, QStringLiteral("eng_account"), conn_);
        ASSERT_TRUE(conn_ && conn_->Connected());
        testdb::BasicRows(*conn_);
        conn_->Execute("insert into accounts_list(id, aname, apsw, id_priv) values (10,'Student7','',4), "
                       "(11,'late','',4), (12,'locked','',4), (13,'nogroup','',4)");
        conn_->Execute("update accounts_list set is_active=0 where id=12");
        conn_->Execute("insert into group_struct(id_account, id_group) values (10,1), (11,2), (12,1)");
    }

    testdb::Server server_;
    std::unique_ptr<TADOConnection> conn_;
};

TEST_F(DbAccount, LoginLogGivesTheNewRowIdAndLogoutStampsItAndClosesTheConnection)
{
    // Two logins in a row give consecutive log ids, and no transaction is left open.
    const int first = LogAccountLogin(*conn_, 10);
    const int second = LogAccountLogin(*conn_, 10);
    EXPECT_GT(first, 0);
    EXPECT_EQ(second, first + 1);
    EXPECT_FALSE(conn_->InTransaction());
    EXPECT_EQ(testdb::ScalarInt(*conn_, QStringLiteral("select id_account from log_accounts where id=%1").arg(first)),
              10);

    // An account that does not exist: the insert fails, the transaction is rolled back, 0.
    EXPECT_EQ(LogAccountLogin(*conn_, 999), 0);
    EXPECT_FALSE(conn_->InTransaction());

    // Logout closes the connection; the second call reopens it from the settings, stamps its row
    // and closes it again, so two rows end up stamped.
    LogAccountLogout(*conn_, first);
    EXPECT_FALSE(conn_->Connected());
    // Opened again from the settings when closed, and closed afterwards.
    LogAccountLogout(*conn_, second);
    EXPECT_FALSE(conn_->Connected());
    conn_->Open(SecretSettings().DbUserName, SecretSettings().DbPassword);
    EXPECT_EQ(testdb::ScalarInt(*conn_, "select count(*) from log_accounts where logout_time is not null"), 2);
}

TEST_F(DbAccount, LastInsertIdReadsTheIdOfThisConnection)
{
    conn_->Execute("insert into disciplines(dname) values ('Физика')");
    // The id of the disciplines row just inserted; GetLastInsertId gives the same, and on a closed
    // connection LastInsertId throws EDatabaseError.
    const int id = LastInsertId(*conn_);
    EXPECT_EQ(testdb::ScalarInt(*conn_, QStringLiteral("select count(*) from disciplines where id=%1 and "
                                                       "dname='Физика'").arg(id)),
              1);
    EXPECT_EQ(GetLastInsertId(*conn_), id);
    conn_->Close();
    EXPECT_THROW((void)LastInsertId(*conn_), EDatabaseError);
}

TEST_F(DbAccount, StoredFunctionQuestionsFollowTheDataAndFailToFalse)
{
    // Only account 10 passes; a stored 0 and a NULL both come back as false.
    EXPECT_TRUE(CheckSessionAccess(*conn_, 10));   // group started 13 months ago
    EXPECT_FALSE(CheckSessionAccess(*conn_, 11));  // group starts next month: 0
    EXPECT_FALSE(CheckSessionAccess(*conn_, 12));  // locked account: 0
    EXPECT_FALSE(CheckSessionAccess(*conn_, 999)); // unknown account: NULL
    EXPECT_EQ(testdb::ScalarInt(*conn_, "select ses_num(10)"), 3);

    // Account 10 turns true once an academic difference is assigned to it through acad_dif_to;
    // unassigned 11 stays false.
    EXPECT_FALSE(CheckAcadDif(*conn_, 10));
    conn_->Execute("insert into acad_dif_list(id, id_faculty, adname) values (1,2,'Разница')");
    conn_->Execute("insert into acad_dif_content(id_acad_dif, id_discipline, id_mark_type) values (1,1,1)");
    conn_->Execute("insert into acad_dif_to(id_acad_dif, id_account) values (1,10)");
    EXPECT_TRUE(CheckAcadDif(*conn_, 10));
    EXPECT_FALSE(CheckAcadDif(*conn_, 11));

    // A function that fails gives False as well.
    testdb::RootSql(server_, "eng_account",
                    "DELIMITER //\nCREATE OR REPLACE FUNCTION check_ses_access(p INT) RETURNS INT BEGIN "
                    "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'calendar broken'; RETURN 1; END //\n");
    EXPECT_FALSE(CheckSessionAccess(*conn_, 10));
    conn_->Close();
    EXPECT_FALSE(CheckSessionAccess(*conn_, 10));
    EXPECT_FALSE(CheckAcadDif(*conn_, 10));
}

TEST_F(DbAccount, ALiveConnectionPassesTheCheckWithoutTouchingItsString)
{
    // Records every dialog, so the test can check that the connection check showed none.
    ScriptedDialogs dialogs;
    const QString before = conn_->ConnectionString();
    // A bogus global string; a live connection passes with either flag, keeps its own string and a
    // timeout of 10; the global is cleared afterwards so later tests do not see it.
    DBConnectionString = QStringLiteral("Driver=nothing");
    EXPECT_TRUE(CheckConnection(*conn_, true));
    EXPECT_TRUE(CheckConnection(*conn_, false));
    EXPECT_EQ(conn_->ConnectionString(), before);
    EXPECT_EQ(conn_->CommandTimeout(), 10);
    EXPECT_TRUE(dialogs.calls.empty());
    DBConnectionString.clear();
}

} // namespace
