#pragma once

// Test-side TCP peers on 127.0.0.1, built on plain POSIX sockets so that
// they share no code with the client under test. The benchmarks use them
// too, as receivers that misbehave.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Listens on an ephemeral port of 127.0.0.1 and serves the connections on a
// thread of its own: each connection is read until the peer closes it, and
// its bytes become one entry of messages(). Every wait of that thread is
// bounded: it looks at its stop flag at least every 50 ms, so destroying
// the receiver never hangs on a peer that keeps its side open.
class TestReceiver
{
public:
    enum class Mode
    {
        ReadAll,      // read every byte until the peer closes
        ResetAfterFirstBytes, // read the first bytes, then close with a reset
        ResetAtOnce,  // accept, then close with a reset without reading
        CloseAfterFirstBytes, // read the first bytes (Options::firstBytes) at
                              // most, then close
        NeverRead,    // accept, then neither read nor close until destroyed
        ReadKeepOpen, // read every byte until the peer ends its side, but
                      // keep this side open until destroyed
        ReadSlowly,   // read every byte, Options::chunk bytes at a time with
                      // a pause of Options::pause between reads
        Gated,        // with a small receive buffer, read nothing until
                      // release(), then every byte the connection gives
    };

    struct Options
    {
        std::size_t firstBytes = 1000;               // CloseAfterFirstBytes
        std::size_t chunk = 16 * 1024;               // ReadSlowly
        std::chrono::milliseconds pause{30};         // ReadSlowly
        int processor = -1;                          // pins the serving thread; -1: not pinned
    };

    // Serves `connections` connections, then no more.
    explicit TestReceiver(int connections = 1, Mode mode = Mode::ReadAll);
    TestReceiver(int connections, Mode mode, const Options& options);
    ~TestReceiver();

    TestReceiver(const TestReceiver&) = delete;
    TestReceiver& operator=(const TestReceiver&) = delete;

    std::string port() const { return std::to_string(m_port); }
    // Lets a Gated receiver read.
    void release();
    // The connections served so far, without waiting.
    std::size_t served();
    // The connections accepted and the bytes read so far, without waiting.
    std::size_t accepted() const { return m_accepted; }
    std::size_t bytesRead() const { return m_bytes; }
    // Waits (at most some seconds) until the expected connections have been
    // served and returns what each carried, in order of arrival.
    std::vector<std::string> messages();

private:
    void serve();
    std::string readToEnd(int fd, std::size_t chunk, std::chrono::milliseconds pause);
    std::string readAtMost(int fd, std::size_t most);
    std::string readFirst(int fd, std::size_t most);
    bool readable(int fd);

    int m_listen = -1;
    int m_port = 0;
    int m_connections;
    Mode m_mode;
    Options m_options;
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_accepted{0};
    std::atomic<std::size_t> m_bytes{0};
    std::atomic<bool> m_released{false};
    std::mutex m_mutex;
    std::vector<std::string> m_messages;
    std::vector<int> m_held; // connections of NeverRead and ReadKeepOpen, closed at destruction
    std::thread m_thread;
};

// A port of 127.0.0.1 on which nothing listens.
std::string closedPort();

// A listener whose accept queue is full: further connection attempts get
// no answer at all, as from a receiver that hangs.
class UnansweringReceiver
{
public:
    UnansweringReceiver();
    ~UnansweringReceiver();
    std::string port() const { return std::to_string(m_port); }

private:
    int m_listen = -1;
    int m_filler = -1;
    int m_port = 0;
};
