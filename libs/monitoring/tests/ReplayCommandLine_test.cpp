/*
 * Checks how the words of a replay command line become settings, and how those settings reach the
 * reader. The words pass through Arguments into one of the parsers, which fills a
 * ReplayCommandLine or a FolderReplayLine and returns whether the line is accepted. For a
 * ReplayCommandLine, applyTo then writes the collected stamps into the reader's start and stop
 * fields and sets whether RGB is read. Calls that print are run inside ConsoleOutput::of, so that
 * their text can be compared as well.
 */
#include "monitoring/ReplayCommandLine.h"

#include "monitoring/FolderReplay.h"

#include "ConsoleOutput.h"
#include "vyrAbstractProcessDataFlowReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Offers a list of words in the form main receives them. The pointers refer to the strings in
// texts, so the object has to outlive the parsing and texts must not change after construction.
struct Arguments
{
    explicit Arguments(std::vector<std::string> words) : texts(std::move(words))
    {
        // The loop runs over the member, since words has been moved from and the pointers must
        // refer to the strings that stay.
        for (const std::string& t : texts)
            pointers.push_back(t.c_str());
    }
    int argc() const { return int(pointers.size()); }
    // Unlike the array given to main, this one has no null pointer at its end, so a parser has to
    // stop at argc.
    const char* const* argv() const { return pointers.data(); }
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
};

} // namespace

// Runs parseOptions over a table of command lines. Options may come in any order after the two
// folders, and a stamp option must be followed by a stamp.
TEST(ReplayCommandLine, OptionsAreFoundAnywhereAndAStampOptionWithoutStampIsRefused)
{
    struct OptionCase
    {
        const char* name;
        std::vector<std::string> args;
        bool accepted;
        bool debug;
        bool rgb;
        bool startGiven;
        // Start and stop stamps share one list, so two -start options give 2 here.
        std::size_t stamps;
    };
    const std::string s = "2014-05-12";
    // The first word stands for the program name. A word beginning with a dash is not taken as a
    // stamp, which refuses both "-start -debug" and "-stop -5". Options match as whole words:
    // "-debugging" and "start" are passed over and the line is still accepted.
    const OptionCase cases[] = {
        {"two arguments", {"p", "cfg", "rec"}, true, false, true, false, 0},
        {"one argument", {"p", "cfg"}, false, false, true, false, 0},
        {"debug third", {"p", "cfg", "rec", "-debug", "-start", s}, true, true, true, true, 1},
        {"debug last", {"p", "cfg", "rec", "-start", s, "-no_rgb_recorded", "-debug"}, true, true, false, true, 1},
        {"stop only", {"p", "cfg", "rec", "-stop", s}, true, false, true, false, 1},
        {"start twice", {"p", "cfg", "rec", "-start", s, "-start", "2014-05-13"}, true, false, true, true, 2},
        {"start last", {"p", "cfg", "rec", "-start"}, false, false, true, false, 0},
        {"start then option", {"p", "cfg", "rec", "-start", "-debug"}, false, false, true, false, 0},
        {"stop then negative", {"p", "cfg", "rec", "-stop", "-5"}, false, false, true, false, 0},
        {"option word inside", {"p", "cfg", "rec", "-debugging", "start"}, true, false, true, false, 0},
    };
    for (const OptionCase& c : cases) {
        const Arguments a(c.args);
        ReplayCommandLine line;
        EXPECT_EQ(line.parseOptions(a.argc(), a.argv()), c.accepted) << c.name;
        // For a refused line only the return value is checked; its other columns in the table are
        // not compared.
        if (!c.accepted)
            continue;
        EXPECT_EQ(line.configDir, "cfg") << c.name;
        EXPECT_EQ(line.recordingDir, "rec") << c.name;
        EXPECT_EQ(line.debug, c.debug) << c.name;
        EXPECT_EQ(line.rgbRecorded, c.rgb) << c.name;
        EXPECT_EQ(line.startGiven, c.startGiven) << c.name;
        EXPECT_EQ(line.stamps.size(), c.stamps) << c.name;
    }
}

// Without option words the position decides: the fourth word is the start, the fifth the stop.
// Both folders are still required.
TEST(ReplayCommandLine, PositionalStampsAreStartThenStop)
{
    const Arguments a({"p", "cfg", "rec", "2014-05-12T10-00-00.000", "2014-05-12T11"});
    ReplayCommandLine line;
    ASSERT_TRUE(line.parsePositional(a.argc(), a.argv()));
    // The size is asserted because the next lines index the list.
    ASSERT_EQ(line.stamps.size(), 2u);
    EXPECT_TRUE(line.stamps[0].start);
    EXPECT_FALSE(line.stamps[1].start);
    EXPECT_TRUE(line.startGiven);
    const Arguments none({"p", "cfg"});
    EXPECT_FALSE(line.parsePositional(none.argc(), none.argv()));
}

