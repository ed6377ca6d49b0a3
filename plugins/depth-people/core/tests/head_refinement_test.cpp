#include "HeadRefinement.h"

#include "DepthSegmentation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace {

// One pixel is 10 mm at 2000 mm.
const CalibrationParameter kCal{200.f, 200.f, 0.f, 0.f};
const int kBody = 101;
const int kOther = 102;
const int kRoom = 2;      // background, as the detector labels it
const int kUnclaimed = 1; // foreground no object holds

// What lies where the head is, above the object's neck.
enum class Head
{
    Scattered,        // every other pixel read, readings no object holds
    Whole,            // every pixel read and part of the object
    OtherObject,      // every other pixel read, another object's
    LearntHair,       // every other pixel read, labelled as the room: a still
                      // person's hair the room learnt
    Behind,           // every other pixel read, no object's, 600 mm behind
    RoomBehind,       // every other pixel read, the room's, 600 mm behind
    RoomReadWhole,    // every pixel read, the room's: a wall at the head's depth
    None,             // nothing read: the room seen past the neck
};

struct Frame
{
    TOMatrix<int> depth;
    TOMatrix<int> labels;
    DepthObj obj;
};

// A person seen from behind at 2000 mm in a room at 5000 mm: torso
// (columns 15-45, or the whole width for a body lying across the view; rows
// 44-79), neck (columns 26-34, rows 36-43), and a head of 90 mm radius
// centred at (30, 26): rows 17-35, read (where it is) on the pixels whose
// column and row add up to an odd number.
Frame draw(Head head, bool lyingAcross)
{
    Frame f;
    f.depth.init(60, 80, 5000);
    f.labels.init(60, 80, kRoom);
    const auto put = [&f](int c, int r, int depth, int label) {
        f.depth.set(c, r, depth);
        f.labels.set(c, r, label);
        if (label == kBody)
            segmentation::addPixel(DepthPix(c, r, depth), f.obj);
    };
    f.obj.curObjId = kBody;
    for (int r = 36; r < 80; ++r)
        for (int c = 0; c < 60; ++c) {
            const bool torso = r >= 44 && (lyingAcross || (c >= 15 && c <= 45));
            if (torso || (c >= 26 && c <= 34))
                put(c, r, 2000, kBody);
        }
    for (int r = 17; r <= 35; ++r)
        for (int c = 21; c <= 39; ++c) {
            if ((c - 30) * (c - 30) + (r - 26) * (r - 26) > 81)
                continue;
            const bool read = (r + c) % 2 == 1;
            switch (head) {
            case Head::Whole:
                put(c, r, 2000, kBody);
                break;
            case Head::Scattered:
                put(c, r, read ? 2000 : 0, read ? kUnclaimed : kRoom);
                break;
            case Head::OtherObject:
                put(c, r, read ? 2000 : 0, read ? kOther : kRoom);
                break;
            case Head::LearntHair:
                put(c, r, read ? 2000 : 0, kRoom);
                break;
            case Head::Behind:
                put(c, r, read ? 2600 : 0, read ? kUnclaimed : kRoom);
                break;
            case Head::RoomBehind:
                put(c, r, read ? 2600 : 0, kRoom);
                break;
            case Head::RoomReadWhole:
                put(c, r, 2000, kRoom);
                break;
            case Head::None:
                break;
            }
        }
    return f;
}

skeleton::Position headAt(int col, int row, int depth)
{
    skeleton::Position p;
    p.col = col;
    p.line = row;
    p.pos3d = Geometry::Pos3D(float(col) * float(depth) / kCal.fx, float(row) * float(depth) / kCal.fy,
                              float(depth));
    return p;
}

} // namespace

