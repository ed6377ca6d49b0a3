/*
 * Checks the setters, comparisons and text formats of the skeleton data. The first tests drive the
 * facing and head-turn flags and the placing of a side-view shoulder, which depends on those
 * flags; the next compares positions in space and in the image. The rest write text and read it
 * back: one object through string streams, then a list and a model through files in the temporary
 * folder, damaged input included. Several functions under test print to stdout, so their calls run
 * between CaptureStdout and GetCapturedStdout, which also lets the printed text be compared.
 */
#include "Skeleton.h"
#include "SkeletonModel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace skeleton;

namespace {

std::string tempDir()
{
    return std::filesystem::temp_directory_path().string();
}

// jointState keeps the default of Position; a test that depends on another value sets it itself.
Position joint(int col, int line, float x, float y, float z)
{
    Position p;
    p.col = col;
    p.line = line;
    p.pos3d = Geometry::Pos3D(x, y, z);
    return p;
}

} // namespace

TEST(Skeleton, FacingAndHeadTurnSettersTouchOnlyTheirFlags)
{
    Skeleton s;
    // The head turn is set before the facing setters so that the checks show it survives them,
    // while setSideView has to take back the front-facing flag set just before it.
    s.setHeadTurnLeft();
    s.setFrontFacing();
    s.setSideView();
    EXPECT_FALSE(s.frontFacing);
    EXPECT_TRUE(s.sideView);
    EXPECT_TRUE(s.headTurnLeft);
    EXPECT_FALSE(s.headTurnRight);
    s.setHeadTurnRight();
    EXPECT_FALSE(s.headTurnLeft);
    EXPECT_TRUE(s.headTurnRight);
    EXPECT_TRUE(s.sideView);
    s.setBackFacing();
    EXPECT_FALSE(s.sideView);
    s.setHeadMiddle();
    EXPECT_FALSE(s.headTurnLeft || s.headTurnRight);
}

TEST(Skeleton, SideViewShoulderGoesToTheVisibleSide)
{
    const Position p = joint(10, 20, 1, 2, 3);
    Skeleton s;
    s.leftShoulder = joint(1, 1, 1, 1, 1);
    s.rightShoulder = joint(2, 2, 2, 2, 2);
    // The right shoulder starts with values unlike those of an unset one, so the checks below show
    // that the call resets the shoulder it does not place: column -1, default 3-D point, state 0.
    s.rightShoulder.jointState = 3;
    s.setSideView();
    s.setHeadTurnLeft();
    s.setSideViewShoulderPosition(p);
    EXPECT_EQ(s.leftShoulder.col, 10);
    EXPECT_EQ(s.rightShoulder.col, -1);
    EXPECT_EQ(s.rightShoulder.pos3d, Geometry::Pos3D());
    EXPECT_EQ(s.rightShoulder.jointState, 0);

    struct Case
    {
        bool left, right, side;
        const char* printed;
    } cases[] = {{true, true, true, "1 1 1"}, {false, false, true, "0 0 1"}, {false, true, false, "0 1 0"}};
    // Placing needs the side view and exactly one head turn. The cases break this with both turns,
    // with neither, and with one turn but no side view. The call then prints the flags in the
    // order left, right, side and changes no shoulder: the left stays at column 1, the right at
    // its unset -1.
    for (const Case& c : cases) {
        Skeleton t;
        t.leftShoulder = joint(1, 1, 1, 1, 1);
        t.headTurnLeft = c.left;
        t.headTurnRight = c.right;
        t.sideView = c.side;
        testing::internal::CaptureStdout();
        t.setSideViewShoulderPosition(p);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("\n wrong configuration for setSideViewShoulderPosition, headTurnLeft, headTurnRight, "
                              "sideView: ") +
                      c.printed);
        EXPECT_EQ(t.leftShoulder.col, 1);
        EXPECT_EQ(t.rightShoulder.col, -1);
    }
}

