/*
 * Splits the arguments into switches and positional values in one pass, after help has been dealt
 * with. The accessors then read the positional list by index and give an empty string for a
 * missing entry.
 */
#include "monitoring/MonitoringCommandLine.h"

#include "monitoring/SampleConfiguration.h"

#include "ProgramHelp.h"

MonitoringCommandLine MonitoringCommandLine::parse(int argc, const char* const* argv, bool kinectSwitch)
{
    exitOnHelp(argc, argv,
               "usage: " + programName(argv) + " <configuration folder> [<recording location>] [-flip|-flipx|-flipy]" +
                   " [-no_rgb_recording]" + (kinectSwitch ? " [-kinect]" : "") +
                   "\nRuns on a depth camera, recording its frames to the location given (whose folder must\n"
                   "exist). Without a camera it waits for one, printing \"waiting ...\", until it is stopped.\n" +
                   sampleConfigurationHint());
    MonitoringCommandLine line;
    for (int i = 1; i < argc; ++i) {
        // A null entry becomes an empty positional argument, since std::string must not be built
        // from null.
        const std::string argument = argv[i] ? argv[i] : "";
        // For example, "data -flip out -flipy" gives the positional values data and out and a flip
        // code of 1.
        if (argument == "-flip")
            line.flipCode = -1;
        else if (argument == "-flipx")
            line.flipCode = 0;
        else if (argument == "-flipy")
            line.flipCode = 1;
        else if (argument == "-no_rgb_recording")
            line.noRgbRecording = true;
        else if (kinectSwitch && argument == "-kinect")
            line.kinect = true;
        else
            line.positional.push_back(argument);
    }
    return line;
}

std::string MonitoringCommandLine::configurationFolder() const
{
    return positional.empty() ? std::string() : positional[0];
}

std::string MonitoringCommandLine::recordingFile() const
{
    return positional.size() < 2 ? std::string() : positional[1];
}
