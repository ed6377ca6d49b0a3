#pragma once

// An event receiver on the loopback interface that misbehaves as a real one
// may: it never reads, resets every connection, reads 16 bytes and closes,
// or reads slowly. It listens on a port of its own (port()) and serves one
// connection after the other on a thread of its own, pinned to the given
// processor (-1: not pinned), until it is destroyed. Every wait is bounded:
// the thread looks at its stop flag at least every 50 ms.

#include <pthread.h>
#include <sched.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

class LoopbackReceiver
{
public:
    enum class Behaviour
    {
        NeverReads,   // accepts and keeps the connection open, unread
        Resets,       // accepts and resets the connection at once
        ReadsSixteen, // reads 16 bytes, then closes with the rest unread
        ReadsSlowly   // reads 1 byte every 10 ms up to the sender's end
    };

    LoopbackReceiver(Behaviour behaviour, int processor) : m_behaviour(behaviour)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 16) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, processor] {
            if (processor >= 0) {
                cpu_set_t set;
                CPU_ZERO(&set);
                CPU_SET(processor, &set);
                pthread_setaffinity_np(pthread_self(), sizeof set, &set);
            }
            serve();
        });
    }

    ~LoopbackReceiver()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (int held : m_held)
            ::close(held);
        if (m_listener >= 0)
            ::close(m_listener);
    }

    LoopbackReceiver(const LoopbackReceiver&) = delete;
    LoopbackReceiver& operator=(const LoopbackReceiver&) = delete;

    // 0 when the receiver could not listen.
    int port() const { return m_port; }
    std::size_t connections() const { return m_connections; }
    std::size_t bytesRead() const { return m_bytes; }

private:
    // Waits at most 50 ms for the descriptor to be readable.
    static bool readable(int descriptor)
    {
        pollfd p{descriptor, POLLIN, 0};
        return ::poll(&p, 1, 50) > 0;
    }

    void serve()
    {
        while (!m_stop) {
            if (!readable(m_listener))
                continue;
            const int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            ++m_connections;
            switch (m_behaviour) {
            case Behaviour::NeverReads:
                m_held.push_back(connection);
                break;
            case Behaviour::Resets: {
                const linger reset{1, 0};
                ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                ::close(connection);
                break;
            }
            case Behaviour::ReadsSixteen:
                read(connection, 16, std::chrono::milliseconds(0));
                ::close(connection);
                break;
            case Behaviour::ReadsSlowly:
                read(connection, static_cast<std::size_t>(-1), std::chrono::milliseconds(10));
                ::close(connection);
                break;
            }
        }
    }

    // Reads one byte at a time, up to `most` bytes or the sender's end,
    // pausing between bytes; gives up after 10 s without a byte.
    void read(int connection, std::size_t most, std::chrono::milliseconds pause)
    {
        std::size_t taken = 0;
        auto lastByte = std::chrono::steady_clock::now();
        while (!m_stop && taken < most) {
            if (!readable(connection)) {
                if (std::chrono::steady_clock::now() - lastByte > std::chrono::seconds(10))
                    return;
                continue;
            }
            char byte = 0;
            if (::recv(connection, &byte, 1, 0) != 1)
                return;
            ++taken;
            ++m_bytes;
            lastByte = std::chrono::steady_clock::now();
            if (pause.count() > 0)
                std::this_thread::sleep_for(pause);
        }
    }

    Behaviour m_behaviour;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_connections{0};
    std::atomic<std::size_t> m_bytes{0};
    std::vector<int> m_held; // the never-read connections, closed at the end
    std::thread m_thread;
};
