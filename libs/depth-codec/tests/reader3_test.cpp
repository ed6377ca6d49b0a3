// Reading a version-3 recording in time order between a start and a stop.

#include "Qow_RGBD_CameraCompression3.h"

#include "depth_codec_test_support.h"
#include "TerminalInput.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

using namespace depthtest;
namespace fs = std::filesystem;

namespace {

using Stamp = std::array<int, 7>;

// Year, month, day, hour, minute, second and millisecond, in ascending order. The eight frames
// fall into six different minutes, three of them in 10:05; the expected indices, skips and folder
// listings in the tests below depend on this.
const Stamp kRecorded[] = {
    {2013, 6, 1, 10, 5, 10, 0},   {2013, 6, 1, 10, 5, 40, 0},    {2013, 6, 1, 10, 5, 50, 500},
    {2013, 6, 1, 10, 6, 5, 0},    {2013, 6, 1, 10, 59, 59, 900}, {2013, 6, 1, 11, 0, 0, 100},
    {2013, 6, 2, 10, 5, 0, 0},    {2026, 12, 14, 8, 0, 0, 0},
};

// Each frame's depth tells its position in the recording.
float depthOf(size_t frame)
{
    // Frame 0 lies at 1.0 m and frame 7 at 2.75 m. Steps of 0.25 are far wider than the tolerance
    // of 0.02 used below, so one frame cannot pass for another.
    return 1.0f + 0.25f * static_cast<float>(frame);
}

// Writes all frames of kRecorded into the folder. It returns void because ASSERT_TRUE needs that;
// a failed assertion leaves only this helper, and the calling test goes on.
void record(const std::string& folder, bool colour)
{
    Qow_RGBD_CameraCompression3_parameters p;
    p.SetWriteMode();
    p.SetCameraType(1);
    p.SetDirectory(folder.c_str());
    p.SetDepthStem("depth");
    if (colour)
        p.SetBGRStem("bgrimage");
    p.SetMaxFPS(-1.0f);
    Qow_RGBD_CameraCompression3 recorder(p);
    std::vector<unsigned char> bgr(static_cast<size_t>(kPixels) * 3);
    for (size_t i = 0; i < static_cast<size_t>(kPixels); ++i) {
        // The three channels differ so that a swap of blue and red on the way through the files
        // shows up.
        bgr[3 * i] = 10;  // blue
        bgr[3 * i + 1] = 20;
        bgr[3 * i + 2] = 30; // red
    }
    for (size_t f = 0; f < sizeof kRecorded / sizeof kRecorded[0]; ++f) {
        std::vector<float> depth(kPixels, depthOf(f));
        // One pixel without a measurement in each frame lets the tests check that a hole stays a
        // hole and is left out of the valid mask.
        depth[0] = 0.0f;
        const Stamp& s = kRecorded[f];
        ASSERT_TRUE(recorder.RecordFrameBGR(depth.data(), colour ? bgr.data() : nullptr, static_cast<int>(f), s[0],
                                            s[1], s[2], s[3], s[4], s[5], s[6]));
    }
}

// Sets up reading for frames between start and stop. The colour stem is set only on request: the
// reader then needs a colour file for each frame, while without the stem depth alone is enough.
Qow_RGBD_CameraCompression3_parameters readParameters(const std::string& folder, const Stamp& start,
                                                      const Stamp& stop, bool colour)
{
    Qow_RGBD_CameraCompression3_parameters p;
    p.SetDirectory(folder.c_str());
    p.SetDepthStem("depth");
    if (colour)
        p.SetBGRStem("bgrimage");
    p.SetMaxFPS(8.0f);
    p.SetReadMode(start[0], start[1], start[2], start[3], start[4], start[5], start[6], stop[0], stop[1], stop[2],
                  stop[3], stop[4], stop[5], stop[6]);
    return p;
}

// There is one status for each call, the final NoMoreFrames included, but a stamp only for frames
// that were read, so the two lists have different lengths.
struct Outcome {
    std::vector<Qow_RGBD_CameraCompression3::FrameStatus> statuses;
    std::vector<Stamp> stamps;
    std::string output;
};

// Reads a window to its end and gathers what the reader returned and printed. The printed text
// matters because the tests count the folder listings in it.
Outcome readAll(const std::string& folder, const Stamp& start, const Stamp& stop, bool colour = false)
{
    auto p = readParameters(folder, start, stop, colour);
    Qow_RGBD_CameraCompression3 reader(p);
    Outcome out;
    std::vector<float> depth(kPixels);
    // Google Test allows one capture of standard output at a time, so each start has to be matched
    // by a GetCapturedStdout before the next one.
    testing::internal::CaptureStdout();
    // The limit turns a reader that never reports its end into a failing test instead of a hanging
    // one. The longest window needs nine calls, eight frames and the end.
    for (int call = 0; call < 40; ++call) {
        Stamp stamp{};
        const auto status = reader.ReadNextFrame(true, depth.data(), nullptr, stamp.data());
        out.statuses.push_back(status);
        if (status == Qow_RGBD_CameraCompression3::FrameRead)
            out.stamps.push_back(stamp);
        if (status == Qow_RGBD_CameraCompression3::NoMoreFrames)
            break;
    }
    out.output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(reader.reachedWantedStopTime);
    return out;
}

size_t countOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    // The search goes on one character after each match, so overlapping matches would count
    // separately.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The recording is made once and shared by the tests of this fixture, which only read it. Tests
// that damage files or need another recording make a folder of their own.
class DepthCodecReader3 : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = new TempDir;
        record(dir->path(), true);
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    static TempDir* dir;
};

