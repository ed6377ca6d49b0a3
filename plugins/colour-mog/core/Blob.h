#pragma once

#include "bvCommon.h"

// A detected blob handed to the background update: its image rectangle, its
// type (0 person, 2 vehicle, any other value unknown) and the reference
// sizes of the person evidence test.
struct Blob
{
    Rect rect;
    int type = -1;
    int refWidth = 0;
    int refHeight = 0;
};
