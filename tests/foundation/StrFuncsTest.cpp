#include "foundation/StrFuncs.h"

#include <gtest/gtest.h>

using namespace ortelan;

namespace {
std::string Show(const QString& s)
{
    return '\'' + s.toStdString() + '\'';
}
} // namespace

TEST(StrFuncs, PosFrom)
{
    struct Case { QString s, sub; std::uint16_t start; int expected; };
    const Case cases[] = {
        {"abcabc", "bc", 3, 5},
        {"abcabc", "bc", 2, 2},
        {"abcabc", "bc", 0, 2},   // 0 behaves as 1
        {"abcabc", "bc", 1, 2},
        {"abcabc", "bc", 6, 0},   // past the last place the text fits
        {"abcabc", "abc", 4, 4},  // fits exactly at the end
        {"abc", "abcd", 1, 0},    // longer than the text
        {"abc", "ABC", 1, 0},     // case-sensitive
        {"", "a", 1, 0},
        {"abc", "", 1, 0},        // an empty needle is never found
        {"abc", "c", 200, 0},
        {QStringLiteral("Привет, мир"), QStringLiteral("мир"), 1, 9},
        {QString::fromLatin1("a\0b\0c", 5), QString::fromLatin1("\0c", 2), 3, 4}, // the character 0 is an ordinary character
    };
    for (const auto& c : cases)
        EXPECT_EQ(PosFrom(c.s, c.sub, c.start), c.expected) << Show(c.s) << " " << Show(c.sub) << " " << c.start;
}

TEST(StrFuncs, CountSubStrAndFieldCount)
{
    struct Case { QString s, sub; int count; };
    const Case cases[] = {
        {"aaaa", "aa", 3}, // overlapping occurrences all count
        {"aaa", "aa", 2},
        {"a;b;", ";", 2},
        {"", ";", 0},
        {"abc", ";", 0},
        {"abc", "", 0},
        {";;;", ";", 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountSubStr(c.s, c.sub), c.count) << Show(c.s) << " " << Show(c.sub);
        EXPECT_EQ(FieldCount(c.s, c.sub), c.count + 1) << Show(c.s) << " " << Show(c.sub);
    }
}

TEST(StrFuncs, CountSubStrFinishesOnTextsLongerThanA16BitPosition)
{
    const QString s = QString(70000, u'x') + u';';
    EXPECT_EQ(CountSubStr(s, ";"), 1);
    EXPECT_EQ(CountSubStr(QString(70000, u';'), ";"), 70000);
    EXPECT_EQ(GetField(s, ";", 2), "");
    EXPECT_EQ(GetField(s, ";", 1).size(), 70000);
}

TEST(StrFuncs, GetField)
{
    struct Case { QString s, delim; int n; QString expected; };
    const Case cases[] = {
        {"a;b;c", ";", 1, "a"},
        {"a;b;c", ";", 2, "b"},
        {"a;b;c", ";", 3, "c"},
        {"a;b;c", ";", 4, ""},
        {"a;b;", ";", 3, ""},  // the empty field after the last delimiter
        {"a;b", ";", 3, ""},
        {"abc", ";", 1, "abc"},
        {"abc", ";", 0, "abc"},
        {"abc", ";", -5, "abc"}, // no delimiter: the text itself for every N <= 1
        {"abc", ";", 2, ""},
        {"a;b", ";", 0, "a"},
        {"a;b", ";", -1, ""},
        {" x; y", ";", 2, " y"}, // not trimmed
        {";b", ";", 1, ""},
        {"a;;c", ";", 2, ""},
        {"a;;c", ";", 3, "c"},
        {"", ";", 1, ""},
        {"", ";", 0, ""},
        {QStringLiteral("Иванов Пётр Сергеевич"), " ", 2, QStringLiteral("Пётр")},
        {"a--b--c", "--", 2, "b"}, // a longer delimiter is stepped over whole
        {"a--b--c", "--", 3, "c"},
        {"abc", "", 1, "abc"},
        {"abc", "", 2, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetField(c.s, c.delim, c.n), c.expected) << Show(c.s) << " " << Show(c.delim) << " " << c.n;
}

TEST(StrFuncs, CharInArray)
{
    const TCharArray set{QChar(7), QChar(13), ' ', QChar(u'ё')};
    EXPECT_TRUE(CharInArray(QChar(7), set));
    EXPECT_TRUE(CharInArray(QChar(u'ё'), set));
    EXPECT_FALSE(CharInArray(QChar(u'Ё'), set));
    EXPECT_FALSE(CharInArray('a', set));
    EXPECT_FALSE(CharInArray('a', {}));
}

TEST(StrFuncs, TrimmingBothForms)
{
    // What the Word imports pass: end-of-cell, line breaks and punctuation.
    const QString importSet = QString(QChar(7)) + QChar(10) + QChar(13) + " ;:.,-+";
    struct Case { QString s, set, left, right, both; };
    const Case cases[] = {
        {"..a.b..", ".", "a.b..", "..a.b", "a.b"},
        {"....", ".", "", "", ""},
        {"", ".", "", "", ""},
        {"abc", "", "abc", "abc", "abc"},
        {"abc", ".", "abc", "abc", "abc"},
        {QString(" Иванов;\r\n") + QChar(7), importSet, QString("Иванов;\r\n") + QChar(7), " Иванов", "Иванов"},
        {QString("-+ x - y +-"), importSet, "x - y +-", "-+ x - y", "x - y"},
    };
    for (const auto& c : cases) {
        const TCharArray chars(c.set.begin(), c.set.end());
        EXPECT_EQ(TrimLeftStr(c.s, c.set), c.left) << Show(c.s);
        EXPECT_EQ(TrimRightStr(c.s, c.set), c.right) << Show(c.s);
        EXPECT_EQ(TrimStr(c.s, c.set), c.both) << Show(c.s);
        EXPECT_EQ(TrimLeftChars(c.s, chars), c.left) << Show(c.s);
        EXPECT_EQ(TrimRightChars(c.s, chars), c.right) << Show(c.s);
        EXPECT_EQ(TrimChars(c.s, chars), c.both) << Show(c.s);
    }
}

TEST(StrFuncs, IfThenStr)
{
    EXPECT_EQ(IfThenStr(true, "+", ""), "+");
    EXPECT_EQ(IfThenStr(false, "+", ""), "");
}

TEST(StrFuncs, ColLettersToIndex)
{
    struct Case { QString letters; int expected; };
    const Case cases[] = {
        {"A", 1}, {"Z", 26}, {"AA", 27}, {"ab", 28}, {"AZ", 52}, {"BA", 53}, {"zz", 702},
        {"XFD", 16384}, // the last column of a modern sheet
        {"A1", 26},     // a non-letter adds 0 but keeps its place
        {"1", 0},
        {QStringLiteral("Ф"), 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColLettersToIndex(c.letters), c.expected) << Show(c.letters);
}
