#include "mroPlugin.h"
#include "vyrAbstractProcessFakeTracker.h"
#include "vyrDataActor.h"
#include "vyrDataPhysicalObject.h"

#include "ProcessPlugins.h"

#include <gtest/gtest.h>


#include <memory>
#include <vector>

namespace {

const QString Type = QStringLiteral("FakeTrackerProcessFakeTracker");

mroPlugin* plugin()
{
    return vyrTest::loadPlugin(QStringLiteral(VYR_PLUGIN_FILE));
}

std::unique_ptr<vyrAbstractProcessFakeTracker> newTracker()
{
    return plugin() ? vyrTest::createProcess<vyrAbstractProcessFakeTracker>(Type) : nullptr;
}

CSynchronizer stamp(unsigned int frame)
{
    CSynchronizer s;
    s.setDateTime(QDateTime(QDate(2026, 12, 14), QTime(8, 0)).addMSecs(40 * frame));
    s.setFrameNumber(frame);
    return s;
}

// An object whose fields all derive from `id` and `seed`, so that the
// actor made from it shows which object it was taken from.
vyrDataPhysicalObject object(int id, int seed = 0)
{
    vyrDataPhysicalObject o;
    o.setId(id);
    o.setType("PERSON" + std::to_string(seed));
    o.setBoundingBox2D(cv::Rect(10 * seed, 20, 30, 40 + seed));
    BoundingBox3D box;
    box.x1 = static_cast<float>(seed);
    box.z2 = 1.5f;
    o.setBoundingBox3D(box);
    o.setPosition(cv::Point3f(static_cast<float>(seed), 2, 3));
    SkeletonStructure skeleton;
    skeleton.head.pos2d = cv::Point(seed, 7);
    o.setSkeleton(skeleton);
    std::list<cv::Point> pixels{cv::Point(seed, 0), cv::Point(seed, 1)};
    o.setPixels(pixels);
    return o;
}

std::vector<unsigned int> ids(const std::list<QSharedPointer<const vyrDataActor> >& actors)
{
    std::vector<unsigned int> out;
    for (const auto& a : actors)
        out.push_back(a->getIdent());
    return out;
}

} // namespace

TEST(FakeTrackerPlugin, RegistersItsProcessType)
{
    ASSERT_NE(plugin(), nullptr);
    EXPECT_EQ(plugin()->name(), QStringLiteral("FakeTrackerProcessFakeTrackerPlugin"));
    EXPECT_EQ(plugin()->types(), QStringList{Type});
    EXPECT_EQ(mroAbstractProcessFactory::instance()->family(Type), QStringLiteral("vyrAbstractProcessFakeTracker"));
    auto tracker = newTracker();
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(tracker->identifier(), Type);
    EXPECT_TRUE(tracker->getActors().empty());
}

TEST(FakeTracker, ActorListFollowsTheIdentifiersOfEachFrame)
{
    struct Frame
    {
        std::vector<int> objects;
        std::vector<unsigned int> actors;
    };
    const Frame frames[] = {
        {{3, 7}, {3, 7}},
        {{7, 9}, {7, 9}},          // 3 gone, 7 kept first, 9 new after it
        {{9, 9, 4}, {9, 4}},       // a repeated identifier that has an actor updates it
        {{}, {}},                  // no object, no actor
        {{5, -1}, {5, 4294967295u}},
        {{-1, 5}, {5, 4294967295u}}, // survivors keep their order
    };
    auto tracker = newTracker();
    ASSERT_NE(tracker, nullptr);
    unsigned int n = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE("frame " + std::to_string(n));
        PhysicalObjs objects;
        for (int id : f.objects)
            objects.push_back(object(id));
        tracker->setSynchronizer(stamp(n++));
        tracker->setPhysicalObjs(objects);
        EXPECT_EQ(ids(tracker->getActors()), f.actors);
    }
}

