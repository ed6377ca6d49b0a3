/*
 * Gives the process-wide weights their storage and their starting value of 0; f2f::WcxF2FParameter
 * copies the eleven w values into entries 0 to 10 of its weight vector.
 */
#include "f2f/ParametrableF2FtrackingParameter.h"

namespace vyr {

double ParametrableF2FtrackingParameter::w3DDist = 0.0;
double ParametrableF2FtrackingParameter::wCOIA = 0.0;
double ParametrableF2FtrackingParameter::w3DArea = 0.0;
double ParametrableF2FtrackingParameter::wColorHist = 0.0;
double ParametrableF2FtrackingParameter::wHOG = 0.0;
double ParametrableF2FtrackingParameter::wColCov = 0.0;
double ParametrableF2FtrackingParameter::wDominantCol = 0.0;
double ParametrableF2FtrackingParameter::w2DDist = 0.0;
double ParametrableF2FtrackingParameter::w2DShapeRatio = 0.0;
double ParametrableF2FtrackingParameter::w2DArea = 0.0;
double ParametrableF2FtrackingParameter::w2DDirect = 0.0;
// Stays out of that vector: setFtWeightFromVYRConfFile does not read it.
double ParametrableF2FtrackingParameter::f2fThrld = 0.0;

} // namespace vyr
