#pragma once

#include <cstddef>
#include <memory>
#include <string>

// Sends one text message to a TCP receiver over a connection of its own.
//
// Calling order: construct with host and port, init(), setMessage(text),
// runClient(), destroy. Everything runs and blocks on the calling thread:
// init() resolves the receiver; runClient() waits 0.1 s, connects, writes
// the message's bytes unchanged (no header, no terminator), waits until the
// receiver has acknowledged every byte, ends the connection and closes it.
// It never waits for the receiver to close its side: a receiver that reads
// and keeps its end open has the message. runClient() returns normally only
// when every byte was acknowledged.
//
// Failures are thrown as std::exception (boost::system::system_error): the
// resolution from init() ("resolve: ..."), the connection, the write, the
// acknowledgement and the close from runClient() ("connect: ...",
// "write: ...", "delivery: ...", "close: ..."). Each connection attempt is
// given ConnectTimeoutMs; the write and the acknowledgement fail when the
// receiver takes nothing more for StallTimeoutMs, so a slow receiver that
// keeps taking bytes gets the whole message while one that stops holds the
// caller for seconds, not for ever. A failed transfer resets the connection,
// so the receiver can never get more of that message than
// acknowledgedBytes() says. A receiver that has gone away makes the write
// fail; it never ends the process by a signal.
class TcpClient
{
public:
    // Time given to each connection attempt, in milliseconds.
    static constexpr int ConnectTimeoutMs = 2000;
    // Time the receiver may take without acknowledging any more of the
    // message, in milliseconds.
    static constexpr int StallTimeoutMs = 3000;
    // Wait between the resolution and the connection, in microseconds.
    static constexpr long SendDelayUs = 100000;

    // host: a host name or a numeric IPv4/IPv6 address; port: a decimal port
    // number or a service name. Nothing is resolved or connected here.
    TcpClient(std::string host, std::string port);
    ~TcpClient();

    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Resolves host and port (IPv4 and IPv6, TCP, configured address families
    // only) and prepares the socket; the message becomes "Empty Msg".
    void init();
    // Replaces the text to send.
    void setMessage(std::string message);
    // Replaces StallTimeoutMs for this client.
    void setStallTimeout(int milliseconds);
    // Sends the message; prints "connecting " before the connection and
    // "sending message" before the write on standard output.
    void runClient();
    // How many leading bytes of the message the receiver acknowledged in the
    // last runClient(): the whole message when it returned normally, 0 when
    // it never connected.
    std::size_t acknowledgedBytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
