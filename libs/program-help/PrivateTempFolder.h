#pragma once

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <string>
#include <unistd.h>

// A temporary folder of the process's own, for the test and benchmark
// programs, whose work folders (scenes, runs, database servers) reach
// hundreds of megabytes: made under TMPDIR (or /tmp) and named by TMPDIR
// from then on, so that every temporary folder the process and its children
// make lies inside it. It is removed when the process ends through exit()
// or a return from main, and when it is interrupted (SIGINT, SIGTERM,
// SIGHUP): the folder goes, then the signal ends the process as it would
// have. Returns the folder, or empty (nothing changed) when none can be made.
class PrivateTempFolder
{
public:
    static std::string make(const char* prefix)
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
        if (pattern.size() >= sizeof(state().folder) || !::mkdtemp(pattern.data()))
            return std::string();
        std::strcpy(state().folder, pattern.c_str());
        state().owner = ::getpid();
        ::setenv("TMPDIR", pattern.c_str(), 1);
        std::atexit([] { remove(); });
        struct sigaction action = {};
        action.sa_handler = &interrupted;
        sigemptyset(&action.sa_mask);
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            ::sigaction(signal, &action, nullptr);
        return pattern;
    }

private:
    struct State
    {
        char folder[4096] = {};
        pid_t owner = 0;
    };
    static State& state()
    {
        static State s;
        return s;
    }

    // Only the process that made the folder removes it (a forked child
    // that ends leaves it to its parent). Files, links and folders are
    // removed depth first, links not followed.
    static void remove()
    {
        if (state().folder[0] == '\0' || state().owner != ::getpid())
            return;
        ::nftw(
            state().folder,
            [](const char* path, const struct stat*, int type, struct FTW*) {
                if (type == FTW_DP)
                    ::rmdir(path);
                else
                    ::unlink(path);
                return 0;
            },
            16, FTW_DEPTH | FTW_PHYS);
        state().folder[0] = '\0';
    }

    static void interrupted(int signal)
    {
        remove();
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
};
