/*
 * Keeps a mask as runs per row: sets up the rows, hands out or drops them, and paints the runs
 * back into bytes. Initialisation gives each row its own line without runs. Painting reads through
 * each line's `runs` pointer, so the pool behind it must still be alive at that moment.
 */
#include "RLEimage.h"

#include <algorithm>
#include <cstdio>

namespace mebo
{

RLEimagePtr RLEimage_new()
{
    return std::make_shared<RLEimage>();
}

RLEimagePtr RLEimage_initialize(RLEimagePtr img, int width, int height)
{
    if (!img)
        img = RLEimage_new();
    img->width = width;
    img->height = height > 0 ? height : 0;
    img->lines.resize(img->height);
    for (RLElinePtr& line : img->lines)
        line = std::make_shared<RLEline>();
    return img;
}

RLEimagePtr RLEimage_free(const RLEimagePtr& img)
{
    if (img)
        img->lines.clear();
    return RLEimagePtr();
}

RLElinePtr RLEimage_get_line(const RLEimagePtr& img, int y)
{
    if (!img || y < 0 || y >= static_cast<int>(img->lines.size()))
        return RLElinePtr();
    return img->lines[y];
}

int RLEimage_to_binary_raw_gray(const RLEimagePtr& img, unsigned char* buffer)
{
    if (!img)
        return 0;
    if (!buffer) {
        std::fputs("FATAL ERROR: RLEimage::RLEimage_to_binaire_raw_gray.\n Memory space for binary raw data MUST "
                   "be allocated BEFORE calling this function. \n",
                   stderr);
        return -1;
    }
    const int rows = static_cast<int>(img->lines.size());
    for (int y = 0; y < rows && y < img->height; ++y) {
        const RLEline& line = *img->lines[y];
        for (int k = 0; k < line.count; ++k) {
            const segment& s = *line.runs[k];
            // Both run ends are inclusive and are clipped to the row: with width 10, a run from -2
            // to 3 paints columns 0 to 3. Background bytes keep their old value, so the caller
            // clears the buffer first.
            const int from = std::max(s.xbegin, 0);
            const int to = std::min(s.xend, img->width - 1);
            for (int x = from; x <= to; ++x)
                buffer[static_cast<size_t>(y) * img->width + x] = 255;
        }
    }
    return 0;
}

} // namespace mebo
