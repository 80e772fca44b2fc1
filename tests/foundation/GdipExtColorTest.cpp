/*
 * Checks the ARGB colour helpers: ColorToARGB moves a TColor's low (red) byte to the ARGB red
 * position under the given alpha, SetAlpha replaces only the top byte, and BlendARGB moves each
 * colour channel of C1 towards C2 by a rounded percentage while keeping C1's alpha.
 */
#include "foundation/GDIP_Ext.h"

#include <gtest/gtest.h>

using namespace ortelan;

TEST(GdipExtColour, ColorToARGBAndSetAlpha)
{
    EXPECT_EQ(ColorToARGB(0x0000FF, 255), 0xFFFF0000u); // pure red
    EXPECT_EQ(ColorToARGB(0xF08080, 0x80), 0x808080F0u);
    EXPECT_EQ(ColorToARGB(0xFF000005, 255), 0xFF050000u); // high byte ignored
    EXPECT_EQ(SetAlpha(0xFF404040, 96), 0x60404040u);
    EXPECT_EQ(SetAlpha(0xFF202020, 208), 0xD0202020u);
    EXPECT_EQ(SetAlpha(0x12345678, 0), 0x00345678u);
}

TEST(GdipExtColour, BlendARGBTable)
{
    struct Case { ARGB c1, c2; std::uint8_t pct; ARGB expected; const char* why; };
    // For "a darker border", red becomes 0x80 + Round(-128 * 0.3 = -38.4) = 90 = 0x5A.
    const Case cases[] = {
        {0xFF000080, 0xFF404040, 50, 0xFF202060, "halves of each channel"},
        {0xFF000080, 0xFF404040, 0, 0xFF000080, "0 % is C1"},
        {0xFF000080, 0xFF404040, 100, 0xFF404040, "100 % is C2"},
        {0x80FF0000, 0xFF0000FF, 100, 0x800000FF, "C1's alpha stays"},
        {0xFF000000, 0xFF010101, 50, 0xFF000000, "0.5 rounds to even 0"},
        {0xFF000000, 0xFF030303, 50, 0xFF020202, "1.5 rounds to even 2"},
        {0xFF000000, 0xFFFFFFFF, 50, 0xFF808080, "127.5 exactly, not 127.4999"},
        {0xFFFFFFFF, 0xFF000000, 30, 0xFFB3B3B3, "Round(-76.5) is -76: 179"},
        {0xFF80A0C0, 0xFF000000, 30, 0xFF5A7086, "a darker border"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlendARGB(c.c1, c.c2, c.pct), c.expected) << c.why;
}
