#pragma once

#include <cstddef>

// What the programs that run over a folder of recorded frames share.

// The usage text of the frame-folder programs.
extern const char* const FolderReplayUsage;

// A line break, 84 full stops, "FRAME:" and the number, without a line
// break after it.
void printFolderFrameLine(std::size_t number);

// "\nNumber of Actors to Summarize:" and the number of actors in the run
// summary's store, then "\nActorID:", the identifier, ", list size:" and the
// count of its collected events for each of them, in ascending identifier
// order; no line break at the end.
void printEventsToSummarize();
