#include "TcpClient.h"

#include <boost/asio/deadline_timer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/system/system_error.hpp>

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iostream>
#include <stdexcept>

using boost::asio::ip::tcp;

struct TcpClient::Impl
{
    Impl(std::string h, std::string p) : host(std::move(h)), port(std::move(p)) {}

    std::string host;
    std::string port;
    // Declared first so that it is destroyed last among the Asio objects.
    boost::asio::io_context ioService;
    std::shared_ptr<tcp::socket> socket;
    std::shared_ptr<tcp::resolver> resolver;
    std::shared_ptr<tcp::resolver::query> query;
    tcp::resolver::iterator endpoints;
    std::shared_ptr<boost::asio::deadline_timer> timer;
    std::string message;
    int stallTimeoutMs = StallTimeoutMs;
    int closeGraceMs = CloseGraceMs;
    std::size_t acknowledged = 0;

    void temp_sendxml(const std::shared_ptr<boost::asio::deadline_timer>& /*timer*/)
    {
        const std::string msg = message;
        sendxml(msg);
    }

    void sendxml(const std::string& msg);
    // Writes msg; `sent` counts the bytes handed to the system. Fails when
    // the socket takes nothing for stallTimeoutMs.
    boost::system::error_code writeAll(const std::string& msg, std::size_t& sent);
    // Waits until the receiver has acknowledged every byte written; fails on
    // a reset, or when the acknowledged count stops growing for
    // stallTimeoutMs.
    boost::system::error_code awaitAcknowledgement();
    // After every byte was acknowledged and this side ended: waits, at most
    // closeGraceMs, for the receiver to end the connection in order (it read
    // everything) or to reset it (it closed with bytes unread, or had gone);
    // the reset is the error returned. A receiver that keeps the connection
    // open past the grace gives no error.
    boost::system::error_code awaitClose();
    // The receiver reset the connection or had closed it.
    static bool refusedByReceiver(const boost::system::error_code& error);
    // Leading bytes of the `sent` ones that the receiver acknowledged.
    std::size_t acknowledgedOf(std::size_t sent) const;
    // One connection attempt to `endpoint`, limited to ConnectTimeoutMs.
    void connectWithTimeout(const tcp::endpoint& endpoint, boost::system::error_code& ec);
};

void TcpClient::Impl::connectWithTimeout(const tcp::endpoint& endpoint, boost::system::error_code& ec)
{
    boost::system::error_code ignored;
    socket->close(ignored);
    socket->open(endpoint.protocol(), ec);
    if (ec)
        return;
    // A non-blocking connect waited for with poll(): the system's own
    // connect time-out runs for minutes.
    socket->native_non_blocking(true, ec);
    if (ec)
        return;
    const int fd = socket->native_handle();
    if (::connect(fd, endpoint.data(), static_cast<socklen_t>(endpoint.size())) != 0) {
        if (errno != EINPROGRESS && errno != EINTR) {
            ec.assign(errno, boost::system::system_category());
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ConnectTimeoutMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                ec = boost::asio::error::timed_out;
                return;
            }
            pollfd pfd{fd, POLLOUT, 0};
            const int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
            if (ready > 0)
                break;
            if (ready < 0 && errno != EINTR) {
                ec.assign(errno, boost::system::system_category());
                return;
            }
        }
        int error = 0;
        socklen_t length = sizeof(error);
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        if (error != 0) {
            ec.assign(error, boost::system::system_category());
            return;
        }
    }
    socket->native_non_blocking(false, ec);
}

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, at least 0.
int millisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on the socket until the deadline: 1 when ready, 0 at the
// deadline, -1 on an error (errno set).
int waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        const int left = millisecondsLeft(deadline);
        pollfd pfd{fd, events, 0};
        const int ready = ::poll(&pfd, 1, left);
        if (ready > 0)
            return 1;
        if (ready == 0) {
            if (millisecondsLeft(deadline) == 0)
                return 0;
            continue;
        }
        if (errno != EINTR)
            return -1;
    }
}

