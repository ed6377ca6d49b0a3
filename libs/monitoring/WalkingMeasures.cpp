#include "monitoring/WalkingMeasures.h"

#include "monitoring/Persistence1D.h"
#include "monitoring/EventStreaming.h"
#include "monitoring/StampText.h"

#include <CSynchronizer.h>

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <set>
#include <sstream>

double globalDistanceST = 0, globalDistanceDT = 0;
double globalSpeedST = 0, globalSpeedDT = 0;
int globalNumberOfStepsST = 0, globalNumberOfStepsDT = 0;
double globalAvgStrideST = 0, globalAvgStrideDT = 0;

std::ofstream walkinfo;
std::ofstream walkinfoTotal;

namespace
{

// Persistence a maximum of the feet distance needs to count as a step (mm).
constexpr float kStepPersistence = 100.0f;
// At an attempt's last record, the feet distance that counts as a whole
// step: this share of the task's median step.
constexpr float kWholeStepShare = 0.9f;
// Two steps of one walk lie at least this share of the walk's usual time
// between steps apart; of maxima closer than that, the one nearest the
// walk's usual step is the step.
constexpr double kStepSeparationShare = 0.7;
// A step whose feet were seen less far apart than this share of the walk's
// median step, or farther than its inverse, counts, but its length is
// unknown: the feet were not seen as they were (merged with each other or
// with somebody else's, or a foot taken from a wrong place, for the frames
// of its widest), so it takes no part in the step and stride lengths.
constexpr float kSeenStepShare = 0.7f;
// Feet farther apart than this (mm) are taken as a detection fault.
constexpr float kFeetDistanceLimit = 1000.0f;

// One value of a row: a number, a count, or nothing (an empty cell).
struct Cell
{
    double value = std::nan("");
    bool integer = false;

    static Cell number(double v) { return {v, false}; }
    static Cell count(int v) { return {static_cast<double>(v), true}; }
};

// One printed measure: the value and how it is labelled.
struct Measure
{
    const char* label;
    Cell cell;
    const char* unit;
};

std::string cellText(const Cell& cell)
{
    if (!std::isfinite(cell.value))
        return std::string();
    std::ostringstream text;
    if (cell.integer)
        text << static_cast<long long>(cell.value);
    else
        text << cell.value;
    return text.str();
}

// Writes the cells to both tables, each followed by ",", or by a line break
// when the row ends with it.
void writeCells(const std::vector<Cell>& cells, bool endsRow)
{
    for (std::size_t i = 0; i < cells.size(); ++i)
    {
        const std::string text = cellText(cells[i]);
        const bool last = endsRow && i + 1 == cells.size();
        walkinfo << text << (last ? "\n" : ",");
        walkinfoTotal << text << (last ? "\n" : ",");
    }
    if (endsRow)
    {
        walkinfo.flush();
        walkinfoTotal.flush();
    }
}

void printMeasures(const std::vector<Measure>& measures)
{
    for (const Measure& m : measures)
    {
        std::cout << m.label;
        if (m.cell.integer)
            std::cout << static_cast<long long>(m.cell.value);
        else
            std::cout << m.cell.value;
        std::cout << (m.unit ? m.unit : "") << std::endl;
    }
}

std::vector<Cell> cellsOf(const std::vector<Measure>& measures)
{
    std::vector<Cell> cells;
    for (const Measure& m : measures)
        cells.push_back(m.cell);
    return cells;
}

template <typename Element>
int actorOf(const std::vector<Element>& sequence)
{
    return sequence.front().second.second.identifier;
}

// The local clock time of a frame stamp (ms since the epoch), to the
// millisecond.
std::string clockText(long long ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("hh:mm:ss.zzz")).toStdString();
}

template <typename Element>
double seconds(const Element& from, const Element& to)
{
    return 0.001 * static_cast<double>(to.second.first - from.second.first);
}

float largest(const std::vector<float>& v)
{
    return v.empty() ? std::nanf("") : *std::max_element(v.begin(), v.end());
}

float smallest(const std::vector<float>& v)
{
    return v.empty() ? std::nanf("") : *std::min_element(v.begin(), v.end());
}

