#pragma once

#include "TOMatrix.h"
#include "bvCommon.h"

#include <cstdint>

// The detection's view of one frame.
struct DepthFrame
{
    CIntImg colourImg;      // R, G, B per pixel
    TOMatrix<int> depthImg; // millimetres, 0 = no measurement
    std::uint64_t timestamp = 0; // milliseconds since the epoch
};
