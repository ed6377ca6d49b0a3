// The per-frame files: golden content, labelling rules, round-trip
// tolerances, and refusal of corrupt or truncated files.

#include "JpegFile.h"
#include "depth_io_tools.h"
#include "struct_read_write_depth.h"

#include "depth_codec_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace depthtest;

namespace {

// The golden ".ref" text in the first test holds these values as printed with six decimals:
// 320.56854f comes out as 320.568542 because that is the nearest float. Changing one of them means
// changing that text too.
const float kA11 = 526.12384f, kA22 = 320.56854f, kCx = 240.0f, kCy = 320.0f;
const char* kStamp = "2013-06-01T10-05-07.042000";

// An allocated record, released at the end of the scope.
struct Record {
    // InitStruct has to come before Allocate, because Allocate refuses a record that already holds
    // arrays and so has to find the fields in a known state.
    struct_read_write_depth r;
    Record(int width = kWidth, int height = kHeight)
    {
        InitStruct(r);
        Allocate(r, width, height);
    }
    // An ASSERT_ macro that fails returns from the test at once; releasing in the destructor keeps
    // the arrays from leaking on that path as well.
    ~Record() { DeAllocate(r); }
};

// Writes one depth frame under kStamp with the shared calibration values. Without a colour pointer
// the colour flag is false, so the "bgrimage" stem is passed but no picture is asked for. The
// default verification of -1 is overridden by tests that want another level.
bool writeFrame(Record& rec, const std::string& folder, const float* depth, int verification = -1,
                const unsigned char* colour = nullptr)
{
    return write_compressed_data(true, verification, rec.r, folder.c_str(), "depth", colour != nullptr, "bgrimage",
                                 colour, true, 8, 0, kStamp, depth, kA11, kA22, kCx, kCy, 0);
}

// Builds the common start of a frame's file names, without an extension. It has to match the stamp
// and the "depth" stem that writeFrame passes, since the loaders add ".rle", ".ref", ".jpg" and
// ".err" to it themselves.
std::string stemOf(const TempDir& dir)
{
    return dir.slash() + kStamp + "-depth";
}

} // namespace

TEST(DepthCodecFrame, GoldenFilesOfAConstantTwoMetreFrame)
{
    TempDir dir;
    // The first pixel creates label 0 with reference 2.0, and every other pixel equals that
    // reference. The frame therefore needs one label, one code and no corrections.
    const std::vector<float> depth(kPixels, 2.0f);
    Record rec;
    ASSERT_TRUE(writeFrame(rec, dir.slash(), depth.data()));
    const std::string stem = stemOf(dir);

    // The first line counts the runs, and each later line is a length and a label. The 307200
    // pixels split into ten runs of 30000 and one of 7200, hence 11, although all of them have
    // label 0.
    std::string rle = "11\n";
    for (int i = 0; i < 10; ++i)
        rle += "30000 0\n";
    rle += "7200 0\n\n";
    EXPECT_EQ(readText(stem + ".rle"), rle);
    EXPECT_EQ(readText(stem + ".ref"),
              "nblabels 1 a11 526.123840 a22 320.568542 cx 240.000000 cy 320.000000\n2.000000\n");
    // The header has one two-byte count for each of the six blocks of 256 x 256 that cover the
    // frame, three across and two down. Twelve zero bytes and nothing after them mean that no
    // pixel needed correcting.
    EXPECT_EQ(readText(stem + ".err"), std::string(12, '\0'));
    // The step shares no factor with the width of 640, so the samples fall on changing columns
    // instead of going down the same few.
    for (int i = 0; i < kPixels; i += 997) {
        ASSERT_EQ(rec.r.labels[i], 0);
        // A code is the distance from the reference in centimetres plus 125, so a depth equal to
        // its reference gives (2.0 - 2.0 + 1.25) * 100 = 125.
        ASSERT_EQ(rec.r.codes[i], 125);
    }

    Record back;
    ASSERT_TRUE(load_compressed_data(back.r, stem.c_str(), 0));
    EXPECT_FLOAT_EQ(back.r.a11, kA11);
    EXPECT_FLOAT_EQ(back.r.cy, kCy);
    float worst = 0.0f;
    for (int i = 0; i < kPixels; ++i)
        worst = std::max(worst, std::fabs(back.r.depth[i] - 2.0f));
    EXPECT_LE(worst, 0.03f);
    // X from the row with cx and a11, Y from the column with cy and a22.
    const int row = 100, col = 500, i = row * kWidth + col;
    // At a depth of about 2 m the expected values are X = (100 - 240) * 2 / 526.12, about -0.53,
    // and Y = (500 - 320) * 2 / 320.57, about 1.12. Row and column differ enough that swapping
    // them would show.
    EXPECT_FLOAT_EQ(back.r.X[i], (row - kCx) * back.r.depth[i] / kA11);
    EXPECT_FLOAT_EQ(back.r.Y[i], (col - kCy) * back.r.depth[i] / kA22);
}

