// The data layer against the private test server: connection, parameters of every type, datasets,
// transactions and errors.
#include "TestDatabase.h"
#include "platform/data/ADODB.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <memory>

using namespace ortelan;

namespace {

// Fixture: SetUpTestSuite loads a fresh pdata database once for the whole suite, and SetUp opens a
// new connection for each test. Tables therefore live on from test to test, which is why every
// test creates a table under its own name (rt, tr, parent, child, ids); reusing a name would make
// the second create statement throw.
class DataServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = testdb::SharedServer();
        ASSERT_TRUE(testdb::FreshDatabase(server_, QStringLiteral("pdata")));
    }

    void SetUp() override
    {
        // Checked again in each test, so no connection is tried when the shared server gave no
        // port.
        ASSERT_GT(server_.port, 0);
        conn_ = std::make_unique<TADOConnection>();
        conn_->SetConnectionString(testdb::ConnectionString(server_, QStringLiteral("pdata")));
        conn_->Open(QStringLiteral("pdata"), testdb::Password());
        ASSERT_TRUE(conn_->Connected());
    }

    // Returns what the connection's Execute returns; a failing statement throws EDatabaseError, as
    // the error test shows, so a failed setup statement ends the test.
    int Exec(const QString& sql) { return conn_->Execute(sql); }

    static testdb::Server server_;
    std::unique_ptr<TADOConnection> conn_;
};

testdb::Server DataServer::server_;

TEST_F(DataServer, OpensWithAPasswordFullOfOdbcSyntaxAndSetsTheSessionMode)
{
    // The fixture's user has ';', '}' and blanks in its password; Open has already worked.
    EXPECT_TRUE(conn_->Errors().empty());
    // Open must not leave the password in the stored connection string, even though the string it
    // was built from named the database and user.
    EXPECT_FALSE(conn_->ConnectionString().contains(testdb::Password()));
    TADOQuery q(conn_.get());
    q.SetSQL("select @@session.sql_mode as m, current_user() as u, @@character_set_client as cs");
    q.Open();
    EXPECT_EQ(q.FieldByName("m")->AsString(), "NO_ENGINE_SUBSTITUTION");
    // "U" against the alias u: field lookup ignores case, as do "NOTHING" and "N" further down.
    EXPECT_TRUE(q.FieldByName("U")->AsString().startsWith("pdata@"));
    EXPECT_EQ(q.FieldByName("cs")->AsString(), "utf8mb4");

    // The command timeout becomes the session's statement time limit.
    conn_->SetCommandTimeout(7);
    TADOQuery t(conn_.get());
    t.SetSQL("select @@session.max_statement_time as s");
    t.Open();
    // SetCommandTimeout(7) must appear as a session limit of exactly 7 on a statement run after
    // the call.
    EXPECT_EQ(t.FieldByName("s")->AsInteger(), 7);
}

TEST_F(DataServer, AWrongPasswordFailsWithoutShowingThePassword)
{
    // Holds ';', '}' and blanks like the real password, so a leak would show even if the text were
    // split at ODBC separators.
    const QString wrong = QStringLiteral("wrong;pass}word here");
    TADOConnection c;
    c.SetConnectionString(testdb::ConnectionString(server_, QStringLiteral("pdata")));
    try {
        c.Open(QStringLiteral("pdata"), wrong);
        FAIL() << "a wrong password connected";
    } catch (const EDatabaseError& e) {
        // The server's access-denied number must reach the exception, and neither what() nor any
        // error record may quote the wrong password.
        EXPECT_EQ(e.NativeError(), 1045);
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(wrong));
        ASSERT_FALSE(c.Errors().empty());
        for (const auto& r : c.Errors())
            EXPECT_FALSE(r.Description.contains(wrong));
    }
    EXPECT_FALSE(c.Connected());
    EXPECT_FALSE(c.ConnectionString().contains(wrong));
}

TEST_F(DataServer, AnEmptyDriverIsRefusedBeforeTheDriverManagerSeesIt)
{
    TADOConnection c;
    // An empty QString replaces the default driver "MariaDB Unicode" that ConnectionString would
    // otherwise insert.
    c.SetConnectionString(testdb::ConnectionString(server_, QStringLiteral("pdata"), QString()));
    try {
        c.Open(QStringLiteral("pdata"), testdb::Password());
        FAIL() << "an empty driver was accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.SQLState(), "IM002");
    }
    EXPECT_FALSE(c.Connected());
    // Exactly one record, with the same state as the exception, shows the layer refused the string
    // itself and no driver added records.
    ASSERT_EQ(c.Errors().size(), 1u);
    EXPECT_EQ(c.Errors()[0].SQLState, "IM002");
}

