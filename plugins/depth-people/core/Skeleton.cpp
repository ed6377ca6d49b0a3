/*
 * Turns skeletons and the skeleton model into labelled text and back, and answers small questions
 * about views and joint positions. Loading runs from the file functions through the records down
 * to single joints, all sharing one LabelReader, so the order of the reads is the order of the
 * text. Each record is filled in a copy that is assigned only after its last field was read, so a
 * failed load leaves the target as it was. The view flags decide which shoulder a side view may
 * set.
 */
#include "Skeleton.h"
#include "SkeletonModel.h"

#include "bvRange.h"

#include <cmath>
#include <fstream>
#include <iostream>

namespace skeleton {

namespace {

void resetJoint(Position& p)
{
    p.col = -1;
    p.line = -1;
    p.pos3d = Geometry::Pos3D();
    p.jointState = 0;
}

// Any number other than 1 reads as false; a missing label or number leaves `flag` untouched.
bool readFlag(LabelReader& in, const char* label, bool& flag)
{
    int v = 0;
    if (!(in.label(label) && in.value(v)))
        return false;
    flag = v == 1;
    return true;
}

// Shortest text a skeleton can take: three joints and four flags.
const long long kMinSkeletonChars = 100;
// Shortest "col: 0 line: 0" item.
const long long kMinPosChars = 14;

} // namespace

void Position::save(std::ostream& out) const
{
    out << "\npos2d:" << "\ncol: " << col << " line: " << line << "\npos3d:";
    pos3d.save(out);
}

bool Position::load(LabelReader& in)
{
    // Starting from the present values lets jointState, which the text does not carry, survive a
    // load.
    Position p = *this;
    if (!(in.label("pos2d:") && in.label("col:") && in.value(p.col) && in.label("line:") && in.value(p.line) &&
          in.label("pos3d:") && p.pos3d.load(in)))
        return false;
    *this = p;
    return true;
}

void Skeleton::setFrontFacing()
{
    frontFacing = true;
    sideView = false;
}

void Skeleton::setBackFacing()
{
    frontFacing = false;
    sideView = false;
}

// Back facing also has frontFacing false, so sideView has to be tested to tell the two apart.
void Skeleton::setSideView()
{
    frontFacing = false;
    sideView = true;
}

void Skeleton::setHeadTurnLeft()
{
    headTurnLeft = true;
    headTurnRight = false;
}

void Skeleton::setHeadTurnRight()
{
    headTurnLeft = false;
    headTurnRight = true;
}

void Skeleton::setHeadMiddle()
{
    headTurnLeft = false;
    headTurnRight = false;
}

void Skeleton::setSideViewShoulderPosition(const Position& p)
{
    // Exactly one turn flag must be set, so setSideView and a left or right turn have to come
    // first; after setHeadMiddle this ends in the message below.
    if (headTurnLeft != headTurnRight && sideView) {
        if (headTurnRight) {
            rightShoulder = p;
            // The hidden shoulder may still hold a position from an earlier view; resetting puts
            // its pixel back to (-1, -1).
            resetJoint(leftShoulder);
        } else {
            leftShoulder = p;
            resetJoint(rightShoulder);
        }
        return;
    }
    std::cout << "\n wrong configuration for setSideViewShoulderPosition, headTurnLeft, headTurnRight, sideView: "
              << int(headTurnLeft) << ' ' << int(headTurnRight) << ' ' << int(sideView);
}

void Skeleton::save(std::ostream& out) const
{
    out << "\nhead:";
    head.save(out);
    out << "\n leftShoulder:";
    leftShoulder.save(out);
    out << "\n rightShoulder:";
    rightShoulder.save(out);
    out << "\n frontFacing: " << int(frontFacing) << "\n sideView: " << int(sideView)
        << "\n headTurnLeft: " << int(headTurnLeft) << "\n headTurnRight: " << int(headTurnRight);
}

bool Skeleton::load(LabelReader& in)
{
    // The body plane, its point and moreJoints are not in the text and keep their values through
    // this copy.
    Skeleton s = *this;
    if (!(in.label("head:") && s.head.load(in) && in.label("leftShoulder:") && s.leftShoulder.load(in) &&
          in.label("rightShoulder:") && s.rightShoulder.load(in) && readFlag(in, "frontFacing:", s.frontFacing) &&
          readFlag(in, "sideView:", s.sideView) && readFlag(in, "headTurnLeft:", s.headTurnLeft) &&
          readFlag(in, "headTurnRight:", s.headTurnRight)))
        return false;
    *this = s;
    return true;
}

void SkeletonObj::save(std::ostream& out) const
{
    out << "\n\n frameNumber: " << frameNumber << "\n objId: " << objId << "\n skeleton: ";
    skeleton.save(out);
}

bool SkeletonObj::load(LabelReader& in)
{
    SkeletonObj o = *this;
    if (!(in.label("frameNumber:") && in.word(o.frameNumber)))
        return false;
    // Printed before the rest is read, so a record that fails later still shows its frame.
    std::cout << "\n frameNumber: " << o.frameNumber << '\n';
    if (!(in.label("objId:") && in.value(o.objId) && in.label("skeleton:") && o.skeleton.load(in)))
        return false;
    *this = o;
    return true;
}

bool isEqualPosition(float threshold, const Position& a, const Position& b)
{
    return Geometry::distance(a.pos3d, b.pos3d) < threshold;
}

bool isEqualPosition2dOr3d(const CalibrationParameter& cal, float threshold, const Position& a, const Position& b)
{
    if (isEqualPosition(threshold, a, b))
        return true;
    // Only a's depth sets the radius, so swapping a and b can change the answer. A depth of 0.9
    // truncates to 0 and is refused before the division.
    const int depth = static_cast<int>(a.pos3d.z);
    if (depth < 1)
        return false;
    // A threshold of 100 mm with fy 500 at depth 2000 gives 25 pixels. The fraction of the
    // threshold is dropped first, and fy serves columns and lines alike.
    const int radius =
        static_cast<int>(static_cast<float>(static_cast<int>(threshold)) * cal.fy / static_cast<float>(depth));
    // Held in 64 bits so that the squares below do not overflow; the comparison includes the
    // radius itself, unlike the strict 3-D test.
    const long long dc = a.col - b.col, dl = a.line - b.line;
    return dc * dc + dl * dl <= static_cast<long long>(radius) * radius;
}

bool saveSkeletons(const std::string& dir, const std::string& name, const std::vector<Skeleton>& skeletons,
                   std::string& error)
{
    const std::string path = dir + "/" + name;
    std::cout << "\n saveSkeleton numberOfSkeleton: " << skeletons.size() << '\n';
    std::ofstream out(path, std::ios::trunc);
    if (out.is_open()) {
        out << "\n numberOfSkeleton: " << skeletons.size();
        for (const Skeleton& s : skeletons)
            s.save(out);
        // Buffered text may fail only when it reaches the file, so it is flushed before the stream
        // state is tested.
        out.flush();
    }
    if (!out.is_open() || !out) {
        error = path + ": cannot write the file";
        return false;
    }
    return true;
}

bool loadSkeletons(const std::string& dir, const std::string& name, std::vector<Skeleton>& skeletons,
                   std::string& error)
{
    // Cleared before anything can fail, so every error return leaves the caller an empty list.
    skeletons.clear();
    const std::string path = dir + "/" + name;
    std::cout << "\n loadSkeletons, fullName: " << path;
    std::ifstream file(path);
    if (isEmptyFile(file))
        return true;
    LabelReader in(file, path);
    int n = 0;
    if (!(in.label("numberOfSkeleton:") && in.count(n, "skeletons", kMinSkeletonChars))) {
        error = in.error();
        return false;
    }
    // Skeletons gather here and are swapped in after the last one, so a file damaged halfway
    // delivers none of them.
    std::vector<Skeleton> read;
    read.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        Skeleton s;
        if (!s.load(in)) {
            error = in.error();
            return false;
        }
        read.push_back(s);
    }
    skeletons.swap(read);
    return true;
}