TEST(DepthCodecFrame, FileNamesStampFirstAndStemFirst)
{
    TempDir dir;
    const std::vector<float> depth(kPixels, 1.0f);
    const std::vector<unsigned char> colour = colourFrame();
    Record rec;
    ASSERT_TRUE(writeFrame(rec, dir.slash(), depth.data(), -1, colour.data()));
    for (const char* ext : {".rle", ".ref", ".jpg", ".err"})
        EXPECT_TRUE(std::filesystem::exists(dir.slash() + kStamp + "-depth" + ext)) << ext;
    EXPECT_TRUE(std::filesystem::exists(dir.slash() + kStamp + "-bgrimage.jpg"));

    // The second naming form starts with the stem and ends with the frame number padded to eight
    // digits, so number 3 gives "depth-00000003". The stamp is empty here and must leave no trace
    // in the name.
    ASSERT_TRUE(write_compressed_data(false, 0, rec.r, dir.slash().c_str(), "depth", false, "", nullptr, false, 8, 3,
                                      "", depth.data(), 0, 0, 0, 0, 0));
    EXPECT_TRUE(std::filesystem::exists(dir.slash() + "depth-00000003.err"));
}

TEST(DepthCodecFrame, LabellingTakesTheFirstReferenceWithinRange)
{
    // Tiny frames: labels are numbered in order of creation and a depth joins
    // the first label within 1.25 m, not the nearest.
    const struct {
        // In the first case 1.0 opens label 0, and 2.2 lies 1.2 away and joins it with code 120 +
        // 125 = 245. Then 3.0 is 2.0 away and opens label 1, and the last 1.0 goes back to label
        // 0.
        std::vector<float> depths;
        std::vector<int> labels;
        // Code 0 has two meanings: a pixel without a label, or a labelled depth exactly 1.25 m
        // below its reference, such as 0.75 with reference 2.0. Only the label tells them apart.
        std::vector<int> codes;
        std::vector<float> refs;
    } cases[] = {
        {{1.0f, 2.2f, 3.0f, 1.0f}, {0, 0, 1, 0}, {125, 245, 125, 125}, {1.0f, 3.0f}},
        {{2.0f, 3.25f, 0.75f, 2.0f}, {0, 0, 0, 0}, {125, 250, 0, 125}, {2.0f}},     // both ends of a label's range
        {{1.0f, 3.0f, 2.2f, 3.0f}, {0, 1, 0, 1}, {125, 125, 245, 125}, {1.0f, 3.0f}}, // 2.2 is nearer 3.0
        // No measurement (0, NaN, infinity) takes no label.
        {{std::numeric_limits<float>::quiet_NaN(), 1.0f, INFINITY, 0.0f}, {-1, 0, -1, -1}, {0, 125, 0, 0}, {1.0f}},
        {{0.0f, 1.0f, 2.0f, 0.0f}, {-1, 0, 0, -1}, {0, 125, 225, 0}, {1.0f}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        // A new record for each case keeps labels and references of the case before out of the
        // comparison. The files have the same names each time and are simply written again.
        Record rec(4, 1);
        ASSERT_TRUE(write_compressed_data(true, 1, rec.r, dir.slash().c_str(), "depth", false, "", nullptr, true, 8,
                                          0, kStamp, c.depths.data(), 1, 1, 0, 0, 0));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(rec.r.labels[i], c.labels[i]) << i;
            EXPECT_EQ(rec.r.codes[i], c.codes[i]) << i;
        }
        for (size_t j = 0; j < c.refs.size(); ++j)
            EXPECT_FLOAT_EQ(rec.r.refDepths[j], c.refs[j]);
        // The entry after the last expected reference must be -1. Without this check an extra
        // label, created but used by no pixel, would go unnoticed.
        EXPECT_EQ(rec.r.refDepths[c.refs.size()], -1.0f);
    }
}

