#include "ltt/CMultiVectorTPObject.h"
#include "ltt/CTPObject.h"
#include "ltt/Constant.h"

#include "f2f/CMultiVectorsObjects.h"
#include "f2f/ParametrableF2Ftracking.h"

#include "../../f2f/tests/TrackerFixtures.h"

#include "vyrDataActor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

using f2fTest::colourImage;
using f2fTest::person;
using f2fTest::trackerParameters;

namespace {

using Node = QSharedPointer<vyrDataLinkedPhysicalObject>;

CSynchronizer stamp(unsigned int frame)
{
    CSynchronizer s;
    s.setDateTime(QDateTime(QDate(2026, 12, 14), QTime(8, 0)).addMSecs(frame * 40));
    s.setFrameNumber(frame);
    return s;
}

// A person: image box at column x, 3-D centroid at cx millimetres.
struct Person
{
    int x;
    float cx;
};

struct TrackRun
{
    std::vector<std::vector<unsigned int>> ids;   // per frame, in node order
    std::vector<std::vector<double>> reliability; // per frame, in node order
    // Per frame: positions of the previous frame's nodes continued in it.
    std::vector<std::vector<std::size_t>> continued;
    int newActorLines = 0;
};

// The frame-to-frame stage, then the long-term stage as the tracker process
// runs it, with the greedy linking or the assignment after the first frame.
TrackRun track(const std::vector<std::vector<Person>>& frames, bool greedy, double threshold = 0.5)
{
    vyr::ParametrableF2Ftracking driver;
    ltt::CMultiVectorTPObject manager;
    // 3-D and 2-D distance: the long-term score uses the 3-D distance.
    const Parameters p = trackerParameters({1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, threshold, 3);
    ::testing::internal::CaptureStdout();
    driver.init();
    driver.setParameters(p);
    manager.setParameters(p);
    ltt::Constant::init();
    TrackRun run;
    std::list<Node> previous;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        std::list<std::shared_ptr<vyrDataPhysicalObject>> objects;
        for (const Person& someone : frames[f])
            objects.push_back(person({someone.x, 100, 40, 80}, {someone.cx, 0, 3000}));
        std::list<Node> nodes;
        driver.apply(colourImage(), objects, nodes);
        manager.setSync(stamp(unsigned(f)));
        std::list<QSharedPointer<vyrDataActor>> actors;
        std::vector<std::shared_ptr<ltt::CTPObject>> created;
        if (f == 0)
            manager.createObjsFirstFrame(nodes, driver.history(), actors, created);
        else if (greedy)
            manager.setLink(nodes, driver.history(), actors, created);
        else
            manager.setLinkByHungarian(nodes, driver.history(), actors, created);
        manager.addVtTPO(created);
        manager.removeOldTPO();

        // Actors in node order.
        run.ids.emplace_back();
        run.reliability.emplace_back();
        for (const Node& n : nodes)
            for (const auto& tpo : created)
                if (tpo->getLPOId() == n->id) {
                    run.ids.back().push_back(tpo->actor->getIdent());
                    run.reliability.back().push_back(tpo->actor->getReliability());
                }
        const auto& lists = driver.history().continuedIds().m_vtLPOFatherIds;
        run.continued.emplace_back();
        if (lists.size() >= 2) {
            std::size_t position = 0;
            for (const Node& n : previous) {
                const std::vector<int>& ids = lists[lists.size() - 2];
                if (std::find(ids.begin(), ids.end(), n->id) != ids.end())
                    run.continued.back().push_back(position);
                ++position;
            }
        }
        previous = nodes;
    }
    run.newActorLines = f2fTest::occurrences(::testing::internal::GetCapturedStdout(), " create new actor \n");
    return run;
}

} // namespace

