#pragma once

// The two-thread split of the background model's per-frame passes.

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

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
    HalfWorker() = default;
    HalfWorker(const HalfWorker&) = delete;
    HalfWorker& operator=(const HalfWorker&) = delete;
    ~HalfWorker()
    {
        if (!m_thread.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    // `first` on the kept thread, `second` on the caller's; returns after
    // both, passing on the caller's exception, else the worker's. When no
    // thread can be started, both run on the caller's thread.
    template <class First, class Second>
    void run(First first, Second second)
    {
        std::exception_ptr error;
        if (!started()) {
            try {
                second();
            } catch (...) {
                error = std::current_exception();
            }
            try {
                first();
            } catch (...) {
                if (!error)
                    error = std::current_exception();
            }
            if (error)
                std::rethrow_exception(error);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_job = &first;
            m_call = [](void* job) { (*static_cast<First*>(job))(); };
            m_workerError = nullptr;
            m_pending = true;
        }
        m_wake.notify_one();
        try {
            second();
        } catch (...) {
            error = std::current_exception();
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return !m_pending; });
        if (!error)
            error = m_workerError;
        m_workerError = nullptr;
        lock.unlock();
        if (error)
            std::rethrow_exception(error);
    }

private:
    bool started()
    {
        if (m_thread.joinable())
            return true;
        if (m_failed)
            return false;
        try {
            m_thread = std::thread([this] { serve(); });
        } catch (const std::system_error&) {
            m_failed = true;
        }
        return !m_failed;
    }

    void serve()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_pending || m_stop; });
            if (!m_pending)
                return;
            lock.unlock();
            std::exception_ptr error;
            try {
                m_call(m_job);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            m_workerError = error;
            m_pending = false;
            m_done.notify_one();
        }
    }

    std::thread m_thread;
    bool m_failed = false; // no thread could be started
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    // The run in progress: its first half and how to call it.
    void* m_job = nullptr;
    void (*m_call)(void*) = nullptr;
    bool m_pending = false, m_stop = false;
    std::exception_ptr m_workerError;
};

} // namespace DepthBgSub