TEST(DepthCodecFrame, RoundTripStaysWithinTheToleranceOfEachDepthBand)
{
    TempDir dir;
    const std::vector<float> depth = roomFrame();
    Record rec;
    ASSERT_TRUE(writeFrame(rec, dir.slash(), depth.data(), 1));
    Record back;
    ASSERT_TRUE(load_compressed_data(back.r, stemOf(dir).c_str(), 0));

    // Each band's tolerance; quantisation to centimetre codes adds up to 5 mm
    // and may lift a depth near the top of a band into the next band's
    // tolerance, so pixels within 5 mm of a band's top are held to the next.
    const struct {
        // A band includes its lower end and excludes its upper one, so a depth of exactly 2.0 is
        // held to 0.03. The first band starts above zero to leave out the holes, which are checked
        // on their own below.
        float from, to, tolerance;
    } bands[] = {{0.01f, 1.0f, 0.01f}, {1.0f, 2.0f, 0.02f},
                 {2.0f, 3.0f, 0.03f}, {3.0f, 4.0f, 0.04f},  {4.0f, 100.0f, 0.05f}};
    for (size_t b = 0; b < sizeof bands / sizeof bands[0]; ++b) {
        const auto& band = bands[b];
        int count = 0;
        for (int i = 0; i < kPixels; ++i) {
            const float z = depth[i];
            if (z < band.from || z >= band.to)
                continue;
            ++count;
            // A depth of 1.998, for instance, may be coded as 2.00 and is then allowed the 0.03 of
            // the next band. The last band has no next one, and the test on b keeps bands[b + 1]
            // inside the array.
            const bool nearTop = z + 0.0051f >= band.to && b + 1 < sizeof bands / sizeof bands[0];
            // Half a centimetre step is 5 mm; the extra 0.1 mm leaves room for float rounding.
            const float tolerance = (nearTop ? bands[b + 1].tolerance : band.tolerance) + 0.0051f;
            const float error = std::fabs(back.r.depth[i] - z);
            ASSERT_LE(error, tolerance) << "depth " << z << " at pixel " << i;
        }
        // An empty band would pass without testing anything, so roomFrame has to keep depths in
        // all five. Its nearest floor row, 479, gives 0.4 + 120 / 239, about 0.90 m, and so fills
        // the first.
        EXPECT_GT(count, 0) << band.from;
    }
    // No measurement reads back as exactly no depth.
    int holes = 0;
    for (int i = 0; i < kPixels; ++i) {
        if (depth[i] == 0.0f) {
            ++holes;
            ASSERT_EQ(back.r.depth[i], 0.0f) << "pixel " << i;
        }
    }
    EXPECT_GT(holes, 0);
}

