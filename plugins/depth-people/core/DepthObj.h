#pragma once

// A detected object as every stage of the depth detection fills it in turn
// (segmentation, world geometry, contour, identity between frames, head,
// shoulders and skeleton, person probability), with the small motion records
// of the fall analysis.

#include "DepthPix.h"
#include "Geometry.h"
#include "HeadCenter.h"
#include "NodeBlockAllocator.h"
#include "Skeleton.h"
#include "bvCommon.h"

#include <cstdint>
#include <list>
#include <vector>

// Speed and acceleration of a point.
struct Motion
{
    Geometry::Pos3D speed;
    Geometry::Pos3D acceleration;
};

// One entry of a position history (newest first in the lists).
struct TimePos3D
{
    Geometry::Pos3D pos;
    std::uint64_t time = 0; // milliseconds
};

// The pose at the start of a potential fall.
struct FallingDescription
{
    float startingAngle = 0;
    float startingHeadFootDist = 0;
    Geometry::Pos3D startingHeadPos;
    Geometry::Pos3D startingFarthestPoint3D;
    Pos startingFarthestPoint{-1, -1};
};

// An object's pixels: a frame makes and drops hundreds of thousands of these
// nodes, so they come from blocks of their own (NodeBlockAllocator.h).
using DepthPixList = std::list<DepthPix, NodeBlockAllocator<DepthPix>>;

class DepthObj
{
public:
    DepthObj();

    // Selective copy: pixels, border, the scalars from bbox to isPerson, the
    // head centre, motion, time, falling and correspondence fields and the
    // head history. The candidates become one copy of the head centre when
    // its score is above 0, none otherwise. contours, centroidPositions and
    // skeleton keep their values.
    void copy(const DepthObj& other);

    DepthPixList pixels;
    std::vector<Pos> border;
    std::list<std::vector<DepthPix>> contours;
    Rect bbox{-1, -1, -1, -1};      // image box, bounds inclusive
    Rect worldBbox{-1, -1, -1, -1}; // X and Y ranges in millimetres
    int count = 0;
    double totalDepth = 0;
    int objId = -1;
    int curObjId = -1;
    float meanX = 0;
    float meanY = 0;
    Geometry::Pos3D pos3D;
    float personProb = 0.5f;
    bool motionState = false;
    float appearanceScore = 0;
    bool isPerson = false;
    HeadCenter headCenter;
    std::list<HeadCenter> headCenters;
    Motion centroidMotion;
    Motion motion;
    Motion headMotion;
    float yTopSpeed = 0;
    float yTopAcceleration = 0;
    std::uint64_t timestamp = 0;
    bool isFalling = false;
    bool isColliding = false;
    bool isPotentialFalling = false;
    FallingDescription curFallingDescription;
    FallingDescription fallingDescription;
    float centroidHeadAngle = 1.57f;
    std::list<TimePos3D> headPositions;
    std::list<TimePos3D> centroidPositions;
    int distinctCount = 0;
    bool wasDistinct = false;
    bool isStableBox = false;
    bool isMatched = false;
    skeleton::Skeleton skeleton;
    // The head point the object is reported with: the skeleton's head, moved
    // onto the whole head, or for a body lying across the view kept at the
    // end where its head was, once the frame's decisions are taken
    // (HeadRefinement.h). No stage of the detection reads it, and the
    // selective copy leaves it out.
    skeleton::Position reportedHead;
};

// Clears `to`, then appends for each object of `from` a default object that
// takes the selective copy.
void copy(const std::list<DepthObj>& from, std::list<DepthObj>& to);

// True for an object whose image box is wider than tall: a body lying across
// the view, whose head is at one end of it and may lie as low in the image as
// its feet.
bool liesAcrossTheView(const DepthObj& obj);

// The object's extent along the view (mm): the span of its readings' depths
// with the nearest and the farthest `strayPercent` % of them left out (the
// readings at an object's edges mix it with what lies behind or in front of
// it); 0 for an object without readings.
int depthSpan(const DepthObj& obj, std::size_t strayPercent);
