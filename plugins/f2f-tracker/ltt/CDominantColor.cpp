/*
 * Passes the long-term stage's dominant-colour comparisons on to the f2f functions, so both stages
 * use one formula; plain Sij without the leading :: would call itself.
 */
#include "ltt/CDominantColor.h"

#include "f2f/CDominantColor.h"

namespace ltt {

double Sij(double wa, double wb)
{
    return ::Sij(wa, wb);
}

double CDominantColor::ReturnDist2(const double* a, const double* b) const
{
    return dominantColorDistance(a, b, colDistThrld);
}

double CDominantColor::ReturnDist2(const double* a, const double* b, double colDistThrld)
{
    return CDominantColor(colDistThrld).ReturnDist2(a, b);
}

} // namespace ltt
