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

bool vyrConsoleWait::waitForEnter()
{
    std::fflush(stdout);
    if (!waitingOn.load() || !::isatty(0))
        return false;
    std::getchar();
    return true;
}
