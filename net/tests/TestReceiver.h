#pragma once

// Test-side TCP peers on 127.0.0.1, built on plain POSIX sockets so that
// they share no code with the client under test.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Listens on an ephemeral port of 127.0.0.1 and serves the connections on a
// thread of its own: each connection is read until the peer closes it, and
// its bytes become one entry of messages().
class TestReceiver
{
public:
    enum class Mode
    {
        ReadAll,      // read every byte until the peer closes
        ResetAfterFirstBytes, // read the first bytes, then close with a reset
        ResetAtOnce,  // accept, then close with a reset without reading
        CloseAfterFirstBytes, // read the first 1,000 bytes at most, then close
        NeverRead,    // accept, then neither read nor close until destroyed
        ReadKeepOpen, // read every byte until the peer ends its side, but
                      // keep this side open until destroyed
        ReadSlowly,   // read every byte, 16 KB at a time with a pause of
                      // 30 ms between reads
        Gated,        // with a small receive buffer, read nothing until
                      // release(), then every byte the connection gives
    };

    explicit TestReceiver(int connections = 1, Mode mode = Mode::ReadAll);
    ~TestReceiver();

    TestReceiver(const TestReceiver&) = delete;
    TestReceiver& operator=(const TestReceiver&) = delete;

    std::string port() const { return std::to_string(m_port); }
    // Lets a Gated receiver read.
    void release();
    // The connections served so far, without waiting.
    std::size_t served();
    // Waits (at most some seconds) until the expected connections have been
    // served and returns what each carried, in order of arrival.
    std::vector<std::string> messages();

private:
    void serve();

    int m_listen = -1;
    int m_port = 0;
    int m_connections;
    Mode m_mode;
    std::atomic<bool> m_stop{false};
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
