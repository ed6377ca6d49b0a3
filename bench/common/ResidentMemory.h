#pragma once

// The resident memory of this process, in kilobytes (VmRSS of
// /proc/self/status); -1 when it cannot be read.

#include <fstream>
#include <string>

inline long residentKb()
{
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            in >> kb;
            return kb;
        }
        in.ignore(1 << 12, '\n');
    }
    return -1;
}
