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

// True when the bytes nest deeper than `limit`: brackets, braces, XML
// elements, or YAML's block levels (indentation and "- " items on a line).
// Inputs nested deeper than any real file belong to the nesting check that
// runs before the storage and document readers, not to the readers.
inline bool nestedDeeperThan(const uint8_t* data, size_t size, int limit)
{
    int depth = 0;
    size_t lineStart = 0;
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        const char next = i + 1 < size ? static_cast<char>(data[i + 1]) : '\0';
        if (c == '[' || c == '{' || (c == '<' && next != '/' && next != '?' && next != '!'))
            ++depth;
        else if (c == ']' || c == '}' || (c == '<' && next == '/') || (c == '/' && next == '>'))
            --depth;
        if (depth > limit)
            return true;
        if (i == lineStart) {
            int block = 0;
            size_t j = i;
            for (; j < size && data[j] == ' '; ++j)
                ++block;
            for (; j + 1 < size && data[j] == '-' && data[j + 1] == ' '; j += 2)
                block += 2;
            if (block / 2 > limit)
                return true;
        }
        if (c == '\n')
            lineStart = i + 1;
    }
    return false;
}

} // namespace vyrFuzz
