#pragma once

#include "SceneDescription.h"

#include <QString>

#include <vector>

// What a walking test measures of a scene, from the scene's exact body
// model. The test's attempts are walks along a walkway from one of two
// zones (the start and the end of the walk) into the other: an attempt runs
// from the last frame the person's floor point (under the pelvis) lies in the
// zone left to the first frame it lies in the zone reached, borders counting
// as inside, as the walking-test scenario models take it. A first attempt
// leaves the start zone, a second leaves the end zone; a first attempt and
// the second attempt that follows it are one task, the first task of a run
// the single-task walk, the second the dual-task walk.
class WalkingTruth
{
public:
    struct Attempt
    {
        bool first = true;        // leaves the start zone
        int exitFrame = 0;        // last frame in the zone left
        int entryFrame = 0;       // first frame in the zone reached
        double exitSeconds = 0;   // the frames' times from the scene start, as stamped (ms)
        double entrySeconds = 0;
        double seconds = 0;       // entry minus exit
        double distance = 0;      // metres walked by the floor point between the two frames
        int steps = 0;            // heel strikes after the exit frame, up to the entry frame
        // Per strike, the distance between the two ankles (metres, in space):
        // how long the step is, as the distance between the feet at its
        // widest gives it.
        std::vector<double> stepLengths;
        std::vector<double> strides; // metres between consecutive strikes of one foot within the attempt
    };

    struct Task
    {
        double distance = 0; // both attempts, metres
        double seconds = 0;  // both attempts
        int steps = 0;
        double speed() const { return seconds > 0 ? distance / seconds : 0; }
        // A stride is two consecutive steps of the task (both attempts' steps
        // in order, taken in pairs that do not overlap, an odd last one
        // left): the mean, metres (0 without any).
        double strideLength = 0;
        // The mean distance between consecutive strikes of one foot, metres
        // (0 without any): the stride along the walk, without the steps'
        // width.
        double footStrideLength = 0;
    };

    // The attempts of one person (index into scene.people), in time order;
    // empty when a zone is missing.
    static std::vector<Attempt> attempts(const SceneDescription& scene, int person, const QString& startZone,
                                         const QString& endZone);
    // The tasks: each first attempt with the next second attempt.
    static std::vector<Task> tasks(const std::vector<Attempt>& attempts);

    // Whether a floor point lies in a zone's polygon, borders included.
    static bool inZone(const SceneDescription::Zone& zone, double x, double y);
};
