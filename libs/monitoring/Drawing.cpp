/*
 * Draws detections, actors, trajectories, zones and event text straight into the caller's image.
 * World points become pixels through a WorldToImage function, which callers may choose for
 * drawFixedColourActor(), one drawTrajectory() and one drawZones(); the other drawings use
 * convertWorld2ImageFixed(). The form decides, through drawsInActorColours(), whether an actor's
 * box is coloured by identity or in fixed green. No state is kept between calls, so their order
 * only decides what lies on top.
 */
#include "monitoring/Drawing.h"

#include "monitoring/MonitoringForm.h"

#include "Pinhole.h"
#include "TrajectoryWindow.h"

#include <opencv2/imgproc.hpp>

#include <iostream>

namespace {

// Channels are in OpenCV's blue, green, red order.
const cv::Scalar Red(0, 0, 255, 0);
const cv::Scalar Green(0, 255, 0, 0);
const cv::Scalar Blue(255, 0, 0, 0);
const cv::Scalar Cyan(255, 255, 0, 0);
const cv::Scalar Black(0, 0, 0, 0);
const cv::Scalar White(255, 255, 255, 0);

cv::Point project(const cv::Point3f& point)
{
    cv::Point pixel;
    convertWorld2ImageFixed(point, pixel);
    return pixel;
}

void drawActorInItsColour(const vyrDataActor& actor, cv::Mat& image)
{
    const std::vector<cv::Scalar> colours = initVectorColor();
    // Identities wrap round the 14 colours: actor 16 takes index 2, blue, the same as actor 2.
    // Only the box has this colour; the trajectory stays red.
    const cv::Scalar colour = colours[actor.getIdent() % colours.size()];
    cv::rectangle(image, actor.getBoundingBox2D(), colour, 2, 8, 0);
    drawTrajectory(actor.getTrajectory(), image);
    // The line thickness of 7 exceeds the radius of 3, so the circle comes out as a filled dot.
    cv::circle(image, project(actor.getCurrentPosition()), 3, Cyan, 7, 5, 0);
}

} // namespace

void drawFixedColourActor(const vyrDataActor& actor, cv::Mat& image, WorldToImage projection)
{
    cv::rectangle(image, actor.getBoundingBox2D(), Green, 2, 8, 0);
    drawTrajectory(actor.getTrajectory(), image, projection, Red, 1);
    const cv::Point3f position = actor.getCurrentPosition();
    // The marker stands at the actor's x and z but at the height of the 3D box's y2; drawActor2()
    // uses y1 instead.
    const cv::Point3f marker(position.x, actor.getBoundingBox3D().y2, position.z);
    cv::Point pixel;
    projection(marker, pixel);
    std::cout << "Actor:" << std::endl
              << "X:" << marker.x << " Y:" << marker.y << " Z:" << marker.z << std::endl
              << "X:" << pixel.x << " Y:" << pixel.y << std::endl;
    cv::circle(image, pixel, 20, Blue, 1, 9, 0);
}

void convertWorld2ImageFixed(cv::Point3f point, cv::Point& pixel)
{
    double u = 0.0, v = 0.0;
    pinholeCamera::project(530.0, 530.0, 320.3, 240.0, point.x, point.y, point.z, u, v);
    // int() cuts towards zero: 100.9 gives 100, and -0.5 gives 0, which drawZones() does not count
    // as negative.
    pixel.x = int(u);
    pixel.y = int(v);
}

void drawObjs(const std::list<vyrDataPhysicalObject>& objects, cv::Mat& image, int mode, MonitoringForm form)
{
    // The form chooses the colour of the box, while mode affects only the dot: white for 1, black
    // for any other value.
    const cv::Scalar boxColour = drawsInActorColours(form) ? Green : Cyan;
    for (const vyrDataPhysicalObject& object : objects) {
        cv::rectangle(image, object.getBoundingBox2D(), boxColour, 2, 8, 0);
        cv::circle(image, project(object.getPosition()), 3, mode == 1 ? White : Black, 7, 5, 0);
    }
}

// The window a drawing reads of a trajectory: its latest points.
constexpr int drawnTrajectoryPoints = 9;
// Stops the build if trajectories are ever set to keep fewer points than are drawn here.
static_assert(drawnTrajectoryPoints <= int(trajectoryKeptPoints), "a trajectory keeps the points drawn");

void drawTrajectory(const vyrTrajectory& trajectory, cv::Mat& image)
{
    drawTrajectory(trajectory, image, convertWorld2ImageFixed, Red, 1);
}

