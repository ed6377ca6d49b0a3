// Heads from the shape of bodies seen from above, on rendered people: two
// people side by side, touching, make one object with two summits and are
// split between them; one person standing with an arm held out or raised, seated or
// lying stays whole; a short person behind a tall one is split off. A split
// once made holds in the next frames while its pieces stay, without the
// summits; one person stays one. One body lying, whatever way it is seen,
// is never split between its head and its knees.

#include "BodySummits.h"
#include "DepthSegmentation.h"
#include "HeadResegmentation.h"
#include "Resegmentation.h"
#include "SceneFixture.h"

#include <gtest/gtest.h>
#include <opencv2/ml.hpp>

#include <QString>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

const char* kRoom = R"({
  "name": "summits", "start": "2014-03-12T10:00:00.000", "fps": 30, "duration": 5, "seed": 11,
  "sensor": { "hairDropout": 0 },
  "room": { "size": [6.0, 5.0, 2.8] },
  "cameras": [ { "name": "cam0", "position": [0.25, 0.25, 2.5], "lookAt": [2.6, 3.2, 0.5] } ],
  %1 })";

struct Seen
{
    CalibrationParameter cal;
    std::vector<double> floor;
    std::vector<PersonTruth> truth;
    DepthObj obj;                  // every person's measured pixels as one object
    std::map<long, int> personAt;  // pixel (y * width + x) to person index
    TOMatrix<int> depth;
    int width = 0;
};

// An arm held straight out sideways from the right shoulder, 650 mm long and
// 90 mm thick, painted into the depth image nearer than what lies behind.
void paintArm(const CalibrationParameter& cal, const PersonTruth& t, SceneFixture::Rendered& r, cv::Mat& arm)
{
    const Vec3 shoulder = t.skeleton[PersonTruth::RightShoulder].camera;
    const Vec3 out = (shoulder - t.skeleton[PersonTruth::LeftShoulder].camera).normalized();
    const Vec3 side = out.cross(Vec3(0, 0, 1)).normalized(), third = out.cross(side).normalized();
    arm = cv::Mat::zeros(r.depth.height, r.depth.width, CV_8UC1);
    for (double s = 0; s <= 650; s += 4)
        for (double a = 0; a < 2 * M_PI; a += 0.1) {
            const Vec3 p = shoulder + out * s + side * (45 * std::cos(a)) + third * (45 * std::sin(a));
            const int u = int(std::lround(cal.fx * p.x / p.z + cal.cx)), v = int(std::lround(cal.fy * p.y / p.z + cal.cy));
            if (u < 0 || v < 0 || u >= r.depth.width || v >= r.depth.height)
                continue;
            const int z = int(std::lround(p.z)), was = r.depth.get(u, v);
            if (was == 0 || z < was) {
                r.depth.set(u, v, z);
                arm.at<unsigned char>(v, u) = 1;
            }
        }
}

Seen render(const char* furniture, const char* people, int frame, bool armOut = false)
{
    QString room(kRoom);
    room.replace("%1", QString("\"furniture\": ") + furniture + ", \"people\": %1");
    const QByteArray roomText = room.toUtf8();
    SceneFixture fixture(roomText.constData(), people);
    SceneFixture::Rendered r = fixture.render(frame);
    Seen out;
    out.cal = fixture.calibration();
    out.floor = fixture.floorPlane();
    out.truth = r.truth;
    out.width = r.depth.width;
    out.depth = r.depth;
    cv::Mat arm;
    if (armOut && !r.truth.empty())
        paintArm(out.cal, r.truth[0], r, arm);
    DepthObj& obj = out.obj;
    obj.curObjId = 101;
    double sx = 0, sy = 0;
    for (int y = 0; y < r.depth.height; ++y)
        for (int x = 0; x < r.depth.width; ++x) {
            const int z = r.depth.get(x, y);
            int person = int(r.frame.measured.at<unsigned char>(y, x)) - 1;
            if (!arm.empty() && arm.at<unsigned char>(y, x))
                person = 0;
            if (person < 0 || z == 0)
                continue;
            out.personAt[long(y) * r.depth.width + x] = person;
            obj.pixels.emplace_back(x, y, z);
            obj.totalDepth += z;
            sx += x;
            sy += y;
            if (obj.bbox.xTop < 0)
                obj.bbox = Rect(x, y, x, y);
            obj.bbox = Rect(std::min(obj.bbox.xTop, x), std::min(obj.bbox.yTop, y), std::max(obj.bbox.xBottom, x),
                            std::max(obj.bbox.yBottom, y));
        }
    obj.count = int(obj.pixels.size());
    if (obj.count > 0) {
        obj.meanX = float(sx / obj.count);
        obj.meanY = float(sy / obj.count);
        segmentation::update3dPosCentroid(out.cal, obj);
    }
    return out;
}

