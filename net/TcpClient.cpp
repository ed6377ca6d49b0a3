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

    void temp_sendxml(const std::shared_ptr<boost::asio::deadline_timer>& /*timer*/)
    {
        const std::string msg = message;
        sendxml(msg);
    }

    void sendxml(const std::string& msg);
    // Writes every byte of msg before the deadline.
    boost::system::error_code writeAll(const std::string& msg, std::chrono::steady_clock::time_point deadline);
    // Ends the sending direction and waits until the receiver has closed its
    // side having taken every byte; a reset or the deadline is an error.
    boost::system::error_code awaitReceiverEnd(std::chrono::steady_clock::time_point deadline);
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

void TcpClient::Impl::sendxml(const std::string& msg)
{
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

    // The write and the receiver's confirmation share one deadline, so a
    // receiver that stops reading holds the caller for DeliveryTimeoutMs at
    // most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(DeliveryTimeoutMs);
    const boost::system::error_code writeError = writeAll(msg, deadline);
    if (writeError)
        std::cout << "error: " << writeError.category().name() << ":" << writeError.value() << std::endl;
    boost::system::error_code deliveryError;
    if (!writeError)
        deliveryError = awaitReceiverEnd(deadline);

    boost::system::error_code ignored;
    socket->shutdown(tcp::socket::shutdown_both, ignored);
    socket->close(ec);
    if (ec)
        throw boost::system::system_error(ec, "close");
    // The caller learns that the message did not arrive whole.
    if (writeError)
        throw boost::system::system_error(writeError, "write");
    if (deliveryError)
        throw boost::system::system_error(deliveryError, "delivery");
}

namespace {

// Milliseconds left until the deadline, at least 0.
int millisecondsLeft(std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on the socket until the deadline: 1 when ready, 0 at the
// deadline, -1 on an error (errno set).
int waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline)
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

} // namespace

boost::system::error_code TcpClient::Impl::writeAll(const std::string& msg,
                                                    std::chrono::steady_clock::time_point deadline)
{
    const int fd = socket->native_handle();
    size_t sent = 0;
    while (sent < msg.size()) {
        // MSG_NOSIGNAL: a receiver that has gone away gives an error here
        // rather than SIGPIPE.
        const ssize_t n = ::send(fd, msg.data() + sent, msg.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return systemError(errno);
        const int ready = waitFor(fd, POLLOUT, deadline);
        if (ready == 0)
            return boost::asio::error::timed_out;
        if (ready < 0)
            return systemError(errno);
    }
    return boost::system::error_code();
}

boost::system::error_code TcpClient::Impl::awaitReceiverEnd(std::chrono::steady_clock::time_point deadline)
{
    const int fd = socket->native_handle();
    // End of the message: the receiver reads to the end of the stream and
    // then closes its side.
    if (::shutdown(fd, SHUT_WR) != 0)
        return systemError(errno);
    char discard[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, discard, sizeof discard, MSG_DONTWAIT);
        if (n == 0)
            break;
        if (n > 0)
            continue; // the receiver is not expected to answer; its bytes are ignored
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return systemError(errno);
        const int ready = waitFor(fd, POLLIN, deadline);
        if (ready == 0)
            return boost::asio::error::timed_out;
        if (ready < 0)
            return systemError(errno);
    }
    // The receiver closed: every byte must have been acknowledged, and no
    // reset have come (a receiver closing on unread bytes resets).
    for (;;) {
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return systemError(errno);
        if (error != 0)
            return systemError(error);
        int unacknowledged = 0;
        if (::ioctl(fd, SIOCOUTQ, &unacknowledged) != 0)
            return systemError(errno);
        if (unacknowledged == 0)
            return boost::system::error_code();
        if (millisecondsLeft(deadline) == 0)
            return boost::asio::error::timed_out;
        ::poll(nullptr, 0, 1);
    }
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