TEST_F(DataServer, ParametersOfEveryTypeRoundTrip)
{
    Exec("create table rt (id int auto_increment primary key, i int, u bigint unsigned, s varchar(200), "
         "t text, b longblob, n int null, d date, dt datetime, m decimal(10,3), f double)");
    // One MiB of random bytes, with byte 10 forced to zero so an embedded NUL is certain; a blob
    // cut at the first NUL would fail the AsBytes comparison.
    QByteArray blob(1024 * 1024, Qt::Uninitialized);
    for (auto& ch : blob)
        ch = static_cast<char>(QRandomGenerator::global()->bounded(256));
    blob[10] = '\0';
    const QString cyrillic = QStringLiteral("Ёжик в тумане: «ЪЫЬ» ёё №5");
    // The largest unsigned 64-bit value, to catch a round trip through a signed type.
    const quint64 big = 18446744073709551615ull;

    TADOCommand cmd(conn_.get());
    cmd.SetCommandText("insert into rt(i, u, s, t, b, n, d, dt, m, f) "
                       "values(:i, :u, :s, :t, :b, :n, STR_TO_DATE(:d,'%d.%m.%Y'), :dt, :m, :f)");
    cmd.Parameters.ParamByName("i").SetInteger(-2147483647);
    cmd.Parameters.ParamByName("u").Value = QVariant::fromValue(big);
    cmd.Parameters.ParamByName("s").SetString(cyrillic);
    cmd.Parameters.ParamByName("t").SetString(cyrillic.repeated(200));
    cmd.Parameters.ParamByName("b").SetBinary(blob);
    // A parameter that has a type but was never given a value is bound as NULL; read back,
    // AsString gives "", AsInteger gives 0 and Value() is invalid.
    cmd.Parameters.ParamByName("n").DataType = ftInteger; // typed, never given a value: NULL
    // The date goes as text through STR_TO_DATE with a day.month.year pattern and comes back in
    // the same form, "05.09.2024".
    cmd.Parameters.ParamByName("d").SetString("05.09.2024");
    cmd.Parameters.ParamByName("dt").Value = QDateTime(QDate(2024, 9, 5), QTime(7, 8, 9));
    // "12.500" sent as text to a decimal(10,3) column comes back as "12,5": a decimal comma and no
    // trailing zeros.
    cmd.Parameters.ParamByName("m").SetString("12.500");
    cmd.Parameters.ParamByName("f").Value = 0.1;
    EXPECT_EQ(cmd.Execute(), 1);

    TADOQuery q(conn_.get());
    q.SetSQL("select * from rt");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("i")->AsInteger(), -2147483647);
    EXPECT_EQ(q.FieldByName("u")->Value().toULongLong(), big);
    EXPECT_EQ(q.FieldByName("s")->AsString(), cyrillic);
    EXPECT_EQ(q.FieldByName("t")->AsString(), cyrillic.repeated(200));
    // A 200-fold repeat of the text still reads as ftString, while the longblob reports IsBlob and
    // its AsString is empty.
    EXPECT_EQ(q.FieldByName("t")->DataType(), ftString); // long texts are text, not blobs
    EXPECT_TRUE(q.FieldByName("b")->IsBlob());
    EXPECT_EQ(q.FieldByName("b")->AsBytes(), blob);
    EXPECT_EQ(q.FieldByName("b")->AsString(), "");
    EXPECT_TRUE(q.FieldByName("n")->IsNull());
    EXPECT_EQ(q.FieldByName("n")->AsString(), "");
    EXPECT_EQ(q.FieldByName("n")->AsInteger(), 0);
    EXPECT_FALSE(q.FieldByName("n")->Value().isValid());
    EXPECT_EQ(q.FieldByName("d")->AsString(), "05.09.2024");
    // The hour has no leading zero (7:08:09), while the date keeps two-digit parts.
    EXPECT_EQ(q.FieldByName("dt")->AsString(), "05.09.2024 7:08:09");
    EXPECT_EQ(q.FieldByName("m")->AsString(), "12,5");
    EXPECT_DOUBLE_EQ(q.FieldByName("m")->AsFloat(), 12.5);
    EXPECT_EQ(q.FieldByName("f")->AsString(), "0,1");

    // The cp1251 column really holds the letters (the server converted from UTF-8).
    EXPECT_TRUE(testdb::RootSql(server_, "pdata", "select hex(s) from rt").startsWith("A8E6E8EA20")); // "Ёжик " 
}