TEST(DepthCodecFrame, DepthOnlyReadingGivesTheSameDepthAndItsMillimetres)
{
    TempDir dir;
    const std::vector<float> depth = roomFrame();
    Record rec;
    ASSERT_TRUE(writeFrame(rec, dir.slash(), depth.data()));
    Record full;
    ASSERT_TRUE(load_compressed_data(full.r, stemOf(dir).c_str(), 0));

    Record depthOnly;
    depthOnly.r.coordinateMaps = false;
    // The filler is 43981, far above any millimetre value of this room, so an entry that the
    // loader leaves untouched fails the comparison below.
    std::vector<unsigned short> mm(kPixels, 0xABCD);
    depthOnly.r.millimetres = mm.data();
    ASSERT_TRUE(load_compressed_data(depthOnly.r, stemOf(dir).c_str(), 0));
    bool coordinatesSeen = false;
    for (int i = 0; i < kPixels; ++i) {
        ASSERT_EQ(depthOnly.r.depth[i], full.r.depth[i]) << "pixel " << i;
        // Millimetres are cut off, not rounded: 1.9996 m gives 1999. Depths may reach 255 m, which
        // is 255000 mm, so the value is held to 65535 before the cast; converting a float outside
        // the target's range is undefined.
        const float truncated = std::trunc(full.r.depth[i] * 1000.0f);
        const unsigned short expected =
            truncated > 0.0f ? static_cast<unsigned short>(std::min(truncated, 65535.0f)) : 0;
        ASSERT_EQ(mm[i], expected) << "pixel " << i << " depth " << full.r.depth[i];
        ASSERT_EQ(depthOnly.r.X[i], 0.0f);
        ASSERT_EQ(depthOnly.r.Y[i], 0.0f);
        coordinatesSeen = coordinatesSeen || full.r.X[i] != 0.0f;
    }
    // If the full reading had only zeros in X as well, the zero checks on the depth-only record
    // would prove nothing.
    EXPECT_TRUE(coordinatesSeen);

    // A frame that cannot be read leaves no millimetre of the last one.
    std::filesystem::remove(stemOf(dir) + ".err");
    // The buffer still holds the frame read above. The failed load has to clear it, or a caller
    // that uses only the millimetres would take the old frame for a new one.
    ASSERT_FALSE(load_compressed_data_Tarvel(depthOnly.r, stemOf(dir).c_str()));
    EXPECT_EQ(std::count(mm.begin(), mm.end(), 0), kPixels);
}

TEST(DepthCodecFrame, CorrectionsAreExactlyThePixelsTheJpegMovesTooFar)
{
    // The ".err" file against its definition: a labelled pixel is corrected
    // when the depth of its code read back from the ".jpg" (held to [0, 255])
    // differs from the depth of its exact code by more than the threshold of
    // the exact depth; records go block by block, row by row.
    TempDir dir;
    std::vector<float> depth = roomFrame(40.0f);
    // The offsets repeat as -0.4, 0 and +0.4 over every thirteenth pixel. Holes may be hit too,
    // which does no harm here because the check below goes by the labels in the record and not by
    // this input.
    for (int i = 0; i < kPixels; i += 13)
        depth[i] += 0.4f * static_cast<float>((i / 13) % 3) - 0.4f; // speckle that JPEG cannot keep
    Record rec;
    ASSERT_TRUE(writeFrame(rec, dir.slash(), depth.data()));
    std::vector<unsigned char> jpeg(static_cast<size_t>(kPixels) * 3);
    int w = 0, h = 0;
    ASSERT_TRUE(JpegFile::JpegFileToRGB_fast(jpeg.data(), (stemOf(dir) + ".jpg").c_str(), w, h));
    // The header comes first in the file but its counts are known only after each block is
    // scanned, so twelve bytes are reserved here and filled in at the end of each block.
    std::string expected(12, '\0');
    int total = 0;
    for (int block = 0; block < 6; ++block) {
        int count = 0;
        // Block 4, for example, covers rows 256 to 479 and columns 256 to 511. The minimum cuts
        // the lower blocks to 224 rows and the right-hand ones to 128 columns.
        for (int row = (block / 3) * 256; row < std::min(kHeight, (block / 3) * 256 + 256); ++row) {
            for (int col = (block % 3) * 256; col < std::min(kWidth, (block % 3) * 256 + 256); ++col) {
                const int i = row * kWidth + col;
                const int label = rec.r.labels[i];
                // A pixel without a label has no reference depth, and its -1 must not be used as
                // an index into refDepths.
                if (label < 0)
                    continue;
                const float ref = rec.r.refDepths[label];
                const float exact = static_cast<float>(rec.r.codes[i]) / 100.0f - 1.25f + ref;
                const float fromJpeg =
                    std::min(255.0f, std::max(0.0f, static_cast<float>(jpeg[3 * i]) / 100.0f - 1.25f + ref));
                if (std::fabs(exact - fromJpeg) > GetCompressionErrorThreshold(exact)) {
                    ++count;
                    // A record is three bytes: row and column inside the block, which fit a byte
                    // because blocks are 256 wide and high, then the exact code that replaces the
                    // one from the JPEG.
                    expected += static_cast<char>(row % 256);
                    expected += static_cast<char>(col % 256);
                    expected += static_cast<char>(rec.r.codes[i]);
                }
            }
        }
        // Counts are stored high byte first: 300 records would be written as 1 and 44.
        expected[2 * block] = static_cast<char>(count / 256);
        expected[2 * block + 1] = static_cast<char>(count % 256);
        total += count;
    }
    EXPECT_GT(total, 0);
    EXPECT_EQ(readText(stemOf(dir) + ".err"), expected);
}

