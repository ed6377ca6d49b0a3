/*
 * Grades how compactly a set of colours lies in an image, from 1 to 31. GetSpatialCoherency takes
 * the colours in the order given, and GetCoherencyWithColorAllow scans the buffer for the pixels
 * near each one. Both share one visited map: masked-out pixels start as marked, and a pixel
 * claimed by one colour is lost to the later ones, so the order of the colours matters.
 */
#include "f2f/CDominantColor.h"

#include <cmath>
#include <vector>

namespace {

bool closer(const float* colour, float L, float u, float v, double threshold)
{
    const double dL = colour[0] - L;
    const double du = colour[1] - u;
    const double dv = colour[2] - v;
    return std::sqrt(dL * dL + du * du + dv * dv) < threshold;
}

} // namespace

double CDominantColor::GetCoherencyWithColorAllow(const float* luv, int step, unsigned char* visited, float L, float u,
                                                  float v, double threshold, int r, int* count, int width,
                                                  int height) const
{
    if (count)
        *count = 0;
    if (luv == nullptr || visited == nullptr || step <= 0 || r < 0 || width <= 0 || height <= 0)
        return 0.0;
    const long n = static_cast<long>(width) * height;
    long total = 0;
    int found = 0;
    for (long p = 0; p < n; ++p) {
        if (visited[p] || !closer(luv + p * step, L, u, v, threshold))
            continue;
        visited[p] = 1;
        ++found;
        // Window positions by linear index: at the left and right edges the
        // window reaches into the neighbouring rows.
        for (long dr = -r; dr <= r; ++dr)
            for (long dc = -r; dc <= r; ++dc) {
                const long q = p + dr * width + dc;
                // Neighbours are tested without regard to their visited marks, since the pixels
                // scanned earlier in this call are already marked.
                if ((dr != 0 || dc != 0) && q >= 0 && q < n && closer(luv + q * step, L, u, v, threshold))
                    ++total;
            }
    }
    if (count)
        *count = found;
    if (found == 0)
        return 0.0;
    // For r = 1 this is 8. Positions outside the image still count in it, so the first pixel of a
    // wide image reaches at most 4 / 8.
    const double window = static_cast<double>((2 * r + 1) * (2 * r + 1) - 1);
    return static_cast<double>(total) / found / window;
}

int CDominantColor::GetSpatialCoherency(const float* luv, int step, int nColours, const float* const* colours,
                                        const unsigned char* mask, int width, int height) const
{
    double sum = 0.0;
    if (luv != nullptr && colours != nullptr && step > 0 && width > 0 && height > 0) {
        const long n = static_cast<long>(width) * height;
        std::vector<unsigned char> visited(static_cast<std::size_t>(n), 0);
        long open = n;
        if (mask)
            for (long p = 0; p < n; ++p)
                if (mask[p] == 0) {
                    visited[static_cast<std::size_t>(p)] = 1;
                    --open;
                }
        const double threshold = std::sqrt(colDistThrld);
        for (int k = 0; k < nColours && open > 0; ++k) {
            const float* c = colours[k];
            if (c == nullptr)
                continue;
            int count = 0;
            const double coherency = GetCoherencyWithColorAllow(luv, step, visited.data(), c[0], c[1], c[2],
                                                                threshold, 1, &count, width, height);
            // The divisor stays the number of unmasked pixels. As a pixel is claimed once, the sum
            // cannot pass 1; 50 of 100 pixels with coherency 0.8 add 0.4.
            sum += coherency * count / static_cast<double>(open);
        }
    }
    if (sum < 0.7)
        return 1;
    // A sum of 0.8 gives 9.67 + 0.5, cut to 10, plus 2 = 12; a sum of 1 gives 31.
    return static_cast<int>((sum - 0.7) / 0.3 * 29.0 + 0.5) + 2;
}
