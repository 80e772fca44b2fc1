#include "foundation/TextLines.h"

#include <gtest/gtest.h>

using namespace ortelan;

TEST(TextLines, SplitsAtEveryKindOfBreak)
{
    struct Case { QString text; QStringList lines; };
    const Case cases[] = {
        {"", {}},
        {"ab", {"ab"}},
        {"ab\r\nxyz", {"ab", "xyz"}},
        {"ab\nxyz", {"ab", "xyz"}},
        {"ab\rxyz", {"ab", "xyz"}},
        {"ab\r\n", {"ab"}},          // a break at the end adds no line
        {"ab\r\n\r\n", {"ab", ""}},
        {"\r\n", {""}},
        {"a\n\rb", {"a", "", "b"}},  // LF CR is two breaks
        {"a\r\r\nb", {"a", "", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextToLines(c.text), c.lines) << c.text.toStdString();
}

TEST(TextLines, ListTextEndsEveryLineWithCrLf)
{
    EXPECT_EQ(LinesToText({}), "");
    EXPECT_EQ(LinesToText({"ab", "", "c"}), "ab\r\n\r\nc\r\n");
    EXPECT_EQ(TextToLines(LinesToText({"ab", "", "c"})), QStringList({"ab", "", "c"}));
}

TEST(TextLines, TextPosToOffset)
{
    struct Case { int x, y; QString text; int expected; };
    const Case cases[] = {
        {3, 2, "ab\r\nxyz", 7},
        {3, 2, "ab\nxyz", 7},  // every break counts as CR LF
        {3, 2, "ab\rxyz", 7},
        {3, 3, "ab\r\nxyz", 0}, // fewer lines than Y
        {0, 3, "ab\r\nxyz\r\n", 0},
        {1, 3, "ab\r\n\r\nq", 7},
        {2, 1, "ab\r\nxyz", 2},
        {2, 0, "ab\r\nxyz", 2},
        {2, 1, "", 0},          // an empty text has no lines
        {2, 5, "", 0},
        {2, 0, "", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextPosToOffset(QPoint(c.x, c.y), c.text), c.expected)
            << c.x << "," << c.y << " " << c.text.toStdString();
}