// The greedy linking gives the assignment's identifiers on these frames: two
// people kept, a newcomer, and two nodes reaching one person, where the
// better-scoring node continues the person and the other starts a new one.
TEST(GreedyLinking, ContinuesPeopleAsTheAssignmentDoes)
{
    const std::vector<std::vector<Person>> frames = {
        {{100, 0}, {300, 1000}},
        {{102, 0}, {302, 1000}},
        {{104, 0}, {304, 1000}, {500, 2000}},
        {{108, 200}, {104, 0}},
    };
    const std::vector<std::vector<unsigned int>> expected = {{1, 2}, {1, 2}, {1, 2, 3}, {4, 1}};
    const TrackRun greedy = track(frames, true);
    const TrackRun assigned = track(frames, false);
    EXPECT_EQ(greedy.ids, expected);
    EXPECT_EQ(assigned.ids, expected);
    EXPECT_EQ(greedy.newActorLines, 2); // the newcomer and the second node on person 1
    // Each continued person's reliability is its link score, as with the
    // assignment; new people start at 0.
    for (std::size_t f = 1; f < frames.size(); ++f)
        for (std::size_t k = 0; k < greedy.ids[f].size(); ++k)
            EXPECT_DOUBLE_EQ(greedy.reliability[f][k], assigned.reliability[f][k]) << "frame " << f << " node " << k;
    EXPECT_GT(greedy.reliability[1][0], 0.5);
    EXPECT_EQ(greedy.reliability[2][2], 0.0);
    // The continued nodes of each previous frame are recorded for the
    // frame-to-frame look-back, as with the assignment.
    const std::vector<std::vector<std::size_t>> continued = {{}, {0, 1}, {0, 1}, {0}};
    EXPECT_EQ(greedy.continued, continued);
    EXPECT_EQ(assigned.continued, continued);
}

// A pair scored below the threshold is never continued, so it must not steer
// the assignment. Two people 850 mm apart; in the next frame node x is 300 mm
// from person 1 (score ~0.56) and 550 mm from person 2 (~0.36: linked frame
// to frame, but below the threshold 0.4), node y 450 mm from person 1 (~0.44)
// and too far from person 2 to be linked. Counting the rejected pair, the
// largest sum gives person 1 to y and person 2 to x, which is then refused:
// the node closest to person 1 would lose them. Person 1 goes on with x, y
// starts a new person, as the greedy linking decides too.
TEST(Assignment, APairBelowTheThresholdTakesNoPersonAway)
{
    const std::vector<std::vector<Person>> frames = {
        {{100, 0}, {130, 850}},
        {{115, 300}, {100, -450}},
    };
    const std::vector<std::vector<unsigned int>> expected = {{1, 2}, {1, 3}};
    EXPECT_EQ(track(frames, false, 0.4).ids, expected);
    EXPECT_EQ(track(frames, true, 0.4).ids, expected);
}

TEST(GreedyLinking, UniqueFeatureAndContinuedNodeRecords)
{
    struct Case
    {
        std::vector<double> weights;
        int k;
        bool unique;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0}, 6, true},
        {{0, 0, 0, 0, 0, 0, 2, 0, 0, 1, 0, 0}, 6, false},
        {{0, 0, 0, 0, 0, 0, 2, 0, 0, -1, 0, 0}, 6, true}, // no other weight above 0
        {{0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0}, 5, false},
        {{0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0}, 12, false},
        {{0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0}, -1, false},
    };
    for (const Case& c : cases) {
        ltt::CMultiVectorTPObject manager;
        Parameters p;
        p.vtFtWeights = c.weights;
        manager.setParameters(p);
        EXPECT_EQ(manager.isUniqueFeature(c.k), c.unique) << "feature " << c.k;
    }

    // A node is recorded `back` frames before the newest frame's entry.
    CMultiVectorsObjects window;
    window.continuedIds().m_vtLPOFatherIds.assign(3, {});
    EXPECT_TRUE(ltt::CMultiVectorTPObject::update_m_vtLPOFatherIds(window, 7, 1));
    EXPECT_TRUE(ltt::CMultiVectorTPObject::update_m_vtLPOFatherIds(window, 8, 2));
    EXPECT_FALSE(ltt::CMultiVectorTPObject::update_m_vtLPOFatherIds(window, 9, 3));
    EXPECT_EQ(window.continuedIds().m_vtLPOFatherIds,
              (std::vector<std::vector<int>>{{8}, {7}, {}}));
}

