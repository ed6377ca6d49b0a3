/*
 * Compares the walking attempts and gait figures of a run with the truth computed from the scene.
 * The constructor pairs each true attempt with a recognised event and each true task with values
 * from the run's table; the other methods only read the result. One text gives every attempt and
 * measure in detail, the other gives one table row per task under a shared header. The measure
 * names serve both as printed labels and as lookup keys, so the two uses must stay the same.
 */
#include "WalkingComparison.h"

#include "WalkingRunTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

const char* const WalkingComparison::kDistanceFeet = "distance (feet)";
const char* const WalkingComparison::kDistanceCentroid = "distance (centroid)";
const char* const WalkingComparison::kDuration = "duration";
const char* const WalkingComparison::kSpeedFeet = "speed (feet)";
const char* const WalkingComparison::kSpeedCentroid = "speed (centroid)";
const char* const WalkingComparison::kSteps = "steps";
const char* const WalkingComparison::kStride = "stride length";
const char* const WalkingComparison::kStrideAlongWalk = "stride along the walk";

namespace {

const char* const kFirstAttempt = "WalkingTest_FirstAttempt_COMPLETED";
const char* const kSecondAttempt = "WalkingTest_SecondAttempt_COMPLETED";

double seconds(const SceneDescription& scene, const CSynchronizer& stamp)
{
    return scene.start.msecsTo(stamp.getDateTime()) / 1000.0;
}

} // namespace

// A count gives a plain difference, 9 steps against 8 being +1; other measures give a percentage,
// 4.2 m against 4.0 being +5. The result is not finite when the measured value is not, or when a
// percentage has a truth of 0, so test it before use.
double WalkingComparison::Measure::error() const
{
    if (!std::isfinite(measured))
        return std::nan("");
    return count ? measured - truth : 100.0 * (measured - truth) / truth;
}

// The pointer leads into this task's own list and is valid only as long as that list is unchanged.
const WalkingComparison::Measure* WalkingComparison::Task::find(const std::string& measure) const
{
    for (const Measure& m : measures)
        if (m.name == measure)
            return &m;
    return nullptr;
}

WalkingComparison::WalkingComparison(const SceneDescription& scene, const WalkingRunTable& table,
                                     const std::list<QSharedPointer<vyrDataEvent>>& events)
{
    const std::vector<WalkingTruth::Attempt> truths =
        WalkingTruth::attempts(scene, 0, QStringLiteral("walk_start"), QStringLiteral("walk_end"));
    for (const WalkingTruth::Attempt& t : truths) {
        Attempt a;
        a.truth = t;
        // Starting below 0 lets an event that merely touches the true span (common time 0) match,
        // while a disjoint one has a negative common time and is refused. For a truth of 10 to 16
        // s, an event from 9 to 12 shares 2 s and one from 10.4 to 16.3 shares 5.6 s; the second
        // wins, with errors of +0.4 and +0.3 s. On a tie the earlier event in the list stays.
        double overlap = -1;
        for (const QSharedPointer<vyrDataEvent>& e : events) {
            if (e->getKIVName() != (t.first ? kFirstAttempt : kSecondAttempt))
                continue;
            const double begin = seconds(scene, e->getKIVBegin());
            const double end = seconds(scene, e->getKIVEnd());
            const double common = std::min(end, t.entrySeconds) - std::max(begin, t.exitSeconds);
            if (common > overlap && common >= 0) {
                overlap = common;
                a.recognised = true;
                a.beginError = begin - t.exitSeconds;
                a.endError = end - t.entrySeconds;
            }
        }
        // Added even when no event matched, so the size of the list is the number of true
        // attempts.
        attempts.push_back(a);
    }

    const std::vector<WalkingTruth::Task> truthTasks = WalkingTruth::tasks(truths);
    // The position alone tells the tasks apart: the first is the single task, the second the dual
    // one, and further ones are ignored.
    for (std::size_t k = 0; k < truthTasks.size() && k < 2; ++k) {
        const WalkingTruth::Task& t = truthTasks[k];
        const std::string p = k == 0 ? "Single_Task" : "Double_Task";
        Task task;
        task.name = k == 0 ? "single task" : "dual task";
        // Feet and centroid figures share one truth, while the two stride measures share one table
        // value and differ in their truth. Only the steps are marked as a count, which changes how
        // their error is computed and printed.
        task.measures = {
            {kDistanceFeet, "m", table.value(p + " Distance"), t.distance},
            {kDistanceCentroid, "m", table.value("Centroid " + p + " Distance"), t.distance},
            {kDuration, "s", table.value(p + " durationForSpeedST"), t.seconds},
            {kSpeedFeet, "m/s", table.value(p + " Speed (Distance / Duration)"), t.speed()},
            {kSpeedCentroid, "m/s", table.value("Centroid " + p + " Speed (Distance / Duration)"), t.speed()},
            {kSteps, "", table.value(p + " Number of Steps"), double(t.steps), true},
            {kStride, "m", table.value(p + " Average Stride"), t.strideLength},
            {kStrideAlongWalk, "m", table.value(p + " Average Stride"), t.footStrideLength},
        };
        tasks.push_back(task);
    }
}