// A head at the image point (u, v) and the camera point `camera`.
HeadCenter headAt(double u, double v, const Vec3& camera)
{
    HeadCenter h;
    h.pos = Pos(int(std::lround(u)), int(std::lround(v)));
    h.pos3D.x = float(camera.x);
    h.pos3D.y = float(camera.y);
    h.pos3D.z = float(camera.z);
    h.score = 1;
    return h;
}

HeadCenter trueHead(const PersonTruth& t)
{
    return headAt(t.headU, t.headV, t.headCamera);
}

// A joint of the skeleton given as a head.
HeadCenter jointAsHead(const PersonTruth& t, PersonTruth::JointName joint)
{
    const PersonTruth::Joint& j = t.skeleton[joint];
    return headAt(j.u, j.v, j.camera);
}

// The person most of the piece's pixels belong to, and their share.
std::pair<int, double> mainPerson(const Seen& s, const DepthObj& piece)
{
    std::map<int, int> counts;
    for (const DepthPix& p : piece.pixels)
        ++counts[s.personAt.at(long(p.y) * s.width + p.x)];
    std::pair<int, int> best(-1, 0);
    for (const auto& c : counts)
        if (c.second > best.second)
            best = c;
    return {best.first, piece.pixels.empty() ? 0.0 : double(best.second) / double(piece.pixels.size())};
}

// The person each piece mostly belongs to; each piece must be more than two
// thirds one person's.
std::vector<int> mainPeople(const Seen& s, const std::list<DepthObj>& pieces)
{
    std::vector<int> people;
    for (const DepthObj& piece : pieces) {
        const std::pair<int, double> m = mainPerson(s, piece);
        EXPECT_GT(m.second, 2.0 / 3.0);
        people.push_back(m.first);
    }
    return people;
}

const char* kSideBySide = R"([{ "id": 1, "height": 1.78, "enter": 0.0, "start": [2.45, 3.30], "heading": 230,
                                "actions": [ { "do": "wait", "duration": 3 } ] },
                              { "id": 2, "height": 1.62, "enter": 0.0, "start": [2.78, 3.04], "heading": 230,
                                "actions": [ { "do": "wait", "duration": 3 } ] }])";

const char* kStanding = R"([{ "id": 1, "height": 1.75, "enter": 0.0, "start": [2.6, 3.2], "heading": 230,
                              "actions": [ { "do": "wait", "duration": 3 } ] }])";

} // namespace

