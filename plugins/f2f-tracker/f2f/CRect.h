#pragma once

#include <cstdint>

namespace f2f {

// The tracker's own image box: top-left pixel, width and height. A pixel
// belongs to it when x <= column < x + width and y <= row < y + height.
struct CRect
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

} // namespace f2f