// Statistics of steps or strides (mm) as mean, largest, smallest, variance,
// deviation in metres and square metres.
struct Spread
{
    float mean, max, min, variance, deviation;
};

Spread spreadOf(const std::vector<float>& v)
{
    const float mean = averageVector(v);
    const float variance = varianceVector(v, mean);
    Spread s;
    s.mean = static_cast<float>(mean * 0.001);
    s.max = static_cast<float>(largest(v) * 0.001);
    s.min = static_cast<float>(smallest(v) * 0.001);
    s.variance = static_cast<float>(variance * 0.000001);
    s.deviation = static_cast<float>(stDevVector(variance) * 0.001);
    return s;
}

// Appends the feet distances of an attempt to the series and their frame
// times to `times`, leaving out those that are not numbers or not below the
// limit.
void appendFeetDistances(const std::vector<FeetElement>& attempt, std::vector<float>& series,
                         std::vector<long long>& times, const char* noiseLabel)
{
    std::cout << std::endl;
    for (const FeetElement& e : attempt)
    {
        const WalkingInfoFeetDetection& r = e.second.second;
        const float f = distanceBetweenFeet(r.x1, r.y1, r.z1, r.x2, r.y2, r.z2);
        if (!std::isnan(f) && f < kFeetDistanceLimit)
        {
            series.push_back(f);
            times.push_back(e.second.first);
        }
        else
            std::cout << "\nNOISE" << std::endl << noiseLabel << f << std::endl;
    }
}

// How far the feet moved over an attempt; with a first-foot move that is not
// a number, over the attempt without its last record.
double feetMove(const std::vector<FeetElement>& attempt)
{
    double d = distanceMaxPerFeet(attempt.front(), attempt.back());
    if (std::isnan(d) && attempt.size() >= 2)
        d = distanceMaxPerFeet(attempt.front(), attempt[attempt.size() - 2]);
    return d;
}

// Straight-line distance between two tracked positions (mm).
double positionMove(const WalkingInfoCentroid& p, const WalkingInfoCentroid& q)
{
    return std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z));
}

// How far the person walked over an attempt (mm). An attempt begins and ends
// where the person crosses a zone's border, mostly in the middle of a stride:
// one foot is then up to a step ahead of the body at one end and behind it at
// the other, so the farther-moving foot overstates the walk by up to a step.
// The person's tracked position moves with the body, so the walk is taken
// from it, between the first and the last frame of the attempt that have
// one (each of the actor whose record it is: an attempt may pass from a
// former identifier to a new one); without any, from the feet.
double attemptMove(const std::vector<FeetElement>& attempt, const CentroidRecords& positions)
{
    const auto from = positions.find(attempt.front().second.second.identifier);
    const auto to = positions.find(attempt.back().second.second.identifier);
    if (from != positions.end() && to != positions.end())
    {
        const auto first = from->second.lower_bound(attempt.front().second.first);
        auto last = to->second.upper_bound(attempt.back().second.first);
        if (first != from->second.end() && last != to->second.begin() && (--last)->first >= first->first)
            return positionMove(first->second, last->second);
    }
    return feetMove(attempt);
}

