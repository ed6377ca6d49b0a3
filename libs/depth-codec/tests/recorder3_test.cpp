// The version-3 recorder: rate limit, intrinsics, history ring, folder tree.

#include "Qow_RGBD_CameraCompression3.h"

#include "depth_codec_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>

using namespace depthtest;
namespace fs = std::filesystem;

namespace {

// A negative cameraType leaves the type unset, which lets a test check what happens without one. A
// negative fps turns the rate limit off. By default the history ring has a single slot and no
// colour stem is set.
Qow_RGBD_CameraCompression3_parameters writeParameters(const std::string& folder, int cameraType, float fps,
                                                       int bufferSize = 1, bool colour = false)
{
    Qow_RGBD_CameraCompression3_parameters p;
    p.SetWriteMode();
    if (cameraType >= 0)
        p.SetCameraType(cameraType);
    p.SetSizeBuffer(bufferSize);
    p.SetDirectory(folder.c_str());
    p.SetDepthStem("depth");
    if (colour)
        p.SetBGRStem("bgrimage");
    p.SetMaxFPS(fps);
    return p;
}

// Mirrors the recorder's tree of day, hour and minute folders, for example
// 2013-06-01/10h/00mn/2013-06-01T10-00-00.126000-depth.err. Here the stamp comes before the stem,
// the reverse of the version-1 names.
std::string framePath(const std::string& folder, const char* day, const char* hour, const char* minute,
                      const char* stamp, const char* ext)
{
    return folder + "/" + day + "/" + hour + "h/" + minute + "mn/" + stamp + "-depth" + ext;
}

} // namespace

// The gap is measured from the last frame written, not the last one offered, and must be greater
// than 1000 / 8 = 125 ms. After the frame at 0, 125 is still refused and 126 is written; 200 is
// then only 74 ms later, while 252 is 126 ms later and passes.
TEST(DepthCodecRecorder3, RateLimitWritesFramesMoreThanAnEighthOfASecondApart)
{
    TempDir dir;
    auto params = writeParameters(dir.path(), 1, 8.0f);
    Qow_RGBD_CameraCompression3 recorder(params);
    const std::vector<float> depth(kPixels, 1.5f);
    std::memcpy(recorder.depthBuffer, depth.data(), depth.size() * sizeof(float));
    const struct {
        int millisecond;
        bool written;
    } frames[] = {{0, true}, {100, false}, {125, false}, {126, true}, {200, false}, {252, true}};
    for (const auto& f : frames) {
        // The call succeeds for a frame held back by the rate limit too; only recordedThisFrame
        // tells whether it was written.
        ASSERT_TRUE(recorder.apply_with_timestamp(true, 0, 2013, 6, 1, 10, 0, 0, f.millisecond, 0));
        EXPECT_EQ(recorder.recordedThisFrame, f.written) << f.millisecond;
        char stamp[32];
        // File names carry six decimals of a second, so the milliseconds are padded to three
        // digits and followed by three zeros: 126 becomes .126000.
        std::snprintf(stamp, sizeof stamp, "2013-06-01T10-00-00.%03d000", f.millisecond);
        EXPECT_EQ(fs::exists(framePath(dir.path(), "2013-06-01", "10", "00", stamp, ".err")), f.written)
            << f.millisecond;
    }
    // An invalid stamp is neither written nor kept in the ring.
    const int newest = recorder.GetHistoryIndex();
    // 30 February must be rejected as it stands. Normalising it, as mktime() would, gives 2 March
    // and would file the frame under the wrong day.
    EXPECT_FALSE(recorder.apply_with_timestamp(true, 0, 2013, 2, 30, 10, 0, 1, 0, 0));
    EXPECT_EQ(recorder.GetHistoryIndex(), newest);
}

