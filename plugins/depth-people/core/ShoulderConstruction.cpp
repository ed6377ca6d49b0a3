/*
 * Places the neck point and both shoulders of one labelled object, starting from a head already
 * found. A body plane is fitted to the object's depth samples below the head and kept in the
 * skeleton, where the later steps read it back. The large view then guesses two shoulders on that
 * plane and searches for each around its guess; if either search fails, a side view with one
 * searched shoulder competes on score. Joint states are set last, on the skeleton that was kept.
 * Camera points are in millimetres with z growing away from the camera, and a pixel counts only if
 * the label map holds the object's identifier there.
 */
#include "ShoulderConstruction.h"

#include "CgalTypes.h"
#include "DepthSegmentation.h"
#include "HeadFeaturePos.h"
#include "bvRange.h"

#include <CGAL/Diagonalize_traits.h>
#include <CGAL/intersections.h>
#include <CGAL/linear_least_squares_fitting_3.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace shoulders {

namespace {

// Search rectangles are clamped to a 640 by 480 image whatever the size of the maps, so the
// scoring still asks the label map whether it contains a pixel.
const int kFrameLastCol = 639;
const int kFrameLastLine = 479;

Point_3 toPoint(const Geometry::Pos3D& p) { return Point_3(p.x, p.y, p.z); }

Geometry::Pos3D toPos3D(const Point_3& p)
{
    return Geometry::Pos3D(static_cast<float>(p.x()), static_cast<float>(p.y()), static_cast<float>(p.z()));
}

// Joint at (col, line) with the camera point of that pixel at depth z.
void setJoint(const CalibrationParameter& calibration, int col, int line, int z, skeleton::Position& out)
{
    // The reset matters because findShoulder passes the same candidate for pixel after pixel;
    // without it, fields of an earlier one would stay.
    out = skeleton::Position();
    out.col = col;
    out.line = line;
    backProject(calibration, col, line, z, out.pos3d);
}

// Joint at a camera point, with its pixel.
void setJoint(const CalibrationParameter& calibration, const Point_3& p, skeleton::Position& out)
{
    // Nothing is reset here, unlike the pixel overload. A depth that truncates to 0 gives the
    // pixel (-1, -1), which setSingleJointState later turns into state 3.
    out.pos3d = toPos3D(p);
    project(calibration, p.x(), p.y(), p.z(), out.col, out.line);
}

// Unit direction in the plane toward the body for the neck: the projected
// head-to-body direction, or, when the body's point projects onto the head's,
// the image's downward direction (or the viewing direction) within the plane.
Vector_3 bodyDirection(const Plane_3& plane, const Vector_3& g)
{
    if (g.squared_length() > 0)
        return g / std::sqrt(g.squared_length());
    // Subtracting the part along the normal leaves the axis's share within the plane. With the
    // normal (0, 1, 0) nothing is left of the y axis, so the z axis is taken. A normal cannot be
    // parallel to both, so a real plane returns inside the loop.
    const Vector_3 n = plane.orthogonal_vector();
    for (const Vector_3& axis : {Vector_3(0, 1, 0), Vector_3(0, 0, 1)}) {
        const Vector_3 inPlane = axis - (axis * n) / n.squared_length() * n;
        if (inPlane.squared_length() > 1e-12)
            return inPlane / std::sqrt(inPlane.squared_length());
    }
    return Vector_3(0, 1, 0);
}

} // namespace

Plane_3 toPlane(const skeleton::BodyPlane& p) { return Plane_3(p.a, p.b, p.c, p.d); }

skeleton::BodyPlane toBodyPlane(const Plane_3& p)
{
    skeleton::BodyPlane out;
    out.a = p.a();
    out.b = p.b();
    out.c = p.c();
    out.d = p.d();
    return out;
}

