#pragma once

// Runs on circular sequences, score shapes, rectangle intersection and the
// empty-file test of the readers.

#include "bvCommon.h"

#include <istream>
#include <list>
#include <vector>

// Indices of the longest run of `value` on the circular sequence `values`; a
// run may hold gaps of at most `maxGap` consecutive other values. `out` is
// cleared first; its size is the run's length (at most the sequence's).
void findLongestRange(const std::vector<int>& values, int maxGap, int value, std::list<int>& out);
// Longest run on a plain sequence whose first match lies in the first half;
// start and end are -1 when there is none. Equal lengths keep the earlier run.
void findLongestRangeNoLoop(const std::vector<int>& values, int maxGap, int value, int& start, int& end);
// The next run at or after `start` that begins in the first half.
bool detectRange(const std::vector<int>& values, int maxGap, int value, int& start, int& end);
// Writes `src` twice into `dst`, which must hold twice as many elements.
void duplicate(const std::vector<int>& src, std::vector<int>& dst);
// Appends the indices of a run of the doubled sequence, folded onto 0..n-1.
void convertValue(int n, int& start, int& end, std::list<int>& out);

float computeExponentialScore(float mean, float sigma, float x);
float computeSimpleScore(float centre, float inner, float outer, float innerScore, float middleScore,
                         float outerScore, float x);

// `out` receives the overlap box in every case; true only when it has an
// inside (rectangles that touch along an edge do not intersect).
bool hasIntersection(const Rect& a, const Rect& b, Rect& out);
// True when the next character of `in` is the end of the input (or `in`
// could not be opened); nothing is consumed.
bool isEmptyFile(std::istream& in);
