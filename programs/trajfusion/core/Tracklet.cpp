/*
 * Extracts one actor's path from a camera's history and prepares it for matching. getTPOList
 * collects the points, fillWithZeros gives every frame of an interval an entry, and
 * getContinuousTracklet cuts a piece out by position; linearInterpolation and smoothingPath then
 * work on the points. The vectors frames and points run in parallel, while timeSpace and timeTPO
 * are keyed by frame number. Interpolation and smoothing change points alone, so timeSpace keeps
 * the earlier values unless the caller updates it.
 */
#include "Tracklet.h"

#include "Geometry.h"
#include "vyrDataActor.h"

#include <QDebug>
#include <QString>

#include <cmath>

namespace {

const QString longLine(144, QLatin1Char('_'));

// The labels bring the opening bracket that each line closes. Null actors are printed as "none".
void dumpMaps(const Tracklet& tracklet, const char* spaceLabel, const char* actorLabel)
{
    for (const auto& entry : tracklet.timeSpace)
        qDebug().noquote() << spaceLabel << entry.first << ", <" << entry.second.first << ","
                 << entry.second.second << ">)";
    for (const auto& entry : tracklet.timeTPO) {
        if (entry.second)
            qDebug().noquote() << actorLabel << entry.first << "," << entry.second.data() << ")";
        else
            qDebug().noquote() << actorLabel << entry.first << "," << "none" << ")";
    }
}

} // namespace

// The lower bound of 0.01 shuts out (0, 0), the mark for a missing position. The upper bounds are
// exclusive, so x = 1280 fails here although getTPOList accepts it for a mapped point. NaN fails
// every comparison and is out of range.
bool Tracklet::isInRange(Point& point)
{
    return point.first >= 0.01 && point.first < 1280.0 && point.second >= 0.01 &&
           point.second < 480.0;
}

QSharedPointer<vyrDataActor> Tracklet::createEmptyTPO(int cameraNumber)
{
    QSharedPointer<vyrDataActor> actor(new vyrDataActor());
    actor->setType("EMPTY");
    actor->setIdent(0);
    actor->setCameraId(static_cast<unsigned int>(cameraNumber));
    return actor;
}

// Replaces an actor already filed under this frame.
void Tracklet::setTPO(int frame, const QSharedPointer<vyrDataActor>& actor)
{
    timeTPO[frame] = actor;
}

// Source and destination must be two different objects, because the loop runs up to the source's
// size while it appends to the destination. The actors are shared, not duplicated. An empty source
// changes nothing, not even camera and id, and the flags merge and hasBeenProcessed are not
// carried over.
void Tracklet::copy(Tracklet& source, Tracklet& destination)
{
    for (size_t i = 0; i < source.frames.size(); ++i) {
        destination.camera = source.camera;
        destination.id = source.id;
        destination.frames.push_back(source.frames[i]);
        destination.points.push_back(source.points[i]);
        destination.timeSpace[source.frames[i]] = source.points[i];
        destination.timeTPO = source.timeTPO;
    }
}

void Tracklet::getTPOList(std::map<unsigned int, SpTPOList>& history,
                          QVector<double>& calibrationVector, multiSync (&syncByOwnFrame)[2],
                          int identifier, int cameraIndex, cv::Mat& homography)
{
    // The member camera must be set to 1 or 2 before the call, as it selects the stamp table. The
    // argument cameraIndex separately decides the projection, so the two have to agree: camera =
    // cameraIndex + 1.
    const multiSync& ownToReference = syncByOwnFrame[camera - 1];
    for (auto& frame : history) {
        for (QSharedPointer<vyrDataActor>& actor : frame.second) {
            if (!actor || actor->getIdent() != static_cast<unsigned int>(identifier))
                continue;
            // The history shares this actor, so the new camera number shows there as well.
            actor->setCameraId(static_cast<unsigned int>(cameraIndex + 1));
            const auto reference =
                ownToReference.find(static_cast<int>(actor->getSync().getFrameNumber()));
            if (reference == ownToReference.end())
                continue;
            const int n = static_cast<int>(reference->second.getFrameNumber());
            // Filed before the position is tested. A point that falls outside the display area
            // therefore leaves an actor in timeTPO with no entry in frames, points or timeSpace.
            setTPO(n, actor);

            const cv::Point3f position = actor->getCurrentPosition();
            cv::Point3d wide(position.x, position.y, position.z);
            const cv::Point2d projected = Geometry::point3Dto2D(wide, calibrationVector, false);
            Point point(projected.x, projected.y);
            if (cameraIndex != 1) {
                const cv::Point2d mapped =
                    Geometry::getHTransformation(projected.x, projected.y, homography);
                // Written as a negated range test so that a NaN from the mapping is rejected too.
                if (!(mapped.x >= 0.0 && mapped.x <= 1280.0 && mapped.y >= 0.0 && mapped.y <= 480.0))
                    continue;
                point = Point(mapped.x, mapped.y);
            }
            // If the identifier occurs twice in a frame, frames and points get both entries, while
            // the two maps keep the later one.
            frames.push_back(n);
            points.push_back(point);
            timeSpace[n] = point;
        }
    }
}