// Integer pinhole arithmetic. The product comes before the division, otherwise every column within
// one focal length of the centre would give 0. With z = 2000, three columns off centre and a focal
// length of 525, x is 6000 / 525 = 11. A focal length that truncates to 0 yields 0 instead of
// dividing by it.
void backProject(const CalibrationParameter& calibration, int col, int line, int z, Geometry::Pos3D& out)
{
    const int ix = int(calibration.cx), iy = int(calibration.cy);
    const int ifx = int(calibration.fx), ify = int(calibration.fy);
    out.z = float(z);
    out.x = ifx ? float(z * (col - ix) / ifx) : 0.f;
    out.y = ify ? float(z * (line - iy) / ify) : 0.f;
}

// The coordinates are truncated before the division, so a round trip through backProject can lose
// a pixel: x = 11 at z = 2000 gives 525 * 11 / 2000 = 2 columns where 3 went in. Only a depth
// truncating to 0 is refused; a negative one is still projected.
bool project(const CalibrationParameter& calibration, double x, double y, double z, int& col, int& line)
{
    const int ix = int(x), iy = int(y), iz = int(z);
    if (iz == 0) {
        col = -1;
        line = -1;
        return false;
    }
    col = int(calibration.cx) + int(calibration.fx) * ix / iz;
    line = int(calibration.cy) + int(calibration.fy) * iy / iz;
    return true;
}

// Entry -------------------------------------------------------------------------

void constructShoulders(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                        const TOMatrix<int>& labelMap, DepthObj& obj, const Line_2& axis,
                        const skeleton::SkeletonModel& model, const skeleton::Position& head,
                        HeadClassifier::HeadType& type, skeleton::Skeleton& skel)
{
    // The head is stored even when no plane is found; in that case the type, the shoulders and
    // their states stay as the caller passed them.
    skel.head = head;
    Plane_3 plane;
    if (!findBodyPlane(calibration, depthMap, labelMap, obj, axis, model.bodySamplingPosTemplate, skel.head, plane))
        return;
    skel.bodyPlane = toBodyPlane(plane);

    // Each attempt works on its own copy, so joints written by the one that loses never reach the
    // result. Both copies already hold the head and the body plane, which the two constructions
    // need.
    skeleton::Skeleton large = skel, side = skel;
    float scoreLarge = 0, scoreSide = 0;
    if (constructLargeViewSkeleton(calibration, depthMap, labelMap, obj, axis, model, scoreLarge, large)) {
        type = HeadClassifier::LargeView;
        skel = large;
    } else {
        // Reached when at least one shoulder search of the large view failed, yet scoreLarge still
        // holds the mean of both sides. With 0.9 and 0 it is 0.45, which the side view has to
        // exceed; a tie, 0 against 0 included, keeps the large view with the computed position for
        // the side that failed.
        constructSideViewSkeleton(calibration, depthMap, labelMap, obj, axis, model, scoreSide, side);
        if (scoreSide > scoreLarge) {
            type = HeadClassifier::SideView;
            skel = side;
        } else {
            type = HeadClassifier::LargeView;
            skel = large;
        }
    }
    setJointState(depthMap, labelMap, obj.curObjId, skel);
}

// Body plane ----------------------------------------------------------------------

bool findBodyPlane(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                   const TOMatrix<int>& labelMap, const DepthObj& obj, const Line_2& /*axis*/,
                   const std::list<Pos>& bodyTemplate, const skeleton::Position& head, Plane_3& plane)
{
    // Fewer than three samples on the object cannot fix a plane; the caller's plane is then left
    // untouched.
    std::list<Pos> positions;
    computeBodySamplingPos(calibration, obj, head, bodyTemplate, positions);
    std::vector<Point_3> points;
    getSamples(calibration, depthMap, obj.curObjId, labelMap, positions, points);
    if (points.size() <= 2)
        return false;
    getBodyPlane(points, plane);
    return true;
}

