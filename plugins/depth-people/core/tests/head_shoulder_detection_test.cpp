// Head and shoulders per object on hand-made maps: the appearance score of
// the entry point, the seeds' size test, which candidates count as reliable,
// acceptance by the head-shoulder machine, re-scoring by the head classifier
// and the upper axis, the contour strategy's bonuses and the unused helpers.

#include "HeadShoulderDetection.h"

#include "CgalTypes.h"
#include "DepthSegmentation.h"
#include "FixtureModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace headShoulderDetection;

namespace {

// A 640 x 480 frame (fx = fy = 500, cx = 320, cy = 240) with a head-and-torso
// object 101 at 2000 mm before a wall at 4000 mm: at that depth 100 mm are
// 25 pixels. Head: a disc of 25 pixels around (320, 100); torso: columns
// 270 ... 370, rows 130 ... 330.
struct Person
{
    CalibrationParameter cal{500, 500, 320, 240};
    TOMatrix<int> depth, labels;
    DepthObj obj;
    CIntImg colour;
    HeadFeatureModels good, noise;
    skeleton::SkeletonModel model;

    Person()
        : Person([](int x, int y) {
              const bool head = (x - 320) * (x - 320) + (y - 100) * (y - 100) <= 25 * 25;
              const bool torso = x >= 270 && x <= 370 && y >= 130 && y <= 330;
              return head || torso ? 2000 : 0;
          })
    {
    }

    // The object's pixels are those to which `depthAt` gives a depth.
    template <class Shape>
    explicit Person(Shape depthAt)
    {
        depth.init(640, 480, 4000);
        labels.init(640, 480, 2);
        obj.curObjId = 101;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (const int z = depthAt(x, y))
                    add(x, y, z);
        finish();
    }

    void add(int x, int y, int z)
    {
        depth.set(x, y, z);
        labels.set(x, y, obj.curObjId);
        obj.pixels.emplace_back(x, y, z);
    }

    void finish()
    {
        obj.count = int(obj.pixels.size());
        double sx = 0, sy = 0;
        obj.totalDepth = 0;
        obj.bbox = Rect(639, 479, 0, 0);
        for (const DepthPix& p : obj.pixels) {
            sx += p.x;
            sy += p.y;
            obj.totalDepth += p.depth;
            obj.bbox = Rect(std::min(obj.bbox.xTop, p.x), std::min(obj.bbox.yTop, p.y),
                            std::max(obj.bbox.xBottom, p.x), std::max(obj.bbox.yBottom, p.y));
        }
        obj.meanX = float(sx / obj.count);
        obj.meanY = float(sy / obj.count);
        segmentation::convertImg2WorldRect(obj.bbox, cal, 2000, obj.worldBbox);
        segmentation::update3dPosCentroid(cal, obj);
        segmentation::constructBorder(obj);
    }

    void update(const cv::ml::SVM& svm, std::shared_ptr<HeadClassifier> classifier, bool flag = false)
    {
        updateObjAppearanceProperty(cal, svm, good, noise, std::move(classifier), model, depth, labels, colour,
                                    flag, obj);
    }
};

HeadCenter candidate(int x, int y, float score)
{
    HeadCenter c;
    c.pos = Pos(x, y);
    c.score = score;
    return c;
}

} // namespace

TEST(HeadShoulderDetection, AppearanceScoreOfTheEntryPoint)
{
    // A small object ends the search at once, so the head centre keeps the
    // radius and score given here and only the entry point's rules act.
    struct Case
    {
        const char* name;
        Rect world;
        float radius, score, appearance;
    } cases[] = {
        {"taller than 2.5 m", Rect(0, 0, 400, 2501), 150, 0.6f, 0.1f},
        {"2.5 m tall", Rect(0, 0, 400, 2500), 150, 0.6f, 0.6f},
        {"no head", Rect(0, 0, 1000, 1700), 150, 0, 0},
        {"head of 4 radii above the larger extent", Rect(0, 0, 599, 300), 150, 0.6f, 0},
        {"head of 4 radii at the larger extent", Rect(0, 100, 300, 700), 150, 0.6f, 0.6f},
        {"boxes given in reverse", Rect(600, 0, 0, -100), 150, 0.6f, 0.6f},
    };
    const cv::Ptr<cv::ml::SVM> svm = cv::ml::SVM::create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Person p;
        p.obj.count = 10;
        p.obj.worldBbox = c.world;
        p.obj.headCenter.radius = c.radius;
        p.obj.headCenter.score = c.score;
        p.obj.appearanceScore = -1;
        p.update(*svm, nullptr);
        EXPECT_FLOAT_EQ(p.obj.appearanceScore, c.appearance);
        EXPECT_TRUE(p.obj.headCenters.empty());
        EXPECT_FALSE(p.obj.isPerson);
    }
}