// The steps of a task's feet-distance series (indices, ascending): its
// maxima of persistence 100 or more that lie after their attempt's first
// value. Of maxima of one attempt closer in time than a share of the walk's
// usual time between steps (the median between consecutive maxima, the
// walk's own cadence), only the one nearest the walk's usual step (the
// median maximum) counts: a false maximum of the feet (a foot mistaken for
// a frame or two, far too close or too wide) lies well inside a step. The
// maximum at an attempt's last value counts when the feet are there as far
// apart as at a whole step (a share of the median step).
std::vector<int> stepsOfTask(const std::vector<float>& series, const std::vector<long long>& times,
                             const std::vector<int>& attemptOf, const std::set<int>& firsts,
                             const std::set<int>& lasts)
{
    std::vector<int> candidates;
    for (int i : stepIndices(series))
        if (!firsts.count(i))
            candidates.push_back(i);
    const auto at = [](const auto& v, int i) { return v[static_cast<std::size_t>(i)]; };

    std::vector<long long> intervals;
    for (std::size_t k = 1; k < candidates.size(); ++k)
        if (at(attemptOf, candidates[k]) == at(attemptOf, candidates[k - 1]))
            intervals.push_back(at(times, candidates[k]) - at(times, candidates[k - 1]));
    std::vector<int> kept;
    if (intervals.empty())
        kept = candidates;
    else
    {
        std::nth_element(intervals.begin(), intervals.begin() + static_cast<long>(intervals.size() / 2),
                         intervals.end());
        const double least = kStepSeparationShare * static_cast<double>(intervals[intervals.size() / 2]);
        // The walk's usual step: the median maximum.
        std::vector<float> values;
        for (int i : candidates)
            values.push_back(at(series, i));
        std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
        const float usual = values[values.size() / 2];
        std::vector<int> likeliestFirst = candidates;
        std::stable_sort(likeliestFirst.begin(), likeliestFirst.end(), [&](int a, int b) {
            return std::fabs(at(series, a) - usual) < std::fabs(at(series, b) - usual);
        });
        for (int i : likeliestFirst)
        {
            bool apart = true;
            for (int j : kept)
                apart = apart && (at(attemptOf, i) != at(attemptOf, j) ||
                                  static_cast<double>(std::llabs(at(times, i) - at(times, j))) >= least);
            if (apart)
                kept.push_back(i);
        }
        std::sort(kept.begin(), kept.end());
    }

    std::vector<float> inner;
    for (int i : kept)
        if (!lasts.count(i))
            inner.push_back(at(series, i));
    float whole = 0.0f; // the least distance of a whole step
    if (!inner.empty())
    {
        std::nth_element(inner.begin(), inner.begin() + static_cast<long>(inner.size() / 2), inner.end());
        whole = kWholeStepShare * inner[inner.size() / 2];
    }
    std::vector<int> steps;
    for (int i : kept)
        if (!lasts.count(i) || at(series, i) >= whole)
            steps.push_back(i);
    return steps;
}

// The steps whose length was seen: those within a share of the median step
// and its inverse.
std::vector<float> stepsSeenApart(const std::vector<float>& steps)
{
    if (steps.empty())
        return steps;
    std::vector<float> sorted = steps;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    const float least = kSeenStepShare * sorted[sorted.size() / 2];
    const float most = sorted[sorted.size() / 2] / kSeenStepShare;
    std::vector<float> seen;
    for (float v : steps)
        if (v >= least && v <= most)
            seen.push_back(v);
    return seen;
}

struct FeetLabels
{
    const char* distance;
    const char* total;
    const char* detected;
    const char* speed;
    const char* difference;
    const char* steps;
    const char* cadence;
    const char* strides;
    const char* meanStride;
    const char* maxStride;
    const char* minStride;
};

const FeetLabels kFeetST = {"\n\nSingle_Task Distance: ",
                            "\nSingle_Task Total Duration: ",
                            "\nSingle_Task durationWhilePatientIsDetectedST: ",
                            "\nSingle_Task Speed (Distance / Duration): ",
                            "\nSingle_Task (Total Duration - durationWhilePatientIsDetectedST): ",
                            "\n\nSingle_Task Number of Steps: ",
                            "\nSingle_Task Cadence: ",
                            "\nSingle_Task Number of Strides: ",
                            "\n\nAverage Stride: ",
                            "\nMax Stride: ",
                            "\nMin Stride: "};
const FeetLabels kFeetDT = {"\n\nDouble_Task Distance: ",
                            "\nDouble_Task Total Duration: ",
                            "\nDouble_Task durationWhilePatientIsDetectedDT: ",
                            "\nDouble_Task Speed (Distance / Duration): ",
                            "\nDouble_Task (Total Duration - durationWhilePatientIsDetectedDT): ",
                            "\n\nDouble_Task Number of Steps: ",
                            "\nDouble_Task Cadence: ",
                            "\nDouble_Task Number of Strides: ",
                            "\n\nAverage Strides: ",
                            "\nMax Strides: ",
                            "\nMin Strides: "};

