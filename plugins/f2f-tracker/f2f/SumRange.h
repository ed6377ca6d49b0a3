#pragma once

// Where a floating-point sum can lie when its terms are added in another
// order.
struct SumRange
{
    double low;
    double high;
};

// The range that holds every sum, in any order and in double precision, of
// n non-negative terms whose sum in some order is `sum` (finite): twice the
// largest error of either order, 2 (n - 1) 2^-53 of the exact sum, widened
// by the rounding of its own bounds. [0, 0] for a sum of 0: every term is 0.
SumRange reorderedSumRange(double sum, long n);
