#pragma once

// Camera intrinsics of the depth detection, in pixels.
struct CalibrationParameter
{
    float fx = 594.2f;
    float fy = 591.0f;
    float cx = 339.3f;
    float cy = 242.7f;
};