// The 18 feet values of one task; sets the task's result globals.
std::vector<Cell> measureFeetTask(const std::vector<FeetElement>& A, const std::vector<FeetElement>& B,
                                  const CentroidRecords& positions, bool dual)
{
    const FeetLabels& L = dual ? kFeetDT : kFeetST;
    if (dual)
        std::cout << "\n\n--------------------------";
    std::cout << "\nFirst Element: " << A.front().second.first << std::endl;
    std::cout << "\nSecond Element: " << B.back().second.first << std::endl;

    const double total = seconds(A.front(), B.back());
    const double detected = seconds(B.front(), B.back()) + seconds(A.front(), A.back());

    // Both moves not numbers: the distance is not a number either.
    const double distance = 0.001 * (attemptMove(A, positions) + attemptMove(B, positions));

    // The feet distances of both attempts, each closed by a 0 so that one
    // attempt's border is never compared with the other's.
    std::vector<float> series{0.0f};
    std::vector<long long> times{0};
    std::vector<int> attemptOf{-1};
    std::set<int> firsts, lasts; // each attempt's first and last value in the series
    for (const auto* attempt : {&A, &B})
    {
        const int before = static_cast<int>(series.size());
        appendFeetDistances(*attempt, series, times,
                            attempt == &A ? "\ndistBetweenFeetFA: " : "\ndistBetweenFeetSA: ");
        if (static_cast<int>(series.size()) > before)
        {
            firsts.insert(before);
            lasts.insert(static_cast<int>(series.size()) - 1);
        }
        attemptOf.resize(series.size(), attempt == &A ? 0 : 1);
        series.push_back(0.0f);
        times.push_back(0);
        attemptOf.push_back(-1);
    }

    // An attempt begins and ends where the person crosses a zone's border,
    // at any phase of the gait. A step counts when its heel strikes after
    // the attempt's first record, up to its last one; the feet are widest
    // apart at the strike. A widest distance at the first record belongs to
    // a strike at or before the begin: it does not count. One at the last
    // record counts when the feet are there as far apart as at a whole step
    // (the strike falls on the end, or so close to it that the distance has
    // not begun to close), not when they are still opening: the step is cut
    // by the attempt and its length unknown. So each border can miss or add
    // at most a step in opposite directions, and a count is right to one
    // step per attempt whatever the phase at the borders.
    std::vector<float> steps;
    for (int i : stepsOfTask(series, times, attemptOf, firsts, lasts))
        steps.push_back(series[static_cast<std::size_t>(i)]);
    const int stepsCount = static_cast<int>(steps.size());
    const std::vector<float> seen = stepsSeenApart(steps);
    const Spread step = spreadOf(seen);
    const float cadence = static_cast<float>(std::round((stepsCount * 60) / detected));
    const std::vector<float> strides = vectorOfStrides(seen);
    const int stridesCount = static_cast<int>(strides.size());
    const Spread stride = spreadOf(strides);
    const double speed = distance / detected;

    (dual ? globalDistanceDT : globalDistanceST) = distance;
    (dual ? globalSpeedDT : globalSpeedST) = speed;
    (dual ? globalNumberOfStepsDT : globalNumberOfStepsST) = stepsCount;
    (dual ? globalAvgStrideDT : globalAvgStrideST) = stride.mean;

    const std::vector<Measure> measures = {
        {L.distance, Cell::number(distance), " meters"},
        {L.total, Cell::number(total), " seconds"},
        {L.detected, Cell::number(detected), " seconds"},
        {L.speed, Cell::number(speed), " m/s"},
        {L.difference, Cell::number(total - detected), " seconds"},
        {L.steps, Cell::count(stepsCount), nullptr},
        {L.cadence, Cell::number(cadence), " steps per minute"},
        {L.strides, Cell::count(stridesCount), nullptr},
        {"\n\nAverage Steps: ", Cell::number(step.mean), nullptr},
        {"\nMax Steps: ", Cell::number(step.max), nullptr},
        {"\nMin Steps: ", Cell::number(step.min), nullptr},
        {"\nVariance Steps: ", Cell::number(step.variance), nullptr},
        {"\nStandar Deviation Steps: ", Cell::number(step.deviation), nullptr},
        {L.meanStride, Cell::number(stride.mean), nullptr},
        {L.maxStride, Cell::number(stride.max), nullptr},
        {L.minStride, Cell::number(stride.min), nullptr},
        {"\nVariance Strides: ", Cell::number(stride.variance), nullptr},
        {"\nStandar Deviation Strides: ", Cell::number(stride.deviation), nullptr},
    };
    printMeasures(measures);
    return cellsOf(measures);
}