// A head found on the neck moves onto the head that the readings the
// segmentation left out make above it, whether they are still foreground or
// already learnt into the room (read here and there, as hair is); other
// objects' pixels, readings behind the head and the room read whole are
// never taken, a head the object holds whole stays, and so does a body lying
// across the view.
TEST(HeadRefinement, TheReportedHeadMovesOntoTheWholeHead)
{
    struct Case
    {
        const char* name;
        Head head;
        bool lyingAcross;
        Pos found;
        Pos reported;
    };
    const Pos neck(30, 37);
    // Head top at row 17, its radius 8.8 pixels at 2000 mm: centre row 26.
    const Pos onTheHead(30, 26);
    const std::vector<Case> cases = {
        {"scatteredHeadAboveTheNeck", Head::Scattered, false, neck, onTheHead},
        {"wholeHeadInTheObject", Head::Whole, false, onTheHead, onTheHead},
        {"anotherObjectAboveTheNeck", Head::OtherObject, false, neck, neck},
        {"learntHairAboveTheNeck", Head::LearntHair, false, neck, onTheHead},
        {"readingsBehindTheHead", Head::Behind, false, neck, neck},
        {"theRoomBehindTheHead", Head::RoomBehind, false, neck, neck},
        {"theRoomReadWholeAboveTheNeck", Head::RoomReadWhole, false, neck, neck},
        {"nothingAboveTheNeck", Head::None, false, neck, neck},
        {"bodyLyingAcrossTheView", Head::Scattered, true, neck, neck},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Frame f = draw(k.head, k.lyingAcross);
        const skeleton::Position found = headAt(k.found.x, k.found.y, 2000);
        const skeleton::Position reported =
            headRefinement::placeOnWholeHead(kCal, f.depth, f.labels, f.obj, found);
        EXPECT_EQ(reported.col, k.reported.x);
        EXPECT_EQ(reported.line, k.reported.y);
        const Geometry::Pos3D expected = headAt(k.reported.x, k.reported.y, 2000).pos3d;
        EXPECT_FLOAT_EQ(reported.pos3d.x, expected.x);
        EXPECT_FLOAT_EQ(reported.pos3d.y, expected.y);
        EXPECT_FLOAT_EQ(reported.pos3d.z, expected.z);
    }
}

// The object takes in the head's readings the segmentation left out: its
// box then reaches the head's top row (17) and the label map carries the
// object on every reading taken; nothing is taken where the head is another
// object's, behind the head, the room read whole, missing, already the
// object's, nor from a body lying across the view.
TEST(HeadRefinement, TheObjectTakesInTheWholeHead)
{
    struct Case
    {
        const char* name;
        Head head;
        bool lyingAcross;
        bool takesIn;
        int boxTop;
    };
    const std::vector<Case> cases = {
        {"scatteredHead", Head::Scattered, false, true, 17},
        {"wholeHeadInTheObject", Head::Whole, false, false, 17},
        {"anotherObjectsHead", Head::OtherObject, false, false, 36},
        {"learntHair", Head::LearntHair, false, true, 17},
        {"readingsBehindTheHead", Head::Behind, false, false, 36},
        {"theRoomBehindTheHead", Head::RoomBehind, false, false, 36},
        {"theRoomReadWhole", Head::RoomReadWhole, false, false, 36},
        {"nothingAboveTheNeck", Head::None, false, false, 36},
        {"bodyLyingAcrossTheView", Head::Scattered, true, false, 36},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Frame f = draw(k.head, k.lyingAcross);
        const int before = f.obj.count;
        const Rect box = f.obj.bbox;
        const TOMatrix<int> labels = f.labels;
        const skeleton::Position found = headAt(30, 37, 2000);
        const int taken = headRefinement::takeInWholeHead(kCal, f.depth, f.labels, f.obj, found);
        EXPECT_EQ(taken > 0, k.takesIn);
        EXPECT_EQ(f.obj.count, before + taken);
        EXPECT_EQ(int(f.obj.pixels.size()), f.obj.count);
        EXPECT_EQ(f.obj.bbox.yTop, k.boxTop);
        EXPECT_EQ(f.obj.bbox.xTop, box.xTop);
        EXPECT_EQ(f.obj.bbox.xBottom, box.xBottom);
        EXPECT_EQ(f.obj.bbox.yBottom, box.yBottom);
        // Only readings no object held were taken, and the label map names
        // the object on each.
        int relabelled = 0;
        for (int r = 0; r < labels.height; ++r)
            for (int c = 0; c < labels.width; ++c)
                if (labels.get(c, r) != f.labels.get(c, r)) {
                    EXPECT_TRUE(labels.get(c, r) == kUnclaimed || labels.get(c, r) == kRoom) << labels.get(c, r);
                    ++relabelled;
                }
        EXPECT_EQ(relabelled, taken);
        EXPECT_TRUE(segmentation::isGoodObjId(f.labels, f.obj));
        // The box in millimetres follows the image box (every reading at 2000 mm).
        if (taken > 0)
            EXPECT_EQ(f.obj.worldBbox.yTop, k.boxTop * 2000 / 200);
    }
}

