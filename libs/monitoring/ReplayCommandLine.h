#pragma once

#include <string>
#include <vector>

class vyrAbstractProcessDataFlowReader;

// The command line of the programs that replay a compressed recording: the
// configuration folder, the recording folder, the wanted start and stop
// stamps and the switches of the replay. Stamps are recording stamp texts
// (2014-05-12T10-05-07.042, a shorter text leaves the later fields at 0);
// only their first 23 characters are read.
class ReplayCommandLine
{
public:
    // One "-start" or "-stop" stamp, in argument order.
    struct Stamp
    {
        bool start;
        std::string text;
    };

    std::string configDir;
    std::string recordingDir;
    std::vector<Stamp> stamps;
    bool debug = false;
    bool rgbRecorded = true;
    bool startGiven = false;

    // Two positional arguments, then "-start" stamp, "-stop" stamp, "-debug"
    // and "-no_rgb_recorded" in any order and at any position (each compared
    // with every argument, the program name included). False, and the
    // caller prints its usage text, with fewer than two arguments or when a
    // "-start" or "-stop" has no stamp after it (it is the last argument, or
    // the next one begins with "-").
    // With "--help" or "-h" among the arguments, both parsers print the
    // usage and end the program with status 0.
    bool parseOptions(int argc, const char* const* argv);

    // The configuration folder, the recording folder, then an optional start
    // stamp and an optional stop stamp. False with fewer than two arguments.
    bool parsePositional(int argc, const char* const* argv);

    // The reader's reading window opened to the whole recording (from
    // 1970-01-01 00:00:00.000 to 9999-12-31 23:59:59.999). Then for each
    // stamp, in order: parses it into the reader's wanted start or
    // stop fields (the parser prints its own line first) and prints
    // "start reading (...)" or "stop reading (...)" with the fields. Then
    // the reader's colour switch follows rgbRecorded.
    void applyTo(vyrAbstractProcessDataFlowReader& reader) const;

private:
    // Everything back to its default, then the two folders; false with
    // fewer than two arguments.
    bool takeFolders(int argc, const char* const* argv);
};

// The usage text of the recording and camera programs.
extern const char* const ReplayUsage;
// The usage text, then the sample configuration's hint.
void printReplayUsage();
