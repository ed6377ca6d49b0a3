// Head search on depth samples on small synthetic maps: seed filter, probe
// rings and their tolerances, the cost, the search and the de-duplication.

#include "HeadSearch.h"
#include "bvRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <random>
#include <string>
#include <vector>

using namespace headSearch;

namespace {

const int kLabel = 101;

// A map of w x h at `depth` everywhere, labelled kLabel where the depth is
// not 0.
struct Maps
{
    TOMatrix<int> depth, labels;
    Maps(int w, int h, int d)
    {
        depth.init(w, h, d);
        labels.init(w, h, d ? kLabel : 2);
    }
    void set(int c, int r, int d, int label = kLabel)
    {
        depth.set(c, r, d);
        labels.set(c, r, label);
    }
    void disc(int cx, int cy, int radius, int d)
    {
        for (int r = cy - radius; r <= cy + radius; ++r)
            for (int c = cx - radius; c <= cx + radius; ++c)
                if ((c - cx) * (c - cx) + (r - cy) * (r - cy) <= radius * radius)
                    set(c, r, d);
    }
};

} // namespace

TEST(HeadSearch, SeedsStandOutInThreeOfEightDirections)
{
    struct Case
    {
        const char* name;
        int centre;       // depth at the seed
        int around;       // depth of the ring of directions 0, 4, 8 (others stay at 3000)
        bool good;
    };
    for (const Case& k : {Case{"noDepthAtSeed", 0, 3000, true}, Case{"flat", 3000, 3000, false},
                          Case{"threeBehindBy201", 3000, 3201, true}, Case{"threeBehindBy200", 3000, 3200, false},
                          Case{"threeWithoutDepth", 3000, 0, true}}) {
        Maps m(60, 60, 3000);
        m.set(30, 30, k.centre);
        Pos probe;
        for (int dir : {0, 4, 8}) {
            computePixCoOrdinate(m.depth, Pos(30, 30), 12, dir, probe);
            m.set(probe.x, probe.y, k.around);
        }
        EXPECT_EQ(isConvexPoint(Pos(30, 30), 12, m.depth), k.good) << k.name;
    }
}

TEST(HeadSearch, ProbeRingsAndTheirTolerances)
{
    // Outer ring: a probe counts when it has no depth or lies more than 150 mm
    // behind the centre; a run of good directions tolerates single gaps.
    struct Outer
    {
        int behind;
        int expected;
    };
    for (const Outer& k : {Outer{150, 0}, Outer{151, 32}}) {
        Maps m(100, 100, 3000 + k.behind);
        m.disc(50, 50, 8, 3000);
        int n = -1;
        computeOuterCoverage(m.depth, Pos(50, 50), 15, n);
        EXPECT_EQ(n, k.expected) << k.behind;
    }
    // Inner ring: -100/+200 mm below 4001 mm, 300 mm either way from there.
    struct Inner
    {
        int centre, ring;
        bool good;
    };
    for (const Inner& k : {Inner{4000, 3901, true}, Inner{4000, 3900, false}, Inner{4000, 4199, true},
                           Inner{4000, 4200, false}, Inner{4001, 3702, true}, Inner{4001, 3701, false},
                           Inner{4001, 4300, true}, Inner{4001, 4301, false}, Inner{4000, 0, true}}) {
        Maps m(100, 100, k.ring);
        m.labels.init(100, 100, kLabel);
        m.set(50, 50, k.centre);
        int n = -1;
        computeInnerCoverage(kLabel, m.depth, m.labels, Pos(50, 50), 6, n);
        EXPECT_EQ(n, k.good ? 32 : 0) << k.centre << " " << k.ring;
    }
}

// The outer ring's run length is the size of findLongestRange's list: every
// sequence of up to 12 values (runs through the end, single and double gaps,
// all and none), then random rings of 32, on one pair of buffers reused from
// longer sequences to shorter ones.
TEST(HeadSearch, RunLengthIsTheLongestRangesSize)
{
    std::vector<int> values, doubled;
    const auto check = [&values, &doubled] {
        std::list<int> run;
        findLongestRange(values, 1, 1, run);
        std::string text;
        for (int v : values)
            text += char('0' + v);
        EXPECT_EQ(longestRunLength(values, doubled), int(run.size())) << text;
    };
    for (int n = 12; n >= 1; --n)
        for (unsigned bits = 0; bits < (1u << n); ++bits) {
            values.resize(std::size_t(n));
            for (int i = 0; i < n; ++i)
                values[std::size_t(i)] = int((bits >> i) & 1u);
            check();
        }
    std::mt19937 random(7);
    values.resize(32);
    for (int k = 0; k < 2000; ++k) {
        for (int& v : values)
            v = random() % 4 != 0;
        check();
    }
}

