// The depth steps from the foreground map to the cleaned object list, and
// the head search, on rendered frames (a fixed seed): a person standing free,
// a person against a wall, the ghost a person leaves by walking away, a body
// cut in two; the head of a standing and of a seated person.

#include "DepthSegmentation.h"
#include "GhostRemoval.h"
#include "HeadSearch.h"
#include "ObjectMerging.h"
#include "Resegmentation.h"
#include "SceneFixture.h"
#include "bvRange.h"

#include <gtest/gtest.h>

using namespace segmentation;

namespace {

const char* kRoom = R"({
  "name": "segmentation", "start": "2014-03-12T10:00:00.000", "fps": 30, "duration": 5, "seed": 7,
  "room": { "size": [6.0, 5.0, 2.8] },
  "cameras": [ { "name": "cam0", "position": [0.25, 0.25, 2.5], "lookAt": [2.6, 3.2, 0.5] } ],
  "people": %1 })";

// The same room with hair the sensor measures (no dropout on hair), so that
// the measured pixels of a person are one connected region.
const char* kRoomMeasuredHair = R"({
  "name": "segmentation", "start": "2014-03-12T10:00:00.000", "fps": 30, "duration": 5, "seed": 7,
  "sensor": { "hairDropout": 0 },
  "room": { "size": [6.0, 5.0, 2.8] },
  "cameras": [ { "name": "cam0", "position": [0.25, 0.25, 2.5], "lookAt": [2.6, 3.2, 0.5] } ],
  "people": %1 })";

// A person's box seen by the detection: the columns and the top of the
// measured box; at the bottom, the lowest 300 mm of the body may go, since
// re-segmentation strips pixels within 350 mm of the floor behind them.
bool holdsAboveTheFloor(const Rect& obj, const Rect& truth, float fy, float depth)
{
    const int floorBand = int(300.0f * fy / depth);
    return obj.xTop <= truth.xTop && obj.xBottom >= truth.xBottom && obj.yTop <= truth.yTop &&
           obj.yBottom >= truth.yBottom - floorBand;
}

// Segmentation, contours, centroids, re-segmentation, ghosts and merging as
// the detector runs them on one frame.
struct Detection
{
    TOMatrix<int> fg, labels;
    std::list<DepthObj> objs, ghosts;
    std::list<DepthObj> segmented; // before re-segmentation and merging
};

void detect(const CalibrationParameter& cal, const resegmentation::DepthBackground& bg, const TOMatrix<int>& depth,
            TOMatrix<int> fg, Detection& out)
{
    eliminateZeroDepth(depth, fg);
    out.fg = fg;
    segmentDepthImg(depth, fg, out.labels, out.objs, 300);
    eliminateSmallRegion(500, out.objs);
    computeWorldBBox(cal, out.objs);
    constructBorder(out.objs);
    for (DepthObj& o : out.objs)
        update3dPosCentroid(cal, o);
    out.segmented = out.objs;
    resegmentation::turnOffUnreliablePoints(cal, 350, bg, out.objs, out.labels);
    ghosts::extractGhostObjs(cal, bg, depth, out.labels, out.objs, out.ghosts);
    merging::mergeCloseObjs(cal, out.labels, out.objs);
}

// Pixels of `obj` that are the person's (label image) and its share of them.
int personPixels(const DepthObj& obj, const cv::Mat& measured, int index)
{
    int n = 0;
    for (const DepthPix& p : obj.pixels)
        n += measured.at<unsigned char>(p.y, p.x) == index + 1;
    return n;
}

// The object holding most of the person's measured pixels.
const DepthObj* personObject(const std::list<DepthObj>& objs, const cv::Mat& measured, int index)
{
    const DepthObj* best = nullptr;
    int most = 0;
    for (const DepthObj& o : objs) {
        const int n = personPixels(o, measured, index);
        if (n > most) {
            most = n;
            best = &o;
        }
    }
    return best;
}

