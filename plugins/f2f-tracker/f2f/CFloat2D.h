#pragma once

#include <cstdint>

namespace f2f {

// An image position in whole pixels: column x, row y.
struct CFloat2D
{
    std::int32_t x = 0;
    std::int32_t y = 0;
};

} // namespace f2f