boost::system::error_code systemError(int value)
{
    return boost::system::error_code(value, boost::system::system_category());
}

// Bytes written but not yet acknowledged by the receiver, or -1.
int unacknowledgedBytes(int fd)
{
    int queued = 0;
    return ::ioctl(fd, SIOCOUTQ, &queued) == 0 ? queued : -1;
}

// Ends the connection with a reset: what the receiver has not acknowledged
// is discarded, never delivered later.
void abortConnection(int fd)
{
    const linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
}

// Reads what the receiver sent, without waiting: the receiver is not
// expected to answer, and unread bytes would make the close a reset.
void discardReceived(int fd)
{
    char discard[4096];
    for (int reads = 0; reads < 64; ++reads)
        if (::recv(fd, discard, sizeof discard, MSG_DONTWAIT) <= 0)
            return;
}

} // namespace

void TcpClient::Impl::sendxml(const std::string& msg)
{
    acknowledged = 0;
    std::cout << "connecting " << std::endl;

    // The endpoints in the order the resolver gave them; the first that
    // accepts wins, the last failure is the one reported.
    boost::system::error_code ec = boost::asio::error::not_found;
    for (tcp::resolver::iterator it = endpoints; it != tcp::resolver::iterator(); ++it) {
        connectWithTimeout(it->endpoint(), ec);
        if (!ec)
            break;
    }
    if (ec) {
        boost::system::error_code ignored;
        socket->close(ignored);
        throw boost::system::system_error(ec, "connect");
    }

    std::cout << "sending message" << std::endl;

    std::size_t sent = 0;
    const boost::system::error_code writeError = writeAll(msg, sent);
    if (writeError)
        std::cout << "error: " << writeError.category().name() << ":" << writeError.value() << std::endl;
    boost::system::error_code deliveryError;
    if (!writeError)
        deliveryError = awaitAcknowledgement();
    acknowledged = acknowledgedOf(sent);

    const int fd = socket->native_handle();
    boost::system::error_code ignored;
    if (!writeError && !deliveryError) {
        socket->shutdown(tcp::socket::shutdown_send, ignored);
        deliveryError = awaitClose();
    }
    // A receiver that reset the connection dropped what it had not read,
    // and nobody can tell how much that was.
    if (refusedByReceiver(writeError) || refusedByReceiver(deliveryError))
        acknowledged = 0;
    if (writeError || deliveryError) {
        abortConnection(fd);
    } else {
        discardReceived(fd);
        socket->shutdown(tcp::socket::shutdown_both, ignored);
    }
    socket->close(ec);
    if (ec)
        throw boost::system::system_error(ec, "close");
    // The caller learns that the message did not arrive whole.
    if (writeError)
        throw boost::system::system_error(writeError, "write");
    if (deliveryError)
        throw boost::system::system_error(deliveryError, "delivery");
}

