#pragma once

#include <opencv2/core.hpp>

#include <list>
#include <map>
#include <utility>
#include <vector>

// Finds a person's two feet from the 3-D points of the person (camera
// millimetres: x right, y down, z forward) and the floor plane.
//
// The points of the lower legs (between bandLow and bandHigh above the
// floor), without strays farther than legSpread from their middle, are split
// into two legs by 2-means on the floor, started from the feet of the
// previous frame (or, for a new person, from the two halves along the
// points' main axis). Each leg's axis is followed down to ankleHeight: the
// line of the points' floor position against their height (least squares,
// slope bounded by maxLegTilt), fitted after moving the points by
// surfaceOffset along the camera's rays, since a camera sees only the near
// half of a leg, then fitted again to the points within legRadius of that
// line. A foot that moves less than stillDistance since the previous frame
// or the one before is planted; one that moved less since both (since the
// previous frame alone for a foot seen only once before) is also smoothed
// over the frames. A leg hidden behind the other, or missing from the
// points, keeps its previous foot for up to maxMissing frames: a leg with too few points, one whose foot would have moved faster
// than maxFootSpeed since it was last seen (or, for a foot that stood still
// when last seen, farther than it can get from rest with maxFootAcceleration),
// the leg whose foot was farther when the points are one leg's (at least
// oneLegShare of them within legRadius of one axis), and a leg found again
// after it was hidden, moved from its last foot to less than minFeetDistance
// from the other foot (and nearer that than its own last foot): the other
// leg's points split in two.
//
// A leg that runs off the image's lower edge (band points within edgeRows of
// the image's lowest row, when the points' image rows are known) is seen only
// in part: the foot its axis would give, followed down from the part in view,
// is a guess. It is taken as hidden (the next frame's split starts from where
// its points lay, not from the foot it keeps): it keeps its previous foot; without
// one (a new track, or cut for longer than maxMissing frames) its foot is
// given as not a number (the walking measures leave such a feet distance
// out), not at the other foot: feet that came together and part again when
// the leg comes into view would make a step of their own.
struct FeetSettings
{
    double ankleHeight = 70.0;   // mm above the floor
    double bandLow = 100.0;      // mm: the leg points used for the feet
    double bandHigh = 380.0;
    double legHeight = 600.0;    // mm: the points reported as leg points
    double surfaceOffset = 35.0; // mm
    double maxLegTilt = 40.0;    // degrees from the floor normal
    double legSpread = 700.0;    // mm around the legs' middle: farther points are strays
    double legRadius = 90.0;     // mm around a leg's first axis: the points of the second fit
    int minLegPoints = 20;
    double stillDistance = 40.0; // mm between frames
    double smoothing = 0.35;     // weight of a planted foot's new position
    int maxMissing = 15;         // frames
    double maxFootSpeed = 5000.0; // mm/s: a swinging foot's top speed
    double oneLegShare = 0.8;     // of the band points within legRadius of one axis: one leg
    double maxFootAcceleration = 100000.0; // mm/s²: how fast a planted foot gets going
    double minFeetDistance = 120.0; // mm: a hidden leg found again nearer the other foot is that leg's points
    int edgeRows = 2;               // image rows: points this close to the image's lowest row lie on its edge
};

// The feet and legs of one person in one frame.
struct FeetResult
{
    bool found = false;
    cv::Point3f feet[2];
    std::list<cv::Point3f> legs[2];
};

// What is remembered of one person from frame to frame.
struct FeetTrack
{
    bool valid = false;
    cv::Point3f feet[2];
    int missing[2] = {0, 0};
    double unseenSeconds[2] = {0, 0}; // since each leg was last seen
    // Stood still when last seen: less than stillDistance from its foot one
    // or two frames before (over two frames, the wavering of a half-hidden
    // leg's foot cancels out).
    bool planted[2] = {false, false};
    bool hasEarlier[2] = {false, false};
    // A leg cut off by the image's edge that had no foot to keep: its place
    // holds the other foot, which is no foot of its own.
    bool unknown[2] = {false, false};
    // A leg cut off by the image's edge with points enough of its own: where
    // its band lay on the floor. The foot it keeps is where the leg was, not
    // where it is; the next split starts from here.
    bool partlySeen[2] = {false, false};
    cv::Vec2d partCentre[2];
    cv::Point3f earlier[2]; // each foot the frame before its last one
};

// plane: a, b, c, d of a x + b y + c z + d = 0, of any scale and sign; the
// side of the floor on which the person stands is taken as up. seconds: the
// time since the track's last frame (0 when unknown). rows: the image row of
// each point, in the order of the points (empty when unknown), and
// lowestRow the image's lowest row (negative when unknown).
FeetResult findFeet(const std::vector<cv::Point3f>& points, const std::vector<double>& plane,
                    const FeetSettings& settings, FeetTrack& track, double seconds = 0,
                    const std::vector<int>& rows = {}, int lowestRow = -1);
