// libFuzzer target for the event recognition's model loading: the process's
// init() on a folder whose description files come from the input, with the
// operator plug-ins of the build tree. The input holds the description
// files as the engine's target takes them (ScenarioDescriptionInput.h), a
// missing one included, then the scene context (vyr_context.xml; the
// sample's when its part is missing or empty), so that elements whose
// values are not finite are met too. The parameter file is the sample's
// (the operator folder aside, no event log). A configuration that init()
// accepts (no configuration error) must have scenario models to recognise.

#include "ScenarioDescriptionInput.h"
#include "fuzz_common.h"

#include "CSEngine.h"
#include "DescriptionBasedProcessEventRecognition.h"
#include "mroLogger.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string folder;
std::string sampleContext;

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::string& path, const std::string& text)
{
    vyrFuzz::writeFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vyrFuzz::quiet();
    mroLogger::instance()->setLevel(1000); // nothing logged
    folder = vyrFuzz::temporaryFolder("event_recognition_models");
    const std::string sample = VYR_FUZZ_SAMPLE_DIR;
    // The sample parameter file, its operator folder that of the build, no
    // event log written.
    std::string parameters = readAll(sample + "/EventRecognitionParameters.xml");
    auto replace = [&parameters](const std::string& key, const std::string& value) {
        const std::string open = "<" + key + ">", close = "</" + key + ">";
        const std::size_t from = parameters.find(open), to = parameters.find(close);
        if (from == std::string::npos || to == std::string::npos)
            std::abort(); // the sample changed: the target needs its keys
        parameters.replace(from + open.size(), to - from - open.size(), value);
    };
    replace("OperatorPluginPath", "\"" VYR_FUZZ_OPERATOR_DIR "\"");
    replace("saveXML3File", "\"false\"");
    writeText(folder + "/EventRecognitionParameters.xml", parameters);
    sampleContext = readAll(sample + "/vyr_context.xml");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> names = vyrFuzz::kScenarioDescriptionFiles;
    names.push_back("vyr_context.xml");
    if (!vyrFuzz::writeParts(data, size, folder, names).back())
        writeText(folder + "/vyr_context.xml", sampleContext);

    DescriptionBasedProcessEventRecognition recognition;
    recognition.setParameterFile(folder + "/EventRecognitionParameters.xml");
    recognition.setCommonFilePath(folder);
    recognition.init();
    const std::shared_ptr<CSEngine> engine = recognition.getEngine();
    const bool models = engine && engine->m_allScenarios && !engine->m_allScenarios->m_scenariosByType.empty();
    if (recognition.configurationError().empty() && !models)
        std::abort(); // accepted with nothing to recognise
    if (engine) {
        // The operator plug-ins stay loaded from one input to the next: the
        // signatures this description gave them go with it.
        for (auto& entry : engine->m_operators) {
            entry.second->m_signatures.clear();
            entry.second->m_rewritings.clear();
        }
    }
    return 0;
}
