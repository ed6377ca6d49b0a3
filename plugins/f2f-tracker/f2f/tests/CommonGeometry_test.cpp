/*
 * Checks the static geometry, text and file helpers of Common, and the box converters, against
 * values worked out by hand. Boxes are given as corner and size, and a far edge is the last column
 * or row inside the box, so several results come out one smaller than corner plus size. The file
 * tests work in the gtest temporary folder and delete what they create. Helpers that print are run
 * under gtest's stdout capture, which has to start before the call and ends when the text is
 * fetched.
 */
#include "f2f/CConverterF2F.h"
#include "f2f/Common.h"
#include "f2f/Converter.h"

#include "TestFiles.h"
#include "vyrDataLinkedPhysicalObject.h"
#include "vyrDataPhysicalObject.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

using f2f::Common;
using f2fTest::readWholeFile;
using f2fTest::TempFile;

namespace {

// Compares field by field. Lookup from inside gtest's templates would not find an operator in this
// unnamed namespace, so the tests write EXPECT_TRUE(a == b) instead of EXPECT_EQ.
bool operator==(const f2f::CRect& a, const f2f::CRect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

} // namespace

TEST(Geometry, RectanglesAndPoints)
{
    // The far edge is 10 + 7 - 1 = 16, and the centre drops the fraction: 10 + 7 / 2 = 13 and 20 +
    // 5 / 2 = 22.
    const cv::Rect r(10, 20, 7, 5);
    EXPECT_EQ(Common::getMaxX(r), 16);
    EXPECT_EQ(Common::getMaxY(r), 24);
    EXPECT_EQ(Common::getCenterX(r), 13);
    EXPECT_EQ(Common::getCenterY(r), 22);
    EXPECT_EQ(Common::getMaxPoint(r), cv::Point(16, 24));
    EXPECT_EQ(Common::getCenterPoint(cv::Rect(-7, -7, 5, 5)), cv::Point(-5, -5));
    // The area is the product of the corner differences, 6 * 4 = 24, not the 35 pixels that the
    // box covers.
    EXPECT_EQ(Common::computeArea(cv::Point(10, 20), cv::Point(16, 24)), 24);
    EXPECT_DOUBLE_EQ(Common::calculateDistance3D({1, 2, 3}, {4, 6, 3}), 5.0);

    struct Inside
    {
        cv::Point point;
        bool inside;
    };
    // Both overloads must agree on the edges: column 16 and row 24 are still inside, column 17 and
    // row 25 are not.
    for (const Inside& c : {Inside{{16, 20}, true}, Inside{{17, 20}, false}, Inside{{10, 25}, false},
                            Inside{{10, 24}, true}, Inside{{9, 22}, false}}) {
        SCOPED_TRACE(c.point);
        EXPECT_EQ(Common::isInsideObject(c.point, r), c.inside);
        EXPECT_EQ(Common::isInsideObject(c.point, f2f::CRect{10, 20, 7, 5}), c.inside);
    }
    // The first box that holds the point wins: (3, 3) lies in all three and gives 0. A miss leaves
    // index as it was, which is why it is still 1 after (9, 9).
    short index = -1;
    const std::vector<cv::Rect> boxes{{0, 0, 5, 5}, {3, 3, 5, 5}, {3, 3, 1, 1}};
    EXPECT_TRUE(Common::isInsideLstBdb({3, 3}, boxes, index));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(Common::isInsideLstBdb({6, 6}, boxes, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(Common::isInsideLstBdb({9, 9}, boxes, index));
    EXPECT_EQ(index, 1);
}

TEST(Geometry, NoZoneIsKnown)
{
    vyr::CPoint3D point;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(Common::getZone(vyr::CFloat3D{1.5f, 2.0f, 3000.0f}, point, 4), "No");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "not find zone\n");
}

TEST(Geometry, OcclusionOfTwoBoxes)
{
    struct Case
    {
        cv::Rect a, b;
        double expected;
    };
    // The overlap is divided by the area of the smaller box, both measured by corner differences.
    // In the first case the corners run 0 to 10 and 5 to 15, so 5 * 5 / (10 * 10) = 0.25. Dividing
    // by the smaller box gives 1 for a box inside another and makes the result independent of the
    // argument order.
    const Case cases[] = {
        {{0, 0, 11, 11}, {5, 5, 11, 11}, 0.25},
        {{0, 0, 10, 10}, {9, 0, 10, 10}, 0.0},   // touching in one column
        {{0, 0, 10, 10}, {20, 20, 5, 5}, 0.0},   // apart
        {{0, 0, 21, 21}, {5, 5, 6, 6}, 1.0},     // one inside the other
        {{0, 0, 11, 11}, {0, 5, 11, 11}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << " " << c.b);
        EXPECT_DOUBLE_EQ(Common::computeOcclusionProbabTwoBdbs(c.a, c.b), c.expected);
        EXPECT_DOUBLE_EQ(Common::computeOcclusionProbabTwoBdbs(c.b, c.a), c.expected);
    }
}

TEST(Geometry, BoxTransforms)
{
    const cv::Rect from(10, 10, 20, 30), to(12, 8, 25, 30);
    // The shifts are those of the left, top, right and bottom edges. The right edge moves from 10
    // + 20 - 1 = 29 to 12 + 25 - 1 = 36, hence 7; the bottom one from 39 to 37, hence -2.
    const std::vector<short> shift = Common::computeTransform(from, to);
    EXPECT_EQ(shift, (std::vector<short>{2, -2, 7, -2}));
    cv::Rect moved = from;
    Common::resizeBoundingBox(shift, moved);
    // The last two shifts are added to the sizes, not to the far edges.
    EXPECT_EQ(moved, cv::Rect(12, 8, 27, 28));

    // The first box's corner becomes the origin for the whole list: (15, 27) - (5, 7) = (10, 20).
    // Sizes stay, and a box left of or above the first gets negative coordinates.
    std::vector<f2f::CRect> boxes{{5, 7, 1, 1}, {15, 27, 2, 2}, {0, 0, 3, 3}};
    Common::resetVtBdbCoordinates(boxes);
    EXPECT_TRUE(boxes[0] == (f2f::CRect{0, 0, 1, 1}));
    EXPECT_TRUE(boxes[1] == (f2f::CRect{10, 20, 2, 2}));
    EXPECT_TRUE(boxes[2] == (f2f::CRect{-5, -7, 3, 3}));
    // With 129 boxes, box 5 keeps its x of 4, where moving the origin would have made it 0.
    std::vector<f2f::CRect> many(129, f2f::CRect{4, 4, 1, 1});
    Common::resetVtBdbCoordinates(many);
    EXPECT_EQ(many[5].x, 4);
}

TEST(Geometry, BoxConverters)
{
    // A negative corner and a zero width must pass through unchanged; the converters neither clamp
    // nor reject them.
    const cv::Rect odd(-3, 4, 0, 9);
    const f2f::CRect expected{-3, 4, 0, 9};
    EXPECT_TRUE(f2f::CConverterF2F::convertVYRtoWcxBdb(odd) == expected);
    EXPECT_TRUE(f2f::Converter().convertVyrToWcxBdb2D(odd) == expected);
    const CvRect record = f2f::CConverterF2F::convertVYRToOpenCVRect1(odd);
    EXPECT_EQ(cv::Rect(record), odd);
    EXPECT_EQ(cv::Rect(*f2f::CConverterF2F::convertVYRToOpenCVRect(odd)), odd);
    EXPECT_EQ(f2f::Converter().computePosition2D(cv::Rect(10, 20, 5, 7)), cv::Point(12, 23));

    const std::vector<cv::Rect> three{{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}};
    // The second argument limits how many boxes are taken from the front, so 0 gives an empty
    // list.
    const std::vector<f2f::CRect> two = f2f::CConverterF2F::convertVtVYRtoWcxBdb(three, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_TRUE(two[1] == (f2f::CRect{2, 2, 2, 2}));
    EXPECT_TRUE(f2f::CConverterF2F::convertVtVYRtoWcxBdb(three, 0).empty());

    std::list<std::shared_ptr<vyrDataPhysicalObject>> objects;
    std::list<QSharedPointer<vyrDataLinkedPhysicalObject>> nodes;
    for (const cv::Rect& r : three) {
        auto object = std::make_shared<vyrDataPhysicalObject>();
        object->setBoundingBox2D(r);
        objects.push_back(object);
        QSharedPointer<vyrDataLinkedPhysicalObject> node(new vyrDataLinkedPhysicalObject);
        node->physicalObject = object;
        nodes.push_back(node);
    }
    // Both overloads, over objects and over nodes pointing to them, keep the list order, so the
    // third box is found at index 2.
    for (const std::vector<f2f::CRect>& boxes :
         {f2f::Converter().convertToVtWcxBdb2D(objects), f2f::Converter().convertToVtWcxBdb2D(nodes)}) {
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_TRUE(boxes[2] == (f2f::CRect{3, 3, 3, 3}));
    }
    EXPECT_TRUE(f2f::Converter().convertToVtWcxBdb2D(std::list<std::shared_ptr<vyrDataPhysicalObject>>()).empty());
}

TEST(TextHelpers, Conversions)
{
    EXPECT_EQ(Common::IntToString(-42), "-42");
    // Only the '1' characters become true; a letter counts as false just like '0' and is not
    // skipped.
    EXPECT_EQ(Common::StringToBoolVector("10a1"), (std::vector<bool>{true, false, false, true}));
    EXPECT_DOUBLE_EQ(Common::floatRound(2.71828, 2), 2.72);
    // The number is read from the given position on: leading blanks are skipped and reading stops
    // at the first character that does not belong to it, so " -7x" gives -7.
    EXPECT_EQ(Common::extractId("zone12", 4), 12);
    EXPECT_EQ(Common::extractId("zone -7x", 4), -7);
    EXPECT_THROW(Common::extractId("zone", 5), std::out_of_range);
    // A result of 0 is reported as not numeric, so "zone0" prints the same message as "zoneX".
    for (const char* text : {"zone0", "zoneX"}) {
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(Common::extractId(text, 4), 0) << text;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  std::string("\n ERROR: ID = ") + (text + 4) + " OF A CONTEXT IS NOT NUMERIC  \n");
    }

    cv::Mat colour(1, 3, CV_8UC3);
    colour.at<cv::Vec3b>(0, 0) = cv::Vec3b(1, 1, 2);
    colour.at<cv::Vec3b>(0, 1) = cv::Vec3b(255, 255, 255);
    colour.at<cv::Vec3b>(0, 2) = cv::Vec3b(0, 0, 0);
    const cv::Mat grey = Common::rgb2gray(colour);
    EXPECT_EQ(grey.type(), CV_8UC1);
    EXPECT_EQ(grey.at<uchar>(0, 0), 2); // 4 / 3 rounds up
    // A mean that is already whole is not raised: 765 / 3 stays 255 and still fits the byte.
    EXPECT_EQ(grey.at<uchar>(0, 1), 255);
    EXPECT_EQ(grey.at<uchar>(0, 2), 0);
}

TEST(FileHelpers, AppendLinesLiterallyWithoutAShell)
{
    // A name and values that a shell would have taken as commands.
    const std::string folder = ::testing::TempDir();
    const std::string name = folder + "f2f_rel;touch f2f_pwned $(id) \"q\".txt";
    const std::string trap = folder + "f2f_pwned";
    // The helper appends, so lines left by an earlier run would break the exact comparison below,
    // and a leftover trap file would fail the last check.
    std::remove(name.c_str());
    std::remove(trap.c_str());

    ASSERT_TRUE(Common::writeFeatureReliability(name, {0.5f, 1.25f}));
    ASSERT_TRUE(Common::writeFeatureReliability(name, {}));
    const std::string text = readWholeFile(name);
    ASSERT_FALSE(text.empty());
    // A running number, then the values, one line a call.
    int first = -1, second = -1;
    // Where the numbering starts is not fixed, so the first number is read from the file and only
    // the step of one is required. The empty list still writes its numbered line.
    ASSERT_EQ(std::sscanf(text.c_str(), "%d\t0.5\t1.25\n%d\n", &first, &second), 2) << text;
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(text, std::to_string(first) + "\t0.5\t1.25\n" + std::to_string(second) + "\n");
    EXPECT_NE(::access(trap.c_str(), F_OK), 0);
    std::remove(name.c_str());

    TempFile weights("weights.txt", "before\n");
    // Each limit is passed before its count: 100, 97 is printed as 97 / 100.
    ASSERT_TRUE(Common::writeFeatureWeights(weights.path(), {0.5f, 0.25f}, 100, 97, 10000, 12));
    EXPECT_EQ(readWholeFile(weights.path()),
              "before\n0.\t0.5\n1.\t0.25\n TP = 97 / 100\n NbIter = 12 / 10000\n ------------- \n");

    // A missing folder is not created; the call reports failure.
    EXPECT_FALSE(Common::writeFeatureReliability(folder + "f2f_no_such_folder/file.txt", {1}));
}

TEST(FileHelpers, CurrentTimeIsAppendedToTheWorkingFolder)
{
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(::testing::TempDir().c_str()), 0);
    std::remove("time.csv");
    const long before = static_cast<long>(std::time(nullptr));
    ASSERT_TRUE(Common::getCurrentTime());
    ASSERT_TRUE(Common::getCurrentTime());
    // The name is relative, so the file must be read and removed before the working folder is
    // restored.
    const std::string text = readWholeFile("time.csv");
    std::remove("time.csv");
    ASSERT_EQ(::chdir(previous), 0);

    long seconds[2];
    int ms[2];
    // The digits after the point are read as a whole number of milliseconds, not as a fraction,
    // hence the bound of 1000.
    ASSERT_EQ(std::sscanf(text.c_str(), "%ld.%d\n%ld.%d\n", &seconds[0], &ms[0], &seconds[1], &ms[1]), 4) << text;
    for (int i = 0; i < 2; ++i) {
        EXPECT_GE(seconds[i], before);
        EXPECT_LE(seconds[i], before + 5);
        EXPECT_LT(ms[i], 1000);
    }
}

TEST(FileHelpers, ValuesAreParsed)
{
    TempFile file("values.txt", "1.5 -2\nnan 3e2 word 7\n");
    struct Case
    {
        unsigned int n;
        std::vector<double> expected; // NaN where the word is not a number
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A word that is no number still uses up one of the n values and yields NaN, so later values
    // keep their positions.
    const Case cases[] = {
        {0, {}},
        {2, {1.5, -2}},
        {6, {1.5, -2, nan, 300, nan, 7}},
        {9, {1.5, -2, nan, 300, nan, 7}}, // the input ends first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        // Reading advances the stream, so each case opens the file afresh.
        std::ifstream in(file.path());
        const std::vector<double> values = Common::readValuesInFile(in, c.n);
        ASSERT_EQ(values.size(), c.expected.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            // NaN is unequal to itself, so it needs its own check.
            if (std::isnan(c.expected[i]))
                EXPECT_TRUE(std::isnan(values[i])) << i;
            else
                EXPECT_DOUBLE_EQ(values[i], c.expected[i]) << i;
        }
    }
}
