/*
 * Turns the command line into a FolderReplayLine and prints the progress and summary lines of a
 * folder replay. The last function reads the global store g_listOfEventsToSummarize without
 * changing it.
 */
#include "monitoring/FolderReplay.h"

#include "monitoring/EventSummary.h"
#include "monitoring/SampleConfiguration.h"
#include "monitoring/StartIndex.h"

#include "ProgramHelp.h"

#include <iostream>
#include <string>

const char* const FolderReplayUsage =
    "You are expected to provide the path to the configuration files and to the RGB-D Images as parameters (the "
    "third, but optional, parameter is the starting time in frame unit).\n";

bool parseFolderReplayLine(int argc, const char* const* argv, FolderReplayLine& line)
{
    // Comes before the count check: "--help" alone makes argc 2, which would otherwise be refused
    // as a missing folder.
    exitOnHelp(argc, argv,
               "usage: " + programName(argv) +
                   " <configuration folder> <frame folder/> [<first index>]\n"
                   "Replays a folder of recorded frames, from the index given, through the monitoring chain\n"
                   "(the XML programs take the actors of a mobile-object file instead of detecting them).\n" +
                   sampleConfigurationHint());
    // argc counts the program name, so 3 means both folders and no index; argv[3] is read only
    // when argc is above 3, and firstIndex otherwise keeps its value.
    if (argc < 3 || (argc > 3 && !parseStartIndex(argv[3], line.firstIndex))) {
        std::cout << FolderReplayUsage << sampleConfigurationHint();
        return false;
    }
    line.configDir = argv[1];
    line.frames = argv[2];
    return true;
}

void printFolderFrameLine(std::size_t number)
{
    std::cout << "\n" << std::string(84, '.') << "FRAME:" << number;
}

void printEventsToSummarize()
{
    std::cout << "\nNumber of Actors to Summarize:" << g_listOfEventsToSummarize.size();
    for (const auto& actor : g_listOfEventsToSummarize)
        std::cout << "\nActorID:" << actor.first << ", list size:" << actor.second.size();
}
