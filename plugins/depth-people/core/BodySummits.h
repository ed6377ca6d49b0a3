#pragma once

// People's heads from the shape of their bodies seen from above: an
// object's points laid on a grid over the floor, each cell keeping the
// greatest height above the floor found in it. A head is the top of its own
// body: two people side by side show two summits with the dip of shoulders
// and necks between them, one person shows one (an arm held out is a ridge
// that falls away from the shoulder, no summit of its own).

#include "CalibrationParameter.h"
#include "DepthObj.h"
#include "Geometry.h"
#include "bvCommon.h"

#include <vector>

namespace bodySummits {

// Side of a grid cell on the floor, millimetres: under the width of a head
// (about 150 mm) and well under the spacing of two heads side by side
// (shoulder width, about 400 mm), so that the dip between two heads falls on
// cells of its own, while a cell still gathers several pixels of a head seen
// from 5 m (a pixel is about 9 mm wide there).
const int kCell = 100;
// Cells with fewer points keep no height: a stray pixel mixed from both
// sides of a depth step lies alone.
const int kMinCellPoints = 3;
// How far a summit must rise above the highest pass that leads from it to a
// higher one, millimetres: about half an adult's drop from the top of the
// head to the shoulders (250 to 300 mm), clear of the height noise of the
// depth readings and of the sag of an arm held out from the shoulder.
const int kMinRise = 150;
// Where a head's shoulders lie around it on the floor, millimetres: half
// an adult's shoulder breadth (360 to 410 mm across the shoulders) is about
// 200 mm; the ring reaches on to the upper arms and, along the view, to the
// top of the chest and back. A lower summit is a head of its own when no
// cell of the ring is higher and at least half of them lie kMinRise below it;
// a ring with fewer cells (a hand held out, seen at its end) holds no body.
const int kRingInner = 200;
const int kRingOuter = 300;
const int kMinRingCells = 4;
// Heights above the floor a head's top may have, millimetres: from under a
// short adult's head on a low seat (about 0.4 m seat and 0.75 m sitting
// height) to above the tallest people.
const int kMinHeadHeight = 1000;
const int kMaxHeadHeight = 2200;

struct Summit
{
    Pos pos{-1, -1};       // the highest pixel of the summit's cell
    Geometry::Pos3D pos3D; // that pixel in camera space, millimetres
    float height = 0;      // above the floor, millimetres
    float rise = 0;        // above the pass to a higher summit (or the body's lowest cell)
};

// The floor plane {a, b, c, d} (a x + b y + c z + d = 0, camera
// millimetres) is usable: four coefficients, a normal of non-zero length.
bool isUsablePlane(const std::vector<double>& floor);

// Axes of the floor in camera space: its unit normal towards the camera,
// the camera's height above it, and two unit axes on it.
struct FloorAxes
{
    double up[3];     // unit normal of the floor, towards the camera
    double offset;    // height of the camera's origin above the floor
    double along[3];  // the optical axis laid on the floor
    double across[3]; // up x along
};
// The axes of a usable floor plane; false (nothing written) otherwise.
bool floorAxes(const std::vector<double>& floor, FloorAxes& out);

// The object's highest point above the floor with a depth, in camera space
// (millimetres), and its height above the floor; false (nothing written)
// without a usable plane or such a point.
bool highestPoint(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& obj,
                  Geometry::Pos3D& top, double& height);

// Height above the floor of the object's highest point with a depth,
// millimetres; 0 without a usable plane or such a point.
double highestAboveFloor(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& obj);

// A head stands on a body: the object's points under it on the floor
// (within kColumnRadius of its vertical, about a head's breadth) reach at
// least kBodyBelow below it, down the neck to the chest. A hand raised
// sideways has only its forearm under it, 100 to 300 mm.
const int kColumnRadius = 150;
const int kBodyBelow = 450;
// True when the object's points within kColumnRadius of the vertical through
// `top` (camera millimetres) reach kBodyBelow or more below `top`, measured
// along the floor plane's normal; true without a usable plane (nothing to
// tell by).
bool hasBodyBelow(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& obj,
                  const Geometry::Pos3D& top);

// The object's summits, highest first, at heights from kMinHeadHeight to
// kMaxHeadHeight: the top of the object when it rises at least kMinRise
// above the object's lowest cell, and each lower peak of the grid (a cell
// higher than the cells around it up to the pass where its body meets a
// higher one) that stands as a head among its own shoulders (kRingInner,
// kRingOuter). A top with no body under it (hasBodyBelow: a hand raised
// above the head) is passed over, the next peak down topping the object;
// the lower peaks are not asked for one, as the body of someone standing
// behind another is hidden. None without a usable plane.
void findSummits(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& obj,
                 std::vector<Summit>& summits);

} // namespace bodySummits
