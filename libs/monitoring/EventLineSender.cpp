/*
 * Delivers queued text lines over TCP from a worker thread. post() appends lines under m_mutex and
 * wakes run(), which joins the whole queue into one message, releases the mutex for the network
 * call and then removes the acknowledged lines from the front. m_fresh, m_busy and m_failed,
 * guarded by the same mutex, say whether an attempt is owed, under way or waiting for its retry
 * time. waitIdle() and finish() wait on that state through m_settled.
 */
#include "monitoring/EventLineSender.h"

#include <exception>
#include <iostream>

EventLineSender::EventLineSender(std::size_t capacity, int stallTimeoutMs)
    : m_capacity(capacity), m_stallTimeoutMs(stallTimeoutMs)
{
    m_thread = std::thread([this] { run(); });
}

EventLineSender::~EventLineSender()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex, so run() cannot test the flag, miss the change and then sleep
        // through the notification.
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

bool EventLineSender::send(const std::string& message, const std::string& host, const std::string& port,
                           int stallTimeoutMs, std::size_t& acknowledged)
{
    acknowledged = 0;
    TcpClient client(host, port);
    try {
        client.init();
        client.setMessage(message);
        client.setStallTimeout(stallTimeoutMs);
        client.runClient();
        acknowledged = message.size();
        return true;
    } catch (const std::exception& e) {
        // Keeps the acknowledged prefix of a failed attempt, so that run() can still take its
        // whole lines off the queue.
        acknowledged = client.acknowledgedBytes();
        std::cerr << "Communication Exception: " << e.what() << "\n";
        return false;
    }
}

void EventLineSender::post(const std::vector<std::string>& lines, const std::string& host, const std::string& port)
{
    std::size_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_host = host;
        m_port = port;
        // The new host and port are already stored here, so a pending retry goes to them.
        if (lines.empty())
            return;
        for (const std::string& line : lines)
            m_lines.push_back({m_nextSequence++, line});
        // With a capacity of 3 and 5 lines queued, the two oldest go. They may belong to the
        // message being sent, which is a copy.
        while (m_lines.size() > m_capacity) {
            m_lines.pop_front();
            ++dropped;
        }
        m_dropped += dropped;
        m_fresh = true;
    }
    if (dropped > 0)
        std::cerr << "Event streaming: " << dropped << " undelivered line(s) dropped, the oldest first\n";
    m_wake.notify_all();
}

// The caller holds m_mutex.
bool EventLineSender::idle() const
{
    return !m_busy && !(m_fresh && !m_lines.empty());
}

bool EventLineSender::waitIdle(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_settled.wait_for(lock, limit, [this] { return idle(); });
}

std::size_t EventLineSender::finish(std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    std::unique_lock<std::mutex> lock(m_mutex);
    // Let an attempt in progress end, then make one more for what is left.
    m_settled.wait_until(lock, until, [this] { return !m_busy; });
    // If m_busy is still set, the limit ran out during the running attempt and no further one is
    // requested.
    if (!m_busy && !m_lines.empty()) {
        m_fresh = true;
        m_wake.notify_all();
        m_settled.wait_until(lock, until, [this] { return idle(); });
    }
    const std::size_t left = m_lines.size();
    m_lines.clear();
    m_fresh = false;
    return left;
}

std::vector<std::string> EventLineSender::queuedLines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> lines;
    for (const Line& line : m_lines)
        lines.push_back(line.text);
    return lines;
}

std::size_t EventLineSender::droppedLines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dropped;
}

void EventLineSender::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
    m_dropped = 0;
    m_fresh = false;
    m_failed = false;
}

void EventLineSender::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_stop)
            return;
        const bool retryDue = m_failed && std::chrono::steady_clock::now() >= m_retryAt;
        if (m_lines.empty() || !(m_fresh || retryDue)) {
            if (m_failed && !m_lines.empty())
                m_wake.wait_until(lock, m_retryAt);
            else
                m_wake.wait(lock);
            // Every wake-up, spurious ones included, goes back to test the stop flag and the queue
            // again.
            continue;
        }

        // One message of every queued line; the queue may change meanwhile.
        std::string message;
        // For "ab\n" and "cd\n" the ends are 3 and 6; with 4 bytes acknowledged only the first
        // line leaves the queue.
        std::vector<std::pair<std::uint64_t, std::size_t>> ends; // sequence, end of its line in the message
        for (const Line& line : m_lines) {
            message += line.text;
            ends.emplace_back(line.sequence, message.size());
        }
        const std::string host = m_host;
        const std::string port = m_port;
        // Cleared before unlocking, so lines posted during the send set it again and get an
        // attempt without the retry pause.
        m_fresh = false;
        m_busy = true;
        lock.unlock();

        std::size_t acknowledged = 0;
        const bool delivered = send(message, host, port, m_stallTimeoutMs, acknowledged);

        lock.lock();
        m_busy = false;
        m_failed = !delivered;
        m_retryAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(RetryPauseMs);
        // The lines the receiver has whole leave the queue.
        std::uint64_t through = 0;
        // Needed beside `through`, because 0 is also the sequence of the first line.
        bool any = false;
        for (const auto& end : ends) {
            if (end.second > acknowledged)
                break;
            through = end.first;
            any = true;
        }
        // Compares sequences instead of counting, since post(), clear() or finish() may have
        // removed front lines during the send.
        while (any && !m_lines.empty() && m_lines.front().sequence <= through)
            m_lines.pop_front();
        m_settled.notify_all();
    }
}