TempDir* DepthCodecReader3::dir = nullptr;

} // namespace

TEST_F(DepthCodecReader3, WindowsReturnTheirFramesInTimeOrderAndNothingAfterTheStop)
{
    using S = Qow_RGBD_CameraCompression3;
    const struct {
        const char* name;
        // Both ends belong to the window: with the stop at 10:06:05, the frame taken at exactly
        // that time is still returned.
        Stamp start, stop;
        std::vector<size_t> frames; // indices into kRecorded
        // Only frames in a minute folder that is opened anyway are counted. With the start at
        // 10:05:30, the frame of 10:05:10 is skipped one call at a time; with the start at 12:00,
        // the morning's folders are never opened and the count is 0.
        int skipped;                // frames passed over before the start
        // In the first case the folders are 10:05, 10:06, 10:59 and 11:00, hence 4. The empty
        // minutes between them must not be searched.
        size_t listings;            // minute folders listed
    } cases[] = {
        {"start inside a minute, across the hour", {2013, 6, 1, 10, 5, 30, 0}, {2013, 6, 1, 11, 30, 0, 0},
         {1, 2, 3, 4, 5}, 1, 4},
        {"stop inside a minute", {2013, 6, 1, 10, 0, 0, 0}, {2013, 6, 1, 10, 5, 45, 0}, {0, 1}, 0, 1},
        {"stop exactly on a frame", {2013, 6, 1, 10, 5, 41, 0}, {2013, 6, 1, 10, 6, 5, 0}, {2, 3}, 2, 2},
        {"across days and a gap of thirteen years", {2013, 6, 1, 12, 0, 0, 0}, {2030, 1, 1, 0, 0, 0, 0}, {6, 7}, 0,
         2},
        {"the whole recording", {2013, 1, 1, 0, 0, 0, 0}, {2027, 1, 1, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7}, 0, 6},
    };
    for (const auto& c : cases) {
        const Outcome out = readAll(dir->path(), c.start, c.stop, true);
        ASSERT_EQ(out.stamps.size(), c.frames.size()) << c.name;
        for (size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_EQ(out.stamps[i], kRecorded[c.frames[i]]) << c.name << " frame " << i;
        int skipped = 0;
        for (auto s : out.statuses)
            skipped += s == S::FrameSkippedBeforeStart ? 1 : 0;
        EXPECT_EQ(skipped, c.skipped) << c.name;
        EXPECT_EQ(out.statuses.back(), S::NoMoreFrames) << c.name;
        // Only minute folders that exist are listed.
        EXPECT_EQ(countOf(out.output, "searching for '"), c.listings) << c.name;
        EXPECT_EQ(countOf(out.output, "REACHED asked stop reading time (press)"), 1u) << c.name;
    }
}

TEST_F(DepthCodecReader3, ReachingTheStopAtATerminalDoesNotWaitForAnybody)
{
    // A replay started from a terminal, with nobody typing, runs to its end.
    Outcome out;
    EXPECT_TRUE(vyrTest::TerminalInput::finishes(
        [&] { out = readAll(dir->path(), {2013, 6, 1, 10, 0, 0, 0}, {2013, 6, 1, 10, 5, 45, 0}, true); }));
    EXPECT_EQ(countOf(out.output, "REACHED asked stop reading time (press)"), 1u);
    // Calling back() on an empty vector is undefined, so the test has to stop here if no status
    // came back.
    ASSERT_FALSE(out.statuses.empty());
    EXPECT_EQ(out.statuses.back(), Qow_RGBD_CameraCompression3::NoMoreFrames);
}

TEST_F(DepthCodecReader3, AnEmptyWindowEndsAtOnceAndStaysEnded)
{
    auto p = readParameters(dir->path(), {2013, 6, 1, 0, 0, 0, 0}, {2013, 6, 1, 0, 0, 0, 0}, true);
    // This second call replaces the window set by readParameters. The years 2014 and 2015 fall
    // into the gap between the frames of 2013 and the one of 2026.
    p.SetReadMode(2014, 1, 1, 0, 0, 0, 0, 2015, 12, 31, 0, 0, 0, 0);
    Qow_RGBD_CameraCompression3 reader(p);
    testing::internal::CaptureStdout();
    // The calls are repeated on purpose: once ended, the reader has to stay ended through both
    // ways of reading, and the warning counted below has to appear once, not once per call.
    EXPECT_FALSE(reader.Read(true, 0));
    EXPECT_FALSE(reader.Read(true, 0));
    EXPECT_EQ(reader.ReadNextFrame(true, nullptr, nullptr, nullptr), Qow_RGBD_CameraCompression3::NoMoreFrames);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(reader.reachedWantedStopTime);
    EXPECT_FALSE(reader.REACHED_WANTED_START_TIME);
    EXPECT_EQ(countOf(output, "searching for"), 0u);
    EXPECT_EQ(countOf(output, " WARNING - sub dir content file non existent"), 1u);

    // Without a read window nothing is read.
    Qow_RGBD_CameraCompression3_parameters none;
    none.SetDirectory(dir->path().c_str());
    none.SetDepthStem("depth");
    none.SetMaxFPS(8.0f);
    // These parameters were given neither a read window nor write mode, so both calls have to fail
    // without looking for frames.
    Qow_RGBD_CameraCompression3 unset(none);
    EXPECT_FALSE(unset.Read(false, 0));
    EXPECT_FALSE(unset.Read(false, 0));
}

TEST_F(DepthCodecReader3, FramesComeBackAsMetresAndBlueGreenRed)
{
    auto p = readParameters(dir->path(), {2013, 6, 1, 10, 5, 0, 0}, {2013, 6, 1, 10, 5, 59, 0}, true);
    Qow_RGBD_CameraCompression3 reader(p);
    std::vector<float> depth(kPixels);
    std::vector<unsigned char> bgr(static_cast<size_t>(kPixels) * 3);
    Stamp stamp{};
    ASSERT_EQ(reader.ReadNextFrame(true, depth.data(), bgr.data(), stamp.data()),
              Qow_RGBD_CameraCompression3::FrameRead);
    EXPECT_EQ(reader.getCurrentTimestamp(), "2013-06-01T10-05-10.000000");
    EXPECT_EQ(depth[0], 0.0f);
    // Pixel 5000 lies at row 7, column 520, well away from the hole at pixel 0, and should hold
    // the constant depth of frame 0.
    EXPECT_NEAR(depth[5000], depthOf(0), 0.02f);
    // JPEG is lossy, so a channel may be off by up to 3. The values lie 10 apart, which still
    // tells blue, green and red from each other.
    EXPECT_NEAR(bgr[3 * 5000], 10, 3);
    EXPECT_NEAR(bgr[3 * 5000 + 1], 20, 3);
    EXPECT_NEAR(bgr[3 * 5000 + 2], 30, 3);
    EXPECT_FLOAT_EQ(reader.GetIntrinsic_a11(), 526.12384f);
    EXPECT_TRUE(reader.validMask.arr[5000]);
    // The mask follows the depth: pixel 0 was recorded without a measurement.
    EXPECT_FALSE(reader.validMask.arr[0]);
    EXPECT_TRUE(reader.REACHED_WANTED_START_TIME);
}

TEST(DepthCodecReader3Colour, WithoutColourFilesTheColourIsAGreyPictureOfTheDepth)
{
    TempDir dir;
    record(dir.path(), false);
    auto p = readParameters(dir.path(), {2013, 6, 1, 10, 5, 0, 0}, {2013, 6, 1, 10, 7, 0, 0}, false);
    Qow_RGBD_CameraCompression3 reader(p);
    ASSERT_TRUE(reader.Read(true, 0));
    EXPECT_EQ(reader.colourBuffer[0], 0); // no depth
    // Equal first and second channels at a pixel that has depth, together with a high value, show
    // that the picture comes from the depth and not from an unfilled buffer.
    const unsigned char grey = reader.colourBuffer[3 * 5000];
    EXPECT_GE(grey, 240);
    EXPECT_EQ(reader.colourBuffer[3 * 5000 + 1], grey);
}

TEST(DepthCodecReader3Failures, ABrokenFrameFailsAloneAndReadingGoesOn)
{
    TempDir dir;
    record(dir.path(), true);
    // Frame 1 loses its colour file, frame 2 its correction file.
    const std::string minute = dir.path() + "/2013-06-01/10h/05mn/";
    // The file names give the fraction of a second in six digits, so the 500 milliseconds of frame
    // 2 appear as ".500000".
    fs::remove(minute + "2013-06-01T10-05-40.000000-bgrimage.jpg");
    fs::remove(minute + "2013-06-01T10-05-50.500000-depth.err");
    auto p = readParameters(dir.path(), {2013, 6, 1, 10, 0, 0, 0}, {2013, 6, 1, 10, 7, 0, 0}, true);
    Qow_RGBD_CameraCompression3 reader(p);
    using S = Qow_RGBD_CameraCompression3;
    // A failed frame uses up its own call and the next call moves on. Frame 3 at 10:06:05 is the
    // last before the stop at 10:07, so the fifth call reports the end.
    const S::FrameStatus expected[] = {S::FrameRead, S::FrameFailed, S::FrameFailed, S::FrameRead, S::NoMoreFrames};
    std::vector<float> depth(kPixels);
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i) {
        EXPECT_EQ(reader.ReadNextFrame(true, depth.data(), nullptr, nullptr), expected[i]) << i;
        if (expected[i] == S::FrameRead) {
            // The index of the call is also the number of the frame, because nothing is skipped
            // before the start and failed frames are counted too.
            EXPECT_NEAR(depth[5000], depthOf(i), 0.02f) << i;
        }
    }
}

