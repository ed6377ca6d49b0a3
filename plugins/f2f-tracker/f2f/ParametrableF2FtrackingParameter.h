#pragma once

namespace vyr {

// Feature weights of the tracker kept as process-wide values, one source of
// the alternative weight holder f2f::WcxF2FParameter. Nothing sets them: they
// hold 0 unless a caller does.
class ParametrableF2FtrackingParameter
{
public:
    static double w3DDist;
    static double wCOIA;
    static double w3DArea;
    static double wColorHist;
    static double wHOG;
    static double wColCov;
    static double wDominantCol;
    static double w2DDist;
    static double w2DShapeRatio;
    static double w2DArea;
    static double w2DDirect;
    // Link threshold of the weight learning.
    static double f2fThrld;
};

} // namespace vyr