std::vector<Cell> measureCentroidTask(const std::vector<CentroidElement>& A, const std::vector<CentroidElement>& B,
                                      bool dual)
{
    auto move = [](const std::vector<CentroidElement>& attempt) {
        return positionMove(attempt.front().second.second, attempt.back().second.second);
    };
    const double distance = 0.001 * (move(A) + move(B));
    const double total = seconds(A.front(), B.back());
    const double detected = seconds(B.front(), B.back()) + seconds(A.front(), A.back());
    std::vector<float> speeds;
    for (const auto* attempt : {&A, &B})
        for (const CentroidElement& e : *attempt)
            speeds.push_back(static_cast<float>(e.second.second.speed));
    // The tracker's speeds are millimetres per second.
    const double speedAverage = averageVector(speeds) * 0.001;
    const double speed = distance / detected;

    const std::vector<Measure> measures = {
        {dual ? "\n\nDouble_Task Distance: " : "\n\nSingle_Task Distance: ", Cell::number(distance), " meters"},
        {dual ? "\nDouble_Task Duration: " : "\nSingle_Task Duration: ", Cell::number(total), " seconds"},
        {dual ? "\nDouble_Task durationWhilePatientIsDetectedDT: " : "\nSingle_Task durationWhilePatientIsDetectedST: ",
         Cell::number(detected), " seconds"},
        {dual ? "\nDouble_Task Speed Average: " : "\nSingle_Task Speed Average: ", Cell::number(speedAverage), " m/s"},
        {dual ? "\nDouble_Task Speed (Distance / Duration): " : "\nSingle_Task Speed (Distance / Duration): ",
         Cell::number(speed), " m/s"},
    };
    printMeasures(measures);
    return cellsOf(measures);
}

} // namespace

const std::vector<std::string>& walkingTableColumns()
{
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> c{"ID VIDEO"};
        for (const char* task : {"Single_Task", "Double_Task"})
        {
            const std::string t = task;
            for (const char* name : {" Distance", " Total Duration", " durationForSpeedST",
                                     " Speed (Distance / Duration)", " (Total Duration - durationForSpeedST)",
                                     " Number of Steps", " Cadence", " Number of Strides", " Average Steps",
                                     " Max Steps", " Min Steps", " Variance Steps", " Standar Deviation Steps",
                                     " Average Stride", " Max Stride", " Min Stride", " Variance Strides",
                                     " Standar Deviation Strides"})
                c.push_back(t + name);
        }
        for (const char* task : {"Single_Task", "Double_Task"})
        {
            const std::string t = task;
            c.push_back("Centroid " + t + " Distance");
            c.push_back(t + " Duration");
            c.push_back("Centroid " + t + " durationForSpeedST");
            c.push_back("Centroid " + t + " Speed Average");
            c.push_back("Centroid " + t + " Speed (Distance / Duration)");
        }
        c.push_back("Tasks not measured");
        return c;
    }();
    return columns;
}

void openWalkingTables(const std::string& outputFolder, const std::string& runStamp, const std::string& cumulativePath)
{
    if (walkinfo.is_open())
        walkinfo.close();
    walkinfo.clear();
    walkinfo.open(outputFolder + "walkingInfo_" + runStamp + ".csv",
                  std::ios::out | std::ios::trunc);
    const std::vector<std::string>& columns = walkingTableColumns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        walkinfo << (i ? ", " : "") << columns[i];
    walkinfo << "\n" << runStamp << ",";

    if (walkinfoTotal.is_open())
        walkinfoTotal.close();
    walkinfoTotal.clear();
    walkinfoTotal.open(cumulativePath, std::ios::out | std::ios::app);
    walkinfoTotal << runStamp << ",";
}