// In spring the wall clock jumps from 01:59:59 to 03:00:00, and in autumn it falls back from
// 02:59:59 to 02:00:00. A limiter that subtracted wall-clock fields would see a gap of almost
// minus one hour in autumn and hold frames back, so the comparison has to be made on instants.
TEST(DepthCodecRecorder3, RateLimitComparesInstantsAcrossClockChanges)
{
    // Forty frames a quarter of a second apart, stamped with the local
    // wall-clock time of Europe/Paris, around each clock change of 2014: all
    // are more than an eighth of a second apart, so all are written.
    const struct {
        const char* name;
        std::time_t change;
    } cases[] = {
        {"spring, 02:00 CET to 03:00 CEST", 1396141200},
        {"autumn, 03:00 CEST to 02:00 CET", 1414285200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto params = writeParameters(dir.path(), 1, 8.0f);
        Qow_RGBD_CameraCompression3 recorder(params);
        std::fill(recorder.depthBuffer, recorder.depthBuffer + kPixels, 1.5f);
        int written = 0;
        for (int i = 0; i < 40; ++i) {
            // Frames start 5 s before the change and span just under 10 s, which puts 20 before it
            // and 20 from it onwards. The product needs 64 bits, because milliseconds since 1970
            // do not fit in 32.
            const long long ms = (static_cast<long long>(c.change) - 5) * 1000 + i * 250;
            const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
            std::tm local;
            // The conversion follows the time zone of the process, so the clock jump appears only
            // when that zone is Europe/Paris.
            ASSERT_NE(localtime_r(&seconds, &local), nullptr);
            ASSERT_TRUE(recorder.apply_with_timestamp(true, i, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                                      local.tm_hour, local.tm_min, local.tm_sec,
                                                      static_cast<int>(ms % 1000), 0));
            EXPECT_TRUE(recorder.recordedThisFrame) << "frame " << i;
            written += recorder.recordedThisFrame ? 1 : 0;
        }
        EXPECT_EQ(written, 40);
        int files = 0;
        // One .err file is counted per frame. Two frames sharing a stamp would share a path and
        // bring the total below 40, so this also checks that the names stay distinct.
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            files += entry.path().extension() == ".err" ? 1 : 0;
        EXPECT_EQ(files, 40);
    }
}

// The writer is given no intrinsics of its own; the camera type in the parameters decides the
// values put on the first line of each .ref file.
TEST(DepthCodecRecorder3, CameraTypeChoosesTheIntrinsicsOfEveryFrame)
{
    const struct {
        int cameraType;
        const char* firstLine;
    } cases[] = {
        {0, "nblabels 1 a11 528.014404 a22 528.014404 cx 320.000000 cy 267.000000"},
        {1, "nblabels 1 a11 526.123840 a22 320.568542 cx 240.000000 cy 320.000000"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        auto params = writeParameters(dir.path(), c.cameraType, -1.0f);
        Qow_RGBD_CameraCompression3 recorder(params);
        std::fill(recorder.depthBuffer, recorder.depthBuffer + kPixels, 2.0f);
        ASSERT_TRUE(recorder.apply_with_timestamp(true, 0, 2013, 6, 1, 10, 5, 7, 42, 0));
        const std::string ref =
            readText(framePath(dir.path(), "2013-06-01", "10", "05", "2013-06-01T10-05-07.042000", ".ref"));
        EXPECT_EQ(ref.substr(0, ref.find('\n')), c.firstLine);
    }
    // Without a camera type no frame is recorded.
    TempDir dir;
    auto params = writeParameters(dir.path(), -1, -1.0f);
    Qow_RGBD_CameraCompression3 recorder(params);
    EXPECT_FALSE(recorder.apply_with_timestamp(true, 0, 2013, 6, 1, 10, 5, 7, 42, 0));
    // The day folder must be absent as well, so a frame without a camera type is refused before
    // any part of the tree is created.
    EXPECT_FALSE(fs::exists(dir.slash() + "2013-06-01"));
}

// Five frames go into three slots in turn, frame i into slot (i - 1) % 3. Frames 4 and 5 overwrite
// 1 and 2, which leaves the newest in slot 1 and the oldest, frame 3, in slot 2.
TEST(DepthCodecRecorder3, HistoryRingKeepsTheLastFramesOffered)
{
    TempDir dir;
    auto params = writeParameters(dir.path(), 1, 8.0f, 3);
    Qow_RGBD_CameraCompression3 recorder(params);
    EXPECT_EQ(recorder.GetSizeHistory(), 3);
    for (int i = 1; i <= 5; ++i) {
        std::fill(recorder.depthBuffer, recorder.depthBuffer + kPixels, static_cast<float>(i));
        // The first argument is false, so the frame is not recorded, but it still enters the ring.
        ASSERT_TRUE(recorder.apply_with_timestamp(false, i, 2013, 6, 1, 10, 0, i, 0, 0));
    }
    EXPECT_EQ(recorder.GetHistoryIndex(), 1);
    EXPECT_EQ(recorder.GetHistoryOldest(), 2);
    // The first three entries are padding that lets the table be indexed by frame number.
    const int slotOfFrame[] = {0, 0, 0, 2, 0, 1}; // frames 3, 4 and 5
    for (int frame = 3; frame <= 5; ++frame) {
        const int slot = slotOfFrame[frame];
        EXPECT_EQ(recorder.historyDepth.arr[slot].arr[1000], static_cast<float>(frame));
        EXPECT_EQ(recorder.historySecond.arr[slot], frame);
    }
    // Nothing was asked to be recorded, so nothing was written ...
    EXPECT_FALSE(fs::exists(dir.slash() + "2013-06-01"));
    // ... until a time range is written from the ring: frames 4 and 5 only.
    ASSERT_TRUE(recorder.recording_from_buffer(2013, 6, 1, 10, 0, 4, 0, 2013, 6, 1, 10, 0, 5, 0, 1, 0));
    // Both ends of the time range are inclusive, since frames 4 and 5 carry exactly the start and
    // stop stamps. Frame 3 is still in the ring but lies before the start.
    const std::string minute = dir.path() + "/2013-06-01/10h/00mn/";
    EXPECT_FALSE(fs::exists(minute + "2013-06-01T10-00-03.000000-depth.rle"));
    EXPECT_TRUE(fs::exists(minute + "2013-06-01T10-00-04.000000-depth.rle"));
    EXPECT_TRUE(fs::exists(minute + "2013-06-01T10-00-05.000000-depth.rle"));
}

// Only one of the four slots is filled. The range from 1970 to 2030 is wide on purpose: the other
// slots have to be skipped for being empty, not because a stamp happens to fall outside the range.
TEST(DepthCodecRecorder3, EmptyRingSlotsAreNeverWritten)
{
    TempDir dir;
    auto params = writeParameters(dir.path(), 1, 8.0f, 4);
    Qow_RGBD_CameraCompression3 recorder(params);
    ASSERT_TRUE(recorder.apply_with_timestamp(false, 0, 2013, 6, 1, 10, 0, 0, 0, 0));
    ASSERT_TRUE(recorder.recording_from_buffer(1970, 1, 1, 0, 0, 0, 0, 2030, 1, 1, 0, 0, 0, 0, 0, 0));
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 4); // one frame: .rle, .ref, .jpg, .err
}

// A change at one level makes new folders at all levels below it. Going from 1 June 11:00 to 2
// June 11:00 keeps the hour and minute, yet all three folders are new because they sit under
// another day. Two frames in the same minute create nothing.
TEST(DepthCodecRecorder3, FolderTreeFollowsTheStamps)
{
    TempDir dir;
    auto params = writeParameters(dir.path(), 1, -1.0f);
    Qow_RGBD_CameraCompression3 recorder(params);
    std::fill(recorder.depthBuffer, recorder.depthBuffer + kPixels, 1.0f);
    // With the mask cleared, the folder modes are exactly those the recorder asks for, so the 0755
    // checked below cannot be a product of the user's umask.
    const mode_t previous = umask(0);
    const struct {
        int stamp[7];
        const char* created; // levels expected in the trace
    } frames[] = {
        {{2013, 6, 1, 10, 59, 59, 900}, "DAY HOUR MINUTE"},
        {{2013, 6, 1, 10, 59, 59, 950}, ""},
        {{2013, 6, 1, 11, 0, 0, 100}, "HOUR MINUTE"},
        {{2013, 6, 2, 11, 0, 0, 100}, "DAY HOUR MINUTE"},
        {{2013, 6, 2, 11, 1, 0, 0}, "MINUTE"},
    };
    for (const auto& f : frames) {
        // Output is captured separately for each frame, so the trace shows only the folders that
        // this frame created.
        testing::internal::CaptureStdout();
        const bool ok = recorder.apply_with_timestamp(true, 0, f.stamp[0], f.stamp[1], f.stamp[2], f.stamp[3],
                                                      f.stamp[4], f.stamp[5], f.stamp[6], 0);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok);
        std::string levels;
        for (const char* level : {"DAY", "HOUR", "MINUTE"}) {
            if (out.find(std::string(" - INFO - CREATING NEW ") + level + " FOLDER") != std::string::npos)
                levels += levels.empty() ? level : std::string(" ") + level;
        }
        EXPECT_EQ(levels, f.created) << f.stamp[2] << " " << f.stamp[3] << ":" << f.stamp[4];
    }
    umask(previous);
    for (const char* folder : {"2013-06-01", "2013-06-01/10h", "2013-06-01/10h/59mn", "2013-06-01/11h/00mn",
                               "2013-06-02/11h/00mn", "2013-06-02/11h/01mn"}) {
        struct stat info;
        ASSERT_EQ(stat((dir.slash() + folder).c_str(), &info), 0) << folder;
        // The mask drops the file type bits and keeps the permissions together with the setuid,
        // setgid and sticky bits, which must all be clear.
        EXPECT_EQ(info.st_mode & 07777, 0755u) << folder;
    }

    // A recording folder that cannot hold the tree fails the frame.
    writeText(dir.slash() + "blocked", "");
    // The recording folder is a regular file here, so creating a day folder in it fails whatever
    // rights the process has.
    auto blocked = writeParameters(dir.slash() + "blocked", 1, -1.0f);
    Qow_RGBD_CameraCompression3 other(blocked);
    EXPECT_FALSE(other.apply_with_timestamp(true, 0, 2013, 6, 1, 10, 0, 0, 0, 0));
}