// Stamps are applied in the order given, not sorted by start and stop, and each prints two lines.
TEST(ReplayCommandLine, StampsGoIntoTheReaderInOrderWithTheirLines)
{
    const Arguments a({"p", "cfg", "rec", "-stop", "2014-05-12T11-30-15.250999", "-start", "2014-05-12", "-start",
                       "2014-05-12T10-05-07.042", "-no_rgb_recorded"});
    ReplayCommandLine line;
    ASSERT_TRUE(line.parseOptions(a.argc(), a.argv()));
    vyrAbstractProcessDataFlowReader reader;
    const auto printed = vyrTest::ConsoleOutput::of([&] { line.applyTo(reader); });
    // The fraction 250999 is cut to 250, not rounded to 251. A date alone means midnight. The
    // numbers are printed without leading zeros, so 7 seconds and 42 milliseconds appear as 7.42.
    EXPECT_EQ(printed.out, "extract stamp param from string '2014-05-12T11-30-15.250'\n"
                           "stop reading (2014-05-12T11-30-15.250) : 2014/5/12, 11h 30mn 15.250\n"
                           "extract stamp param from string '2014-05-12'\n"
                           "start reading (2014-05-12) : 2014/5/12, 0h 0mn 0.0\n"
                           "extract stamp param from string '2014-05-12T10-05-07.042'\n"
                           "start reading (2014-05-12T10-05-07.042) : 2014/5/12, 10h 5mn 7.42\n");
    // The later start is the one used.
    EXPECT_EQ(reader.wantedStartHour, 10);
    EXPECT_EQ(reader.wantedStartMinute, 5);
    EXPECT_EQ(reader.wantedStartMillisecond, 42);
    EXPECT_EQ(reader.wantedStopSecond, 15);
    EXPECT_EQ(reader.wantedStopMillisecond, 250);
    EXPECT_FALSE(reader.readRGB);
}

// Checks that applyTo sets both ends of the window even when the line names one or none, so that
// no limit already in the reader survives.
TEST(ReplayLine, AStampNotGivenLeavesThatSideOfTheWindowOpenToTheWholeRecording)
{
    // Gathers the seven fields in a vector, so one comparison covers a whole stamp. startOf and
    // stopOf must list the fields in this same order.
    const auto stamp = [](int y, int mo, int d, int h, int mi, int s, int ms) {
        return std::vector<int>{y, mo, d, h, mi, s, ms};
    };
    const auto startOf = [](const vyrAbstractProcessDataFlowReader& r) {
        return std::vector<int>{r.wantedStartYear, r.wantedStartMonth,  r.wantedStartDay,        r.wantedStartHour,
                                r.wantedStartMinute, r.wantedStartSecond, r.wantedStartMillisecond};
    };
    const auto stopOf = [](const vyrAbstractProcessDataFlowReader& r) {
        return std::vector<int>{r.wantedStopYear,   r.wantedStopMonth,  r.wantedStopDay,        r.wantedStopHour,
                                r.wantedStopMinute, r.wantedStopSecond, r.wantedStopMillisecond};
    };
    // These two are the values an end takes when no stamp was given for it.
    const std::vector<int> earliest = stamp(1970, 1, 1, 0, 0, 0, 0);
    const std::vector<int> latest = stamp(9999, 12, 31, 23, 59, 59, 999);
    struct Case
    {
        std::vector<std::string> options;
        std::vector<int> start, stop;
    };
    // Parts left out of a stamp become zero, for a stop too: "-stop 2014-05-13" ends at the first
    // moment of that day, not at its last.
    const Case cases[] = {
        {{}, earliest, latest},
        {{"-start", "2026-12-17T10-05"}, stamp(2026, 12, 17, 10, 5, 0, 0), latest},
        {{"-stop", "2026-12-17T10-05"}, earliest, stamp(2026, 12, 17, 10, 5, 0, 0)},
        {{"-start", "2014-05-12", "-stop", "2014-05-13"}, stamp(2014, 5, 12, 0, 0, 0, 0), stamp(2014, 5, 13, 0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"p", "cfg", "rec"};
        words.insert(words.end(), c.options.begin(), c.options.end());
        const Arguments a(words);
        ReplayCommandLine line;
        ASSERT_TRUE(line.parseOptions(a.argc(), a.argv()));
        // A reader whose own window ends before the recording was made.
        vyrAbstractProcessDataFlowReader reader;
        // With no options, 2013 must become 1970 and 2015 must become 9999; a value left as it was
        // would fail the comparison.
        reader.wantedStartYear = 2013;
        reader.wantedStopYear = 2015;
        vyrTest::ConsoleOutput::of([&] { line.applyTo(reader); });
        // The word count labels a failure: 3 for no option, 5 for one, 7 for both.
        EXPECT_EQ(startOf(reader), c.start) << words.size();
        EXPECT_EQ(stopOf(reader), c.stop) << words.size();
    }
}

// Checks the folder form of the line: two folders are required and the first index may follow, 0
// when it is left out.
TEST(FolderReplayLine, FoldersThenAnOptionalFirstIndex)
{
    struct Case
    {
        std::vector<std::string> args;
        bool accepted;
        std::size_t firstIndex;
    };
    // A negative index refuses the line, while a word without digits does not.
    const Case cases[] = {
        {{"p", "cfg", "frames/"}, true, 0},
        {{"p", "cfg", "frames/", "12"}, true, 12},
        {{"p", "cfg", "frames/", "abc"}, true, 0}, // no digits: from the first entry
        {{"p", "cfg", "frames/", "-3"}, false, 0},
        {{"p", "cfg"}, false, 0},
        {{"p"}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size());
        Arguments a(c.args);
        FolderReplayLine line;
        bool accepted = false;
        // The parser runs inside the capture because a refusal prints, so its result is carried
        // out through the outer variable.
        const auto out = vyrTest::ConsoleOutput::of([&] { accepted = parseFolderReplayLine(a.argc(), a.argv(), line); });
        EXPECT_EQ(accepted, c.accepted);
        if (c.accepted) {
            // An accepted line must print nothing.
            EXPECT_EQ(out.out, "");
            EXPECT_EQ(line.configDir, "cfg");
            EXPECT_EQ(line.frames, "frames/");
            EXPECT_EQ(line.firstIndex, c.firstIndex);
        } else {
            // The output has to begin with the usage; more text may follow it.
            EXPECT_EQ(out.out.rfind(FolderReplayUsage, 0), 0u) << out.out;
        }
    }
}
