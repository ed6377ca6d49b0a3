// libFuzzer target for the event recognition's parameter file
// ("EventRecognitionParameters.xml", read by the storage reader): any bytes
// are read as that file, under the names the reader takes (XML, YAML, JSON).
// Deeply nested inputs reach the nesting check that runs before the storage
// reader.

#include "fuzz_common.h"

#include "DescriptionBasedProcessEventRecognition.h"
#include "mroLogger.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vyrFuzz::quiet();
    mroLogger::instance()->setLevel(1000); // nothing logged
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const char* suffix : {".xml", ".yml", ".json"}) {
        DescriptionBasedProcessEventRecognition recognition;
        recognition.readEngineParametersFromFile(vyrFuzz::writeInput(data, size, suffix));
        recognition.getParamSaveXML1File();
        recognition.getParamXML1FileName();
    }
    return 0;
}