std::string WalkingComparison::describe() const
{
    std::ostringstream out;
    char line[200];
    out << "  attempts (seconds from the scene's start; truth: last frame in the zone left to the first in the "
           "zone reached):\n";
    for (const Attempt& a : attempts) {
        std::snprintf(line, sizeof line, "    %-6s truth %6.2f to %6.2f", a.truth.first ? "first" : "second",
                      a.truth.exitSeconds, a.truth.entrySeconds);
        out << line;
        if (a.recognised) {
            // The recognised times are rebuilt from truth and error: 10 s with an error of +0.4 s
            // prints as 10.40.
            std::snprintf(line, sizeof line, "   recognised %6.2f to %6.2f (begin %+.3f s, end %+.3f s)\n",
                          a.truth.exitSeconds + a.beginError, a.truth.entrySeconds + a.endError, a.beginError,
                          a.endError);
            out << line;
        } else {
            out << "   not recognised\n";
        }
    }
    for (const Task& t : tasks) {
        out << "  " << t.name << ": measured, truth, error\n";
        for (const Measure& m : t.measures) {
            // The unit is added only when it is not an empty string, as it is for the steps.
            const std::string name = m.name + (*m.unit ? std::string(", ") + m.unit : std::string());
            if (m.count)
                std::snprintf(line, sizeof line, "    %-24s %8.0f %8.0f  %+4.0f\n", name.c_str(), m.measured,
                              m.truth, m.error());
            else
                std::snprintf(line, sizeof line, "    %-24s %8.3f %8.3f  %+6.1f %%\n", name.c_str(), m.measured,
                              m.truth, m.error());
            out << line;
        }
    }
    return out.str();
}

namespace {

// The order must follow the percentage columns of summaryHeader, since the cells are printed
// without names. The steps have a column of their own, filled separately.
const char* const kSummaryMeasures[] = {WalkingComparison::kDistanceFeet,  WalkingComparison::kDistanceCentroid,
                                        WalkingComparison::kDuration,      WalkingComparison::kSpeedFeet,
                                        WalkingComparison::kSpeedCentroid, WalkingComparison::kStride};

} // namespace

std::string WalkingComparison::summaryHeader()
{
    char line[200];
    std::snprintf(line, sizeof line, "%-42s %-4s %-8s %7s %7s %7s %7s %7s %7s %7s %7s\n", "case", "task", "attempts",
                  "span ms", "dist%", "distC%", "dur%", "speed%", "speedC%", "stride%", "steps");
    return line;
}

int WalkingComparison::recognised() const
{
    int n = 0;
    for (const Attempt& a : attempts)
        n += a.recognised;
    return n;
}

// The largest begin or end error in either direction: +0.4 s and -0.7 s give 700. It is also 0
// when nothing was recognised, so read it beside the number of recognised attempts.
double WalkingComparison::worstSpanMs() const
{
    double worst = 0;
    for (const Attempt& a : attempts)
        if (a.recognised)
            worst = std::max({worst, 1000 * std::fabs(a.beginError), 1000 * std::fabs(a.endError)});
    return worst;
}

// The attempts and span cells cover the whole run and so repeat on each task's row. Without tasks
// the text is empty.
std::string WalkingComparison::summary(const std::string& label) const
{
    const int found = recognised();
    const double worstMs = worstSpanMs();
    std::string out;
    char cell[64];
    for (std::size_t k = 0; k < tasks.size(); ++k) {
        std::snprintf(cell, sizeof cell, "%d/%d", found, int(attempts.size()));
        char line[200];
        std::snprintf(line, sizeof line, "%-42s %-4s %-8s %7.0f", label.c_str(), k ? "DT" : "ST", cell, worstMs);
        out += line;
        for (const char* name : kSummaryMeasures) {
            const Measure* m = tasks[k].find(name);
            const double error = m ? m->error() : std::nan("");
            // A value that is not finite prints as "--" at the same width, which keeps the later
            // columns in place.
            if (std::isfinite(error))
                std::snprintf(cell, sizeof cell, " %+7.1f", error);
            else
                std::snprintf(cell, sizeof cell, " %7s", "--");
            out += cell;
        }
        // Steps are shown as measured/truth, such as 9/8, rather than as an error; the truth is
        // still printed when the measured number is not finite.
        const Measure* steps = tasks[k].find(kSteps);
        if (steps && std::isfinite(steps->measured))
            std::snprintf(cell, sizeof cell, "   %3.0f/%-3.0f\n", steps->measured, steps->truth);
        else
            std::snprintf(cell, sizeof cell, "    --/%-3.0f\n", steps ? steps->truth : 0.0);
        out += cell;
    }
    return out;
}
