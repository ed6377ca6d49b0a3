#pragma once

#include <cstdint>

// One pixel of the per-pixel colour converters (ColourSpaceConversions.h):
// three colour components and two further words that every converter copies
// unchanged from its input to its output. An RGB colour holds its components
// in the order green, blue, red.
struct pixel_struct
{
    std::int64_t component[3] = {0, 0, 0};
    std::int64_t word[2] = {0, 0};
};