// With points at 10 and 12, from 10 and to 13, the destination gets frames 10, 11, 12 and a (0, 0)
// at 11. Set destination.camera beforehand, since the placeholders take it. Entries are appended,
// so the destination should start empty.
void Tracklet::fillWithZeros(Tracklet& source, Tracklet& destination, int from, int to,
                             bool verbose)
{
    qDebug().noquote() << "FILL WITH ZEROS: Trajectory Id: " << source.id << " of cam " << source.camera
             << " completed with zeros for non-space points in time interval [" << from << ","
             << to << "]";
    for (int g = from; g < to; ++g) {
        destination.frames.push_back(g);
        const auto found = source.timeSpace.find(g);
        if (found != source.timeSpace.end()) {
            destination.points.push_back(found->second);
            destination.timeSpace[g] = found->second;
            const auto actor = source.timeTPO.find(g);
            // A point without an actor does not come out of the extraction;
            // a placeholder keeps every filled frame with an actor.
            destination.timeTPO[g] = actor != source.timeTPO.end() && actor->second
                                         ? actor->second
                                         : createEmptyTPO(destination.camera);
        } else {
            // An actor that the source holds at this frame without a point is not taken over; the
            // placeholder stands in for it.
            destination.points.emplace_back(0.0, 0.0);
            destination.timeSpace[g] = Point(0.0, 0.0);
            destination.timeTPO[g] = createEmptyTPO(destination.camera);
        }
    }
    if (verbose)
        dumpMaps(destination, "timeSpace (", "timeTPO   (");
}

// from and to are positions in the vectors, not frame numbers. If the source starts at frame 10
// without gaps, positions 2 to 5 copy frames 12, 13 and 14.
void Tracklet::getContinuousTracklet(int from, int to, Tracklet& source, Tracklet& destination,
                                     bool verbose)
{
    const int count = static_cast<int>(source.frames.size());
    // Leaves the destination untouched when the interval is empty or reaches outside the source.
    // The log line below relies on this check when it reads positions from and to - 1.
    if (from < 0 || to > count || from >= to) {
        qDebug().noquote() << "GET CONTINUOUS TRACKLET: no positions in [" << from << "," << to
                 << ") for trajectory " << source.id << " of cam " << source.camera;
        return;
    }
    qDebug().noquote() << "GET CONTINUOUS TRACKLET: Getting tracklet in time [" << source.frames[from] << ","
             << source.frames[to - 1] << "] for trajectory " << source.id << " of cam "
             << source.camera;
    // Copied by position, each entry under its own frame number, so a gap in
    // the frame numbers never reaches past the requested positions.
    for (int k = from; k < to; ++k) {
        const int frame = source.frames[k];
        destination.frames.push_back(frame);
        destination.points.push_back(source.points[k]);
        const auto space = source.timeSpace.find(frame);
        // Taken from the source's map and not from its points, so the two may differ if the source
        // was interpolated or smoothed before.
        destination.timeSpace[frame] = space != source.timeSpace.end() ? space->second : Point(0, 0);
        const auto actor = source.timeTPO.find(frame);
        destination.timeTPO[frame] = actor != source.timeTPO.end() && actor->second
                                         ? actor->second
                                         : createEmptyTPO(source.camera);
        if (verbose)
            qDebug().noquote() << frame << " " << source.points[k].first << " " << source.points[k].second;
    }
    if (verbose)
        dumpMaps(destination, "dst_timeSpace (", "dst_timeTPO   (");
}

