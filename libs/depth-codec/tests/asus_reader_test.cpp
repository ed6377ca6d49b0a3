/*
 * Exercises the camera reader without a camera, through its global functions and the static colour
 * helpers of its class. The first two tests look at a failed start and at what is reported before
 * a frame has arrived. The other two feed made-up pixels to the colour path and check where they
 * land and which deliveries are accepted.
 */
#include "class_asus_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(AsusReader, MissingConfigurationFailsBeforeOpenNIIsTouched)
{
    char path[] = "/nonexistent/vyr/openni.xml";
    testing::internal::CaptureStdout();
    EXPECT_EQ(INIT_ASUS_READER(path, 0), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Reading config from: '/nonexistent/vyr/openni.xml'\nfile does not exists\n");
    // Nothing was opened: a frame request and a release do nothing.
    PROCESS_ASUS_READER(0);
    RELEASE_ASUS_READER();
    EXPECT_FALSE(fileExists(path));
}

TEST(AsusReader, SizesAreFixedAndPixelsStartEmpty)
{
    EXPECT_EQ(GET_WIDTH_DEPTH_ASUS_READER(), 640);
    EXPECT_EQ(GET_HEIGHT_DEPTH_ASUS_READER(), 480);
    EXPECT_EQ(GET_WIDTH_IMAGE_ASUS_READER(), 640);
    EXPECT_EQ(GET_HEIGHT_IMAGE_ASUS_READER(), 480);
    EXPECT_EQ(GET_DEPTH_ASUS_READER_AT(0), 0.0f);
    // This is the last colour byte, index 921599; the same product without the minus one, tested
    // below, is the first index outside the frame.
    EXPECT_EQ(GET_IMAGE_ASUS_READER_AT(640 * 480 * 3 - 1), 0);
    // Indices outside the frame read as nothing rather than past the buffers.
    EXPECT_EQ(GET_DEPTH_ASUS_READER_AT(-1), 0.0f);
    EXPECT_EQ(GET_IMAGE_ASUS_READER_AT(640 * 480 * 3), 0);
    class_asus_reader reader;
    EXPECT_EQ(reader.GetWidthDepth(), 0);
    EXPECT_EQ(reader.GetHeightImage(), 0);
}

TEST(AsusReader, QuarterSizeColourFillsTwoByTwoBlocks)
{
    // The pattern varies with row, column and channel, so swapped axes or channels would give
    // different bytes.
    std::vector<unsigned char> small(320 * 240 * 3);
    for (int r = 0; r < 240; ++r)
        for (int c = 0; c < 320; ++c)
            for (int ch = 0; ch < 3; ++ch)
                small[(r * 320 + c) * 3 + ch] = static_cast<unsigned char>((r * 7 + c * 3 + ch * 50) % 256);
    std::vector<unsigned char> big(640 * 480 * 3);
    class_asus_reader::doubleImage(small.data(), big.data());
    // The first four probes cover one whole block. Both (201, 350) and (200, 351) must come from
    // small pixel (100, 175).
    const int probes[][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {479, 639}, {201, 350}, {200, 351}};
    for (const auto& p : probes) {
        const int row = p[0], col = p[1];
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_EQ(big[(row * 640 + col) * 3 + ch], small[((row / 2) * 320 + col / 2) * 3 + ch])
                << row << "," << col << "," << ch;
    }
}

TEST(AsusReader, ColourIsTakenOnlyFromRgbDataOfAKnownSize)
{
    const size_t full = 640 * 480 * 3, quarter = 320 * 240 * 3;
    std::vector<unsigned char> delivered(full, 77);
    // Byte count and resolution are varied separately: 1280 x 1024 comes with the byte count of a
    // full frame, so only its resolution can rule it out.
    const struct {
        const char* name;
        int width, height;
        size_t size;
        bool taken;
    } cases[] = {
        {"full size", 640, 480, full, true},
        {"quarter size", 320, 240, quarter, true},
        {"full size, two bytes a pixel", 640, 480, 640 * 480 * 2, false},
        {"quarter size, one byte a pixel", 320, 240, 320 * 240, false},
        {"another resolution", 1280, 1024, full, false},
        {"no data", 640, 480, 0, false},
    };
    for (const auto& c : cases) {
        // The image starts at 5 and the delivery is all 77, so the first and last bytes tell a
        // filled image from an untouched one.
        std::vector<unsigned char> image(full, 5);
        testing::internal::CaptureStdout();
        const bool taken = class_asus_reader::takeColour(c.size ? delivered.data() : nullptr, c.size, c.width,
                                                         c.height, image.data(), 0);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(taken, c.taken) << c.name;
        EXPECT_EQ(image.front(), c.taken ? 77 : 5) << c.name;
        EXPECT_EQ(image.back(), c.taken ? 77 : 5) << c.name;
        if (c.taken) {
            EXPECT_EQ(out, "image res " + std::to_string(c.height) + " x " + std::to_string(c.width) + "\n")
                << c.name;
        }
    }
}
