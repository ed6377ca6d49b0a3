#pragma once

#include <string>
#include <vector>

// The command line of a monitoring program: positional arguments (the
// configuration folder first) and switches anywhere among them. Switches are
// taken out before the positional arguments are counted, so a switch is
// never read as a folder or a file name. A switch is recognised only as a
// whole argument equal to its text; the program name is neither.
struct MonitoringCommandLine
{
    // Every argument after the program name that is not a switch, in order.
    std::vector<std::string> positional;
    // -2: no flip; otherwise the code for cv::flip ("-flip" -1, "-flipx" 0,
    // "-flipy" 1; the last flip switch wins).
    int flipCode = -2;
    bool noRgbRecording = false; // "-no_rgb_recording"
    bool kinect = false;         // "-kinect", where the program accepts it

    // The switches accepted: the flip switches and "-no_rgb_recording"
    // always, "-kinect" when kinectSwitch is set (elsewhere "-kinect" is an
    // ordinary argument). With "--help" or "-h" among the arguments, prints
    // the usage and ends the program with status 0.
    static MonitoringCommandLine parse(int argc, const char* const* argv, bool kinectSwitch);

    // The configuration folder, or empty when there is none.
    std::string configurationFolder() const;
    // The recording location: the second positional argument, or empty.
    std::string recordingFile() const;
};