// No head placed, or a head without depth: the point is handed on as found.
TEST(HeadRefinement, AHeadNotPlacedStaysAsFound)
{
    const Frame f = draw(Head::Scattered, false);
    skeleton::Position none; // column and row -1
    EXPECT_EQ(headRefinement::placeOnWholeHead(kCal, f.depth, f.labels, f.obj, none).line, -1);
    skeleton::Position flat = headAt(30, 37, 2000);
    flat.pos3d.z = 0;
    EXPECT_EQ(headRefinement::placeOnWholeHead(kCal, f.depth, f.labels, f.obj, flat).line, 37);
}

namespace {

// A camera 1.2 m above the floor looking level: x right, y down, z ahead;
// the floor is y = 1200.
const CalibrationParameter kRoomCal{250.f, 250.f, 200.f, 150.f};
const int kWidth = 400, kHeight = 300;
const float kFloorY = 1200.f;
const float kPi = 3.14159265f;

// A person of 1.70 m: along the body from the soles (0) to the crown (1700)
// a head (radius 90, centre 1610), a neck, a torso and two legs. `tilt` 0
// stands, 90 lies on the back; `heading` (degrees, 0 toward the camera's
// right, 90 away from it) is where the head goes as the body goes down
// about the feet at `feet` on the floor.
struct Body
{
    Geometry::Pos3D feet;
    float heading = 0;
    float tilt = 0;