TEST(TrackedObject, NewestLinkedNodeAndActorFromTheStart)
{
    QSharedPointer<vyrDataActor> actor(new vyrDataActor);
    ltt::CTPObject tpo(actor, 3.0, trackerParameters());
    EXPECT_EQ(tpo.actor, actor);
    EXPECT_EQ(tpo.lastFrame, 3.0);
    EXPECT_EQ(tpo.getLPOId(), -1);
    for (int id : {4, 9}) {
        QSharedPointer<vyrDataLinkedPhysicalObject> n(new vyrDataLinkedPhysicalObject);
        n->id = id;
        actor->addLinkedPhysicalObject(n);
    }
    EXPECT_EQ(tpo.getLPOId(), 9);
    EXPECT_EQ(ltt::CTPObject(3.0, trackerParameters()).getLPOId(), -1);
}

namespace {

// Frames of two people at 3 m walking along the image side by side (60 px,
// 500 mm apart), each frame `step` px and 40 mm to the right; frames in
// [mergeFrom, mergeTo) hold them as one detection (between the two), frames
// in [hideFrom, hideTo) hold only the first. `swap` lists the second person
// first.
std::vector<std::vector<Person>> sideBySide(int frames, int mergeFrom, int mergeTo, int hideFrom = -1,
                                            int hideTo = -1)
{
    std::vector<std::vector<Person>> out;
    for (int f = 0; f < frames; ++f) {
        const int x = 100 + 2 * f;
        const float cx = 40.0f * float(f);
        if (f >= mergeFrom && f < mergeTo)
            out.push_back({{x + 30, cx + 250}});
        else if (f >= hideFrom && f < hideTo)
            out.push_back({{x, cx}});
        else
            out.push_back({{x, cx}, {x + 60, cx + 500}});
    }
    return out;
}

} // namespace

// Two people walking together detected as one for longer than the window
// (3 frames here), or the second hidden behind the first: when they come
// apart each gets their own identifier back, on their own side.
TEST(Assignment, PeopleComeBackUnderTheirIdentifiersAfterAMergeOrAnOcclusion)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<Person>> frames;
    };
    const Case cases[] = {
        {"merged for 8 frames", sideBySide(30, 16, 24)},
        {"merged for 2 frames", sideBySide(22, 16, 18)},
        {"second hidden for 10 frames", sideBySide(34, -1, -1, 16, 26)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TrackRun run = track(c.frames, false);
        EXPECT_EQ(run.ids.front(), (std::vector<unsigned int>{1, 2}));
        EXPECT_EQ(run.ids.back(), (std::vector<unsigned int>{1, 2}));
        for (const auto& ids : run.ids)
            for (unsigned int id : ids)
                EXPECT_LE(id, 2u) << "no third identifier";
    }
}

// A person who changes shape and place at once (a box of another shape half
// a metre on, as on sitting up or standing up from a bed) and is missed for
// some frames meanwhile keeps their identifier; somebody appearing far from
// any lost person gets a new one.
TEST(Assignment, APersonChangingPostureKeepsTheirIdentifier)
{
    std::vector<std::vector<Person>> frames;
    for (int f = 0; f < 8; ++f)
        frames.push_back({{100, 0}});
    for (int f = 0; f < 5; ++f)
        frames.push_back({});
    for (int f = 0; f < 8; ++f)
        frames.push_back({{140, 450}});
    frames.push_back({{140, 450}, {500, 3000}});
    const TrackRun run = track(frames, false);
    EXPECT_EQ(run.ids[12 + 1], std::vector<unsigned int>{1});
    EXPECT_EQ(run.ids.back(), (std::vector<unsigned int>{1, 2}));
}