TEST_F(DataServer, FieldTextsLookAsTheListsShowedThem)
{
    TADOQuery q(conn_.get());
    q.SetSQL("select cast('2024-01-02' as date) as d, cast('2024-01-02 00:00:00' as datetime) as midnight, "
             "Round(1536/1024, 2) as kb, cast(3 as decimal(6,2)) as whole, cast(-0.50 as decimal(6,2)) as neg, "
             "null as nothing, 'x' as txt");
    q.Open();
    EXPECT_EQ(q.FieldByName("d")->AsString(), "02.01.2024");
    // A datetime at exactly midnight is shown as its date alone, "02.01.2024".
    EXPECT_EQ(q.FieldByName("midnight")->AsString(), "02.01.2024");
    // 1536/1024 rounds to 1.50 and displays as "1,5"; 3.00 displays as "3" and -0.50 as "-0,5".
    EXPECT_EQ(q.FieldByName("kb")->AsString(), "1,5");
    EXPECT_EQ(q.FieldByName("whole")->AsString(), "3");
    EXPECT_EQ(q.FieldByName("neg")->AsString(), "-0,5");
    EXPECT_EQ(q.FieldByName("nothing")->AsString(), "");
    EXPECT_EQ(q.FieldByName("NOTHING")->AsInteger(), 0);
    // A text field that is not a number throws on AsInteger, whereas NULL gives 0. FieldByName
    // throws for an unknown name and FindField returns nullptr.
    EXPECT_THROW((void)q.FieldByName("txt")->AsInteger(), EDatabaseError);
    EXPECT_THROW((void)q.FieldByName("missing"), EDatabaseError);
    EXPECT_EQ(q.FindField("missing"), nullptr);
}

TEST_F(DataServer, ManyRowsArriveWholeAndInOrder)
{
    // More rows than one fetch block, with NULLs, dates and texts in every block.
    TADOQuery q(conn_.get());
    // seq_1_to_1000 yields 1000 rows. Every seventh s is NULL, so row 7 is NULL and row 8 is
    // 'строка 8'. d is 2024-01-01 plus n days, so row 1 is 2024-01-02, and r = n/4, so row 3 is
    // 0.75.
    q.SetSQL("select seq as n, if(seq mod 7 = 0, null, concat('строка ', seq)) as s, "
             "date_add('2024-01-01', interval seq day) as d, seq / 4 as r from seq_1_to_1000");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1000);
    // n counts records from 1, so any lost, repeated or reordered row across fetch blocks breaks
    // the equality on the very next field read.
    for (int n = 1; !q.Eof(); q.Next(), ++n) {
        ASSERT_EQ(q.FieldByName("n")->AsInteger(), n);
        if (n % 7 == 0)
            ASSERT_TRUE(q.FieldByName("s")->IsNull()) << n;
        else
            ASSERT_EQ(q.FieldByName("s")->AsString(), QStringLiteral("строка %1").arg(n));
        ASSERT_EQ(q.FieldByName("d")->AsDateTime().date(), QDate(2024, 1, 1).addDays(n));
        ASSERT_DOUBLE_EQ(q.FieldByName("r")->AsFloat(), n / 4.0);
    }
}

