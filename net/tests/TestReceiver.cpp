#include "TestReceiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

int listenOnLoopback(int backlog, int* port, int receiveBuffer = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("socket");
    // Set before listening, so that accepted connections inherit it.
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("listen");
    }
    *port = ntohs(addr.sin_port);
    return fd;
}

} // namespace

TestReceiver::TestReceiver(int connections, Mode mode) : m_connections(connections), m_mode(mode)
{
    m_listen = listenOnLoopback(16, &m_port, mode == Mode::Gated ? 16 * 1024 : 0);
    m_thread = std::thread([this] { serve(); });
}

TestReceiver::~TestReceiver()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : m_held)
        ::close(fd);
    ::close(m_listen);
}

void TestReceiver::release()
{
    m_released = true;
}

std::size_t TestReceiver::served()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages.size();
}

namespace {

// Every byte until the peer ends its side or resets the connection.
std::string readToEnd(int fd, size_t chunk = 65536, int pauseMs = 0)
{
    std::string bytes;
    std::vector<char> buffer(chunk);
    for (;;) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            return bytes;
        bytes.append(buffer.data(), static_cast<size_t>(n));
        if (pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
}

} // namespace

void TestReceiver::serve()
{
    int served = 0;
    while (served < m_connections && !m_stop) {
        pollfd pfd{m_listen, POLLIN, 0};
        if (::poll(&pfd, 1, 50) <= 0)
            continue;
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        std::string bytes;
        if (m_mode == Mode::NeverRead) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held.push_back(fd);
            m_messages.push_back(bytes);
            ++served;
            continue;
        }
        if (m_mode == Mode::CloseAfterFirstBytes) {
            char buffer[1000];
            size_t got = 0;
            while (got < sizeof buffer) {
                const ssize_t n = ::recv(fd, buffer + got, sizeof buffer - got, 0);
                if (n <= 0)
                    break;
                got += static_cast<size_t>(n);
            }
            bytes.assign(buffer, got);
        } else if (m_mode == Mode::ResetAfterFirstBytes) {
            char buffer[1024];
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n > 0)
                bytes.assign(buffer, static_cast<size_t>(n));
            linger lin{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &lin, sizeof(lin));
        } else if (m_mode == Mode::ResetAtOnce) {
            linger lin{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &lin, sizeof(lin));
        } else if (m_mode == Mode::ReadKeepOpen) {
            bytes = readToEnd(fd);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held.push_back(fd);
            m_messages.push_back(bytes);
            ++served;
            continue;
        } else if (m_mode == Mode::ReadSlowly) {
            bytes = readToEnd(fd, 16 * 1024, 30);
        } else if (m_mode == Mode::Gated) {
            while (!m_released && !m_stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            bytes = readToEnd(fd);
        } else {
            bytes = readToEnd(fd);
        }
        ::close(fd);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back(bytes);
        ++served;
    }
}

std::vector<std::string> TestReceiver::messages()
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (static_cast<int>(m_messages.size()) >= m_connections ||
                std::chrono::steady_clock::now() > until)
                return m_messages;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string closedPort()
{
    int port = 0;
    const int fd = listenOnLoopback(1, &port);
    ::close(fd);
    return std::to_string(port);
}

UnansweringReceiver::UnansweringReceiver()
{
    // With a backlog of 0 the queue holds one connection; the filler takes
    // it, and the kernel drops the SYN of every later attempt.
    m_listen = listenOnLoopback(0, &m_port);
    m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(m_port));
    if (::connect(m_filler, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0)
        throw std::runtime_error("filler connect");
}

UnansweringReceiver::~UnansweringReceiver()
{
    ::close(m_filler);
    ::close(m_listen);
}
