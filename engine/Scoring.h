#pragma once
// Scoring a ticked test and turning the score into a mark. Read from the widgets only (no database).
//
// Each question earns right / (correct answers + wrong ticks): all its correct answers and nothing else
// earn 1, each wrong tick enlarges the denominator, nothing ticked earns 0. The score is the average
// share times 100, rounded to the nearest integer with halves to even; it is computed on exact
// fractions, so a sum of halves that lands on .5 is a true tie and rounds to even.
#include <cstdint>

namespace ortelan {

class TKVRTest;

// Tick box colours of a scored answer: green for a correct tick, red for a wrong one, each blended half
// way to white.
[[nodiscard]] std::uint32_t RightTickColor();
[[nodiscard]] std::uint32_t WrongTickColor();

// The score from 0 to 100; colours every ticked answer's tick box and shows it. A test without
// questions scores 0.
std::int64_t ComputeTestScore(TKVRTest& Test);

// Below 50: 2; below 70: 3; below 90: 4; otherwise 5.
[[nodiscard]] int ScoreToMark(std::int64_t Score);

} // namespace ortelan
