/*
 * Fuses the segments of one pair of trajectories, or of a lone one, into a single actor sequence
 * in the reference camera's time and image, and scores the segments. The segment, duration, cost
 * and shape lists grow together in setTrackletSegmentInformation and are read by a common index.
 * setFrameCorrespondances has to be called before merge, because positions and stamps are found by
 * translating an actor's own frame number into a reference frame number. merge then builds
 * mergedActors frame by frame, links them, smooths them and plots the result. Actors of type
 * "EMPTY" are placeholders for frames without a position, and several steps treat them apart.
 */
#include "TrajectoryFusion.h"

#include "Geometry.h"
#include "HungarianAlgorithm.h"
#include "Plot.h"
#include "vyrDataActor.h"
#include "vyrDataLinkedPhysicalObject.h"
#include "vyrDataPhysicalObject.h"

#include <QDebug>
#include <QString>

#include <cmath>
#include <memory>

namespace {

const QString longLine(144, QLatin1Char('_'));

// Cameras count from 1 while the per-camera arrays have indices 0 and 1, so callers ask this
// before using camera - 1 as an index.
bool validCamera(unsigned int camera)
{
    return camera == 1 || camera == 2;
}

// A frame the segment does not hold yields the origin, the same point that marks a placeholder;
// find() leaves the map without a new entry.
Tracklet::Point spaceAt(const Tracklet& segment, int frame)
{
    const auto found = segment.timeSpace.find(frame);
    return found == segment.timeSpace.end() ? Tracklet::Point(0.0, 0.0) : found->second;
}

// Presence of an actor judged by its 3-D position (placeholders sit at the
// origin).
bool hasPosition(const vyrDataActor& actor)
{
    const cv::Point3f p = actor.getCurrentPosition();
    return p.x + p.y + p.z > 0.0f;
}

} // namespace

// The two flags are written to the caller's tracklet before it is copied, so the caller sees them
// change too, while the camera is set on the copy alone.
void TrajectoryFusion::setTrackletSegmentInformation(TrajectoryFusion& fusion, Tracklet& tracklet,
                                                     double cost, std::vector<int>& frames,
                                                     int camera, bool merge)
{
    tracklet.merge = merge;
    tracklet.hasBeenProcessed = false;
    fusion.segments.push_back(tracklet);
    fusion.segments.back().camera = camera;
    // Last minus first frame number, so frames 10 to 60 give 50. An empty or single-frame tracklet
    // keeps 1, since computeMetrics divides by this value.
    int duration = 1;
    if (!tracklet.frames.empty() && tracklet.frames.back() != tracklet.frames.front())
        duration = tracklet.frames.back() - tracklet.frames.front();
    fusion.durations.push_back(duration);
    fusion.costs.push_back(cost);
    fusion.shapeFrames.push_back(frames);
}

// These member maps are what positions and stamps are looked up in. The maps handed to merge serve
// its printing and plotting only, so filling these is a separate, earlier step.
void TrajectoryFusion::setFrameCorrespondances(multiSync (&reference)[2], multiSync (&own)[2])
{
    for (int c = 0; c < 2; ++c) {
        syncByReferenceFrame[c].insert(reference[c].begin(), reference[c].end());
        syncByOwnFrame[c].insert(own[c].begin(), own[c].end());
    }
}

// A pair's two segments cover the same frames, so the sums below take the first one's figures and
// step over the partner. Example: a pair over frames 1 to 51 with cost 4.0, then a single segment
// over frames 52 to 100. The total is 100 frames, the percentages are 50, 50 and 48, the time
// score is 50 and the space score 4.0.
void TrajectoryFusion::computeMetrics()
{
    percentages.clear();
    timeScore = 0.0;
    spaceScore = 0.0;
    shapeScore = 0.0;
    // Without a first and a last frame there is no time span to divide by: the scores stay 0 and
    // the percentages empty.
    if (segments.empty() || segments.front().frames.empty() || segments.back().frames.empty()) {
        totalTime = 0;
        return;
    }
    // Relies on the segments being in time order: the first one opens the span and the last one
    // closes it. The 1 counts both end frames.
    totalTime = segments.back().frames.back() - segments.front().frames.front() + 1;
    for (size_t i = 0; i < segments.size(); ++i)
        percentages.push_back(static_cast<double>(durations[i] * 100) / totalTime);

    double sum = 0.0;
    int count = 0;
    for (size_t i = 0; i < segments.size();) {
        // A cost below singleCameraCost marks the first piece of a pair; a single-camera segment
        // advances by one and adds nothing.
        if (costs[i] < singleCameraCost) {
            sum += costs[i];
            timeScore += percentages[i];
            ++count;
            i += 2;
        } else {
            i += 1;
        }
    }
    spaceScore = sum / count;

    // The shape figure is the number of shape frames as a percentage of the duration, averaged
    // over the segments counted: 20 shape frames in a duration of 50 give 40.
    sum = 0.0;
    count = 0;
    for (size_t i = 0; i < segments.size();) {
        if (!shapeFrames[i].empty()) {
            sum += static_cast<double>(static_cast<int>(shapeFrames[i].size()) * 100) / durations[i];
            ++count;
            i += 2;
        } else {
            i += 1;
        }
    }
    shapeScore = sum / count;
}

