/*
 * Exercises the life of a track as a chain of objects, one per frame. The first object gets its
 * state from createNewTPO; each later one takes over its father's history through setFatherData
 * and then adds its own frame through setCurrentData, with the statistics calls after that. Small
 * builders supply parameters, nodes, time stamps and feature states, so each test varies only the
 * numbers it checks. The last tests cover the static link and score helpers, the process-wide
 * threshold table and the ageing of waiting persons in the manager.
 */
#include "ltt/CMultiVectorTPObject.h"
#include "ltt/CTPObject.h"
#include "ltt/Constant.h"
#include "TrajectoryWindow.h"

#include "vyrDataActor.h"
#include "vyrDataLinkedPhysicalObject.h"
#include "vyrDataPhysicalObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using ltt::CTPObject;

namespace {

// The window of 3 set here also decides the last waiting-person check, which does not override it.
Parameters weights(std::vector<double> w)
{
    Parameters p;
    p.vtFtWeights = std::move(w);
    p.timeWd = 3;
    p.f2fThrld = 0.5;
    return p;
}

QSharedPointer<vyrDataLinkedPhysicalObject> node(int id, cv::Point3f position = {0, 0, 0})
{
    QSharedPointer<vyrDataLinkedPhysicalObject> n(new vyrDataLinkedPhysicalObject);
    n->id = id;
    n->physicalObject = std::make_shared<vyrDataPhysicalObject>();
    n->physicalObject->setPosition(position);
    return n;
}

// Frame number and time are set independently, so a test can advance the frame while the clock
// stands still or, with negative ms, runs backwards.
CSynchronizer stamp(unsigned int frame, qint64 ms)
{
    CSynchronizer s;
    s.setDateTime(QDateTime(QDate(2026, 12, 14), QTime(8, 0)).addMSecs(ms));
    s.setFrameNumber(frame);
    return s;
}

// Fills only feature 8, so the statistics tests give that index a weight of 1.
type_feature_state_LPO shapeRatio(float value)
{
    type_feature_state_LPO s;
    s.ftValues[8] = value;
    return s;
}

// A track of one frame, then continued by a second object with the given
// link score.
struct Continued
{
    std::shared_ptr<CTPObject> father, son;
};

// The order matters: the son inherits from the father before its own frame is added, and its
// statistics are initialised before they are updated. The 0.6 cut is applied here, inclusively, so
// a score of 0.59 leaves updateFtMeanAndStdDev uncalled.
Continued continueTrack(const Parameters& p, const type_feature_state_LPO& first,
                        const type_feature_state_LPO& second, float linkScore, qint64 secondMs = 100)
{
    Continued c;
    c.father = std::make_shared<CTPObject>(0.0, p);
    QSharedPointer<vyrDataActor> a(new vyrDataActor);
    c.father->createNewTPO(node(1), first, a, stamp(0, 0));
    c.son = std::make_shared<CTPObject>(1.0, p);
    QSharedPointer<vyrDataActor> b(new vyrDataActor);
    c.son->setFatherData(c.father, b);
    c.son->setCurrentData(node(2, {100, 0, 0}), b, second, stamp(1, secondMs));
    c.son->initFtMeanAndStdDev(second);
    if (linkScore >= 0.6f)
        c.son->updateFtMeanAndStdDev(second, std::vector<type_feature_compare>(12));
    return c;
}

TEST(TrackedObject, NewTrackStartsItsStatistics)
{
    const Parameters p = weights({0, 0, 0, 0, 0, 0, 0, 1, 1, 0.01, 0, 0});
    CTPObject t(0.0, p);
    QSharedPointer<vyrDataActor> a(new vyrDataActor);
    t.createNewTPO(node(7), shapeRatio(1.5f), a, stamp(0, 0));
    EXPECT_EQ(t.nbFrames, 1);
    EXPECT_EQ(a->getSpeed(), 0.0);
    EXPECT_EQ(a->getTrajectory().size(), 1u);
    EXPECT_EQ(a->getLinkedPhysicalObjectList().size(), 1u);
    EXPECT_FLOAT_EQ(t.ftMean[8], 1.5f);
    EXPECT_EQ(t.ftStdDev[8], 0.0f);
    EXPECT_EQ(t.nbObservations[8], 1.0);
    EXPECT_EQ(t.nbObservations[0], 0.0);
}

TEST(TrackedObject, MeanAndDeviationFollowTheTrackOnlyForGoodLinks)
{
    const Parameters p = weights({0, 0, 0, 0, 0, 0, 0, 1, 1, 0.01, 0, 0});
    const Continued good = continueTrack(p, shapeRatio(1), shapeRatio(3), 0.6f);
    // Values 1 and 3 have mean 2 and squared deviations 1 + 1 = 2. The deviation divides by n - 1
    // = 1, giving sqrt(2); dividing by n would give 1.
    EXPECT_FLOAT_EQ(good.son->ftMean[8], 2.0f);
    EXPECT_FLOAT_EQ(good.son->ftSqDevSum[8], 2.0f);
    EXPECT_FLOAT_EQ(good.son->ftStdDev[8], std::sqrt(2.0f));
    EXPECT_EQ(good.son->nbFrames, 2);

    const Continued weak = continueTrack(p, shapeRatio(1), shapeRatio(3), 0.59f);
    // The mean is still the father's 1: the son's value of 3 has not entered it.
    EXPECT_FLOAT_EQ(weak.son->ftMean[8], 1.0f);
}

TEST(TrackedObject, SpeedUsesTheLastPointAndIsZeroWithoutTimeStep)
{
    const Parameters p = weights({0, 0, 0, 0, 0, 0, 0, 1, 0, 0.01, 0, 0});
    struct Case
    {
        qint64 ms;
        double speed;
    };
    for (const Case& c : {Case{100, 0.0}, Case{0, 0.0}, Case{-40, 0.0}}) {
        // The father's actor has one point: no speed yet.
        const Continued t = continueTrack(p, {}, {}, 0.9f, c.ms);
        EXPECT_EQ(t.son->actor->getSpeed(), c.speed) << c.ms;
    }
    // A third frame: 100 mm in 50 ms.
    for (const Case& c : {Case{150, 2.0}, Case{100, 0.0}, Case{90, 0.0}}) {
        // The second object stands at x = 100 at 100 ms, so third stamps of 150, 100 and 90 ms
        // give steps of 50, 0 and -10 ms over the same 100 mm.
        Continued t = continueTrack(p, {}, {}, 0.9f);
        auto third = std::make_shared<CTPObject>(2.0, p);
        QSharedPointer<vyrDataActor> a(new vyrDataActor);
        third->setFatherData(t.son, a);
        third->setCurrentData(node(3, {200, 0, 0}), a, {}, stamp(2, c.ms));
        // Dividing 100 mm by the zero step would give infinity.
        EXPECT_TRUE(std::isfinite(a->getSpeed()));
        EXPECT_DOUBLE_EQ(a->getSpeed(), c.speed) << c.ms;
    }
}

TEST(TrackedObject, SonKeepsTheLastTwentyLinkedObjects)
{
    const Parameters p = weights({0, 0, 0, 0, 0, 0, 0, 1, 0, 0.01, 0, 0});
    auto father = std::make_shared<CTPObject>(0.0, p);
    // The actor is filled by hand, bypassing createNewTPO, to get a list longer than the inherited
    // limit.
    father->actor = QSharedPointer<vyrDataActor>(new vyrDataActor);
    for (int i = 1; i <= 25; ++i)
        father->actor->addLinkedPhysicalObject(node(i));
    CTPObject son(1.0, p);
    QSharedPointer<vyrDataActor> a(new vyrDataActor);
    son.setFatherData(father, a);
    son.setCurrentData(node(26), a, {}, stamp(1, 40));
    const auto list = a->getLinkedPhysicalObjectList();
    // Nodes 6 to 25 are the twenty inherited; the son's own node 26 comes on top.
    ASSERT_EQ(list.size(), 21u);
    EXPECT_EQ(list.front()->id, 6);
    EXPECT_EQ(list.back()->id, 26);
}

// A track's history lives once, in its newest object: continuing the track
// hands the trajectory and the appearance memory over instead of copying
// them, so what a long track keeps grows with its length, not its square;
// and of the trajectory only the latest points its readers read are kept,
// so that it stops growing once the track is older than that window.
TEST(TrackedObject, ContinuingATrackMovesItsHistoryToTheSon)
{
    const Parameters p = weights({0, 0, 0, 0, 0, 0, 1, 1, 0, 0.01, 0, 0});
    const auto colourState = [] {
        type_feature_state_LPO s;
        s.dCol = std::shared_ptr<double[]>(new double[1]{0});
        return s;
    };
    std::vector<std::shared_ptr<CTPObject>> track;
    track.push_back(std::make_shared<CTPObject>(0.0, p));
    QSharedPointer<vyrDataActor> first(new vyrDataActor);
    track.back()->createNewTPO(node(1, {0, 0, 0}), colourState(), first, stamp(1, 0));
    // Twenty frames past the window, so that old points really have to be dropped.
    const int frames = int(trajectoryKeptPoints) + 20;
    for (int f = 2; f <= frames; ++f) {
        auto son = std::make_shared<CTPObject>(double(f), p);
        QSharedPointer<vyrDataActor> a(new vyrDataActor);
        son->setFatherData(track.back(), a);
        son->setCurrentData(node(f, {float(10 * f), 0, 0}), a, colourState(), stamp(unsigned(f), 40 * f));
        track.push_back(son);
    }
    std::size_t points = 0;
    std::size_t colours = 0;
    for (const auto& t : track) {
        points += t->actor->getTrajectory().size();
        colours += t->ftData.vtDCol.size();
    }
    // The sum runs over every object of the track, so it equals one window only if the fathers
    // keep no points of their own.
    EXPECT_EQ(points, trajectoryKeptPoints);
    // One colour entry per frame in total; copying at each step would add up to 1 + 2 + ... +
    // frames.
    EXPECT_EQ(colours, std::size_t(frames));
    const auto& trajectory = track.back()->actor->getTrajectory();
    ASSERT_EQ(trajectory.size(), trajectoryKeptPoints);
    // With 20 frames beyond the window, the oldest point kept is that of frame 21.
    EXPECT_EQ(trajectory.begin()->first.getFrameNumber(), unsigned(frames) - trajectoryKeptPoints + 1);
    EXPECT_EQ(trajectory.rbegin()->second.x, float(10 * frames));
    // The speed still comes from the inherited last point: 10 mm in 40 ms.
    EXPECT_DOUBLE_EQ(track.back()->actor->getSpeed(), 0.25);
}

TEST(TrackedObject, FeatureScoreBlendsFrameToFrameAndLongTermByObservations)
{
    const Parameters p = weights({1, 0, 0, 0, 0, 0, 0, 1, 0, 0.01, 0, 0});
    std::vector<type_feature_compare> c(12);
    c[0].score = 0.5f;
    c[0].reliability = 1.0f;
    struct Case
    {
        double observations;
        double expected; // feature 0: the long-term score is the frame-to-frame one
    };
    // The frame-to-frame part always weighs 0.8; the long-term part grows to 0.2 at 50
    // observations and stays there. With both scores at 0.5 this gives 0.4, 0.45, 0.5 and 0.5, so
    // a feature without observations is not scaled back up.
    for (const Case& k : {Case{0, 0.8 * 0.5}, Case{25, 0.8 * 0.5 + 0.1 * 0.5}, Case{50, 0.5}, Case{80, 0.5}}) {
        auto t = std::make_shared<CTPObject>(0.0, p);
        t->nbObservations[0] = k.observations;
        EXPECT_NEAR(CTPObject::computeFeatureScore(t, {}, c, 0, false), k.expected, 1e-9) << k.observations;
    }
}

TEST(TrackedObject, BestSonPerFatherAndBoundedColourMemory)
{
    CTPObject::LinkMap links;
    CTPObject::updateLink(4, 10, 0.7f, {}, links);
    CTPObject::updateLink(4, 11, 0.7f, {}, links);
    // On an equal score the link entered first stays; only a higher one replaces it.
    EXPECT_EQ(links.at(4).lpoId, 10u);
    CTPObject::updateLink(4, 12, 0.8f, {}, links);
    EXPECT_EQ(links.at(4).lpoId, 12u);

    CTPObject t(0.0, weights(std::vector<double>(12, 0)));
    // Holding this pointer keeps its address from being reused, so the comparison after the loop
    // really shows that the oldest entry was dropped.
    std::shared_ptr<double[]> first(new double[1]{1});
    for (int i = 0; i < 351; ++i) {
        type_feature_state_LPO s;
        s.dCol = i == 0 ? first : std::shared_ptr<double[]>(new double[1]{0});
        t.insertDCol(s);
    }
    EXPECT_EQ(t.ftData.vtDCol.size(), 350u);
    EXPECT_NE(t.ftData.vtDCol.front(), first);

    // Starting from twenty ones shows that init both shrinks the table and overwrites its values.
    // The table is shared by the process and is left at zeros for later tests.
    ltt::Constant::vtFtThrld.assign(20, 1.0);
    ltt::Constant::init();
    EXPECT_EQ(ltt::Constant::vtFtThrld, std::vector<double>(12, 0.0));
}

TEST(TrackedObject, UnknownFeatureNumberIsRefusedWithoutEndingTheProgram)
{
    // Starts true so that the false below must come from the call; the flag is needed because 0.0
    // could also be an ordinary value.
    bool valid = true;
    EXPECT_EQ(CTPObject::getCurrValOfStandFt({}, std::vector<type_feature_compare>(12), 5, &valid), 0.0);
    EXPECT_FALSE(valid);
}

TEST(LongTermManager, WaitingPersonsAgeOutAfterTheWindow)
{
    // Each unmatched frame adds one to the count, and the person goes once it exceeds the window.
    // From 1 with a window of 3 it reads 2, then 3, and is removed on the third call; windows of 1
    // and 0 both remove it on the first.
    struct Case
    {
        double timeWd;
        int framesAsCandidate;
    };
    for (const Case& c : {Case{3, 3}, Case{1, 1}, Case{0, 1}}) {
        ltt::CMultiVectorTPObject manager;
        Parameters p = weights(std::vector<double>(12, 0));
        p.timeWd = c.timeWd;
        manager.setParameters(p);
        ltt::CMultiVectorTPObject::Waiting waiting{{1, 1}};
        int frames = 0;
        // The limit of 10 turns a person who never ages out into a failed check instead of an
        // endless loop.
        while (!waiting.empty() && frames < 10) {
            ++frames; // a frame where person 1 is a column and is not matched
            manager.updateMapIdWaiting({}, waiting);
        }
        EXPECT_EQ(frames, c.framesAsCandidate) << c.timeWd;
    }
    ltt::CMultiVectorTPObject manager;
    manager.setParameters(weights(std::vector<double>(12, 0)));
    ltt::CMultiVectorTPObject::Waiting waiting{{1, 2}, {2, 1}};
    // Person 1 is matched and leaves the map at once, while person 2 goes from 1 to 2, still
    // within the window.
    manager.updateMapIdWaiting({1}, waiting);
    EXPECT_EQ(waiting, (ltt::CMultiVectorTPObject::Waiting{{2, 2}}));
}

} // namespace