    Geometry::Pos3D axis() const
    {
        const float t = tilt * kPi / 180.f, h = heading * kPi / 180.f;
        return {std::sin(t) * std::cos(h), -std::cos(t), std::sin(t) * std::sin(h)};
    }
    Geometry::Pos3D side() const
    {
        const float h = heading * kPi / 180.f;
        return {-std::sin(h), 0.f, std::cos(h)};
    }
    // The body's origin: on the floor standing, a torso's half depth above
    // it lying.
    Geometry::Pos3D origin() const
    {
        return {feet.x, kFloorY - 110.f * std::sin(tilt * kPi / 180.f), feet.z};
    }
    Geometry::Pos3D at(float a, float b, float c) const
    {
        const Geometry::Pos3D u = axis(), v = side(), o = origin();
        const Geometry::Pos3D w{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        return {o.x + a * u.x + b * v.x + c * w.x, o.y + a * u.y + b * v.y + c * w.y,
                o.z + a * u.z + b * v.z + c * w.z};
    }
    Geometry::Pos3D headCentre() const { return at(1610.f, 0.f, 0.f); }

    static bool inside(float a, float b, float c)
    {
        const auto sq = [](float x) { return x * x; };
        if (sq(a - 1610.f) + sq(b) + sq(c) <= sq(90.f))
            return true;
        if (a >= 1440.f && a < 1530.f)
            return sq(b) + sq(c) <= sq(55.f);
        if (a >= 900.f && a < 1440.f)
            return sq(b / 170.f) + sq(c / 110.f) <= 1.f;
        if (a >= 0.f && a < 900.f)
            return sq(std::abs(b) - 95.f) + sq(c) <= sq(65.f);
        return false;
    }
};

struct Scene
{
    TOMatrix<int> depth;
    TOMatrix<int> labels;
    std::list<DepthObj> objs;
};

Pos project(const Geometry::Pos3D& p)
{
    return Pos(int(std::lround(kRoomCal.fx * p.x / p.z + kRoomCal.cx)),
               int(std::lround(kRoomCal.fy * p.y / p.z + kRoomCal.cy)));
}

skeleton::Position pointAt(const Scene& s, const Geometry::Pos3D& p)
{
    skeleton::Position q;
    const Pos at = project(p);
    q.col = at.x;
    q.line = at.y;
    const float d = float(s.depth.get(at.x, at.y));
    q.pos3d = Geometry::Pos3D((float(at.x) - kRoomCal.cx) * d / kRoomCal.fx,
                              (float(at.y) - kRoomCal.cy) * d / kRoomCal.fy, d);
    return q;
}

// The bodies seen by the camera (the nearest surface wins), one object each
// with identifier 1, 2, ... at time `ms`. Each object's head was found on
// its head while it stands, and on its feet once it lies across the view
// (the error the carried head mends).
Scene see(const std::vector<Body>& bodies, std::uint64_t ms, bool foundAtTheFeet = true)
{
    Scene s;
    s.depth.init(kWidth, kHeight, 0);
    s.labels.init(kWidth, kHeight, kRoom);
    for (std::size_t i = 0; i < bodies.size(); ++i)
        for (float a = 0.f; a <= 1700.f; a += 8.f)
            for (float b = -170.f; b <= 170.f; b += 8.f)
                for (float c = -110.f; c <= 110.f; c += 8.f) {
                    if (!Body::inside(a, b, c))
                        continue;
                    const Geometry::Pos3D p = bodies[i].at(a, b, c);
                    const Pos at = project(p);
                    if (!s.depth.contains(at.x, at.y))
                        continue;
                    const int d = int(std::lround(p.z));
                    if (s.depth.get(at.x, at.y) == 0 || d < s.depth.get(at.x, at.y)) {
                        s.depth.set(at.x, at.y, d);
                        s.labels.set(at.x, at.y, kBody + int(i));
                    }
                }
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        s.objs.emplace_back();
        DepthObj& obj = s.objs.back();
        obj.objId = int(i) + 1;
        obj.curObjId = kBody + int(i);
        obj.timestamp = ms;
        for (int r = 0; r < kHeight; ++r)
            for (int c = 0; c < kWidth; ++c)
                if (s.labels.get(c, r) == obj.curObjId)
                    segmentation::addPixel(DepthPix(c, r, s.depth.get(c, r)), obj);
        obj.headCenters.push_back(obj.headCenter);
        const bool lying = liesAcrossTheView(obj);
        obj.skeleton.head =
            pointAt(s, lying && foundAtTheFeet ? bodies[i].at(100.f, 0.f, 0.f) : bodies[i].headCentre());
    }
    return s;
}

// How far (pixels) the reported head lies from the head centre's image.
float pixelsFromTheHead(const DepthObj& obj, const Body& body)
{
    const Pos h = project(body.headCentre());
    const float dx = float(obj.reportedHead.col - h.x), dy = float(obj.reportedHead.line - h.y);
    return std::sqrt(dx * dx + dy * dy);
}

// A head's radius (90 mm) in pixels at the head's depth.
float headRadiusPixels(const Body& body) { return 90.f * kRoomCal.fx / body.headCentre().z; }

} // namespace