TEST(DepthCodecRecorder3, ARecordingFolderTooLongForItsTreeIsRefusedNotCutShort)
{
    TempDir dir;
    // A recording folder of 495 characters: its minute folders would need 516.
    std::string folder = dir.path();
    // Each added name stays at 200 characters or fewer, because file systems commonly limit one
    // name to 255. The 494 leaves room for the slash: from 422 characters the last step adds a
    // slash and 72 letters, giving 495.
    while (folder.size() < 495)
        folder += "/" + std::string(std::min<size_t>(200, 494 - folder.size()), 'x');
    ASSERT_EQ(folder.size(), 495u);
    fs::create_directories(folder);
    auto params = writeParameters(folder, 1, -1.0f);
    Qow_RGBD_CameraCompression3 recorder(params);
    std::fill(recorder.depthBuffer, recorder.depthBuffer + kPixels, 1.0f);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(recorder.apply_with_timestamp(true, 0, 2013, 6, 1, 10, 5, 0, 0, 0));
    const std::string out = testing::internal::GetCapturedStdout();
    // The message has to contain the complete path; a path cut to fit a buffer would not match.
    EXPECT_NE(out.find("FAILED to create sub dir '" + folder + "/2013-06-01/10h/05mn/'"), std::string::npos);
    size_t files = 0;
    // The search starts at the temporary folder rather than the long one, so a file written
    // through a shortened path higher up would be counted too.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 0u);

    // Reading such a folder ends at once instead of listing cut paths.
    fs::create_directories(folder + "/2013-06-01/10h/05mn");
    // The minute folder now exists and lies inside the requested hour, so the reader cannot be
    // stopping merely because nothing is there.
    Qow_RGBD_CameraCompression3_parameters read;
    read.SetDirectory(folder.c_str());
    read.SetDepthStem("depth");
    read.SetMaxFPS(8.0f);
    read.SetReadMode(2013, 6, 1, 10, 0, 0, 0, 2013, 6, 1, 11, 0, 0, 0);
    Qow_RGBD_CameraCompression3 reader(read);
    testing::internal::CaptureStdout();
    EXPECT_EQ(reader.ReadNextFrame(false, nullptr, nullptr, nullptr), Qow_RGBD_CameraCompression3::NoMoreFrames);
    const std::string readOut = testing::internal::GetCapturedStdout();
    // The stop flag is set together with NoMoreFrames, so a caller that loops until the stop time
    // also ends.
    EXPECT_TRUE(reader.reachedWantedStopTime);
    EXPECT_EQ(readOut.find("searching for"), std::string::npos);
}

// The same parameters object gains one setting at a time, so each refusal has a single cause: no
// folder, no depth stem, then a ring of size 0. A failed Construct() leaves the recorder usable
// for another try. The camera type is not needed at this point; its absence is only refused when a
// frame is applied.
TEST(DepthCodecRecorder3, ConstructRequiresAFolderAndADepthStem)
{
    Qow_RGBD_CameraCompression3 recorder;
    Qow_RGBD_CameraCompression3_parameters p;
    EXPECT_FALSE(recorder.Construct(p));
    p.SetDirectory("/tmp");
    EXPECT_FALSE(recorder.Construct(p));
    p.SetDepthStem("depth");
    p.SetSizeBuffer(0);
    EXPECT_FALSE(recorder.Construct(p));
    p.SetSizeBuffer(2);
    EXPECT_TRUE(recorder.Construct(p));
    // SetMaxFPS() was not called, so this value comes from the parameters' own initial state.
    EXPECT_EQ(recorder.parameters.maxFPS, 8.0f); // default rate
    p.SetCameraType(7);                         // refused, nothing changes
    EXPECT_FALSE(p.cameraTypeSet);
}
