// The version-1 and version-2 recorders and the sub-directory batches.

#include "Qow_RGBD_CameraCompression.h"
#include "Qow_RGBD_CameraCompression2.h"

#include "depth_codec_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>

using namespace depthtest;
namespace fs = std::filesystem;

// The index given to apply() is both the history slot and the number in the file names, padded to
// eight digits. Frame 2 is applied before recording starts and frame 3 after it, so only frame 3
// reaches the folder. A separate reader then has to find it from folder, stem and number alone.
TEST(DepthCodecRecorder1, WritesByIndexIntoTheFolderAndReadsBack)
{
    TempDir dir;
    Qow_RGBD_CameraCompression recorder(4);
    std::vector<float> depth(kPixels, 2.5f);
    recorder.input(depth.data());
    // Without recording switched on, nothing is written but the frame is kept.
    ASSERT_TRUE(recorder.apply(2, 0));
    EXPECT_TRUE(fs::is_empty(dir.path()));
    recorder.start_recording(dir.slash().c_str(), "depth", 8);
    ASSERT_TRUE(recorder.apply(3, 0));
    for (const char* ext : {".rle", ".ref", ".jpg", ".err"})
        EXPECT_TRUE(fs::exists(dir.slash() + "depth-00000003" + ext)) << ext;
    // Frame 3 sits in slot 3 although it is only the second frame applied, so the slot follows the
    // index and not a count of frames.
    EXPECT_EQ(recorder.historyDepth.arr[3].arr[0], 2.5f);
    // A recorder that never read writes zero intrinsics.
    EXPECT_EQ(readText(dir.slash() + "depth-00000003.ref").substr(0, 24), "nblabels 1 a11 0.000000 ");

    Qow_RGBD_CameraCompression reader;
    // The buffer starts at -1 so that a read which reported success without filling it would fail
    // the depth check.
    std::vector<float> out(kPixels, -1.0f);
    ASSERT_TRUE(reader.read(out.data(), dir.slash().c_str(), "depth", 8, 3));
    // Depth read from the files may differ by 0.03, while the history slot above has to hold the
    // input value exactly.
    EXPECT_NEAR(out[1234], 2.5f, 0.03f);
    EXPECT_FALSE(reader.read(out.data(), dir.slash().c_str(), "depth", 8, 4));
}

// At 8 frames a second the spacing is 1000 / 8 = 125 ms, so the frame stamped 100 ms after the
// first is held back. A negative rate switches the gate off and both are written.
// apply_with_timestamp() returns true in both cases, because a frame skipped for its rate is not a
// failure.
TEST(DepthCodecRecorder1, RateGateAndStampedNames)
{
    const struct {
        float maxFPS;
        bool secondWritten;
    } cases[] = {{8.0f, false}, {-1.0f, true}};
    for (const auto& c : cases) {
        TempDir dir;
        Qow_RGBD_CameraCompression recorder(2);
        std::vector<float> depth(kPixels, 1.0f);
        std::vector<unsigned char> colour = colourFrame();
        recorder.input(depth.data(), colour.data());
        recorder.start_recording(dir.slash().c_str(), "depth", "bgrimage", 8);
        ASSERT_TRUE(recorder.apply_with_timestamp(0, 2013, 6, 1, 10, 0, 0, 0, c.maxFPS, 0));
        ASSERT_TRUE(recorder.apply_with_timestamp(1, 2013, 6, 1, 10, 0, 0, 100, c.maxFPS, 0));
        EXPECT_TRUE(fs::exists(dir.slash() + "depth-2013-06-01T10-00-00.000000.rle"));
        EXPECT_TRUE(fs::exists(dir.slash() + "bgrimage-2013-06-01T10-00-00.000000.jpg"));
        EXPECT_EQ(fs::exists(dir.slash() + "depth-2013-06-01T10-00-00.100000.rle"), c.secondWritten) << c.maxFPS;

        // Read back through the stamped stem, with its colour.
        Qow_RGBD_CameraCompression reader;
        std::vector<float> out(kPixels);
        std::vector<unsigned char> rgb(static_cast<size_t>(kPixels) * 3);
        // This overload picks the frame by the full path of its .rle file instead of by a number,
        // and also has to return the colour stored under the second stem.
        ASSERT_TRUE(reader.read(out.data(), rgb.data(), dir.slash().c_str(), "depth", "bgrimage",
                                (dir.slash() + "depth-2013-06-01T10-00-00.000000.rle").c_str()));
        EXPECT_NEAR(out[100], 1.0f, 0.02f);
        // Colour is stored as JPEG, which is lossy, so the first channel of pixel 1000 is compared
        // with a tolerance.
        EXPECT_NEAR(rgb[3 * 1000], colour[3 * 1000], 6);
    }
}