TEST(FakeTracker, SurvivingActorIsTheSameObjectWithAGrowingTrajectory)
{
    auto tracker = newTracker();
    ASSERT_NE(tracker, nullptr);
    tracker->setSynchronizer(stamp(1));
    tracker->setPhysicalObjs({object(3, 1), object(7, 2)});
    const QSharedPointer<const vyrDataActor> seven = tracker->getActors().back();
    ASSERT_EQ(seven->getIdent(), 7u);

    tracker->setSynchronizer(stamp(2));
    tracker->setPhysicalObjs({object(7, 5), object(9, 6)});
    const auto actors = tracker->getActors();
    ASSERT_EQ(ids(actors), (std::vector<unsigned int>{7, 9}));
    EXPECT_EQ(actors.front().data(), seven.data());
    // The pointer handed out in frame 1 shows frame 2's update.
    EXPECT_EQ(seven->getType(), "PERSON5");
    EXPECT_EQ(seven->getBoundingBox2D(), cv::Rect(50, 20, 30, 45));
    EXPECT_EQ(seven->getCurrentPosition(), cv::Point3f(5, 2, 3));
    EXPECT_FLOAT_EQ(seven->getBoundingBox3D().x1, 5.0f);
    EXPECT_FLOAT_EQ(seven->getBoundingBox3D().z2, 1.5f);
    EXPECT_EQ(seven->getHead2dPosition(), cv::Point(5, 7));
    std::list<cv::Point> pixels;
    seven->getPixels(pixels);
    EXPECT_EQ(pixels, (std::list<cv::Point>{cv::Point(5, 0), cv::Point(5, 1)}));
    ASSERT_EQ(seven->getTrajectory().size(), 2u);
    EXPECT_EQ(seven->getTrajectory().begin()->second, cv::Point3f(2, 2, 3));
    EXPECT_EQ(seven->getTrajectory().rbegin()->second, cv::Point3f(5, 2, 3));
    EXPECT_EQ(seven->getTrajectory().rbegin()->first.getFrameNumber(), 2u);
    // Nothing else of the actor is set.
    EXPECT_EQ(seven->getInformation3D().getHeight(), 0.0f);

    // Dropped: the caller's pointer stays valid; a comeback is a new actor.
    tracker->setSynchronizer(stamp(3));
    tracker->setPhysicalObjs({object(9, 6)});
    EXPECT_EQ(seven->getIdent(), 7u);
    tracker->setSynchronizer(stamp(4));
    tracker->setPhysicalObjs({object(7, 8)});
    ASSERT_EQ(tracker->getActors().size(), 1u);
    EXPECT_NE(tracker->getActors().front().data(), seven.data());
    EXPECT_EQ(tracker->getActors().front()->getTrajectory().size(), 1u);
}

TEST(FakeTracker, RepeatedIdentifiersAndStamps)
{
    auto tracker = newTracker();
    ASSERT_NE(tracker, nullptr);
    // Two objects of one new identifier: two actors, both from the first object.
    tracker->setSynchronizer(stamp(1));
    tracker->setPhysicalObjs({object(4, 1), object(4, 2)});
    auto actors = tracker->getActors();
    ASSERT_EQ(ids(actors), (std::vector<unsigned int>{4, 4}));
    EXPECT_EQ(actors.front()->getType(), "PERSON1");
    EXPECT_EQ(actors.back()->getType(), "PERSON1");

    // Later only the first of them is updated; both stay while 4 is present.
    tracker->setSynchronizer(stamp(2));
    tracker->setPhysicalObjs({object(4, 3)});
    actors = tracker->getActors();
    ASSERT_EQ(actors.size(), 2u);
    EXPECT_EQ(actors.front()->getType(), "PERSON3");
    EXPECT_EQ(actors.back()->getType(), "PERSON1");

    // The same stamp again: the position changes, the trajectory keeps its
    // first point for that time.
    tracker->setPhysicalObjs({object(4, 9)});
    const auto first = tracker->getActors().front();
    EXPECT_EQ(first->getCurrentPosition(), cv::Point3f(9, 2, 3));
    ASSERT_EQ(first->getTrajectory().size(), 2u);
    EXPECT_EQ(first->getTrajectory().rbegin()->second, cv::Point3f(3, 2, 3));
}