// A depth or colour JPEG whose data its decoder warns of as damaged fails
// its frame alone, as a missing file does.
TEST(DepthCodecReader3Failures, ADamagedJpegFailsItsFrameAlone)
{
    TempDir dir;
    record(dir.path(), true);
    const std::string minute = dir.path() + "/2013-06-01/10h/05mn/";
    // One file is the depth picture of frame 1 and the other the colour picture of frame 2, so
    // both kinds of damage are covered in one run.
    for (const char* file : {"2013-06-01T10-05-40.000000-depth.jpg", "2013-06-01T10-05-50.500000-bgrimage.jpg"}) {
        const std::string path = minute + file;
        const std::string bytes = readText(path);
        // cutScan returns its input unchanged when it finds no start of scan data. The files would
        // then be intact and the test would check nothing.
        ASSERT_NE(cutScan(bytes), bytes) << path;
        writeText(path, cutScan(bytes));
    }
    auto p = readParameters(dir.path(), {2013, 6, 1, 10, 0, 0, 0}, {2013, 6, 1, 10, 7, 0, 0}, true);
    Qow_RGBD_CameraCompression3 reader(p);
    using S = Qow_RGBD_CameraCompression3;
    const S::FrameStatus expected[] = {S::FrameRead, S::FrameFailed, S::FrameFailed, S::FrameRead, S::NoMoreFrames};
    std::vector<float> depth(kPixels);
    std::vector<unsigned char> colour(static_cast<size_t>(kPixels) * 3);
    testing::internal::CaptureStdout();
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i)
        EXPECT_EQ(reader.ReadNextFrame(true, depth.data(), colour.data(), nullptr), expected[i]) << i;
    const std::string printed = testing::internal::GetCapturedStdout();
    // One warning is expected for each damaged file, which shows that both frames failed because
    // of the decoder's warning and not for another reason.
    EXPECT_EQ(countOf(printed, "Corrupt JPEG data"), 2u) << printed;
}

