#include "platform/system/IniFile.h"

#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace ortelan;

TEST(TMemIniFile, ClassLibraryRules)
{
    const auto ini = TMemIniFile::FromText(
        "\xEF\xBB\xBF; a comment\r\n"
        "[main]\r\n"
        "ConnectionType=auto\r\n"
        "ConnectionString=Provider=MSDASQL.1;Extended Properties=\"a;b\"\r\n"
        "Server=\r\n"
        "  Port = 3307\r\n"
        "Mode = AUTO \t\r\n"
        "Path=  a  b  \r\n"
        "[Other]\r\n"
        "Server=elsewhere\r\n");
    struct Case { const char* key; const char* def; QString expected; };
    const Case cases[] = {
        {"CONNECTIONTYPE", "Auto", "auto"},                                          // names ignore case
        {"ConnectionString", "", "Provider=MSDASQL.1;Extended Properties=\"a;b\""},  // after the first '=', ';' kept
        {"Server", "x", ""},                                                         // present and empty: not the default
        {"Port", "3306", "3307"},                                                    // blanks around the value trimmed
        {"mode", "", "AUTO"},                                                        // "Name = VALUE" as people write it
        {"Path", "", "a  b"},                                                        // inner blanks kept
        {"Missing", "dflt", "dflt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadString("Main", c.key, c.def), c.expected) << c.key;
    EXPECT_EQ(ini.ReadString("other", "server", ""), "elsewhere");
    EXPECT_EQ(ini.ReadInteger("Main", "Port", 1), 3307);
    EXPECT_TRUE(ini.SectionExists("MAIN"));
    EXPECT_FALSE(ini.ValueExists("Main", "Missing"));
}

TEST(TMemIniFile, MissingFileGivesDefaults)
{
    QTemporaryDir dir;
    const TMemIniFile ini(dir.filePath("main.ini"));
    EXPECT_EQ(ini.ReadString("Main", "ConnectionType", "Auto"), "Auto");
    EXPECT_FALSE(ini.SectionExists("Main"));

    QFile f(dir.filePath("main.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Main]\nServer=db1\n");
    f.close();
    EXPECT_EQ(TMemIniFile(dir.filePath("main.ini")).ReadString("Main", "Server", ""), "db1");
}
