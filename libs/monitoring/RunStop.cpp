#include "monitoring/RunStop.h"

#include <csignal>

namespace
{

volatile std::sig_atomic_t g_signal = 0;

extern "C" void askForStop(int number)
{
    if (g_signal != 0) {
        // The second one: at once.
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
    g_signal = number;
}

} // namespace

void RunStop::install()
{
    struct sigaction action = {};
    action.sa_handler = askForStop;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls (file writes, the database's socket) go on.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool RunStop::requested()
{
    return g_signal != 0;
}

int RunStop::signal()
{
    return g_signal;
}

int RunStop::exitStatus(int status)
{
    return g_signal != 0 ? 128 + g_signal : status;
}

void RunStop::reset()
{
    g_signal = 0;
}
