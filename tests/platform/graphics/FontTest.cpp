#include "platform/graphics/Font.h"

#include <QFontInfo>

#include <gtest/gtest.h>

using namespace ortelan::gfx;

TEST(Font, PointsBecomePixelsAt96Dpi)
{
    struct Case { int points, pixels; };
    const Case cases[] = {{8, 11}, {9, 12}, {10, 13}, {11, 15}, {12, 16}, {14, 19}, {-13, -17}};
    for (const auto& c : cases) {
        FontSpec f;
        f.Size = c.points;
        EXPECT_EQ(f.PixelSize(), c.pixels) << c.points;
    }
    FontSpec f;
    f.Size = 10;
    f.Style = FontStyle::Bold | FontStyle::Underline;
    const QFont q = ToQFont(f);
    EXPECT_EQ(q.pixelSize(), 13);
    EXPECT_TRUE(q.bold());
    EXPECT_TRUE(q.underline());
    EXPECT_FALSE(q.italic());
}

TEST(Font, TheProgramsFontNamesResolveToInstalledFamilies)
{
    InstallFontSubstitutions();
    InstallFontSubstitutions(); // twice changes nothing
    const char* names[] = {"Verdana", "Tahoma", "Arial", "Trebuchet MS", "MS Sans Serif"};
    for (const char* name : names) {
        FontSpec f;
        f.Name = QString::fromLatin1(name);
        const QString family = QFontInfo(ToQFont(f)).family();
        EXPECT_TRUE(family.startsWith(QStringLiteral("DejaVu")) || family.startsWith(QStringLiteral("Liberation")))
            << name << " -> " << family.toStdString();
    }
    EXPECT_EQ(QFont::substitutes(QStringLiteral("Arial")).first().toLower(), QStringLiteral("liberation sans"));
}