void computeBodySamplingPos(const CalibrationParameter& calibration, const DepthObj& obj,
                            const skeleton::Position& head, const std::list<Pos>& bodyTemplate,
                            std::list<Pos>& positions)
{
    // The head pixel is the pivot for the template: the rotation comes from the line between the
    // object's mean pixel and the head, the scale from their camera points.
    const Pos headPos(head.col, head.line);
    Rotation r;
    HeadFeatures::computeRotation(calibration, Pos(int(obj.meanX), int(obj.meanY)), headPos, r);
    float scale = 0;
    computeScale(calibration, obj.pos3D, head.pos3d, scale);
    HeadFeatures::combineScaleRotation(scale, r);
    positions = bodyTemplate;
    HeadFeatures::transform(headPos, r, positions);
    // Only neighbouring equal entries are dropped, as happens when a small scale puts successive
    // template points on one pixel. Equal pixels further apart in the list stay and weigh more in
    // the fit.
    positions.unique();
}

void computeScale(const CalibrationParameter& calibration, const Geometry::Pos3D& objectPos,
                  const Geometry::Pos3D& headPos, float& scale)
{
    const int headDepth = int(headPos.z);
    if (headDepth == 0) {
        scale = 0;
        return;
    }
    // Pixels per millimetre at the head's depth, cut to three decimals: fy = 525 at 2000 mm gives
    // 262.5, then 262, then 0.262.
    const float s0 = float(int(calibration.fy * 1000.0f / float(headDepth))) / 1000.0f;
    const float d = Geometry::distance(objectPos, headPos);
    if (d == 0) {
        scale = s0;
        return;
    }
    const float k = float(int(objectPos.z - headPos.z));
    // Shrinks the scale by the share of the head-to-object distance that lies across the viewing
    // direction. For d = 500 and k = 300 the share is 400 / 500 = 0.8. The max keeps rounding from
    // putting a negative number under the root when the two points lie almost along the viewing
    // direction.
    scale = std::sqrt(std::max(d * d - k * k, 0.0f)) / d * s0;
}

// Points are appended without clearing the vector. The containment test has to come before the
// label is read, and the depth is read at the same position without a test of its own, so both
// maps must have the same size.
void getSamples(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap, int label,
                const TOMatrix<int>& labelMap, const std::list<Pos>& positions, std::vector<Point_3>& points)
{
    for (const Pos& p : positions) {
        if (!labelMap.contains(p.x, p.y) || labelMap.get(p.x, p.y) != label)
            continue;
        Geometry::Pos3D q;
        backProject(calibration, p.x, p.y, depthMap.get(p.x, p.y), q);
        points.push_back(toPoint(q));
    }
}

void fitPlane(const std::vector<Point_3>& points, Plane_3& plane)
{
    // The centroid is only an output the call asks for. Dimension_tag<0> makes CGAL treat the
    // input as bare points.
    Point_3 centroid;
    CGAL::linear_least_squares_fitting_3(points.begin(), points.end(), plane, centroid, CGAL::Dimension_tag<0>(),
                                         CgalKernel(), CGAL::Diagonalize_traits<double, 3>());
}

// Advances x and maps it to 0..n-1 with equal chances. For n = 10, scaling is 214748364 and past
// is 2147483640, so the six highest values of r are drawn again rather than favouring an index. x
// must start between 1 and 2147483646, since 0 would stay 0, and n must be positive. The product
// needs 64 bits.
int drawIndex(long long& x, int n)
{
    const long long scaling = 2147483645LL / n;
    const long long past = n * scaling;
    long long r = 0;
    do {
        x = 16807 * x % 2147483647;
        r = x - 1;
    } while (r >= past);
    return int(r / scaling);
}

