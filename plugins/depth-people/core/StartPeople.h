#pragma once

// People in view while the room is learnt. The background learns every pixel
// it sees during its first frames; someone standing, seated or lying there
// then would be learnt into the room and found only once they move, leaving
// their shape behind as a ghost. While it learns, the detector looks for
// people on the depth image itself: what rises above the floor is segmented
// into regions, those of a person's size are judged by their build over the
// floor (shapeOf), and the pixels of the regions found to be people are kept out of
// the learnt room (their models restart empty, with no background depth).
// The regions found to be people are reported from the warm-up's frames on,
// and once the warm-up ends, those pixels are foreground until the room
// behind is seen: the person is found at once, still.

#include "CalibrationParameter.h"
#include "DepthObj.h"
#include "TOMatrix.h"

#include <cstddef>
#include <cstdint>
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
// The depth step at which a region wider than that is parted again: a
// person standing close before a wall joins it at the coarser step.
constexpr int kPartingStepMm = 150;

// `labels` becomes the size of `depth`: 1 where a reading's point lies
// between kLowestMm and kHighestMm above the floor `plane` ({a, b, c, d},
// camera millimetres), 2 elsewhere (no reading, floor, walls above a head).
void markAboveFloor(const CalibrationParameter& cal, const std::vector<double>& plane, const TOMatrix<int>& depth,
                    TOMatrix<int>& labels);

// Of the pixels kept out of learning since the warm-up (`startDepth` not 0,
// one per pixel of `depth`), those whose reading now lies on the floor
// (lower than kLowestMm above `plane`) are labelled background (2) in
// `labels`: the person who stood there has moved off, and the floor they
// uncover, foreground until the room behind is seen there a while, would
// join them to the wall behind in one region.
void unmarkUncoveredFloor(const CalibrationParameter& cal, const std::vector<double>& plane,
                          const TOMatrix<int>& depth, const std::vector<int>& startDepth, TOMatrix<int>& labels);

// A region no wider across the view than kWidestMm (its world box
// computed); keepPersonSized keeps those.
bool isPersonSized(const DepthObj& obj);
void keepPersonSized(std::list<DepthObj>& objs);

// A region's build over the floor, in millimetres: the height of its
// highest point; its width across the view (the camera's x axis laid on the
// floor) of its points within kHeadMm of that top (the upper part of a head,
// upright, down to its widest: lower, the back of a high chair or a bed's
// head may rise beside a seated person's head) and of
// its points kShouldersMm to kChestMm below it (shoulders and chest), each
// the width of the widest kSliceMm slice of the band; how far the middle of
// its head lies from the middle of its shoulders across the view; its
// footprint on the floor, its longest extent and the extent across that.
// Widths and extents leave out the kStrayPercent % of readings at either
// end: a region's readings at its edges mix it with what lies behind it.
// Its top along its length: per kProfileMm of the length (a piece with
// kProfileReadings readings at least), the height under which
// kProfilePercent % of the piece's readings lie; `topLevel` is the middle
// of those heights, `levelShare` the share of the pieces whose height lies
// within kLevelMm or kLevelPercent % of it (the larger) of that middle: 1
// for a top as level along the length as a mattress or a table top.
struct BodyShape
{
    int top = 0;
    int headWidth = 0, bodyWidth = 0;
    int length = 0, breadth = 0;
    int headOffset = 0;
    int topLevel = 0;
    float levelShare = 0;
};
constexpr int kProfileMm = 100;
constexpr std::size_t kProfilePercent = 90;
constexpr std::size_t kProfileReadings = 4;
constexpr int kLevelMm = 40;
constexpr int kLevelPercent = 10;
constexpr int kHeadMm = 150;
constexpr int kShouldersMm = 300;
constexpr int kChestMm = 650;
constexpr int kSliceMm = 50;
constexpr std::size_t kStrayPercent = 2;
BodyShape shapeOf(const CalibrationParameter& cal, const std::vector<double>& plane, const DepthObj& obj);

