#include "monitoring/Persistence1D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

namespace
{

// Sweep order of the routine: value, then index.
bool below(const std::vector<float>& d, int a, int b)
{
    return d[a] < d[b] || (d[a] == d[b] && a < b);
}

// Quadratic pairing by definition: a maximum is an interior point above both
// neighbours; the basin on each side reaches to the first point above it, and
// the maximum is paired with the higher (younger) of the two basins' minima.
std::vector<std::tuple<int, int, float>> bruteForcePairs(const std::vector<float>& d)
{
    std::vector<std::tuple<int, int, float>> pairs;
    const int n = static_cast<int>(d.size());
    for (int i = 1; i + 1 < n; ++i)
    {
        if (!below(d, i - 1, i) || !below(d, i + 1, i))
            continue;
        int leftMin = i - 1;
        for (int j = i - 1; j >= 0 && below(d, j, i); --j)
            if (below(d, j, leftMin))
                leftMin = j;
        int rightMin = i + 1;
        for (int j = i + 1; j < n && below(d, j, i); ++j)
            if (below(d, j, rightMin))
                rightMin = j;
        const int younger = below(d, leftMin, rightMin) ? rightMin : leftMin;
        pairs.emplace_back(younger, i, d[i] - d[younger]);
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

std::vector<std::tuple<int, int, float>> routinePairs(const std::vector<float>& d)
{
    p1d::Persistence1D p;
    EXPECT_TRUE(p.RunPersistence(d));
    std::vector<std::tuple<int, int, float>> pairs;
    for (const auto& e : p.GetPairedExtrema())
        pairs.emplace_back(e.MinIndex, e.MaxIndex, e.Persistence);
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

TEST(Persistence1D, PairsAsTheQuadraticDefinitionOnRandomSeries)
{
    // Sizes from tiny to a few thousand; coarse levels make many ties.
    const std::vector<std::pair<int, int>> cases = {{0, 5}, {1, 5}, {2, 5}, {3, 3}, {17, 4}, {200, 1000}, {200, 3},
                                                    {3000, 50}};
    std::mt19937 random(7);
    for (const auto& c : cases)
    {
        for (int round = 0; round < 20; ++round)
        {
            std::uniform_int_distribution<int> level(0, c.second);
            std::vector<float> series(c.first);
            for (float& v : series)
                v = static_cast<float>(level(random)) * 10.0f;
            ASSERT_EQ(routinePairs(series), bruteForcePairs(series)) << "size " << c.first << " levels " << c.second;
        }
    }
}

TEST(Persistence1D, ThresholdKeepsPairsOfAtLeastItsPersistence)
{
    //                          0    1    2    3    4    5     6    7    8
    const std::vector<float> s{0.f, 100.f, 50.f, 149.f, 50.f, 300.f, 200.f, 299.9f, 0.f};
    p1d::Persistence1D p;
    ASSERT_TRUE(p.RunPersistence(s));
    std::vector<int> minima, maxima;
    p.GetExtremaIndices(minima, maxima, 100.0f);
    // Pairs (min, max, persistence): (2,1,50), (4,3,99), (6,7,99.9) and
    // (8,5,300): the two basins of value 0 meet at 5 and the one at index 0,
    // earlier, is the elder.
    EXPECT_EQ(maxima, (std::vector<int>{5}));
    p.GetExtremaIndices(minima, maxima, 50.0f);
    EXPECT_EQ(maxima, (std::vector<int>{1, 3, 5, 7}));
    EXPECT_EQ(minima, (std::vector<int>{2, 4, 6, 8}));
}

TEST(Persistence1D, SeriesWithNotANumberPairsNothing)
{
    p1d::Persistence1D p;
    EXPECT_FALSE(p.RunPersistence({0.f, 5.f, std::nanf(""), 0.f}));
    EXPECT_TRUE(p.GetPairedExtrema().empty());
}

} // namespace
