// Body plane and shoulders of rendered people (a fixed seed) against the
// generator's skeleton: standing facing the camera, with the back to it,
// turned by 45 degrees, in profile, and seated. The object is the person's
// measured pixels (a perfect segmentation) and the head the true head's
// pixel, so that only the skeleton construction is under test.

#include "AdultSkeletonModel.h"
#include "CgalTypes.h"
#include "DepthSegmentation.h"
#include "SceneFixture.h"
#include "ShoulderConstruction.h"
#include "WorldCoordinates.h"

#include <CGAL/linear_least_squares_fitting_2.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace shoulders;

namespace {

const char* kRoom = R"({
  "name": "skeleton", "start": "2014-03-12T10:00:00.000", "fps": 30, "duration": 5, "seed": 7,
  "sensor": { "hairDropout": 0 },
  "room": { "size": [6.0, 5.0, 2.8] },
  "cameras": [ { "name": "cam0", "position": [0.25, 0.25, 2.5], "lookAt": [2.6, 3.2, 0.5] } ],
  %1 })";

const int kLabel = 101;

Vec3 toVec(const Geometry::Pos3D& p) { return Vec3(p.x, p.y, p.z); }

// The person's measured pixels as the object, and the label map.
void personObject(const SceneFixture::Rendered& r, const CalibrationParameter& cal, DepthObj& obj,
                  TOMatrix<int>& labels)
{
    labels.init(r.depth.width, r.depth.height, 2);
    obj = DepthObj();
    obj.curObjId = kLabel;
    double sx = 0, sy = 0;
    for (int y = 0; y < r.depth.height; ++y)
        for (int x = 0; x < r.depth.width; ++x) {
            const int z = r.depth.get(x, y);
            if (r.frame.measured.at<unsigned char>(y, x) != 1 || z == 0)
                continue;
            labels.set(x, y, kLabel);
            obj.pixels.emplace_back(x, y, z);
            obj.totalDepth += z;
            sx += x;
            sy += y;
        }
    obj.count = int(obj.pixels.size());
    obj.meanX = float(sx / obj.count);
    obj.meanY = float(sy / obj.count);
    update3dPosCentroid(cal, obj);
}

// The body's axis in the image: least-squares line of the object's pixels.
Line_2 bodyAxis(const DepthObj& obj)
{
    std::vector<Point_2> points;
    for (const DepthPix& p : obj.pixels)
        points.emplace_back(p.x, p.y);
    Line_2 axis;
    CGAL::linear_least_squares_fitting_2(points.begin(), points.end(), axis, CGAL::Dimension_tag<0>());
    return axis;
}

double angleDegrees(const Vec3& a, const Vec3& b)
{
    return std::acos(std::min(1.0, std::fabs(a.normalized().dot(b.normalized())))) * 180.0 / M_PI;
}

struct Result
{
    PersonTruth truth;
    skeleton::Skeleton skel;
    HeadClassifier::HeadType type = HeadClassifier::SideView;
    double planeAngle = 0; // fitted normal against the true torso's, degrees
};

Result run(const char* furniture, const char* people, int frame)
{
    QString room(kRoom);
    room.replace("%1", QString("\"furniture\": ") + furniture + ", \"people\": %1");
    const QByteArray roomText = room.toUtf8();
    SceneFixture fixture(roomText.constData(), people);
    const SceneFixture::Rendered r = fixture.render(frame);
    const CalibrationParameter cal = fixture.calibration();
    Result out;
    EXPECT_EQ(r.truth.size(), 1u);
    if (r.truth.size() != 1)
        return out;
    out.truth = r.truth[0];

    DepthObj obj;
    TOMatrix<int> labels;
    personObject(r, cal, obj, labels);
    skeleton::Position head;
    head.col = int(std::lround(out.truth.headU));
    head.line = int(std::lround(out.truth.headV));
    segmentation::computeWorldCordinate(cal, r.depth, head.col, head.line, head.pos3d);
    EXPECT_GT(head.pos3d.z, 0);

    constructShoulders(cal, r.depth, labels, obj, bodyAxis(obj), adultSkeletonModel(), head, out.type, out.skel);

    const auto& j = out.truth.skeleton;
    const Vec3 hips = (j[PersonTruth::LeftHip].camera + j[PersonTruth::RightHip].camera) * 0.5;
    const Vec3 across = j[PersonTruth::LeftShoulder].camera - j[PersonTruth::RightShoulder].camera;
    const Vec3 normal = across.cross(j[PersonTruth::Neck].camera - hips);
    const skeleton::BodyPlane& p = out.skel.bodyPlane;
    out.planeAngle = angleDegrees(Vec3(p.a, p.b, p.c), normal);
    return out;
}

double distance(const skeleton::Position& s, const PersonTruth::Joint& j)
{
    return (toVec(s.pos3d) - j.camera).norm();
}