// Starts from the fit to all points, then lets three random subsets compete, which helps when
// outliers such as an arm pull the full fit away. Every candidate is judged on the whole point
// set, and a later one must be strictly better to win. Needs at least one point, as drawIndex
// divides by n; findBodyPlane passes three or more.
void getBodyPlane(const std::vector<Point_3>& points, Plane_3& plane)
{
    const int n = int(points.size());
    fitPlane(points, plane);
    float best = 0;
    computePlaneQuality(points, plane, best);

    // A quarter of the points but never under three: 40 points give 10, 11 points give 3. Indices
    // may repeat within a subset.
    const int k = std::max(3, n / 4);
    // The fixed start value makes the draws, and so the plane, the same on every run with the same
    // points.
    long long x = 1;
    for (int round = 0; round < 3; ++round) {
        std::vector<Point_3> subset;
        subset.reserve(std::size_t(k));
        for (int i = 0; i < k; ++i) {
            const int index = drawIndex(x, n);
            if (index >= n)
                throw std::runtime_error(" getBodyPlane error, out of bound in sampledValues");
            if (int(subset.size()) >= k)
                throw std::runtime_error(" getBodyPlane error, out of bound in selectedPoints");
            subset.push_back(points[std::size_t(index)]);
        }
        Plane_3 candidate;
        fitPlane(subset, candidate);
        float q = 0;
        computePlaneQuality(points, candidate, q);
        if (q > best) {
            best = q;
            plane = candidate;
        }
    }
    adjustPlane(points, plane);
}

// The share of points less than 10 mm from the plane: 6 of 8 give 0.75, and an empty set gives 0.
// The comparison is made on squared distances, hence the 100.
void computePlaneQuality(const std::vector<Point_3>& points, const Plane_3& plane, float& quality)
{
    int inliers = 0;
    for (const Point_3& p : points)
        inliers += int(CGAL::squared_distance(p, plane)) < 100;
    quality = points.empty() ? 0.f : float(inliers) / float(points.size());
}

void adjustPlane(const std::vector<Point_3>& points, Plane_3& plane)
{
    std::vector<Point_3> inliers;
    // On truncated values, at most 99 is the same test as under 100 in computePlaneQuality, so the
    // refit uses exactly the points that were counted there.
    for (const Point_3& p : points)
        if (int(CGAL::squared_distance(p, plane)) <= 99)
            inliers.push_back(p);
    // With fewer than three inliers the plane stays as it was chosen.
    if (inliers.size() >= 3)
        fitPlane(inliers, plane);
}

// Large view -------------------------------------------------------------------------

bool constructLargeViewSkeleton(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                                const TOMatrix<int>& labelMap, const DepthObj& obj, const Line_2& /*axis*/,
                                const skeleton::SkeletonModel& model, float& score, skeleton::Skeleton& skel)
{
    // The order is fixed: the refinement centres its search on the positions computed here and
    // falls back on them.
    findShoulderPos(calibration, depthMap, labelMap, obj, model, skel);
    return refineShoulderPos(calibration, depthMap, labelMap, obj, model, score, skel);
}