TEST(Skeleton, EqualPositionsIn3dOrInTheImage)
{
    const Position a = joint(100, 100, 0, 0, 2000.9f);
    // The offset (3, 4, 0) has length exactly 5, so this pins the comparison as strictly less than
    // the threshold.
    EXPECT_FALSE(isEqualPosition(5, a, joint(0, 0, 3, 4, 2000.9f))); // distance equal to the threshold
    EXPECT_TRUE(isEqualPosition(5.01f, a, joint(0, 0, 3, 4, 2000.9f)));

    CalibrationParameter cal;
    cal.fy = 525;
    // 3-D points 200 mm apart; radius int(100 * 525 / 2000) = 26 pixels.
    struct Case
    {
        int col, line;
        bool equal;
    } cases[] = {{126, 100, true}, {127, 100, false}, {100, 74, true}, {110, 124, true}, {111, 124, false}};
    // The pixel test is a circle with its edge included: (110, 124) is 10 and 24 pixels off, 100 +
    // 576 = 676 = 26 squared, and counts as equal; (111, 124) gives 697 and does not. At 200 mm
    // apart the points fail the 3-D test, so the pixels decide.
    for (const Case& c : cases)
        EXPECT_EQ(isEqualPosition2dOr3d(cal, 100.7f, a, joint(c.col, c.line, 200, 0, 2000.9f)), c.equal)
            << c.col << ',' << c.line;
    // No depth: no pixel radius.
    EXPECT_FALSE(isEqualPosition2dOr3d(cal, 100.7f, joint(5, 5, 0, 0, 0.5f), joint(5, 5, 500, 0, 0)));
}

TEST(Skeleton, TextFormsRoundTrip)
{
    Skeleton s;
    s.head = joint(320, 100, 12.5f, -300, 2500);
    s.leftShoulder = joint(300, 160, -150, -100, 2550);
    s.rightShoulder = joint(340, 160, 150, -100, 2450);
    s.setFrontFacing();
    s.setHeadTurnRight();
    SkeletonObj o;
    o.skeleton = s;
    // The frame number is text, so its leading zeros must survive the round trip.
    o.frameNumber = "00042";
    o.objId = 7;

    std::ostringstream out;
    o.save(out);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // check; what follows is covered by reading the text back.
    EXPECT_EQ(out.str().rfind("\n\n frameNumber: 00042\n objId: 7\n skeleton: \nhead:\npos2d:\ncol: 320 line: 100"
                              "\npos3d:\nx: 12.5 y: -300 depth: 2500\n leftShoulder:",
                              0),
              0u);
    std::istringstream in(out.str());
    LabelReader reader(in, "skeletons.txt");
    SkeletonObj back;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(back.load(reader)) << reader.error();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n frameNumber: 00042\n");
    EXPECT_EQ(back.frameNumber, "00042");
    EXPECT_EQ(back.objId, 7);
    EXPECT_EQ(back.skeleton.head.pos3d, s.head.pos3d);
    EXPECT_EQ(back.skeleton.rightShoulder.col, 340);
    EXPECT_TRUE(back.skeleton.frontFacing);
    EXPECT_TRUE(back.skeleton.headTurnRight);
    EXPECT_FALSE(back.skeleton.sideView);
}