TEST(HeadShoulderDetection, SmallObjectsGetNoSeeds)
{
    // 200 mm at 2000 mm are 50 pixels: an object needs 3 x 50 x 50 pixels.
    Person p;
    EXPECT_EQ(p.obj.count, 22262);
    std::list<Pos> seeds;
    EXPECT_TRUE(getInitialSeeds(p.cal, p.depth, p.labels, p.obj, seeds));
    EXPECT_FALSE(seeds.empty());
    for (const Pos& s : seeds)
        EXPECT_EQ(p.labels.get(s.x, s.y), 101);

    p.obj.count = 7500;
    EXPECT_FALSE(isSmallObj(p.cal, p.obj));
    p.obj.count = 7499;
    EXPECT_TRUE(isSmallObj(p.cal, p.obj));
    seeds.clear();
    EXPECT_FALSE(getInitialSeeds(p.cal, p.depth, p.labels, p.obj, seeds));
    EXPECT_TRUE(seeds.empty());
    // An object without depth has no size in pixels: small.
    p.obj.count = 22262;
    p.obj.pos3D.z = 0.5f;
    EXPECT_TRUE(isSmallObj(p.cal, p.obj));
}

TEST(HeadShoulderDetection, ReliableCandidates)
{
    DepthObj obj;
    obj.meanX = 100;
    obj.meanY = 200;
    const float threshold = 0.319375f; // 0.31937500834...
    struct Case
    {
        const char* name;
        HeadCenter c;
        bool reliable;
    } cases[] = {
        {"above the mean", candidate(100, 100, 0.33f), true},
        {"at the threshold", candidate(100, 100, threshold), true},
        {"just below the threshold", candidate(100, 100, std::nextafter(threshold, 0.0f)), false},
        {"level with the mean row", candidate(100, 200, 0.33f), false},
        {"below the mean row", candidate(100, 300, 0.33f), false},
        {"as far beside as above", candidate(150, 150, 0.33f), false},
        {"a pixel more above than beside", candidate(149, 150, 0.33f), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isReliableHeadCandidate(c.c, obj), c.reliable) << c.name;

    for (const Case& c : cases)
        obj.headCenters.push_back(c.c);
    removeLowHeadCandidates(obj);
    std::list<int> rows;
    for (const HeadCenter& h : obj.headCenters)
        rows.push_back(h.pos.y);
    EXPECT_EQ(rows, (std::list<int>{100, 100, 100, 150, 150}));
}

// Only an upright object's low candidates are dropped: on an object that lies
// across the view (box wider than tall) the head may lie below the mean row.
TEST(HeadShoulderDetection, LowCandidatesOfABodyLyingAcrossTheView)
{
    struct Case
    {
        const char* name;
        Rect box;
        std::list<int> keptRows;
    } cases[] = {
        {"upright", Rect(50, 100, 150, 300), {150}},
        {"as wide as tall", Rect(0, 100, 200, 300), {150}},
        {"a pixel wider than tall", Rect(0, 100, 201, 300), {150, 200, 250}},
        {"lying across", Rect(0, 180, 400, 260), {150, 200, 250}},
    };
    for (const Case& c : cases) {
        DepthObj obj;
        obj.bbox = c.box;
        obj.meanX = 100;
        obj.meanY = 200;
        obj.headCenters = {candidate(100, 150, 0.3f), candidate(380, 200, 0.3f), candidate(390, 250, 0.3f)};
        removeLowHeadCandidates(obj);
        std::list<int> rows;
        for (const HeadCenter& h : obj.headCenters)
            rows.push_back(h.pos.y);
        EXPECT_EQ(rows, c.keptRows) << c.name;
    }

    // A body lying on its side across the view, its head end nearer the
    // camera and so lower in the image than its legs: legs and torso 240 mm
    // thick from column 150 to 490, the head a disc of 100 mm (25 pixels)
    // around (525, 352), below the mean row. Its head candidate survives and
    // the classifier chooses among all the candidates.
    Person lying([](int x, int y) {
        const int top = 300 + (x - 150) / 17; // the body sinks 20 rows toward the head
        const bool body = x >= 150 && x <= 490 && y >= top && y <= top + 60;
        const bool head = (x - 525) * (x - 525) + (y - 352) * (y - 352) <= 25 * 25;
        return body || head ? 2000 : 0;
    });
    ASSERT_TRUE(liesAcrossTheView(lying.obj));
    ASSERT_LT(lying.obj.meanY, 352);
    const cv::Ptr<cv::ml::SVM> refuse = constantSvm(false);
    lying.update(*refuse, halfClassifier());
    const std::list<HeadCenter>& kept = lying.obj.headCenters;
    EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [](const HeadCenter& h) {
        return std::hypot(h.pos.x - 525, h.pos.y - 352) <= 10;
    })) << "the head's candidate was dropped";
}

