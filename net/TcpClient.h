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
// receiver has acknowledged every byte, ends its side of the connection,
// waits for the receiver to end or reset it (at most CloseGraceMs) and
// closes it.
//
// What "delivered" means here. TCP tells the sender only that the
// receiver's system took bytes into the connection's buffer (the
// acknowledgement), not that the receiving program read them: a program
// that reads 16 bytes and closes, or accepts and resets, has every byte
// acknowledged by its system all the same. Such a program closes its end
// with bytes unread, and its system then resets the connection. So
// runClient() returns normally (the message is delivered) only when every
// byte was acknowledged and the receiver then either ended the connection
// in order, after reading to the end, or kept it open past CloseGraceMs
// without resetting it. A receiver that keeps the connection open and never
// reads a short message is thus counted as having it: nothing that TCP
// reports tells it apart from a slow reader.
//
// Failures are thrown as std::exception (boost::system::system_error): the
// resolution from init() ("resolve: ..."), the connection, the write, the
// acknowledgement and the close from runClient() ("connect: ...",
// "write: ...", "delivery: ...", "close: ..."); a reset after the whole
// message was acknowledged is a "delivery: " failure. Each connection
// attempt is given ConnectTimeoutMs; the write and the acknowledgement fail
// when the receiver takes nothing more for StallTimeoutMs, so a slow
// receiver that keeps taking bytes gets the whole message while one that
// stops holds the caller for seconds, not for ever. A transfer that fails
// because the receiver stopped taking bytes resets the connection, so the
// receiver can never get more of that message than acknowledgedBytes()
// says; after a reset by the receiver, acknowledgedBytes() is 0, since no
// one can tell how much of it the receiving program read. A receiver that
// has gone away makes the write fail; it never ends the process by a
// signal.
class TcpClient
{
public:
    // Time given to each connection attempt, in milliseconds.
    static constexpr int ConnectTimeoutMs = 2000;
    // Time the receiver may take without acknowledging any more of the
    // message, in milliseconds.
    static constexpr int StallTimeoutMs = 3000;
    // Time the receiver is given, once it has acknowledged every byte, to
    // end the connection in order or to reset it, in milliseconds.
    static constexpr int CloseGraceMs = 500;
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
    // Replaces CloseGraceMs for this client.
    void setCloseGrace(int milliseconds);
    // Sends the message; prints "connecting " before the connection and
    // "sending message" before the write on standard output.
    void runClient();
    // How many leading bytes of the message the receiver acknowledged in the
    // last runClient(): the whole message when it returned normally, 0 when
    // it never connected or the receiver reset the connection.
    std::size_t acknowledgedBytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
