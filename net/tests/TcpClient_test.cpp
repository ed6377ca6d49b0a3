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

TEST(TcpClient, DeliveredOnlyWhenTheReceiverTookTheWholeMessage)
{
    // runClient() returns normally only when the receiver read the message to
    // its end and closed; a receiver that stops early, resets or stops
    // reading makes it throw, after DeliveryTimeoutMs at most.
    using Mode = TestReceiver::Mode;
    const struct
    {
        const char* what;
        Mode mode;
        size_t size;
        std::vector<std::string> steps; // empty: delivered; else the step that may fail
        bool timedOut;
    } cases[] = {
        {"reads everything", Mode::ReadAll, 20000, {}, false},
        {"closes after 1,000 bytes of a shorter message", Mode::CloseAfterFirstBytes, 600, {}, false},
        {"closes after 1,000 of 20,000 bytes", Mode::CloseAfterFirstBytes, 20000, {"write", "delivery"}, false},
        {"resets after reading a short message", Mode::ResetAfterFirstBytes, 100, {"write", "delivery"}, false},
        {"never reads a short message", Mode::NeverRead, 100, {"delivery"}, true},
        // The socket buffers may or may not take all of it.
        {"never reads 4 MB", Mode::NeverRead, 4 * 1024 * 1024, {"write", "delivery"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestReceiver receiver(1, c.mode);
        const std::string message(c.size, 'm');
        std::string failure;
        boost::system::error_code code;
        try {
            EXPECT_EQ(send(receiver.port(), &message), "connecting \nsending message\n");
        } catch (const boost::system::system_error& e) {
            failure = e.what();
            code = e.code();
        }
        if (c.steps.empty()) {
            EXPECT_EQ(failure, "");
            const std::vector<std::string> received = receiver.messages();
            ASSERT_EQ(received.size(), 1u);
            EXPECT_TRUE(received[0] == message) << received[0].size() << " bytes received";
            continue;
        }
        bool expected = false;
        for (const std::string& step : c.steps)
            expected = expected || startsWith(failure, step + ":");
        EXPECT_TRUE(expected) << "thrown: '" << failure << "'";
        if (c.timedOut) {
            EXPECT_EQ(code, boost::asio::error::timed_out) << failure;
        }
    }
}
