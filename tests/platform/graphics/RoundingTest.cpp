#include "platform/graphics/Argb.h"
#include "platform/graphics/Rounding.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace ortelan;

TEST(Rounding, RoundDivTiesGoToEven)
{
    struct Case { std::int64_t num, den, expected; };
    const Case cases[] = {
        {1, 2, 0},   {3, 2, 2},    {5, 2, 2},   {7, 2, 4},   // exact halves
        {-1, 2, 0},  {-3, 2, -2},  {-5, 2, -2},              // negative halves
        {49, 100, 0}, {51, 100, 1}, {-51, 100, -1},          // near halves
        {12750, 100, 128},                                   // 255 / 100 * 50 = 127.5 exactly
        {1, -2, 0},  {3, -2, -2},                            // negative denominator
        {0, 7, 0},   {14, 7, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundDiv(c.num, c.den), c.expected) << c.num << "/" << c.den;
}

TEST(Rounding, PercentAndByteFormulasAreExact)
{
    // In double, 255 / 100 * 50 is 127.49999999999999 and rounds to 127; the exact value is 127.5 -> 128.
    EXPECT_EQ(RoundPct(255, 50), 128);
    EXPECT_EQ(RoundPct(1, 50), 0);  // 0.5 -> 0
    EXPECT_EQ(RoundPct(3, 50), 2);  // 1.5 -> 2
    EXPECT_EQ(RoundPct(-64, 50), -32);
    EXPECT_EQ(Round255(255, 128), 128);
    EXPECT_EQ(Round255(100, 255), 100);
    EXPECT_EQ(Round255(-200, 0), 0);
    // 2 * 255 / 255 / 2 style halves: 1 * 127.5 / 255 = 0.5 -> 0, 3 * 127.5 / 255 -> 2.
    EXPECT_EQ(RoundDiv(255, 510), 0);
    EXPECT_EQ(RoundDiv(765, 510), 2);
}

TEST(Rounding, RoundHalfEvenOnMeasuredValues)
{
    EXPECT_EQ(RoundHalfEven(0.5), 0);
    EXPECT_EQ(RoundHalfEven(1.5), 2);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(2.5000001), 3);
    EXPECT_EQ(RoundHalfEven(-0.5), 0);
    EXPECT_EQ(RoundHalfEven(-1.5), -2);
    EXPECT_EQ(RoundHalfEven(17.33), 17);
    // Ties on both sides of zero, the nearest values beside a tie, and sizes past every fraction bit.
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(-3.5), -4);
    EXPECT_EQ(RoundHalfEven(std::nextafter(0.5, 1.0)), 1);
    EXPECT_EQ(RoundHalfEven(std::nextafter(2.5, 0.0)), 2);
    EXPECT_EQ(RoundHalfEven(std::nextafter(-2.5, -3.0)), -3);
    EXPECT_EQ(RoundHalfEven(254.49999999999997), 254);
    EXPECT_EQ(RoundHalfEven(-0.49999999999999994), 0);
    EXPECT_EQ(RoundHalfEven(1073741824.5), 1073741824);
    EXPECT_EQ(RoundHalfEven(-1073741823.5), -1073741824);
}

TEST(ColourForms, ClassLibraryColourAndArgbBothWays)
{
    struct Case { TColor color; std::uint8_t alpha; ARGB argb; };
    const Case cases[] = {
        {0x0000FF, 255, 0xFFFF0000}, // pure red
        {0xFF0000, 255, 0xFF0000FF}, // pure blue
        {0x00FF00, 0x80, 0x8000FF00},
        {0xF08080, 255, 0xFF8080F0}, // a light blue
        {0x2020A0, 0x10, 0x10A02020}, // a dark red
        {0xFFFFFF, 0, 0x00FFFFFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TColorToARGB(c.color, c.alpha), c.argb) << std::hex << c.color;
        EXPECT_EQ(ARGBToTColor(c.argb), c.color) << std::hex << c.argb;
    }
    // Only the three low bytes are read: a system colour is not translated.
    EXPECT_EQ(TColorToARGB(0xFF00000F, 255), 0xFF0F0000u);
}

TEST(ColourForms, ChannelsAndQtColour)
{
    const ARGB c = MakeARGB(0x12, 0x34, 0x56, 0x78);
    EXPECT_EQ(c, 0x12345678u);
    EXPECT_EQ(AlphaOf(c), 0x12);
    EXPECT_EQ(RedOf(c), 0x34);
    EXPECT_EQ(GreenOf(c), 0x56);
    EXPECT_EQ(BlueOf(c), 0x78);
    EXPECT_EQ(FromQColor(ToQColor(c)), c);
    EXPECT_EQ(ToQColor(0xFF404040).red(), 0x40);
}