TEST_F(DataServer, ColonsInLiteralsAndAssignmentsAreLeftAloneAndRepeatedNamesBindEverywhere)
{
    TADOQuery q(conn_.get());
    // Only :p is a parameter. ':x' sits inside quotes, @v := 5 is an assignment and `:q` is a
    // quoted name, and the two uses of :p make one parameter bound in both places (41 and 41 + 1).
    q.SetSQL("select ':x' as a, @v := 5 as b, :p as c, :p + 1 as d, `:q` from (select 1 as `:q`) t");
    ASSERT_EQ(q.Parameters.Count(), 1);
    q.Parameters.ParamByName("p").SetInteger(41);
    q.Open();
    EXPECT_EQ(q.FieldByName("a")->AsString(), ":x");
    EXPECT_EQ(q.FieldByName("b")->AsInteger(), 5);
    EXPECT_EQ(q.FieldByName("c")->AsInteger(), 41);
    EXPECT_EQ(q.FieldByName("d")->AsInteger(), 42);

    // With parsing off the text goes as written: user variables and all.
    TADOQuery rows(conn_.get());
    // Turned off before SetSQL, so the text is not scanned for parameters and @rownum := goes to
    // the server as written.
    rows.SetParamCheck(false);
    rows.SetSQL("select (@rownum := @rownum + 1) AS RowN, x from (select 'a' x union all select 'b') t, "
                "(select @rownum := 0) rn");
    rows.Open();
    ASSERT_EQ(rows.RecordCount(), 2);
    // Last() moves to the second row, so the counter reads 2.
    rows.Last();
    EXPECT_EQ(rows.FieldByName("RowN")->AsInteger(), 2);
}

TEST_F(DataServer, NavigationAndEventsFollowTheDataset)
{
    TADOQuery q(conn_.get());
    q.SetSQL("select 1 as n union all select 2 union all select 3");
    std::vector<std::string> events;
    q.AfterOpen = [&](TDataSet*) { events.push_back("open"); };
    q.AfterScroll = [&](TDataSet* ds) { events.push_back("scroll" + std::to_string(ds->RecNo())); };
    q.AfterClose = [&](TDataSet*) { events.push_back("close"); };
    // A dataset that was never opened reports Eof and RecNo 0, and RecordCount throws.
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.RecNo(), 0);
    EXPECT_THROW((void)q.RecordCount(), EDatabaseError);
    q.Open();
    int sum = 0;
    for (; !q.Eof(); q.Next())
        sum += q.FieldByName("N")->AsInteger();
    EXPECT_EQ(sum, 6);
    // The Next past the last record sets Eof but stays on record 3. SetRecNo clamps out-of-range
    // numbers: 500 gives 3 and 0 gives 1.
    EXPECT_EQ(q.RecNo(), 3); // the end stays on the last record
    q.SetRecNo(500);
    EXPECT_EQ(q.RecNo(), 3);
    q.SetRecNo(0);
    EXPECT_EQ(q.RecNo(), 1);
    q.Close();
    EXPECT_FALSE(q.Active());
    // scroll1 comes right after open and before any Next, so Open itself fires AfterScroll for
    // record 1. The second scroll3 comes from the Next past the end or from SetRecNo(500), and the
    // final scroll1 comes from SetRecNo(0).
    EXPECT_EQ(events, (std::vector<std::string>{"open", "scroll1", "scroll2", "scroll3", "scroll3", "scroll1",
                                                "close"}));

    TADOQuery empty(conn_.get());
    empty.SetSQL("select 1 as n from dual where 1=0");
    empty.Open();
    EXPECT_EQ(empty.RecordCount(), 0);
    EXPECT_TRUE(empty.Eof());
    // An empty result still has its fields; each reads as NULL.
    EXPECT_TRUE(empty.FieldByName("n")->IsNull());
}

TEST_F(DataServer, ATransactionRollsBackAndTheScopeRollsBackUnlessCommitted)
{
    Exec("create table tr (id int auto_increment primary key, v int)");
    auto count = [&] {
        TADOQuery q(conn_.get());
        q.SetSQL("select count(*) as c from tr");
        q.Open();
        return q.FieldByName("c")->AsInteger();
    };
    conn_->BeginTrans();
    EXPECT_TRUE(conn_->InTransaction());
    // Beginning a transaction while one is open throws instead of nesting.
    EXPECT_THROW(conn_->BeginTrans(), EDatabaseError);
    Exec("insert into tr(v) values(1)");
    EXPECT_EQ(count(), 1);
    conn_->RollbackTrans();
    EXPECT_FALSE(conn_->InTransaction());
    EXPECT_EQ(count(), 0);

    {
        // A TADOTransaction left without Commit rolls back when it goes out of scope, so the
        // insert of 2 is gone.
        TADOTransaction t(*conn_);
        Exec("insert into tr(v) values(2)");
    }
    EXPECT_EQ(count(), 0);
    {
        TADOTransaction t(*conn_);
        Exec("insert into tr(v) values(3)");
        t.Commit();
    }
    EXPECT_EQ(count(), 1);
    // Outside a transaction every statement commits on its own.
    Exec("insert into tr(v) values(4)");
    // With no transaction open, RollbackTrans does not throw and undoes nothing: the rows with
    // values 3 and 4 stay, giving 2.
    conn_->RollbackTrans();
    EXPECT_EQ(count(), 2);
}