TEST(BodySummits, TwoPeopleSideBySideShowTwoSummitsAndComeApart)
{
    // Touching at the shoulders, facing the camera, of different heights.
    const Seen s = render("[]", kSideBySide, 15);
    ASSERT_EQ(s.truth.size(), 2u);
    ASSERT_GE(headResegmentation::floorExtent(s.obj), headResegmentation::kMinWidth);

    std::vector<bodySummits::Summit> summits;
    bodySummits::findSummits(s.cal, s.floor, s.obj, summits);
    ASSERT_EQ(summits.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        // Highest first: the taller person's head, then the other's.
        const PersonTruth& t = s.truth[k];
        EXPECT_LT(std::hypot(summits[k].pos3D.x - t.headCamera.x, summits[k].pos3D.z - t.headCamera.z), 150) << k;
        EXPECT_NEAR(summits[k].height, t.height3D, 60) << k;
    }

    // Split between the summits with no head accepted, or with one of them.
    const std::vector<std::vector<HeadCenter>> known{{}, {trueHead(s.truth[0])}, {trueHead(s.truth[1])}};
    for (const std::vector<HeadCenter>& start : known) {
        SCOPED_TRACE(start.size());
        std::vector<HeadCenter> heads = start;
        std::list<DepthObj> pieces;
        ASSERT_TRUE(headResegmentation::splitBySummits(s.cal, s.floor, s.obj, heads, pieces));
        EXPECT_EQ(heads.size(), 2u);
        ASSERT_EQ(pieces.size(), 2u);
        // Each piece is mostly one person's: the split gives every pixel to
        // the nearer head, so arms and legs between the two bodies may go to
        // the other one.
        const std::vector<int> people = mainPeople(s, pieces);
        for (const DepthObj& piece : pieces)
            EXPECT_FALSE(piece.border.empty());
        EXPECT_NE(people[0], people[1]);
    }
}

TEST(BodySummits, ShorterPersonBehindATallerOneIsSplitOff)
{
    // A short person stands 0.6 m behind a tall one along the view and a
    // little aside: their head shows below the tall one's in the image and
    // further along the view, as the tall body's own chest would, but lies
    // far from it on the floor.
    const char* people = R"([{ "id": 1, "height": 1.92, "enter": 0.0, "start": [2.45, 3.00], "heading": 230,
                               "actions": [ { "do": "wait", "duration": 3 } ] },
                             { "id": 2, "height": 1.48, "enter": 0.0, "start": [3.02, 3.31], "heading": 230,
                               "actions": [ { "do": "wait", "duration": 3 } ] }])";
    const Seen s = render("[]", people, 15);
    ASSERT_EQ(s.truth.size(), 2u);
    const HeadCenter tall = trueHead(s.truth[0]), shortOne = trueHead(s.truth[1]);
    ASSERT_GT(shortOne.pos.y, tall.pos.y);
    ASSERT_GT(shortOne.pos3D.z, tall.pos3D.z);
    ASSERT_LT(std::fabs(shortOne.pos3D.x - tall.pos3D.x), float(headResegmentation::kMinHeadDistance));
    // Without the floor the image and the view take the short person's head
    // for the tall one's body; on the floor they are two people.
    EXPECT_TRUE(headResegmentation::isOnePersonsColumn(tall, shortOne));
    EXPECT_FALSE(headResegmentation::isOnePersonsColumn(tall, shortOne, s.floor));
    EXPECT_TRUE(headResegmentation::isOnePersonsColumn(tall, shortOne, std::vector<double>{}));

    std::vector<HeadCenter> heads{tall};
    std::list<DepthObj> pieces;
    ASSERT_TRUE(headResegmentation::splitBySummits(s.cal, s.floor, s.obj, heads, pieces));
    EXPECT_EQ(heads.size(), 2u);
    // Every piece is mostly one person's, and each person has one.
    const std::vector<int> found = mainPeople(s, pieces);
    EXPECT_NE(std::find(found.begin(), found.end(), 0), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), 1), found.end());
}