void findShoulderPos(const CalibrationParameter& calibration, const TOMatrix<int>& /*depthMap*/,
                     const TOMatrix<int>& /*labelMap*/, const DepthObj& obj, const skeleton::SkeletonModel& model,
                     skeleton::Skeleton& skel)
{
    const Plane_3 plane = toPlane(skel.bodyPlane);
    const Point_3 hp = plane.projection(toPoint(skel.head.pos3d));
    setDirection(hp, skel);

    // The direction from the head's foot on the plane to the body's foot; the neck is placed along
    // it.
    const Vector_3 g = plane.projection(toPoint(obj.pos3D)) - hp;
    const float ex = skel.head.pos3d.x - float(hp.x()), ey = skel.head.pos3d.y - float(hp.y()),
                ez = skel.head.pos3d.z - float(hp.z());
    const float e = ex * ex + ey * ey + ez * ez;
    const float squaredNeck = float(model.squaredProjectedHeadNeckDist);
    // Pythagoras with the head-to-neck distance as hypotenuse and the head's distance from the
    // plane as one leg. For a squared distance of 40000 and e = 14400 the neck lies 160 mm from
    // the head's foot. The result is capped at 200, which is also used when the head is too far
    // from the plane for a triangle.
    const float neckDist = squaredNeck > e ? std::min(std::sqrt(squaredNeck - e), 200.0f) : 200.0f;

    const Vector_3 toBody = bodyDirection(plane, g) * double(neckDist);
    const Point_3 neck = plane.projection(hp + toBody);
    setJoint(calibration, neck, skel.bodyPlanePoint);

    // The shoulder line: where the plane through the neck across the body
    // meets the body plane.
    const Plane_3 across(neck, toBody);
    // Already parallel to the line sought, since that line is perpendicular to both normals. It
    // serves when the intersection yields no line.
    Vector_3 direction = CGAL::cross_product(plane.orthogonal_vector(), toBody);
    const auto meet = CGAL::intersection(across, plane);
    if (meet) {
        if (const Line_3* line = boost::get<Line_3>(&*meet))
            direction = line->to_vector();
    }
    Vector_3 v(0, 0, 0);
    // Scaled to half the shoulder width in millimetres. A zero direction leaves v at zero, which
    // puts both shoulders on the neck.
    if (direction.squared_length() > 0)
        v = direction * (double(model.halfShoulderShoulderDist) / std::sqrt(direction.squared_length()));
    // Turns v toward growing columns, so the first shoulder passed below lies on the image's
    // right: the left one for a person facing the camera, the right one otherwise. This relies on
    // setDirection having run above.
    if (v.x() < 0)
        v = -v;
    if (skel.frontFacing)
        constructShoulderPos(calibration, neck, v, skel.leftShoulder, skel.rightShoulder);
    else
        constructShoulderPos(calibration, neck, v, skel.rightShoulder, skel.leftShoulder);
}

void setDirection(const Point_3& projectedHead, skeleton::Skeleton& skel)
{
    // A head nearer to the camera than its foot on the plane means front facing: head at 2000,
    // foot at 2080. Equal depths count as back facing.
    if (projectedHead.z() > skel.head.pos3d.z)
        skel.setFrontFacing();
    else
        skel.setBackFacing();
}

void constructShoulderPos(const CalibrationParameter& calibration, const Point_3& neck, const Vector_3& v,
                          skeleton::Position& first, skeleton::Position& second)
{
    // The same helper serves both sides; with v and -v the neck is the midpoint of the two
    // shoulders.
    constructLeftShoulder(calibration, neck, v, first);
    constructLeftShoulder(calibration, neck, -v, second);
}

void constructLeftShoulder(const CalibrationParameter& calibration, const Point_3& neck, const Vector_3& v,
                           skeleton::Position& out)
{
    setJoint(calibration, neck + v, out);
}

bool refineShoulderPos(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                       const TOMatrix<int>& labelMap, const DepthObj& obj, const skeleton::SkeletonModel& model,
                       float& score, skeleton::Skeleton& skel)
{
    const Plane_3 plane = toPlane(skel.bodyPlane);
    float left = 0, right = 0;
    // Both searches run before their results are combined. Joining the calls with && would skip
    // the right side after a failure on the left and distort the mean, which the caller also uses
    // when this returns false.
    const bool okLeft = refineSingleShoulderPos(calibration, depthMap, labelMap, obj, model, skel.head, plane, left,
                                                skel.leftShoulder);
    const bool okRight = refineSingleShoulderPos(calibration, depthMap, labelMap, obj, model, skel.head, plane,
                                                 right, skel.rightShoulder);
    score = (left + right) * 0.5f;
    return okLeft && okRight;
}

