/*
 * Runs scripted TCP peers on the loopback interface. The constructor starts one thread that
 * accepts connections one after another, treats each as the mode demands, and then adds the bytes
 * it read to a list guarded by a mutex. The test's thread collects that list by polling in
 * messages(). Two atomic flags steer the serving thread: one ends its waits when the receiver is
 * destroyed, the other opens the gate of a Gated receiver.
 */
#include "TestReceiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

// Binding to port 0 makes the kernel choose a free port, which getsockname() then reads back for
// the caller in host byte order. The caller owns the returned descriptor; a failure throws.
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

TestReceiver::TestReceiver(int connections, Mode mode) : TestReceiver(connections, mode, Options())
{
}

TestReceiver::TestReceiver(int connections, Mode mode, const Options& options)
    : m_connections(connections), m_mode(mode), m_options(options)
{
    // Listening starts before the thread does, so port() is valid and clients can connect as soon
    // as the constructor returns. The 16 KiB buffer makes a Gated receiver fill up early, so that
    // a large message stalls.
    m_listen = listenOnLoopback(16, &m_port, mode == Mode::Gated ? 16 * 1024 : 0);
    m_thread = std::thread([this] {
        if (m_options.processor >= 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(m_options.processor, &set);
            pthread_setaffinity_np(pthread_self(), sizeof set, &set);
        }
        serve();
    });
}

TestReceiver::~TestReceiver()
{
    // The flag must be set before the join, or serve() might wait for ever. Descriptors are closed
    // only after the join, because the thread uses them until it ends.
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

// Waits at most 50 ms for the descriptor to be readable.
bool TestReceiver::readable(int fd)
{
    pollfd pfd{fd, POLLIN, 0};
    // poll() also returns a positive count for a hang-up or an error, so the recv() that follows
    // gets to report it.
    return ::poll(&pfd, 1, 50) > 0;
}

// Every byte until the peer ends its side or resets the connection (or the
// receiver is destroyed), `chunk` bytes at a time with `pause` after each.
std::string TestReceiver::readToEnd(int fd, std::size_t chunk, std::chrono::milliseconds pause)
{
    std::string bytes;
    std::vector<char> buffer(std::max<std::size_t>(chunk, 1));
    while (!m_stop) {
        if (!readable(fd))
            continue;
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        // 0 is an orderly end and a negative result an error such as a reset; either way the bytes
        // read so far are kept.
        if (n <= 0)
            break;
        bytes.append(buffer.data(), static_cast<std::size_t>(n));
        m_bytes += static_cast<std::size_t>(n);
        if (pause.count() > 0)
            std::this_thread::sleep_for(pause);
    }
    return bytes;
}

// The first `most` bytes at most, or fewer when the peer ends first.
std::string TestReceiver::readAtMost(int fd, std::size_t most)
{
    std::string bytes;
    std::vector<char> buffer(std::max<std::size_t>(most, 1));
    while (!m_stop && bytes.size() < most) {
        if (!readable(fd))
            continue;
        // Asking only for the remainder keeps the total within the limit: with a limit of 1000 and
        // 600 bytes read, at most 400 are requested. Anything beyond stays unread in the kernel.
        const ssize_t n = ::recv(fd, buffer.data(), most - bytes.size(), 0);
        if (n <= 0)
            break;
        bytes.append(buffer.data(), static_cast<std::size_t>(n));
        m_bytes += static_cast<std::size_t>(n);
    }
    return bytes;
}

// What one read gives once the connection has something (at most `most`).
std::string TestReceiver::readFirst(int fd, std::size_t most)
{
    while (!m_stop && !readable(fd)) {
    }
    std::vector<char> buffer(std::max<std::size_t>(most, 1));
    // The wait above also ends when the receiver is being destroyed; recv() is then skipped, since
    // it could block on a silent connection.
    const ssize_t n = m_stop ? 0 : ::recv(fd, buffer.data(), buffer.size(), 0);
    if (n <= 0)
        return {};
    m_bytes += static_cast<std::size_t>(n);
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

void TestReceiver::serve()
{
    constexpr std::size_t wholeChunk = 65536;
    const std::chrono::milliseconds noPause(0);
    int served = 0;
    while (served < m_connections && !m_stop) {
        if (!readable(m_listen))
            continue;
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        ++m_accepted;
        std::string bytes;
        bool hold = false; // kept open until the receiver is destroyed
        switch (m_mode) {
        case Mode::NeverRead:
            hold = true;
            break;
        case Mode::CloseAfterFirstBytes:
            bytes = readAtMost(fd, m_options.firstBytes);
            break;
        case Mode::ResetAfterFirstBytes:
        case Mode::ResetAtOnce: {
            if (m_mode == Mode::ResetAfterFirstBytes)
                bytes = readFirst(fd, 1024);
            // Lingering switched on with a time of zero makes the close() below send a reset
            // instead of an orderly end.
            const linger reset{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            break;
        }
        case Mode::ReadKeepOpen:
            bytes = readToEnd(fd, wholeChunk, noPause);
            hold = true;
            break;
        case Mode::ReadSlowly:
            bytes = readToEnd(fd, m_options.chunk, m_options.pause);
            break;
        case Mode::Gated:
            // While this waits, the kernel still accepts and acknowledges bytes until the receive
            // buffer is full.
            while (!m_released && !m_stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            bytes = readToEnd(fd, wholeChunk, noPause);
            break;
        case Mode::ReadAll:
            bytes = readToEnd(fd, wholeChunk, noPause);
            break;
        }
        // The entry is added only after the connection has been closed or put on hold, so whoever
        // sees it in messages() knows that this step is done.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (hold)
            m_held.push_back(fd);
        else
            ::close(fd);
        m_messages.push_back(bytes);
        ++served;
    }
}

std::vector<std::string> TestReceiver::messages()
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        {
            // The lock covers only the check and the copy and is dropped before the sleep, so that
            // serve() can add entries. After 10 seconds the list is returned as it is, possibly
            // with fewer entries than expected.
            std::lock_guard<std::mutex> lock(m_mutex);
            if (static_cast<int>(m_messages.size()) >= m_connections ||
                std::chrono::steady_clock::now() > until)
                return m_messages;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Takes a port that the kernel has just found free and gives it up again, so connecting to it is
// refused as long as nobody else binds it.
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
    // connect() returns once the handshake is complete, so the filler already has its place when
    // the constructor ends.
    if (::connect(m_filler, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0)
        throw std::runtime_error("filler connect");
}

UnansweringReceiver::~UnansweringReceiver()
{
    ::close(m_filler);
    ::close(m_listen);
}