bool holds(const Rect& outer, const Rect& inner)
{
    return outer.xTop <= inner.xTop && outer.yTop <= inner.yTop && outer.xBottom >= inner.xBottom &&
           outer.yBottom >= inner.yBottom;
}

} // namespace

TEST(SceneSegmentation, PersonStandingFreeIsOneObjectHoldingTheTruthBox)
{
    SceneFixture scene(kRoomMeasuredHair, R"([{ "id": 1, "height": 1.75, "enter": 1.0, "start": [3.0, 2.6], "heading": 225,
                                   "actions": [ { "do": "wait", "duration": 3 } ] }])");
    SceneFixture::Rendered person = scene.render(45);
    ASSERT_EQ(person.truth.size(), 1u);
    resegmentation::DepthBackground bg;
    scene.learn(bg, 0, 8);
    Detection d;
    detect(scene.calibration(), bg, person.depth, scene.foreground(bg, person.depth), d);

    const int measured = cv::countNonZero(person.frame.measured == 1);
    const DepthObj* obj = personObject(d.objs, person.frame.measured, 0);
    ASSERT_NE(obj, nullptr);
    EXPECT_GT(personPixels(*obj, person.frame.measured, 0), measured * 9 / 10); // less the lowest part of the legs
    const Rect truth = person.measuredBox(0);
    EXPECT_TRUE(holdsAboveTheFloor(obj->bbox, truth, scene.calibration().fy, obj->pos3D.z))
        << obj->bbox.xTop << "," << obj->bbox.yTop << " " << obj->bbox.xBottom << "," << obj->bbox.yBottom << " truth "
        << truth.xTop << "," << truth.yTop << " " << truth.xBottom << "," << truth.yBottom;
    // Nothing else of any size was found, and no ghost.
    EXPECT_EQ(d.objs.size(), 1u);
    EXPECT_TRUE(d.ghosts.empty());
    EXPECT_TRUE(isGoodObjIds(d.labels, d.objs));
}

TEST(SceneSegmentation, PersonAgainstAWallIsSplitOffIt)
{
    SceneFixture scene(kRoom, R"([{ "id": 1, "height": 1.70, "enter": 1.0, "start": [3.0, 4.55], "heading": 270,
                                   "actions": [ { "do": "wait", "duration": 3 } ] }])");
    SceneFixture::Rendered person = scene.render(45);
    resegmentation::DepthBackground bg;
    scene.learn(bg, 0, 8);
    // The model also flags a patch of the wall around the person, so that
    // segmentation glues the two.
    TOMatrix<int> fg = scene.foreground(bg, person.depth);
    const Rect box = person.measuredBox(0);
    for (int r = std::max(box.yTop - 30, 0); r <= std::min(box.yBottom - 20, fg.height - 1); ++r)
        for (int c = std::max(box.xTop - 40, 0); c <= std::min(box.xBottom + 40, fg.width - 1); ++c)
            fg.set(c, r, 1);
    Detection d;
    detect(scene.calibration(), bg, person.depth, fg, d);

    const DepthObj* glued = personObject(d.segmented, person.frame.measured, 0);
    ASSERT_NE(glued, nullptr);
    ASSERT_GT(glued->count - personPixels(*glued, person.frame.measured, 0), glued->count / 2)
        << "the wall is not glued to the person";

    const DepthObj* obj = personObject(d.objs, person.frame.measured, 0);
    ASSERT_NE(obj, nullptr);
    const int mine = personPixels(*obj, person.frame.measured, 0);
    EXPECT_GT(mine, cv::countNonZero(person.frame.measured == 1) * 8 / 10);
    EXPECT_GT(mine, obj->count * 9 / 10) << "the piece still holds the wall";
    // A new piece (numbered above the objects left in the list), without a
    // contour in the frame it was made.
    EXPECT_LT(obj->count, glued->count);
    EXPECT_TRUE(obj->border.empty());
    // The wall's pixels hold 2 in the label map.
    int wall = 0, cleared = 0;
    for (const DepthPix& p : glued->pixels)
        if (person.frame.measured.at<unsigned char>(p.y, p.x) == 0 && d.labels.get(p.x, p.y) != obj->curObjId) {
            ++wall;
            cleared += d.labels.get(p.x, p.y) == 2;
        }
    EXPECT_EQ(cleared, wall);
    EXPECT_TRUE(isGoodObjIds(d.labels, d.objs));
}