bool refineSingleShoulderPos(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                             const TOMatrix<int>& labelMap, const DepthObj& obj, const skeleton::SkeletonModel& model,
                             const skeleton::Position& head, const Plane_3& plane, float& score,
                             skeleton::Position& shoulder)
{
    Rect rect;
    constructRect(calibration, int(shoulder.pos3d.z), Pos(shoulder.col, shoulder.line), model.searchingRectLen3d,
                  rect);
    skeleton::Position best;
    findShoulder(calibration, depthMap, labelMap, obj, rect, head, model, plane, best, score);
    // findShoulder leaves `best` unset at score 0, so the shoulder is overwritten only after a hit
    // and otherwise keeps its computed position.
    if (score > 0) {
        shoulder = best;
        return true;
    }
    return false;
}

// Shoulder search ---------------------------------------------------------------------

void constructRect(const CalibrationParameter& calibration, int depth, Pos centre, int length, Rect& rect)
{
    // Half the pixel length of `length` millimetres at this depth: 300 mm with fy = 525 at 2000 mm
    // gives 78, so 39. A depth of 0 or less gives 0, and findShoulder, which excludes the bottom
    // bounds, then scans nothing. A centre outside the image can put the top above the bottom,
    // which is scanned as empty too.
    const int half = depth > 0 ? int(float(length) * calibration.fy / float(depth)) / 2 : 0;
    rect.xTop = std::max(centre.x - half, 0);
    rect.xBottom = std::min(centre.x + half, kFrameLastCol);
    rect.yTop = std::max(centre.y - half, 0);
    rect.yBottom = std::min(centre.y + half, kFrameLastLine);
}

void findShoulder(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                  const TOMatrix<int>& labelMap, const DepthObj& obj, const Rect& rect,
                  const skeleton::Position& head, const skeleton::SkeletonModel& model, const Plane_3& plane,
                  skeleton::Position& best, float& score)
{
    // Starting from 0 means that pixels scoring 0 or -1 never win, and `best` is written only
    // together with a positive score. On equal scores the lowest column wins, then the smallest
    // line.
    score = 0;
    skeleton::Position candidate;
    for (int col = rect.xTop; col < rect.xBottom; ++col)
        for (int line = rect.yTop; line < rect.yBottom; ++line) {
            float s = 0;
            computeSideShoulderScore(calibration, depthMap, labelMap, obj, plane, head, col, line, candidate, model,
                                     s);
            if (s > score) {
                score = s;
                best = candidate;
            }
        }
}

void computeSideShoulderScore(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                              const TOMatrix<int>& labelMap, const DepthObj& obj, const Plane_3& plane,
                              const skeleton::Position& head, int col, int line, skeleton::Position& candidate,
                              const skeleton::SkeletonModel& model, float& score)
{
    // The candidate is not filled for a pixel off the object; the score of -1 keeps findShoulder
    // from copying it.
    if (!labelMap.contains(col, line) || labelMap.get(col, line) != obj.curObjId) {
        score = -1;
        return;
    }
    setJoint(calibration, col, line, depthMap.get(col, line), candidate);
    float distScore = 0, planeScore = 0;
    computeHeadShoulderDistScore(head.pos3d, candidate.pos3d, model.headShoulderDist, model.distThreshold,
                                 distScore);
    computeShoulderBodyPlaneScore(candidate.pos3d, plane, planeScore);
    // A plane score of -1 vetoes the pixel however well its distance to the head fits. Otherwise
    // the two count equally: a pixel close to the plane but at a wrong distance still gets 0.5 *
    // (0 + 1) = 0.5.
    score = planeScore == -1 ? -1.0f : 0.5f * (distScore + planeScore);
}

void computeHeadShoulderDistScore(Geometry::Pos3D head, Geometry::Pos3D shoulder, int expected, int tolerance,
                                  float& score)
{
    const float d = Geometry::distance(head, shoulder);
    // Distances more than two and a half tolerances off score 0. With 250 expected and a tolerance
    // of 40, r is 100 and only 150 to 350 mm is graded.
    const int r = (5 * tolerance) / 2;
    if (d > float(expected + r) || d < float(expected - r))
        score = 0;
    else
        score = computeExponentialScore(float(expected), float(tolerance), d);
}

