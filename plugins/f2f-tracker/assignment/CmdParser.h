#pragma once

#include <cstdint>
#include <string>

// Command line of the assignment-problem console tool (getopt options
// "i:r:m:p:t:v:h"): input file, seed, matrix size, plot flag, period and
// verbose level.
class CmdParser
{
public:
    std::uint32_t seed = 0;
    std::string inputFileName;
    std::uint64_t size = 3;
    std::uint32_t period = 0;
    std::uint32_t verbose = 0;
    bool plot = false;

    // Reads the options; a bad option or a missing argument is reported and
    // followed by the usage text, which ends the process with status -1.
    void ParseCmd(int argc, char** argv);
    // The usage text on standard error; ends the process with status -1.
    [[noreturn]] static void GiveUsage(const char* name);
    // The settings that differ from their defaults, on standard output.
    void DisplayInput() const;
};
