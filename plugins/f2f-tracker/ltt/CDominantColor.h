#pragma once

namespace ltt {

// Weight similarity of two colours, as ::Sij.
double Sij(double wa, double wb);

// The long-term stage's comparison of dominant-colour vectors (layout in
// f2f/CDominantColor.h): only the colour-distance threshold.
class CDominantColor
{
public:
    explicit CDominantColor(double colDistThrld) : colDistThrld(colDistThrld) {}

    double ReturnDist2(const double* a, const double* b) const;
    static double ReturnDist2(const double* a, const double* b, double colDistThrld);

    double colDistThrld;
};

} // namespace ltt