// (10, 20), (0, 0), (14, 24) gets (12, 22) in the middle. In a gap of two or more, each missing
// point has a missing neighbour, so the gap stays as it is. The first and last points are never
// filled.
void Tracklet::linearInterpolation(Tracklet& tracklet)
{
    qDebug().noquote() << longLine;
    qDebug().noquote() << "LINEAR INTERPOLATION";
    const size_t n = std::min(tracklet.frames.size(), tracklet.points.size());
    if (n < 3)
        return;
    // Both coordinates must differ from 0, so a neighbour such as (0, 50) does not count as a
    // position.
    auto nonZero = [](const Point& p) { return p.first != 0.0 && p.second != 0.0; };
    std::vector<Point>& p = tracklet.points;
    for (size_t i = 1; i + 1 < n; ++i) {
        if (p[i].first == 0.0 && p[i].second == 0.0 && nonZero(p[i - 1]) && nonZero(p[i + 1]))
            p[i] = Point((p[i - 1].first + p[i + 1].first) * 0.5,
                         (p[i - 1].second + p[i + 1].second) * 0.5);
    }
}

namespace {

// One coordinate of point i in one sweep. `q` reads the current value of
// newPath's coordinate at a position.
template <typename Get, typename Set>
void smoothCoordinate(double data, size_t i, size_t n, double a, double b, double h, Get q, Set set)
{
    double v = q(i);
    v = (data - v) * a + v;
    v = ((q(i - 1) + q(i + 1)) - 2.0 * v) * b + v;
    // Continuing a line needs two points on that side, so the second point skips the left side and
    // the last but one skips the right.
    if (i >= 2)
        v = v + ((2.0 * q(i - 1) - q(i - 2)) - v) * h;
    if (i + 3 <= n)
        v = v + ((2.0 * q(i + 1) - q(i + 2)) - v) * h;
    set(v);
}

} // namespace

// path stays the fixed data while newPath, which must already hold starting points, is changed in
// place; they have to be separate objects. The first and last points do not move. A (0, 0) is
// treated as a real position and would pull its neighbours towards the corner, so fill gaps first.
void Tracklet::smoothingPath(Tracklet& path, float weightData, float weightSmooth, float tolerance,
                             Tracklet& newPath)
{
    qDebug().noquote() << longLine;
    qDebug().noquote() << "SMOOTH TRAJECTORIES" << " Parameters: WEIGHT_DATA(" << weightData
             << ") WEIGHT_SMOOTH(" << weightSmooth << ") TOLERANCE(" << tolerance << ")";
    // Without this return, one sweep would still change newPath before the comparison ended the
    // loop.
    if (std::isnan(tolerance))
        return;
    const size_t n = std::min(path.points.size(), newPath.points.size());
    const double a = weightData;
    const double b = weightSmooth;
    const double h = b * 0.5;
    std::vector<Point>& q = newPath.points;
    for (int sweep = 0; sweep < maxSmoothingSweeps; ++sweep) {
        float change = 0.0f;
        // Points are updated from left to right, so each one already sees the new value of its
        // left neighbour and the old value of its right one.
        for (size_t i = 1; n >= 3 && i + 1 < n; ++i) {
            smoothCoordinate(
                path.points[i].first, i, n, a, b, h, [&q](size_t k) { return q[k].first; },
                [&q, i](double v) { q[i].first = v; });
            smoothCoordinate(
                path.points[i].second, i, n, a, b, h, [&q](size_t k) { return q[k].second; },
                [&q, i](double v) { q[i].second = v; });
            change = static_cast<float>(change + (path.points[i].first - q[i].first));
            change = static_cast<float>(change + (path.points[i].second - q[i].second));
        }
        // The negated comparison also ends the loop when the sum has become NaN.
        if (!(change >= tolerance))
            break;
    }
}
