#pragma once

#include "monitoring/ChainFrame.h"
#include "monitoring/ReplayStep.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class DepthChain;
class ReplayDisplays;

// Where a replay program's frames come from (a recording, a frame folder):
// fills the next frame; false when there is none.
using FrameSource = std::function<bool(ChainFrame&)>;

// The frames of a folder's entries from `next` on: each entry's frame line
// first (`printLine`, given the entry's index), readable or not; unreadable
// entries are skipped while the displays are open.
FrameSource folderEntries(const std::string& frames, const std::vector<std::string>& entries, std::size_t& next,
                          ReplayDisplays& displays, std::function<void(std::size_t)> printLine);

// How the replay loop detects people in its frames.
enum class ReplayDetection
{
    Ahead,  // the next frame read and detected on the chain's detection
            // thread while a frame goes through the steps
    InTurn, // each frame read, detected, then taken through the steps
    None    // no detection: the steps find the frame's actors themselves
};

// The frame loop of the replay programs: frames from the source while the
// displays are open, each detected as `detection` says and then taken
// through the steps in their order; a traced run prints each step's line
// before the step. The loop ends with the source, a closed display or a
// step that ends the run. Returns the number of frames taken through the
// steps.
std::size_t runReplay(DepthChain& chain, ReplayDisplays& displays, const FrameSource& source,
                      const ReplaySteps& steps, ReplayDetection detection = ReplayDetection::Ahead,
                      bool traced = false);
