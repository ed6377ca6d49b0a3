#include "f2f/SumRange.h"

#include <algorithm>
#include <cmath>
#include <limits>

SumRange reorderedSumRange(double sum, long n)
{
    if (sum == 0.0)
        return {0.0, 0.0};
    // Either sum lies within gamma = (n - 1) u / (1 - (n - 1) u) of the exact
    // one (u = 2^-53), so one within 2 gamma / (1 - gamma) of the other;
    // 2.01 n u is more for every n below 2^33.
    const double bound = 2.01 * double(std::max(n, 1L)) * 0x1p-53;
    const double infinity = std::numeric_limits<double>::infinity();
    return {std::max(std::nextafter(sum * (1.0 - bound), -infinity), 0.0),
            std::nextafter(sum * (1.0 + bound), infinity)};
}
