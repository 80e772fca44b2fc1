#include "app/MainConfig.h"
#include "platform/system/IniFile.h"

#include <gtest/gtest.h>

using namespace ortelan;

TEST(MainConfig, AutoStringCharacterForCharacter)
{
    const auto ini = TMemIniFile::FromText("[Main]\nServer=db1\n");
    const auto settings = ReadMainSettings(ini);
    const QString driver = FindOdbcDriverIn({"SQL Server", "MySQL ODBC 5.1 Driver", "MariaDB Unicode"}, "MySQL");
    EXPECT_EQ(ChooseConnectionString(settings, driver),
              "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"Driver=MySQL ODBC 5.1 Driver;"
              "SERVER={db1};DATABASE=girm;PORT=3306;COLUMN_SIZE_S32=1\"");
}

TEST(MainConfig, ConnectionTypeDecidesTheString)
{
    struct Case { const char* type; bool built; };
    const Case cases[] = {{"auto", true}, {"Auto", true}, {"AUTO", true}, {"", false}, {"Manual", false}};
    for (const auto& c : cases) {
        MainSettings s;
        s.ConnectionType = c.type;
        s.ConnectionString = "DSN=mine";
        s.Server = " host ";
        s.Port = "3307";
        const QString got = ChooseConnectionString(s, "MySQL");
        if (c.built)
            EXPECT_TRUE(got.contains("SERVER={ host };DATABASE=girm;PORT=3307;")) << c.type;
        else
            EXPECT_EQ(got, "DSN=mine") << c.type;
    }
    MainSettings empty;
    empty.ConnectionType = "odbc";
    EXPECT_EQ(ChooseConnectionString(empty, "MySQL"), "");
}

TEST(MainConfig, DefaultsWhenIniIsMissing)
{
    const auto s = ReadMainSettings(TMemIniFile::FromText(""));
    EXPECT_EQ(s.ConnectionType, "Auto");
    EXPECT_EQ(s.ConnectionString, "");
    EXPECT_EQ(s.Server, "");
    EXPECT_EQ(s.Port, "3306");
}

TEST(MainConfig, DriverLookup)
{
    EXPECT_EQ(FindOdbcDriverIn({"MariaDB Unicode", "mysql one", "MySQL two"}, "MySQL"), "mysql one");
    EXPECT_EQ(FindOdbcDriverIn({"MariaDB Unicode"}, "MySQL"), "");
    EXPECT_EQ(FindOdbcDriverIn({}, "MySQL"), "");
}

TEST(MainConfig, FormBoundsInSeveralWorkAreas)
{
    struct Case { QRect work; QRect form; };
    const Case cases[] = {
        {{0, 0, 1366, 728}, {83, 0, 1200, 728}},
        {{0, 0, 1920, 1040}, {360, 120, 1200, 800}},
        {{0, 0, 800, 600}, {0, 0, 800, 600}},
        // A panel at the top or left: the form stays inside the work area.
        {{0, 40, 1920, 1040}, {360, 160, 1200, 800}},
        {{64, 0, 1856, 1080}, {392, 140, 1200, 800}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MainFormBounds(c.work), c.form);
}
