#pragma once

#include "PrivateTempFolder.h"
#include "ProgramHelp.h"

#include <benchmark/benchmark.h>

#include <cstdio>

// The start of a benchmark program, first thing in main. Asked for with
// "--help" or "-h", its usage (what it measures, as given: its own line
// ends, then Google Benchmark's options) is printed before any scene is
// made or any benchmark runs, and the program ends with status 0.
// Otherwise the program gets a temporary folder of its own, removed on
// success and on interruption (PrivateTempFolder).
inline void startBenchmark(int argc, const char* const* argv, const char* what)
{
    if (!helpRequested(argc, argv)) {
        PrivateTempFolder::make("vyr-bench");
        return;
    }
    std::cout << "usage: " << programName(argv) << " [options]\n" << what << "\noptions (Google Benchmark's):\n" << std::flush;
    benchmark::PrintDefaultHelp();
    std::fflush(stdout);
    std::exit(0);
}

// Google Benchmark over the command line left: 1 when it holds an argument
// nobody took, else 0 once the benchmarks asked for have run.
inline int runBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The main of a benchmark program that has no set-up of its own.
#define VYR_BENCHMARK_MAIN(what)                                                                                  \
    int main(int argc, char** argv)                                                                               \
    {                                                                                                             \
        startBenchmark(argc, argv, what);                                                                         \
        return runBenchmarks(argc, argv);                                                                         \
    }
