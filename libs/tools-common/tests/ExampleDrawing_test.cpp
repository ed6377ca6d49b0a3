// The examples' drawing: their fixed projection, the colour of an actor, the
// trajectory walks and the pixels they touch.

#include "ConsoleOutput.h"
#include "tools-common/ExampleDrawing.h"

#include <QDateTime>

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

namespace {

// Time and frame number rise together, so stamps sort the same way by either. The argument must
// stay within 0 to 59 for QTime to be valid.
CSynchronizer stampAt(int second)
{
    CSynchronizer stamp;
    stamp.setDateTime(QDateTime(QDate(2014, 3, 12), QTime(10, 0, second)));
    stamp.setFrameNumber(unsigned(second));
    return stamp;
}

// A trajectory whose points project to (339 + 10 i, 242): points i of X =
// 10 i / 594 at Z = 1.
vyrTrajectory trajectory(int points)
{
    vyrTrajectory path;
    // The added 1e-4 moves each point about 0.06 pixel to the right. Without it, a rounding error
    // just below a whole column would be cut to the column before.
    for (int i = 0; i < points; ++i)
        path[stampAt(i)] = cv::Point3f(10.0f * i / 594.0f + 1e-4f, 0.0f, 1.0f);
    return path;
}

// All black, so any byte that is not zero was put there by the drawing under test.
cv::Mat blank()
{
    return cv::Mat(480, 640, CV_8UC3, cv::Scalar(0, 0, 0));
}

// The right-most column that a drawing touched on row 242.
int reach(const cv::Mat& image)
{
    // Stays -1 when the row is untouched. Row 242 is where points with Y = 0 land, which is the
    // case for every point that trajectory() makes.
    int last = -1;
    for (int c = 0; c < image.cols; ++c)
        if (image.at<cv::Vec3b>(242, c) != cv::Vec3b(0, 0, 0))
            last = c;
    return last;
}

} // namespace

// The third case shows the cut toward zero: -295.5 + 242 = -53.5 must give -53, where rounding
// down would give -54. It also shows that rows outside the image are returned as they are.
TEST(ExampleDrawing, FixedProjection)
{
    struct Case
    {
        cv::Point3f world;
        cv::Point pixel;
    };
    const Case cases[] = {{{0, 0, 1}, {339, 242}}, {{1, 1, 2}, {636, 537}}, {{-1, -1, 2}, {42, -53}}};
    for (const Case& c : cases) {
        cv::Point pixel;
        examples::convertWorld2ImageFixed(c.world, pixel);
        EXPECT_EQ(pixel, c.pixel) << c.world;
    }
}

