#pragma once

#include "monitoring/ChainFrame.h"
#include "monitoring/ReplayStep.h"

#include <functional>

class DepthChain;
class ReplayDisplays;

// Where a replay program's frames come from (a recording, a frame folder):
// fills the next frame; false when there is none.
using FrameSource = std::function<bool(ChainFrame&)>;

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
// step that ends the run.
void runReplay(DepthChain& chain, ReplayDisplays& displays, const FrameSource& source, const ReplaySteps& steps,
               ReplayDetection detection = ReplayDetection::Ahead, bool traced = false);
