/*
 * Builds the sample folder's path from the program file that /proc/self/exe links to.
 */
#include "monitoring/SampleConfiguration.h"

#include <filesystem>
#include <system_error>

std::string sampleConfigurationFolder()
{
    namespace fs = std::filesystem;
    std::error_code error;
    // With `error` passed, an unreadable link gives an empty path instead of an exception.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    // An absolute data folder is taken as it is.
    return (program.parent_path().parent_path() / VYR_SAMPLE_CONFIGURATION_PLACE).lexically_normal().string();
}

std::string sampleConfigurationHint()
{
    return "A sample configuration folder (see its README.md): " + sampleConfigurationFolder() + "\n";
}
