#pragma once

#include "monitoring/ChainFrame.h"
#include "monitoring/DepthChain.h"

#include <utility>

// The frame loop of a replay program with the people detection one frame
// ahead: while a frame is tracked, its events recognised and its outputs
// written, the next frame is read and detected on the chain's detection
// thread, so a second core takes the detection. Frames, detections and
// everything the program does with them come in the order of a loop that
// takes one frame after the other; only the reading of a frame and the
// console lines of its detection come before the previous frame's outputs.
// With `ahead` false the loop takes one frame after the other (a step trace
// then shows every step in the order the frame goes through them).
//
// Frame: ChainFrame, or a type with the same members and whatever else the
// program keeps per frame.
// read(Frame&): fills the next frame; false when there is none.
// handle(Frame&): the rest of the chain on the detected frame (the chain's
// object list and detected stamp are the frame's); false ends the loop.
template <typename Frame = ChainFrame, typename Read, typename Handle>
void runWithDetectionAhead(DepthChain& chain, Read read, Handle handle, bool ahead = true)
{
    Frame current;
    if (!ahead) {
        while (read(current)) {
            chain.detect(current.stamp, current.colour, current.depth);
            if (!handle(current))
                break;
        }
        return;
    }
    Frame next;
    bool haveCurrent = read(current);
    if (haveCurrent)
        chain.startDetection(current.stamp, current.colour, current.depth);
    while (haveCurrent) {
        const bool haveNext = read(next);
        chain.finishDetection();
        if (haveNext)
            chain.startDetection(next.stamp, next.colour, next.depth);
        if (!handle(current))
            break;
        std::swap(current, next);
        haveCurrent = haveNext;
    }
    // A frame read ahead of the end of the loop is dropped.
    chain.finishDetection();
    chain.clearFrame();
}
