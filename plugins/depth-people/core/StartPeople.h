#pragma once

// People in view while the room is learnt. The background learns every pixel
// it sees during its first frames; someone standing, seated or lying there
// then would be learnt into the room and found only once they move, leaving
// their shape behind as a ghost. While it learns, the detector looks for
// people on the depth image itself: what rises above the floor is segmented
// into regions, those of a person's size go through the head-and-shoulder
// analysis, and the pixels of the regions found to be people are kept out of
// the learnt room (their models restart empty, with no background depth).
// Once the warm-up ends, those pixels are foreground until the room behind
// is seen: the person is found at once, still.

#include "CalibrationParameter.h"
#include "DepthObj.h"
#include "TOMatrix.h"

#include <cstddef>
#include <list>
#include <vector>

namespace startPeople {

// Points of a person lie between these heights above the floor (mm): lower
// is the floor and what lies flat on it; higher, walls and ceilings.
constexpr int kLowestMm = 100;
constexpr int kHighestMm = 2300;
// No person's region is wider across the view (mm): wider is a wall, a bed
// or a cupboard.
constexpr int kWidestMm = 2300;

// `labels` becomes the size of `depth`: 1 where a reading's point lies
// between kLowestMm and kHighestMm above the floor `plane` ({a, b, c, d},
// camera millimetres), 2 elsewhere (no reading, floor, walls above a head).
void markAboveFloor(const CalibrationParameter& cal, const std::vector<double>& plane, const TOMatrix<int>& depth,
                    TOMatrix<int>& labels);

// Keeps the regions no wider across the view than kWidestMm (their world
// boxes computed).
void keepPersonSized(std::list<DepthObj>& objs);

// The head-and-shoulder test of the moving people says little about a whole
// room's regions: walls, chairs and columns pass it, a person keeping still
// often does not. A region of the warm-up is taken for a person when it has
// a person's shape (shapedAsPerson) and its head candidate scores at least
// kUprightHeadScore (kLowHeadScore for a body whose top is lower than
// kLowBodyMm: lying, its head seen from the side) in at least 60 % of the
// warm-up frames it was seen in.
constexpr float kUprightHeadScore = 0.95f;
constexpr float kLowHeadScore = 0.85f;
// Narrower across the view than this is a column or a post, not a body.
constexpr int kNarrowestMm = 300;
// A person's top lies between these heights above the floor seated or
// standing (from a seated adult's head to a tall one's); lower, a body lies
// (or sits on the floor) and is as long as a person over the floor: a chair
// or a table of that height is shorter, or has no head.
constexpr int kLowestUprightTopMm = 1050;
constexpr int kHighestTopMm = 2200;
constexpr int kShortestLyingMm = 1000;
// Upright, the head is narrower than the shoulders below it: the region's
// width half a head (125 mm) below its top is at most 1 / 1.15 of its width
// a head and a half (375 mm) below it (a body seen from the side, its arms
// down, still is). A post with a round top is as wide all along.
constexpr float kShouldersOverHead = 1.15f;

// A region's readings at its edges mix it with what lies behind or in front
// of it (and the floor's noise joins some to it): the nearest and the
// farthest kStrayPercent % of its readings are left out of its extent along
// the view, so that a chair with a few such readings is not as long as a
// body lying along the view.
constexpr std::size_t kStrayPercent = 2;

// Height above the floor of the region's highest point (mm).
int topAboveFloor(const CalibrationParameter& cal, const std::vector<double>& plane, const DepthObj& obj);
// No narrower than kNarrowestMm, not cut by the image's top edge (the rest
// of what stands there is out of view: a wall, a cupboard); upright, its top
// in the band and its head narrower than its shoulders; lower, as long as a
// body over the floor (its extent across the view or along it, depthSpan with
// kStrayPercent).
bool shapedAsPerson(const CalibrationParameter& cal, const DepthObj& obj, int top);
// The frame's head evidence of a region of that shape.
bool hasHeadEvidence(const DepthObj& obj, int top);

// Frames a region of the warm-up was seen in, and those with a person's
// shape and head evidence.
struct Evidence
{
    int seen = 0;
    int good = 0;
    bool enough() const { return 10 * good >= 6 * seen && good > 0; }
};

// The update codes of a warm-up frame: learn (0) everywhere but on the
// pixels of `people`, whose models restart empty (4); `startDepth` (one per
// pixel of `m`) holds the depth each such pixel showed, 0 elsewhere.
void setWarmUpUpdate(const std::list<DepthObj>& people, TOMatrix<int>& m, std::vector<int>& startDepth);

} // namespace startPeople
