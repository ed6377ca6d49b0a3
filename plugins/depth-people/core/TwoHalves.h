#pragma once

// The two-thread split of the background model's per-frame passes.

#include "WorkerThread.h"

#include <exception>
#include <system_error>

namespace DepthBgSub {

// Runs one half of a pass on a thread kept for the object's life (started
// by the first run, asleep between runs, joined on destruction) and the
// other on the caller's thread. A thread started per call would cost its
// start and, more, its first milliseconds on the caller's core, where the
// system puts a new thread until it moves it elsewhere. Runs must not
// overlap (one caller at a time).
class HalfWorker
{
public:
    // `first` on the kept thread, `second` on the caller's; returns after
    // both, passing on the caller's exception, else the worker's. When no
    // thread can be started, both run on the caller's thread.
    template <class First, class Second>
    void run(First first, Second second)
    {
        if (!m_noThread) {
            try {
                m_worker.post([&first] { first(); });
            } catch (const std::system_error&) {
                m_noThread = true;
            }
        }
        std::exception_ptr error;
        try {
            second();
        } catch (...) {
            error = std::current_exception();
        }
        try {
            if (m_noThread)
                first();
            else
                m_worker.wait();
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
        if (error)
            std::rethrow_exception(error);
    }

private:
    WorkerThread m_worker;
    bool m_noThread = false; // no thread could be started: not tried again
};

} // namespace DepthBgSub
