#include "TcpClient.h"
#include "TestReceiver.h"

#include <gtest/gtest.h>

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// Sends `message` (or, when null, nothing set after init) to 127.0.0.1:port
// and returns what the client printed on standard output.
std::string send(const std::string& port, const std::string* message)
{
    testing::internal::CaptureStdout();
    try {
        TcpClient client("127.0.0.1", port);
        client.init();
        if (message)
            client.setMessage(*message);
        client.runClient();
    } catch (...) {
        testing::internal::GetCapturedStdout();
        throw;
    }
    return testing::internal::GetCapturedStdout();
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

TEST(TcpClient, ReceiverGetsExactlyTheMessageOnOneConnection)
{
    std::string large(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 131 % 251);
    const struct
    {
        const char* what;
        std::string message;
    } cases[] = {
        {"event line", "FALL_DETECTED 2026-12-14 08:30:00.123 actor 3"},
        {"line breaks and NUL are plain bytes", std::string("a\nb\0c\r\n", 7)},
        {"empty message", ""},
        {"several megabytes", large},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestReceiver receiver;
        const std::string printed = send(receiver.port(), &c.message);
        // The receiver's read ends only when the client has closed the connection.
        const std::vector<std::string> received = receiver.messages();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_TRUE(received[0] == c.message) << "received " << received[0].size() << " bytes";
        EXPECT_EQ(printed, "connecting \nsending message\n");
    }
}

TEST(TcpClient, WithoutSetMessageSendsEmptyMsg)
{
    TestReceiver receiver;
    send(receiver.port(), nullptr);
    EXPECT_EQ(receiver.messages(), std::vector<std::string>{"Empty Msg"});
}

TEST(TcpClient, FailuresAreThrownWithTheirStep)
{
    // Nothing listens: the connection is refused.
    {
        testing::internal::CaptureStdout();
        TcpClient client("127.0.0.1", closedPort());
        client.init();
        client.setMessage("lost");
        try {
            client.runClient();
            ADD_FAILURE() << "refused connection not reported";
        } catch (const std::exception& e) {
            EXPECT_TRUE(startsWith(e.what(), "connect")) << e.what();
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "connecting \n");
    }
    // A port that does not resolve: init() throws and nothing is printed.
    {
        testing::internal::CaptureStdout();
        TcpClient client("127.0.0.1", "no-such-service-vyr");
        try {
            client.init();
            ADD_FAILURE() << "failed resolution not reported";
        } catch (const std::exception& e) {
            EXPECT_TRUE(startsWith(e.what(), "resolve")) << e.what();
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

TEST(TcpClient, ReceiverThatNeverAnswersEndsInConnectTimeout)
{
    UnansweringReceiver receiver;
    TcpClient client("127.0.0.1", receiver.port());
    client.init();
    client.setMessage("lost");
    testing::internal::CaptureStdout();
    try {
        client.runClient();
        ADD_FAILURE() << "unanswered connection not reported";
    } catch (const boost::system::system_error& e) {
        EXPECT_EQ(e.code().value(), ETIMEDOUT);
        EXPECT_TRUE(startsWith(e.what(), "connect")) << e.what();
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "connecting \n");
}

TEST(TcpClient, ReceiverThatDropsTheConnectionMakesTheWriteFail)
{
    // The receiver resets the connection once the message starts; a message larger
    // than the socket buffers cannot be written whole. The process must not
    // die of SIGPIPE, and the caller must learn of the loss.
    TestReceiver receiver(1, TestReceiver::Mode::ResetAfterFirstBytes);
    const std::string message(32 * 1024 * 1024, 'x');
    testing::internal::CaptureStdout();
    try {
        TcpClient client("127.0.0.1", receiver.port());
        client.init();
        client.setMessage(message);
        client.runClient();
        ADD_FAILURE() << "write error not reported";
    } catch (const std::exception& e) {
        EXPECT_TRUE(startsWith(e.what(), "write")) << e.what();
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(startsWith(printed, "connecting \nsending message\nerror: system:")) << printed;
}

TEST(TcpClient, DeliveredWhenTheReceiverAcknowledgedEveryByteAndDidNotReset)
{
    // runClient() returns normally once the receiver has acknowledged the
    // whole message and then ended the connection in order or kept it open;
    // it throws when the receiver resets (also after acknowledging every
    // byte: it closed with bytes unread), or takes nothing more for the
    // stall time.
    using Mode = TestReceiver::Mode;
    const size_t large = 32 * 1024 * 1024; // more than the socket buffers hold
    const struct
    {
        const char* what;
        Mode mode;
        size_t size;
        std::vector<std::string> steps; // empty: delivered; else the step that may fail
        bool timedOut;
        bool reset = false; // nothing counts as acknowledged
    } cases[] = {
        {"reads everything and closes", Mode::ReadAll, 20000, {}, false},
        {"reads everything and keeps its end open", Mode::ReadKeepOpen, 20000, {}, false},
        {"takes a megabyte slowly, never pausing for the stall time", Mode::ReadSlowly, 1024 * 1024, {}, false},
        {"closes after 1,000 bytes of a shorter message", Mode::CloseAfterFirstBytes, 600, {}, false},
        {"accepts a short message into its buffers and never reads", Mode::NeverRead, 100, {}, false},
        {"closes after 1,000 bytes of 20,000, all in its buffers", Mode::CloseAfterFirstBytes, 20000, {"delivery"},
         false, true},
        {"resets after the first bytes of 20,000", Mode::ResetAfterFirstBytes, 20000, {"write", "delivery"}, false,
         true},
        {"accepts and resets at once", Mode::ResetAtOnce, 20000, {"connect", "write", "delivery"}, false, true},
        {"closes after 1,000 bytes of a large message", Mode::CloseAfterFirstBytes, large, {"write", "delivery"}, false,
         true},
        {"resets after the first bytes of a large message", Mode::ResetAfterFirstBytes, large, {"write", "delivery"},
         false, true},
        {"never reads a large message", Mode::NeverRead, large, {"write", "delivery"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestReceiver receiver(1, c.mode);
        const std::string message(c.size, 'm');
        std::string failure;
        boost::system::error_code code;
        testing::internal::CaptureStdout();
        TcpClient client("127.0.0.1", receiver.port());
        try {
            client.init();
            client.setMessage(message);
            client.setStallTimeout(500);
            client.runClient();
        } catch (const boost::system::system_error& e) {
            failure = e.what();
            code = e.code();
        }
        const std::string printed = testing::internal::GetCapturedStdout();
        // A reset may come before the connection is seen as made.
        EXPECT_TRUE(startsWith(printed, startsWith(failure, "connect:") ? "connecting \n"
                                                                         : "connecting \nsending message\n"))
            << printed;
        if (c.steps.empty()) {
            EXPECT_EQ(failure, "");
            EXPECT_EQ(client.acknowledgedBytes(), message.size());
            if (c.mode == Mode::NeverRead)
                continue;
            const std::vector<std::string> received = receiver.messages();
            ASSERT_EQ(received.size(), 1u);
            EXPECT_TRUE(received[0] == message) << received[0].size() << " bytes received";
            continue;
        }
        bool expected = false;
        for (const std::string& step : c.steps)
            expected = expected || startsWith(failure, step + ":");
        EXPECT_TRUE(expected) << "thrown: '" << failure << "'";
        EXPECT_LT(client.acknowledgedBytes(), message.size());
        if (c.reset) {
            EXPECT_EQ(client.acknowledgedBytes(), 0u);
        }
        if (c.timedOut) {
            EXPECT_EQ(code, boost::asio::error::timed_out) << failure;
        }
    }
}

TEST(TcpClient, FailedTransferGivesTheReceiverOnlyTheAcknowledgedBytes)
{
    // A receiver that stops reading: the client gives up after the stall
    // time and resets the connection, so what the receiver reads later is
    // exactly the part the client counts as acknowledged, never more.
    TestReceiver receiver(1, TestReceiver::Mode::Gated);
    std::string message(4 * 1024 * 1024, '\0');
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<char>(i * 7 % 253);
    testing::internal::CaptureStdout();
    TcpClient client("127.0.0.1", receiver.port());
    client.init();
    client.setMessage(message);
    client.setStallTimeout(300);
    EXPECT_THROW(client.runClient(), boost::system::system_error);
    testing::internal::GetCapturedStdout();
    const size_t acknowledged = client.acknowledgedBytes();
    EXPECT_GT(acknowledged, 0u);
    EXPECT_LT(acknowledged, message.size());

    receiver.release();
    const std::vector<std::string> received = receiver.messages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].size(), acknowledged);
    EXPECT_TRUE(received[0] == message.substr(0, acknowledged));
}
