#pragma once

// The two-thread split of the background model's per-frame passes.

#include <exception>
#include <future>
#include <system_error>

namespace DepthBgSub {

// Runs `first` on a thread started for the call and `second` on the caller's
// thread; returns after both, passing on the first exception of either.
// When no thread can be started, both run on the caller's thread.
template <class First, class Second>
void runHalves(First first, Second second)
{
    std::future<void> worker;
    bool threaded = true;
    try {
        worker = std::async(std::launch::async, first);
    } catch (const std::system_error&) {
        threaded = false;
    }
    std::exception_ptr error;
    try {
        second();
    } catch (...) {
        error = std::current_exception();
    }
    try {
        if (threaded)
            worker.get();
        else
            first();
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }
    if (error)
        std::rethrow_exception(error);
}

} // namespace DepthBgSub
