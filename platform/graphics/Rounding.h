#pragma once
// The one rounding rule of the program: to the nearest integer, ties to the even one, on exact values.
// Every "x / 100 * Pct" and "/ 255" formula goes through RoundDiv so that no binary fraction creeps in:
// in double, 255 / 100 * 50 is 127.4999... and a colour would come out one off.
#include <cmath>
#include <cstdint>

namespace ortelan {

// Round(Num / Den), ties to even, computed exactly in integers. Den must not be 0; its sign is honoured.
[[nodiscard]] constexpr std::int64_t RoundDiv(std::int64_t Num, std::int64_t Den)
{
    if (Den < 0) {
        Num = -Num;
        Den = -Den;
    }
    std::int64_t q = Num / Den;
    std::int64_t r = Num % Den;
    if (r < 0) { // floor division, so that 0 <= r < Den
        r += Den;
        --q;
    }
    if (2 * r > Den || (2 * r == Den && (q % 2 != 0)))
        ++q;
    return q;
}

// Round(Value * Pct / 100): the "Value / 100 * Pct" of the drawing formulas, done exactly.
[[nodiscard]] constexpr std::int64_t RoundPct(std::int64_t Value, std::int64_t Pct)
{
    return RoundDiv(Value * Pct, 100);
}

// Round(Value * Weight / 255): the "/ 255 * m" of the mask blends, done exactly.
[[nodiscard]] constexpr std::int64_t Round255(std::int64_t Value, std::int64_t Weight)
{
    return RoundDiv(Value * Weight, 255);
}

// Round of a measured floating value (text widths and heights), ties to even.
[[nodiscard]] inline int RoundHalfEven(double Value)
{
    // Below 2^51 in size, adding and taking away 1.5 * 2^52 leaves no fraction bits, and the sum is
    // rounded to the nearest, ties to even: the rule itself, without a library call. Gradients round
    // four channels of every pixel this way.
    constexpr double kShift = 6755399441055744.0; // 1.5 * 2^52
    if (std::abs(Value) < 2251799813685248.0)      // 2^51
        return static_cast<int>((Value + kShift) - kShift);
    const double f = std::floor(Value);
    const double d = Value - f;
    double r = f;
    if (d > 0.5 || (d == 0.5 && std::fmod(f, 2.0) != 0.0))
        r = f + 1.0;
    return static_cast<int>(r);
}

} // namespace ortelan