TEST(BodySummits, OnePersonStaysWhole)
{
    struct Case
    {
        const char* name;
        const char* furniture;
        const char* people;
        int frame;
        bool armOut;
    };
    const Case cases[] = {
        {"standing", "[]", kStanding, 15, false},
        {"standing with an arm held out", "[]", kStanding, 15, true},
        // The generated body's right arm raised sideways: above the shoulder
        // and level with the head, then above it.
        {"standing with an arm raised half up", "[]",
         R"([{ "id": 1, "height": 1.75, "raisedArm": 120, "enter": 0.0, "start": [2.6, 3.2], "heading": 230,
              "actions": [ { "do": "wait", "duration": 3 } ] }])",
         15, false},
        {"standing with an arm raised high", "[]",
         R"([{ "id": 1, "height": 1.75, "raisedArm": 150, "enter": 0.0, "start": [2.6, 3.2], "heading": 230,
              "actions": [ { "do": "wait", "duration": 3 } ] }])",
         15, false},
        {"seated", R"([{ "name": "chair", "type": "chair", "centre": [2.4, 3.0], "yaw": 225, "colour": [90, 60, 40] }])",
         R"([{ "id": 1, "height": 1.75, "enter": 0.0, "start": [2.1, 2.7], "heading": 225,
              "actions": [ { "do": "sit", "chair": "chair", "duration": 1.2 }, { "do": "wait", "duration": 3 } ] }])",
         60, false},
        {"lying on the floor", "[]",
         R"([{ "id": 1, "height": 1.75, "enter": 0.0, "start": [2.6, 3.2], "heading": 0,
              "actions": [ { "do": "lie", "at": [2.6, 3.2], "heading": 300, "duration": 1.5 },
                           { "do": "wait", "duration": 3 } ] }])",
         100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Seen s = render(c.furniture, c.people, c.frame, c.armOut);
        ASSERT_EQ(s.truth.size(), 1u);
        ASSERT_GT(s.obj.count, 0);
        std::vector<bodySummits::Summit> summits;
        bodySummits::findSummits(s.cal, s.floor, s.obj, summits);
        EXPECT_LE(summits.size(), 1u);
        for (const std::vector<HeadCenter>& start : {std::vector<HeadCenter>{}, {trueHead(s.truth[0])}}) {
            std::vector<HeadCenter> heads = start;
            std::list<DepthObj> pieces;
            EXPECT_FALSE(headResegmentation::splitBySummits(s.cal, s.floor, s.obj, heads, pieces)) << start.size();
            EXPECT_TRUE(pieces.empty());
            EXPECT_EQ(heads.size(), start.size());
        }
    }
}

// A person's two shoulders taken for heads (the head between them missed)
// are not two people: their head rises above both. Two people's heads have
// nothing above them.
TEST(BodySummits, ShouldersTakenForTwoHeadsAreOnePerson)
{
    const char* chair = R"([{ "name": "chair", "type": "chair", "centre": [2.4, 3.0], "yaw": 225, "colour": [90, 60, 40] }])";
    const char* seated = R"([{ "id": 1, "height": 1.60, "enter": 0.0, "start": [2.1, 2.7], "heading": 225,
              "actions": [ { "do": "sit", "chair": "chair", "duration": 1.2 }, { "do": "wait", "duration": 3 } ] }])";
    const char* farChair = R"([{ "name": "farChair", "type": "chair", "centre": [4.4, 4.3], "yaw": 225, "colour": [90, 60, 40] }])";
    const char* farSeated = R"([{ "id": 1, "height": 1.60, "enter": 0.0, "start": [4.1, 4.0], "heading": 225,
              "actions": [ { "do": "sit", "chair": "farChair", "duration": 1.2 }, { "do": "wait", "duration": 3 } ] }])";
    struct Case
    {
        const char* name;
        const char* furniture;
        const char* people;
        int frame;
    };
    const Case cases[] = {
        {"standing", "[]", kStanding, 15},
        {"seated", chair, seated, 60},
        {"seated 5.8 m away", farChair, farSeated, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Seen s = render(c.furniture, c.people, c.frame);
        ASSERT_EQ(s.truth.size(), 1u);
        // Candidates on the shoulders' outline, outside their joints: as far
        // apart as two heads may be.
        HeadCenter left = jointAsHead(s.truth[0], PersonTruth::LeftShoulder),
                   right = jointAsHead(s.truth[0], PersonTruth::RightShoulder);
        const Geometry::Pos3D l = left.pos3D, r = right.pos3D;
        left.pos3D.x += 0.2f * (l.x - r.x);
        left.pos3D.y += 0.2f * (l.y - r.y);
        left.pos3D.z += 0.2f * (l.z - r.z);
        right.pos3D.x += 0.2f * (r.x - l.x);
        right.pos3D.y += 0.2f * (r.y - l.y);
        right.pos3D.z += 0.2f * (r.z - l.z);
        EXPECT_TRUE(headResegmentation::risesBetween(s.cal, s.floor, s.obj, left.pos3D, right.pos3D));
        EXPECT_TRUE(headResegmentation::isApart(right, {left}, s.floor)) << "far enough apart for two heads";
        EXPECT_FALSE(headResegmentation::isSecondPerson(s.cal, s.floor, s.obj, right, {left}));
    }
    const Seen two = render("[]", kSideBySide, 15);
    ASSERT_EQ(two.truth.size(), 2u);
    const HeadCenter first = trueHead(two.truth[0]), second = trueHead(two.truth[1]);
    EXPECT_FALSE(headResegmentation::risesBetween(two.cal, two.floor, two.obj, first.pos3D, second.pos3D));
    EXPECT_TRUE(headResegmentation::isSecondPerson(two.cal, two.floor, two.obj, second, {first}));
}