// Eleven frames pass through a history of four, which leaves frames 7 to 10. Asking for 5 to 12
// therefore returns false, yet the four frames still held are written: a partly missing range is
// reported without being abandoned.
TEST(DepthCodecRecorder1, RecordingAnIndexRangeFromTheHistory)
{
    TempDir dir;
    Qow_RGBD_CameraCompression recorder(4);
    std::vector<float> depth(kPixels);
    for (int i = 0; i <= 10; ++i) {
        // Each frame has its own depth, so the value read back identifies it. Frame 9 gives 1.0 +
        // 0.9 = 1.9, and its neighbours at 1.8 and 2.0 lie outside the tolerance of 0.03.
        std::fill(depth.begin(), depth.end(), 1.0f + 0.1f * i);
        recorder.input(depth.data());
        ASSERT_TRUE(recorder.apply(i, 0));
    }
    EXPECT_FALSE(recorder.recording(5, 12, 10, dir.slash().c_str(), "d", 8, 0)); // 5, 6, 11, 12 are outside
    // Two spellings are tried because the number is padded to eight digits: seven zeros before 5
    // to 9, six before 10 to 12.
    for (int i = 5; i <= 12; ++i)
        EXPECT_EQ(fs::exists(dir.slash() + "d-0000000" + std::to_string(i) + ".rle") ||
                      fs::exists(dir.slash() + "d-000000" + std::to_string(i) + ".rle"),
                  i >= 7 && i <= 10)
            << i;
    Qow_RGBD_CameraCompression reader;
    std::vector<float> out(kPixels);
    ASSERT_TRUE(reader.read(out.data(), dir.slash().c_str(), "d", 8, 9));
    EXPECT_NEAR(out[0], 1.9f, 0.03f);
    EXPECT_TRUE(recorder.recording(3, 2, 10, dir.slash().c_str(), "d", 8, 0)); // empty range
}

TEST(DepthCodecRecorder1, ARecorderWithoutHistoryRefusesFramesEvenWithTheMotionTrigger)
{
    // Output is captured before the recorder is built, so that the refusal can be recognised by
    // its message as well as by the return value.
    testing::internal::CaptureStdout();
    Qow_RGBD_CameraCompression recorder(0);
    recorder.motionDetection = true;
    std::vector<float> depth(kPixels, 1.5f);
    recorder.input(depth.data());
    EXPECT_FALSE(recorder.apply(5, 0));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("depth history corresponding index out of range (SizeHistory 0)"), std::string::npos);
}

// The file is two 4-byte integers, rows then columns, followed by the depth floats: 8 + 640 * 480
// * 4 = 8 + 1228800 bytes. That size leaves no room for the 7 and -3 passed in.
TEST(DepthCodecRecorder1, RawDepthFrameFile)
{
    TempDir dir;
    std::vector<float> depth(kPixels, 1.25f);
    const std::string path = dir.slash() + "depth.raw";
    ASSERT_TRUE(calibration_save_uncompressed(7, -3, depth.data(), path.c_str()));
    const std::string bytes = readText(path);
    ASSERT_EQ(bytes.size(), 8u + 1228800u);
    int rows = 0, cols = 0;
    float first = 0.0f;
    // Copying the bytes out avoids reading integers and floats through a char pointer, which would
    // break the aliasing rules.
    std::memcpy(&rows, bytes.data(), 4);
    std::memcpy(&cols, bytes.data() + 4, 4);
    std::memcpy(&first, bytes.data() + 8, 4);
    EXPECT_EQ(rows, 480);
    EXPECT_EQ(cols, 640);
    EXPECT_EQ(first, 1.25f);
    EXPECT_FALSE(calibration_save_uncompressed(0, 0, depth.data(), (dir.slash() + "no/such.raw").c_str()));
}