std::vector<WalkingTask> walkingTasks(const std::vector<FiledAttempt>& attempts, std::vector<std::string>& notes)
{
    std::vector<WalkingTask> tasks;
    const auto when = [&attempts](std::size_t i) {
        return std::string(attempts[i].event.name == kFirstAttemptEvent ? "the first attempt" : "the way back") +
               " of " + clockText(attempts[i].event.begin) + " (person " + std::to_string(attempts[i].actor) + ")";
    };
    // The attempts with a length, in time order: one that begins where it
    // ends (its person was not seen in the zone it leaves) takes no part.
    std::vector<std::size_t> timed;
    for (std::size_t i = 0; i < attempts.size(); ++i)
    {
        if (attempts[i].event.begin < attempts[i].event.end)
            timed.push_back(i);
        else
            notes.push_back(when(i) + " has no length: its person was not seen in the zone it leaves");
    }
    for (std::size_t k = 0; k < timed.size(); ++k)
    {
        const std::size_t i = timed[k];
        const bool first = attempts[i].event.name == kFirstAttemptEvent;
        if (first && k + 1 < timed.size() && attempts[timed[k + 1]].event.name == kSecondAttemptEvent)
        {
            tasks.push_back({i, timed[k + 1]});
            ++k;
        }
        else if (first)
            notes.push_back(when(i) + " has no way back before the next attempt");
        else
            notes.push_back(when(i) + " follows no first attempt");
    }
    return tasks;
}

namespace
{

double along(const WalkingInfoCentroid& p, double dx, double dy, double dz)
{
    return p.x * dx + p.y * dy + p.z * dz;
}

// A way back without length that follows a first attempt: the person was
// not seen in the zone it leaves under the way back's identifier, since the
// tracker gave them a new one there (a detection split at the walkway's
// end). The patient in the walkway is the one being measured: their track
// after the first attempt's end is the first attempt's actor up to the way
// back actor's first record, then that actor. The way back begins at the
// track's last frame, before its end, in which the person is still as far
// along the walk as where the first attempt ended (there it crossed into
// the zone the way back leaves). Prints what it recovered.
void recoverLostBegins(std::vector<FiledAttempt>& attempts, const CentroidRecords& positions)
{
    const FiledAttempt* previous = nullptr; // the latest attempt with a length
    for (FiledAttempt& wayBack : attempts)
    {
        if (wayBack.event.begin < wayBack.event.end)
        {
            previous = &wayBack;
            continue;
        }
        if (wayBack.event.name != kSecondAttemptEvent || !previous || previous->event.name != kFirstAttemptEvent)
            continue;
        const FiledAttempt& first = *previous;
        const auto former = positions.find(first.actor);
        const auto own = positions.find(wayBack.actor);
        if (former == positions.end() || own == positions.end())
            continue;
        const auto start = former->second.find(first.event.begin);
        const auto border = former->second.find(first.event.end);
        if (start == former->second.end() || border == former->second.end())
            continue;
        const WalkingInfoCentroid& p = start->second;
        const WalkingInfoCentroid& q = border->second;
        const double length = positionMove(p, q);
        if (!(length > 0))
            continue;
        const double dx = (q.x - p.x) / length, dy = (q.y - p.y) / length, dz = (q.z - p.z) / length;
        const double line = along(q, dx, dy, dz);
        const auto handOver = own->second.upper_bound(first.event.end);
        if (handOver == own->second.end() || handOver->first > wayBack.event.end)
            continue;
        long long begin = -1;
        int beginActor = first.actor;
        for (auto it = border; it != former->second.end() && it->first < handOver->first; ++it)
            if (along(it->second, dx, dy, dz) >= line)
                begin = it->first;
        for (auto it = handOver; it != own->second.end() && it->first < wayBack.event.end; ++it)
            if (along(it->second, dx, dy, dz) >= line)
            {
                begin = it->first;
                beginActor = wayBack.actor;
            }
        if (begin < 0)
            continue;
        std::cout << "\n\nWalking test: the way back of " << clockText(wayBack.event.end) << " (person "
                  << wayBack.actor << ") begins at " << clockText(begin) << " under person " << beginActor
                  << ", the person of the first attempt of " << clockText(first.event.begin) << std::endl;
        wayBack.event.begin = begin;
        wayBack.hasFormerActor = beginActor != wayBack.actor;
        wayBack.formerActor = beginActor;
        previous = &wayBack;
    }
}

} // namespace

