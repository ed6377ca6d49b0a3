/*
 * Keeps one atomic, process-wide switch for the libraries' pauses and checks it and the terminal
 * before standard input is read.
 */
#include "vyrConsoleWait.h"

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace {
std::atomic<bool> waitingOn{false};
}

void vyrConsoleWait::setEnabled(bool on)
{
    waitingOn.store(on);
}

bool vyrConsoleWait::enabled()
{
    return waitingOn.load();
}

bool vyrConsoleWait::inputIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

bool vyrConsoleWait::waitForEnter(Pause pause)
{
    std::fflush(stdout);
    if ((pause == Pause::Library && !waitingOn.load()) || !inputIsTerminal())
        return false;
    // Takes a single character; the rest of a longer line stays for the next read.
    std::getchar();
    return true;
}
