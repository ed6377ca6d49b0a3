// Buffers, run-length coding, the error threshold, number/text conversions
// and JPEG files.

#include "JpegFile.h"
#include "depth_io_ClassBuffer.h"
#include "depth_io_ClassBuffer1D.h"
#include "depth_io_ClassBufferChar1D.h"
#include "depth_io_ClassBufferINT.h"
#include "depth_io_ClassBufferUC.h"
#include "depth_io_ClassBufferUC1D.h"
#include "depth_io_tools.h"

#include "depth_codec_test_support.h"
#include "TerminalInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

using namespace depthtest;

// Kill returns the number of elements the buffer held: 0 for one never created, 4 after the last
// Create(4).
TEST(DepthCodecBuffers, CreateKillAndCopyChecks)
{
    depth_io_ClassBuffer empty;
    EXPECT_EQ(empty.Kill(), 0);
    EXPECT_EQ(empty.arr, nullptr);

    depth_io_ClassBuffer a, b;
    a.Create(5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a.arr[i], 0.0f);
    a.Create(0); // not positive: empty, and the earlier array is released
    EXPECT_EQ(a.N, 0);
    a.Create(4);
    // 1.5 differs from the zeros that Create leaves, so b shows whether a copy took place, and it
    // is exact in binary, so plain equality works.
    a.Init(1.5f);
    b.Create(3);
    EXPECT_FALSE(b.CopyFrom(a)); // different counts
    EXPECT_EQ(b.arr[0], 0.0f);   // destination unchanged
    b.Create(4);
    EXPECT_TRUE(b.CopyFrom(a));
    EXPECT_EQ(b.arr[3], 1.5f);
    EXPECT_EQ(a.Kill(), 4);

    depth_io_ClassBufferINT ints;
    ints.Create(0);
    EXPECT_EQ(ints.N, 0);

    depth_io_ClassBufferUC1D u, v;
    ASSERT_TRUE(u.Create(2, 3));
    // The shapes hold 2 * 3 = 6 and 2 * 4 = 8 elements, so the copy has to be refused.
    ASSERT_TRUE(v.Create(2, 4));
    EXPECT_FALSE(v.CopyFromUC(u)); // element counts differ

    depth_io_ClassBuffer1D f;
    EXPECT_FALSE(f.Create(0, 10));
    EXPECT_TRUE(f.Create(2, 10));
    // GetN1D gives the first dimension, 2, and not the 20 elements in total.
    EXPECT_EQ(f.GetN1D(), 2);
}

TEST(DepthCodecBuffers, InsertStopsWhenFullOrTooLong)
{
    depth_io_ClassBufferChar1D texts;
    // Room for two texts of six characters each, terminator included, so "abcde" is the longest
    // that fits. The refused "toolong" uses up no slot: the next text still gets index 1.
    texts.Create(2, 6);
    EXPECT_EQ(texts.Insert("abc"), 0);
    EXPECT_EQ(texts.Insert("toolong"), -1); // 7 characters + terminator do not fit 6
    EXPECT_EQ(texts.Insert("abcde"), 1);
    EXPECT_EQ(texts.Insert("x"), -1); // full
    EXPECT_STREQ(texts.arr[1].arr, "abcde");
    texts.ResetCounter();
    EXPECT_EQ(texts.Insert("y"), 0);
}

TEST(DepthCodecRle, RunsFollowRasterOrderAndTheLengthLimit)
{
    // A single value over 640 x 480 with the format's limit of 30000.
    std::vector<int> labels(kPixels, 0), lengths(kPixels), values(kPixels);
    // Starting at -1 makes sure that the count checked below was really written by rle.
    int nbRuns = -1;
    rle(kWidth, kHeight, labels.data(), lengths.data(), values.data(), nbRuns, 30000, 0);
    // 640 * 480 is 307200 pixels, which is ten full runs of 30000 and a last one of 7200.
    ASSERT_EQ(nbRuns, 11);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(lengths[i], 30000);
    EXPECT_EQ(lengths[10], 7200);

    // A run continues from the end of a row onto the next.
    const int w = 4, h = 3;
    // The 2s run from the end of the first row into the second, making 3, and the 3s take the
    // remaining 3 + 4 = 7 pixels; 2 + 3 + 7 covers all 12.
    const int map[w * h] = {1, 1, 2, 2,
                            2, 3, 3, 3,
                            3, 3, 3, 3};
    rle(w, h, map, lengths.data(), values.data(), nbRuns, 100, 0);
    ASSERT_EQ(nbRuns, 3);
    const int expectedLengths[] = {2, 3, 7};
    const int expectedValues[] = {1, 2, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lengths[i], expectedLengths[i]);
        EXPECT_EQ(values[i], expectedValues[i]);
    }

    // Every neighbour different: one run per pixel.
    std::vector<int> alternating(w * h);
    // The row width is even, but the values still alternate across row ends (index 3 holds 1,
    // index 4 holds 0), so no two pixels merge. This is the case that needs width * height output
    // entries.
    for (int i = 0; i < w * h; ++i)
        alternating[i] = i % 2;
    rle(w, h, alternating.data(), lengths.data(), values.data(), nbRuns, 100, 0);
    EXPECT_EQ(nbRuns, w * h);

    // An empty map must reset the count, which still holds 12 from the call before.
    rle(w, 0, map, lengths.data(), values.data(), nbRuns, 100, 0);
    EXPECT_EQ(nbRuns, 0);
}

