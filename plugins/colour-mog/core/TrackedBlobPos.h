#pragma once

#include "bvCommon.h"

// A position remembered by the background update from frame to frame.
struct TrackedBlobPos
{
    int count = 0;
    Rect rect;
    int refWidth = 0;
    int refHeight = 0;
    int score = 0;
    bool seen = false; // matched during the current frame
};
