#include "foundation/VersionFuncs.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ortelan;

TEST(VersionFuncs, FourPartVersion)
{
    struct Case { QString version, expected; };
    const Case cases[] = {
        {"1.0.0.48", "1.0.0.48"}, {"0.1.0", "0.1.0.0"}, {"2", "2.0.0.0"}, {"65535.0.1.2", "65535.0.1.2"},
        {"007.1", "7.1.0.0"},
        {"", "0.0.0.0"}, {"1.2.3.4.5", "0.0.0.0"}, {"1..2", "0.0.0.0"}, {"1.x", "0.0.0.0"},
        {"65536.0", "0.0.0.0"}, {"-1.0", "0.0.0.0"}, {" 1.0", "0.0.0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FourPartVersion(c.version), c.expected) << c.version.toStdString();
}

TEST(VersionFuncs, RunningExecutableHasTheBuiltInVersion)
{
    const QString built = FourPartVersion(QStringLiteral(ORTELAN_VERSION));
    EXPECT_NE(built, "0.0.0.0");
    EXPECT_TRUE(built.startsWith(QStringLiteral(ORTELAN_VERSION)));
    EXPECT_EQ(GetFileVersionStr(""), built);
    EXPECT_EQ(GetFileVersionStr(QCoreApplication::applicationFilePath()), built);

    // Another name of the same file is the same executable.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString link = temp.filePath("alias");
    ASSERT_TRUE(QFile::link(QCoreApplication::applicationFilePath(), link));
    EXPECT_EQ(GetFileVersionStr(link), built);
}

TEST(VersionFuncs, OtherFilesHaveNoVersion)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    QFile text(temp.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("1.2.3.4");
    text.close();
    for (const QString& name : {text.fileName(), temp.filePath("missing.exe"), temp.path()})
        EXPECT_EQ(GetFileVersionStr(name), "0.0.0.0") << name.toStdString();
}
