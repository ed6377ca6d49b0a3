#pragma once

#include <cstdlib>
#include <iostream>
#include <string>

// A request for a program's usage: "--help" or "-h" as any of its
// arguments (the program name aside). Programs, tools and benchmarks call
// exitOnHelp first thing in main, so that asking for the usage never opens
// a file, a window or a camera.

inline bool helpRequested(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i] ? argv[i] : "";
        if (argument == "--help" || argument == "-h")
            return true;
    }
    return false;
}

// The name the program was started by, without its folder.
inline std::string programName(const char* const* argv)
{
    const std::string path = argv && argv[0] ? argv[0] : "";
    return path.substr(path.find_last_of('/') + 1);
}

// When the usage is asked for, prints usage (as given: its own line ends)
// on the standard output and ends the program with status 0.
inline void exitOnHelp(int argc, const char* const* argv, const std::string& usage)
{
    if (!helpRequested(argc, argv))
        return;
    std::cout << usage << std::flush;
    std::exit(0);
}
