#pragma once

#include "vyrAbstractProcessMessageSender.h"

#include <string>
#include <utility>

class SocketProcessMessageSenderPrivate : public vyrAbstractProcessMessageSenderPrivate
{
public:
    SocketProcessMessageSenderPrivate() = default;
    explicit SocketProcessMessageSenderPrivate(const vyrAbstractProcessPrivate& base)
        : vyrAbstractProcessMessageSenderPrivate(base)
    {
    }
    ~SocketProcessMessageSenderPrivate() override = default;

    std::string serverAddress; // host name or numeric address of the receiver
    std::string serverPort;    // decimal port number or service name
};

// Sends each text message to a TCP receiver, one connection per message,
// with the TcpClient: the exact bytes, no terminator, no reply expected.
//
// The receiver is named by a label/value parameter file with two pairs,
// "serverAddress:" host and "serverPort:" port. A wrong label ends the
// program with exit status 1, as for every label/value file.
class SocketProcessMessageSender : public vyrAbstractProcessMessageSender
{
    Q_OBJECT
public:
    SocketProcessMessageSender();
    // Takes the stamp and parameters, not the receiver.
    SocketProcessMessageSender(const SocketProcessMessageSender& other);
    ~SocketProcessMessageSender() override;

    // The family's copy, then a warning when the other is of another type;
    // the receiver is not copied.
    SocketProcessMessageSender& operator=(const SocketProcessMessageSender& other);

    // Registers the process type with the process factory.
    static bool registered();

    QString identifier() const override;

    // Reads the receiver's host and port; false, with the receiver left as
    // it was, when the file cannot be opened or a value is missing.
    bool setParameterFile(std::string path) override;
    // Sends `msg` and tells whether it was delivered whole; a failure is
    // printed on standard error as "Communication Exception: " and the reason.
    bool sendMsg(std::string msg) override;

private:
    SocketProcessMessageSenderPrivate* d_func() { return static_cast<SocketProcessMessageSenderPrivate*>(d_ptr); }
};

mroAbstractProcess* createSocketProcessMessageSender();