TEST(HeadShoulderDetection, MachineAcceptsTheFirstReliableCandidate)
{
    Person p;
    const cv::Ptr<cv::ml::SVM> accept = constantSvm(true), refuse = constantSvm(false);
    HeadCenter low = candidate(320, 300, 0.34f), unsure = candidate(320, 100, 0.3f), good = candidate(321, 101, 0.33f),
               later = candidate(322, 102, 0.34f);
    good.radius = 100;
    good.colorModel.units.assign(2, ColorModel::HistogramUnit(ColorModel::Histogram()));
    p.obj.headCenters = {low, unsure, good, later};
    p.obj.headCenter = candidate(1, 1, 0.2f);
    EXPECT_TRUE(hasValidHeadShoulder(*accept, p.depth, p.labels, p.obj));
    EXPECT_EQ(p.obj.headCenter.pos, Pos(321, 101));
    EXPECT_EQ(p.obj.headCenter.colorModel.units.size(), 2u);
    EXPECT_FLOAT_EQ(p.obj.headCenter.score, 0.33f);

    p.obj.headCenter = candidate(1, 1, 0.2f);
    EXPECT_FALSE(hasValidHeadShoulder(*refuse, p.depth, p.labels, p.obj));
    EXPECT_EQ(p.obj.headCenter.pos, Pos(1, 1));
}

TEST(HeadShoulderDetection, PersonAcceptedByTheMachine)
{
    Person p;
    const cv::Ptr<cv::ml::SVM> accept = constantSvm(true);
    p.update(*accept, halfClassifier());
    ASSERT_FALSE(p.obj.headCenters.empty());
    // The highest reliable candidate.
    EXPECT_LE(std::hypot(p.obj.headCenter.pos.x - 320, p.obj.headCenter.pos.y - 100), 12.5)
        << p.obj.headCenter.pos.x << "," << p.obj.headCenter.pos.y;
    EXPECT_EQ(p.obj.headCenter.score, 1.0f);
    EXPECT_TRUE(p.obj.isPerson);
    // The candidate's own radius (100 mm) against a box 1020 mm tall.
    EXPECT_EQ(p.obj.headCenter.radius, 100.0f);
    EXPECT_EQ(p.obj.appearanceScore, 1.0f);
    EXPECT_EQ(p.obj.headCenter.pos3D.z, 2000.0f);
    EXPECT_EQ(p.obj.skeleton.head.col, p.obj.headCenter.pos.x);
    EXPECT_EQ(p.obj.skeleton.head.line, p.obj.headCenter.pos.y);
}