namespace {

// Builds parameters with the rate gate off and a history of four. With perSubDirectory at 0 the
// sub-directories stay off, so a reading test can switch them on itself through the overload
// without a count.
Qow_RGBD_CameraCompression2_parameters v2Parameters(const std::string& folder, char mode, int perSubDirectory)
{
    Qow_RGBD_CameraCompression2_parameters p;
    p.SetWriteOrRead(mode);
    p.SetCameraType(1);
    p.SetDirectory(folder.c_str());
    p.SetDepthStem("depth");
    p.SetBGRStem("bgrimage");
    p.SetMaxFPS(-1.0f);
    p.SetSizeBuffer(4);
    if (perSubDirectory > 0)
        p.ActivateSubDirectory(perSubDirectory);
    return p;
}

size_t filesIn(const std::string& folder, const std::string& ending)
{
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The length test must come first: for a name shorter than the ending the unsigned
        // subtraction would wrap round and compare() would throw. The comparison result adds 0 or
        // 1 to the count.
        n += name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
    }
    return n;
}

} // namespace

TEST(DepthCodecRecorder2, SubDirectoriesOfAFixedNumberOfFramesAndReadingThemBack)
{
    TempDir dir;
    {
        auto p = v2Parameters(dir.path(), 'W', 3);
        Qow_RGBD_CameraCompression2 recorder(p);
        for (int i = 0; i < 7; ++i) {
            // Version 2 takes the frame from its own public depthBuffer, which has to be filled
            // before each apply call.
            std::fill(recorder.depthBuffer, recorder.depthBuffer + kPixels, 1.0f + 0.1f * i);
            ASSERT_TRUE(recorder.apply_with_timestamp(true, i, 2013, 6, 1, 10, 0, i, 0, 0));
        }
        // After frames 0 to 6 the four slots hold 3 to 6. Index 9 would leave a gap, and its
        // refusal must not push out frame 3, the oldest.
        EXPECT_FALSE(recorder.apply_with_index(true, 9, 0)); // written, then refused for the history
        EXPECT_EQ(recorder.GetHistoryOldest(), 3);
    }
    EXPECT_EQ(filesIn(dir.slash() + "00000000", ".rle"), 3u);
    EXPECT_EQ(filesIn(dir.slash() + "00000001", ".rle"), 3u);
    EXPECT_EQ(filesIn(dir.slash() + "00000002", ".rle"), 2u); // frame 6 and the index-keyed frame 9
    EXPECT_TRUE(fs::exists(dir.slash() + "00000002/00000009-depth.rle"));
    EXPECT_EQ(readText(dir.slash() + "00000000/2013-06-01T10-00-00.000000-depth.ref").substr(0, 42),
              "nblabels 1 a11 533.000000 a22 533.000000 c");

    // An existing sub-directory is never written into by a new recording.
    {
        auto p = v2Parameters(dir.path(), 'W', 3);
        Qow_RGBD_CameraCompression2 again(p);
        // The stamp is from another year, so no file name can clash; the refusal comes from the
        // folder already being there.
        EXPECT_FALSE(again.apply_with_timestamp(true, 0, 2014, 1, 1, 0, 0, 0, 0, 0));
    }

    // Folder 00000002 must be left with frame 6 only, since the loop below expects exactly seven
    // frames in the order they were recorded.
    fs::remove(dir.slash() + "00000002/00000009-depth.rle");
    auto p = v2Parameters(dir.path(), 'R', 0);
    p.ActivateSubDirectory();
    Qow_RGBD_CameraCompression2 reader(p);
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(reader.Read(0)) << i;
        EXPECT_NEAR(reader.depthBuffer[100], 1.0f + 0.1f * i, 0.02f) << i;
    }
    EXPECT_FALSE(reader.Read(0)); // no further sub-directory
    EXPECT_FALSE(reader.Read(0));
}

