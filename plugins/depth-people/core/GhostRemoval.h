#pragma once

// Objects that are not things in front of the background: ghosts (the hole a
// moved piece of background leaves: depth behind the learnt background, an
// outline that continues smoothly into its surroundings) and flat noise
// (depth hardly off the background), and the foreground-label noise test.

#include "CalibrationParameter.h"
#include "DepthObj.h"
#include "TDepthBgSub.h"
#include "TOMatrix.h"

#include <cstdint>
#include <list>
#include <vector>

namespace ghosts {

using DepthBackground = DepthBgSub::TDepthBgSub<DepthBgSub::CDepthPix>;

enum GhostBorderType { ContinuousBorder, NotGhostBorder, OccludedBorder, UndecidedBorder };

// Integer background depth at (col, row); 0 means no usable background.
int bgDepthAt(const DepthBackground& bg, int col, int row);

// A depth camera cannot see through what it measured: a depth farther than
// the background by more than the sensor's noise shows that what the
// background learnt there has gone (a person present while the room was
// learnt, a chair moved away) and that the room, or what moved there, is
// seen instead. The margin: 50 mm and 3 % of the background depth.
int behindMargin(int backgroundDepth);
bool isBehindBackground(int depth, int backgroundDepth);

// How far apart two readings of one still surface may lie. The camera
// measures depth as the disparity of its projected pattern between the
// projector and the camera, a baseline b apart: z = f b / disparity, f the
// focal length in pixels. A change of the disparity by e pixels moves the
// depth by about z^2 e / (f b): the depth step grows with the square of the
// depth. For the structured-light cameras the detection is made for
// (640 x 480), b is about 75 mm and the disparity is read in steps of 1/8
// pixel; published accuracy studies of them give a random error of about
// 4 cm at 5 m, some 0.07 pixel of disparity. Readings within three random
// errors either way (0.42 pixel) fall on at most four steps: two readings of
// a still surface lie within half a pixel of disparity, at f = 594 about
// 11 mm at 1 m, 100 mm at 3 m and 400 mm at 6 m. `focalLength` is the
// calibration's horizontal focal length (0 or less: no sensor term).
const float kSensorBaselineMm = 75.f;
const float kStillDisparitySpreadPx = 0.5f;
int sensorDepthSpread(float focalLength, int depth);
// A pixel seen behind its background keeps still while its depth stays
// within 50 mm (what is not the sensor: a pixel mixing two surfaces at an
// edge) and the sensor's spread, taken at the farther of the two depths, of
// the depth it first showed. A far wall flickering over the sensor's depth
// steps keeps still; something moving along the viewing ray at a walk
// leaves the margin within a few frames near the camera, and only after
// some 15 frames at 6 m, where the sensor cannot tell so little motion from
// its noise sooner.
bool isSteadyBehind(float focalLength, int firstDepth, int depth);

// Pair test of a contour point p and its neighbour n; false when it decides
// nothing (n outside the map, in p's region or without depth).
bool checkGhostBorderPoint(Pos n, Pos p, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                           GhostBorderType& type);
// A point nearer than its background is no ghost's border.
bool isNotGhostBorderPoint(Pos p, const TOMatrix<int>& depthMap, int bgDepth);
// The pair test with the left, then the right neighbour; none for a point
// on the left or right edge of a map `width` wide.
bool checkHorizontalGhostBorderPoint(Pos p, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, int width,
                                     GhostBorderType& type);
// The pair test with the upper, then the lower neighbour; none for a point
// on the top or bottom edge of a map `height` high.
bool checkVerticalGhostBorderPoint(Pos p, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, int height,
                                   GhostBorderType& type);
// NotGhostBorder for a point nearer than its background; else the type the
// horizontal, then the vertical pair tests give; else UndecidedBorder.
GhostBorderType classifyGhostBorderPoint(Pos p, const TOMatrix<int>& depthMap, int bgDepth,
                                         const TOMatrix<int>& labelMap);
bool isGhostObj(const CalibrationParameter& cal, const DepthBackground& bg, const TOMatrix<int>& depthMap,
                const TOMatrix<int>& labelMap, const DepthObj& obj);
// Seen through: at least 90 % of the object's pixels that lie off their
// background, behind it or in front of it (and at least
// kMinSeenThroughPixels of them), lie behind it and have kept still there for
// `minFrames` frames or more (`steadyFrames`: per pixel of a
// frame `width` wide, the frames it has shown a steady depth behind its
// background). Nothing in front of the learnt room looks like that: it is
// what a moved piece of background (a person present while the room was
// learnt) uncovered, whatever its outline. Pixels without a background, or
// on it within the sensor's noise (where the room uncovered a moment ago was
// learnt again and still shows its other depth steps), say nothing. Someone walking away across the
// place where they stood is seen behind that background too, but their depth
// does not keep still.
const int kMinSeenThroughPixels = 100;
bool isSeenThroughObj(const DepthBackground& bg, const std::vector<std::uint8_t>& steadyFrames, int width,
                      int minFrames, const DepthObj& obj);
// Moves the ghosts of `objs` to `ghosts` (emptied first); the label map keeps
// their identifiers.
void extractGhostObjs(const CalibrationParameter& cal, const DepthBackground& bg, const TOMatrix<int>& depthMap,
                      const TOMatrix<int>& labelMap, std::list<DepthObj>& objs, std::list<DepthObj>& ghosts);
// Moves the objects seen through (isSeenThroughObj) to the end of `ghosts`;
// the label map keeps their identifiers.
// Someone who was in the room while it was learnt and walks away from the
// camera through the place where they stood is seen behind their own old
// silhouette, continuous in depth with the floor they uncovered: the
// segmentation joins them with that ghost, and the object is never seen
// through as a whole. When an object shows both, something still and
// something moving behind the learnt background (at least
// kMinSeenThroughPixels pixels seen through, and as many behind their
// background that do not keep still), its seen-through pixels go to `ghosts` as one object (the background takes
// them in, as it takes in a ghost) and the rest is segmented again: the
// object is replaced by its pieces (new identifiers, as the re-segmentation
// gives them; pieces smaller than a person's part are dropped) and its
// pixels that are in no piece get 2 in the label map. When no piece is left,
// the object stays whole. Someone keeping still behind where the room was
// learnt with something nearer (sitting down just behind the place where
// they stood) is left whole once they no longer move.
void extractSeenThroughObjs(const CalibrationParameter& cal, const DepthBackground& bg,
                            const std::vector<std::uint8_t>& steadyFrames, int width, int minFrames,
                            TOMatrix<int>& labelMap, std::list<DepthObj>& objs, std::list<DepthObj>& ghosts);

// Whatever stands in front of the room hides the room beside it: along its
// outline (but where it touches the floor, or where something nearer hides
// it in turn) its depth is nearer than its neighbours' by more than two
// readings of one still surface may lie apart (isSteadyBehind). A pixel
// hides its neighbour when the neighbour's depth lies that much farther.
bool hidesNeighbour(float focalLength, int depth, int neighbourDepth);
// How many pixels of `obj` hide a farther surface beside them in
// `depthMap` (whether it belongs to the object or not), counted up to
// `limit` + 1. The sensor spreads a step over a few pixels: on the far side
// it often reads nothing (the shadow of the nearer surface) or a depth mixed
// from both sides, so a pixel hides what lies within kHidingReach pixels of
// it in one of the four directions, looking past pixels without depth and
// those within the still margin of its own depth, up to the first nearer
// one. A pixel that far inside an outline counts too: the count is at least
// the outline's length where it hides something.
const int kHidingReach = 3;
int countHidingPixels(float focalLength, const TOMatrix<int>& depthMap, const DepthObj& obj, int limit);
// Room uncovered where the background learnt something that has gone (a
// person present while the room was learnt): at least 90 % of the object's
// pixels off their background (and at least kMinSeenThroughPixels of them)
// lie behind it, and the object hides no more of what lies beside it than
// half of 1.2 m of outline at its mean depth (the ghost test's size scale).
// A body standing behind the place where the room learnt someone does not
// look like that: it hides the room farther back along its outline, whether
// the segmentation joined it with the uncovered room (through the floor at
// its feet) or not, unless it stands so close before what is behind it that
// the sensor cannot tell the two apart at that range. So the uncovered room
// is a ghost from the first frame it shows, without waiting for its depth
// to keep still (isSeenThroughObj): the strip that someone walking aside
// from where they stood uncovers anew each frame, with their outline carved
// in it, is never taken for someone. Uncovered furniture that hides the
// wall behind it keeps the object to the still-depth rules.
bool isUncoveredRoomObj(const CalibrationParameter& cal, const DepthBackground& bg, const TOMatrix<int>& depthMap,
                        const DepthObj& obj);
// Moves the objects of uncovered room (isUncoveredRoomObj) to the end of
// `ghosts`; the label map keeps their identifiers.
void extractUncoveredRoomObjs(const CalibrationParameter& cal, const DepthBackground& bg,
                              const TOMatrix<int>& depthMap, std::list<DepthObj>& objs, std::list<DepthObj>& ghosts);

// Distinct from the background: more than the threshold off it, or behind
// it (isBehindBackground), which flat noise of the background never is.
bool isDistinctObjCenter(int threshold, const DepthBackground& bg, const TOMatrix<int>& depthMap,
                         const TOMatrix<int>& labelMap, const DepthObj& obj);
bool isDistinctObjBorder(const CalibrationParameter& cal, int farThreshold, int nearThreshold,
                         const DepthBackground& bg, const TOMatrix<int>& depthMap, const DepthObj& obj);
bool isDistinctObj(const CalibrationParameter& cal, int farThreshold, int nearThreshold, const DepthBackground& bg,
                   const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const DepthObj& obj);
void updateDistinctivenessCount(DepthObj& obj);
bool isGoodDistinctHistory(const DepthObj& obj);
// Keeps distinct objects and those with a history of being distinct.
void eliminateFlatNoise(const CalibrationParameter& cal, int threshold, const DepthBackground& bg,
                        const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, std::list<DepthObj>& objs);

float computeForegroundRatio(const DepthObj& obj, const TOMatrix<int>& fgMap, int label);
void eliminateForegroundNoise(const TOMatrix<int>& fgMap, std::list<DepthObj>& objs, int label, float maxRatio);

// ---- earlier forms of the tests, not used by the detection

// Per-pixel flatness: the depth lies less than t in front of the background
// or less than 400 mm behind it.
bool isFlat(const DepthBackground& bg, const TOMatrix<int>& depthMap, const DepthPix& p, int t);
// Counts p as without background (background depth 0) or as flat.
void updateCount(const DepthBackground& bg, const TOMatrix<int>& depthMap, const DepthPix& p, int t, int& flat,
                 int& noBg);
// Flat noise by pixel shares: not noise when more than four 200 mm squares'
// worth of pixels lack a background; noise when more than 90 % of the pixels
// with a background are flat (95 % for a person), or when fewer than a
// 200 mm square's worth of them are not flat.
bool isFlatNoise(const CalibrationParameter& cal, int t, const DepthBackground& bg, const TOMatrix<int>& depthMap,
                 const DepthObj& obj);
void eliminateFlatNoiseOld(const CalibrationParameter& cal, int t, const DepthBackground& bg,
                           const TOMatrix<int>& depthMap, std::list<DepthObj>& objs);
// Pair test: n and p in different regions at depths less than 5 mm apart.
bool isGhostBorderPoint(int label, Pos n, Pos p, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap);
// The left then the right neighbour (none at the left or right edge of a map
// `width` wide); the upper then the lower one (none at the top or bottom).
bool isHorizontalGhostBorderPoint(int label, Pos p, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                                  int width);
bool isVerticalGhostBorderPoint(int label, Pos p, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                                int height);
// The vertical test, else the horizontal one.
bool isGhostBorderPoint(int label, Pos p, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, int width,
                        int height);

} // namespace ghosts
