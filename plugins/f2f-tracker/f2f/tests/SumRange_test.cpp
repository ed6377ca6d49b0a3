/*
 * Checks that reorderedSumRange, given one computed sum and its number of terms, returns bounds
 * wide enough for the same terms added in another order. Floating-point addition rounds at each
 * step, so the helpers add one set of terms in different orders and get slightly different sums.
 * Each sum's range must then hold all the others.
 */
#include "f2f/SumRange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

double forwards(const std::vector<double>& terms)
{
    double sum = 0.0;
    for (const double t : terms)
        sum += t;
    return sum;
}

double backwards(const std::vector<double>& terms)
{
    double sum = 0.0;
    for (auto t = terms.rbegin(); t != terms.rend(); ++t)
        sum += *t;
    return sum;
}

double pairwise(const double* terms, std::size_t n)
{
    if (n == 0)
        return 0.0;
    if (n == 1)
        return terms[0];
    // The second half takes the odd term, so 3 terms split into 1 and 2 and none is lost.
    return pairwise(terms, n / 2) + pairwise(terms + n / 2, n - n / 2);
}

// Sixteen running sums, added up at the end.
double inLanes(const std::vector<double>& terms)
{
    double lanes[16] = {};
    for (std::size_t i = 0; i < terms.size(); ++i)
        lanes[i % 16] += terms[i];
    return pairwise(lanes, 16);
}

} // namespace

// Squared differences of floats, as the dominant colours sum them, over
// many magnitudes: every order's sum lies in the range of every other's.
TEST(SumRange, HoldsTheSumOfTheSameTermsInAnyOrder)
{
    std::mt19937 random(11);
    for (const long n : {1L, 2L, 3L, 17L, 1000L, 60000L}) {
        for (const double scale : {1e-3, 1.0, 37.0, 1e6}) {
            std::vector<double> terms(static_cast<std::size_t>(n));
            std::uniform_real_distribution<float> value(-100.0f, 100.0f);
            for (double& t : terms) {
                // Widening to double before subtracting keeps the squares from being rounded to
                // float.
                const double d = double(value(random)) * scale - double(value(random));
                t = d * d;
            }
            std::vector<double> ascending = terms;
            std::sort(ascending.begin(), ascending.end());
            const std::vector<double> sums = {forwards(terms), backwards(terms), pairwise(terms.data(), terms.size()),
                                              inLanes(terms), forwards(ascending), backwards(ascending)};
            for (const double a : sums) {
                // Each of the six sums serves once as the start, since a caller may hold any of
                // them.
                const SumRange range = reorderedSumRange(a, n);
                for (const double b : sums) {
                    SCOPED_TRACE(std::to_string(n) + " terms, scale " + std::to_string(scale));
                    EXPECT_LE(range.low, b);
                    EXPECT_GE(range.high, b);
                }
                // Squares cannot add up to less than 0, so the lower bound must not either.
                EXPECT_GE(range.low, 0.0);
            }
        }
    }
}

// The width must scale with the sum, not with the 5000 terms alone.
TEST(SumRange, AZeroSumIsExact)
{
    const SumRange range = reorderedSumRange(0.0, 5000);
    EXPECT_EQ(range.low, 0.0);
    EXPECT_EQ(range.high, 0.0);
}