std::string measureWalkingTasks(const EventRecords& events, const FeetRecords& feet, const CentroidRecords& positions,
                                std::vector<MeasuredWalk>* measured)
{
    std::vector<FiledAttempt> attempts = filedAttempts(events);
    recoverLostBegins(attempts, positions);
    const FeetSequences feetAttempts = attemptFeet(feet, attempts);
    const CentroidSequences centroidAttempts = attemptCentroids(positions, attempts);
    std::vector<std::string> unpaired;
    const std::vector<WalkingTask> tasks = walkingTasks(attempts, unpaired);
    if (measured)
    {
        measured->clear();
        for (std::size_t t = 0; t < tasks.size() && t < 2; ++t)
        {
            MeasuredWalk walk;
            walk.measured = !feetAttempts[tasks[t].first].empty() && !feetAttempts[tasks[t].second].empty();
            walk.first = attempts[tasks[t].first].event;
            walk.wayBack = attempts[tasks[t].second].event;
            walk.actor = attempts[tasks[t].second].actor;
            measured->push_back(walk);
        }
    }

    // What of the row is not measured and why, in the order found.
    std::vector<std::string> notes;
    const char* const taskNames[2] = {"Single_Task", "Double_Task"};
    for (std::size_t t = tasks.size(); t < 2; ++t)
        notes.push_back(std::string(taskNames[t]) + " not measured: " +
                        (t == 0 ? "no walk there and back was recognised"
                                : "no second walk there and back was recognised"));
    const auto attemptText = [&attempts](std::size_t i) {
        const WalkingInfoEvent& e = attempts[i].event;
        return std::string(e.name == kFirstAttemptEvent ? "first attempt" : "way back") + " of " +
               clockText(e.begin) + " to " + clockText(e.end) + " (person " + std::to_string(attempts[i].actor) +
               ")";
    };
    // A task whose attempts lack the records of `kind` at a begin or an end.
    const auto untracked = [&](std::size_t t, const char* kind, bool firstEmpty, bool secondEmpty) {
        std::string note = std::string(taskNames[t]) + " not measured from the " + kind + ": no " + kind +
                           " record of the person at the begin or end of the ";
        if (firstEmpty)
            note += attemptText(tasks[t].first);
        if (firstEmpty && secondEmpty)
            note += " and of the ";
        if (secondEmpty)
            note += attemptText(tasks[t].second);
        notes.push_back(note);
    };

    // Each task measured from both its attempts' records of one kind, its
    // cells written in its columns.
    const auto measureTasks = [&](const auto& sequences, int cellsPerTask, const char* kind, const auto& measure) {
        std::vector<Cell> row(2 * static_cast<std::size_t>(cellsPerTask));
        for (std::size_t t = 0; t < tasks.size() && t < 2; ++t)
        {
            const auto& A = sequences[tasks[t].first];
            const auto& B = sequences[tasks[t].second];
            if (A.empty() || B.empty())
            {
                untracked(t, kind, A.empty(), B.empty());
                continue;
            }
            const std::vector<Cell> cells = measure(A, B, t == 1);
            std::copy(cells.begin(), cells.end(), row.begin() + static_cast<long>(t) * cellsPerTask);
        }
        writeCells(row, false);
    };
    std::cout << "\n\n======================================================"
              << "\nInformation from FeetDetection";
    measureTasks(feetAttempts, kWalkingFeetCellsPerTask, "feet",
                 [&positions](const std::vector<FeetElement>& A, const std::vector<FeetElement>& B, bool dual) {
                     return measureFeetTask(A, B, positions, dual);
                 });
    std::cout << "\n\n======================================================"
              << "\nInformation from Centroid";
    measureTasks(centroidAttempts, kWalkingCentroidCellsPerTask, "position", measureCentroidTask);

    notes.insert(notes.end(), unpaired.begin(), unpaired.end());
    std::string text;
    for (const std::string& note : notes)
        text += (text.empty() ? "" : "; ") + note;
    if (!text.empty())
        std::cout << "\n\nWalking test: " << text << std::endl;
    // A cell holds no comma: the table's cells are separated by commas.
    std::string cell = text;
    std::replace(cell.begin(), cell.end(), ',', ' ');
    walkinfo << cell << "\n";
    walkinfoTotal << cell << "\n";
    walkinfo.flush();
    walkinfoTotal.flush();
    return text;
}