TEST(SceneSegmentation, GhostOfAPersonWhoWalkedAwayIsSetAside)
{
    // The person stands 1.2 m in front of a tall cupboard, legs hidden behind
    // a counter, then walks away.
    QString room = QString(kRoom);
    room.replace("\"people\": %1", "\"furniture\": [ { \"name\": \"cupboard\", \"type\": \"box\", "
                                   "\"centre\": [2.8, 3.1], \"size\": [0.4, 1.6, 2.2], \"yaw\": 48 }, "
                                   "{ \"name\": \"counter\", \"type\": \"box\", \"centre\": [1.67, 1.83], "
                                   "\"size\": [0.5, 1.2, 1.0], \"yaw\": 48 } ], \"people\": %1");
    const QByteArray roomText = room.toUtf8();
    SceneFixture scene(roomText.constData(), R"([{ "id": 1, "height": 1.75, "enter": 0.0, "start": [2.0, 2.2], "heading": 228,
                                   "actions": [ { "do": "wait", "duration": 0.5 },
                                                { "do": "walk", "to": [[3.2, 2.4]], "speed": 1.2, "step": 0.6 },
                                                { "do": "wait", "duration": 3 } ] }])");
    SceneFixture::Rendered there = scene.render(0), away = scene.render(120);
    const Rect before = there.measuredBox(0);
    resegmentation::DepthBackground bg;
    scene.learn(bg, 0, 8); // learnt with the person standing there
    Detection d;
    detect(scene.calibration(), bg, away.depth, scene.foreground(bg, away.depth), d);

    // The ghost lies where the person stood; the person is still an object.
    ASSERT_FALSE(d.ghosts.empty());
    bool ghostWhereTheyStood = false;
    for (const DepthObj& g : d.ghosts) {
        Rect overlap;
        if (hasIntersection(g.bbox, before, overlap) && g.count > 1000)
            ghostWhereTheyStood = true;
        EXPECT_EQ(personPixels(g, away.frame.measured, 0), 0);
    }
    EXPECT_TRUE(ghostWhereTheyStood);
    const DepthObj* obj = personObject(d.objs, away.frame.measured, 0);
    ASSERT_NE(obj, nullptr);
    // (Its legs are near the floor behind them, so re-segmentation trims them.)
    EXPECT_GT(personPixels(*obj, away.frame.measured, 0), cv::countNonZero(away.frame.measured == 1) * 6 / 10);
}

TEST(SceneSegmentation, BodyCutInFragmentsIsMerged)
{
    SceneFixture scene(kRoomMeasuredHair, R"([{ "id": 1, "height": 1.75, "enter": 1.0, "start": [3.0, 2.6], "heading": 225,
                                   "actions": [ { "do": "wait", "duration": 3 } ] }])");
    SceneFixture::Rendered person = scene.render(45);
    resegmentation::DepthBackground bg;
    scene.learn(bg, 0, 8);
    // A band without depth across the waist (a belt the sensor does not see).
    const int hip = int(person.truth[0].skeleton[PersonTruth::LeftHip].v);
    for (int r = hip - 2; r <= hip + 1; ++r)
        for (int c = 0; c < person.depth.width; ++c)
            person.depth.set(c, r, 0);
    Detection d;
    detect(scene.calibration(), bg, person.depth, scene.foreground(bg, person.depth), d);

    int fragments = 0;
    for (const DepthObj& o : d.segmented)
        fragments += personPixels(o, person.frame.measured, 0) > 500;
    ASSERT_GE(fragments, 2) << "the band did not cut the body";
    ASSERT_EQ(d.objs.size(), 1u);
    const DepthObj& obj = d.objs.front();
    const Rect truth = person.measuredBox(0);
    // The merged object holds every fragment of the body that segmentation
    // kept (a forearm cut off by the band may fall below the smallest size).
    for (const DepthObj& o : d.segmented)
        if (personPixels(o, person.frame.measured, 0) > 500) {
            EXPECT_TRUE(holds(obj.bbox, o.bbox) || holdsAboveTheFloor(obj.bbox, o.bbox, scene.calibration().fy, obj.pos3D.z));
        }
    EXPECT_GT(personPixels(obj, person.frame.measured, 0), cv::countNonZero(person.frame.measured == 1) * 8 / 10);
    EXPECT_TRUE(holdsAboveTheFloor(obj.bbox, Rect(truth.xTop + 6, truth.yTop, truth.xBottom - 6, truth.yBottom),
                                   scene.calibration().fy, obj.pos3D.z));
    EXPECT_EQ(obj.count, int(obj.pixels.size()));
    EXPECT_TRUE(isGoodObjIds(d.labels, d.objs));
}