TEST(DepthCodecFrame, SmallFrameEdgeCasesThatStillRead)
{
    TempDir dir;
    const std::string stem = dir.slash() + "f";
    const int w = 4, h = 2;
    // Code image: 126 in every channel, which the grey conversion stores as
    // 125, the code of the reference depth itself.
    const std::vector<unsigned char> codes(w * h * 3, 126);
    ASSERT_TRUE(JpegFile::RGBToJpegFile((stem + ".jpg").c_str(), codes.data(), w, h, false, 95));
    const std::string header = "nblabels 1 a11 1 a22 1 cx 0 cy 0\n";
    // The header keeps its six counts even for a frame of 4 x 2 pixels, which lies wholly in block
    // 0.
    const std::string noErrors(12, '\0');
    const struct {
        const char* name;
        // In the last case block 0 counts two records. The first sets row 0, column 3 to code 0x96
        // = 150, so 1.50 - 1.25 + 1.5 = 1.75; the second names row 100, column 100 and is skipped.
        // Explicit lengths are needed because the strings contain zero bytes.
        std::string rle, ref, err;
        std::vector<float> expected;
    } cases[] = {
        {"no labels gives zeros", "1\n8 0\n", "nblabels 0 a11 1 a22 1 cx 0 cy 0\n", noErrors,
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"runs short of the frame leave no depth", "1\n5 0\n", header + "1.5\n", noErrors,
         {1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 0, 0, 0}},
        {"runs past the frame are cut", "2\n6 0\n9 0\n", header + "1.5\n", noErrors,
         {1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f}},
        {"label -1 is no depth", "2\n2 -1\n6 0\n", header + "1.5\n", noErrors,
         {0, 0, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f}},
        {"decoded depths are clamped to [0, 255]", "2\n4 0\n4 1\n",
         "nblabels 2 a11 1 a22 1 cx 0 cy 0\n-9.0\n300.0\n", noErrors, {0, 0, 0, 0, 255, 255, 255, 255}},
        {"corrections inside the frame apply, outside are skipped", "1\n8 0\n", header + "1.5\n",
         std::string("\0\2\0\0\0\0\0\0\0\0\0\0", 12) + std::string("\0\3\x96", 3) + std::string("\x64\x64\x01", 3),
         {1.5f, 1.5f, 1.5f, 1.75f, 1.5f, 1.5f, 1.5f, 1.5f}},
    };
    for (const auto& c : cases) {
        writeText(stem + ".rle", c.rle);
        writeText(stem + ".ref", c.ref);
        writeText(stem + ".err", c.err);
        Record back(w, h);
        ASSERT_TRUE(load_compressed_data(back.r, stem.c_str(), 0)) << c.name;
        // The tolerance is one code step of 1 cm and a little for float rounding, so a JPEG value
        // one off still passes.
        for (int i = 0; i < w * h; ++i)
            EXPECT_NEAR(back.r.depth[i], c.expected[i], 0.011f) << c.name << " pixel " << i;
    }
}

