// Head search by templates on a hand-made frame (fx = fy = 500, cx = 320,
// cy = 240): a torso at 2000 mm below a head disc at 1900 mm around
// (320, 160), a wall at 4000 mm behind. The classifier is a one-example
// model: its single basis vector is the template's features at the true
// head, so the probability is highest there.

#include "HeadSearch.h"
#include "OneExampleClassifier.h"
#include "TemplateHeadSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace headSearch;

namespace {

const int kLabel = 101;

struct Frame
{
    CalibrationParameter cal;
    TOMatrix<int> depth, labels;
    DepthObj obj;
    skeleton::Position head;

    Frame()
    {
        cal.fx = cal.fy = 500;
        cal.cx = 320;
        cal.cy = 240;
        depth.init(640, 480, 4000);
        labels.init(640, 480, 2);
        obj.bbox = Rect(200, 130, 440, 400);
        for (int y = 200; y <= 400; ++y)
            for (int x = 250; x <= 390; ++x)
                paint(x, y, 2000);
        for (int y = 135; y <= 185; ++y)
            for (int x = 295; x <= 345; ++x)
                if ((x - 320) * (x - 320) + (y - 160) * (y - 160) <= 625)
                    paint(x, y, 1900);
        obj.curObjId = kLabel;
        obj.meanX = 320;
        obj.meanY = 290;
        obj.pos3D = Geometry::Pos3D(0, 200, 2000);
        head.col = 320;
        head.line = 160;
        head.pos3d = Geometry::Pos3D(0, 1900 * -80 / 500, 1900);
    }
    void paint(int x, int y, int z)
    {
        depth.set(x, y, z);
        labels.set(x, y, kLabel);
        obj.pixels.emplace_back(x, y, z);
        ++obj.count;
    }
};

std::shared_ptr<HeadClassifier> classifierOf(const Frame& f, double a = -10, double b = 5)
{
    std::list<float> features;
    HeadFeatures::extractDistanceHeadFeatures(f.cal, exampleHeadTemplate(), f.obj, f.depth, f.labels, f.head,
                                              features);
    std::string error;
    auto classifier = oneExampleClassifier(::testing::TempDir(), features, a, b, error);
    EXPECT_TRUE(classifier) << error;
    return classifier;
}

optimizationCommon::Sample at(float x, float y)
{
    optimizationCommon::Sample s;
    s.params = {x, y};
    return s;
}

} // namespace

TEST(TemplateHeadSearch, CostIsOneMinusTheHeadProbability)
{
    const Frame f;
    TemplateEvaluator e;
    e.initEvaluator(f.cal, f.depth, f.labels, f.obj, classifierOf(f));
    // At the example the kernel is 1: 1 - 1 / (1 + exp(-10 + 5)).
    EXPECT_NEAR(e.evaluate(at(320.7f, 160.2f)), 1 - 1 / (1 + std::exp(-5.0)), 1e-5);
    EXPECT_GT(e.evaluate(at(320, 300)), 0.5f);
    // Outside the depth map (either coordinate) the worst cost, without a
    // read: (640, 0) lies inside the storage, on the next row.
    for (const auto& p : {at(-1, 100), at(640, 0), at(100, 480), at(100, -1)})
        EXPECT_EQ(e.evaluate(p), 1.0f);
    optimizationCommon::Sample one;
    one.params = {320};
    EXPECT_THROW(e.evaluate(one), std::out_of_range);
    // Without a classifier every position is the worst.
    TemplateEvaluator none;
    none.initEvaluator(f.cal, f.depth, f.labels, f.obj, nullptr);
    EXPECT_EQ(none.evaluate(at(320, 160)), 1.0f);
}

TEST(TemplateHeadSearch, SearchesFromSeedsReachTheHead)
{
    Frame f;
    f.obj.headCenters.push_back(HeadCenter()); // replaced by the search
    f.obj.headCenter.score = 0.7f;
    const std::list<Pos> seeds = {{312, 150}, {330, 170}, {320, 162}};
    getBestHeadCandidate(f.cal, f.depth, f.labels, classifierOf(f), seeds, f.obj);
    ASSERT_FALSE(f.obj.headCenters.empty());
    for (const HeadCenter& h : f.obj.headCenters) {
        EXPECT_LE(std::abs(h.pos.x - 320), 3);
        EXPECT_LE(std::abs(h.pos.y - 160), 3);
        EXPECT_EQ(h.radius, 150);
        EXPECT_EQ(h.pos3D, Geometry::Pos3D()); // not filled by this search
    }
    // Close candidates merged: at most one per 2-pixel neighbourhood.
    for (auto a = f.obj.headCenters.begin(); a != f.obj.headCenters.end(); ++a)
        for (auto b = std::next(a); b != f.obj.headCenters.end(); ++b)
            EXPECT_FALSE(isClosePos(a->pos, b->pos));
    // The head centre is the best candidate, scored 1 - cost.
    float best = 0;
    for (const HeadCenter& h : f.obj.headCenters)
        best = std::max(best, h.score);
    EXPECT_EQ(f.obj.headCenter.score, best);
    EXPECT_GT(best, 0.95f);
}