// The loop advances by one for a single segment and by two for a pair, and marks what it has
// consumed. Fused actors are appended to mergedActors, while linking, smoothing and plotting work
// on the whole list afterwards.
QSharedPointer<vyrDataActor> TrajectoryFusion::merge(HungarianAlgorithm& hungarianAlgorithm,
                                                     QVector<double> (&calibrationVectors)[2],
                                                     cv::Mat& homography,
                                                     multiSync (&reference)[2],
                                                     multiSync (&own)[2], std::string& rootPath,
                                                     bool verbose)
{
    qDebug().noquote() << longLine;
    qDebug().noquote() << "MERGE " << " Merging trajectories: " << idA << " and " << idB;
    qDebug().noquote() << "There are " << segments.size() << " tracklets \n";

    for (size_t i = 0; i < segments.size();) {
        Tracklet& segment = segments[i];
        qDebug().noquote() << "Tracklet " << i << " interval ["
                 << (segment.frames.empty() ? 0 : segment.frames.front()) << ","
                 << (segment.frames.empty() ? 0 : segment.frames.back()) << "] Cam: "
                 << segment.camera << " DeltaTime: \t\t" << durations[i] << " Merge "
                 << segment.merge << " hasBeenProcessed = " << segment.hasBeenProcessed;
        // Skipping a consumed segment keeps a repeated call from appending its actors a second
        // time.
        if (segment.hasBeenProcessed) {
            i += 1;
            continue;
        }
        // A pair's first piece without its partner is fused on its own.
        const bool paired = segment.merge && i + 1 < segments.size();
        if (!paired) {
            qDebug().noquote() << "  MONO";
            for (auto& entry : segment.timeTPO) {
                // A null slot has to be filled before the type is asked for, as that dereferences
                // the actor. The entry is a reference, so the new placeholder stays in the
                // segment.
                if (!entry.second)
                    entry.second = segment.createEmptyTPO(segment.camera);
                if (TPOisEmpty(*entry.second))
                    fillEmptyTPO(entry.first, entry.second);
                addTPO(fusionId, segment, entry.second, homography, hungarianAlgorithm);
                // The camera number indexes the reference maps here, hence the range test.
                if (verbose && validCamera(segment.camera))
                    printOriginalTPO(static_cast<int>(
                                         stampAt(reference[segment.camera - 1], entry.first)
                                             .getFrameNumber()),
                                     entry.second, calibrationVectors);
            }
            segment.hasBeenProcessed = true;
            i += 1;
            continue;
        }

        qDebug().noquote() << "  MERGE";
        Tracklet& partner = segments[i + 1];
        // The first segment's frames drive the loop, which relies on the partner covering the same
        // ones.
        for (auto& entry : segment.timeTPO) {
            const int frame = entry.first;
            if (!entry.second)
                entry.second = segment.createEmptyTPO(segment.camera);
            // Subscripting adds a null slot when the partner lacks this frame, and the next test
            // turns it into a placeholder, so both sides can be dereferenced below.
            QSharedPointer<vyrDataActor>& other = partner.timeTPO[frame];
            if (!other)
                other = partner.createEmptyTPO(partner.camera);
            if (TPOisEmpty(*entry.second))
                fillEmptyTPO(frame, entry.second);
            if (TPOisEmpty(*other))
                fillEmptyTPO(frame, other);
            mergeTPO(fusionId, segment, partner, entry.second, other, homography,
                     hungarianAlgorithm);
            if (verbose) {
                printOriginalTPO(static_cast<int>(stampAt(reference[0], frame).getFrameNumber()),
                                 entry.second, calibrationVectors);
                printOriginalTPO(static_cast<int>(stampAt(reference[1], frame).getFrameNumber()),
                                 other, calibrationVectors);
            }
        }
        segment.hasBeenProcessed = true;
        partner.hasBeenProcessed = true;
        i += 2;
    }

    // The order matters: the linked objects receive the positions as fused, before smoothing,
    // while the plot reads the actors after it.
    fillPOList();
    movingAverageFilter(5);
    plotResults(rootPath, own, reference);
    // back() on an empty vector is undefined, so a fusion without actors returns null.
    if (mergedActors.empty())
        return QSharedPointer<vyrDataActor>();
    return mergedActors.back();
}