TEST(HeadSearch, CostAndSearchFindAHeadOnShoulders)
{
    // A head disc of 14 pixels on a body whose top lies below it.
    Maps m(200, 200, 0);
    for (int r = 112; r < 200; ++r)
        for (int c = 60; c < 140; ++c)
            m.set(c, r, 3050);
    m.disc(100, 100, 14, 3000);
    for (int r = 100; r < 112; ++r)
        for (int c = 94; c < 107; ++c)
            m.set(c, r, 3020); // neck
    const int radius = 18, inner = 7;
    EXPECT_FLOAT_EQ(evaluateSample(kLabel, m.labels, m.depth, radius, inner, Pos(5, 5)), 0.95f) << "off the object";
    m.labels.set(6, 6, 999);
    m.depth.set(6, 6, 3000);
    EXPECT_FLOAT_EQ(evaluateSample(kLabel, m.labels, m.depth, radius, inner, Pos(6, 6)), 0.95f)
        << "on another object";
    const float atHead = evaluateSample(kLabel, m.labels, m.depth, radius, inner, Pos(100, 100));
    EXPECT_LE(atHead, 0.1f);
    EXPECT_GT(evaluateSample(kLabel, m.labels, m.depth, radius, inner, Pos(80, 150)), 0.3f) << "on the body";

    DepthObj obj;
    obj.curObjId = kLabel;
    obj.bbox = Rect(60, 86, 139, 199);
    std::list<Pos> seeds = {Pos(92, 95), Pos(108, 106), Pos(100, 92), Pos(75, 130)};
    getHeadCenterPatternSearch(seeds, radius, inner, m.depth, kLabel, m.labels, 0.35f, obj);
    ASSERT_FALSE(obj.headCenters.empty());
    double nearest = 1e9;
    for (const HeadCenter& h : obj.headCenters)
        nearest = std::min(nearest, std::hypot(h.pos.x - 100, h.pos.y - 100));
    // Half the head's radius: the rings fit best a little above the centre,
    // where the neck leaves the outer ring.
    EXPECT_LE(nearest, 7.0);
    EXPECT_LE(std::hypot(obj.headCenter.pos.x - 100, obj.headCenter.pos.y - 100), 7.0)
        << obj.headCenter.pos.x << "," << obj.headCenter.pos.y;
    EXPECT_NEAR(obj.headCenter.score, (1 - atHead) * 0.35f, 0.05f);
    EXPECT_LE(obj.headCenter.score, 0.35f);
}

TEST(HeadSearch, AnObjectsSearchesGiveEverySeedsOwnSearch)
{
    // Two objects searched one after the other on maps of the same size,
    // the second's head where the first's shoulders were: each object's
    // candidates are those of a search from every seed alone on its own
    // maps, whatever positions the searches before it went through.
    const Pos seedsAt[] = {Pos(92, 95), Pos(108, 106), Pos(100, 92), Pos(75, 130), Pos(120, 120)};
    const std::list<Pos> seeds(std::begin(seedsAt), std::end(seedsAt));
    const int radius = 18, inner = 7;
    for (const Pos head : {Pos(100, 100), Pos(112, 118), Pos(100, 100)}) {
        Maps m(200, 200, 0);
        for (int r = head.y + 12; r < 200; ++r)
            for (int c = head.x - 40; c < head.x + 40; ++c)
                m.set(c, r, 3050);
        m.disc(head.x, head.y, 14, 3000);
        DepthObj obj;
        obj.curObjId = kLabel;
        obj.bbox = Rect(head.x - 40, head.y - 14, head.x + 39, 199);
        getHeadCenterPatternSearch(seeds, radius, inner, m.depth, kLabel, m.labels, 0.35f, obj);

        Evaluator alone;
        initEvaluator(kLabel, m.labels, radius, inner, m.depth, alone);
        std::list<HeadCenter> expected;
        for (const Pos& seed : seeds) {
            optimizationCommon::Sample best;
            getBestSamplePatternSearch(seed, radius, alone, best);
            HeadCenter h;
            h.pos = Pos(int(best.params[0]), int(best.params[1]));
            h.score = (1 - best.value) * 0.35f;
            if (best.value != 1.0f && double(best.value) <= 0.282 && isGoodHeadPos(h.pos, obj.bbox))
                expected.push_back(h);
        }
        mergeCloseHeadCenters(expected);
        ASSERT_FALSE(expected.empty()) << head.x << "," << head.y;
        ASSERT_EQ(obj.headCenters.size(), expected.size()) << head.x << "," << head.y;
        auto e = expected.begin();
        for (const HeadCenter& h : obj.headCenters) {
            EXPECT_EQ(h.pos, e->pos) << head.x << "," << head.y;
            EXPECT_EQ(h.score, e->score) << head.x << "," << head.y;
            ++e;
        }
    }
}

TEST(HeadSearch, CandidatesInsideTheBoxAndOnePerCluster)
{
    struct Case
    {
        Pos p;
        bool good;
    };
    const Rect box(10, 20, 50, 80);
    for (const Case& k : {Case{Pos(10, 40), false}, Case{Pos(11, 40), true}, Case{Pos(49, 79), true},
                          Case{Pos(50, 40), false}, Case{Pos(30, 20), false}, Case{Pos(30, 80), false}})
        EXPECT_EQ(isGoodHeadPos(k.p, box), k.good) << k.p.x << "," << k.p.y;

    std::list<HeadCenter> list(4);
    const Pos at[] = {Pos(10, 10), Pos(12, 12), Pos(13, 10), Pos(40, 40)};
    int i = 0;
    for (HeadCenter& h : list) {
        h.pos = at[i];
        h.score = float(i++);
    }
    mergeCloseHeadCenters(list);
    ASSERT_EQ(list.size(), 3u);
    auto it = list.begin();
    EXPECT_EQ(it->pos, Pos(10, 10));
    EXPECT_FLOAT_EQ(it->score, 0.f) << "the first of a cluster stays unchanged";
    EXPECT_EQ((++it)->pos, Pos(13, 10)) << "three columns away stays";
    EXPECT_EQ((++it)->pos, Pos(40, 40));
}
