#pragma once

// The input of the scenario description fuzz targets: the description files
// one after the other, split by a line "%%%%", written in the order of
// kScenarioDescriptionFiles (the sample configuration's names) into the
// folder; a target may take further parts after them. A file whose part is
// missing or empty is not there at all, as a description file that cannot
// be opened.

#include "fuzz_common.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vyrFuzz
{

const std::vector<std::string> kScenarioDescriptionFiles = {
    "objects.txt", "operators.txt", "models.list", "room.model", "room.engine", "walkingTest.model",
    "walkingTest.engine", "room.constants"};

// Writes the parts as the named files; true for each file written.
inline std::vector<bool> writeParts(const uint8_t* data, size_t size, const std::string& folder,
                                    const std::vector<std::string>& names)
{
    static const std::string separator = "\n%%%%\n";
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<bool> written;
    std::size_t from = 0;
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        std::remove(path.c_str());
        std::size_t end = from > input.size() ? from : input.find(separator, from);
        if (end == std::string::npos)
            end = input.size();
        written.push_back(end > from);
        if (end > from)
            writeFile(path, data + from, end - from);
        from = end + separator.size();
    }
    return written;
}

} // namespace vyrFuzz
