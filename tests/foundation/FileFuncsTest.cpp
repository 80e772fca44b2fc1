/*
 * Exercises ListFiles, which returns the names of the plain files in a folder that match a
 * wildcard mask without regard to case. SetUp builds a folder of ordinary, hidden and upper-case
 * files, a FIFO, a dangling link, a link to a folder and several sub-folders. The tests show that
 * folders are left out, that no list at all comes back when nothing matches, and that an empty
 * list comes back when only folders match.
 */
#include "foundation/FileFuncs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace ortelan;

namespace {

// A folder with plain, hidden, special and linked entries beside sub-folders.
class ListFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        root = temp.path();
        // "sub.txt/inner.txt" makes sub.txt a folder, which is why *.txt does not list it.
        for (const char* name : {"a.txt", "B.TXT", ".hidden.txt", "c.doc", "README", "sub.txt/inner.txt"})
            Touch(root + "/" + name);
        ASSERT_TRUE(QDir(root).mkpath("only_dirs/x.txt"));
        ASSERT_TRUE(QDir(root).mkpath("only_dirs/y"));
        ASSERT_TRUE(QDir(root).mkpath("empty"));
        // dirlink points at a folder and is left out like one; broken.lnk points nowhere yet is
        // listed as a file.
        ASSERT_TRUE(QFile::link(root + "/sub.txt", root + "/dirlink"));
        ASSERT_TRUE(QFile::link(root + "/nowhere", root + "/broken.lnk"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/pipe").constData(), 0600), 0);
    }

    // Creates the parent folders first, then an empty file; a failed ASSERT here returns only from
    // Touch, not from the test.
    static void Touch(const QString& path)
    {
        QDir().mkpath(path.left(path.lastIndexOf(u'/')));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    }

    // Sorts the names so the comparisons do not depend on the order ListFiles returns them in.
    static QStringList Sorted(QStringList names)
    {
        names.sort();
        return names;
    }

    QTemporaryDir temp;
    QString root;
};

} // namespace

TEST_F(ListFilesTest, MatchesFilesOnlyWithoutRegardToCase)
{
    struct Case { QString mask; QStringList names; };
    // *.* matches README, which has no dot, exactly as * does.
    const Case cases[] = {
        {"*.txt", {".hidden.txt", "B.TXT", "a.txt"}}, // "sub.txt" is a folder
        {"*", {".hidden.txt", "B.TXT", "README", "a.txt", "broken.lnk", "c.doc", "pipe"}},
        {"*.*", {".hidden.txt", "B.TXT", "README", "a.txt", "broken.lnk", "c.doc", "pipe"}},
        {"?.doc", {"c.doc"}},
        {"readme", {"README"}},
        {"sub.txt/*", {"inner.txt"}},
    };
    for (const auto& c : cases) {
        const auto names = ListFiles(root, c.mask);
        ASSERT_TRUE(names.has_value()) << c.mask.toStdString();
        EXPECT_EQ(Sorted(*names), c.names) << c.mask.toStdString();
    }
}

TEST_F(ListFilesTest, NoListWhenNothingAtAllMatches)
{
    EXPECT_FALSE(ListFiles(root, "*.xls").has_value());
    EXPECT_FALSE(ListFiles(root, "").has_value());
    EXPECT_FALSE(ListFiles(root + "/missing", "*").has_value());
    EXPECT_FALSE(ListFiles(root + "/a.txt", "*").has_value()); // a file is no folder
}

TEST_F(ListFilesTest, MatchesThatAreOnlyFoldersGiveAnEmptyList)
{
    struct Case { QString dir, mask; };
    const Case cases[] = {
        {root + "/only_dirs", "*"},     // "." and ".." are found, then left out
        {root + "/only_dirs", "x.txt"}, // a folder matches, then is left out
        {root + "/empty", "*"},
    };
    for (const auto& c : cases) {
        const auto names = ListFiles(c.dir, c.mask);
        ASSERT_TRUE(names.has_value()) << c.dir.toStdString() << " " << c.mask.toStdString();
        EXPECT_TRUE(names->isEmpty()) << names->join(",").toStdString();
    }
}
