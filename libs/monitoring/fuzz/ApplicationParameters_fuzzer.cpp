// libFuzzer target for the monitoring programs' settings files: the
// application parameters ("appParameters.txt", read by the storage reader
// in the form of each kind of program) and the recording parameters
// ("depthDataFlowWriter/parameters.txt"). The first byte of an input chooses
// the file and the form, the rest is the file. Every integer setting stays
// within its range. Deeply nested inputs reach the nesting check that runs
// before the storage reader.

#include "fuzz_common.h"

#include "monitoring/ApplicationParameters.h"
#include "monitoring/MonitoringForm.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string g_folder; // configuration folder of this process

const MonitoringForm g_forms[] = {MonitoringForm::FormA, MonitoringForm::FormB, MonitoringForm::FormR,
                                  MonitoringForm::FormX};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vyrFuzz::quiet();
    g_folder = vyrFuzz::temporaryFolder("settings");
    fs::create_directories(g_folder + "/depthDataFlowWriter");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned choice = data[0] % 5;
    if (choice == 4) {
        vyrFuzz::writeFile(g_folder + "/depthDataFlowWriter/parameters.txt", data + 1, size - 1);
        int bufferSize = 100, cameraType = 1;
        getDepthWriterPluginParameters(g_folder, bufferSize, cameraType);
        if (bufferSize < 1 || bufferSize > 10000 || (cameraType != 0 && cameraType != 1))
            std::abort();
        return 0;
    }
    const std::string path = g_folder + "/appParameters.txt";
    vyrFuzz::writeFile(path, data + 1, size - 1);
    MonitoringSettings settings;
    resetApplicationParameters(settings);
    retrieveApplicationParameters(path, g_forms[choice], settings);
    // An integer outside its range is refused: the setting keeps its default
    // (or is switched off).
    for (const ApplicationParameter& p : applicationParameterTable()) {
        if (p.kind != ApplicationParameter::Integer || !p.integer)
            continue;
        const int value = settings.*p.integer;
        const bool fallback = value == p.integerDefault || (p.fallback == ApplicationParameter::SetOff && value == 0);
        if ((value < p.minimum || value > p.maximum) && !fallback)
            std::abort();
    }
    return 0;
}