TEST(BodySummits, NoFloorNoSummits)
{
    const Seen s = render("[]", kStanding, 15);
    std::vector<bodySummits::Summit> summits;
    for (const std::vector<double>& floor : {std::vector<double>{}, {0, 0, 0, 1000}}) {
        bodySummits::findSummits(s.cal, floor, s.obj, summits);
        EXPECT_TRUE(summits.empty());
    }
    // The plane's sign is free: either way up, heights count from the floor
    // towards the camera.
    std::vector<double> flipped = s.floor;
    for (double& v : flipped)
        v = -v;
    bodySummits::findSummits(s.cal, flipped, s.obj, summits);
    ASSERT_EQ(summits.size(), 1u);
    EXPECT_NEAR(summits[0].height, s.truth[0].height3D, 60);
    const Geometry::Pos3D& top = summits[0].pos3D;
    EXPECT_NEAR(Geometry::heightAbovePlane(s.floor, top.x, top.y, top.z), summits[0].height, 1);
}

TEST(BodySummits, SplitHoldsWhileItsPiecesStay)
{
    // The first frame is split on the summits; the next ones see neither
    // summit nor accepted head, only last frame's held heads.
    std::vector<HeadCenter> held;
    for (int frame : {15, 16, 18, 21}) {
        SCOPED_TRACE(frame);
        const Seen s = render("[]", kSideBySide, frame);
        ASSERT_EQ(s.truth.size(), 2u);
        std::vector<HeadCenter> heads;
        std::list<DepthObj> pieces;
        if (frame == 15) {
            ASSERT_TRUE(headResegmentation::splitBySummits(s.cal, s.floor, s.obj, heads, pieces));
        } else {
            EXPECT_TRUE(headResegmentation::holdsSplit(s.cal, s.floor, s.obj, held)) << "whatever its width";
            headResegmentation::addHeldHeads(s.cal, s.obj, held, heads);
            ASSERT_EQ(heads.size(), 2u);
            ASSERT_TRUE(headResegmentation::splitByHeads(s.cal, heads, s.obj, pieces));
        }
        ASSERT_EQ(pieces.size(), 2u);
        const std::vector<int> people = mainPeople(s, pieces);
        EXPECT_NE(people[0], people[1]);
        held.clear();
        headResegmentation::splitTops(s.cal, s.floor, pieces, held);
        ASSERT_EQ(held.size(), 2u);
        for (const HeadCenter& top : held) {
            // Each top is one of the true heads.
            const double d = std::min(std::hypot(top.pos3D.x - s.truth[0].headCamera.x, top.pos3D.z - s.truth[0].headCamera.z),
                                      std::hypot(top.pos3D.x - s.truth[1].headCamera.x, top.pos3D.z - s.truth[1].headCamera.z));
            EXPECT_LT(d, 150);
        }
    }
}

