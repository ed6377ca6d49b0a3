#pragma once

#include "WalkingTruth.h"

#include "vyrDataEvent.h"

#include <QSharedPointer>

#include <list>
#include <string>
#include <vector>

class SceneDescription;
class WalkingRunTable;

// A walking-test run beside the truth of its scene (the scene's attempts
// between walk_start and walk_end, WalkingTruth): per task, each measure the
// run wrote to its run table against the same measure of the scene, and per
// true attempt the attempt event the run recognised for it.
class WalkingComparison
{
public:
    struct Measure
    {
        std::string name;
        const char* unit;
        double measured = 0, truth = 0;
        bool count = false; // compared as a difference, not in percent
        // Measured minus truth: in percent of the truth, or for a count as a
        // number; not a number when nothing was measured.
        double error() const;
    };

    struct Task
    {
        std::string name; // "single task", "dual task"
        std::vector<Measure> measures;
        const Measure* find(const std::string& measure) const;
    };

    struct Attempt
    {
        WalkingTruth::Attempt truth;
        bool recognised = false;
        double beginError = 0, endError = 0; // seconds, recognised minus true
    };

    // The attempt events are those of the run's event log (any other event is
    // passed over); each true attempt takes the attempt event of its kind that
    // overlaps it most.
    WalkingComparison(const SceneDescription& scene, const WalkingRunTable& table,
                      const std::list<QSharedPointer<vyrDataEvent>>& events);

    std::vector<Task> tasks;
    std::vector<Attempt> attempts;

    // The attempts and the tasks' measures, one line each, with the errors.
    std::string describe() const;

    // The true attempts recognised, and the largest begin or end error of
    // one of them (ms).
    int recognised() const;
    double worstSpanMs() const;

    // In short: a line per task under `label` with the attempts recognised,
    // the largest begin or end error of an attempt, each measure's error in
    // percent and the steps measured against the true ones ("--" for what
    // was not measured), in the columns of summaryHeader().
    std::string summary(const std::string& label) const;
    static std::string summaryHeader();

    // The names of the measures of a task.
    static const char* const kDistanceFeet;
    static const char* const kDistanceCentroid;
    static const char* const kDuration;
    static const char* const kSpeedFeet;
    static const char* const kSpeedCentroid;
    static const char* const kSteps;
    // Two consecutive steps, each the distance between the feet at its
    // widest, as the run measures it.
    static const char* const kStride;
    // For reference: the distance between consecutive strikes of one foot,
    // against the same measure of the run: the run's strides include the
    // feet's spacing across the walk, this truth does not.
    static const char* const kStrideAlongWalk;
};
