// Taking connection strings apart and building the one SQLDriverConnect receives; no server needed.
#include "platform/data/ConnectionString.h"
#include "platform/data/DbError.h"

#include <gtest/gtest.h>

using namespace ortelan;

TEST(ConnectionString, TakesTheOdbcPartOutOfTheAdoForm)
{
    const QString ado = QStringLiteral(
        "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"Driver=MySQL ODBC 5.1 Driver;"
        "SERVER={db1};DATABASE=girm;PORT=3306;COLUMN_SIZE_S32=1\"");
    const auto pairs = SplitOdbcConnectionString(OdbcPartOfConnectionString(ado));
    ASSERT_EQ(pairs.size(), 5u);
    EXPECT_EQ(pairs[0].first, "Driver");
    EXPECT_EQ(pairs[0].second, "MySQL ODBC 5.1 Driver");
    EXPECT_EQ(*OdbcValue(pairs, "server"), "db1");
    EXPECT_EQ(*OdbcValue(pairs, "DATABASE"), "girm");
    EXPECT_EQ(*OdbcValue(pairs, "port"), "3306");
    // A plain ODBC string is used as it stands.
    EXPECT_EQ(OdbcPartOfConnectionString("DSN=x;UID=y"), "DSN=x;UID=y");
}

TEST(ConnectionString, BracedValuesKeepSemicolonsAndDoubledBraces)
{
    const auto pairs = SplitOdbcConnectionString("DRIVER={A;B};PWD={p}}w;d};X=1");
    EXPECT_EQ(*OdbcValue(pairs, "DRIVER"), "A;B");
    EXPECT_EQ(*OdbcValue(pairs, "PWD"), "p}w;d");
    EXPECT_EQ(*OdbcValue(pairs, "X"), "1");
    EXPECT_EQ(BraceOdbcValue("a}b;c"), "{a}}b;c}");
}

TEST(ConnectionString, CredentialsAreAddedBracedAndReplaceThoseInTheString)
{
    const QString password = QStringLiteral("p;w}d {x} =");
    const QString built = BuildDriverConnectString(
        "Provider=MSDASQL.1;Extended Properties=\"Driver=MariaDB Unicode;UID=old;PWD=old;CHARSET=latin1\"",
        "new user", password, true);
    const auto pairs = SplitOdbcConnectionString(built);
    EXPECT_EQ(*OdbcValue(pairs, "UID"), "new user");
    EXPECT_EQ(*OdbcValue(pairs, "PWD"), password);
    EXPECT_EQ(*OdbcValue(pairs, "CHARSET"), "utf8mb4");
    int uids = 0, charsets = 0;
    for (const auto& [k, v] : pairs) {
        uids += k.compare("UID", Qt::CaseInsensitive) == 0;
        charsets += k.compare("CHARSET", Qt::CaseInsensitive) == 0;
    }
    EXPECT_EQ(uids, 1);
    EXPECT_EQ(charsets, 1);
}

TEST(ConnectionString, AnEmptyDriverIsRefused)
{
    for (const char* s : {"Provider=MSDASQL.1;Extended Properties=\"Driver=;SERVER={x};PORT=1\"",
                          "Driver={};SERVER=x", "DRIVER= ;SERVER=x"}) {
        try {
            (void)BuildDriverConnectString(QString::fromUtf8(s), "u", "secret-pass", true);
            ADD_FAILURE() << s << " was accepted";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.SQLState(), "IM002") << s;
            EXPECT_FALSE(e.Message().contains("secret-pass"));
        }
    }
}

TEST(ConnectionString, TheDriversReadAndWriteTimeoutsFollowTheCommandTimeout)
{
    struct Case {
        const char* odbc;
        int commandTimeout;
        const char* added;
    };
    const Case cases[] = {
        {"Driver=MariaDB Unicode;SERVER=x", 10, "READ_TIMEOUT=11;WRITE_TIMEOUT=11;"},
        {"Driver=MariaDB Unicode;SERVER=x", 1, "READ_TIMEOUT=2;WRITE_TIMEOUT=2;"},
        // No limit: the driver waits as long as the server takes.
        {"Driver=MariaDB Unicode;SERVER=x", 0, ""},
        // A connection string that names its own keeps it.
        {"Driver=MariaDB Unicode;read_timeout=60;SERVER=x", 10, "WRITE_TIMEOUT=11;"},
        {"Driver=MariaDB Unicode;Read_Timeout=60;WRITE_TIMEOUT=5", 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.odbc);
        EXPECT_EQ(NetworkTimeouts(QString::fromUtf8(c.odbc), c.commandTimeout), QString::fromUtf8(c.added));
    }
}