// Repacks the fused actors as a tracklet so that the plotting code can take them like a camera's
// trajectory. Frame numbers come from the actors' stamps; should two actors share one, both stay
// in the lists but timeSpace keeps the later point.
bool TrajectoryFusion::plotResults(std::string rootPath, multiSync (&own)[2],
                                   multiSync (&reference)[2])
{
    Tracklet fused;
    // -1 stands for the fused trajectory rather than a camera, as in the plot entries below.
    fused.camera = -1;
    fused.id = fusionId;
    for (const QSharedPointer<vyrDataActor>& actor : mergedActors) {
        const int frame = static_cast<int>(actor->getSync().getFrameNumber());
        const cv::Point3f position = actor->getCurrentPosition();
        const Tracklet::Point point(position.x, position.y);
        fused.frames.push_back(frame);
        fused.points.push_back(point);
        fused.timeSpace[frame] = point;
    }
    plotWritten = Plot::gnuSaveTrajectory(rootPath, own, reference, fused, referenceCamera,
                                          fusionId, true);
    Plot::Entries entries;
    // Here -1 means that this side of the fusion has no trajectory, so no curve is requested for
    // it.
    if (camA != -1)
        entries.emplace_back(camA, idA);
    if (camB != -1)
        entries.emplace_back(camB, idB);
    entries.emplace_back(-1, fusionId);
    // The call stands left of && so that the combined plot is attempted even when the data file
    // failed; the result is true only if both succeeded.
    plotWritten = Plot::gnuPlotMultiTrajectories(rootPath, entries) && plotWritten;
    return plotWritten;
}

// Builds the fused actor of a frame seen by one camera. Type and reliability are taken over,
// whereas position, stamp and box are translated to the reference camera. A placeholder also gets
// a record here, unlike a frame empty on both sides in mergeTPO.
void TrajectoryFusion::addTPO(int& id, Tracklet& segment, QSharedPointer<vyrDataActor>& actor,
                              cv::Mat& homography, HungarianAlgorithm& hungarianAlgorithm)
{
    QSharedPointer<vyrDataActor> fused(new vyrDataActor());
    fused->setIdent(static_cast<unsigned int>(id));
    fused->setCameraId(referenceCamera);
    fused->setType(actor->getType());
    // The position comes from the segment's own points, not from the actor's 3-D position, and the
    // height is set to 0.
    const cv::Point3d position = updatePosition(segment, actor);
    fused->setCurrentPosition(cv::Point3f(static_cast<float>(position.x),
                                          static_cast<float>(position.y), 0.0f));
    fused->setReliability(actor->getReliability());
    fused->setSync(updateSync(actor));
    fused->setBoundingBox2D(updateBoundingBox2D(static_cast<int>(actor->getCameraId()),
                                                actor->getBoundingBox2D(), homography));
    fused->setVtRefIds(setCamerasAssociation(id, hungarianAlgorithm));
    mergedActors.push_back(fused);
}