// A person stands and lies down, over a second and frames 100 ms apart,
// whichever way the head goes (right or left, nearer or farther from the
// camera, across the view or slanting away); from the frame their body lies
// across the view, the head analysis finds the head on the feet. The
// reported head keeps to the head's end, within a head's radius of its
// centre; while they stand it is the head analysis's.
TEST(HeadRefinement, ALyingBodyKeepsItsHeadAtTheEndItCameFrom)
{
    struct Case
    {
        const char* name;
        float heading;
    };
    const std::vector<Case> cases = {
        {"toTheRightHeadFarther", 20.f},  {"toTheRightHeadNearer", -20.f}, {"toTheLeftHeadFarther", 160.f},
        {"toTheLeftHeadNearer", 200.f},   {"slantingAwayRight", 45.f},     {"slantingNearerLeft", 225.f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        headRefinement::CarriedHeads carried;
        int across = 0;
        for (int step = 0; step <= 10; ++step) {
            SCOPED_TRACE(step);
            const Body body{{0.f, kFloorY, 3200.f}, k.heading, 9.f * float(step)};
            Scene s = see({body}, 1000 + 100 * std::uint64_t(step));
            carried.place(kRoomCal, s.depth, s.labels, s.objs);
            const DepthObj& obj = s.objs.front();
            if (!liesAcrossTheView(obj)) {
                EXPECT_EQ(obj.reportedHead.col, obj.skeleton.head.col);
                EXPECT_EQ(obj.reportedHead.line, obj.skeleton.head.line);
                continue;
            }
            ++across;
            EXPECT_LE(pixelsFromTheHead(obj, body), headRadiusPixels(body));
            EXPECT_GT(obj.reportedHead.pos3d.z, 0.f);
        }
        EXPECT_GE(across, 3);
    }
}

// Without last frame's head for the body the head analysis's point is
// reported: a body first seen lying, last frame's head on a body that kept
// its identifier but lies elsewhere now, and a head farther from both ends
// than any head moves between two frames.
TEST(HeadRefinement, WithoutLastFramesHeadTheFoundHeadStays)
{
    const Body lying{{0.f, kFloorY, 3200.f}, 20.f, 90.f};
    {
        SCOPED_TRACE("firstSeenLying");
        headRefinement::CarriedHeads carried;
        Scene s = see({lying}, 1000);
        carried.place(kRoomCal, s.depth, s.labels, s.objs);
        EXPECT_EQ(s.objs.front().reportedHead.col, s.objs.front().skeleton.head.col);
        EXPECT_EQ(s.objs.front().reportedHead.line, s.objs.front().skeleton.head.line);
    }
    {
        SCOPED_TRACE("sameIdentifierElsewhere");
        headRefinement::CarriedHeads carried;
        Scene before = see({Body{{-1500.f, kFloorY, 3200.f}, 20.f, 90.f}}, 1000, false);
        carried.place(kRoomCal, before.depth, before.labels, before.objs);
        Scene s = see({Body{{900.f, kFloorY, 3200.f}, 20.f, 90.f}}, 1033);
        carried.place(kRoomCal, s.depth, s.labels, s.objs);
        EXPECT_EQ(s.objs.front().reportedHead.col, s.objs.front().skeleton.head.col);
    }
    {
        SCOPED_TRACE("fartherThanAHeadMoves");
        headRefinement::CarriedHeads carried;
        Scene before = see({Body{{0.f, kFloorY, 3200.f}, 20.f, 0.f}}, 1000);
        carried.place(kRoomCal, before.depth, before.labels, before.objs);
        Scene s = see({lying}, 1033);
        carried.place(kRoomCal, s.depth, s.labels, s.objs);
        EXPECT_EQ(s.objs.front().reportedHead.col, s.objs.front().skeleton.head.col);
        // The same frames a second apart: the head may have got down.
        headRefinement::CarriedHeads slow;
        Scene earlier = see({Body{{0.f, kFloorY, 3200.f}, 20.f, 60.f}}, 1000, false);
        slow.place(kRoomCal, earlier.depth, earlier.labels, earlier.objs);
        Scene later = see({lying}, 2000);
        slow.place(kRoomCal, later.depth, later.labels, later.objs);
        EXPECT_LE(pixelsFromTheHead(later.objs.front(), lying), headRadiusPixels(lying));
    }
}

// A lying body whose object took another identifier (its pieces joined
// under the identifier of the one without the head) keeps the head of the
// object that is gone; while that object is still there, it does not.
TEST(HeadRefinement, ABodyJoinedUnderAnotherIdentifierKeepsTheGoneObjectsHead)
{
    const Body lying{{0.f, kFloorY, 3200.f}, 160.f, 90.f};
    for (const bool gone : {true, false}) {
        SCOPED_TRACE(gone ? "gone" : "stillThere");
        headRefinement::CarriedHeads carried;
        Scene before = see({lying}, 1000, false);
        carried.place(kRoomCal, before.depth, before.labels, before.objs);
        Scene s = see({lying}, 1033);
        s.objs.front().objId = 2;
        if (!gone) {
            s.objs.emplace_back();
            s.objs.back().objId = 1;
        }
        carried.place(kRoomCal, s.depth, s.labels, s.objs);
        const DepthObj& obj = s.objs.front();
        if (gone) {
            EXPECT_LE(pixelsFromTheHead(obj, lying), headRadiusPixels(lying));
        } else {
            EXPECT_EQ(obj.reportedHead.col, obj.skeleton.head.col);
        }
    }
}

// Two people lie down side by side, heads at opposite ends, their boxes
// overlapping: each keeps its own head.
TEST(HeadRefinement, BodiesLyingSideBySideKeepTheirOwnHeads)
{
    headRefinement::CarriedHeads carried;
    for (int step = 0; step <= 10; ++step) {
        SCOPED_TRACE(step);
        const std::vector<Body> bodies = {Body{{-300.f, kFloorY, 3000.f}, 5.f, 9.f * float(step)},
                                          Body{{300.f, kFloorY, 3700.f}, 175.f, 9.f * float(step)}};
        Scene s = see(bodies, 1000 + 100 * std::uint64_t(step));
        carried.place(kRoomCal, s.depth, s.labels, s.objs);
        auto obj = s.objs.begin();
        for (const Body& body : bodies) {
            if (liesAcrossTheView(*obj)) {
                EXPECT_LE(pixelsFromTheHead(*obj, body), headRadiusPixels(body));
            }
            ++obj;
        }
    }
}

namespace {

// A head of 88 mm radius whose front lies 2000 mm away, seen square on
// (one pixel is 10 mm): every pixel within its outline of 8 pixels around
// (30, 26) read on the ball and held by the object, and an arm held up
// behind it, 400 mm farther, on the pixels right of column 33.
Frame headBall(bool armBehind)
{
    Frame f;
    f.depth.init(60, 80, 5000);
    f.labels.init(60, 80, kRoom);
    f.obj.curObjId = kBody;
    for (int r = 17; r <= 35; ++r)
        for (int c = 21; c <= 39; ++c) {
            const double rho = 10.0 * std::hypot(c - 30, r - 26);
            if (rho > 88)
                continue;
            int depth = int(std::lround(2088 - std::sqrt(88.0 * 88.0 - rho * rho)));
            if (armBehind && c > 33)
                depth = 2400;
            f.depth.set(c, r, depth);
            f.labels.set(c, r, kBody);
            segmentation::addPixel(DepthPix(c, r, depth), f.obj);
        }
    return f;
}

} // namespace

// The head point's depth is the head's front read from the whole head,
// when the one reading under the point agrees with it within the sensor's
// spread; readings behind the head are left out, and a head point with too
// little of a head around it keeps its own reading.
TEST(HeadRefinement, TheHeadPointsDepthIsReadFromTheWholeHead)
{
    struct Case
    {
        const char* name;
        bool armBehind;
        int col, row;    // the found point
        int foundDepth;  // its own reading
        float expected;  // the depth reported
    };
    const Case cases[] = {
        {"the reading under the point is right", false, 30, 26, 2000, 2000},
        {"the reading under the point is 90 mm too far", false, 30, 26, 2090, 2000},
        {"the reading under the point is 70 mm too near", false, 30, 26, 1930, 2000},
        {"an arm behind the head is left out", true, 30, 26, 2000, 2000},
        {"no head around the point", false, 45, 40, 2050, 2050},
        // The sensor's spread at 2000 mm with this focal length: 133 mm.
        {"the head lies farther off than the sensor's spread", false, 30, 26, 2180, 2180},
        {"no depth found", false, 30, 26, 0, 0},
    };
    for (const Case& c : cases) {
        const Frame f = headBall(c.armBehind);
        const skeleton::Position found = headAt(c.col, c.row, c.foundDepth);
        const skeleton::Position settled = headRefinement::settleOnHeadSurface(kCal, f.depth, f.obj, found);
        EXPECT_EQ(settled.col, c.col) << c.name;
        EXPECT_EQ(settled.line, c.row) << c.name;
        EXPECT_NEAR(settled.pos3d.z, c.expected, 8.f) << c.name;
        if (c.expected > 0)
            EXPECT_NEAR(settled.pos3d.x, float(c.col) * settled.pos3d.z / kCal.fx, 0.5f) << c.name;
    }
}
