#ifndef SYNTHETIC_ROOM_H
#define SYNTHETIC_ROOM_H

#include <cstdint>
#include <vector>

// Depth frames of a simple synthetic room as a 640 x 480 depth camera sees
// it: floor, walls and ceiling, a box on the floor and a person-like blob
// (body ellipsoid and head) that moves across the room from frame to frame.
// Depth is in whole millimetres with noise growing with the square of the
// distance, shadow holes beside the near objects and scattered drop-outs, as
// structured-light cameras deliver it.
struct SyntheticFrame {
    std::vector<uint16_t> millimetres; // 0 = no measurement
    std::vector<float> metres;
    std::vector<unsigned char> rgb;    // three bytes per pixel, red first
};

SyntheticFrame makeSyntheticRoom(int frameIndex);

#endif
