#ifndef DEPTH_CODEC_TEST_SUPPORT_H
#define DEPTH_CODEC_TEST_SUPPORT_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace depthtest {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPixels = kWidth * kHeight;

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "depthcodec-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        path_ = mkdtemp(buffer.data());
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }
    // The folder text with a trailing "/", as the codec's folder arguments expect.
    std::string slash() const { return path_ + "/"; }

private:
    std::string path_;
};

inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A JPEG file whose scan data is cut in the middle, its end marker kept: the
// decoder meets the marker early and warns "Corrupt JPEG data: premature
// end of data segment", as it does for bytes damaged on a disk.
inline std::string cutScan(const std::string& jpeg)
{
    const std::size_t sos = jpeg.find("\xFF\xDA");
    if (sos == std::string::npos || sos + 4 > jpeg.size())
        return jpeg;
    const std::size_t length = static_cast<unsigned char>(jpeg[sos + 2]) * 256u + static_cast<unsigned char>(jpeg[sos + 3]);
    const std::size_t start = sos + 2 + length;
    const std::size_t end = jpeg.size() - 2;
    return jpeg.substr(0, start + (end - start) / 2) + "\xFF\xD9";
}

// A room seen by a depth camera at 640 x 480: floor plane in the lower part,
// back wall, a box on the floor and a person-like blob; holes of no depth
// along the left border and a few scattered drop-outs.
inline std::vector<float> roomFrame(float personShift = 0.0f)
{
    std::vector<float> depth(kPixels);
    for (int row = 0; row < kHeight; ++row) {
        for (int col = 0; col < kWidth; ++col) {
            float z = 4.2f + 0.0008f * static_cast<float>(col - 320);                // back wall, slightly slanted
            if (row > 260)
                z = std::min(z, 0.4f + 120.0f / static_cast<float>(row - 240));          // floor
            const float bx = static_cast<float>(col - 470), by = static_cast<float>(row - 330);
            if (std::fabs(bx) < 70 && std::fabs(by) < 60)
                z = std::min(z, 2.6f + 0.002f * by);                                 // box
            const float px = static_cast<float>(col) - (250.0f + personShift), py = static_cast<float>(row - 230);
            if ((px * px) / (45.0f * 45.0f) + (py * py) / (150.0f * 150.0f) < 1.0f)
                z = std::min(z, 1.9f + 0.0004f * (px * px) / 10.0f);                 // person
            const float hx = px, hy = static_cast<float>(row - 70);
            if (hx * hx + hy * hy < 28.0f * 28.0f)
                z = std::min(z, 1.95f);                                              // head
            if (col < 8 || ((row * 7919 + col * 104729) % 997) == 0)
                z = 0.0f;                                                            // no measurement
            depth[static_cast<size_t>(row) * kWidth + col] = z;
        }
    }
    return depth;
}

// Colour picture, three bytes per pixel, with a gradient and a coloured patch.
inline std::vector<unsigned char> colourFrame(unsigned char seed = 0)
{
    std::vector<unsigned char> rgb(static_cast<size_t>(kPixels) * 3);
    for (int row = 0; row < kHeight; ++row) {
        for (int col = 0; col < kWidth; ++col) {
            unsigned char* p = &rgb[(static_cast<size_t>(row) * kWidth + col) * 3];
            p[0] = static_cast<unsigned char>(col / 3 + seed);
            p[1] = static_cast<unsigned char>(row / 2);
            p[2] = static_cast<unsigned char>(200 - row / 4);
        }
    }
    return rgb;
}

} // namespace depthtest

#endif
