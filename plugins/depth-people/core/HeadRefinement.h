#pragma once

// The head point a person is reported with, placed on the whole head.
//
// The sensor reads hair only here and there: the back of a head seen from
// behind keeps a reading on fewer than half of its pixels, scattered one by
// one, and the region growing never joins them. The object then ends at the
// neck or the shoulders and its head is found there. Once every decision of
// the frame is taken (which objects exist, how they are split and merged,
// which are people, what the background learns, what the next frame's split
// reads), the readings the segmentation left out around the found head are
// gathered; when they carry the head on above the found point, the reported
// point moves onto the head they make. They are gathered whether the
// background model calls them foreground or background: a reading the
// region growing left out is not kept out of the room's learning, so the
// hair of someone standing still is soon learnt and labelled background,
// though it is still their head. Background is gathered only where it is
// read here and there, as hair is (a pixel beside it without a reading):
// a wall read whole behind the head is the room.
//
// A body lying across the view has no "above": its head is one end of it,
// and the head analysis may find it on the feet or the shoulders when the
// two ends look alike. A head does not jump from one end of a body to the
// other between two frames, and a person lies down from sitting or standing,
// when the head is found well: the reported head of a lying body is carried
// from frame to frame at the end where it was. Nothing else reads the
// reported point.

#include "CalibrationParameter.h"
#include "TOMatrix.h"
#include "DepthObj.h"
#include "Skeleton.h"
#include "bvCommon.h"

#include <cstdint>
#include <list>
#include <vector>

namespace headRefinement {

// A head's size: its height, crown to chin, and the reach of the gathering
// from the object's own pixels (millimetres).
const int kHeadSizeMm = 250;
// A head's mean radius (millimetres): half the mean of an adult head's
// length (about 195 mm) and breadth (about 155 mm). The head's centre lies
// this far below its crown, and this far behind the surface seen.
const int kHeadRadiusMm = 88;
// Pixels without a reading the gathering looks past between two readings.
const int kMissingReadingReach = 3;

// The head point to report for `obj`: `found` (the head the analysis
// placed) unless readings no object holds, next to the object's own pixels
// around it, lie above the head's own top at the head's depth. Those
// readings and the object's pixels around the found point make the head;
// the point moves to one head radius below their top, at their mean column
// and their depth. `labelMap` is the frame's final label map (object
// identifiers, foreground not in any object, background). An object lying
// across the view (its box wider than tall) has no "above" and keeps its
// point.
skeleton::Position placeOnWholeHead(const CalibrationParameter& cal, const TOMatrix<int>& depthMap,
                                    const TOMatrix<int>& labelMap, const DepthObj& obj,
                                    const skeleton::Position& found);

// The object takes in the readings placeOnWholeHead gathers around `found`
// (those no object holds): they join its pixels, count and depth sum, widen
// its image box (and the box in millimetres, at its mean depth), and carry
// its identifier (curObjId) in `labelMap`. The object then holds the whole
// head, its top included: the box's top, the highest point and the height
// are the head's, not the neck's or the forehead's. Returns the readings
// taken in; none for a body lying across the view or a point without depth.
int takeInWholeHead(const CalibrationParameter& cal, const TOMatrix<int>& depthMap, TOMatrix<int>& labelMap,
                    DepthObj& obj, const skeleton::Position& found);

// The share of a head's radius, around the head point in the image, whose
// readings give the head's depth: inside the head's outline when the point
// lies up to a fifth of a radius off the head's centre.
const double kHeadDiscShare = 0.8;
// Fewer readings there give no depth (the point keeps its own reading).
const int kMinHeadDiscReadings = 5;

// `found` with its depth read from the whole head rather than from the one
// pixel under it: at 5 m a single reading is off by up to a tenth of a metre,
// the head's pixels together are not. The object's readings within
// kHeadDiscShare of a head's radius of the point in the image, within a
// head's size of its depth (an arm or the room behind the head is left
// out), give the depth of the ball's front from their median; the column and
// row stay. `found` unchanged without a depth, outside the map, with fewer
// than kMinHeadDiscReadings readings, or when that front and the point's own
// reading lie farther apart than the sensor's spread at that depth
// (ghosts::sensorDepthSpread): the readings around the point are then not all the
// head's (a camera looking down past a head onto the shoulders).
skeleton::Position settleOnHeadSurface(const CalibrationParameter& cal, const TOMatrix<int>& depthMap,
                                       const DepthObj& obj, const skeleton::Position& found);

// The fastest a head moves (millimetres per second): a head falling freely
// from a tall person's standing height (2 m) lands at about 6.3 m/s.
const float kHeadTopSpeedMmPerS = 6300.f;

// The head point to report for a body lying across the view whose head was
// reported at `carried` (camera millimetres) last frame. A head does not
// jump from one end of a body to the other: the head lies at the end of the
// body, along the 3-D main axis of its pixels, that is nearer to `carried`.
// `found` stays when it already lies within a head's size of that end along
// the axis; otherwise the point moves to the head's place at that end: the
// mean image position of the object's pixels within two head radii of the
// end along the axis, on the head's surface in front of its centre (their
// median depth, less what separates a ball's median pixel depth from its
// nearest surface). `found` also stays for an
// object that does not lie across the view, for one of too few pixels to
// have an axis, and when the nearer end's head place lies farther than
// `reach` (millimetres) from `carried`: no head of that body can have got
// there since.
skeleton::Position placeAtTheCarriedEnd(const CalibrationParameter& cal, const DepthObj& obj,
                                        const skeleton::Position& found, const Geometry::Pos3D& carried,
                                        float reach);

// Each frame's reported heads, with last frame's carried on to the same
// bodies.
class CarriedHeads
{
public:
    // Writes every object's `reportedHead`: its skeleton's head placed on the
    // whole head (placeOnWholeHead), whose readings the object takes in
    // (takeInWholeHead, `labelMap` marked with them) and, unless the body
    // lies across the view, its depth read from the whole head
    // (settleOnHeadSurface); for a body lying across the view that
    // was reported last frame with a head, at the end of the body nearer
    // that head (placeAtTheCarriedEnd). The same body is the object that
    // kept its identifier through the frame-to-frame correspondence and
    // whose image box meets last frame's; a body without such a head takes
    // the head of an object its box meets whose identifier no object keeps
    // (pieces of a body that joined under the identifier of the piece
    // without the head). The reach is a head's size plus
    // what the fastest head covers in the time between the two frames. The
    // reported heads of the objects reported with one (a head centre among
    // their candidates) are remembered for the next frame.
    void place(const CalibrationParameter& cal, const TOMatrix<int>& depthMap, TOMatrix<int>& labelMap,
               std::list<DepthObj>& objs);
    // Forgets every carried head (the detection starts again).
    void clear() { last.clear(); }

private:
    struct Carried
    {
        int objId = -1;
        Rect bbox;
        Geometry::Pos3D head;
        std::uint64_t time = 0; // milliseconds
    };
    std::vector<Carried> last;
};

} // namespace headRefinement