TEST_F(DataServer, ServerErrorsCarryTheirNumberAndFillTheErrorCollection)
{
    Exec("create table parent (id int primary key) engine=InnoDB");
    Exec("create table child (pid int, foreign key (pid) references parent(id)) engine=InnoDB");
    Exec("insert into parent values (1)");
    Exec("insert into child values (1)");
    struct Case {
        const char* sql;
        int native;
    };
    // Each case pairs a statement with the server number it must raise: a duplicate key on parent,
    // a delete of a parent row that child still references, and a missing table.
    for (const Case& c : {Case{"insert into parent values (1)", 1062}, Case{"delete from parent where id=1", 1451},
                          Case{"select * from no_such_table", 1146}}) {
        TADOCommand cmd(conn_.get());
        cmd.SetCommandText(c.sql);
        try {
            cmd.Execute();
            ADD_FAILURE() << c.sql << " succeeded";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.NativeError(), c.native) << c.sql;
            EXPECT_EQ(e.SQLState().size(), 5);
            ASSERT_FALSE(conn_->Errors().empty());
            // The first record of the connection's error collection carries the same number as the
            // exception.
            EXPECT_EQ(conn_->Errors()[0].NativeError, c.native);
        }
    }
    // The next statement that works clears the collection.
    Exec("select 1");
    EXPECT_TRUE(conn_->Errors().empty());
}

TEST_F(DataServer, TheNewIdIsReadBackOnTheConnectionThatInserted)
{
    Exec("create table ids (id int auto_increment primary key, v int)");
    // A second connection to the same database, opened with the string conn_ now holds and the
    // same credentials.
    TADOConnection other;
    other.SetConnectionString(conn_->ConnectionString());
    other.Open(QStringLiteral("pdata"), testdb::Password());
    Exec("insert into ids(v) values(1)");
    other.Execute("insert into ids(v) values(2)");
    other.Execute("insert into ids(v) values(3)");
    TADOQuery q(conn_.get());
    q.SetSQL("SELECT LAST_INSERT_ID() as id");
    q.Open();
    // conn_ inserted id 1 and other inserted 2 and 3, yet conn_ reads 1: the last insert id
    // belongs to the connection.
    EXPECT_EQ(q.FieldByName("id")->AsInteger(), 1);
}

TEST_F(DataServer, TheDriverRegisteredUnderAMySqlNameConnects)
{
    QString mysql;
    // Takes the first installed driver whose name contains "MySQL" in any case.
    for (const QString& d : GetInstalledOdbcDrivers())
        if (mysql.isEmpty() && d.contains("MySQL", Qt::CaseInsensitive))
            mysql = d;
    ASSERT_FALSE(mysql.isEmpty()) << "scripts/db/odbc-register.sh has not run";
    TADOConnection c;
    c.SetConnectionString(testdb::ConnectionString(server_, QStringLiteral("pdata"), mysql));
    c.Open(QStringLiteral("pdata"), testdb::Password());
    EXPECT_TRUE(c.Connected());
    EXPECT_TRUE(c.Errors().empty());
}

TEST(OdbcDrivers, ListTheInstalledDriversWithTheMySqlName)
{
    const QStringList drivers = GetInstalledOdbcDrivers();
    // "MariaDB Unicode" is also the default driver name that ConnectionString puts into every test
    // connection string.
    EXPECT_TRUE(drivers.contains("MariaDB Unicode")) << drivers.join(", ").toStdString();
    bool mysql = false;
    for (const QString& d : drivers)
        mysql = mysql || d.contains("MySQL", Qt::CaseInsensitive);
    EXPECT_TRUE(mysql) << "scripts/db/odbc-register.sh has not run";
}

} // namespace
