// The console pause: a library's is off unless a program turns it on, a
// program's own needs no switch, and either waits only at a terminal.

#include "TerminalInput.h"
#include "vyrConsoleWait.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using vyrTest::TerminalInput;

namespace {

struct SwitchGuard {
    ~SwitchGuard() { vyrConsoleWait::setEnabled(false); }
};

} // namespace

TEST(ConsoleWait, OffUnlessAProgramTurnsItOn)
{
    EXPECT_FALSE(vyrConsoleWait::enabled());

    bool waited = true;
    EXPECT_TRUE(TerminalInput::finishes([&] { waited = vyrConsoleWait::waitForEnter(); }))
        << "a pause with nobody typing must not block";
    EXPECT_FALSE(waited);
}

TEST(ConsoleWait, TurnedOnItReadsATypedLineAtATerminal)
{
    SwitchGuard guard;
    vyrConsoleWait::setEnabled(true);

    bool waited = false;
    EXPECT_TRUE(TerminalInput::finishes([&] { waited = vyrConsoleWait::waitForEnter(); }, "\n"));
    EXPECT_TRUE(waited);

    // Nobody types: it blocks until a line comes.
    EXPECT_FALSE(TerminalInput::finishes([] { vyrConsoleWait::waitForEnter(); }, std::string(), 1));
}

TEST(ConsoleWait, AProgramsOwnPauseWaitsAtATerminalWithWaitingOff)
{
    ASSERT_FALSE(vyrConsoleWait::enabled());

    bool waited = false;
    EXPECT_TRUE(TerminalInput::finishes(
        [&] {
            waited = vyrConsoleWait::inputIsTerminal() && vyrConsoleWait::waitForEnter(vyrConsoleWait::Pause::Program);
        },
        "\n"));
    EXPECT_TRUE(waited);

    EXPECT_FALSE(TerminalInput::finishes(
        [] { vyrConsoleWait::waitForEnter(vyrConsoleWait::Pause::Program); }, std::string(), 1));
}

TEST(ConsoleWait, NoPauseEverReadsWhatIsNotATerminal)
{
    SwitchGuard guard;
    vyrConsoleWait::setEnabled(true);

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    int const saved = ::dup(0);
    ::dup2(pipeEnds[0], 0);
    bool const terminal = vyrConsoleWait::inputIsTerminal();
    // Either would block on the empty pipe.
    bool const libraryWaited = vyrConsoleWait::waitForEnter(vyrConsoleWait::Pause::Library);
    bool const programWaited = vyrConsoleWait::waitForEnter(vyrConsoleWait::Pause::Program);
    ::dup2(saved, 0);
    ::close(saved);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    EXPECT_FALSE(terminal);
    EXPECT_FALSE(libraryWaited);
    EXPECT_FALSE(programWaited);
}