// Larger of the two shoulders' distances to their true joints, the detected
// pair matched to the true pair either way round.
double shoulderPairError(const Result& r)
{
    const auto& j = r.truth.skeleton;
    const PersonTruth::Joint &tl = j[PersonTruth::LeftShoulder], &tr = j[PersonTruth::RightShoulder];
    const skeleton::Position &l = r.skel.leftShoulder, &rs = r.skel.rightShoulder;
    return std::min(std::max(distance(l, tl), distance(rs, tr)), std::max(distance(l, tr), distance(rs, tl)));
}

} // namespace

// The generated body is front-back symmetric (the head centred over the
// torso): a person seen from the back renders as one seen from the front, so
// the facing rule (head in front of the body plane) has nothing to go by and
// the shoulders are matched to the true ones either way round; the sides
// must agree with the facing the construction chose.
//
// Tolerances: a shoulder found is a point of the body's visible surface, the
// truth the joint centre inside the shoulder (55 mm behind the surface), on a
// turned body the far shoulder's visible surface lies farther still; the
// plane is fitted to the visible front of a rounded torso (an ellipsoid
// 200 mm deep), which leans toward the camera when the body is turned.
TEST(SceneSkeleton, BodyPlaneAndBothShouldersOfAPersonSeenFromFrontOrBack)
{
    struct Case
    {
        const char* name;
        const char* furniture;
        const char* people;
        int frame;
        double planeDegrees; // fitted normal against the true torso's
        double shoulderMm;   // each shoulder against its true joint
    };
    const Case cases[] = {
        {"facing", "[]",
         R"([{ "id": 1, "height": 1.75, "enter": 0.0, "start": [3.0, 2.6], "heading": 220,
              "actions": [ { "do": "wait", "duration": 3 } ] }])",
         15, 15, 100},
        {"back", "[]",
         R"([{ "id": 1, "height": 1.75, "enter": 0.0, "start": [3.0, 2.6], "heading": 40,
              "actions": [ { "do": "wait", "duration": 3 } ] }])",
         15, 15, 100},
        {"turned 45 degrees to its left", "[]",
         R"([{ "id": 1, "height": 1.70, "enter": 0.0, "start": [2.6, 3.2], "heading": 277,
              "actions": [ { "do": "wait", "duration": 3 } ] }])",
         15, 25, 130},
        {"turned 45 degrees to its right", "[]",
         R"([{ "id": 1, "height": 1.70, "enter": 0.0, "start": [2.6, 3.2], "heading": 186,
              "actions": [ { "do": "wait", "duration": 3 } ] }])",
         15, 25, 130},
        {"sitting",
         R"([{ "name": "chair", "type": "chair", "centre": [2.4, 3.0], "yaw": 225, "colour": [90, 60, 40] }])",
         R"([{ "id": 1, "height": 1.75, "enter": 0.0, "start": [2.1, 2.7], "heading": 225,
              "actions": [ { "do": "sit", "chair": "chair", "duration": 1.2 }, { "do": "wait", "duration": 3 } ] }])",
         60, 15, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run(c.furniture, c.people, c.frame);
        EXPECT_EQ(r.type, HeadClassifier::LargeView);
        EXPECT_FALSE(r.skel.sideView);
        EXPECT_LT(r.planeAngle, c.planeDegrees);
        EXPECT_LT(shoulderPairError(r), c.shoulderMm);
        // Facing the camera the left shoulder is on the image's right.
        EXPECT_EQ(r.skel.leftShoulder.col > r.skel.rightShoulder.col, r.skel.frontFacing);
        EXPECT_EQ(r.skel.leftShoulder.jointState, 0);
        EXPECT_EQ(r.skel.rightShoulder.jointState, 0);
        // The neck point on the plane below the head.
        EXPECT_LT(distance(r.skel.bodyPlanePoint, r.truth.skeleton[PersonTruth::Neck]), 100);
    }
}

TEST(SceneSkeleton, PersonInProfileGetsTheShoulderOnTheVisibleSide)
{
    // The camera sees the person's left side: the side view with its one
    // shoulder searched, the left, found near the true left shoulder; the
    // other keeps its former (unset) value.
    const Result r = run("[]",
                         R"([{ "id": 1, "height": 1.75, "enter": 0.0, "start": [3.0, 2.6], "heading": 130,
                               "actions": [ { "do": "wait", "duration": 3 } ] }])",
                         15);
    EXPECT_EQ(r.type, HeadClassifier::SideView);
    EXPECT_TRUE(r.skel.sideView);
    EXPECT_FALSE(r.skel.frontFacing);
    EXPECT_TRUE(r.skel.headTurnRight);
    EXPECT_LT(distance(r.skel.leftShoulder, r.truth.skeleton[PersonTruth::LeftShoulder]), 100);
    EXPECT_EQ(r.skel.leftShoulder.jointState, 0);
    EXPECT_EQ(r.skel.rightShoulder.col, -1);
    EXPECT_EQ(r.skel.rightShoulder.jointState, 3);
}
