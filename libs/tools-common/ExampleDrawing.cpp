/*
 * Draws boxes, trajectories, zones, pixels and labels into the caller's image and writes trace
 * text to standard output. The trajectory and zone functions pass convertWorld2ImageFixed to
 * global functions that do the walking, so the projection is set in one place. The drawActors
 * forms skip null pointers and hand each remaining actor to a single-actor function. Calls are
 * qualified with their namespace because several functions share a name.
 */
#include "tools-common/ExampleDrawing.h"

#include "monitoring/Drawing.h"

#include <opencv2/imgproc.hpp>

#include <iostream>
#include <string>
#include <vector>

namespace examples {

namespace {

// Channels are in OpenCV's blue, green, red order.
const cv::Scalar Red(0, 0, 255, 0);
const cv::Scalar Green(0, 255, 0, 0);
const cv::Scalar Blue(255, 0, 0, 0);

// The remainder wraps entries past the end of the table: with 14 colours, entry 16 is drawn as
// entry 2. The table must not be empty, or the remainder would divide by zero.
cv::Scalar tableColour(unsigned int entry)
{
    const std::vector<cv::Scalar> colours = initVectorColor();
    return colours[entry % colours.size()];
}

// Identifiers 14 apart share a colour: 1, 15 and 29 all give 1.
int colourIndex(const vyrDataActor& actor)
{
    return int(actor.getIdent() % 14u);
}

// Halves are cut to whole pixels: a box at (10, 20) of size 11 x 11 has its centre at (15, 25). A
// node without a physical object gives (0, 0).
cv::Point boxCentre(const vyrDataLinkedPhysicalObject& linked)
{
    if (!linked.physicalObject)
        return cv::Point(0, 0);
    const cv::Rect box = linked.physicalObject->getBoundingBox2D();
    return cv::Point(box.x + box.width / 2, box.y + box.height / 2);
}

// The origin is the lower left corner of the text, so callers that pass a point 5 pixels above a
// box get the label above it.
void drawLabel(cv::Mat& image, const std::string& text, cv::Point origin, const cv::Scalar& colour)
{
    cv::putText(image, text, origin, cv::FONT_HERSHEY_SIMPLEX, 0.5, colour, 1, 8, false);
}

} // namespace

// For (1, 1, 2) the column is 297 + 339 = 636 and the row 295.5 + 242 = 537.5, cut to 537. The
// result is not clipped to an image.
void convertWorld2ImageFixed(cv::Point3_<float> point, cv::Point& pixel)
{
    pixel.x = int(594.0f * point.x / point.z + 339.0f);
    pixel.y = int(591.0f * point.y / point.z + 242.0f);
}

void drawObjs(const std::list<vyrDataPhysicalObject>& objects, cv::Mat& image)
{
    for (const vyrDataPhysicalObject& object : objects)
        cv::rectangle(image, object.getBoundingBox2D(), Green, 2, 8, 0);
}

void printObjRect(const std::list<vyrDataPhysicalObject>& objects)
{
    for (const vyrDataPhysicalObject& object : objects) {
        const cv::Rect box = object.getBoundingBox2D();
        const cv::Point3f position = object.getPosition();
        const cv::Point3f centroid = object.getCentroidPosition();
        std::cout << "\n rect: " << box.x << " " << box.y << " " << box.width << " " << box.height
                  << "\n position: " << position.x << " " << position.y << " " << position.z
                  << "\n centroidPosition: " << centroid.x << " " << centroid.y << " " << centroid.z;
    }
}

void drawPixels(const std::list<cv::Point>& points, cv::Mat& image)
{
    // The rectangle includes column 0 but not column image.cols. The test is needed because at()
    // does not check its bounds in release builds.
    const cv::Rect inside(0, 0, image.cols, image.rows);
    for (const cv::Point& point : points)
        if (inside.contains(point))
            image.at<cv::Vec3b>(point)[2] = 255;
}

void printActors(const std::list<QSharedPointer<const vyrDataActor>>& actors)
{
    for (const auto& actor : actors)
        if (actor) {
            const cv::Rect box = actor->getBoundingBox2D();
            std::cout << "\n x, y: " << box.x << " " << box.y;
        }
}

void drawLPObjs(const std::list<QSharedPointer<vyrDataLinkedPhysicalObject>>& linked, cv::Mat& image)
{
    for (const auto& node : linked)
        if (node && node->physicalObject)
            cv::rectangle(image, node->physicalObject->getBoundingBox2D(), Red, 2, 8, 0);
}

// The leading :: selects the global function that takes a projection, colour and thickness.
void drawTrajectory(const vyrTrajectory& trajectory, cv::Mat& image)
{
    ::drawTrajectory(trajectory, image, convertWorld2ImageFixed, Red, 1);
}

// The printed length counts the whole trajectory, even when fewer points are drawn. A negative
// index becomes a large unsigned number, which tableColour still brings into the table.
void drawTrajectory(const vyrTrajectory& trajectory, int index, cv::Mat& image)
{
    std::cout << "\n length: " << trajectory.size();
    ::drawTrajectory(trajectory, image, convertWorld2ImageFixed, tableColour(unsigned(index)), 2);
}

void drawZones(const std::list<ContextElement>& elements, cv::Mat& image)
{
    ::drawZones(elements, image, convertWorld2ImageFixed);
}

void drawActors(const std::list<QSharedPointer<const vyrDataActor>>& actors, cv::Mat& image)
{
    for (const auto& actor : actors)
        if (actor)
            drawFixedColourActor(*actor, image, convertWorld2ImageFixed);
}

namespace evaluation {

void drawObjs(const std::list<vyrDataPhysicalObject>& objects, cv::Mat& image)
{
    // Prints one joint with no line break of its own, so it continues the label written just
    // before the call.
    const auto point = [](const Position2d3d& p) {
        std::cout << "[" << p.pos2d.x << ", " << p.pos2d.y << "] [" << p.pos3d.x << ", " << p.pos3d.y << ", "
                  << p.pos3d.z << "]";
    };
    for (const vyrDataPhysicalObject& object : objects) {
        cv::rectangle(image, object.getBoundingBox2D(), Green, 2, 8, 0);
        const SkeletonStructure skeleton = object.getSkeleton();
        std::cout << "\n body plane: " << skeleton.bodyPlane[0] << " " << skeleton.bodyPlane[1] << " "
                  << skeleton.bodyPlane[2] << " " << skeleton.bodyPlane[3];
        std::cout << "\n leftShoulder: ";
        point(skeleton.leftShoulder);
        std::cout << "\n rightShoulder: ";
        point(skeleton.rightShoulder);
    }
}

// Later steps draw over earlier ones. The pixels come after the box and change only the red byte,
// so a pixel on the green outline turns yellow; the head circle goes on top.
void drawActor(const vyrDataActor& actor, cv::Mat& image)
{
    cv::rectangle(image, actor.getBoundingBox2D(), Green, 2, 8, 0);
    examples::drawTrajectory(actor.getTrajectory(), image);
    std::list<cv::Point> pixels;
    actor.getPixels(pixels);
    drawPixels(pixels, image);
    const cv::Point head = actor.getHead2dPosition();
    // Only the exact pair (-1, -1) means no head. A head with just one negative coordinate is
    // still drawn, and OpenCV clips the circle at the image border.
    if (head != cv::Point(-1, -1))
        cv::circle(image, head, 5, Blue, 2, 8, 0);
}

void drawActors(const std::list<QSharedPointer<const vyrDataActor>>& actors, cv::Mat& image)
{
    for (const auto& actor : actors)
        if (actor)
            evaluation::drawActor(*actor, image);
}

} // namespace evaluation

namespace linking {

void drawActor(const vyrDataActor& actor, cv::Mat& image)
{
    // Computed once so that the box, the trajectory and the actor's own label agree in colour.
    const int index = colourIndex(actor);
    const cv::Scalar colour = tableColour(unsigned(index));
    const cv::Rect box = actor.getBoundingBox2D();
    cv::rectangle(image, box, colour, 2, 8, 0);
    examples::drawTrajectory(actor.getTrajectory(), index, image);
    // An actor without a linked object has no node number to show.
    const auto linked = actor.getLinkedPhysicalObjectList();
    // The empty test must come first, as back() on an empty list is undefined. The last entry may
    // itself be null, which also leaves the label out.
    if (!linked.empty() && linked.back())
        drawLabel(image, std::to_string(linked.back()->id), cv::Point(box.x, box.y - 5), tableColour(0));
    drawLabel(image, std::to_string(int(actor.getIdent())), cv::Point(box.x + box.width, box.y - 5), colour);
}

void drawActors(const std::list<QSharedPointer<vyrDataActor>>& actors, cv::Mat& image)
{
    for (const auto& actor : actors)
        if (actor)
            linking::drawActor(*actor, image);
}

// Walks the list from its back and joins each centre to the one before it. Null entries are
// skipped without breaking the line: in a list A, null, B one segment joins B to A.
void drawTrajectoryByLPOList(const vyrDataActor& actor, int index, cv::Mat& image)
{
    const auto linked = actor.getLinkedPhysicalObjectList();
    const cv::Scalar colour = tableColour(unsigned(index));
    // Stays true until one centre is known, so a list with a single usable node draws nothing.
    bool first = true;
    cv::Point from;
    for (auto node = linked.rbegin(); node != linked.rend(); ++node) {
        if (!*node)
            continue;
        const cv::Point to = boxCentre(**node);
        if (!first)
            cv::line(image, from, to, colour, 2, 8, 0);
        from = to;
        first = false;
    }
}

} // namespace linking

namespace multiCamera {

void drawActor(const vyrDataActor& actor, cv::Mat& image)
{
    // The same index sets the box's colour and the trajectory's, which keeps the two alike.
    const int index = colourIndex(actor);
    cv::rectangle(image, actor.getBoundingBox2D(), tableColour(unsigned(index)), 2, 8, 0);
    examples::drawTrajectory(actor.getTrajectory(), index, image);
}

void drawActors(const std::list<QSharedPointer<vyrDataActor>>& actors, cv::Mat& image)
{
    for (const auto& actor : actors)
        if (actor)
            multiCamera::drawActor(*actor, image);
}

void drawTrajectoryByLPOList(const vyrDataActor& actor, int index, cv::Mat& image)
{
    // Null entries are counted here although the walk skips them, so the number can exceed the
    // points joined.
    std::cout << "\n length: " << actor.getLinkedPhysicalObjectList().size();
    linking::drawTrajectoryByLPOList(actor, index, image);
}

} // namespace multiCamera

} // namespace examples
