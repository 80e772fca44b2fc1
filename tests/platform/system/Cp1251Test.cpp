#include "platform/system/Cp1251.h"

#include <gtest/gtest.h>

using namespace ortelan;

TEST(Cp1251, KnownBytesBothWays)
{
    // Values from the code page's published table.
    struct Case { QString text; QByteArray bytes; };
    const Case cases[] = {
        {QStringLiteral("Az"), QByteArray("Az")},
        {QStringLiteral("Ая"), QByteArray("\xC0\xFF")},
        {QStringLiteral("Ёё"), QByteArray("\xA8\xB8")},
        {QStringLiteral("№€—"), QByteArray("\xB9\x88\x97")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToCp1251(c.text), c.bytes) << c.text.toStdString();
        EXPECT_EQ(FromCp1251(c.bytes), c.text) << c.text.toStdString();
    }
}

TEST(Cp1251, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = FromCp1251(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(ToCp1251(text), all);
}

TEST(Cp1251, ForeignCharactersBecomeOneQuestionMarkEach)
{
    const QString text = QStringLiteral("a\u4E2Dб\u00E9");
    EXPECT_EQ(ToCp1251(text), QByteArray("a?\xE1?"));
    EXPECT_EQ(LimitToCp1251(text), QStringLiteral("a?б?"));
    EXPECT_FALSE(IsCp1251Char(QChar(0x4E2D)));
    EXPECT_TRUE(IsCp1251Char(QChar(0x0451)));
}