TEST(SceneHeadSearch, CandidateWithinAHeadRadiusOfTheTrueHead)
{
    struct Case
    {
        const char* name;
        const char* furniture;
        const char* people;
        int frame;
    };
    const Case cases[] = {
        {"standing", "[]",
         R"([{ "id": 1, "height": 1.75, "enter": 1.0, "start": [3.0, 2.6], "heading": 225,
              "actions": [ { "do": "wait", "duration": 3 } ] }])",
         45},
        {"standingFar", "[]",
         R"([{ "id": 1, "height": 1.62, "enter": 1.0, "start": [4.2, 3.9], "heading": 200,
              "actions": [ { "do": "wait", "duration": 3 } ] }])",
         45},
        {"sitting",
         R"([{ "name": "chair", "type": "chair", "centre": [2.4, 3.0], "yaw": 225, "colour": [90, 60, 40] }])",
         R"([{ "id": 1, "height": 1.75, "enter": 1.0, "start": [2.1, 2.7], "heading": 225,
              "actions": [ { "do": "sit", "chair": "chair", "duration": 1.2 }, { "do": "wait", "duration": 3 } ] }])",
         90},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QString room = QString(kRoom);
        room.replace("\"people\": %1", QString("\"furniture\": %1, \"people\": %2").arg(k.furniture).arg("%1"));
        const QByteArray roomText = room.toUtf8();
        SceneFixture scene(roomText.constData(), k.people);
        SceneFixture::Rendered person = scene.render(k.frame);
        ASSERT_EQ(person.truth.size(), 1u);
        resegmentation::DepthBackground bg;
        scene.learn(bg, 0, 8);
        Detection d;
        const CalibrationParameter cal = scene.calibration();
        detect(cal, bg, person.depth, scene.foreground(bg, person.depth), d);
        const DepthObj* found = personObject(d.objs, person.frame.measured, 0);
        ASSERT_NE(found, nullptr);
        DepthObj obj = *found;

        std::list<Pos> seeds;
        int radius = 0, innerRadius = 0;
        headSearch::getHeadSeeds(obj, cal.fy, person.depth, d.labels, seeds, radius, innerRadius);
        ASSERT_FALSE(seeds.empty());
        headSearch::getHeadCenterPatternSearch(seeds, radius, innerRadius, person.depth, obj.curObjId, d.labels,
                                               0.35f, obj);
        ASSERT_FALSE(obj.headCenters.empty());

        const PersonTruth& t = person.truth[0];
        const double headRadius = cal.fy * 115.0 / t.headCamera.z; // pixels
        double nearest = 1e9;
        for (const HeadCenter& h : obj.headCenters)
            nearest = std::min(nearest, std::hypot(h.pos.x - t.headU, h.pos.y - t.headV));
        EXPECT_LE(nearest, headRadius) << "head at " << t.headU << "," << t.headV;
        EXPECT_GT(obj.headCenter.score, 0.25f);
        EXPECT_LE(obj.headCenter.score, 0.35f);
    }
}
