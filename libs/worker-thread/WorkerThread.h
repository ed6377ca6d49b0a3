#pragma once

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
class WorkerThread
{
public:
    WorkerThread() = default;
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

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_job;
    std::exception_ptr m_error;
    bool m_pending = false; // owner's side: posted, not waited for
    bool m_running = false; // a job is queued or running
    bool m_stop = false;
};