void drawTrajectory(const vyrTrajectory& trajectory, cv::Mat& image, WorldToImage projection,
                    const cv::Scalar& colour, int thickness)
{
    // Needed before rbegin() is read below, as an empty trajectory has no newest point.
    if (trajectory.empty())
        return;
    auto newer = trajectory.rbegin();
    cv::Point from;
    projection(newer->second, from);
    int segments = 0;
    // Walks from the newest point back in time. Nine points make eight segments, so a trajectory
    // of 12 points shows its latest 8 segments and one of a single point shows nothing.
    for (auto older = std::next(newer); older != trajectory.rend() && segments < drawnTrajectoryPoints - 1; ++older, ++segments) {
        cv::Point to;
        projection(older->second, to);
        cv::line(image, from, to, colour, thickness, 8, 0);
        from = to;
    }
}

void drawActor(const vyrDataActor& actor, cv::Mat& image, MonitoringForm form)
{
    if (drawsInActorColours(form))
        drawActorInItsColour(actor, image);
    else
        drawFixedColourActor(actor, image, convertWorld2ImageFixed);
}

void drawActors(const std::list<QSharedPointer<const vyrDataActor> >& actors, cv::Mat& image, MonitoringForm form)
{
    // Null entries are skipped, since drawActor() takes a reference.
    for (const auto& actor : actors)
        if (actor)
            drawActor(*actor, image, form);
}

void drawActor2(const vyrDataActor& actor, cv::Mat& image)
{
    drawTrajectory(actor.getTrajectory(), image);
    const cv::Point3f position = actor.getCurrentPosition();
    const cv::Point3f marker(position.x, actor.getBoundingBox3D().y1, position.z);
    cv::circle(image, project(marker), 3, Black, 7, 5, 0);
    cv::rectangle(image, actor.getBoundingBox2D(), Red, 2, 8, 0);
}

void drawActors2(const std::list<QSharedPointer<vyrDataActor> >& actors, cv::Mat& image)
{
    for (const auto& actor : actors)
        if (actor)
            drawActor2(*actor, image);
}

void showEventList(std::string text, cv::Mat& image)
{
    const int face = cv::FONT_HERSHEY_SCRIPT_SIMPLEX;
    int baseline = 0;
    const cv::Size size = cv::getTextSize(text, face, 1.0, 3, &baseline);
    // putText() takes the lower left corner of the text, so a y equal to the text height puts its
    // top at the upper edge of the image.
    cv::putText(image, text, cv::Point(0, size.height), face, 1.0, cv::Scalar(250, 0, 0, 0), 3, 8);
}

void drawZones(const std::list<ContextElement>& elements, cv::Mat& image)
{
    drawZones(elements, image, convertWorld2ImageFixed);
}

void drawZones(const std::list<ContextElement>& elements, cv::Mat& image, WorldToImage projection)
{
    // Hides the file's own project(), so that all points of the zones go through the caller's
    // projection.
    const auto project = [projection](const cv::Point3f& point) {
        cv::Point pixel;
        projection(point, pixel);
        return pixel;
    };
    for (const ContextElement& element : elements) {
        // Copied into a vector for access by index and to reach the first and last vertex for the
        // closing line.
        const std::vector<cv::Point3d> vertices(element.points.begin(), element.points.end());
        if (vertices.empty())
            continue;
        bool complete = true;
        for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
            const cv::Point from = project(cv::Point3f(vertices[i]));
            const cv::Point to = project(cv::Point3f(vertices[i + 1]));
            // A vertex projected to a negative pixel ends this zone's outline, but the lines
            // already drawn stay. With four vertices and the third one negative, only the line
            // from the first to the second appears; the next zone is drawn as usual.
            if (to.x < 0 || to.y < 0) {
                complete = false;
                break;
            }
            cv::line(image, from, to, Red, 1, 8, 0);
        }
        // Joins the last vertex to the first, only when the outline was not cut short. A zone of
        // one vertex becomes a single point.
        if (complete)
            cv::line(image, project(cv::Point3f(vertices.back())), project(cv::Point3f(vertices.front())), Red, 1,
                     8, 0);
    }
}

// The position in this list ties a colour to an actor's identity, so reordering, adding or
// removing entries recolours actors.
std::vector<cv::Scalar> initVectorColor()
{
    return {cv::Scalar(0, 0, 255, 0),     cv::Scalar(0, 255, 0, 0),   cv::Scalar(255, 0, 0, 0),
            cv::Scalar(0, 255, 255, 0),   cv::Scalar(255, 255, 0, 0), cv::Scalar(255, 0, 255, 0),
            cv::Scalar(255, 255, 255, 0), cv::Scalar(0, 0, 128, 0),   cv::Scalar(0, 128, 0, 0),
            cv::Scalar(128, 0, 0, 0),     cv::Scalar(0, 128, 128, 0), cv::Scalar(128, 128, 0, 0),
            cv::Scalar(128, 0, 128, 0),   cv::Scalar(128, 128, 128, 0)};
}