TEST(DepthCodecRecorder2, ReadingByKeyNeedsExactlyOneKey)
{
    TempDir dir;
    {
        auto p = v2Parameters(dir.path(), 'W', 0);
        Qow_RGBD_CameraCompression2 recorder(p);
        std::fill(recorder.depthBuffer, recorder.depthBuffer + kPixels, 3.0f);
        ASSERT_TRUE(recorder.apply_with_timestamp(true, 0, 2013, 6, 1, 10, 0, 0, 0, 0));
    }
    auto p = v2Parameters(dir.slash(), 'R', 0);
    Qow_RGBD_CameraCompression2 reader(p);
    EXPECT_FALSE(reader.Read(0)); // no key
    reader.SetCurrentFrame(0);
    reader.SetCurrentTimeStamp(2013, 6, 1, 10, 0, 0, 0);
    EXPECT_FALSE(reader.Read(0)); // two keys
    // The failed read kept both keys, so clearing the frame key leaves the stamp as the only one
    // and the next read succeeds.
    reader.currentFrameSet = false;
    ASSERT_TRUE(reader.Read(0));
    EXPECT_NEAR(reader.depthBuffer[10], 3.0f, 0.04f);
    EXPECT_FALSE(reader.currentStampSet); // keys are used once
    // The previous read used up the stamp, so it is set again, this time in the text form found in
    // the file names.
    reader.SetCurrentTimeStamp("2013-06-01T10-00-00.000000");
    EXPECT_TRUE(reader.Read(0));
}

TEST(DepthCodecRecorder2, BatchScriptsAndMarkerFiles)
{
    TempDir dir;
    const std::string previous = fs::current_path().string();
    // The scripts are written under fixed names in the working directory, so the test moves into
    // the temporary folder and moves back afterwards.
    fs::current_path(dir.path());
    // The name holds a quote and a shell command. Each quote must become '\'' inside the quoted
    // word, so that the shell takes the whole text as one folder name.
    const std::string tricky = "rec dir'; rm -rf x";
    EXPECT_EQ(CreateSubDirBatch(tricky.c_str(), 2), 2);
    EXPECT_EQ(readText("batch_create_empty_sub_dir.sh"),
              "mkdir 'rec dir'\\''; rm -rf x'\ncd 'rec dir'\\''; rm -rf x'\nmkdir 00000000\nmkdir 00000001\n");
    EXPECT_EQ(ReadSubDirBatch_part1("rec", 1), 1);
    EXPECT_EQ(readText("batch_read_sub_dir.sh"), "cd 'rec'\ncd 00000000\nls *.rle > ls.txt\ncd ..\n");
    fs::current_path(previous);

    // Number 00000002 is left out to separate two behaviours: ReadSubDirBatch_part2() skips the
    // gap and handles three folders, while ReadNbSubDir() stops counting there.
    for (const char* number : {"00000000", "00000001", "00000003"}) {
        fs::create_directories(dir.slash() + number);
        writeText(dir.slash() + number + "/ls.txt", std::string("a-depth.rle\nb-depth.rle\nc-") + number + ".rle\n");
    }
    EXPECT_EQ(ReadSubDirBatch_part2(dir.path().c_str(), 4), 3);
    // The marker takes the first and last lines of ls.txt; the entry between them does not appear.
    EXPECT_EQ(readText(dir.slash() + "fresume00000001.txt"), "start a-depth.rle\nstop c-00000001.rle\n");
    EXPECT_EQ(ReadNbSubDir(dir.path().c_str(), 5), 2); // 0 and 1, then 2 is missing
}