TEST(DepthCodecFrame, CorruptOrTruncatedFilesFailClearly)
{
    TempDir dir;
    const std::vector<float> depth = roomFrame();
    Record rec;
    ASSERT_TRUE(writeFrame(rec, dir.slash(), depth.data()));
    const std::string stem = stemOf(dir);
    const std::string rle = readText(stem + ".rle"), ref = readText(stem + ".ref"), jpg = readText(stem + ".jpg"),
                      err = readText(stem + ".err");
    // The case that cuts the run file in half needs several runs, so that the cut leaves fewer
    // than the first line announces.
    ASSERT_GT(std::stoi(rle), 2);

    // Each case damages one file and leaves the other three good, so a refusal can only come from
    // the named damage.
    const struct {
        const char* name;
        const char* ext;
        std::function<std::string()> content; // empty result with remove=true deletes the file
        bool remove;
    } cases[] = {
        {"missing .rle", ".rle", [] { return std::string(); }, true},
        {"missing .ref", ".ref", [] { return std::string(); }, true},
        {"missing .jpg", ".jpg", [] { return std::string(); }, true},
        {"missing .err", ".err", [] { return std::string(); }, true},
        {".rle cut inside its runs", ".rle", [&] { return rle.substr(0, rle.size() / 2); }, false},
        {".rle of 0 bytes", ".rle", [] { return std::string(); }, false},
        {".rle of blanks only", ".rle", [] { return std::string(" \n\n"); }, false},
        {".rle with words in place of numbers", ".rle", [] { return std::string("3\n10 zero\n"); }, false},
        {".rle negative run count", ".rle", [] { return std::string("-4\n"); }, false},
        {".rle label beyond the labels", ".rle", [] { return std::string("1\n307200 99\n"); }, false},
        {".rle label below -1", ".rle", [] { return std::string("1\n307200 -2\n"); }, false},
        {".ref without its reference depths", ".ref", [&] { return ref.substr(0, ref.find('\n') + 1); }, false},
        {".ref with a wrong word", ".ref", [] { return std::string("nblabels 1 b11 1 a22 1 cx 0 cy 0\n1.0\n"); }, false},
        {".ref with more labels than pixels", ".ref",
         [] { return std::string("nblabels 400000 a11 1 a22 1 cx 0 cy 0\n1.0\n"); }, false},
        {".ref with a reference that is not a number", ".ref",
         [] { return std::string("nblabels 1 a11 1 a22 1 cx 0 cy 0\nnan\n"); }, false},
        {".jpg cut short", ".jpg", [&] { return jpg.substr(0, jpg.size() / 3); }, false},
        {".jpg that is not a JPEG", ".jpg", [] { return std::string("GIF89a"); }, false},
        {".err shorter than its header", ".err", [] { return std::string(7, '\0'); }, false},
        {".err with fewer records than counted", ".err",
         [] { return std::string("\0\5\0\0\0\0\0\0\0\0\0\0\1\2\3", 15); }, false},
    };
    for (const auto& c : cases) {
        const std::string path = stem + c.ext;
        // The content is kept before the damage and written back at the end of the round.
        // Otherwise a later case would fail because of an earlier one and test nothing of its own.
        const std::string original = readText(path);
        if (c.remove)
            std::filesystem::remove(path);
        else
            writeText(path, c.content());
        Record back;
        EXPECT_FALSE(load_compressed_data(back.r, stem.c_str(), 0)) << c.name;
        EXPECT_FALSE(load_compressed_data_Tarvel(back.r, stem.c_str())) << c.name;
        writeText(path, original);
    }
    // A code image of another size than the record's.
    Record other(320, 240);
    EXPECT_FALSE(load_compressed_data(other.r, stem.c_str(), 0));
    // The restored files read again.
    Record back;
    // This also shows that the refusals above came from the damage and not from the good files
    // themselves.
    EXPECT_TRUE(load_compressed_data(back.r, stem.c_str(), 0));
}

TEST(DepthCodecFrame, AllocationRulesAndWriteFailures)
{
    Record rec(8, 8);
    EXPECT_FALSE(Allocate(rec.r, 8, 8)); // already holds arrays
    // Initialised but never allocated, this record has no arrays to encode into, and the write has
    // to refuse it even though the folder exists.
    struct_read_write_depth empty;
    InitStruct(empty);
    const std::vector<float> depth(64, 1.0f);
    EXPECT_FALSE(write_compressed_data(true, -1, empty, "/tmp/", "d", false, "", nullptr, true, 8, 0, kStamp,
                                       depth.data(), 1, 1, 0, 0, 0));
    // Here the record is good, also after the refused second Allocate, and only the folder is
    // missing, so the failure has to come from opening the files.
    EXPECT_FALSE(write_compressed_data(true, -1, rec.r, "/nonexistent-folder/", "d", false, "", nullptr, true, 8, 0,
                                       kStamp, depth.data(), 1, 1, 0, 0, 0));
}
