/*
 * Gives the shared walking-test results their single storage, zero until other code assigns them.
 */
#include "WalkingTestResults.h"

double globalSpeedST = 0.0;
double globalDistanceST = 0.0;
double globalAvgStrideST = 0.0;
int globalNumberOfStepsST = 0;
double globalSpeedDT = 0.0;
double globalDistanceDT = 0.0;
double globalAvgStrideDT = 0.0;
int globalNumberOfStepsDT = 0;
