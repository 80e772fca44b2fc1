// Through the chief header, as the score messages reach it.
#include "foundation/uFunctions.h"

#include <gtest/gtest.h>

using namespace ortelan;

TEST(Plural, ScoreFormsFollowRussianAgreement)
{
    const QString forms = QStringLiteral(" балл; балла; баллов");
    const QString one = QStringLiteral(" балл");
    const QString few = QStringLiteral(" балла");
    const QString many = QStringLiteral(" баллов");
    struct Case { int n; QString expected; };
    const Case cases[] = {
        {0, many}, {1, one}, {2, few}, {3, few}, {4, few}, {5, many}, {9, many}, {10, many},
        {11, many}, {12, many}, {14, many}, {19, many}, {20, many}, {21, one}, {22, few},
        {24, few}, {25, many}, {30, many}, {100, many}, {101, one}, {111, many}, {112, many},
        {122, few},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PluralForm(c.n, forms), c.expected) << c.n;
}

TEST(Plural, MissingFormsGiveEmptyText)
{
    EXPECT_EQ(PluralForm(5, QStringLiteral("день;дня")), "");
    EXPECT_EQ(PluralForm(2, QStringLiteral("день;дня")), QStringLiteral("дня"));
}