// A body seen from the side, from above: hardly wider than its head, and
// farther from the camera the lower it is (5 mm a row). Head of 80 mm (20
// pixels) around (320, 100), neck 64 mm wide, torso 200 mm wide (columns
// 285 ... 335) from row 140 down. The upper chest, the torso's nearest part,
// fits the head pattern better than the head, and the seeds' first column
// finds it first; the head is still the one taken.
TEST(HeadShoulderDetection, HeadOfABodySeenFromTheSide)
{
    Person p([](int x, int y) {
        const bool head = (x - 320) * (x - 320) + (y - 100) * (y - 100) <= 20 * 20;
        const bool neck = x >= 312 && x <= 328 && y >= 115 && y < 140;
        const bool torso = x >= 285 && x <= 335 && y >= 140 && y <= 330;
        return head || neck || torso ? 2000 + 5 * (y - 140) : 0;
    });
    const cv::Ptr<cv::ml::SVM> accept = constantSvm(true);
    p.update(*accept, halfClassifier());
    ASSERT_FALSE(p.obj.headCenters.empty());
    const DepthObj& o = p.obj;
    const bool chest = std::any_of(o.headCenters.begin(), o.headCenters.end(), [&o](const HeadCenter& h) {
        return h.pos.y > 140 && isReliableHeadCandidate(h, o);
    });
    EXPECT_TRUE(chest) << "no chest candidate: the body does not show the case";
    EXPECT_LE(std::hypot(p.obj.headCenter.pos.x - 320, p.obj.headCenter.pos.y - 100), 10.0)
        << p.obj.headCenter.pos.x << "," << p.obj.headCenter.pos.y;
    EXPECT_EQ(p.obj.skeleton.head.line, p.obj.headCenter.pos.y);

    // Candidates from the top down; those on one row keep their order.
    std::list<HeadCenter> list{candidate(300, 200, 0.35f), candidate(330, 100, 0.3f), candidate(310, 200, 0.33f),
                               candidate(320, 90, 0.34f)};
    orderCandidatesFromTheTop(list);
    std::vector<Pos> order;
    for (const HeadCenter& h : list)
        order.push_back(h.pos);
    EXPECT_EQ(order, (std::vector<Pos>{Pos(320, 90), Pos(330, 100), Pos(300, 200), Pos(310, 200)}));
}

TEST(HeadShoulderDetection, CandidatesRescoredByTheClassifierAndTheUpperAxis)
{
    Person p;
    // Pixels above row meanY + 25 average at (320, 173); the mean pixel lies
    // 45 pixels below, more than 100 mm: the axis adjusts every probability.
    Pos upper(-1, -1);
    Line_2 axis(0, 0, 0);
    computeUpperAxe(25, p.obj, upper, axis);
    EXPECT_EQ(upper, Pos(320, 173));
    EXPECT_EQ(int(p.obj.meanY), 218);
    // The object is symmetric about column 320: its axis is that column.
    EXPECT_NEAR(axis.a() * 320 + axis.c(), 0, 1e-6 * std::fabs(axis.a()));
    EXPECT_NEAR(axis.b(), 0, 1e-9 * std::fabs(axis.a()));

    // Every probability is 0.5: a candidate straight above the upper point
    // gets 0.8 x 0.5 + 0.2; one at 45 degrees 0.4 + 0.2 x exp(-45^2 / 1800).
    p.obj.headCenters = {candidate(320 + 40, 173 - 40, 0.2f), candidate(320, 100, 0.2f),
                         candidate(320, 110, 0.2f), candidate(320, 250, 0.2f)};
    skeleton::Position head;
    head.jointState = 3;
    HeadClassifier::HeadType type = HeadClassifier::SideView;
    recomputeCandidateScores(p.cal, p.depth, p.labels, halfClassifier(), p.obj, head, type);
    std::vector<float> scores;
    for (const HeadCenter& h : p.obj.headCenters)
        scores.push_back(h.score);
    const float diagonal = float(0.5 * (1 - double(0.2f)) + double(0.2f) * double(std::exp(-2025.0f / 1800.0f)));
    const float straight = float(0.5 * (1 - double(0.2f)) + double(0.2f));
    EXPECT_EQ(scores, (std::vector<float>{diagonal, straight, straight, straight}));
    EXPECT_EQ(straight, 0.6f);
    // The first of the equal best wins and becomes the head.
    EXPECT_EQ(p.obj.headCenter.pos, Pos(320, 100));
    EXPECT_EQ(p.obj.headCenter.score, 0.6f);
    EXPECT_EQ(head.col, 320);
    EXPECT_EQ(head.line, 100);
    EXPECT_EQ(head.jointState, 3);
    EXPECT_EQ(type, HeadClassifier::LargeView);

    // Without a positive probability the head centre is all zero and the
    // head stays unset: a flat bar (its mean on its upper point, so no axis
    // adjustment) and no classifier (probability 0).
    DepthObj bar;
    for (int y = 100; y <= 110; ++y)
        for (int x = 100; x <= 500; ++x)
            bar.pixels.emplace_back(x, y, 2000);
    bar.count = int(bar.pixels.size());
    bar.meanX = 300;
    bar.meanY = 105;
    bar.pos3D.z = 2000;
    bar.headCenters = {candidate(300, 50, 0.5f)};
    bar.headCenter = candidate(300, 50, 0.5f);
    skeleton::Position unset;
    recomputeCandidateScores(p.cal, p.depth, p.labels, nullptr, bar, unset, type);
    EXPECT_EQ(bar.headCenters.front().score, 0.0f);
    EXPECT_EQ(bar.headCenter.pos, Pos(0, 0));
    EXPECT_EQ(bar.headCenter.leftShoulder, Pos(0, 0));
    EXPECT_EQ(bar.headCenter.radius, 0.0f);
    EXPECT_EQ(bar.headCenter.score, 0.0f);
    EXPECT_EQ(unset.col, -1);
    EXPECT_EQ(unset.line, -1);
}