void walkAnalysis(const MonitoringSettings& settings)
{
    fileWaitingWalkingEvents();
    std::vector<MeasuredWalk> walks;
    measureWalkingTasks(mapWalkInfoE, mapWalkInfoFD, mapWalkInfoC, &walks);
    sendWalkAnalysis(settings, eventsToBeSent(settings, resultWalkTexts(walks, vecFullWalking)));
}

std::vector<std::string> resultWalkTexts(const std::vector<MeasuredWalk>& walks,
                                         const std::vector<std::string>& completeWalks)
{
    const auto stamp = [](long long ms) {
        CSynchronizer s;
        s.setDateTime(QDateTime::fromMSecsSinceEpoch(ms));
        return eventStampText(s);
    };
    std::vector<std::string> texts;
    for (const MeasuredWalk& walk : walks)
    {
        std::string text;
        if (walk.measured)
        {
            // The complete walk recognised with the way back, else one made
            // of the task's attempts.
            const std::string end = "," + stamp(walk.wayBack.end);
            for (const std::string& complete : completeWalks)
                if (text.empty() && complete.size() > end.size() &&
                    complete.compare(complete.size() - end.size(), end.size(), end) == 0)
                    text = complete;
            if (text.empty())
                text = std::to_string(walk.wayBack.identifier) + "," + std::to_string(walk.actor) + "," +
                       kFullWalkingEvent + "," + stamp(walk.first.begin) + "," + stamp(walk.wayBack.end);
        }
        texts.push_back(text);
    }
    while (!texts.empty() && texts.back().empty())
        texts.pop_back();
    return texts;
}

std::vector<int> stepIndices(const std::vector<float>& series)
{
    p1d::Persistence1D persistence;
    persistence.RunPersistence(series);
    std::vector<int> minima, maxima;
    persistence.GetExtremaIndices(minima, maxima, kStepPersistence);
    return maxima;
}

std::vector<float> vectorOfSteps(std::vector<float> series)
{
    std::vector<float> steps;
    for (int i : stepIndices(series))
        steps.push_back(series[static_cast<std::size_t>(i)]);
    return steps;
}

std::vector<float> vectorOfStrides(std::vector<float> steps)
{
    std::vector<float> strides;
    for (std::size_t j = 0; 2 * j + 1 < steps.size(); ++j)
        strides.push_back(steps[2 * j] + steps[2 * j + 1]);
    return strides;
}

float distanceBetweenFeet(double x1, double y1, double z1, double x2, double y2, double z2)
{
    return static_cast<float>(std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1) + (z2 - z1) * (z2 - z1)));
}

double distanceMaxPerFeet(FeetElement p, FeetElement q)
{
    const WalkingInfoFeetDetection& a = p.second.second;
    const WalkingInfoFeetDetection& b = q.second.second;
    const double first = std::sqrt((b.x1 - a.x1) * (b.x1 - a.x1) + (b.y1 - a.y1) * (b.y1 - a.y1)
                                   + (b.z1 - a.z1) * (b.z1 - a.z1));
    const double second = std::sqrt((b.x2 - a.x2) * (b.x2 - a.x2) + (b.y2 - a.y2) * (b.y2 - a.y2)
                                    + (b.z2 - a.z2) * (b.z2 - a.z2));
    return first < second ? second : first;
}

float averageVector(std::vector<float> values)
{
    float sum = 0.0f;
    for (float v : values)
        sum += v;
    return sum / static_cast<float>(values.size());
}

float varianceVector(std::vector<float> values, float mean)
{
    float sum = 0.0f;
    for (float v : values)
    {
        const float d = v - mean;
        sum = static_cast<float>(static_cast<double>(sum) + static_cast<double>(d) * static_cast<double>(d));
    }
    return sum / static_cast<float>(static_cast<std::uint64_t>(values.size()) - 1u);
}

float stDevVector(float variance)
{
    return std::sqrt(variance);
}

void printVector(std::vector<float> values)
{
    std::cout << "\nPrint a Vector: " << std::endl << "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        std::cout << (i ? ", " : "") << values[i];
    std::cout << "]" << std::endl;
}
