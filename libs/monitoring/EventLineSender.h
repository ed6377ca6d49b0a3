#pragma once

#include "TcpClient.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Sends text lines to a TCP receiver on a thread of its own, so that a slow,
// stalled or absent receiver never holds the thread that hands the lines
// over.
//
// Lines queue in the order given, at most `capacity` of them: beyond that
// the oldest are dropped, with a warning on standard error. Every attempt
// sends all queued lines, oldest first, as one message on one connection
// (TcpClient), to the host and port last given. The lines the receiver
// acknowledged leave the queue, so no line is sent again once the receiver
// has it whole; the others stay in front and go out with the next lines,
// after RetryPauseMs without new lines, or at finish(). A failed attempt is
// printed as "Communication Exception: " and its reason on standard error.
// A line is delivered as TcpClient means it: a receiver that resets or
// closes the connection before reading it keeps it queued.
class EventLineSender
{
public:
    // Pause after a failed attempt before the queued lines are tried again
    // on their own, in milliseconds.
    static constexpr int RetryPauseMs = 1000;

    // stallTimeoutMs: the time a receiver may take without acknowledging
    // anything more before an attempt fails (TcpClient::StallTimeoutMs).
    explicit EventLineSender(std::size_t capacity, int stallTimeoutMs = TcpClient::StallTimeoutMs);
    // Ends the thread after the attempt in progress.
    ~EventLineSender();

    EventLineSender(const EventLineSender&) = delete;
    EventLineSender& operator=(const EventLineSender&) = delete;

    // Queues the lines (each with its own line break) for host:port and
    // returns at once; the host and port also serve the lines already
    // queued. An empty list only changes the receiver.
    void post(const std::vector<std::string>& lines, const std::string& host, const std::string& port);
    // Waits, at most `limit`, until no attempt is in progress or due; true
    // when that is so. Lines of a failed attempt waiting for the retry pause
    // do not count as due.
    bool waitIdle(std::chrono::milliseconds limit);
    // Tries the queued lines once more and waits for that attempt, at most
    // `limit`; then drops the lines still queued and returns their number.
    std::size_t finish(std::chrono::milliseconds limit);
    // The lines not yet delivered, oldest first.
    std::vector<std::string> queuedLines() const;
    // How many lines were dropped, since the start or the last clear(),
    // because the queue was full.
    std::size_t droppedLines() const;
    // Forgets every queued line.
    void clear();

    // Sends one message to host:port on the calling thread; true when the
    // receiver acknowledged all of it. `acknowledged` receives the number of
    // leading bytes it acknowledged. A failure is printed as
    // "Communication Exception: " and its reason on standard error.
    static bool send(const std::string& message, const std::string& host, const std::string& port,
                     int stallTimeoutMs, std::size_t& acknowledged);

private:
    struct Line
    {
        std::uint64_t sequence;
        std::string text;
    };

    void run();
    bool idle() const;

    const std::size_t m_capacity;
    const int m_stallTimeoutMs;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;    // new work, or stop
    std::condition_variable m_settled; // an attempt ended
    std::deque<Line> m_lines;
    std::uint64_t m_nextSequence = 0;
    std::size_t m_dropped = 0;
    std::string m_host;
    std::string m_port;
    bool m_fresh = false;  // lines queued since the last attempt began, or a try asked for
    bool m_busy = false;   // an attempt is in progress
    bool m_failed = false; // the last attempt failed
    std::chrono::steady_clock::time_point m_retryAt;
    bool m_stop = false;
    std::thread m_thread;
};
