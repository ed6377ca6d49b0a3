/*
 * A worker thread sleeps until arm() hands it a socket and a deadline, and shuts that socket down
 * if disarm() does not come first. The mutex guards the state they share.
 */
#include "monitoring/SocketDeadline.h"

#include <sys/socket.h>
#include <unistd.h>

SocketDeadline::SocketDeadline()
{
    m_thread = std::thread([this] { run(); });
}

SocketDeadline::~SocketDeadline()
{
    // The duplicate is closed first; m_stop is then set under the mutex so that the worker cannot
    // miss the wake-up before join().
    disarm();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void SocketDeadline::arm(int socket, std::chrono::milliseconds limit)
{
    disarm();
    if (socket < 0)
        return;
    const int duplicate = ::dup(socket);
    if (duplicate < 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_socket = duplicate;
        m_deadline = std::chrono::steady_clock::now() + limit;
        m_expired = false;
    }
    m_changed.notify_all();
}

bool SocketDeadline::disarm()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
    const bool expired = m_expired;
    m_expired = false;
    return expired;
}

void SocketDeadline::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        if (m_socket < 0 || m_expired) {
            m_changed.wait(lock);
            continue;
        }
        // The state is tested again after a timeout, because disarm() or a new arm() may have
        // taken the mutex before the worker got it back.
        if (m_changed.wait_until(lock, m_deadline) == std::cv_status::timeout && m_socket >= 0 && !m_expired &&
            std::chrono::steady_clock::now() >= m_deadline) {
            ::shutdown(m_socket, SHUT_RDWR);
            m_expired = true;
        }
    }
}