void TrajectoryFusion::mergeTPO(int& id, Tracklet& first, Tracklet& second,
                                QSharedPointer<vyrDataActor>& firstActor,
                                QSharedPointer<vyrDataActor>& secondActor, cv::Mat& homography,
                                HungarianAlgorithm& hungarianAlgorithm)
{
    // When neither camera placed the person no actor is made, so the fused trajectory has a gap at
    // this frame.
    if (TPOisEmpty(*firstActor) && TPOisEmpty(*secondActor))
        return;
    QSharedPointer<vyrDataActor> fused(new vyrDataActor());
    fused->setIdent(static_cast<unsigned int>(id));
    fused->setCameraId(referenceCamera);
    // A frame that one camera placed is no placeholder, whichever camera
    // it was: the type is the first actor's unless only the second placed
    // the person.
    fused->setType(TPOisEmpty(*firstActor) ? secondActor->getType() : firstActor->getType());
    const cv::Point3d position = updateMergedPosition(first, second, firstActor, secondActor);
    fused->setCurrentPosition(cv::Point3f(static_cast<float>(position.x),
                                          static_cast<float>(position.y), 0.0f));
    // A placeholder counts with the 0 that fillEmptyTPO gave it: 0.8 from one camera and nothing
    // from the other make 0.4.
    fused->setReliability((firstActor->getReliability() + secondActor->getReliability()) * 0.5);
    // The first actor gives the time even when it is a placeholder, which is why fillEmptyTPO must
    // have stamped it beforehand.
    fused->setSync(updateSync(firstActor));
    fused->setBoundingBox2D(updateMergedBoundingBox2D(firstActor, secondActor, homography));
    fused->setVtRefIds(setCamerasAssociation(id, hungarianAlgorithm));
    mergedActors.push_back(fused);
}

// Example: if camera 1's own frame 120 is filed with a stamp numbered 118, an actor of that camera
// stamped 120 yields 118. For an unknown frame the -1 travels on to the lookups, which answer with
// the origin or a default stamp unless something is filed under -1.
int TrajectoryFusion::referenceFrame(const vyrDataActor& actor) const
{
    const unsigned int camera = actor.getCameraId();
    if (!validCamera(camera))
        return -1;
    const multiSync& own = syncByOwnFrame[camera - 1];
    const auto found = own.find(static_cast<int>(actor.getSync().getFrameNumber()));
    return found == own.end() ? -1 : static_cast<int>(found->second.getFrameNumber());
}

cv::Point3d TrajectoryFusion::updatePosition(Tracklet& segment, QSharedPointer<vyrDataActor>& actor)
{
    const Tracklet::Point point = spaceAt(segment, referenceFrame(*actor));
    return cv::Point3d(point.first, point.second, 0.0);
}

// Weights each camera's point by its share of the summed reliability. With 0.6 and 0.2 the weights
// are 0.75 and 0.25, so (100, 40) and (104, 44) fuse to (101, 41).
cv::Point3d TrajectoryFusion::updateMergedPosition(Tracklet& first, Tracklet& second,
                                                   QSharedPointer<vyrDataActor>& firstActor,
                                                   QSharedPointer<vyrDataActor>& secondActor)
{
    const int frame = referenceFrame(*firstActor);
    const double rA = firstActor->getReliability();
    const double rB = secondActor->getReliability();
    double wA = 0.0;
    double wB = 0.0;
    if (rA != 0.0 && rB != 0.0) {
        wA = rA / (rA + rB);
        wB = rB / (rA + rB);
    } else if (hasPosition(*firstActor)) {
        wA = 1.0;
    } else if (hasPosition(*secondActor)) {
        wB = 1.0;
    } else {
        qDebug().noquote() << "ERROR: we should never reach this case";
        return cv::Point3d(0.0, 0.0, 0.0);
    }
    // Both points are looked up under the first actor's reference frame, so the two segments must
    // key their points by reference frame numbers.
    const Tracklet::Point a = spaceAt(first, frame);
    const Tracklet::Point b = spaceAt(second, frame);
    return cv::Point3d(wA * a.first + wB * b.first, wA * a.second + wB * b.second, 0.0);
}

// A box already in the reference image passes unchanged. Otherwise the corners are truncated to
// whole pixels before the size is taken: corners mapped to (12.7, 30.2) and (52.1, 90.9) give x
// 12, y 30, width 40 and height 60.
cv::Rect TrajectoryFusion::updateBoundingBox2D(int camera, cv::Rect box, cv::Mat& homography)
{
    if (camera == referenceCamera)
        return box;
    // Both corners are carried, so the size follows the mapping of the box.
    const cv::Point2d topLeft = Geometry::getHTransformation(box.x, box.y, homography);
    const cv::Point2d bottomRight =
        Geometry::getHTransformation(box.x + box.width, box.y + box.height, homography);
    const int x = static_cast<int>(topLeft.x);
    const int y = static_cast<int>(topLeft.y);
    return cv::Rect(x, y, static_cast<int>(bottomRight.x) - x, static_cast<int>(bottomRight.y) - y);
}

