#pragma once

// The two-thread sharing of a per-frame pass over independent items (the
// background models' classification and learning).

#include "WorkerThread.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <chrono>
#include <exception>
#include <system_error>

// Shares a pass over independent items between a thread kept for the
// object's life (started by the first pass, awake for a while after a pass
// and then asleep until the next, joined on destruction) and the caller's
// thread. A thread started per call would
// cost its start and, more, its first milliseconds on the caller's core,
// where the system puts a new thread until it moves it elsewhere. Passes
// must not overlap (one caller at a time).
class PassSharer
{
public:
    // `spin`: how long the kept thread looks for the next pass before it
    // sleeps, and the caller for the kept thread's last piece (see
    // WorkerThread); the default suits passes that follow one another within
    // 2 ms.
    PassSharer() = default;
    explicit PassSharer(std::chrono::microseconds spin) : m_worker(spin) {}

    // part(first, count) over the items [0, n), in pieces of `piece` items
    // (the last one shorter) that the kept thread and the caller take one
    // after the other until none is left; returns when every piece taken is
    // done. Each piece goes to one thread only, so a part whose items do
    // not depend on one another gives the same results however the pieces
    // fall. The kept thread takes none when the caller has taken the last
    // piece before it woke up, and the caller then does not wait for it:
    // a kept thread that is slow to get a processor (one busy with other
    // work) no longer holds the caller up. Errors reach the caller: the
    // caller's own, else the kept thread's; every piece but a failed one is
    // done. When no thread can be started, the caller does every piece.
    template <class Part>
    void share(std::size_t n, std::size_t piece, Part part)
    {
        settlePrevious();
        piece = std::max<std::size_t>(piece, 1);
        std::atomic<std::size_t> next{0};
        // A thread goes on after a failed piece; it keeps its first error.
        const auto take = [&](std::exception_ptr& error) {
            for (std::size_t b = next.fetch_add(piece); b < n; b = next.fetch_add(piece)) {
                try {
                    part(b, std::min(piece, n - b));
                } catch (...) {
                    if (!error)
                        error = std::current_exception();
                }
            }
        };
        std::exception_ptr error, workerError;
        bool posted = false;
        if (!m_noThread) {
            m_state.store(kWaiting);
            try {
                m_worker.post([this, &take, &workerError] {
                    int waiting = kWaiting;
                    if (m_state.compare_exchange_strong(waiting, kStarted))
                        take(workerError);
                });
                posted = true;
            } catch (const std::system_error&) {
                m_noThread = true;
            }
        }
        take(error);
        int waiting = kWaiting;
        if (posted && !m_state.compare_exchange_strong(waiting, kCancelled)) {
            // The kept thread started: its pieces are waited for.
            try {
                m_worker.wait();
            } catch (...) {
                if (!workerError)
                    workerError = std::current_exception();
            }
            if (!error)
                error = workerError;
        }
        // Otherwise the job, when it runs, returns at once without touching
        // anything of this call; it is waited for by the next call.
        if (error)
            std::rethrow_exception(error);
    }

    // A sixteenth of a pass over n items, rounded up to whole runs of
    // `line` items (the items of one cache line, or of several where the
    // arrays are wider): two threads taking pieces in turn never write into
    // one cache line at once.
    static std::size_t sixteenth(std::size_t n, std::size_t line)
    {
        return std::max<std::size_t>((n / 16 + line - 1) / line * line, line);
    }

private:
    enum { kWaiting, kStarted, kCancelled };

    // A job of a share() that the caller finished alone has returned (or
    // returns at once) and must be waited for before the next job.
    void settlePrevious()
    {
        if (m_worker.pending())
            m_worker.wait();
    }

    // Declared before the thread: a cancelled job may still read it while
    // the thread ends.
    std::atomic<int> m_state{kWaiting};
    // By default, looking for the next pass for up to 2 ms keeps the kept
    // thread's processor awake between the passes of a frame (most follow
    // one another within 2 ms in the background models), and the caller's
    // through the kept thread's last piece (see WorkerThread).
    WorkerThread m_worker{std::chrono::microseconds(2000)};
    bool m_noThread = false; // no thread could be started: not tried again
};