TEST(ExampleDrawing, TrajectoriesJoinTheirNineNewestPoints)
{
    // Points in time order run from column 339 rightwards, 10 pixels apart:
    // the newest 9 of 20 span columns 449 to 529; 3 points span 339 to 359.
    struct Case
    {
        int points;
        int left, right; // -1: nothing drawn
    };
    // With 20 points the newest nine are numbers 11 to 19, so the columns run from 339 + 110 = 449
    // to 339 + 190 = 529. A single point has no partner and gives no segment.
    const Case cases[] = {{20, 449, 529}, {3, 339, 359}, {1, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        cv::Mat indexed = blank();
        const auto printed = vyrTest::ConsoleOutput::of(
            [&] { examples::drawTrajectory(trajectory(c.points), 1, indexed); });
        // The count is that of the whole trajectory, 20 in the first case, not of the nine points
        // drawn.
        EXPECT_EQ(printed.out, "\n length: " + std::to_string(c.points));
        // Thickness 2 reaches one pixel beyond each end.
        EXPECT_EQ(reach(indexed), c.right < 0 ? -1 : c.right + 1);
        if (c.left >= 0) {
            EXPECT_EQ(indexed.at<cv::Vec3b>(242, c.left), cv::Vec3b(0, 255, 0)); // table entry 1: green
            // Two columns to the left is past the reach of the line's thickness, so black here
            // proves that no tenth point was joined.
            EXPECT_EQ(indexed.at<cv::Vec3b>(242, c.left - 2), cv::Vec3b(0, 0, 0));
        }
        cv::Mat red = blank();
        examples::drawTrajectory(trajectory(c.points), red);
        // At thickness 1 the line ends exactly on the last point's column, without the extra
        // pixel.
        EXPECT_EQ(reach(red), c.right);
        if (c.left >= 0) {
            EXPECT_EQ(red.at<cv::Vec3b>(242, c.left), cv::Vec3b(0, 0, 255));
        }
    }
}

TEST(ExampleDrawing, ActorsTakeTheColourOfTheirIdentifier)
{
    // Identifier 15 is drawn in table entry 1 (green), 14 in entry 0 (red),
    // in both the linking and the multi-camera forms.
    struct Case
    {
        unsigned int id;
        cv::Vec3b colour;
    };
    // 15 % 14 = 1 and 14 % 14 = 0, so the pair also checks that identifiers wrap around the table.
    for (const Case& c : {Case{15, {0, 255, 0}}, Case{14, {0, 0, 255}}}) {
        SCOPED_TRACE(c.id);
        vyrDataActor actor;
        actor.setIdent(c.id);
        actor.setBoundingBox2D(cv::Rect(100, 100, 50, 80));
        for (int form = 0; form < 2; ++form) {
            cv::Mat image = blank();
            // The indexed trajectory drawing prints its length even for an actor without points;
            // capturing it keeps that out of the test's own output.
            vyrTest::ConsoleOutput::of([&] {
                if (form == 0)
                    examples::linking::drawActor(actor, image);
                else
                    examples::multiCamera::drawActor(actor, image);
            });
            // at() takes the row first: this is row 140, column 100, on the box's left edge and
            // well below the labels.
            EXPECT_EQ(image.at<cv::Vec3b>(140, 100), c.colour);
            // Column 125 lies in the middle of the box, which must be an outline and not filled.
            EXPECT_EQ(image.at<cv::Vec3b>(140, 125), cv::Vec3b(0, 0, 0));
        }
    }
}

TEST(ExampleDrawing, LinkedObjectListsAreDrawnWholeThroughTheirBoxCentres)
{
    vyrDataActor actor;
    std::list<QSharedPointer<vyrDataLinkedPhysicalObject>> nodes;
    // Centres (15, 25), (115, 25), ..., ten nodes: 9 segments, no limit.
    for (int i = 0; i < 10; ++i) {
        auto node = QSharedPointer<vyrDataLinkedPhysicalObject>::create();
        node->physicalObject = std::make_shared<vyrDataPhysicalObject>();
        node->physicalObject->setBoundingBox2D(cv::Rect(10 + 60 * i, 20, 11, 11));
        node->id = i;
        nodes.push_back(node);
    }
    actor.setLPOList(nodes);
    cv::Mat image = blank();
    const auto printed = vyrTest::ConsoleOutput::of([&] { examples::multiCamera::drawTrajectoryByLPOList(actor, 2, image); });
    EXPECT_EQ(printed.out, "\n length: 10");
    // Table entry 2 is blue. This is the centre of the first node's box: 10 + 5 = 15 across and 20
    // + 5 = 25 down.
    EXPECT_EQ(image.at<cv::Vec3b>(25, 15), cv::Vec3b(255, 0, 0));
    // The last node's box starts at 10 + 60 * 9 = 550, so its centre is column 555. Blue here
    // shows that the walk covers all ten nodes and does not stop after nine points, as the
    // trajectory drawing does.
    EXPECT_EQ(image.at<cv::Vec3b>(25, 555), cv::Vec3b(255, 0, 0));

    actor.setLPOList({nodes.front()});
    cv::Mat single = blank();
    examples::linking::drawTrajectoryByLPOList(actor, 2, single);
    // countNonZero takes a single channel only, so reshape(1) views the three colour bytes as
    // separate columns.
    EXPECT_EQ(cv::countNonZero(single.reshape(1)), 0);
}

TEST(ExampleDrawing, EvaluationFormsDrawPixelsHeadAndSkeletonLines)
{
    cv::Mat image = blank();
    // One point inside, one left of the image, and one at column 640, just past the last column,
    // 639.
    examples::drawPixels({cv::Point(3, 4), cv::Point(-1, 2), cv::Point(640, 0)}, image);
    EXPECT_EQ(image.at<cv::Vec3b>(4, 3), cv::Vec3b(0, 0, 255));
    // Counts bytes, not pixels: exactly one red byte may have changed.
    EXPECT_EQ(cv::countNonZero(image.reshape(1)), 1);

    // A head at (-1, 5) is still drawn; only (-1, -1) is left out.
    SkeletonStructure skeleton;
    for (const cv::Point head : {cv::Point(-1, 5), cv::Point(-1, -1)}) {
        vyrDataActor actor;
        actor.setBoundingBox2D(cv::Rect(300, 300, 20, 20));
        // A fresh image for each head, so that a circle from the first pass cannot be found in the
        // second.
        cv::Mat drawn = blank();
        skeleton.head.pos2d = head;
        // The head image position comes with the actor's skeleton.
        actor.setSkeleton(skeleton);
        examples::evaluation::drawActor(actor, drawn);
        // A circle of radius 5 around (-1, 5) reaches column -1 + 5 = 4 on row 5, and touches
        // column 0 near rows 0 and 10. The actor's box at (300, 300) is far from these pixels, so
        // colour there can only come from the circle.
        const bool circle = drawn.at<cv::Vec3b>(5, 4) != cv::Vec3b(0, 0, 0) ||
                            drawn.at<cv::Vec3b>(10, 0) != cv::Vec3b(0, 0, 0) ||
                            drawn.at<cv::Vec3b>(0, 0) != cv::Vec3b(0, 0, 0);
        EXPECT_EQ(circle, head == cv::Point(-1, 5));
    }

    vyrDataPhysicalObject object;
    object.setBoundingBox2D(cv::Rect(10, 10, 5, 5));
    skeleton.bodyPlane[0] = 1;
    skeleton.bodyPlane[3] = -2.5;
    skeleton.leftShoulder.pos2d = cv::Point(3, 4);
    skeleton.leftShoulder.pos3d = cv::Point3f(0.5f, 1, 2);
    object.setSkeleton(skeleton);
    cv::Mat boxes = blank();
    const auto printed = vyrTest::ConsoleOutput::of([&] { examples::evaluation::drawObjs({object}, boxes); });
    // The right shoulder was never set, so its numbers are the defaults of SkeletonStructure;
    // changing those defaults changes this text.
    EXPECT_EQ(printed.out, "\n body plane: 1 0 0 -2.5\n leftShoulder: [3, 4] [0.5, 1, 2]"
                           "\n rightShoulder: [-1, -1] [0, 0, 0]");
    // Row 10, column 12 is on the top edge of the box.
    EXPECT_EQ(boxes.at<cv::Vec3b>(10, 12), cv::Vec3b(0, 255, 0));
}
