/*
 * Tests the socket sender as a program would use it: the plug-in is loaded, the sender is created
 * by type name, and only the abstract sender interface is called. Parameter files are written to a
 * temporary directory, and a TestReceiver on the local host plays the other end of the connection.
 * What the sender prints is captured and compared along with its return values, so a change of
 * console wording breaks these tests too.
 */
#include "TestReceiver.h"
#include "mroPlugin.h"
#include "vyrAbstractProcessMessageSender.h"

#include "ConsoleOutput.h"
#include "ProcessPlugins.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <unistd.h>

#include <fstream>
#include <memory>
#include <type_traits>

namespace {

const QString Type = QStringLiteral("SocketProcessMessageSender");

mroPlugin* plugin()
{
    return vyrTest::loadPlugin(QStringLiteral(VYR_PLUGIN_FILE));
}

// Loads the plug-in before asking for the type and gives null when loading fails; each test
// therefore asserts a non-null sender before it uses one.
std::unique_ptr<vyrAbstractProcessMessageSender> newSender()
{
    return plugin() ? vyrTest::createProcess<vyrAbstractProcessMessageSender>(Type) : nullptr;
}

std::string writeFile(const QTemporaryDir& dir, const char* name, const std::string& content)
{
    const std::string path = dir.filePath(name).toStdString();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the path is handed out. An existing file of that name is overwritten, so loops
    // can reuse "sender.txt".
    std::ofstream(path) << content;
    return path;
}

using Printed = vyrTest::ConsoleOutput;

bool startsWith(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix compares unequal instead of throwing: "conn" does not start
    // with "connect".
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

TEST(SocketSenderPlugin, RegistersItsProcessType)
{
    // Fatal on purpose, because the next lines dereference the pointer.
    ASSERT_NE(plugin(), nullptr);
    EXPECT_EQ(plugin()->name(), QStringLiteral("SocketProcessMessageSenderPlugin"));
    EXPECT_EQ(plugin()->types(), QStringList{Type});
    EXPECT_EQ(mroAbstractProcessFactory::instance()->family(Type),
              QStringLiteral("vyrAbstractProcessMessageSender"));
    auto sender = newSender();
    ASSERT_NE(sender, nullptr);
    EXPECT_EQ(sender->identifier(), Type);
}

TEST(SocketSender, ParameterFileNamesTheReceiver)
{
    QTemporaryDir dir;
    auto sender = newSender();
    ASSERT_NE(sender, nullptr);

    const std::string good = writeFile(dir, "sender.txt", "serverAddress: 127.0.0.1\nserverPort: 5123\n");
    bool loaded = false;
    Printed p = Printed::of([&] { loaded = sender->setParameterFile(good); });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(p.out, "\nLoading message sender parameters : " + good +
                         "\nserverAddress ---> 127.0.0.1\nserverPort ---> 5123\nReady to send messages!\n\n");

    // `loaded` is still true from the good file, so a false below can only come from this call.
    const std::string missing = dir.filePath("none.txt").toStdString();
    p = Printed::of([&] { loaded = sender->setParameterFile(missing); });
    EXPECT_FALSE(loaded);
    EXPECT_EQ(p.out, "\nLoading message sender parameters : " + missing +
                         "\nCould not open parameter file for message sender!\nNOT SENDING MESSAGES!\n\n");

    // A port label without its value is not taken for a receiver.
    const std::string noPort = writeFile(dir, "noport.txt", "serverAddress: 10.0.0.1\nserverPort:\n");
    // Both values are echoed before they are checked, which is why the expected text has an empty
    // "serverPort ---> " line ahead of the refusal.
    p = Printed::of([&] { loaded = sender->setParameterFile(noPort); });
    EXPECT_FALSE(loaded);
    EXPECT_EQ(p.out, "\nLoading message sender parameters : " + noPort +
                         "\nserverAddress ---> 10.0.0.1\nserverPort ---> \nMissing value in parameter file for "
                         "message sender!\nNOT SENDING MESSAGES!\n\n");

    // The file shipped with the plug-in reads.
    p = Printed::of([&] { loaded = sender->setParameterFile(VYR_SENDER_PARAMETERS); });
    EXPECT_TRUE(loaded) << p.out;
}

TEST(SocketSender, PortNumbersOutsideTheirRangeAreRefusedByName)
{
    QTemporaryDir dir;
    auto sender = newSender();
    ASSERT_NE(sender, nullptr);
    // The value decides, not the number of digits: "000080" is 80 and is taken, while the long row
    // of zeros ends in 123456, above 65535, and is refused. "http" passes as a service name, but a
    // sign in front of digits makes neither a number nor a name.
    const struct {
        const char* port;
        bool taken;
    } cases[] = {
        {"1", true},          {"65535", true},     {"000080", true}, {"http", true},
        {"0", false},         {"65536", false},    {"99999999", false}, {"-1", false},
        {"+80", false},       {"000000000000000000000123456", false},
    };
    for (const auto& c : cases) {
        const std::string file =
            writeFile(dir, "sender.txt", std::string("serverAddress: 127.0.0.1\nserverPort: ") + c.port + "\n");
        // Starts as the wrong answer, so the check below passes only on the result the call
        // stored.
        bool loaded = !c.taken;
        const Printed p = Printed::of([&] { loaded = sender->setParameterFile(file); });
        EXPECT_EQ(loaded, c.taken) << c.port;
        const std::string refusal = std::string("serverPort: ") + c.port +
                                    " is not a port number from 1 to 65535!\nNOT SENDING MESSAGES!";
        // Tests both directions: a refused port must be named in the message, and an accepted one
        // must not bring the message up.
        EXPECT_EQ(p.out.find(refusal) != std::string::npos, !c.taken) << p.out;
    }
}

TEST(SocketSender, MessagesReachTheReceiverOneConnectionEach)
{
    QTemporaryDir dir;
    TestReceiver receiver(2);
    auto sender = newSender();
    ASSERT_NE(sender, nullptr);
    // The first file differs from the second in address and port, so the messages can arrive only
    // if both values were replaced.
    Printed::of([&] {
        sender->setParameterFile(writeFile(dir, "old.txt", "serverAddress: 127.0.0.2\nserverPort: " + closedPort()));
        // A second readable file replaces both values.
        sender->setParameterFile(
            writeFile(dir, "sender.txt", "serverAddress: 127.0.0.1\nserverPort: " + receiver.port() + "\n"));
        // A missing file afterwards keeps the receiver.
        sender->setParameterFile(dir.filePath("none.txt").toStdString());
    });

    bool first = false, second = false;
    const Printed p = Printed::of([&] {
        first = sender->sendMsg("URGENT FALL actor 2");
        // The length is given because the text holds a zero byte: 4 letters, newline, zero and 3
        // letters make 9. Without it the string would end after the newline, and the test would
        // miss a sender that stops at a zero byte.
        second = sender->sendMsg(std::string("line\n\0end", 9));
    });
    EXPECT_EQ(receiver.messages(), (std::vector<std::string>{"URGENT FALL actor 2", std::string("line\n\0end", 9)}));
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    // The whole sequence appears twice, "connecting" included, since the second message does not
    // reuse the first connection.
    EXPECT_EQ(p.out, "Sending message\nconnecting \nsending message\nSending message\nconnecting \nsending message\n");
    EXPECT_EQ(p.err, "");
}

TEST(SocketSender, FailedSendIsPrintedAndReturns)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* what;
        std::string parameters; // empty: no parameter file read
        const char* out;
        const char* err;
    };
    // The standard output shows how far each send came: a refused connection has printed
    // "connecting", while a receiver that cannot be resolved fails before that line.
    const Case cases[] = {
        {"nothing listens", "serverAddress: 127.0.0.1\nserverPort: " + closedPort() + "\n",
         "Sending message\nconnecting \n", "Communication Exception: connect"},
        {"no parameter file read", "", "Sending message\n", "Communication Exception: resolve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sender = newSender();
        ASSERT_NE(sender, nullptr);
        if (!c.parameters.empty())
            Printed::of([&] { sender->setParameterFile(writeFile(dir, "sender.txt", c.parameters)); });
        bool delivered = true;
        const Printed p = Printed::of([&] { delivered = sender->sendMsg("lost"); });
        EXPECT_EQ(p.out, c.out);
        // Only the beginning is compared; it names the step that failed, and the rest of the
        // reason is left open.
        EXPECT_TRUE(startsWith(p.err, c.err)) << p.err;
        EXPECT_EQ(p.err.back(), '\n');
        EXPECT_FALSE(delivered);
    }
}

TEST(SocketSender, ReceiverThatDropsStallsOrResetsIsNoDelivery)
{
    // A message counts as delivered once the receiver has acknowledged every
    // byte and then closed in order or kept its end open; a receiver that
    // drops, resets (also one that read only the first bytes) or stops
    // reading is reported, and the sender never hangs.
    using Mode = TestReceiver::Mode;
    const size_t large = 32 * 1024 * 1024; // more than the socket buffers hold
    // The two sizes reach different failures. A large message cannot be handed over whole while
    // the receiver is not reading, so the loss shows during the write. One of 20,000 bytes may fit
    // in the buffers, so the write can succeed although the receiver never takes it all; such a
    // loss shows only after the write.
    const struct
    {
        const char* what;
        Mode mode;
        size_t size;
        bool delivered;
    } cases[] = {
        {"reads everything", Mode::ReadAll, 20000, true},
        {"reads everything and keeps its end open", Mode::ReadKeepOpen, 20000, true},
        {"drops after 1,000 bytes", Mode::CloseAfterFirstBytes, large, false},
        {"reads 1,000 bytes of 20,000 and closes", Mode::CloseAfterFirstBytes, 20000, false},
        {"accepts and resets at once", Mode::ResetAtOnce, 20000, false},
        {"never reads", Mode::NeverRead, large, false},
        {"resets", Mode::ResetAfterFirstBytes, large, false},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Receiver and sender are new for each case, so a broken connection cannot affect the next
        // one.
        TestReceiver receiver(1, c.mode);
        auto sender = newSender();
        ASSERT_NE(sender, nullptr);
        Printed::of([&] {
            sender->setParameterFile(
                writeFile(dir, "sender.txt", "serverAddress: 127.0.0.1\nserverPort: " + receiver.port() + "\n"));
        });
        bool delivered = !c.delivered;
        const Printed p = Printed::of([&] { delivered = sender->sendMsg(std::string(c.size, 'e')); });
        EXPECT_EQ(delivered, c.delivered);
        // A receiver that resets at once may do so before the connection is
        // seen as made.
        EXPECT_TRUE(startsWith(p.out, c.mode == Mode::ResetAtOnce ? "Sending message\nconnecting \n"
                                                                 : "Sending message\nconnecting \nsending message\n"))
            << p.out;
        // A delivery leaves standard error empty; for a failure just the prefix is fixed, because
        // the reason depends on how the connection broke.
        if (c.delivered) {
            EXPECT_EQ(p.err, "");
        } else {
            EXPECT_TRUE(startsWith(p.err, "Communication Exception: ")) << p.err;
        }
    }
}

TEST(SocketSenderDeathTest, WrongLabelEndsTheProgram)
{
    QTemporaryDir dir;
    const std::string path = writeFile(dir, "sender.txt", "serverAdress: 127.0.0.1\nserverPort: 5000\n");
    auto sender = newSender();
    ASSERT_NE(sender, nullptr);
    // EXPECT_EXIT matches its pattern against the child's standard error only, so dup2 first
    // points standard output there. This happens in the child process and leaves the test
    // program's own output alone. The parentheses keep the comma expression one macro argument.
    // The size 13 is the length of the misspelt label with its colon; the right label has 14
    // characters.
    EXPECT_EXIT((::dup2(2, 1), sender->setParameterFile(path)), ::testing::ExitedWithCode(1),
                "Error reading parameter: serverAdress: : serverAddress:\nstr size: 13$");
}
