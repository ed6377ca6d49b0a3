#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace histogram {

// Sum, over the bins both histograms have, of the smaller of the two values
// (std::min(a[i], b[i]), so the first histogram's value wins a tie or a
// NaN), added up in Sum: the callers' results depend on that precision.
template <typename Sum, typename Bin>
Sum intersection(const std::vector<Bin>& a, const std::vector<Bin>& b)
{
    Sum sum = 0;
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        sum += std::min(a[i], b[i]);
    return sum;
}

// Similarity in [0, 1] of two colour histograms made of three channel
// histograms that each sum to 1: their intersection over 3, at most 1; 0
// when either is empty.
template <typename Sum>
float threeChannelSimilarity(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.empty() || b.empty())
        return 0.0f;
    const Sum sum = intersection<Sum>(a, b);
    return sum > Sum(3) ? 1.0f : static_cast<float>(sum / Sum(3));
}

} // namespace histogram
