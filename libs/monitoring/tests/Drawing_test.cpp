/*
 * Checks the drawing functions by painting on a 640 x 480 image and reading back chosen pixels.
 * Positions are world coordinates: pointAt() turns a wanted pixel into a point that the fixed
 * projection maps back to it, so an expectation can name the pixel directly. FixedProjection pins
 * that projection with plain numbers, and the trajectory, object and zone tests depend on it.
 * Colours are in OpenCV's blue, green, red order.
 */
#include "monitoring/Drawing.h"
#include "monitoring/MonitoringForm.h"

#include "ConsoleOutput.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

namespace {

cv::Mat blank()
{
    return cv::Mat(480, 640, CV_8UC3, cv::Scalar(0, 0, 0));
}

// The point is column then row, and it must lie inside the image: at() does not check the range in
// a release build.
cv::Vec3b at(const cv::Mat& image, cv::Point p)
{
    return image.at<cv::Vec3b>(p);
}

const cv::Vec3b RedPixel(0, 0, 255);

TEST(Drawing, FixedProjection)
{
    struct Case
    {
        cv::Point3f point;
        cv::Point pixel;
    };
    // The expected pixel is 320.3 + 530 * x / z and 240 + 530 * y / z, cut towards zero: the last
    // case gives 320.3 - 530 = -209.7, hence -209 and not -210. Pixels outside the image are not
    // clipped.
    const Case cases[] = {{{0.1f, 0.2f, 1.0f}, {373, 346}},
                          {{-1.0f, 0.0f, 2.0f}, {55, 240}},
                          {{0.0f, 0.0f, 3000.0f}, {320, 240}},
                          {{-1000.0f, -500.0f, 1000.0f}, {-209, -25}}};
    for (const Case& c : cases) {
        cv::Point pixel;
        convertWorld2ImageFixed(c.point, pixel);
        EXPECT_EQ(pixel, c.pixel) << c.point;
    }
}

// A point that projects to the given pixel at depth 1000.
cv::Point3f pointAt(int column, int row)
{
    // Inverts the projection for the middle of the pixel, so that float rounding cannot push the
    // result into a neighbour: column 100 gives x = -414.7, which projects to 100.5 and is cut to
    // 100.
    return cv::Point3f(float((column + 0.5 - 320.3) * 1000.0 / 530.0), float((row + 0.5 - 240.0) * 1000.0 / 530.0),
                       1000.0f);
}

TEST(Drawing, TrajectoryShowsItsNineMostRecentPoints)
{
    vyrTrajectory trajectory;
    std::vector<cv::Point> pixels;
    for (int i = 0; i < 12; ++i) {
        CSynchronizer s;
        s.setDateTime(QDateTime(QDate(2014, 3, 12), QTime(10, 0)).addMSecs(100 * i));
        // Points on a zig-zag, well apart, so each segment is its own.
        const cv::Point pixel(40 + 45 * i, i % 2 ? 100 : 300);
        trajectory[s] = pointAt(pixel.x, pixel.y);
        pixels.push_back(pixel);
    }
    cv::Mat image = blank();
    drawTrajectory(trajectory, image);
    // Points 0 to 2 are the oldest and must stay black; points 3 to 11 are the nine most recent.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(at(image, pixels[i]) == RedPixel, i >= 3) << "point " << i;

    cv::Mat single = blank();
    // One point has no segment, so nothing is painted. reshape(1) is needed because countNonZero
    // takes a single channel.
    drawTrajectory({{CSynchronizer(), pointAt(100, 100)}}, single);
    EXPECT_EQ(cv::countNonZero(single.reshape(1)), 0);
}

QSharedPointer<const vyrDataActor> actor(unsigned int id, cv::Rect box)
{
    QSharedPointer<vyrDataActor> a(new vyrDataActor);
    a->setIdent(id);
    a->setBoundingBox2D(box);
    a->setCurrentPosition(cv::Point3f(0.0f, 0.0f, 2000.0f));
    return a;
}

TEST(Drawing, ActorColoursFollowTheForm)
{
    const std::vector<cv::Scalar> colours = initVectorColor();
    ASSERT_EQ(colours.size(), 14u);
    EXPECT_EQ(colours[3], cv::Scalar(0, 255, 255, 0));
    EXPECT_EQ(colours[13], cv::Scalar(128, 128, 128, 0));

    struct Case
    {
        MonitoringForm form;
        unsigned int id;
        cv::Vec3b box;
        bool traced;
    };
    // With 14 colours, identifier 17 wraps to 17 - 14 = 3 and gets the colour of identifier 3.
    // FormA draws the same identifier in green and also prints the actor.
    const Case cases[] = {{MonitoringForm::FormB, 0, {0, 0, 255}, false},
                          {MonitoringForm::FormB, 3, {0, 255, 255}, false},
                          {MonitoringForm::FormX, 17, {0, 255, 255}, false},
                          {MonitoringForm::FormA, 3, {0, 255, 0}, true}};
    for (const Case& c : cases) {
        cv::Mat image = blank();
        const auto out = vyrTest::ConsoleOutput::of(
            [&] { drawActors({actor(c.id, cv::Rect(50, 60, 100, 200))}, image, c.form); });
        EXPECT_EQ(at(image, cv::Point(50, 150)), c.box) << c.id;
        EXPECT_EQ(out.out.rfind("Actor:\n", 0) == 0, c.traced) << c.id;
    }

    cv::Mat image = blank();
    drawActors2({QSharedPointer<vyrDataActor>(new vyrDataActor(*actor(1, cv::Rect(50, 60, 100, 200))))}, image);
    EXPECT_EQ(at(image, cv::Point(50, 150)), RedPixel);
}

TEST(Drawing, ObjectsBoxesAndDots)
{
    vyrDataPhysicalObject a, b;
    a.setBoundingBox2D(cv::Rect(20, 20, 50, 50));
    a.setPosition(pointAt(300, 300));
    b.setBoundingBox2D(cv::Rect(400, 20, 50, 50));
    b.setPosition(pointAt(500, 300));
    const std::list<vyrDataPhysicalObject> objects{a, b};
    struct Case
    {
        MonitoringForm form;
        int mode;
        cv::Vec3b box, dot;
    };
    const Case cases[] = {{MonitoringForm::FormA, 0, {255, 255, 0}, {0, 0, 0}},
                          {MonitoringForm::FormA, 1, {255, 255, 0}, {255, 255, 255}},
                          {MonitoringForm::FormB, 1, {0, 255, 0}, {255, 255, 255}}};
    for (const Case& c : cases) {
        // The dark grey background tells the black dot of mode 0 from a pixel that nothing was
        // drawn on.
        cv::Mat image(480, 640, CV_8UC3, cv::Scalar(9, 9, 9));
        drawObjs(objects, image, c.mode, c.form);
        EXPECT_EQ(at(image, cv::Point(20, 40)), c.box);
        EXPECT_EQ(at(image, cv::Point(400, 40)), c.box);
        EXPECT_EQ(at(image, cv::Point(300, 300)), c.dot);
        EXPECT_EQ(at(image, cv::Point(500, 300)), c.dot);
    }
}

TEST(Drawing, ZonesStopAtAVertexLeftOfTheImage)
{
    auto zone = [](std::vector<cv::Point> pixels) {
        ContextElement e;
        for (const cv::Point& p : pixels)
            e.points.push_back(cv::Point3d(pointAt(p.x, p.y)));
        return e;
    };
    // A square, a zone whose second vertex lies left of the image, a zone of
    // one vertex.
    cv::Mat image = blank();
    drawZones({zone({{100, 100}, {200, 100}, {200, 200}, {100, 200}}), zone({{300, 300}, {-40, 300}, {400, 400}}),
               zone({{500, 50}})},
              image);
    EXPECT_EQ(at(image, cv::Point(150, 100)), RedPixel);
    EXPECT_EQ(at(image, cv::Point(100, 150)), RedPixel); // the closing edge
    // (350, 350) lies on the closing edge of the second zone and (100, 300) on its first edge.
    // Both stay black because the drawing of that zone ends at the vertex in column -40.
    EXPECT_EQ(at(image, cv::Point(350, 350)), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(at(image, cv::Point(100, 300)), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(at(image, cv::Point(500, 50)), RedPixel);
}

TEST(Drawing, EventTextSitsInTheTopLeftCorner)
{
    cv::Mat image = blank();
    showEventList("Sitting", image);
    cv::Mat gray, points;
    // findNonZero takes a single channel, so the image is made grey first; the rectangle around
    // the painted pixels then gives the place and size of the text.
    cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
    cv::findNonZero(gray, points);
    const cv::Rect painted = cv::boundingRect(points);
    EXPECT_LT(painted.x, 10);
    EXPECT_LT(painted.y, 15);
    EXPECT_GT(painted.width, 50);
    EXPECT_LT(painted.y + painted.height, 60);
}

} // namespace
