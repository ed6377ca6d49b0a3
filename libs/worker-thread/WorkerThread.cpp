/*
 * Hands one job at a time from the owner's thread to a thread started by the first post(). m_mutex
 * guards the job, its error and m_running, and both sides sleep on m_changed until m_running or
 * m_stop changes. m_busy lets either side look for a while without the lock, but what happens next
 * is decided under it.
 */
#include "WorkerThread.h"

#include <utility>

WorkerThread::~WorkerThread()
{
    if (!m_thread.joinable())
        return;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Stopping waits for a queued job to finish; an error nobody waited for is dropped.
        m_changed.wait(lock, [this] { return !m_running; });
        m_stop = true;
        m_busy.store(true, std::memory_order_release); // ends a look for a job
    }
    m_changed.notify_all();
    m_thread.join();
}

void WorkerThread::post(std::function<void()> job)
{
    // Started before any state changes, so a failed start leaves pending() false.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { loop(); });
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_job = std::move(job);
        m_error = nullptr;
        m_running = true;
        m_busy.store(true, std::memory_order_release);
    }
    m_pending = true;
    m_changed.notify_all();
}

void WorkerThread::wait()
{
    if (!m_pending)
        return;
    spinUntil(false);
    std::exception_ptr error;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_running; });
        error = std::exchange(m_error, nullptr);
    }
    // Cleared before the rethrow, so a failed job does not block the next post().
    m_pending = false;
    if (error)
        std::rethrow_exception(error);
}

void WorkerThread::spinUntil(bool busy) const
{
    if (m_spin.count() <= 0)
        return;
    const auto until = std::chrono::steady_clock::now() + m_spin;
    // Yielding between looks keeps this processor awake but gives it to any
    // other thread that is ready to run on it.
    while (m_busy.load(std::memory_order_acquire) != busy) {
        std::this_thread::yield();
        if (std::chrono::steady_clock::now() >= until)
            return;
    }
}

void WorkerThread::loop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        if (!m_running && !m_stop && m_spin.count() > 0) {
            // post() needs the mutex to announce a job, so the look must not hold it.
            lock.unlock();
            spinUntil(true);
            lock.lock();
        }
        m_changed.wait(lock, [this] { return m_running || m_stop; });
        if (m_running) {
            std::function<void()> job = std::move(m_job);
            lock.unlock();
            std::exception_ptr error;
            try {
                job();
            } catch (...) {
                error = std::current_exception();
            }
            // Held until the job and its captures are destroyed, so wait() returns only after
            // that.
            lock.lock();
            m_error = error;
            m_running = false;
            m_busy.store(m_stop, std::memory_order_release);
            m_changed.notify_all();
        } else if (m_stop) {
            return;
        }
    }
}
