/*
 * Keeps one process-wide set of feature weights and decides when values handed in from outside
 * replace it. init() prepares the weights and, in controlled mode, the baseline in
 * vtOldControlledParameters; afterwards isChanged() compares vtControlledParameters with that
 * baseline and update() copies them into use. ftWeightIsChanged() has to be asked before
 * isChanged(), which moves the baseline. The state is static and has no lock, so calls from
 * several threads need ordering by the caller.
 */
#include "f2f/WcxF2FParameter.h"

#include "f2f/Parameters.h"
#include "f2f/ParametrableF2FtrackingParameter.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace f2f {

namespace {

std::string defaultConfigurationFolder()
{
    // Evaluated once, when s_configurationFolder is initialised, so a later change of HOME has no
    // effect; without HOME the folder is "/vyr_config".
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/vyr_config";
}

const std::size_t nbWeights = Parameters::nbFeatures;

} // namespace

bool WcxF2FParameter::controlSignal = false;
bool WcxF2FParameter::controlKLT = false;
std::vector<double> WcxF2FParameter::vtFeatureWeights;
std::vector<double> WcxF2FParameter::vtKLTParas;
std::vector<double> WcxF2FParameter::vtControlledParameters;
std::vector<double> WcxF2FParameter::vtOldControlledParameters;
double WcxF2FParameter::nbDC = 0.0;
std::string WcxF2FParameter::s_configurationFolder = defaultConfigurationFolder();

void WcxF2FParameter::setConfigurationFolder(const std::string& folder)
{
    s_configurationFolder = folder;
}

std::string WcxF2FParameter::parameterFilePath()
{
    return s_configurationFolder + "/learning/paraF2F.txt";
}

// Same feature order as Parameters::setFtWeights, so forceWeights can act on either vector.
std::vector<double> WcxF2FParameter::setFtWeightFromVYRConfFile()
{
    using P = vyr::ParametrableF2FtrackingParameter;
    return {P::w3DDist,      P::wCOIA,   P::w3DArea,       P::wColorHist, P::wHOG,      P::wColCov,
            P::wDominantCol, P::w2DDist, P::w2DShapeRatio, P::w2DArea,    P::w2DDirect, 0.0};
}

// Expects bare numbers separated by white space, without labels. Anything else before the twelfth
// ends in the "not enough" message, and what follows the twelfth is not read.
bool WcxF2FParameter::setWeightFtParaFromFile(std::vector<double>& weights)
{
    const std::string path = parameterFilePath();
    std::ifstream in(path.c_str());
    if (!in.is_open()) {
        std::cout << "Unable to open file " << path << " " << std::endl;
        return false;
    }
    std::vector<double> read;
    double value = 0.0;
    while (read.size() < nbWeights) {
        if (!(in >> value)) {
            std::cout << "Error: The number of parameters in file " << path << " is not enough " << std::endl;
            return false;
        }
        read.push_back(value);
    }
    weights = read;
    return true;
}

void WcxF2FParameter::initFtWeights()
{
    vtFeatureWeights = setFtWeightFromVYRConfFile();
}

void WcxF2FParameter::initKLTParas()
{
    vtKLTParas = {5.0, 1.0};
}

void WcxF2FParameter::setInitParas()
{
    initFtWeights();
    nbDC = 3;
    if (vtFeatureWeights[11] > 0)
        initKLTParas();
}

void WcxF2FParameter::setInitControlParas()
{
    if (controlKLT) {
        initKLTParas();
        vtOldControlledParameters = vtKLTParas;
    } else {
        initFtWeights();
        vtOldControlledParameters = vtFeatureWeights;
        nbDC = 3;
        // The baseline takes the layout update() reads, twelve weights and then the dominant
        // colour count at index 12, so handing in these same 13 values is no change to
        // isChanged().
        vtOldControlledParameters.push_back(3.0);
    }
}

void WcxF2FParameter::setInitNonControlParas()
{
    if (!controlKLT)
        return;
    for (double& w : vtFeatureWeights)
        w = 0.0;
    // Entry 11 is now the only non-zero weight. This index needs the twelve entries that init()
    // makes sure of before calling here.
    vtFeatureWeights[11] = 1.0;
}

void WcxF2FParameter::init()
{
    vtFeatureWeights.resize(nbWeights, 0.0);
    if (controlSignal) {
        if (vtControlledParameters.empty()) {
            std::printf("init f2f control and non-control parameters ");
            std::fflush(stdout);
            setInitControlParas();
        } else {
            // Values already handed in become the baseline without being applied: isChanged()
            // stays false until they differ, and update() is what copies them.
            vtOldControlledParameters = vtControlledParameters;
        }
        setInitNonControlParas();
    } else {
        setInitParas();
    }
}

void WcxF2FParameter::update()
{
    if (vtControlledParameters.empty())
        return;
    if (controlKLT) {
        vtKLTParas = vtControlledParameters;
        return;
    }
    std::printf(" WcxF2FParameter::vtControlledParameters.size() = %d \n ",
                static_cast<int>(vtControlledParameters.size()));
    std::fflush(stdout);
    // Twelve weights followed by the number of dominant colours; a shorter
    // vector changes nothing.
    if (vtControlledParameters.size() < nbWeights + 1)
        return;
    vtFeatureWeights.assign(vtControlledParameters.begin(), vtControlledParameters.begin() + nbWeights);
    nbDC = vtControlledParameters[nbWeights];
}

bool WcxF2FParameter::isChanged()
{
    if (vtControlledParameters.empty() || vtControlledParameters == vtOldControlledParameters)
        return false;
    // Moving the baseline makes each change reported once: a second call with the same values
    // returns false.
    vtOldControlledParameters = vtControlledParameters;
    std::printf("control paras are changed \n ");
    displayControlParas();
    return true;
}

// Looks at the first twelve values only, so a new colour count alone, say 4 instead of 3 at index
// 12, is a change to isChanged() but not here. The baseline is left as it was.
bool WcxF2FParameter::ftWeightIsChanged()
{
    if (vtControlledParameters.empty())
        return false;
    // Fewer than twelve values on either side cannot be compared weight by
    // weight: they count as a change.
    bool changed = vtOldControlledParameters.size() < nbWeights || vtControlledParameters.size() < nbWeights;
    for (std::size_t i = 0; !changed && i < nbWeights; ++i)
        changed = vtOldControlledParameters[i] != vtControlledParameters[i];
    if (changed) {
        std::printf("F2F Desc weights are changed \n ");
        std::fflush(stdout);
    }
    return changed;
}

void WcxF2FParameter::displayFeatureWeights()
{
    Parameters::displayValues("feature weight value", vtFeatureWeights);
}

void WcxF2FParameter::displayControlParas()
{
    Parameters::displayValues("Control para values", vtControlledParameters);
}

// Lasts until initFtWeights() or update() next replaces the weights, as both bring in unforced
// values.
void WcxF2FParameter::forceSomeSpecificFeatureWeights()
{
    Parameters::forceWeights(vtFeatureWeights);
}

} // namespace f2f
