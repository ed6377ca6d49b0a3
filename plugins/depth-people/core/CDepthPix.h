#pragma once

// Depth model of one pixel: up to twenty depth components, strongest first.
// A depth that matches a component is background when that component is the
// strongest, a new object that has stayed long enough, or one the pixel keeps
// flickering to; every other depth is foreground.

#include "DepthBgSubParams.h"

#include <array>
#include <ostream>

namespace DepthBgSub {

const int kMaxComps = 20;

// Labels written by classification.
enum PixelLabel { LabelForeground = 1, LabelBackground = 2 };
// The update codes, one per pixel of an update map: the detection fills the
// map (DetectUpdate), the background models' update reads it. Learn: the
// pixel's model learns the frame's depth; leave: the model stays as it is
// (every code but learn, integrate and reset does so); integrate: the model
// restarts from the frame's depth; reset: the model is emptied.
enum UpdateCode { CodeLearn = 0, CodeLeave = 1, CodeIntegrate = 2, CodeReset = 4 };

// One depth component (a plain record: zeroed where it is stored). A
// component's depth never moves once created, so its creation depth is `mu`
// itself, its tolerance is the model's sigma and its constant marker is 1:
// none of them is stored.
struct DepthBgComp
{
    // The pixel's update count when the component was last matched (or
    // created); see lastAccessedTime().
    int lastAccessedFrame;
    int nSamples;                   // updates that matched it
    int nConsecutiveAccessingTimes; // times the pixel left it for another component
    int startingFrame;              // the pixel's update count at creation
    float mu;                       // depth, millimetres; never moves

    // 0 when matched by the pixel's latest update, minus the number of
    // updates since. Kept as the frame of the last match, so that an update
    // touches only the components it matches instead of ageing all of them.
    int lastAccessedTime(int frameNo) const { return lastAccessedFrame - frameNo; }
};

// Why a matching component is background.
enum BgType { BgFirst = 0, BgStaticObject = 1, BgFlickering = 2 };

// The component functions over a pixel's components (`comps` holds
// kMaxComps entries).
int classify(int depth, const DepthBgComp* comps, int nComps, const DepthModelParams& params, int frameNo,
             int& idx);
bool checkComponent(const DepthBgComp& c, int depth, int tolerance);
bool isBackground(int i, const DepthBgComp* comps, int nComps, const ClassifyingParams& params, int frameNo,
                  BgType& type);
bool isNewStaticObject(const DepthBgComp& c, int T, int frameNo);
bool isTreeLeaves(const DepthBgComp& c, const ClassifyingParams& params, int frameNo);
int insertComponent(int depth, int maxComps, float sigma, int frameNo, int& nComps, DepthBgComp* comps);
void updateParam(DepthBgComp& c);
void updateLastAccessTime(int matchIdx, int nComps, DepthBgComp* comps, int frameNo);
// Moves component idx toward 0 past every component of strictly lower score
// (lastAccessedTime + nSamples + nConsecutiveAccessingTimes), except that a
// component of depth 0 ("no measurement") never takes the first place from
// one with a depth; returns its new index. `other`, when not -1, is another
// tracked index, kept on the same component.
int sort(int idx, DepthBgComp* comps, int& other);
int foundNewPosition(int idx, const DepthBgComp* comps);
void insertAtNewPosition(int newPos, int idx, DepthBgComp* comps);
void sortUpdatedComp(int& matchIdx, int& prevMatchIdx, DepthBgComp* comps);
// Keeps a tracked index on its component when the component at `from` moves
// toward 0 to `to` and those between move one place up.
inline void followMove(int& tracked, int from, int to)
{
    if (tracked == from)
        tracked = to;
    else if (tracked >= to && tracked < from)
        tracked += 1;
}
// After a learning step, moves the matched component and the previous match
// to their places, the lower index first; `sortOne(idx, other)` moves one
// component and returns its new index, keeping `other` on its component.
template <class SortOne>
inline void sortMatchedPair(int& matchIdx, int& prevMatchIdx, SortOne sortOne)
{
    if (matchIdx < prevMatchIdx) {
        matchIdx = sortOne(matchIdx, prevMatchIdx);
        prevMatchIdx = sortOne(prevMatchIdx, matchIdx);
    } else {
        if (prevMatchIdx != -1)
            prevMatchIdx = sortOne(prevMatchIdx, matchIdx);
        matchIdx = sortOne(matchIdx, prevMatchIdx);
    }
}
// Removes components unseen for longer than their match count plus the
// threshold; the tracked indices follow their components (-1 when removed).
void removeOldComponent(int forgetThreshold, int& nComps, DepthBgComp* comps, int& matchIdx, int& prevMatchIdx,
                        int frameNo);

class CDepthPix
{
public:
    int frameNo = 0;
    int nComps = 0;
    int lastDepth = 0;
    int matchIdx = -1;
    int prevMatchIdx = -1;
    std::array<DepthBgComp, kMaxComps> comps{};
    DepthModelParams params;

    CDepthPix();

    int getPixelType(int depth);
    void update();
    void reset();
    void integrate();
    float getBgDepth() const { return comps[0].mu; }
    bool isBgDepth(float sigma, int depth) const;
    void print() const;
    void printStream(std::ostream& out) const;
    void initBackground(int) {}
};

} // namespace DepthBgSub