cv::Rect TrajectoryFusion::updateMergedBoundingBox2D(QSharedPointer<vyrDataActor>& firstActor,
                                                     QSharedPointer<vyrDataActor>& secondActor,
                                                     cv::Mat& homography)
{
    // The first actor is taken to be of camera 1, so its box is mapped; the second one's box is
    // already in the reference image.
    const cv::Rect a = updateBoundingBox2D(1, firstActor->getBoundingBox2D(), homography);
    const cv::Rect b = secondActor->getBoundingBox2D();
    const double rA = firstActor->getReliability();
    const double rB = secondActor->getReliability();
    // Tested before the division below, which would have a zero divisor.
    if (rA + rB == 0.0) {
        // No weights: the box of the actor that is present.
        if (!hasPosition(*firstActor) && hasPosition(*secondActor))
            return b;
        return a;
    }
    const double wA = rA / (rA + rB);
    const double wB = rB / (rA + rB);
    // Position and size are averaged separately and truncated. With weights 0.75 and 0.25, x
    // values 12 and 16 give 13, and widths 40 and 46 give 41. An actor of reliability 0 has no
    // influence.
    return cv::Rect(static_cast<int>(wA * a.x + wB * b.x), static_cast<int>(wA * a.y + wB * b.y),
                    static_cast<int>(wA * a.width + wB * b.width),
                    static_cast<int>(wA * a.height + wB * b.height));
}

// Two lookups: the actor's own frame leads to the reference frame, and that leads to the stamp of
// index 1, the reference camera. A fused actor thus carries that camera's time whichever camera
// saw the person.
CSynchronizer TrajectoryFusion::updateSync(QSharedPointer<vyrDataActor>& actor)
{
    return stampAt(syncByReferenceFrame[1], referenceFrame(*actor));
}

// The type alone decides, not the position or reliability. Fused actors inherit their type, so the
// test works on them as well.
bool TrajectoryFusion::TPOisEmpty(vyrDataActor& actor)
{
    return actor.getType() == "EMPTY";
}

// Gives a placeholder the stamp its camera has for this reference frame, so that referenceFrame
// can translate it back like a real actor's. The zero reliability keeps it out of the weighted
// averages.
void TrajectoryFusion::fillEmptyTPO(int frame, QSharedPointer<vyrDataActor>& actor)
{
    const unsigned int camera = actor->getCameraId();
    if (validCamera(camera))
        actor->setSync(stampAt(syncByReferenceFrame[camera - 1], frame));
    actor->setReliability(0.0);
}

// The assignment entry this record was fused from: its own pair of
// trajectories when the assignment holds it. A record's identifier is its
// rank among all records made, edges and lone trajectories alike, so it is
// no position in the assignment. A lone trajectory has no pair.
std::vector<unsigned int> TrajectoryFusion::setCamerasAssociation(
    int& /*id*/, HungarianAlgorithm& hungarianAlgorithm)
{
    if (idA < 0 || idB < 0)
        return {};
    for (const auto& pair : hungarianAlgorithm.assignment)
        if (pair.first == idA && pair.second == idB)
            return {static_cast<unsigned int>(idA), static_cast<unsigned int>(idB)};
    return {};
}

// Each actor after the first takes over its predecessor's list before adding its own object, so
// the loop has to run from the front. If the lists start empty, the third actor ends with three
// objects, and the last one, which merge returns, covers the whole trajectory.
void TrajectoryFusion::fillPOList()
{
    for (size_t i = 0; i < mergedActors.size(); ++i) {
        vyrDataActor& fused = *mergedActors[i];
        if (i > 0)
            fused.setLPOList(mergedActors[i - 1]->getLinkedPhysicalObjectList());
        auto object = std::make_shared<vyrDataPhysicalObject>();
        object->setId(0);
        object->setType(fused.getType());
        object->setPosition(fused.getCurrentPosition());
        object->setBoundingBox2D(fused.getBoundingBox2D());
        QSharedPointer<vyrDataLinkedPhysicalObject> linked(new vyrDataLinkedPhysicalObject());
        linked->physicalObject = object;
        fused.addLinkedPhysicalObject(linked);
    }
}

