#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Bounds a blocking exchange on a socket from the outside: while armed, a
// thread of its own shuts the socket down once the deadline has passed, so
// that a call blocked on it (a database client waiting for an answer) fails
// at once instead of waiting for a peer that never answers.
class SocketDeadline
{
public:
    SocketDeadline();
    ~SocketDeadline();

    SocketDeadline(const SocketDeadline&) = delete;
    SocketDeadline& operator=(const SocketDeadline&) = delete;

    // Arms for `socket`, which must stay open until disarm(); a negative
    // descriptor arms nothing. The deadline acts on a duplicate of the
    // descriptor, so it can never reach another file that reuses the number.
    void arm(int socket, std::chrono::milliseconds limit);
    // Disarms; true when the deadline had passed and the socket was shut
    // down.
    bool disarm();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_socket = -1; // the duplicate, while armed
    std::chrono::steady_clock::time_point m_deadline;
    bool m_expired = false;
    bool m_stop = false;
    std::thread m_thread;
};
