/*
 * Turns a replay program's arguments into folders, switches and a list of stamps, and later
 * carries them over to a reader. One of the two parsers runs first; both go through takeFolders,
 * which resets the object, so a second parse keeps nothing of the first. Stamps stay raw text
 * until applyTo cuts and parses them, so the parsers do not judge whether a stamp is well formed.
 */
#include "monitoring/ReplayCommandLine.h"

#include "monitoring/SampleConfiguration.h"
#include "monitoring/StampText.h"
#include "vyrAbstractProcessDataFlowReader.h"

#include "ProgramHelp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace
{

// The part of a stamp argument that is read.
std::string stampPart(const std::string& text)
{
    // A full stamp such as 2014-05-12T10-05-07.042 has exactly 23 characters: 10 for the date, 1
    // for the T, 8 for the time and 4 for the milliseconds. A shorter text comes back whole, since
    // substr stops at its end.
    return text.substr(0, 23);
}

bool isStampOption(const char* argument)
{
    return std::strcmp(argument, "-start") == 0 || std::strcmp(argument, "-stop") == 0;
}

// The usage asked for with "--help" or "-h": the line's form, then where
// the sample configuration is; the program then ends.
void exitOnReplayHelp(int argc, const char* const* argv, const char* arguments)
{
    exitOnHelp(argc, argv,
               "usage: " + programName(argv) + " <configuration folder> <recording folder> " + arguments +
                   "\nReplays a compressed RGB-D recording (from the start stamp to the stop stamp, both optional)"
                   "\nthrough people detection, tracking and event recognition. A stamp is written as\n"
                   "2014-05-12T10-05-07.042; a shorter one leaves the later fields at 0.\n" +
                   sampleConfigurationHint());
}

} // namespace

bool ReplayCommandLine::takeFolders(int argc, const char* const* argv)
{
    *this = ReplayCommandLine();
    // The program name counts in argc, so two folders need at least 3. The reset has already
    // happened here, so a refused line leaves both folders empty.
    if (argc < 3)
        return false;
    configDir = argv[1];
    recordingDir = argv[2];
    return true;
}

bool ReplayCommandLine::parseOptions(int argc, const char* const* argv)
{
    exitOnReplayHelp(argc, argv, "[-start <stamp>] [-stop <stamp>] [-debug] [-no_rgb_recorded]");
    if (!takeFolders(argc, argv))
        return false;
    // With "prog cfg rec -start S -debug", S is stored at i = 3, i = 4 looks at S itself, and
    // debug is set at i = 5. An argument that matches no option is passed over without an error.
    for (int i = 0; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "-debug") == 0)
            debug = true;
        else if (std::strcmp(argument, "-no_rgb_recorded") == 0)
            rgbRecorded = false;
        else if (isStampOption(argument)) {
            // The stamp stays an argument of its own: it is examined as an
            // option too and matches none.
            if (i + 1 >= argc || argv[i + 1][0] == '-')
                return false;
            // Stamps are kept in argument order, so a second "-start" is parsed into the same
            // reader fields after the first. startGiven stays true once a start was seen, whatever
            // follows.
            const bool start = std::strcmp(argument, "-start") == 0;
            stamps.push_back({start, argv[i + 1]});
            startGiven = startGiven || start;
        }
    }
    return true;
}

bool ReplayCommandLine::parsePositional(int argc, const char* const* argv)
{
    exitOnReplayHelp(argc, argv, "[<start stamp> [<stop stamp>]]");
    if (!takeFolders(argc, argv))
        return false;
    // Position alone tells the stamps apart: argc is 4 with a start stamp and 5 with a stop stamp
    // as well, so a stop stamp needs a start stamp before it. Further arguments are ignored.
    startGiven = argc > 3;
    if (argc > 3)
        stamps.push_back({true, argv[3]});
    if (argc > 4)
        stamps.push_back({false, argv[4]});
    return true;
}

void ReplayCommandLine::applyTo(vyrAbstractProcessDataFlowReader& reader) const
{
    // A replay reads the whole recording unless told otherwise: the window
    // opens at the earliest stamp and closes at the latest one that a
    // recording's folders can name.
    reader.wantedStartYear = 1970;
    reader.wantedStartMonth = 1;
    reader.wantedStartDay = 1;
    reader.wantedStartHour = 0;
    reader.wantedStartMinute = 0;
    reader.wantedStartSecond = 0;
    reader.wantedStartMillisecond = 0;
    reader.wantedStopYear = 9999;
    reader.wantedStopMonth = 12;
    reader.wantedStopDay = 31;
    reader.wantedStopHour = 23;
    reader.wantedStopMinute = 59;
    reader.wantedStopSecond = 59;
    reader.wantedStopMillisecond = 999;
    // Without stamps the whole range set above stands. A lone start stamp changes only the start
    // fields, and the stop stays at the end of 9999.
    for (const Stamp& stamp : stamps) {
        const std::string text = stampPart(stamp.text);
        // Points at the reader's seven start or stop values, from year down to millisecond, so
        // that one parse and one print serve both kinds. The order must match the parser's
        // parameters.
        int* fields[7];
        if (stamp.start) {
            int* start[7] = {&reader.wantedStartYear,   &reader.wantedStartMonth,  &reader.wantedStartDay,
                             &reader.wantedStartHour,   &reader.wantedStartMinute, &reader.wantedStartSecond,
                             &reader.wantedStartMillisecond};
            std::copy(start, start + 7, fields);
        } else {
            int* stop[7] = {&reader.wantedStopYear,   &reader.wantedStopMonth,  &reader.wantedStopDay,
                            &reader.wantedStopHour,   &reader.wantedStopMinute, &reader.wantedStopSecond,
                            &reader.wantedStopMillisecond};
            std::copy(stop, stop + 7, fields);
        }
        reader_GetTimeStampFromString(text, *fields[0], *fields[1], *fields[2], *fields[3], *fields[4], *fields[5],
                                      *fields[6]);
        std::printf("%s reading (%s) : %d/%d/%d, %dh %dmn %d.%d\n", stamp.start ? "start" : "stop", text.c_str(),
                    *fields[0], *fields[1], *fields[2], *fields[3], *fields[4], *fields[5], *fields[6]);
    }
    // Sends the lines out at once, also when stdout is a pipe or a file and therefore usually
    // buffered in blocks.
    std::fflush(stdout);
    reader.readRGB = rgbRecorded;
}

// A const at namespace scope is local to its source file by default; the extern declaration in the
// header is what lets other files link to this one.
const char* const ReplayUsage =
    "You are expected to provide the path to the configuration files and to the RGB-D Images as parameters.(An "
    "third but optional parameter is the starting time in terms of image timestamp)\n";

void printReplayUsage()
{
    std::cout << ReplayUsage << sampleConfigurationHint();
}
