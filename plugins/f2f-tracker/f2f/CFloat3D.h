#pragma once

namespace vyr {

// A 3-D position in the unit of the detector's positions.
struct CFloat3D
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

} // namespace vyr
