#pragma once

#include "monitoring/MonitoringSettings.h"
#include "monitoring/WalkingRecords.h"

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

// The walking-test measures, made once at the end of a run from the records
// kept during it: for the single-task and the dual-task walk, the feet
// measures (distance, durations, speed, steps counted on the distance between
// the feet, cadence, strides; the distance that of the person's tracked
// position, since the attempts begin and end mid-stride) and the centroid
// measures (distance, durations, speeds). They are printed, written as one row of the run table and of the
// cumulative table, and the main ones kept for the result message.
//
// Units: metres, seconds, metres per second, steps per minute. Variances are
// in square metres and the mean of the tracker's speeds (millimetres per
// second) in metres per second, so each value matches the unit it is shown
// with. Every row has all its cells: a task that was not found, or a value
// that is not a number, leaves its cells empty, and every row ends with a
// line break.

// Results of the last task of each kind; zero until it is measured.
extern double globalDistanceST, globalDistanceDT;
extern double globalSpeedST, globalSpeedDT;
extern int globalNumberOfStepsST, globalNumberOfStepsDT;
extern double globalAvgStrideST, globalAvgStrideDT;

// The run table and the cumulative table.
extern std::ofstream walkinfo;
extern std::ofstream walkinfoTotal;

// Number of value cells of a row (the run stamp not counted).
constexpr int kWalkingFeetCellsPerTask = 18;
constexpr int kWalkingCentroidCellsPerTask = 5;

// The 48 column names of the run table, in order; the last one, "Tasks not
// measured", says which task has no measures and why.
const std::vector<std::string>& walkingTableColumns();

// Start of a run: creates outputFolder + "walkingInfo_" + runStamp + ".csv"
// (outputFolder ends with "/"; runOutputFolder() gives a run's) with its
// header line, opens cumulativePath for appending, and starts the row of
// each with the run stamp and ",".
void openWalkingTables(const std::string& outputFolder, const std::string& runStamp, const std::string& cumulativePath);

// End of a run: files the events still waiting, measures the filed
// attempts, writes the tables and sends the result message of the measured
// tasks (patient and streaming from the settings).
void walkAnalysis(const MonitoringSettings& settings);

// A task of the walking test: a first attempt and the way back that follows
// it, as indices into the filed attempts in time order (filedAttempts).
struct WalkingTask
{
    std::size_t first = 0, second = 0;
};

// The tasks of the filed attempts: each first attempt with the attempt that
// follows it in time when that is a way back, whichever actor each was filed
// under (the patient in the walkway is the one being measured, whatever
// identifier the tracker gives them). The first task is the single task, the
// second the dual task. An attempt that begins where it ends (its person
// was not seen in the zone it leaves) takes no part. An attempt that pairs
// with none adds a line to `notes` saying which and why.
std::vector<WalkingTask> walkingTasks(const std::vector<FiledAttempt>& attempts, std::vector<std::string>& notes);

// Measures the single and the dual task and writes their cells to both
// tables, then the last cell, which says which task was not measured and
// why (empty when both were), and ends the rows. The distance of a task is
// the walk of the person's tracked position over its attempts (positions:
// the records of the tracked people); steps, cadence and strides come from
// the feet, a step counting when the widest distance between the feet lies
// after an attempt's first record, up to its last one (there only when the
// feet are as far apart as at a whole step), and lies at least 0.7 of the
// walk's median time between steps from any maximum of the same attempt
// nearer the walk's median step (a false maximum, a foot mistaken for a
// frame or two, is no step). A step whose widest is under 0.7 of the median
// step, or over its inverse, counts, but the step and stride lengths leave
// it out: its feet were not seen as they were.
// Returns the last cell's text, which is also printed after
// "Walking test: " when there is one.
//
// A way back the tracker filed under a new identifier without a length (the
// patient was not seen under it in the zone it leaves) takes its begin from
// the person of the first attempt it follows: the last frame the patient,
// under the first attempt's identifier up to the new one's first record,
// was still as far along the walk as where the first attempt ended; the
// console says so.
//
// `measured`, when given, receives the tasks found (at most two, single
// first), each saying whether it was measured.
struct MeasuredWalk
{
    bool measured = false; // its steps, strides and distance were measured
    WalkingInfoEvent first, wayBack;
    int actor = 0; // of the way back
};
std::string measureWalkingTasks(const EventRecords& events, const FeetRecords& feet,
                                const CentroidRecords& positions, std::vector<MeasuredWalk>* measured = nullptr);

// The complete-walk texts of the result message for the measured tasks, as
// eventsToBeSent takes them: the single task's first, the dual task's
// second, an empty text for a task found but not measured, none after the
// last measured one. A task's text is the complete walk filed with the same
// end (completeWalks, the filed texts), else one made of the task: the way
// back's identifier and actor, "FULL_Walking", the first attempt's begin and
// the way back's end. So the message carries the tasks the run table
// measured, also when the tracker's identifier changed during a walk.
std::vector<std::string> resultWalkTexts(const std::vector<MeasuredWalk>& walks,
                                         const std::vector<std::string>& completeWalks);

// The indices of the steps of a feet-distance series: the maxima of its
// extremum pairs of persistence 100 or more, ascending.
std::vector<int> stepIndices(const std::vector<float>& series);
// The step values of a feet-distance series (mm): the series at its step
// indices.
std::vector<float> vectorOfSteps(std::vector<float> series);
// Consecutive non-overlapping pairs of steps summed; an odd last step is dropped.
std::vector<float> vectorOfStrides(std::vector<float> steps);
float distanceBetweenFeet(double x1, double y1, double z1, double x2, double y2, double z2);
// How far the feet moved from p to q: the larger of the two feet's moves.
double distanceMaxPerFeet(FeetElement p, FeetElement q);
float averageVector(std::vector<float> values);
float varianceVector(std::vector<float> values, float mean);
float stDevVector(float variance);
void printVector(std::vector<float> values);