// A region of the warm-up has a person's shape in a frame when it is not cut
// by the image's top edge (the rest of what stands there is out of view: a
// wall, a cupboard) and
// - upright (standing or seated), not cut by the image's side edges either
//   (its head or shoulders may be out of view: a column or a cupboard at
//   the edge is as narrow on top as a head), its top between kLowestUprightTopMm (a
//   short adult's head, seated; a chair's back stays below) and
//   kHighestTopMm: its head is narrower than its shoulders below it, from
//   the front as from the side, by kShouldersOverHead (a post or a column is
//   as wide all along), and sits above their middle, off it by no more than
//   kHeadOffMiddle of their width (a post beside a chair's back is at one
//   end of what lies below its top); where the sensor lost the head's
//   readings (dark hair) and the shoulders make the top, by
//   kLostHeadShoulders with the head-and-shoulder classifier sure of a head
//   (kUprightHeadScore); and its footprint at least kShortestUprightMm long
//   (a person's shoulders across, or chest and arms along the view, however
//   they face; a post or a column with a round top is narrower);
// - lying on the floor, its top no higher than kHighestLyingTopMm: a body's
//   footprint, at least kShortestLyingMm long, at most kBroadestLyingMm
//   across and kLengthOverBreadth times longer than broad (a bed or a table
//   is broader, a chair as long as broad), not cut by the image's side edges
//   (its length would be unknown). A body lying against furniture makes
//   one region with it, whose top is the furniture's: with a body's
//   footprint, it is taken for a person when the head-and-shoulder
//   classifier finds a head (kLyingHeadScore). Whatever the head score, a
//   top level along most of the length (kLevelShare of it) above
//   kHighestLyingLevelMm is furniture's: a bed's mattress, a bench, a
//   table. A body on the floor is no thicker where its top is level (a
//   body lying on its side is not level: head, shoulder, waist and hip at
//   different heights), a bed or a seat is higher.
// Nothing here depends on the camera's height, tilt or distance: the
// measures are taken over the floor plane.
constexpr int kLowestUprightTopMm = 1080;
constexpr int kHighestTopMm = 2200;
constexpr float kShouldersOverHead = 1.2f;
constexpr float kLostHeadShoulders = 1.12f;
constexpr float kHeadOffMiddle = 0.25f;
constexpr float kUprightHeadScore = 0.95f;
constexpr int kShortestUprightMm = 300;
constexpr int kHighestLyingTopMm = 550;
constexpr int kShortestLyingMm = 800;
constexpr int kBroadestLyingMm = 700;
constexpr float kLengthOverBreadth = 1.8f;
constexpr float kLyingHeadScore = 0.85f;
constexpr float kLevelShare = 0.5f;
constexpr int kHighestLyingLevelMm = 350;
bool shapedAsPerson(const BodyShape& shape, const DepthObj& obj, int imageWidth);

// The columns the sensor reads: the first and the last in which at least
// kReadColumnPercent % of the rows have a reading. A sensor may read
// nothing in a band along a side of its image; a region within
// kCutColumns of those columns is cut by the side of the view.
struct ViewColumns
{
    int first = 0;
    int last = 0;
};
constexpr int kReadColumnPercent = 25;
constexpr int kCutColumns = 1;
ViewColumns readColumns(const TOMatrix<int>& depth);
bool cutBySide(const DepthObj& obj, const ViewColumns& view);
// As above, the view's sides those columns and the head-and-shoulder
// classifier's score given: 1 asks whether the region could have a
// person's shape, its head found.
bool shapedAsPerson(const BodyShape& shape, const DepthObj& obj, const ViewColumns& view, float headScore);

// A region seen in part: in at least kHiddenShare of its columns (those
// with a reading above it), the first reading within kAboveRows rows above
// its topmost pixel is nearer than that pixel by more than the sensor's
// spread of still readings there (`focalLength`, the calibration's): the
// region goes on behind what stands in front of it (a bed's foot under a
// table top nearer the camera). As with a region cut by the image's edges,
// what it is cannot be judged. A person seen whole has the room behind
// them above their outline.
constexpr int kAboveRows = 4;
constexpr float kHiddenShare = 0.5f;
bool seenInPart(const TOMatrix<int>& depth, float focalLength, const DepthObj& obj);

// A region of the warm-up is taken for a person when it has a person's
// shape in the frame and its pixels had one in at least 60 % of the frames
// seen so far: per pixel, the frames it lay in a region of a person's shape
// (`votes`, one per pixel of an image `width` wide). Counted by place, not
// by the region's identifier: a person who touches a chair for a frame makes
// one region with it, and the correspondence may give each of the two the
// other's identifier once they part again.
struct Evidence
{
    int seen = 0;
    int good = 0;
    bool enough() const { return 10 * good >= 6 * seen && good > 0; }
};
void addVotes(const DepthObj& obj, int width, std::vector<std::uint8_t>& votes);
// `frames`: the warm-up frames so far, this one with them; `good` is the
// median of the region's votes (its edges, which come and go, left out).
Evidence evidenceOf(const DepthObj& obj, int width, const std::vector<std::uint8_t>& votes, int frames);

// The update codes of a warm-up frame: learn (0) everywhere but on the
// pixels of `people`, whose models restart empty (4); `startDepth` (one per
// pixel of `m`) holds the depth each such pixel showed, 0 elsewhere.
void setWarmUpUpdate(const std::list<DepthObj>& people, TOMatrix<int>& m, std::vector<int>& startDepth);

} // namespace startPeople
