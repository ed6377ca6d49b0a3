#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

// A thread that runs one job at a time for its owner: post() hands a job
// over and returns at once, wait() returns when the job has run (throwing
// what the job threw). The thread starts with the first job (post() throws
// std::system_error, having taken nothing, when it cannot be started) and
// ends with the object, after the job in hand.
//
// `spin`: how long the thread, its job done, keeps looking for the next one
// before it sleeps, and how long wait() looks for the job's end before the
// owner's thread sleeps. A processor that went to sleep comes back slowly,
// in a virtual machine above all (it goes back to the host): on ours, the
// pieces of a background model's pass took half as long again on a
// processor just woken. An owner that posts several short jobs a frame keeps
// both processors awake through them, at the cost of that bounded look after
// each job (yielding to any other thread ready to run). Zero, the default,
// sleeps at once.
class WorkerThread
{
public:
    WorkerThread() = default;
    explicit WorkerThread(std::chrono::microseconds spin) : m_spin(spin) {}
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // The previous job must have been waited for.
    void post(std::function<void()> job);
    // Waits for the job posted last; nothing to wait for returns at once.
    void wait();
    // Whether a job was posted and not yet waited for.
    bool pending() const { return m_pending; }

private:
    void loop();
    // Looks at m_busy until it is `busy`, for the spin time at most.
    void spinUntil(bool busy) const;

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_job;
    std::exception_ptr m_error;
    bool m_pending = false; // owner's side: posted, not waited for
    bool m_running = false; // a job is queued or running
    bool m_stop = false;
    // m_running || m_stop, for the looks that do not take the lock.
    std::atomic<bool> m_busy{false};
    const std::chrono::microseconds m_spin{0};
};