TEST(BodySummits, OnePersonIsNotHeldApart)
{
    const Seen two = render("[]", kSideBySide, 15);
    std::vector<HeadCenter> heads;
    std::list<DepthObj> pieces;
    ASSERT_TRUE(headResegmentation::splitBySummits(two.cal, two.floor, two.obj, heads, pieces));
    std::vector<HeadCenter> twoTops;
    headResegmentation::splitTops(two.cal, two.floor, pieces, twoTops);
    ASSERT_EQ(twoTops.size(), 2u);

    const Seen one = render("[]", kStanding, 16);
    ASSERT_EQ(one.truth.size(), 1u);
    std::vector<bodySummits::Summit> summits;
    bodySummits::findSummits(one.cal, one.floor, one.obj, summits);
    ASSERT_EQ(summits.size(), 1u);
    HeadCenter ownTop;
    ownTop.pos = summits[0].pos;
    ownTop.pos3D = summits[0].pos3D;
    HeadCenter far = ownTop;
    far.pos3D.z += 2 * resegmentation::kObjStep;
    HeadCenter off = ownTop;
    off.pos = Pos(one.obj.bbox.xBottom + 40, ownTop.pos.y);
    // The top of a head lies on the outline, where single pixels come and go:
    // last frame's top may lie just above the box of this frame's pixels.
    HeadCenter above = ownTop;
    above.pos.y = one.obj.bbox.yTop - 3;

    struct Case
    {
        const char* name;
        std::vector<HeadCenter> held;
        bool holds; // the first held head lies on the object
    };
    const Case cases[] = {
        {"its own top", {ownTop}, true},
        {"its own top, just above the object's box", {above}, true},
        {"the tops of two people who stood there", twoTops, false},
        {"a top behind the body", {far}, false},
        {"a top beside the body", {off}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(headResegmentation::holdsHead(one.cal, one.obj, c.held[0]), c.holds);
        EXPECT_FALSE(headResegmentation::holdsSplit(one.cal, one.floor, one.obj, c.held));
        for (const std::vector<HeadCenter>& start : {std::vector<HeadCenter>{}, {trueHead(one.truth[0])}}) {
            std::vector<HeadCenter> people = start;
            headResegmentation::addHeldHeads(one.cal, one.obj, c.held, people);
            EXPECT_LE(people.size(), 1u) << start.size();
            std::list<DepthObj> parts;
            EXPECT_FALSE(headResegmentation::splitByHeads(one.cal, people, one.obj, parts)) << start.size();
        }
    }
}

TEST(BodySummits, OneLyingBodyIsNeverSplitByHeads)
{
    // The fixture's camera looks along 51.5 degrees on the floor: a bed at
    // that yaw is seen along its length from its foot, the knees and feet
    // nearest, the head farthest.
    const char* alongBed = R"([{ "name": "bed", "type": "bed", "centre": [2.6, 3.3], "size": [2.0, 1.0, 0.5], "yaw": 51.5 }])";
    const char* acrossBed = R"([{ "name": "bed", "type": "bed", "centre": [2.6, 3.3], "size": [2.0, 1.0, 0.5], "yaw": -38.5 }])";
    const char* onBed = R"([{ "id": 1, "height": 1.85, "enter": 0.0, "start": [1.9, 2.4], "heading": 51.5,
                              "actions": [ { "do": "lie", "on": "bed", "duration": 1.5 },
                                           { "do": "wait", "duration": 3 } ] }])";
    struct Case
    {
        const char* name;
        const char* furniture;
        const char* people;
        int frame;
        bool lying;
    };
    const Case cases[] = {
        {"lying on a bed seen from its foot", alongBed, onBed, 100, true},
        {"lying on a bed seen from its side", acrossBed, onBed, 100, true},
        {"lying on the floor", "[]",
         R"([{ "id": 1, "height": 1.75, "enter": 0.0, "start": [2.6, 3.2], "heading": 0,
              "actions": [ { "do": "lie", "at": [2.6, 3.2], "heading": 51.5, "duration": 1.5 },
                           { "do": "wait", "duration": 3 } ] }])",
         100, true},
        {"standing", "[]", kStanding, 15, false},
        {"two people side by side", "[]", kSideBySide, 15, false},
        {"seated", R"([{ "name": "chair", "type": "chair", "centre": [2.4, 3.0], "yaw": 225, "colour": [90, 60, 40] }])",
         R"([{ "id": 1, "height": 1.75, "enter": 0.0, "start": [2.1, 2.7], "heading": 225,
              "actions": [ { "do": "sit", "chair": "chair", "duration": 1.2 }, { "do": "wait", "duration": 3 } ] }])",
         60, false},
        // Seen from the chest up over a counter, the two are as thin as a
        // body lying, but their heads stand higher.
        {"two people seated side by side behind a counter",
         R"([{ "name": "counter", "type": "box", "centre": [2.4, 2.9], "size": [1.2, 0.5, 0.95], "yaw": -38.5 },
             { "name": "a", "type": "chair", "centre": [3.09, 3.32], "yaw": 231.5 },
             { "name": "b", "type": "chair", "centre": [2.65, 3.66], "yaw": 231.5 }])",
         R"([{ "id": 1, "height": 1.75, "enter": 0.0, "start": [2.90, 3.09], "heading": 231.5,
              "actions": [ { "do": "sit", "chair": "a", "duration": 1.2 }, { "do": "wait", "duration": 3 } ] },
             { "id": 2, "height": 1.70, "enter": 0.0, "start": [2.46, 3.43], "heading": 231.5,
              "actions": [ { "do": "sit", "chair": "b", "duration": 1.2 }, { "do": "wait", "duration": 3 } ] }])",
         60, false},
        // Someone fallen, with a nurse standing at their side: two people.
        {"lying on the floor beside someone standing", "[]",
         R"([{ "id": 1, "height": 1.75, "enter": 0.0, "start": [2.6, 3.2], "heading": 0,
              "actions": [ { "do": "lie", "at": [2.6, 3.2], "heading": 51.5, "duration": 1.5 },
                           { "do": "wait", "duration": 3 } ] },
             { "id": 2, "height": 1.65, "enter": 0.0, "start": [3.0, 3.0], "heading": 230,
              "actions": [ { "do": "wait", "duration": 4 } ] }])",
         100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Seen s = render(c.furniture, c.people, c.frame);
        ASSERT_FALSE(s.truth.empty());
        ASSERT_GT(s.obj.count, 0);
        EXPECT_EQ(headResegmentation::isOneLyingBody(s.cal, s.floor, s.obj), c.lying);
        if (!c.lying)
            continue;
        // Last frame's split held the head apart from the far end of the
        // body (the knees and feet, whose outline passes for a head seen
        // from the foot): the body stays one object all the same.
        HeadCenter head = trueHead(s.truth[0]);
        HeadCenter feet = head;
        double farthest = -1;
        for (const DepthPix& p : s.obj.pixels) {
            const double d = std::hypot(double(p.x - head.pos.x), double(p.y - head.pos.y));
            if (d > farthest) {
                farthest = d;
                feet.pos = Pos(p.x, p.y);
                feet.pos3D.x = float((p.x - s.cal.cx) * p.depth / s.cal.fx);
                feet.pos3D.y = float((p.y - s.cal.cy) * p.depth / s.cal.fy);
                feet.pos3D.z = float(p.depth);
            }
        }
        const std::vector<HeadCenter> held{head, feet};
        ASSERT_TRUE(headResegmentation::holdsSplit(s.cal, s.floor, s.obj, held));
        TOMatrix<int> labels;
        labels.init(s.depth.width, s.depth.height, 0);
        for (const DepthPix& p : s.obj.pixels)
            labels.set(p.x, p.y, s.obj.curObjId);
        std::list<DepthObj> objs{s.obj};
        std::vector<HeadCenter> holding = held;
        const cv::Ptr<cv::ml::SVM> untrained = cv::ml::SVM::create();
        headResegmentation::splitObjsByHeads(s.cal, s.floor, *untrained, s.depth, labels, {}, objs, &holding);
        ASSERT_EQ(objs.size(), 1u);
        EXPECT_EQ(objs.front().count, s.obj.count);
    }
}
