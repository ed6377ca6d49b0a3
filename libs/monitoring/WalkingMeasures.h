#pragma once

#include "monitoring/MonitoringSettings.h"
#include "monitoring/WalkingRecords.h"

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

// The 47 column names of the run table, in order.
const std::vector<std::string>& walkingTableColumns();

// Start of a run: creates outputFolder + "walkingInfo_" + runStamp + ".csv"
// (outputFolder ends with "/"; runOutputFolder() gives a run's) with its
// header line, opens cumulativePath for appending, and starts the row of
// each with the run stamp and ",".
void openWalkingTables(const std::string& outputFolder, const std::string& runStamp, const std::string& cumulativePath);

// End of a run: files the events still waiting, measures the filed
// attempts, writes the tables and sends the result message of the complete
// walks (patient and streaming from the settings).
void walkAnalysis(const MonitoringSettings& settings);

// The distance of a task is the walk of the person's tracked position over
// its attempts (positions: the records of the tracked people); steps,
// cadence and strides come from the feet, a step counting when the widest
// distance between the feet lies within an attempt, not at its first or last
// record.
void feetDetectionMeasuring(FeetSequences sequences, const CentroidRecords& positions);
void centroidMeasuring(CentroidSequences sequences);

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