bool loadListPos(LabelReader& in, const char* /*label*/, std::list<Pos>& out)
{
    out.clear();
    std::string own;
    int n = 0;
    // The list's own label is consumed but not compared. On failure `out` keeps the positions read
    // so far, so a caller that wants all or nothing passes a temporary, as SkeletonModel::load
    // does.
    if (!(in.word(own) && in.label("size:") && in.count(n, "positions", kMinPosChars)))
        return false;
    for (int i = 0; i < n; ++i) {
        Pos p;
        if (!(in.label("col:") && in.value(p.x) && in.label("line:") && in.value(p.y)))
            return false;
        out.push_back(p);
    }
    return true;
}

bool SkeletonModel::load(LabelReader& in)
{
    SkeletonModel m;
    if (!(in.label("shoulderShoulderDist:") && in.value(m.shoulderShoulderDist) && in.label("headShoulderDist:") &&
          in.value(m.headShoulderDist) && in.label("projectedHeadNeckDist:") && in.value(m.projectedHeadNeckDist) &&
          in.label("searchingRectLen3d:") && in.value(m.searchingRectLen3d) && in.label("distThreshold:") &&
          in.value(m.distThreshold)))
        return false;
    // Both derived values are computed here, not read, so they follow the distances in the file.
    // The half is an integer division: 351 gives 175.
    m.halfShoulderShoulderDist = m.shoulderShoulderDist / 2;
    m.squaredProjectedHeadNeckDist =
        static_cast<int>(static_cast<long long>(m.projectedHeadNeckDist) * m.projectedHeadNeckDist);
    if (!loadListPos(in, "bodySamplingPosTemplate:", m.bodySamplingPosTemplate))
        return false;
    *this = m;
    return true;
}

bool loadSkeletonModel(const std::string& path, SkeletonModel& model, std::string& error)
{
    LabelReader in(path);
    SkeletonModel m;
    if (!m.load(in)) {
        error = in.error();
        return false;
    }
    model = m;
    return true;
}

} // namespace skeleton
