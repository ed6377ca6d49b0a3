#pragma once

#include "TrajFusionTypes.h"

#include <QSharedPointer>
#include <QVector>

#include <opencv2/core.hpp>

#include <map>
#include <utility>
#include <vector>

class vyrDataActor;

// One actor's trajectory seen by one camera, written on the reference
// camera's time axis (frame numbers) and in its image plane (2-D points).
// A point (0, 0) means "no position at that frame". Operations marked
// "arguments only" read nothing of the object they are called on.
class Tracklet
{
public:
    using Point = std::pair<double, double>;

    int camera = 0; // camera index + 1: 1 the first camera, 2 the reference camera
    int id = 0;     // identifier of the actor followed
    std::vector<int> frames;
    std::vector<Point> points;
    std::map<int, Point> timeSpace;
    std::map<int, QSharedPointer<vyrDataActor>> timeTPO;
    bool merge = false;
    bool hasBeenProcessed = false;

    // Arguments only: inside the 1280 x 480 display area (from 0.01).
    bool isInRange(Point& point);
    // Arguments only: a placeholder actor of type "EMPTY", identifier 0.
    QSharedPointer<vyrDataActor> createEmptyTPO(int camera);
    void setTPO(int frame, const QSharedPointer<vyrDataActor>& actor);
    // Arguments only: appends the source's entries to a fresh destination.
    void copy(Tracklet& source, Tracklet& destination);

    // Files every actor of `identifier` in one camera's history (own frame
    // number to actors): reference frame number, actor and 2-D point in the
    // reference image (first-camera points go through the homography and
    // are kept only inside the display area). Actors whose own frame has no
    // reference stamp are skipped.
    void getTPOList(std::map<unsigned int, SpTPOList>& history, QVector<double>& calibrationVector,
                    multiSync (&syncByOwnFrame)[2], int identifier, int cameraIndex,
                    cv::Mat& homography);

    // Arguments only: one entry per frame in [from, to); frames without a
    // point get (0, 0) and a placeholder of the destination's camera.
    void fillWithZeros(Tracklet& source, Tracklet& destination, int from, int to, bool verbose);
    // Arguments only: copies positions [from, to) of a zero-filled source.
    void getContinuousTracklet(int from, int to, Tracklet& source, Tracklet& destination,
                               bool verbose);
    // Arguments only: fills each single missing point from its two neighbours.
    void linearInterpolation(Tracklet& tracklet);
    // Arguments only: iterative smoothing of newPath's points towards path's
    // points and towards each other.
    void smoothingPath(Tracklet& path, float weightData, float weightSmooth, float tolerance,
                       Tracklet& newPath);

    // Bound on the sweeps of smoothingPath, which need not converge for
    // every choice of weights and tolerance.
    static constexpr int maxSmoothingSweeps = 10000;
};
