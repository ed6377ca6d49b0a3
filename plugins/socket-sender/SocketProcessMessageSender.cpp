/*
 * Sends text messages to a TCP server whose address and port come from a parameter file.
 * setParameterFile() reads and checks both values and stores them in the private object; sendMsg()
 * then builds a new TcpClient from the stored pair for each message. Failures are printed to the
 * console and returned as false, so callers have to look at the results. The class is offered to
 * the process factory under its own type name.
 */
#include "SocketProcessMessageSender.h"

#include "mroAbstractProcessFactory.h"
#include "ReadLabel.h"
#include "TcpClient.h"
#include "vyrLog.h"

#include <exception>
#include <fstream>
#include <iostream>

mroAbstractProcess* createSocketProcessMessageSender()
{
    return new SocketProcessMessageSender;
}

SocketProcessMessageSender::SocketProcessMessageSender()
    : vyrAbstractProcessMessageSender(new SocketProcessMessageSenderPrivate)
{
}

SocketProcessMessageSender::SocketProcessMessageSender(const SocketProcessMessageSender& other)
    : vyrAbstractProcessMessageSender(
          new SocketProcessMessageSenderPrivate(*static_cast<const vyrAbstractProcessPrivate*>(other.d_ptr)))
{
}

SocketProcessMessageSender::~SocketProcessMessageSender() = default;

SocketProcessMessageSender& SocketProcessMessageSender::operator=(const SocketProcessMessageSender& other)
{
    if (&other == this)
        return *this;
    vyrAbstractProcessMessageSender::copy(other);
    if (other.identifier() != identifier()) {
        VYR_LOG(17) << "Copy can't be done at the vyrAbstractProcessAcquisitor level.";
    }
    return *this;
}

bool SocketProcessMessageSender::registered()
{
    return mroAbstractProcessFactory::instance()->registerProcessType(
        QStringLiteral("SocketProcessMessageSender"), createSocketProcessMessageSender, QStringLiteral("vyrAbstractProcessMessageSender"));
}

QString SocketProcessMessageSender::identifier() const
{
    return QStringLiteral("SocketProcessMessageSender");
}

namespace {

// A port word is a service name or a decimal number; a number (with or
// without a sign) must lie in 1 ... 65535.
bool validPort(const std::string& word)
{
    // Index of the first character that is not a sign. Words such as "http" or "80a" hold
    // something other than digits after it and count as service names, while "+80" is recognised
    // as a number and refused for its sign.
    const std::size_t digits = word.find_first_not_of("+-");
    if (digits == std::string::npos || word.find_first_not_of("0123456789", digits) != std::string::npos ||
        digits == word.size())
        return true; // a service name
    if (digits > 0)
        return false;
    // Leading zeros do not count: "00080" is checked as 80, and "000" has no significant digit and
    // is refused. The limit of five digits keeps std::stol from throwing on a long number, since
    // the largest value it can meet is 99999.
    const std::size_t significant = word.find_first_not_of('0');
    if (significant == std::string::npos || word.size() - significant > 5)
        return false;
    const long value = std::stol(word.substr(significant));
    return value >= 1 && value <= 65535;
}

} // namespace

bool SocketProcessMessageSender::setParameterFile(std::string path)
{
    std::cout << std::endl << "Loading message sender parameters : " << path << std::endl;
    std::ifstream in(path);
    bool loaded = false;
    if (in.is_open()) {
        std::string address;
        std::string port;
        ReadLabel(in, "serverAddress:");
        in >> address;
        std::cout << "serverAddress ---> " << address << std::endl;
        ReadLabel(in, "serverPort:");
        in >> port;
        std::cout << "serverPort ---> " << port << std::endl;
        // This test has to come before validPort(), which would accept the empty word of a failed
        // read as a service name.
        if (in.fail()) {
            // The port label was the file's last word.
            std::cout << "Missing value in parameter file for message sender!" << std::endl << "NOT SENDING MESSAGES!";
        } else if (!validPort(port)) {
            // The resolver would keep only the low 16 bits of the number.
            std::cout << "serverPort: " << port << " is not a port number from 1 to 65535!" << std::endl
                      << "NOT SENDING MESSAGES!";
        } else {
            // Both values are stored together and only after the checks, so a failed load leaves
            // an earlier address and port in use.
            d_func()->serverAddress = address;
            d_func()->serverPort = port;
            loaded = true;
            std::cout << "Ready to send messages!";
        }
    } else {
        std::cout << "Could not open parameter file for message sender!" << std::endl << "NOT SENDING MESSAGES!";
    }
    std::cout << std::endl << std::endl;
    return loaded;
}

bool SocketProcessMessageSender::sendMsg(std::string msg)
{
    std::cout << "Sending message" << std::endl;
    try {
        // The client is local to the try block and is therefore destroyed on success and on an
        // exception alike. Errors derived from std::exception become a false result; anything else
        // thrown passes on to the caller.
        TcpClient client(d_func()->serverAddress, d_func()->serverPort);
        client.init();
        client.setMessage(msg);
        client.runClient();
        return true;
    } catch (const std::exception& e) {
        std::cerr << "Communication Exception: " << e.what() << std::endl;
        return false;
    }
}