TEST(DepthCodecThreshold, TableOfDepths)
{
    // Values on and just below a bound, such as 0.999 and 1.0, pin down which band a bound belongs
    // to. Exact comparison works because the function returns the same float literals.
    const struct {
        float depth;
        float threshold;
    } cases[] = {{-3.0f, 0.01f}, {0.0f, 0.01f}, {0.999f, 0.01f}, {1.0f, 0.02f}, {1.999f, 0.02f}, {2.0f, 0.03f},
                 {3.5f, 0.04f},  {4.0f, 0.05f}, {12.0f, 0.05f}};
    for (const auto& c : cases)
        EXPECT_EQ(GetCompressionErrorThreshold(c.depth), c.threshold) << c.depth;
    EXPECT_EQ(GetCompressionErrorThreshold(std::numeric_limits<float>::quiet_NaN()), 0.05f);
}

TEST(DepthCodecNumbers, IntegerTextConversions)
{
    // The digit count leaves out the sign, so -42 with three digits takes four characters. Surplus
    // leading digits are dropped, and zero digits leave only the sign, if there is one.
    const struct {
        int value;
        int digits;
        const char* text;
    } padded[] = {{7, 8, "00000007"}, {-42, 3, "-042"}, {123456, 4, "3456"}, {0, 3, "000"}, {5, 0, ""},
                  {-5, 0, "-"},       {2013, 4, "2013"}};
    char out[32];
    for (const auto& c : padded) {
        __GetStringFromInt(out, c.digits, c.value);
        EXPECT_STREQ(out, c.text) << c.value << " " << c.digits;
    }
    // The returned 3 counts digits only, although four characters are written before the
    // terminator.
    EXPECT_EQ(__GetStringFromInt(out, -100), 3);
    EXPECT_STREQ(out, "-100");

    // A minus sign is accepted only in front, so "12-" fails like "1a", while an empty text counts
    // as 0. The last row is the largest int.
    const struct {
        const char* text;
        int value;
    } parsed[] = {{"-017", -17}, {"0042", 42}, {"", 0}, {"1a", -1}, {"12-", -1}, {"2147483647", 2147483647}};
    for (const auto& c : parsed)
        EXPECT_EQ(__GetIntFromString(c.text), c.value) << c.text;

    const struct {
        int value;
        int digits;
    } counts[] = {{0, 1}, {9, 1}, {10, 2}, {-100, 3}, {2147483647, 10}};
    for (const auto& c : counts)
        EXPECT_EQ(__GetNbDigit(c.value), c.digits) << c.value;

    int q = 0, r = 0;
    // The divisor comes first: 600 = 2 * 256 + 88.
    __Modulo(256, 600, q, r);
    EXPECT_EQ(q, 2);
    EXPECT_EQ(r, 88);
    EXPECT_EQ(__Modulo(3, -7), -1); // quotient truncated toward zero
    EXPECT_EQ(_Power(10, 3), 1000);
    EXPECT_EQ(_Power(2, -1), 1);    // 0.5 rounds away from zero
    // Both characters start as 'x' so that the rejected 12 can be seen to write nothing. A valid
    // digit then fills the array exactly, with its terminator.
    char digit[2] = {'x', 'x'};
    __mebo_itoa(12, digit);
    EXPECT_EQ(digit[0], 'x');
    __mebo_itoa(4, digit);
    EXPECT_STREQ(digit, "4");
}

TEST(DepthCodecConsole, ErrorsAtATerminalDoNotWaitForAnybody)
{
    // Both calls take an error path that prints a message and then calls depth_io_WaitForEnter,
    // and they must still return their fallback values.
    const std::function<void()> failures[] = {
        [] { EXPECT_EQ(__GetIntFromString("12x"), -1); },
        [] { EXPECT_FLOAT_EQ(GetCompressionErrorThreshold(std::nanf("")), 0.05f); },
    };
    for (const auto& failure : failures) {
        testing::internal::CaptureStdout();
        // The result is kept and checked after the capture has ended, so that a failure message is
        // not captured along with the expected error text.
        const bool finished = vyrTest::TerminalInput::finishes(failure);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(finished);
    }
}