TEST(DepthCodecReader3Calibration, ReadsOneNamedFrame)
{
    TempDir dir;
    record(dir.path(), true);
    Qow_RGBD_CameraCompression3_parameters p;
    p.SetDirectory(dir.path().c_str());
    p.SetDepthStem("depth");
    p.SetMaxFPS(8.0f);
    Qow_RGBD_CameraCompression3 reader(p);
    // The stem ends in a dash so that both names can be built from it. The depth argument goes
    // without an extension, as it stands for four files, while the colour argument is a full file
    // name.
    const std::string stem = dir.path() + "/2013-06-01/10h/06mn/2013-06-01T10-06-05.000000-";
    ASSERT_TRUE(reader.read_for_calib_tool((stem + "depth").c_str(), (stem + "bgrimage.jpg").c_str()));
    EXPECT_NEAR(reader.depthBuffer[5000], depthOf(3), 0.02f);
    // The reader's own buffer starts with red, unlike the copy that ReadNextFrame hands out, which
    // starts with blue. The recorded red value was 30.
    EXPECT_NEAR(reader.colourBuffer[3 * 5000], 30, 3); // red first
    EXPECT_FALSE(reader.read_for_calib_tool((stem + "none").c_str()));
    // The depth files are good here, but a colour file that was asked for and is not there still
    // fails the call.
    EXPECT_FALSE(reader.read_for_calib_tool((stem + "depth").c_str(), (stem + "none.jpg").c_str()));
}

