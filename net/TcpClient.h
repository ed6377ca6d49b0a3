#pragma once

#include <memory>
#include <string>

// Sends one text message to a TCP receiver over a connection of its own.
//
// Calling order: construct with host and port, init(), setMessage(text),
// runClient(), destroy. Everything runs and blocks on the calling thread:
// init() resolves the receiver; runClient() waits 0.1 s, connects, writes
// the message's bytes unchanged (no header, no terminator), ends its sending
// direction, waits for the receiver to close its side, and closes the
// connection. runClient() returns normally only when the message was
// delivered: every byte written and acknowledged, and the receiver closed
// its side without a reset, that is, after reading to the end.
//
// Failures are thrown as std::exception (boost::system::system_error): the
// resolution from init() ("resolve: ..."), the connection, the write, the
// receiver's confirmation and the close from runClient() ("connect: ...",
// "write: ...", "delivery: ...", "close: ..."). Each connection attempt is
// given ConnectTimeoutMs, and the write and the confirmation together
// DeliveryTimeoutMs, so a receiver that does not answer or stops reading
// holds the caller for seconds, not for ever. A receiver that has gone away
// makes the write fail; it never ends the process by a signal.
class TcpClient
{
public:
    // Time given to each connection attempt, in milliseconds.
    static constexpr int ConnectTimeoutMs = 2000;
    // Time given to writing the message and to the receiver's confirmation
    // together, in milliseconds.
    static constexpr int DeliveryTimeoutMs = 3000;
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
    // Sends the message; prints "connecting " before the connection and
    // "sending message" before the write on standard output.
    void runClient();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