TEST(DepthCodecJpeg, GreyConversionTruncates)
{
    // In this table only 0 and 255 keep their value; the others come out one lower.
    const struct {
        unsigned char in, out;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {4, 3}, {128, 127}, {255, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(depth_io_GreyOfEqualChannels(c.in), c.out) << int(c.in);

    // A flat grey picture of 128 goes into the file as 127.
    TempDir dir;
    const std::string path = dir.slash() + "grey.jpg";
    // A flat picture survives the JPEG coding unchanged here, so the result can be compared
    // exactly. The zeros in back reveal a decoder that wrote nothing.
    std::vector<unsigned char> pixels(16 * 16 * 3, 128), back(16 * 16 * 3, 0);
    ASSERT_TRUE(JpegFile::RGBToJpegFile(path.c_str(), pixels.data(), 16, 16, false, 95));
    int w = 0, h = 0;
    ASSERT_TRUE(JpegFile::JpegFileToRGB_fast(back.data(), path.c_str(), w, h));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    EXPECT_EQ(back[0], 127);
    EXPECT_EQ(back[1], 127);
}

TEST(DepthCodecJpeg, ColourRoundTripAndFailures)
{
    TempDir dir;
    const std::string path = dir.slash() + "colour.jpg";
    const std::vector<unsigned char> rgb = colourFrame();
    // Three refusals before the valid write: no pixels, a width of 0, and a folder that does not
    // exist.
    EXPECT_FALSE(JpegFile::RGBToJpegFile(path.c_str(), nullptr, kWidth, kHeight, true, 95));
    EXPECT_FALSE(JpegFile::RGBToJpegFile(path.c_str(), rgb.data(), 0, kHeight, true, 95));
    EXPECT_FALSE(JpegFile::RGBToJpegFile((dir.slash() + "missing/x.jpg").c_str(), rgb.data(), kWidth, kHeight, true, 95));
    ASSERT_TRUE(JpegFile::RGBToJpegFile(path.c_str(), rgb.data(), kWidth, kHeight, true, 95));

    std::vector<unsigned char> back(rgb.size());
    // 5 and 7 are markers: a call refused for its null buffer must leave the caller's size alone.
    int w = 5, h = 7;
    EXPECT_FALSE(JpegFile::JpegFileToRGB_fast(nullptr, path.c_str(), w, h));
    EXPECT_EQ(w, 5); // untouched
    EXPECT_EQ(h, 7);
    ASSERT_TRUE(JpegFile::JpegFileToRGB_fast(back.data(), path.c_str(), w, h));
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    // JPEG is lossy, so the test bounds the largest difference of any single channel value instead
    // of asking for equality.
    int worst = 0;
    for (size_t i = 0; i < rgb.size(); ++i)
        worst = std::max(worst, std::abs(int(rgb[i]) - int(back[i])));
    EXPECT_LE(worst, 12);

    // A buffer too small for the stored picture, and files cut short or not JPEG at all.
    std::vector<unsigned char> small(100);
    // 100 bytes cannot hold the picture, whose three channels need kWidth * kHeight * 3.
    EXPECT_FALSE(JpegFile::JpegFileToRGB_bounded(small.data(), small.size(), path.c_str(), w, h));
    // The valid file is read before it is overwritten, since the cut version and the plain text
    // reuse its path. The buffer passed from here on has the full size, so a refusal must come
    // from the file.
    const std::string whole = readText(path);
    writeText(path, whole.substr(0, whole.size() / 2));
    EXPECT_FALSE(JpegFile::JpegFileToRGB_bounded(back.data(), back.size(), path.c_str(), w, h));
    writeText(path, "not a jpeg at all");
    EXPECT_FALSE(JpegFile::JpegFileToRGB_fast(back.data(), path.c_str(), w, h));
    EXPECT_FALSE(JpegFile::JpegFileToRGB_fast(back.data(), (dir.slash() + "none.jpg").c_str(), w, h));
}

// Data the library warns of as damaged ("Corrupt JPEG data") is decoded by
// it into made-up pixels: such a file is refused like a file cut short,
// with the library's words unless quiet.
TEST(DepthCodecJpeg, DamagedDataIsRefused)
{
    TempDir dir;
    const std::string path = dir.slash() + "colour.jpg";
    const std::vector<unsigned char> rgb = colourFrame();
    ASSERT_TRUE(JpegFile::RGBToJpegFile(path.c_str(), rgb.data(), kWidth, kHeight, true, 95));
    const std::string bytes = cutScan(readText(path));
    writeText(path, bytes);

    std::vector<unsigned char> back(rgb.size());
    int w = 0, h = 0;
    // The refusal must be the same in both modes; only the printed message may differ.
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(JpegFile::JpegFileToRGB_bounded(back.data(), back.size(), path.c_str(), w, h, quiet));
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  quiet ? "" : "JPEG Fatal Error damaged image: Corrupt JPEG data: premature end of data segment\n");
    }
    // The same damaged bytes, decoded from memory instead of a file, must also be refused without
    // printing.
    const std::vector<unsigned char> file(bytes.begin(), bytes.end());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(JpegFile::JpegMemoryToRGB(file.data(), file.size(), back.data(), back.size(), w, h, true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