TEST(DepthCodecReader3Autumn, TheRepeatedHourIsReadInTheOrderTheFramesWereTaken)
{
    // The night clocks go back in the tests' time zone (Europe/Paris, 26
    // October 2014: 03:00 summer time became 02:00 winter time, at 01:00
    // UTC): the wall-clock minutes 02:00 to 02:59 come twice and their
    // frames share the minute folders. Frames are taken in time order,
    // stamped with wall-clock time; the sixth has the same wall-clock time as
    // the second to the millisecond.
    const long long change = 1414285200000; // milliseconds since the epoch
    const long long taken[] = {change - 3601000, change - 1790000 + 250, change - 1760000, change - 10000,
                               change + 5000,    change + 1810000 + 250, change + 1820000, change + 3630000};
    // The last digit marks the pass: frames of the second time through the hour end in 1. Sorting
    // the names as text would put 02-00-05.000001 before 02-30-10.250000, so the reader has to put
    // the whole first pass before the second.
    const std::vector<std::string> keys = {
        "2014-10-26T01-59-59.000000", "2014-10-26T02-30-10.250000", "2014-10-26T02-30-40.000000",
        "2014-10-26T02-59-50.000000", "2014-10-26T02-00-05.000001", "2014-10-26T02-30-10.250001",
        "2014-10-26T02-30-20.000001", "2014-10-26T03-00-30.000000"};
    TempDir dir;
    {
        Qow_RGBD_CameraCompression3_parameters p;
        p.SetWriteMode();
        p.SetCameraType(1);
        p.SetDirectory(dir.path().c_str());
        p.SetDepthStem("depth");
        p.SetMaxFPS(-1.0f);
        // The recorder lives in a block of its own and is destroyed before the reader is made from
        // the same folder.
        Qow_RGBD_CameraCompression3 recorder(p);
        testing::internal::CaptureStdout();
        for (size_t f = 0; f < std::size(taken); ++f) {
            const std::time_t seconds = static_cast<std::time_t>(taken[f] / 1000);
            std::tm local;
            // The conversion uses the time zone of the process, so the expected keys hold only
            // when the tests run in the zone named above.
            ASSERT_NE(localtime_r(&seconds, &local), nullptr);
            const std::vector<float> depth(kPixels, depthOf(f));
            // Only wall-clock fields are passed, without the summer-time flag. The second and
            // sixth frames thus arrive with identical date and time, and the recorder has to tell
            // the passes apart by itself. The tm fields count years from 1900 and months from 0,
            // hence the additions.
            ASSERT_TRUE(recorder.RecordFrameBGR(depth.data(), nullptr, static_cast<int>(f), local.tm_year + 1900,
                                                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                                local.tm_sec, static_cast<int>(taken[f] % 1000)));
        }
        testing::internal::GetCapturedStdout();
    }

    auto p = readParameters(dir.path(), {2014, 10, 26, 1, 0, 0, 0}, {2014, 10, 26, 4, 0, 0, 0}, false);
    Qow_RGBD_CameraCompression3 reader(p);
    std::vector<std::string> read;
    std::vector<float> depths;
    std::vector<float> depth(kPixels);
    testing::internal::CaptureStdout();
    for (int call = 0; call < 40; ++call) {
        const auto status = reader.ReadNextFrame(false, depth.data(), nullptr, nullptr);
        if (status == Qow_RGBD_CameraCompression3::NoMoreFrames)
            break;
        ASSERT_EQ(status, Qow_RGBD_CameraCompression3::FrameRead);
        // The timestamp text is compared because the seven numbers of a stamp stop at milliseconds
        // and would be the same for the two twins.
        read.push_back(reader.getCurrentTimestamp());
        depths.push_back(depth[kPixels / 2]);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(read, keys);
    // Each frame is its own, none written over by its twin of the other pass.
    ASSERT_EQ(depths.size(), std::size(taken));
    // Matching names alone would not show a frame stored under its twin's name. The depths do: the
    // second frame has 1.25 m and the sixth 2.25 m.
    for (size_t f = 0; f < depths.size(); ++f)
        EXPECT_NEAR(depths[f], depthOf(f), 0.02f) << "frame " << f;
}