TEST(TemplateHeadSearch, CandidatesOfCostOneStillCountAndTheLastBecomesTheHead)
{
    // The probability is 0 everywhere (b = 100): no search moves, every
    // candidate scores 0, and since a head centre of score 0 is always
    // replaced, the last candidate in the box ends as the head centre.
    Frame f;
    f.depth.set(300, 300, 0); // a seed without depth gives no scale: skipped
    const std::list<Pos> seeds = {{300, 250}, {300, 300}, {330, 250}, {210, 135}, {195, 250}};
    getBestHeadCandidate(f.cal, f.depth, f.labels, classifierOf(f, 0, 100), seeds, f.obj);
    std::vector<Pos> listed;
    for (const HeadCenter& h : f.obj.headCenters) {
        listed.push_back(h.pos);
        EXPECT_EQ(h.score, 0);
    }
    // (195, 250) lies left of the box; (210, 135) inside it.
    EXPECT_EQ(listed, (std::vector<Pos>{{300, 250}, {330, 250}, {210, 135}}));
    EXPECT_EQ(f.obj.headCenter.pos, Pos(210, 135));

    // A seed outside the depth map is refused.
    EXPECT_THROW(getBestHeadCandidate(f.cal, f.depth, f.labels, classifierOf(f), {{640, 10}}, f.obj),
                 std::out_of_range);
}

TEST(TemplateHeadSearch, DepthSampleCandidatesCarryTheir3dPoints)
{
    Frame f;
    DepthObj out;
    getAllHeadCandidates(f.cal, f.depth, f.labels, {{320, 150}, {318, 165}, {300, 300}}, f.obj, out);
    EXPECT_EQ(out.count, f.obj.count);
    EXPECT_EQ(out.pixels.size(), f.obj.pixels.size());
    ASSERT_FALSE(out.headCenters.empty());
    double nearest = 1e9;
    for (const HeadCenter& h : out.headCenters) {
        const int z = f.depth.get(h.pos.x, h.pos.y);
        EXPECT_EQ(h.pos3D, Geometry::Pos3D(float(z * (h.pos.x - 320) / 500), float(z * (h.pos.y - 240) / 500),
                                           float(z)));
        nearest = std::min(nearest, std::hypot(h.pos.x - 320, h.pos.y - 160));
    }
    EXPECT_LT(nearest, 10);
    EXPECT_EQ(out.headCenter.pos3D.z, float(f.depth.get(out.headCenter.pos.x, out.headCenter.pos.y)));

    // Without a depth for the object there are no probe rings: no candidates.
    f.obj.pos3D.z = 0.5f;
    f.obj.headCenters.push_back(HeadCenter());
    getAllHeadCandidates(f.cal, f.depth, f.labels, {{320, 150}}, f.obj, out);
    EXPECT_TRUE(out.headCenters.empty());
    EXPECT_EQ(out.headCenter.score, 0);

    HeadCenter h;
    h.pos = Pos(330, 170);
    updateSingle3dPos(f.cal, f.depth, h);
    EXPECT_EQ(h.pos3D, Geometry::Pos3D(1900 * 10 / 500, 1900 * -70 / 500, 1900));
    h.pos = Pos(640, 0);
    EXPECT_THROW(updateSingle3dPos(f.cal, f.depth, h), std::out_of_range);
}