TEST(HeadShoulderDetection, AxisScoreOfTheHeadDirection)
{
    // Axis: the column x = 320.
    const Line_2 axis(1, 0, -320);
    const DepthObj obj;
    struct Case
    {
        Pos head;
        float angle;
    } cases[] = {
        {{320, 100}, 0}, {{320, 300}, 0}, {{420, 100}, 45}, {{220, 100}, 45},
        {{420, 200}, 90}, {{420, 300}, 45}, {{320, 200}, 0},
    };
    for (const Case& c : cases) {
        float score = -1;
        computeAxeScore(obj, axis, Pos(320, 200), c.head, score);
        EXPECT_NEAR(score, std::exp(-c.angle * c.angle / 1800.0f), 1e-6) << c.head.x << "," << c.head.y;
    }
    float probability = 0.5f;
    adjustHeadProbWithUpperAxe(obj, axis, Pos(320, 200), Pos(320, 100), probability);
    EXPECT_EQ(probability, 0.6f);
}

TEST(HeadShoulderDetection, ContourStrategyBonuses)
{
    // Height above the object's centre: full bonus at 800 mm, none from
    // 1000 mm up or from 500 mm down.
    struct Height
    {
        float above, bonus;
    } heights[] = {{800, 0.07f}, {1000, 0}, {1001, 0}, {900, 0.035f}, {-500, 0}, {-501, 0}, {150, 0.035f}};
    DepthObj obj;
    obj.pos3D = Geometry::Pos3D(0, 100, 2000);
    for (const Height& h : heights) {
        HeadCenter c = candidate(0, 0, 0.5f);
        c.pos3D.y = 100 - h.above;
        obj.headCenters.push_back(c);
    }
    computeHighHeadCenterScore(obj);
    auto it = obj.headCenters.begin();
    for (const Height& h : heights)
        EXPECT_NEAR((it++)->score, 0.5f + h.bonus, 1e-6) << h.above;

    // Distance to the body centre: best at six radii, 0.1 x 0.0001 beyond
    // eight or under four.
    struct Distance
    {
        float radii, bonus;
    } distances[] = {{6, 0.1f}, {7, 0.05f}, {5, 0.05f}, {8, 0.00001f}, {8.5f, 0.00001f}, {3, 0.00001f}};
    std::list<HeadCenter> candidates;
    for (const Distance& d : distances) {
        HeadCenter c = candidate(10, 20, 0.5f);
        c.radius = 100;
        c.pos3D = Geometry::Pos3D(0, 100 - 100 * d.radii, 2000);
        candidates.push_back(c);
    }
    testing::internal::CaptureStdout();
    computeCentroidHeadCenterDistanceScore(obj.pos3D, candidates);
    const std::string printed = testing::internal::GetCapturedStdout();
    it = candidates.begin();
    for (const Distance& d : distances)
        EXPECT_NEAR((it++)->score, 0.5f + d.bonus, 1e-6) << d.radii;
    EXPECT_EQ(printed.find("\n headCenter's col, line: 10 20\n distance, radius, diff: 600 100 0\n"), 0u) << printed;

    // The highest score wins (the first of equals); none positive gives the
    // all-zero head centre; no candidate leaves the head centre alone.
    obj.headCenters = {candidate(1, 1, 0.2f), candidate(2, 2, 0.7f), candidate(3, 3, 0.7f)};
    selectFinalHeadCenter(obj);
    EXPECT_EQ(obj.headCenter.pos, Pos(2, 2));
    obj.headCenters = {candidate(1, 1, 0), candidate(2, 2, -0.1f)};
    selectFinalHeadCenter(obj);
    EXPECT_EQ(obj.headCenter.pos, Pos(0, 0));
    EXPECT_EQ(obj.headCenter.score, 0.0f);
    obj.headCenters.clear();
    obj.headCenter = candidate(5, 5, 0.3f);
    selectFinalHeadCenter(obj);
    EXPECT_EQ(obj.headCenter.pos, Pos(5, 5));

    // The machine's bonus.
    Person p;
    std::list<HeadCenter> heads = {candidate(320, 100, 0.1f)};
    computeShoulderScore(*constantSvm(true), p.depth, p.labels, p.obj, heads);
    EXPECT_FLOAT_EQ(heads.front().score, 0.8f);
    computeShoulderScore(*constantSvm(false), p.depth, p.labels, p.obj, heads);
    EXPECT_FLOAT_EQ(heads.front().score, 0.8f);
}

