/*
 * Stateless numeric helpers, a text-to-bool reading and the start values of the picture stamps.
 */
#include "JpegHeader.h"
#include "MathHelpers.h"

#include <cmath>
#include <cstring>

namespace mebo
{
namespace math
{

double ceilOrFloor(double x)
{
    // NaN fails both comparisons and is returned unchanged.
    if (x > 1.0)
        return 1.0;
    if (x < 0.0)
        return 0.0;
    return x;
}

bool areEqual(double a, double b)
{
    return std::fabs(a - b) <= 1e-10;
}

double gaussian(const double& centre, const double& spread, const double& x)
{
    const double d = x - centre;
    // A spread of 0 gives NaN at the centre, where 0 is divided by 0.
    return std::exp(-(d * d) / (2.0 * spread * spread));
}

int roundInt(double x)
{
    if (x > 0) {
        // The strict comparison sends halves toward zero: 2.6 leaves 0.6 and gives 3, while 2.5
        // leaves 0.5 and gives 2. The result must fit an int.
        const double f = std::floor(x);
        return static_cast<int>(x - f > 0.5 ? std::ceil(x) : f);
    }
    const double c = std::ceil(x);
    return static_cast<int>(c - x > 0.5 ? std::floor(x) : c);
}

double max(double a, double b)
{
    return a > b ? a : b;
}

double min(double a, double b)
{
    return a < b ? a : b;
}

int max(int a, int b)
{
    return a > b ? a : b;
}

int min(int a, int b)
{
    return a < b ? a : b;
}

} // namespace math

bool atob(const std::string& s)
{
    // A text shorter than five characters is taken whole, so "no" reads as true.
    const std::string head = s.substr(0, 5);
    if (head == "false" || head == "FALSE" || head == "False")
        return false;
    return s.empty() || s[0] != '0';
}

void init_CamStamp_st(CamStamp* stamp)
{
    std::memset(stamp, 0, sizeof *stamp);
}

void init_TimeStamp_st(TimeStamp* stamp)
{
    std::memset(stamp, 0xff, sizeof *stamp);
}

void init_JpegHeader_st(JpegHeader* header)
{
    init_CamStamp_st(&header->cam_stamp);
    init_TimeStamp_st(&header->time_stamp);
}

} // namespace mebo
