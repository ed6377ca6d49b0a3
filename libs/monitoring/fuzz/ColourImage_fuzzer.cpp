// libFuzzer target for the colour images of the recorded frame folders (the
// monitoring replay's input): the input is a frame's colour file, read with
// its depth image as the replay reads a frame. A PNG or JPEG file its decoder
// finds damaged is refused, naming it. The first input byte chooses the
// file's extension (bit 0: ".png" or ".jpg") and the frame folder (bit 1:
// depth images of 80 x 60 or 640 x 480 pixels); the rest is the file.
//
// A frame that is read must pair a colour image of the depth image's size.

#include "fuzz_common.h"

#include "monitoring/FrameFolders.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string root; // with its trailing "/"
const char* const kFolders[] = {"view00000000", "view00000001"};
const int kColumns[] = {80, 640};
const int kRows[] = {60, 480};

void writeDepth(const std::string& folder, int rows, int columns)
{
    std::filesystem::create_directories(folder);
    std::vector<float> values(2 + static_cast<size_t>(rows) * columns, 2.5f);
    const int32_t header[2] = {rows, columns};
    std::FILE* f = std::fopen((folder + "/depth.raw").c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(header, sizeof header, 1, f);
    std::fwrite(values.data(), sizeof(float), static_cast<size_t>(rows) * columns, f);
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vyrFuzz::quiet();
    root = vyrFuzz::temporaryFolder("colour_image") + "/";
    for (int i = 0; i < 2; ++i)
        writeDepth(root + kFolders[i] + "/raw", kRows[i], kColumns[i]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int folder = (data[0] >> 1) & 1;
    const std::string stem = root + kFolders[folder] + "/raw/color20140312090000000";
    for (const char* extension : {".png", ".jpg"})
        std::remove((stem + extension).c_str());
    vyrFuzz::writeFile(stem + ((data[0] & 1) ? ".jpg" : ".png"), data + 1, size - 1);

    vyrDataImage depth, colour;
    CSynchronizer stamp;
    if (getImages(root, kFolders[folder], depth, colour, stamp)) {
        const cv::Mat& image = colour.getImage();
        if (image.rows != kRows[folder] || image.cols != kColumns[folder])
            std::abort(); // a frame whose colour does not match its depth
    }
    return 0;
}