void computeShoulderBodyPlaneScore(Geometry::Pos3D point, const Plane_3& plane, float& score)
{
    const Point_3 p = toPoint(point);
    const double dist = std::sqrt(CGAL::squared_distance(p, plane));
    // Farther than 150 mm from the plane, the side decides: behind it, seen from the camera, the
    // point is ruled out with -1, while in front it gets 0 and can still win through its distance
    // to the head.
    if (dist > 150)
        score = p.z() > plane.projection(p).z() ? -1.0f : 0.0f;
    else
        score = 1;
}

// Side view ---------------------------------------------------------------------------

void constructSideViewSkeleton(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                               const TOMatrix<int>& labelMap, const DepthObj& obj, const Line_2& axis,
                               const skeleton::SkeletonModel& model, float& score, skeleton::Skeleton& skel)
{
    skel.setSideView();
    // Must come before constructSideShoulder, which picks the shoulder to fill by the head's turn.
    setLeftRight(axis, Pos(skel.head.col, skel.head.line), skel);
    constructSideShoulder(calibration, depthMap, labelMap, obj, axis, model, score, skel);
}

void setLeftRight(const Line_2& axis, Pos head, skeleton::Skeleton& skel)
{
    bool left = false;
    if (axis.a() != 0) {
        // Solves ax + by + c = 0 for x on the head's line. With a = 1, b = 0, c = -320 the axis is
        // at column 320, so a head at 300 is turned left. A head on the axis, or an axis with a =
        // 0, counts as right.
        const int x = int((-axis.b() * head.y - axis.c()) / axis.a());
        left = head.x < x;
    }
    if (left)
        skel.setHeadTurnLeft();
    else
        skel.setHeadTurnRight();
}

void constructSideShoulder(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                           const TOMatrix<int>& labelMap, const DepthObj& obj, const Line_2& /*axis*/,
                           const skeleton::SkeletonModel& model, float& score, skeleton::Skeleton& skel)
{
    Rect rect;
    constructSideViewSearchingRect(calibration, obj, model.searchingRectLen3d, skel.head.pos3d, rect);
    // Only this shoulder is searched; the other keeps what the skeleton held on entry.
    skeleton::Position& shoulder = skel.headTurnRight ? skel.leftShoulder : skel.rightShoulder;
    findSideShoulder(calibration, depthMap, labelMap, obj, rect, skel.head, model, toPlane(skel.bodyPlane), score,
                     shoulder);
}

void constructSideViewSearchingRect(const CalibrationParameter& calibration, const DepthObj& obj, int length,
                                    const Geometry::Pos3D& head, Rect& rect)
{
    const float c = Geometry::distance(obj.pos3D, head);
    Geometry::Pos3D q = head;
    if (c > 0) {
        // Moves 250 mm from the head toward the object's position: at a distance of 500, f is 0.5
        // and q is the midpoint. An object position closer than 250 mm is overshot.
        const float f = 250.0f / c;
        q = Geometry::Pos3D(head.x + f * (obj.pos3D.x - head.x), head.y + f * (obj.pos3D.y - head.y),
                            head.z + f * (obj.pos3D.z - head.z));
    }
    // The search is centred 200 mm nearer to the camera than q. Depths of 0 or less are refused
    // below, as they have no usable pixel.
    const int zq = int(q.z - 200.0f);
    Pos centre;
    if (zq <= 0 || !project(calibration, q.x, q.y, zq, centre.x, centre.y)) {
        rect = Rect(0, 0, 0, 0); // nothing to search; the default position takes the corner
        return;
    }
    constructRect(calibration, zq, centre, length, rect);
}