boost::system::error_code TcpClient::Impl::writeAll(const std::string& msg, std::size_t& sent)
{
    const int fd = socket->native_handle();
    auto deadline = Clock::now() + std::chrono::milliseconds(stallTimeoutMs);
    while (sent < msg.size()) {
        // MSG_NOSIGNAL: a receiver that has gone away gives an error here
        // rather than SIGPIPE.
        const ssize_t n = ::send(fd, msg.data() + sent, msg.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            deadline = Clock::now() + std::chrono::milliseconds(stallTimeoutMs);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return systemError(errno);
        // Room in the socket comes only as the receiver acknowledges.
        const int ready = waitFor(fd, POLLOUT, deadline);
        if (ready == 0)
            return boost::asio::error::timed_out;
        if (ready < 0)
            return systemError(errno);
    }
    return boost::system::error_code();
}

boost::system::error_code TcpClient::Impl::awaitAcknowledgement()
{
    const int fd = socket->native_handle();
    auto deadline = Clock::now() + std::chrono::milliseconds(stallTimeoutMs);
    int lastQueued = -1;
    int pauseMs = 1;
    for (;;) {
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return systemError(errno);
        if (error != 0)
            return systemError(error); // reset by the receiver
        const int queued = unacknowledgedBytes(fd);
        if (queued < 0)
            return systemError(errno);
        if (queued == 0)
            return boost::system::error_code();
        if (lastQueued < 0 || queued < lastQueued) {
            lastQueued = queued;
            deadline = Clock::now() + std::chrono::milliseconds(stallTimeoutMs);
            pauseMs = 1;
        }
        const int left = millisecondsLeft(deadline);
        if (left == 0)
            return boost::asio::error::timed_out;
        // Acknowledgements raise no event of their own: look again shortly.
        // An error or a hang-up ends the pause at once.
        pollfd pfd{fd, 0, 0};
        if (::poll(&pfd, 1, std::min(pauseMs, left)) > 0)
            ::poll(nullptr, 0, 1);
        pauseMs = std::min(pauseMs * 2, 20);
    }
}

boost::system::error_code TcpClient::Impl::awaitClose()
{
    const int fd = socket->native_handle();
    const auto deadline = Clock::now() + std::chrono::milliseconds(closeGraceMs);
    for (;;) {
        const int ready = waitFor(fd, POLLIN | POLLRDHUP, deadline);
        if (ready == 0)
            return boost::system::error_code(); // still open, nothing refused
        if (ready < 0)
            return systemError(errno);
        char discard[4096];
        const ssize_t n = ::recv(fd, discard, sizeof discard, MSG_DONTWAIT);
        if (n == 0)
            return boost::system::error_code(); // ended in order: it read everything
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return systemError(errno); // reset: it closed with bytes unread
        // Bytes the receiver sent are not expected; they are dropped.
    }
}

bool TcpClient::Impl::refusedByReceiver(const boost::system::error_code& error)
{
    return error == boost::system::errc::connection_reset || error == boost::system::errc::broken_pipe ||
           error == boost::system::errc::connection_aborted;
}

std::size_t TcpClient::Impl::acknowledgedOf(std::size_t sent) const
{
    const int queued = unacknowledgedBytes(socket->native_handle());
    if (queued < 0)
        return 0;
    return sent > static_cast<std::size_t>(queued) ? sent - static_cast<std::size_t>(queued) : 0;
}

TcpClient::TcpClient(std::string host, std::string port) : d(new Impl(std::move(host), std::move(port))) {}

TcpClient::~TcpClient()
{
    if (d->socket && d->socket->is_open()) {
        boost::system::error_code ignored;
        d->socket->close(ignored);
    }
    // The members go in reverse order: timer, socket... and the I/O service last.
}

void TcpClient::init()
{
    d->resolver = std::make_shared<tcp::resolver>(d->ioService);
    d->query = std::make_shared<tcp::resolver::query>(d->host, d->port, tcp::resolver::query::address_configured);
    boost::system::error_code ec;
    d->endpoints = d->resolver->resolve(*d->query, ec);
    if (ec)
        throw boost::system::system_error(ec, "resolve");
    d->socket = std::make_shared<tcp::socket>(d->ioService);
    d->message = "Empty Msg";
}

void TcpClient::setMessage(std::string message)
{
    d->message = std::move(message);
}

void TcpClient::setStallTimeout(int milliseconds)
{
    d->stallTimeoutMs = milliseconds;
}

void TcpClient::setCloseGrace(int milliseconds)
{
    d->closeGraceMs = milliseconds;
}

std::size_t TcpClient::acknowledgedBytes() const
{
    return d->acknowledged;
}

void TcpClient::runClient()
{
    if (!d->socket)
        throw std::logic_error("runClient: the client was not initialised");

    auto timer = std::make_shared<boost::asio::deadline_timer>(d->ioService);
    timer->expires_at(boost::posix_time::microsec_clock::universal_time() +
                      boost::posix_time::microseconds(SendDelayUs));
    d->timer = timer;
    Impl* impl = d.get();
    timer->async_wait([impl, timer](const boost::system::error_code&) { impl->temp_sendxml(timer); });

    d->ioService.restart();
    boost::system::error_code ec;
    d->ioService.run(ec);
    if (ec)
        throw boost::system::system_error(ec);
}
