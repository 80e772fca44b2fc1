#pragma once
// Pixel checks for widget bitmaps: flat areas only, each channel within a tolerance of 1.
#include "platform/graphics/Argb.h"
#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ortelan::testing {

inline ::testing::AssertionResult PixelNear(const gfx::Bitmap& B, int X, int Y, ARGB Expected, int Tolerance = 1)
{
    const ARGB got = B.Pixel(X, Y);
    const auto off = [&](std::uint8_t a, std::uint8_t b) { return std::abs(int(a) - int(b)) > Tolerance; };
    if (off(AlphaOf(got), AlphaOf(Expected)) || off(RedOf(got), RedOf(Expected)) ||
        off(GreenOf(got), GreenOf(Expected)) || off(BlueOf(got), BlueOf(Expected)))
        return ::testing::AssertionFailure() << "pixel (" << X << ", " << Y << ") is " << std::hex << got
                                             << ", expected " << Expected;
    return ::testing::AssertionSuccess();
}

// The leftmost column holding any ink (alpha above 0), or -1.
inline int InkLeft(const gfx::Bitmap& B)
{
    for (int x = 0; x < B.Width(); ++x)
        for (int y = 0; y < B.Height(); ++y)
            if (AlphaOf(B.Pixel(x, y)) > 0)
                return x;
    return -1;
}

} // namespace ortelan::testing
