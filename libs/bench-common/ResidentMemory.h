#pragma once

// Memory the process holds in RAM (resident set), in megabytes: what a model
// really takes, its mapped arrays and huge pages included, whatever
// allocator it uses. Measure it before a model is made (freeMemoryFirst:
// memory freed earlier goes back to the system first, so that the model's
// own allocations count) and while it lives.

#include <cstdio>

#include <malloc.h>
#include <unistd.h>

inline double residentMegabytes(bool freeMemoryFirst = false)
{
    if (freeMemoryFirst)
        malloc_trim(0);
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}