// A placeholder ("EMPTY") stands for a frame without a position: its point
// is no place the person was, so it is neither averaged into its
// neighbours nor smoothed itself.
void TrajectoryFusion::movingAverageFilter(int window)
{
    const int n = static_cast<int>(mergedActors.size());
    if (window <= 0 || n <= window)
        return;
    // The window looks ahead from t, over t to t + window - 1. With 12 actors and a window of 5,
    // actors 5, 6 and 7 are smoothed; 0 to 4 and 8 to 11 keep their positions. Fewer than ten
    // actors are left as they are. Working in place is sound because the actors ahead of t have
    // not been changed yet.
    for (int t = window; t + window <= n; ++t) {
        if (TPOisEmpty(*mergedActors[t]))
            continue;
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        int placed = 0;
        for (int k = t; k < t + window; ++k) {
            if (TPOisEmpty(*mergedActors[k]))
                continue;
            const cv::Point3f p = mergedActors[k]->getCurrentPosition();
            x += p.x;
            y += p.y;
            z += p.z;
            ++placed;
        }
        // The divisor is at least 1, because actor t itself passed the placeholder test.
        mergedActors[t]->setCurrentPosition(cv::Point3f(
            static_cast<float>(x / placed), static_cast<float>(y / placed),
            static_cast<float>(z / placed)));
    }
}

namespace {

// Prints an actor's 3-D position and its projection into its camera's image. The image point stays
// (0, 0) when the camera number is out of range or its calibration has fewer than seven values.
void printActorLine(const vyrDataActor& actor, int frame, bool original,
                    QVector<double> (&calibrationVectors)[2])
{
    const cv::Point3f p = actor.getCurrentPosition();
    cv::Point3d position(p.x, p.y, p.z);
    const unsigned int camera = actor.getCameraId();
    cv::Point2d image(0.0, 0.0);
    if (validCamera(camera) && calibrationVectors[camera - 1].size() >= 7)
        image = Geometry::point3Dto2D(position, calibrationVectors[camera - 1], false);
    const CSynchronizer stamp = actor.getSync();
    // A named QDebug gathers the parts into one message, which is sent when the object is
    // destroyed on return.
    QDebug line = qDebug().noquote();
    line << "     Cam: " << camera << " Trajectory ID: " << actor.getIdent() << " F( " << frame
         << " )--> " << QString::fromStdString(actor.getType()) << "\t(x,y)= " << image.x << " "
         << image.y << "\t(x,y,z)= " << position.x << " " << position.y << "," << position.z;
    if (original)
        line << " \toriginal F:" << stamp.getFrameNumber() << " in Cam: " << camera;
    line << " timestamp: " << stamp.getDateTime();
}

} // namespace

void TrajectoryFusion::printOriginalTPO(int frame, QSharedPointer<vyrDataActor>& actor,
                                        QVector<double> (&calibrationVectors)[2])
{
    printActorLine(*actor, frame, true, calibrationVectors);
}

// The frame shown is the number in the actor's own stamp, whereas printOriginalTPO shows the one
// its caller passes beside it.
void TrajectoryFusion::printUpdatedTPO(QSharedPointer<vyrDataActor>& actor,
                                       QVector<double> (&calibrationVectors)[2])
{
    printActorLine(*actor, static_cast<int>(actor->getSync().getFrameNumber()), false,
                   calibrationVectors);
}

void TrajectoryFusion::printTPOList(std::vector<QSharedPointer<vyrDataActor>>& actors,
                                    QVector<double> (&calibrationVectors)[2])
{
    for (auto& actor : actors)
        printUpdatedTPO(actor, calibrationVectors);
}

void TrajectoryFusion::print2DResult(std::vector<QSharedPointer<vyrDataActor>>& actors)
{
    qDebug().noquote() << "2D position of merged trajectory";
    for (const auto& actor : actors) {
        const cv::Point3f p = actor->getCurrentPosition();
        qDebug().noquote() << actor->getSync().getFrameNumber() << " " << p.x << " " << p.y;
    }
}
