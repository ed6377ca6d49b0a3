#include "monitoring/EventLineSender.h"

#include "ConsoleOutput.h"
#include "TestReceiver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using vyrTest::ConsoleOutput;
using namespace std::chrono_literals;

namespace {

// A receiver stops reading in the middle of a long message: the lines it
// acknowledged whole leave the queue; the next receiver gets the rest,
// starting with the line the first one has only in part, so every line
// arrives whole exactly once.
TEST(EventLineSender, AcknowledgedLinesAreNeverSentAgain)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i)
        lines.push_back(std::to_string(i) + "," + std::string(10000, static_cast<char>('a' + i % 26)) + "\n");

    TestReceiver stalled(1, TestReceiver::Mode::Gated);
    EventLineSender sender(1000, 300);
    const auto failed = ConsoleOutput::of([&] {
        sender.post(lines, "127.0.0.1", stalled.port());
        sender.waitIdle(10s);
    });
    EXPECT_EQ(failed.err.rfind("Communication Exception: ", 0), 0u) << failed.err;
    stalled.release();
    const std::vector<std::string> first = stalled.messages();
    ASSERT_EQ(first.size(), 1u);

    // The lines the stalled receiver got whole are no longer queued.
    std::size_t whole = 0;
    for (std::size_t at = 0; whole < lines.size() && first[0].compare(at, lines[whole].size(), lines[whole]) == 0;
         at += lines[whole].size())
        ++whole;
    ASSERT_GT(whole, 0u);
    ASSERT_LT(whole, lines.size());
    const std::vector<std::string> rest(lines.begin() + static_cast<std::ptrdiff_t>(whole), lines.end());
    EXPECT_EQ(sender.queuedLines(), rest);

    TestReceiver reading;
    std::size_t dropped = 1;
    ConsoleOutput::of([&] {
        sender.post({}, "127.0.0.1", reading.port());
        dropped = sender.finish(10s);
    });
    EXPECT_EQ(dropped, 0u);
    std::string expected;
    for (const std::string& line : rest)
        expected += line;
    EXPECT_EQ(reading.messages(), std::vector<std::string>{expected});
}

} // namespace
