#pragma once

// Helpers shared by the fuzz targets of the core data readers.

#include <opencv2/core/utils/logger.hpp>

#include <cstdint>
#include <cstdio>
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
}

// Writes the input to a file of this process and returns its name.
inline std::string writeInput(const uint8_t* data, size_t size, const char* suffix)
{
    const std::string name =
        "/tmp/vyr_fuzz_" + std::to_string(::getpid()) + suffix;
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f)
        return name;
    if (size > 0)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    return name;
}

} // namespace vyrFuzz
