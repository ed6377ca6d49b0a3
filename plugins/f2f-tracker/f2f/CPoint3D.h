#pragma once

#include <cstdint>

namespace vyr {

// A 3-D point in whole units.
struct CPoint3D
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
};

} // namespace vyr
