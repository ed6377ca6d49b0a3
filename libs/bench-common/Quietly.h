#pragma once

// Runs work with the standard output sent to /dev/null and std::cout
// writing nowhere: recorders and the chain's processes trace every frame.

#include <cstdio>
#include <iostream>

#include <unistd.h>

template <typename Work>
void quietly(Work work)
{
    std::fflush(stdout);
    std::streambuf* saved = std::cout.rdbuf(nullptr);
    const int out = dup(1);
    std::freopen("/dev/null", "w", stdout);
    work();
    std::fflush(stdout);
    dup2(out, 1);
    close(out);
    std::cout.rdbuf(saved);
}
