#pragma once
// Figures the benchmarks report beside Google Benchmark's own: the median of a set of timings.
#include <algorithm>
#include <vector>

namespace ortelan::bench {

// The middle value of V (the mean of the two middle ones for an even count); 0 for none.
inline double Median(std::vector<double> V)
{
    if (V.empty())
        return 0;
    std::sort(V.begin(), V.end());
    const std::size_t n = V.size();
    return n % 2 ? V[n / 2] : (V[n / 2 - 1] + V[n / 2]) / 2;
}

} // namespace ortelan::bench
