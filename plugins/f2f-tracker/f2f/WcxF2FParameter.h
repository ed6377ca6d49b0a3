#pragma once

#include <string>
#include <vector>

namespace f2f {

// A second, self-contained holder of the tracker's feature weights, kept in
// static members. The weights come from vyr::ParametrableF2FtrackingParameter
// or from the file "paraF2F.txt" in the folder "learning" of the
// configuration folder. In the controlled mode (controlSignal) values handed
// in through vtControlledParameters replace the weights (twelve weights and
// the number of dominant colours) or, with controlKLT, the two point-tracker
// parameters.
class WcxF2FParameter
{
public:
    static bool controlSignal;
    static bool controlKLT;
    static std::vector<double> vtFeatureWeights;
    static std::vector<double> vtKLTParas;
    static std::vector<double> vtControlledParameters;
    static std::vector<double> vtOldControlledParameters;
    static double nbDC;

    // Folder of the configuration; "paraF2F.txt" is read from its
    // "learning" sub-folder. Defaults to "vyr_config" in the user's home.
    static void setConfigurationFolder(const std::string& folder);
    static std::string parameterFilePath();

    static void init();
    static void setInitParas();
    static void setInitControlParas();
    static void setInitNonControlParas();
    static void initFtWeights();
    static void initKLTParas();

    static std::vector<double> setFtWeightFromVYRConfFile();
    // Twelve weights from "paraF2F.txt" into `weights`. A file that cannot be
    // opened or holds fewer numbers is reported on standard output, naming
    // the file, and gives false with `weights` left unchanged.
    static bool setWeightFtParaFromFile(std::vector<double>& weights);

    static void update();
    static bool isChanged();
    static bool ftWeightIsChanged();

    static void displayFeatureWeights();
    static void displayControlParas();
    static void forceSomeSpecificFeatureWeights();

private:
    static std::string s_configurationFolder;
};

} // namespace f2f
