// libFuzzer target for the "name value" parameter files of our own process
// plug-ins: any bytes are read as such a file against a table of real and
// whole-number settings with their ranges. A setting never leaves its range
// and never becomes a fraction where a whole number is wanted.

#include "fuzz_common.h"

#include "PluginParameters.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vyrFuzz::quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    double height = 100.0, smoothing = 0.5, tilt = 0.0;
    int points = 20, missing = 0;
    vyr::PluginParameters parameters("fuzz");
    parameters.add("ankleHeight", height, 0.0, 300.0);
    parameters.add("smoothing", smoothing, 0.01, 1.0);
    parameters.add("maxLegTilt", tilt, -80.0, 80.0);
    parameters.add("minLegPoints", points, 1, 100000);
    parameters.add("maxMissing", missing, 0, 10000);
    parameters.read(vyrFuzz::writeInput(data, size, ".txt"));
    if (!(height >= 0.0 && height <= 300.0) || !(smoothing >= 0.01 && smoothing <= 1.0) ||
        !(tilt >= -80.0 && tilt <= 80.0) || points < 1 || points > 100000 || missing < 0 || missing > 10000)
        std::abort();
    return 0;
}
