#pragma once

#include <string>

namespace mebo
{
namespace math
{

// x clamped to [0, 1].
double ceilOrFloor(double x);
// |a - b| <= 1e-10.
bool areEqual(double a, double b);
// exp(-(x - centre)^2 / (2 spread^2)), not normalised.
double gaussian(const double& centre, const double& spread, const double& x);
// Nearest int; halves go toward zero (2.5 gives 2, -2.5 gives -2).
int roundInt(double x);
double max(double a, double b);
double min(double a, double b);
int max(int a, int b);
int min(int a, int b);

} // namespace math

// False for a text beginning with "false", "FALSE" or "False", or with the
// digit 0; true otherwise (the empty text included).
bool atob(const std::string& s);

} // namespace mebo
