#pragma once

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

#include <QThread>

namespace vyrTest
{

// Runs code with a pseudo-terminal as standard input, as when a program is
// started from a terminal, so that code reading standard input would block
// until somebody types.
class TerminalInput
{
public:
    // Runs f with the terminal as standard input, after typing `typed` on it
    // (nothing: nobody types). Returns whether f returned within `seconds`;
    // when it did not, a line is typed so that f ends and the test can go on.
    template <typename F>
    static bool finishes(F&& f, std::string const& typed = std::string(), int seconds = 5)
    {
        int const master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            return false;
        int const slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        if (slave < 0) {
            ::close(master);
            return false;
        }
        if (!typed.empty() && ::write(master, typed.data(), typed.size()) < 0)
            return false;

        std::fflush(stdin);
        int const saved = ::dup(0);
        ::dup2(slave, 0);
        std::clearerr(stdin);

        // A thread of Qt's own: Qt keeps data for each thread that makes
        // objects of its, and frees it with the thread only when Qt made it.
        // What f throws is dropped, as a call that never returns would be.
        std::unique_ptr<QThread> const thread(QThread::create([&f] {
            try {
                std::forward<F>(f)();
            } catch (...) {
            }
        }));
        thread->start();
        bool const inTime = thread->wait(static_cast<unsigned long>(seconds) * 1000UL);
        if (!inTime) {
            // Release the reader the code is blocked in.
            ssize_t const n = ::write(master, "\n", 1);
            (void)n;
        }
        thread->wait();

        ::dup2(saved, 0);
        ::close(saved);
        ::close(slave);
        ::close(master);
        std::clearerr(stdin);
        return inTime;
    }
};

} // namespace vyrTest