TEST(HeadShoulderDetection, UnusedHelpers)
{
    // Bayesian update: moving (1) and a strong appearance raise the prior.
    const float lp = 0.6f * 0.6f, ln = 0.8f * 0.47f;
    EXPECT_FLOAT_EQ(personProbability(MOVING, 0.7f, 0.5f), lp * 0.5f / (lp * 0.5f + ln * 0.5f));
    const float sp = 0.4f * (1 - 0.6f), sn = 0.2f * (1 - 0.47f);
    EXPECT_FLOAT_EQ(personProbability(STILL, 0.6f, 0.3f), sp * 0.3f / (sp * 0.3f + sn * 0.7f));
    DepthObj obj;
    obj.motionState = false; // counts as moving
    obj.appearanceScore = 0.7f;
    obj.personProb = 0.5f;
    std::list<DepthObj> objs = {obj};
    computePersonProb(objs);
    EXPECT_FLOAT_EQ(objs.front().personProb, personProbability(MOVING, 0.7f, 0.5f));

    const std::list<HeadCenter> list = {candidate(10, 50, 0.5f), candidate(20, 30, 0.49995f),
                                        candidate(30, 10, 0.4f)};
    std::list<HeadCenter> best;
    selectHighestScoreHeadCenters(list, best);
    ASSERT_EQ(best.size(), 2u);
    EXPECT_EQ(best.back().pos, Pos(20, 30));
    HeadCenter out;
    selectClosestHeadCenter(Pos(24, 24), list, out);
    EXPECT_EQ(out.pos, Pos(20, 30));
    std::list<HeadCenter> raised = list;
    computeHighHeadCenterScore(0, 30, raised);
    EXPECT_FLOAT_EQ(raised.front().score, 0.5f);
    EXPECT_FLOAT_EQ(raised.back().score, 0.47f);
    std::list<HeadCenter> covered = list;
    const int covers[] = {25, 21, 22};
    int i = 0;
    for (HeadCenter& h : covered)
        h.coverCount = covers[i++];
    selectHighHeadCenter(0, 30, covered, out); // among rows 30 and 10: the larger cover
    EXPECT_EQ(out.pos, Pos(30, 10));
    selectHighHeadCenter(0, 5, covered, out); // none that high: among all
    EXPECT_EQ(out.pos, Pos(10, 50));

    // A rod of 1.7 m whose top falls to 0.85 m (60 degrees): the model's
    // angular acceleration 9.8 sin(theta) / half gives
    // omega^2 = 4 x 9.8 x (1 - cos) / length.
    float speed = 0;
    computeModelSpeed(1.7f, 0.85f, 0.0005f, speed);
    const float expected = 0.85f * std::sqrt(4 * 9.8f * 0.5f / 1.7f) * std::sin(std::acos(0.5f));
    EXPECT_NEAR(speed, expected, expected * 0.01f);
    testing::internal::CaptureStdout();
    computeModelSpeed(1.7f, 0.85f, 0.5f, speed);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("\n deltaT may be too large ", 0), 0u);
    // A step that is not positive would never reach the end angle.
    computeModelSpeed(1.7f, 0.85f, 0, speed);
    EXPECT_EQ(speed, 0.0f);
}
