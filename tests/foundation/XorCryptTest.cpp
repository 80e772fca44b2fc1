#include "foundation/XorCrypt.h"

#include "platform/system/Cp1251.h"

#include <gtest/gtest.h>

using namespace ortelan;

TEST(XorCrypt, WorksOnCp1251Bytes)
{
    // 'Я' is 0xDF and 'a' 0x61 in code page 1251: 0xDF ^ 0x61 = 0xBE, which is 'ѕ'.
    EXPECT_EQ(XorStr(QStringLiteral("Я"), "a"), QStringLiteral("ѕ"));
    // The key repeats: "abc" ^ "ab" = 0, 0, 'c' ^ 'a' = 2.
    EXPECT_EQ(XorStr("abc", "ab"), QString(QChar(0)) + QChar(0) + QChar(2));
}

TEST(XorCrypt, EmptyTextOrKeyGivesEmptyText)
{
    EXPECT_EQ(XorStr("abc", ""), "");
    EXPECT_EQ(XorStr("", "key"), "");
}

TEST(XorCrypt, RoundTripsOverCyrillicAndKeepsLength)
{
    struct Case { QString text, key; };
    const Case cases[] = {
        {QStringLiteral("Пароль: Ёжик №5 — «тест»"), QStringLiteral("ключ")},
        {QStringLiteral("same"), QStringLiteral("same")},   // every result character is 0
        {QStringLiteral("короткий"), QStringLiteral("очень длинный ключ, длиннее текста")},
        {QString(QChar(0)) + QStringLiteral("ж") + QChar(0), QStringLiteral("Ж")},
    };
    for (const auto& c : cases) {
        const QString scrambled = XorStr(c.text, c.key);
        EXPECT_EQ(scrambled.size(), c.text.size()) << c.text.toStdString();
        EXPECT_EQ(XorStr(scrambled, c.key), c.text) << c.text.toStdString();
    }
    EXPECT_EQ(XorStr("same", "same"), QString(4, QChar(0)));
}

TEST(XorCrypt, EveryByteAgainstEveryKeyByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = FromCp1251(all);
    for (int k = 1; k < 256; k += 17) {
        const QString key = FromCp1251(QByteArray(1, static_cast<char>(k)));
        const QString scrambled = XorStr(text, key);
        ASSERT_EQ(scrambled.size(), 256);
        for (int b = 0; b < 256; ++b)
            EXPECT_EQ(static_cast<unsigned char>(ToCp1251(scrambled.mid(b, 1))[0]), b ^ k);
        EXPECT_EQ(XorStr(scrambled, key), text);
    }
}