TEST(Skeleton, ListFilesRoundTripAndDamagedOnesAreRefused)
{
    const std::string dir = tempDir();
    const std::string name = "depth_people_skeletons.txt";
    // Has to be spelled as the load and save functions join folder and name, because the printed
    // fullName and the error texts are compared with it.
    const std::string path = dir + "/" + name;
    std::vector<Skeleton> skeletons(3);
    skeletons[1].head = joint(1, 2, 3, 4, 5);
    skeletons[2].sideView = true;
    std::string error;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(saveSkeletons(dir, name, skeletons, error)) << error;
    // Starts with one element so that the size of 3 below shows the old content is replaced, not
    // appended to.
    std::vector<Skeleton> back(1);
    ASSERT_TRUE(loadSkeletons(dir, name, back, error)) << error;
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n saveSkeleton numberOfSkeleton: 3\n\n loadSkeletons, fullName: " + path);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].head.pos3d, Geometry::Pos3D(3, 4, 5));
    EXPECT_TRUE(back[2].sideView);

    std::string full;
    {
        std::ifstream f(path);
        full.assign(std::istreambuf_iterator<char>(f), {});
    }
    // The first match lies in the first skeleton, which is why read[0] is checked later. The
    // replacement has the same 14 characters, so the rest of the text is unchanged.
    const std::size_t flag = full.find("frontFacing: 0");
    ASSERT_NE(flag, std::string::npos);
    std::string twoFlag = full;
    twoFlag.replace(flag, 14, "frontFacing: 2"); // 2 reads as false
    struct Case
    {
        std::string text;
        bool ok;
        std::size_t count;
        std::string error;
    } cases[] = {
        {"", true, 0, ""},
        {twoFlag, true, 3, ""},
        {full.substr(0, full.size() / 2), false, 0, path + ": "},
        {"\n numberOfSkeleton: 900000000\nhead:", false, 0, path + ": the file is too short for 900000000 skeletons"},
        {"\n numberOfSkeletons: 1", false, 0, path + ": Error reading parameter: numberOfSkeletons: : numberOfSkeleton:"},
    };
    for (const Case& c : cases) {
        // The temporary stream is destroyed at the end of this statement, which closes the file
        // before it is loaded.
        std::ofstream(path) << c.text;
        std::vector<Skeleton> read(2);
        error.clear();
        testing::internal::CaptureStdout();
        EXPECT_EQ(loadSkeletons(dir, name, read, error), c.ok);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(read.size(), c.count);
        // Compared as a prefix: for the file cut in half, the message after the path depends on
        // where the cut falls.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        if (c.count == 3) {
            EXPECT_FALSE(read[0].frontFacing);
        }
    }
    std::remove(path.c_str());

    testing::internal::CaptureStdout();
    std::vector<Skeleton> none(2);
    // A missing list file counts as an empty list and succeeds, clearing the two old elements; a
    // missing model file, tested further down, is an error.
    EXPECT_TRUE(loadSkeletons(dir, "no_such_skeleton_file.txt", none, error));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(none.empty());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(saveSkeletons("/nonexistent/folder", name, skeletons, error));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(error, "/nonexistent/folder/" + name + ": cannot write the file");
}

TEST(SkeletonModel, ReadsDistancesAndTemplate)
{
    const std::string path = tempDir() + "/depth_people_skeleton_model.txt";
    struct Case
    {
        std::string text;
        bool ok;
        int half, squared;
        std::size_t points;
        std::string error;
    } cases[] = {
        {"shoulderShoulderDist: 301 headShoulderDist: 250 projectedHeadNeckDist: 12 searchingRectLen3d: 400 "
         "distThreshold: 80 bodySamplingPosTemplate: size: 2 col: -3 line: 4 col: 5 line: 6",
         true, 150, 144, 2, ""},
        {"shoulderShoulderDist: -301 headShoulderDist: 250 projectedHeadNeckDist: 12 searchingRectLen3d: 400 "
         "distThreshold: 80 anyLabel: size: 0",
         true, -150, 144, 0, ""},
        {"shoulderShoulderDist: 301 headShoulderDist: 250 projectedHeadNeckDist: 12 searchingRectLen3d: 400 "
         "distThreshold: 80 bodySamplingPosTemplate: size: 3 col: 1 line: 1",
         false, 0, 0, 0, path + ": the file is too short for 3 positions"},
        {"shoulderShoulderDist: 301 headShoulderDist: 250 projectedHeadNeckDist: 12 searchingRectLen3d: 400 "
         "distThreshold: 80 bodySamplingPosTemplate: size: 1 row: 1 line: 1",
         false, 0, 0, 0, path + ": Error reading parameter: row: : col:"},
        {"shoulderShoulderDist: 301 headShoulderDist: x", false, 0, 0, 0, path + ": expected an integer, read x"},
    };
    // Halving truncates toward zero: 301 gives 150 and -301 gives -150; the square is 12 * 12 =
    // 144. After a failed load these stay 0 and the template is empty, even where the distances
    // were read before the template broke off. The label before "size:" may be any word, but
    // "row:" in place of "col:" is refused, and the message names the label read, then the one
    // expected.
    for (const Case& c : cases) {
        std::ofstream(path) << c.text;
        SkeletonModel m;
        std::string error;
        EXPECT_EQ(loadSkeletonModel(path, m, error), c.ok) << c.text;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(m.halfShoulderShoulderDist, c.half);
        EXPECT_EQ(m.squaredProjectedHeadNeckDist, c.squared);
        EXPECT_EQ(m.bodySamplingPosTemplate.size(), c.points);
    }
    std::remove(path.c_str());
    SkeletonModel m;
    std::string error;
    EXPECT_FALSE(loadSkeletonModel("/nonexistent/skeleton.txt", m, error));
    EXPECT_EQ(error, "/nonexistent/skeleton.txt: cannot open the file");
}
