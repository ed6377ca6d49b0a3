#pragma once

// Results of the walking-test analysis at the end of a run: speed (m/s),
// distance walked (m), average stride (m) and number of steps of the
// single-task walk (ST) and of the dual-task walk (DT).
extern double globalSpeedST;
extern double globalDistanceST;
extern double globalAvgStrideST;
extern int globalNumberOfStepsST;
extern double globalSpeedDT;
extern double globalDistanceDT;
extern double globalAvgStrideDT;
extern int globalNumberOfStepsDT;
