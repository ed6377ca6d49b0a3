#pragma once

// The upper-body skeleton that the head-shoulder analysis builds for each
// person, and its text forms.

#include "CalibrationParameter.h"
#include "Geometry.h"
#include "LabelReader.h"

#include <ostream>
#include <string>
#include <vector>

namespace skeleton {

// One joint.
struct Position
{
    int col = -1;
    int line = -1;
    Geometry::Pos3D pos3d; // z is the depth
    // Visibility written by the head-shoulder analysis: 0 or 1 from a depth
    // comparison, 2 off the person, 3 unset or outside the image. Not part
    // of the text form.
    int jointState = 0;

    // "\npos2d:" "\ncol: " col " line: " line "\npos3d:" and the point.
    void save(std::ostream& out) const;
    bool load(LabelReader& in);
};

// The body plane a x + b y + c z + d = 0 in camera millimetres. Kept as four
// plain numbers so that this widely included record needs no geometry-kernel
// header; the plane fit converts to and from the kernel's plane.
struct BodyPlane
{
    double a = 0;
    double b = 0;
    double c = 0;
    double d = 0;
};

struct Skeleton
{
    Position head;
    Position leftShoulder;
    Position rightShoulder;
    Position moreJoints[10]; // room for further joints; nothing uses them yet
    BodyPlane bodyPlane;
    Position bodyPlanePoint;
    bool frontFacing = false;
    bool sideView = false;
    bool headTurnLeft = false;
    bool headTurnRight = false;

    void setFrontFacing();
    void setBackFacing();
    void setSideView();
    void setHeadTurnLeft();
    void setHeadTurnRight();
    void setHeadMiddle();
    // In a side view with the head turned one way, the visible shoulder takes
    // p and the other is reset; otherwise a message is printed and nothing
    // changes.
    void setSideViewShoulderPosition(const Position& p);

    // Head, shoulders and the four flags (0 or 1; read as true only for 1).
    void save(std::ostream& out) const;
    bool load(LabelReader& in);
};

struct SkeletonObj
{
    Skeleton skeleton;
    std::string frameNumber;
    int objId = 0;

    void save(std::ostream& out) const;
    bool load(LabelReader& in);
};

// Distance of the 3-D points strictly below `threshold`.
bool isEqualPosition(float threshold, const Position& a, const Position& b);
// isEqualPosition, or else the 2-D distance within the threshold turned into
// pixels at a's depth. A depth below 1 mm gives no pixel radius: false then.
bool isEqualPosition2dOr3d(const CalibrationParameter& cal, float threshold, const Position& a, const Position& b);

// Writes "numberOfSkeleton:" and each skeleton to dir/name; false (with the
// reason in `error`) when the file cannot be written.
bool saveSkeletons(const std::string& dir, const std::string& name, const std::vector<Skeleton>& skeletons,
                   std::string& error);
// Reads a skeleton list file; an empty or missing file gives an empty list
// and success. A damaged file is refused: false, `error` names the file, and
// the list is left empty.
bool loadSkeletons(const std::string& dir, const std::string& name, std::vector<Skeleton>& skeletons,
                   std::string& error);

} // namespace skeleton
