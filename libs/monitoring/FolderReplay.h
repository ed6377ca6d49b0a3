#pragma once

#include <cstddef>
#include <string>

// What the programs that run over a folder of recorded frames share.

// The usage text of the frame-folder programs.
extern const char* const FolderReplayUsage;

// The command line of the frame-folder programs:
// <configuration folder> <frame folder/> [first index].
struct FolderReplayLine
{
    std::string configDir;
    std::string frames;
    std::size_t firstIndex = 0;
};

// Reads the command line (parseStartIndex for the index). False, with the
// usage text and the sample configuration's hint on the standard output,
// when a folder is missing or the index is refused. With "--help" or "-h"
// among the arguments, prints the usage and ends the program with status 0.
bool parseFolderReplayLine(int argc, const char* const* argv, FolderReplayLine& line);

// A line break, 84 full stops, "FRAME:" and the number, without a line
// break after it.
void printFolderFrameLine(std::size_t number);

// "\nNumber of Actors to Summarize:" and the number of actors in the run
// summary's store, then "\nActorID:", the identifier, ", list size:" and the
// count of its collected events for each of them, in ascending identifier
// order; no line break at the end.
void printEventsToSummarize();
