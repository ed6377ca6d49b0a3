#pragma once

// Helpers shared by the fuzz targets of the core data readers.

#include <opencv2/core/utils/logger.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>

namespace vyrFuzz
{

// Silences what the readers print (element listings, OpenCV's own log) so
// that libFuzzer's report on standard error stays readable.
inline void quiet()
{
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    if (!std::freopen("/dev/null", "w", stdout))
        std::perror("freopen");
    // The readers' complaints on std::cerr too; libFuzzer and the sanitizers
    // write to the standard error stream without it.
    std::cerr.rdbuf(nullptr);
}

// Writes the bytes to the file, replacing it.
inline void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    if (size > 0)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// Writes the input to a file of this process and returns its name.
inline std::string writeInput(const uint8_t* data, size_t size, const char* suffix)
{
    const std::string name =
        "/tmp/vyr_fuzz_" + std::to_string(::getpid()) + suffix;
    writeFile(name, data, size);
    return name;
}

// A new folder /tmp/vyr_fuzz_<name>_XXXXXX of this process (no trailing
// "/"), removed with its content when the process ends.
inline std::string temporaryFolder(const char* name)
{
    static std::string folder;
    std::string pattern = std::string("/tmp/vyr_fuzz_") + name + "_XXXXXX";
    if (!::mkdtemp(&pattern[0]))
        std::abort();
    folder = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return folder;
}

} // namespace vyrFuzz
