// libFuzzer target for the tracker's parameter readers: the label/value
// parameter file ("paramTracking.txt"), the feature weights of the learning
// folder ("paraF2F.txt"), value lists and the learning's context file. The
// first byte of an input chooses the reader, the rest is the file.

#include "fuzz_common.h"

#include "f2f/CLearning.h"
#include "f2f/Parameters.h"
#include "f2f/WcxF2FParameter.h"
#include "ltt/CommonLTT.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string g_folder; // configuration folder of this process, with "learning/"

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vyrFuzz::quiet();
    g_folder = vyrFuzz::temporaryFolder("tracker");
    fs::create_directories(g_folder + "/learning");
    f2f::WcxF2FParameter::setConfigurationFolder(g_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string file = f2f::WcxF2FParameter::parameterFilePath();
    vyrFuzz::writeFile(file, data + 1, size - 1);
    switch (data[0] % 4) {
    case 0: {
        Parameters parameters;
        if (parameters.setVals(file)) {
            parameters.forceSomeSpecificFeatureWeights();
            parameters.displayFeatureWeights();
        }
        break;
    }
    case 1: {
        std::vector<double> weights;
        if (f2f::WcxF2FParameter::setWeightFtParaFromFile(weights))
            Parameters::forceWeights(weights);
        break;
    }
    case 2: {
        std::vector<double> values;
        ltt::CommonLTT::readValuesInFile(file, 12, values);
        break;
    }
    default: {
        std::vector<std::string> lines;
        f2f::CLearning::readContextFromCBFile(size > 1 ? data[1] % 8 : 0, file, lines);
        break;
    }
    }
    return 0;
}