TEST(TemplateHeadSearch, ClosestCandidateAndItsWorking)
{
    DepthObj obj;
    Pos closest(-7, -7);
    testing::internal::CaptureStdout();
    findClosestCandidate(Pos(10, 10), obj, closest);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n gtPos: \n col, line: 10 10");
    EXPECT_EQ(closest, Pos(-7, -7));

    for (const Pos& p : {Pos(20, 10), Pos(10, 0), Pos(13, 14), Pos(7, 6)}) {
        HeadCenter h;
        h.pos = p;
        obj.headCenters.push_back(h);
    }
    testing::internal::CaptureStdout();
    findClosestCandidate(Pos(10, 10), obj, closest);
    const std::string out = testing::internal::GetCapturedStdout();
    // (13, 14) and (7, 6) are both 5 pixels away: the first wins.
    EXPECT_EQ(closest, Pos(13, 14));
    EXPECT_EQ(out, "\n gtPos: \n col, line: 10 10"
                   "\n cand.pos: \n col, line: 20 10\n cand.pos: \n col, line: 10 0"
                   "\n cand.pos: \n col, line: 13 14\n cand.pos: \n col, line: 7 6");
}

TEST(TemplateHeadSearch, HeadsOfTheThreeMethods)
{
    const Frame f;
    const auto classifier = classifierOf(f);
    const std::list<Pos> seeds = {{312, 150}, {330, 170}, {300, 300}};
    skeleton::Position unset;
    unset.jointState = 2;

    // Template method: the object is left as it was; the head takes the
    // head centre's position (the template search gives it no 3-D point).
    skeleton::Position head = unset;
    getBestHeadTemplateMethod(f.cal, f.depth, f.labels, seeds, f.obj, classifier, head);
    EXPECT_LE(std::abs(head.col - 320), 3);
    EXPECT_LE(std::abs(head.line - 160), 3);
    EXPECT_EQ(head.pos3d, Geometry::Pos3D());
    EXPECT_EQ(head.jointState, 2);
    EXPECT_TRUE(f.obj.headCenters.empty());

    // Old method: the best depth-sample candidate with its 3-D point.
    head = unset;
    getBestHeadOldMethod(f.cal, f.depth, f.labels, seeds, f.obj, head);
    DepthObj found;
    getAllHeadCandidates(f.cal, f.depth, f.labels, seeds, f.obj, found);
    EXPECT_EQ(Pos(head.col, head.line), found.headCenter.pos);
    EXPECT_EQ(head.pos3d, found.headCenter.pos3D);
    EXPECT_GT(head.pos3d.z, 0);

    // New method: the candidate the classifier finds most probable, here the
    // one at the head.
    head = unset;
    getBestHeadNewMethod(f.cal, f.depth, f.labels, seeds, f.obj, classifier, skeleton::SkeletonModel(), head);
    EXPECT_LT(std::hypot(head.col - 320, head.line - 160), 10);
    EXPECT_EQ(head.pos3d.z, float(f.depth.get(head.col, head.line)));

    // Without a depth-sample candidate both keep the head they were given.
    const std::list<Pos> wall = {{100, 50}};
    head = unset;
    getBestHeadOldMethod(f.cal, f.depth, f.labels, wall, f.obj, head);
    getBestHeadNewMethod(f.cal, f.depth, f.labels, wall, f.obj, classifier, skeleton::SkeletonModel(), head);
    EXPECT_EQ(head.col, -1);
    EXPECT_EQ(head.pos3d, Geometry::Pos3D());
}

TEST(TemplateHeadSearch, SeedsOfTheObjectItself)
{
    Frame f;
    const auto classifier = classifierOf(f);
    testing::internal::CaptureStdout();
    skeleton::Position oldHead, newHead, templateHead;
    detectBestHeadCandidate(f.cal, f.obj, f.depth, f.labels, oldHead);
    detectBestHeadCandidateNew(f.cal, f.obj, f.depth, f.labels, classifier, skeleton::SkeletonModel(), newHead);
    detectBestHeadCandidateTemplateBased(f.cal, f.obj, f.depth, f.labels, classifier, templateHead);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("\n detectBestHeadCandidate: \n number of seeds: "), 0u) << out;
    EXPECT_NE(out.find("\n detectBestHeadCandidateNew: \n number of seeds: "), std::string::npos) << out;
    for (const skeleton::Position* h : {&oldHead, &newHead, &templateHead})
        EXPECT_LT(std::hypot(h->col - 320, h->line - 160), 10) << h->col << "," << h->line;

    detectAllHeadCandidateTemplateBased(f.cal, f.depth, f.labels, classifier, f.obj);
    ASSERT_FALSE(f.obj.headCenters.empty());
    EXPECT_LT(std::hypot(f.obj.headCenter.pos.x - 320, f.obj.headCenter.pos.y - 160), 10);
}
