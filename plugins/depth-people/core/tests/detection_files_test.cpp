/*
 * Checks the text files for detected objects, motion histories, calibration and paths, and the set
 * of files dumped for one frame. Most tests write into a folder of their own, then read the result
 * back or search its text for exact fragments. One filled object serves the round trip, the
 * damaged variants and the frame dump, so changing a value in it changes what several tests
 * expect. Functions that print have their standard output captured around the call.
 */
#include "DetectionFiles.h"
#include "DepthImageFile.h"
#include "MultiThreadDepthBgSub.h"
#include "WorldCoordinates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A fresh folder under the temporary directory, removed afterwards.
struct TempFolder
{
    fs::path path;
    TempFolder()
    {
        // The folder is named after the running test, so this can only be constructed inside a
        // test body: outside one, current_test_info() is null.
        path = fs::temp_directory_path() /
               ("depth_people_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that ended before its destructor may have left behind.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    // Runs as well when a failed ASSERT returns early from the test.
    ~TempFolder() { fs::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

std::string contents(const std::string& path)
{
    std::ifstream f(path);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// pos3D and timestamp are left unset on purpose of the round trip: the values found after loading
// must then come from the calculation and from the file header. The total depth of 7500.5 over 3
// pixels gives a mean of 2500.1667, which differs from the 2500 of the pixels themselves and so
// shows which of the two was used.
DepthObj sampleObject()
{
    DepthObj o;
    o.objId = 3;
    o.curObjId = 101;
    o.totalDepth = 7500.5;
    o.count = 3;
    o.meanX = 330.7f;
    o.meanY = 250.2f;
    o.headCenter.score = 1.25f;
    o.headCenter.pos3D = Geometry::Pos3D(10, -20, 2400);
    o.headCenter.radius = 95;
    o.bbox = Rect(300, 200, 360, 300);
    o.worldBbox = Rect(-150, -300, 120, 400);
    o.motion.speed = Geometry::Pos3D(1, 2, 3);
    o.motion.acceleration = Geometry::Pos3D(-1, -2, -3);
    o.isPerson = true;
    o.border = {Pos(300, 200), Pos(301, 201)};
    o.pixels = {DepthPix(330, 250, 2500), DepthPix(331, 250, 2500), DepthPix(331, 251, 2500)};
    o.headMotion.speed = Geometry::Pos3D(0.5f, 0, -0.5f);
    return o;
}

} // namespace

TEST(DetectionFiles, CentroidFromMeanPositionAndDepth)
{
    CalibrationParameter cal; // 594.2, 591.0, 339.3, 242.7
    DepthObj o;
    o.count = 4;
    o.totalDepth = 10002; // mean 2500.5
    o.meanX = 439.9f;     // 439 - 339 = 100
    o.meanY = 142.0f;     // 142 - 242 = -100
    update3dPosCentroid(cal, o);
    EXPECT_FLOAT_EQ(o.pos3D.z, 2500.5f);
    // Integer arithmetic throughout: the mean depth counts as 2500 and the focal lengths as 594
    // and 591, and the quotients are cut as well, 420.87 to 420 here and -423.01 to -423 below.
    // Only z keeps its fraction.
    EXPECT_FLOAT_EQ(o.pos3D.x, 100 * 2500 / 594);
    EXPECT_FLOAT_EQ(o.pos3D.y, -100 * 2500 / 591);
    // With a count of 0 there is no mean depth, and the position stays at its default.
    DepthObj empty;
    update3dPosCentroid(cal, empty);
    EXPECT_EQ(empty.pos3D, Geometry::Pos3D());
}

TEST(DetectionFiles, ObjectListRoundTrip)
{
    TempFolder dir;
    const std::string path = dir.file("objects.txt");
    // The default object has no border and no pixels, so empty lists are written and read too,
    // right after an object with filled ones.
    std::list<DepthObj> objects = {sampleObject(), DepthObj()};
    std::string error;
    ASSERT_TRUE(saveObjects(objects, path, 1402567200123ull, error)) << error;
    const std::string text = contents(path);
    // The timestamp stands once, ahead of the object count, and applies to the whole list.
    EXPECT_EQ(text.rfind("\n timestamp: 1402567200123\nNumber_of_objects: 2\nobjId: 3\ncurObjId: 101", 0), 0u);
    EXPECT_NE(text.find("\n isPerson: 1\nBorder_length: 2\n x: 300  y: 200"), std::string::npos);
    EXPECT_NE(text.find("\n headCenter:\nPos3D: \n\n x: 10 y: -20 depth: 2400\nradius: 95"), std::string::npos);

    std::list<DepthObj> back = {DepthObj()}; // appended to, not cleared
    CalibrationParameter cal;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(loadDepthObjs(cal, path, back, error)) << error;
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("\n loadDepthObj: curObjId: 101"), std::string::npos);
    EXPECT_NE(printed.find("\n border length: 2"), std::string::npos);
    EXPECT_NE(printed.find("\n loadPixels: 330 250"), std::string::npos);
    ASSERT_EQ(back.size(), 3u);
    // Skips the object that was in the list before loading.
    const DepthObj& o = *std::next(back.begin());
    EXPECT_EQ(o.objId, 3);
    EXPECT_EQ(o.curObjId, 101);
    EXPECT_DOUBLE_EQ(o.totalDepth, 7500.5);
    EXPECT_FLOAT_EQ(o.headCenter.score, 1.25f);
    EXPECT_EQ(o.bbox, Rect(300, 200, 360, 300));
    EXPECT_EQ(o.worldBbox, Rect(-150, -300, 120, 400));
    EXPECT_EQ(o.headCenter.pos3D, Geometry::Pos3D(10, -20, 2400));
    EXPECT_FLOAT_EQ(o.headCenter.radius, 95);
    EXPECT_EQ(o.motion.acceleration, Geometry::Pos3D(-1, -2, -3));
    EXPECT_TRUE(o.isPerson);
    EXPECT_EQ(o.border, sampleObject().border);
    ASSERT_EQ(o.pixels.size(), 3u);
    EXPECT_EQ(o.pixels.back().y, 251);
    EXPECT_EQ(o.pixels.back().depth, 0); // depths are not in the file
    EXPECT_EQ(o.headMotion.speed, Geometry::Pos3D(0.5f, 0, -0.5f));
    EXPECT_EQ(o.timestamp, 1402567200123ull);
    EXPECT_FLOAT_EQ(o.pos3D.z, 2500.1667f); // recomputed from the calibration
    EXPECT_FALSE(back.back().isPerson);
}

TEST(DetectionFiles, DamagedObjectFilesAreRefusedWithTheirName)
{
    TempFolder dir;
    const std::string good = dir.file("good.txt");
    std::string error;
    ASSERT_TRUE(saveObjects({sampleObject()}, good, 5, error));
    const std::string text = contents(good);
    // Each case damages the good text in one place. A count is first held against the text that is
    // left: 90000 border points are refused at once, while 9 pass that check and fail later, when
    // the third point finds Number_pixels: where x: is due.
    struct Case
    {
        std::string text;
        std::string error;
    } cases[] = {
        {"\n timestamp: 5\nNumber_of_objects: 1000000", "the file is too short for 1000000 objects"},
        {text.substr(0, text.size() - 20), "expected a number, read (end of file)"},
        {std::string(text).replace(text.find("Border_length: 2"), 16, "Border_length: 90000"),
         "the file is too short for 90000 border points"},
        {std::string(text).replace(text.find("Border_length: 2"), 16, "Border_length: 9"),
         "Error reading parameter: Number_pixels: : x:"},
        {std::string(text).replace(text.find("Number_pixels: 3"), 16, "Number_pixels: 999"),
         "the file is too short for 999 pixels"},
        {std::string(text).replace(text.find("isPerson:"), 9, "isHuman: "), "Error reading parameter: isHuman: : isPerson:"},
    };
    const std::string path = dir.file("damaged.txt");
    for (const Case& c : cases) {
        std::ofstream(path) << c.text;
        std::list<DepthObj> objects;
        // Google Test allows one capture of standard output at a time, so each round must end its
        // own before the next begins, even though the text is not looked at.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(loadDepthObjs(CalibrationParameter(), path, objects, error));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(error, path + ": " + c.error);
        // Holds for the text cut 20 characters before its end too: an object read almost to the
        // end is not added.
        EXPECT_TRUE(objects.empty());
    }
}

TEST(DetectionFiles, BorderReaderAppendsAndPixelsAreReplaced)
{
    std::istringstream text("Border_length: 2 x: 1 y: 2 x: 3 y: 4 Number_pixels: 1 col: 7 line: 8");
    // Both loaders draw from this one reader, so the border has to be read first; that leaves the
    // reader at Number_pixels:.
    LabelReader in(text, "dump");
    std::vector<Pos> border = {Pos(0, 0)};
    DepthPixList pixels = {DepthPix(), DepthPix()};
    ASSERT_TRUE(loadBorder(in, border));
    EXPECT_EQ(border, (std::vector<Pos>{Pos(0, 0), Pos(1, 2), Pos(3, 4)}));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(loadPixels(in, pixels));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(pixels.size(), 1u);
    EXPECT_EQ(pixels.front().x, 7);
}

TEST(DetectionFiles, MotionHistoryWritesBooleansAsWordsAndOneBorderFilePerObject)
{
    TempFolder dir;
    ObjMotion m;
    m.objId = 4;
    m.isFalling = true;
    // Written divided by 1000, as 1, 2 and 3 in the text below.
    m.headPos3D = Geometry::Pos3D(1000, 2000, 3000);
    m.border = {Pos(5, 6)};
    m.xHead = 10;
    m.yHead = 11;
    FrameMotion f;
    // Padded to five digits in the name of the border file: 7 gives 00007border.txt.
    f.frameCount = 7;
    f.timestamp = 99;
    f.objs = {m};
    std::string error;
    ASSERT_TRUE(saveMotion2File({f}, dir.file("motion.txt"), error, dir.path.string())) << error;
    const std::string text = contents(dir.file("motion.txt"));
    EXPECT_EQ(text.rfind("Number_of_frames: 1\nFrame_count:  7\ntimestamp: 99\nNumber_of_objects: 1\nobjId: 4"
                         "\nheadPos3D: \n\n x: 1 y: 2 depth: 3",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("\nisFalling: true\nisColliding: false"), std::string::npos);
    EXPECT_NE(text.find("\nisPotentialFalling: false"), std::string::npos);
    EXPECT_NE(text.find("\ncurFallingDescription:\n startingAngle: 0"), std::string::npos);
    EXPECT_EQ(contents(dir.file("00007border.txt")), "\n xHead: 10 yHead: 11\nBorder_length: 1\n x: 5  y: 6");

    std::ostringstream object;
    // An object writes its booleans as 1 or 0, unlike the words of the motion history.
    saveObject(sampleObject(), object);
    EXPECT_NE(object.str().find("\n isPerson: 1"), std::string::npos);

    EXPECT_FALSE(saveMotion2File({f}, dir.file("missing/motion.txt"), error));
    EXPECT_EQ(error, dir.file("missing/motion.txt") + ": cannot create the file");
    // An empty border still needs its file, so the missing folder makes this fail.
    EXPECT_FALSE(saveObjBorder({}, 1, 0, 0, error, dir.file("missing")));
}

TEST(DetectionFiles, FrameDumpWritesEveryFile)
{
    TempFolder dir;
    DepthBgSub::MultiThreadDepthBgSub model;
    TOMatrix<int> depth, labels;
    depth.init(8, 6, 2000);
    ASSERT_TRUE(model.detectAll(depth, labels));
    // Follows detectAll on the same frame; the .bg file read back below must then equal that
    // frame.
    model.updateAll();
    // cv::Mat takes rows before columns, so 6, 8 matches the matrix of width 8 and height 6.
    cv::Mat colour(6, 8, CV_8UC3, cv::Scalar(10, 20, 30)), image(6, 8, CV_8UC1, cv::Scalar(128));
    std::string error;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(saveObjects(model, image, {sampleObject()}, depth, labels, 12, 77, colour, dir.file("run_"), error))
        << error;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n saveObjects: 1");
    // The path argument is a prefix rather than a folder: run_ is followed by the frame number in
    // five digits and the suffix.
    for (const char* suffix : {"color.png", ".png", ".txt", ".dep", ".res", ".bg"})
        EXPECT_TRUE(fs::exists(dir.file(std::string("run_00012") + suffix))) << suffix;
    TOMatrix<int> bg;
    ASSERT_TRUE(loadDepthImg(dir.file("run_00012.bg"), bg, error)) << error;
    EXPECT_EQ(bg.data, depth.data);
    std::uint64_t t = 0;
    // The .dep file carries the timestamp and the .bg file does not, hence the two different
    // overloads.
    ASSERT_TRUE(loadDepthImg(dir.file("run_00012.dep"), bg, t, error));
    EXPECT_EQ(t, 77u);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(
        saveObjects(model, image, {}, depth, labels, 12, 77, colour, dir.file("missing/run_"), error));
    testing::internal::GetCapturedStdout();
    EXPECT_NE(error.find("missing/run_00012color.png"), std::string::npos) << error;
}

TEST(DetectionFiles, CalibrationAndPathFiles)
{
    TempFolder dir;
    std::ofstream(dir.file("cal.txt")) << "fx: 525 fy: 526.5\ncx: 320 cy: 240";
    CalibrationParameter cal;
    std::string error;
    ASSERT_TRUE(readCalibrationParams(dir.file("cal.txt"), cal, error)) << error;
    EXPECT_FLOAT_EQ(cal.fy, 526.5f);
    EXPECT_FLOAT_EQ(cal.cy, 240);
    // cx is left out, so the reader meets cy: in its place.
    std::ofstream(dir.file("bad.txt")) << "fx: 525 fy: 526.5 cy: 240";
    EXPECT_FALSE(readCalibrationParams(dir.file("bad.txt"), cal, error));
    EXPECT_EQ(error, dir.file("bad.txt") + ": Error reading parameter: cy: : cx:");
    // Still the value from the good file: the failed read did not change it.
    EXPECT_FLOAT_EQ(cal.cx, 320);

    std::string path;
    // Has to come before path.txt is written, as the folder starts empty.
    EXPECT_FALSE(readPath(path, error, dir.path.string()));
    EXPECT_EQ(error, dir.file("path.txt") + ": cannot open the file");
    std::ofstream(dir.file("path.txt")) << "path: /data/run1\n";
    ASSERT_TRUE(readPath(path, error, dir.path.string()));
    EXPECT_EQ(path, "/data/run1");
}