void findSideShoulder(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                      const TOMatrix<int>& labelMap, const DepthObj& obj, const Rect& rect,
                      const skeleton::Position& head, const skeleton::SkeletonModel& model, const Plane_3& plane,
                      float& score, skeleton::Position& shoulder)
{
    findShoulder(calibration, depthMap, labelMap, obj, rect, head, model, plane, shoulder, score);
    // The default position leaves the score at 0, so constructShoulders, which asks for a strictly
    // larger side score, then keeps the large view.
    if (score == 0)
        constructDefaultPos(calibration, rect, head, shoulder);
}

void constructDefaultPos(const CalibrationParameter& calibration, const Rect& rect, const skeleton::Position& head,
                         skeleton::Position& out)
{
    // The middle of the searched rectangle, placed 200 mm in front of the head rather than at a
    // measured depth.
    out.col = std::min((rect.xTop + rect.xBottom) / 2, kFrameLastCol);
    out.line = std::min((rect.yTop + rect.yBottom) / 2, kFrameLastLine);
    backProject(calibration, out.col, out.line, int(head.pos3d.z - 200.0f), out.pos3d);
}

// Joint states --------------------------------------------------------------------------

void setJointState(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, int label,
                   skeleton::Skeleton& skel)
{
    setSingleJointState(depthMap, labelMap, label, skel.leftShoulder);
    setSingleJointState(depthMap, labelMap, label, skel.rightShoulder);
}

void setSingleJointState(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, int label,
                         skeleton::Position& joint)
{
    // The tests run from worst to best: 3 for a joint outside the depth map, 2 for a pixel not on
    // the object, 1 when the surface measured there is more than 50 mm nearer than the joint, 0
    // otherwise. A joint at 2000 is state 1 over a depth of 1940 and 0 over 1950. Joints found by
    // findShoulder carry their own pixel's depth and so end at 0.
    if (joint.col == -1 || joint.line == -1 || !depthMap.contains(joint.col, joint.line))
        joint.jointState = 3;
    else if (!labelMap.contains(joint.col, joint.line) || labelMap.get(joint.col, joint.line) != label)
        joint.jointState = 2;
    else if (joint.pos3d.z - 50.0f > float(depthMap.get(joint.col, joint.line)))
        joint.jointState = 1;
    else
        joint.jointState = 0;
}

// Further helpers -----------------------------------------------------------------------

void constructSearchingRect(const CalibrationParameter& calibration, const DepthObj& obj, const Line_2& axis,
                            int length, const skeleton::Skeleton& skel, Rect& rect)
{
    const Point_2 c = axis.projection(Point_2(obj.meanX, obj.meanY));
    const Point_2 h = axis.projection(Point_2(skel.head.col, skel.head.line));
    const int headDepth = int(skel.head.pos3d.z);
    // 200 mm in pixels at the head's depth: fy = 525 at 2100 mm gives 50.
    const int w = headDepth != 0 ? int(200.0f * calibration.fy / float(headDepth)) : 0;
    const int len = int(std::sqrt(CGAL::squared_distance(c, h)));
    Pos centre(int(h.x()), int(h.y()));
    // Steps w pixels along the axis from the head's foot toward the object's; with len = 100 and w
    // = 50 that is halfway. When the two feet are less than a pixel apart the centre stays at the
    // head, which avoids a division by zero.
    if (len != 0)
        centre = Pos(int(h.x() + (c.x() - h.x()) / len * w), int(h.y() + (c.y() - h.y()) / len * w));
    constructRect(calibration, headDepth, centre, length, rect);
}

// Accepts only a head behind its foot on the plane, seen from the camera, and more than 50 but at
// most 300 mm away from it. A head in front of the plane, which setDirection calls front facing,
// is refused.
bool isGoodHeadBodyPlaneRelation(const skeleton::Position& head, const Plane_3& plane)
{
    const Point_3 p = toPoint(head.pos3d);
    const Point_3 proj = plane.projection(p);
    if (head.pos3d.z < proj.z())
        return false;
    const float d = Geometry::distance(head.pos3d, toPos3D(proj));
    if (d > 300)
        return false;
    return d > 50;
}

} // namespace shoulders
