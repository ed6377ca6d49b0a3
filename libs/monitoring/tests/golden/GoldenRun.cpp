/*
 * Turns the results of one frame into indented text, a line for each detected object, node, actor
 * or event, on a stream the caller keeps for the whole run. The finished text is then compared
 * once with a stored file, so labels, field order and spacing are part of the stored format, and
 * changing them means renewing the files. Numbers are written with enough digits that a change in
 * the last bit still shows, while pixels, voxels and trajectories are cut down to a count and a
 * digest. No state is kept between calls; the caller passes in the node numbering.
 */
#include "GoldenRun.h"

#include "vyrDataLinkedPhysicalObjectLink.h"
#include "vyrDataPhysicalObject.h"

#include "GoldenRecord.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace golden {

namespace {

// Shortest text that reads back to the same value.
std::string num(float v)
{
    char text[32];
    // Nine significant digits tell any two floats apart: 0.1f becomes 0.100000001. With six
    // digits, small drifts would go unnoticed.
    std::snprintf(text, sizeof text, "%.9g", double(v));
    return text;
}

std::string num(double v)
{
    char text[40];
    // A double needs 17 digits for the same guarantee. The longest result, such as
    // -1.7976931348623157e+308, has 24 characters and fits the buffer.
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string point(const cv::Point3f& p)
{
    return num(p.x) + "," + num(p.y) + "," + num(p.z);
}

// Corner and size, so a box at 10,20 covering x from 10 to 39 has 30 as its third number; box3D
// writes two corners instead.
std::string box(const cv::Rect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
}

std::string box3D(const BoundingBox3D& b)
{
    return num(b.x1) + "," + num(b.y1) + "," + num(b.z1) + "," + num(b.x2) + "," + num(b.y2) + "," + num(b.z2);
}

std::string information(const Information3D& i)
{
    return num(i.getHeight()) + "," + num(i.getWidth()) + "," + num(i.getDepth()) + " pos " +
           point(i.getPosition()) + " high " + point(i.getHighestPosition()) + " low " +
           point(i.getLowestPosition()) + " centroid " + point(i.getCentroidPosition());
}

std::string joint(const Position2d3d& j)
{
    return std::to_string(j.pos2d.x) + "," + std::to_string(j.pos2d.y) + "/" + point(j.pos3d);
}

std::string stamp(const CSynchronizer& s)
{
    return std::to_string(s.toMSecsSinceEpoch()) + "#" + std::to_string(s.getFrameNumber());
}

// The digests follow list order, so the same points in another order give a different text. The
// count beside each digest shows whether a mismatch comes with a change in size.
std::string pixelsAndVoxels(const std::list<cv::Point>& pixels, const std::list<cv::Point3f>& voxels)
{
    vyrTest::Fnv64 p;
    for (const cv::Point& q : pixels) {
        p.addValue(q.x);
        p.addValue(q.y);
    }
    vyrTest::Fnv64 v;
    for (const cv::Point3f& q : voxels) {
        v.addValue(q.x);
        v.addValue(q.y);
        v.addValue(q.z);
    }
    return "pixels " + std::to_string(pixels.size()) + ":" + p.hex() + " voxels " + std::to_string(voxels.size()) +
           ":" + v.hex();
}

} // namespace

void printObjects(std::ostream& out, const PhysicalObjs& objects)
{
    for (const vyrDataPhysicalObject& o : objects) {
        const SkeletonStructure s = o.getSkeleton();
        // Declared inside the loop so that each object starts with empty lists.
        std::list<cv::Point> pixels;
        std::list<cv::Point3f> voxels;
        o.getPixels(pixels);
        o.getVoxels(voxels);
        out << "  object " << o.getType() << " id " << o.getId() << " box " << box(o.getBoundingBox2D()) << " box3D "
            << box3D(o.getBoundingBox3D()) << " size " << information(o.getInformation3D()) << " head "
            << joint(s.head) << " shoulders " << joint(s.leftShoulder) << " " << joint(s.rightShoulder)
            << " plane " << num(s.bodyPlane[0]) << "," << num(s.bodyPlane[1]) << "," << num(s.bodyPlane[2]) << ","
            << num(s.bodyPlane[3]) << " " << pixelsAndVoxels(pixels, voxels) << "\n";
    }
}

// nodeBase is the identifier of the run's first node minus one: if that node has 58, the base is
// 57 and it is written as 1. Fathers get the same subtraction, so a link names its father by the
// number on the father's own line.
void printNodes(std::ostream& out, const std::list<QSharedPointer<vyrDataLinkedPhysicalObject>>& nodes,
                long nodeBase)
{
    for (const auto& node : nodes) {
        out << "  node " << node->id - nodeBase << " box " << box(node->physicalObject->getBoundingBox2D()) << " fathers";
        for (const auto& link : node->getFatherLinks())
            out << " " << link->getFather()->id - nodeBase << ":" << num(link->getReliability());
        out << "\n";
    }
}

void printActors(std::ostream& out, const std::list<QSharedPointer<vyrDataActor>>& actors, long nodeBase)
{
    for (const auto& actor : actors) {
        std::list<cv::Point> pixels;
        std::list<cv::Point3f> voxels;
        actor->getPixels(pixels);
        actor->getVoxels(voxels);
        out << "  actor " << actor->getIdent() << " reliability " << num(actor->getReliability()) << " speed "
            << num(actor->getSpeed()) << " " << actor->getType() << " box " << box(actor->getBoundingBox2D())
            << " box3D " << box3D(actor->getBoundingBox3D()) << " at " << point(actor->getCurrentPosition())
            << " size " << information(actor->getInformation3D()) << " " << pixelsAndVoxels(pixels, voxels)
            << " linked";
        for (const auto& node : actor->getLinkedPhysicalObjectList())
            out << " " << node->id - nodeBase;
        const auto& trajectory = actor->getTrajectory();
        out << " trajectory " << trajectory.size();
        // An empty trajectory has no first or last entry to dereference, so its line ends after
        // the count 0.
        if (!trajectory.empty()) {
            vyrTest::Fnv64 d;
            // Only the last position is written out; the digest over every stamp and position also
            // reveals a change to an older point.
            for (const auto& entry : trajectory) {
                d.addValue(entry.first.toMSecsSinceEpoch());
                d.addValue(entry.first.getFrameNumber());
                d.addValue(entry.second.x);
                d.addValue(entry.second.y);
                d.addValue(entry.second.z);
            }
            out << " from " << stamp(trajectory.begin()->first) << " to " << stamp(trajectory.rbegin()->first) << " "
                << point(trajectory.rbegin()->second) << " digest " << d.hex();
        }
        out << "\n";
    }
}

void printEvents(std::ostream& out, const std::list<QSharedPointer<vyrDataEvent>>& events)
{
    for (const auto& e : events)
        out << "  event " << e->getKIVName() << " " << e->getKIVType() << " " << e->getKIVAlarmLevel() << " actor "
            << e->getInvolvedActorId() << " id " << e->getKIVId() << " from " << stamp(e->getKIVBegin()) << " to "
            << stamp(e->getKIVEnd()) << " confidence " << num(e->getKIVConfidence()) << " duration "
            << num(e->getKIVDuration()) << " latency " << num(e->getKIVLatency()) << "\n";
}

// Call this after standard output has been restored, as the tests do by closing the Quiet scope
// first, or a mismatch message printed there would be lost.
void expectMatchesFile(const std::string& name, const std::string& text)
{
    vyrTest::expectGoldenFile(VYR_TESTDATA_DIR "/golden/" + name, text);
}

} // namespace golden
