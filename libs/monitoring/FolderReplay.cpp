#include "monitoring/FolderReplay.h"

#include "monitoring/EventSummary.h"

#include <iostream>
#include <string>

const char* const FolderReplayUsage =
    "You are expected to provide the path to the configuration files and to the RGB-D Images as parameters (the "
    "third, but optional, parameter is the starting time in frame unit).\n";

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
