// Physical objects, actors and events: defaults, list hand-over and what
// each copy form takes.

#include "dataLogCapture.h"
#include "TrajectoryWindow.h"

#include "vyrDataActor.h"
#include "vyrDataEvent.h"
#include "vyrDataLinkedPhysicalObject.h"
#include "vyrDataPhysicalObject.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <algorithm>
#include <list>
#include <memory>
#include <thread>

namespace {

// Derives the values from one base number, so that a skipped or swapped joint shows. Base 10 gives
// the head (10, 11), the left shoulder (12, 13), the right shoulder (14, 15) and a body plane of
// 10 to 13.
SkeletonStructure skeletonWith(int base)
{
    SkeletonStructure s;
    s.head.pos2d = cv::Point(base, base + 1);
    s.head.pos3d = cv::Point3f(base, base, base);
    s.leftShoulder.pos2d = cv::Point(base + 2, base + 3);
    s.leftShoulder.pos3d = cv::Point3f(base + 2, 0, 0);
    s.rightShoulder.pos2d = cv::Point(base + 4, base + 5);
    s.rightShoulder.pos3d = cv::Point3f(0, base + 4, 0);
    for (int i = 0; i < 4; ++i)
        s.bodyPlane[i] = base + i;
    return s;
}

// Has to follow the formulas of skeletonWith(). It checks samples from all joints and the last
// element of the body plane, which for base 10 is 13.
void expectSkeleton(const SkeletonStructure& s, int base)
{
    EXPECT_EQ(s.head.pos2d, cv::Point(base, base + 1));
    EXPECT_EQ(s.leftShoulder.pos2d, cv::Point(base + 2, base + 3));
    EXPECT_EQ(s.rightShoulder.pos2d, cv::Point(base + 4, base + 5));
    EXPECT_EQ(s.rightShoulder.pos3d, cv::Point3f(0, base + 4, 0));
    EXPECT_EQ(s.bodyPlane[3], base + 3.0);
}

// Sets each field to a value that differs from its default, so that a copy which forgets one is
// caught by expectFilled().
vyrDataPhysicalObject filledObject()
{
    vyrDataPhysicalObject o;
    o.setId(7);
    o.setType("PERSON");
    o.setPosition(cv::Point3f(1, 2, 3));
    o.setCentroidPosition(cv::Point3f(4, 5, 6));
    o.setHighestPosition(cv::Point3f(7, 8, 9));
    o.setLowestPosition(cv::Point3f(10, 11, 12));
    o.setBoundingBox2D(cv::Rect(1, 2, 30, 40));
    BoundingBox3D box;
    box.x2 = 5.0f;
    o.setBoundingBox3D(box);
    Information3D info;
    info.setHeight(1.8f);
    o.setInformation3D(info);
    o.setSkeleton(skeletonWith(10));
    std::list<cv::Point> pixels{{1, 1}, {2, 2}};
    // The setter exchanges lists with its argument, so it needs a named list and not a temporary.
    o.setPixels(pixels);
    std::list<cv::Point3f> voxels{{1, 1, 1}};
    o.setVoxels(voxels);
    return o;
}

// The partner of filledObject(): a value changed there must be changed here too. It reads through
// a const reference and may be run again on the same object, which the tests use to show that a
// source was not altered.
void expectFilled(const vyrDataPhysicalObject& o)
{
    EXPECT_EQ(o.getId(), 7);
    EXPECT_EQ(o.getType(), "PERSON");
    EXPECT_EQ(o.getPosition(), cv::Point3f(1, 2, 3));
    EXPECT_EQ(o.getCentroidPosition(), cv::Point3f(4, 5, 6));
    EXPECT_EQ(o.getHighestPosition(), cv::Point3f(7, 8, 9));
    EXPECT_EQ(o.getLowestPosition(), cv::Point3f(10, 11, 12));
    EXPECT_EQ(o.getBoundingBox2D(), cv::Rect(1, 2, 30, 40));
    EXPECT_EQ(o.getBoundingBox3D().x2, 5.0f);
    EXPECT_EQ(o.getInformation3D().getHeight(), 1.8f);
    expectSkeleton(o.getSkeleton(), 10);
    std::list<cv::Point> pixels;
    o.getPixels(pixels);
    EXPECT_EQ(pixels, (std::list<cv::Point>{{1, 1}, {2, 2}}));
    std::list<cv::Point3f> voxels;
    o.getVoxels(voxels);
    EXPECT_EQ(voxels, (std::list<cv::Point3f>{{1, 1, 1}}));
}

TEST(PhysicalObject, NewObjectHasTheDefaults)
{
    const vyrDataPhysicalObject o;
    EXPECT_EQ(o.getId(), -1);
    EXPECT_EQ(o.getBoundingBox2D(), cv::Rect(-1, -1, 0, 0));
    EXPECT_TRUE(o.getType().empty());
    EXPECT_EQ(o.getPosition(), cv::Point3f(0, 0, 0));
    EXPECT_EQ(o.getHead2dPosition(), cv::Point(-1, -1));
    EXPECT_EQ(o.getHead3dPosition(), cv::Point3f(0, 0, 0));
    EXPECT_EQ(o.getSkeleton().leftShoulder.pos2d, cv::Point(-1, -1));
    // Starts with a point in it to show that getPixels() replaces the contents of the list and
    // does not append.
    std::list<cv::Point> pixels{{5, 5}};
    o.getPixels(pixels);
    EXPECT_TRUE(pixels.empty());
}

TEST(PhysicalObject, ListsAreHandedOverBySwapping)
{
    vyrDataPhysicalObject o;
    PointList<cv::Point> first{{1, 1}, {2, 2}};
    // The address of the first node is remembered so that the nodes can be recognised when they
    // come back.
    const cv::Point* firstNode = &first.front();
    o.setPixels(first);
    EXPECT_TRUE(first.empty());

    PointList<cv::Point> second{{3, 3}};
    o.setPixels(second);
    // Stops the test here on a mismatch, because front() of an empty list on the next line would
    // be undefined.
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(&second.front(), firstNode); // the very same nodes came back

    // A list on the general heap is exchanged by value.
    std::list<cv::Point> plain{{4, 4}, {5, 5}};
    o.setPixels(plain);
    // The caller receives what the object held before, the point (3, 3), even though the two lists
    // get their memory from different places.
    EXPECT_EQ(plain, (std::list<cv::Point>{{3, 3}}));

    std::list<cv::Point> out{{9, 9}, {8, 8}, {7, 7}};
    o.getPixels(out);
    EXPECT_EQ(out, (std::list<cv::Point>{{4, 4}, {5, 5}}));

    PointList<cv::Point3f> voxels{{1, 2, 3}};
    o.setVoxels(voxels);
    EXPECT_TRUE(voxels.empty());
    std::list<cv::Point3f> voxelsOut;
    o.getVoxels(voxelsOut);
    EXPECT_EQ(voxelsOut, (std::list<cv::Point3f>{{1, 2, 3}}));
}

// Frames of objects whose copies are kept a few frames (as the tracker keeps
// them): their points take node blocks while held and give every block back
// once the last holder is gone, so the memory stays flat over a long run.
TEST(PhysicalObject, PointsTakeNodeBlocksOnlyWhileHeld)
{
    // Blocks that are held but do not lie in stock, which means those in use at the moment.
    const auto inUse = [] { return nodeblocks::blocksHeld() - nodeblocks::blocksInStock(); };
    // Other tests may have left blocks in use, so the checks compare with this starting value and
    // not with zero.
    const std::size_t before = inUse();
    std::size_t peak = before;
    // On a thread of its own: the thread's partly used block goes back at its
    // exit.
    std::thread([&] {
        // Declared inside the thread, so the kept objects and the actor are destroyed before it
        // ends and their blocks are back when join() returns.
        std::list<vyrDataPhysicalObject> kept;
        std::list<vyrDataActor> actors(1);
        for (int frame = 0; frame < 60; ++frame) {
            PointList<cv::Point> pixels;
            PointList<cv::Point3f> voxels;
            for (int i = 0; i < 4000; ++i) {
                pixels.emplace_back(i, frame);
                voxels.emplace_back(float(i), float(frame), 1.0f);
            }
            vyrDataPhysicalObject o;
            o.setPixels(pixels);
            o.setVoxels(voxels);
            // Stores a copy that shares the points of o, so keeping a frame adds no second set of
            // nodes.
            kept.push_back(o);
            // The actor becomes a further holder of this frame's points and lets go of those from
            // the frame before.
            actors.front().sharePixels(o.sharedPixels());
            actors.front().shareVoxels(o.sharedVoxels());
            if (kept.size() > 3)
                kept.pop_front();
            peak = std::max(peak, inUse());
        }
    }).join();
    // Some 8,000 nodes a frame (about four blocks); four frames held at most.
    EXPECT_GT(peak, before);
    // Four frames of about four blocks make some 16, well below 30. If nothing were given back, 60
    // frames would need about 240.
    EXPECT_LT(peak - before, 30u);
    EXPECT_EQ(inUse(), before);
}

TEST(PhysicalObject, EveryCopyFormTakesEveryFieldIncludingTheWholeSkeleton)
{
    const vyrDataPhysicalObject source = filledObject();

    vyrDataPhysicalObject copied(source);
    expectFilled(copied);
    std::unique_ptr<vyrDataPhysicalObject> cloned(source.clone());
    expectFilled(*cloned);

    vyrDataPhysicalObject assigned;
    // The target gets another skeleton first, so a joint that the assignment skipped would still
    // show values from base 50.
    assigned.setSkeleton(skeletonWith(50));
    assigned = source;
    expectFilled(assigned);

    // Copies are independent of their source.
    copied.setId(99);
    std::list<cv::Point> more{{0, 0}};
    // Exchanging the list of the copy must not reach the source, which the last check confirms for
    // all fields.
    copied.setPixels(more);
    expectFilled(source);
}

// Copies share the points of their lists; a holder that changes its list
// leaves the others' as they were, and still gets the old contents back.
TEST(PhysicalObject, SharedListsStayApartWhenOneHolderChangesThem)
{
    vyrDataPhysicalObject source;
    std::list<cv::Point> pixels{{1, 1}, {2, 2}};
    source.setPixels(pixels);
    std::list<cv::Point3f> voxels{{1, 2, 3}};
    source.setVoxels(voxels);
    vyrDataPhysicalObject copied(source);
    vyrDataActor actor;
    // From here on three objects hold the same points: the source, its copy and the actor.
    actor.sharePixels(source.sharedPixels());
    actor.shareVoxels(source.sharedVoxels());

    std::list<cv::Point> other{{7, 7}};
    copied.setPixels(other);
    // The caller gets the old points back as usual, although the source and the actor still hold
    // them too.
    EXPECT_EQ(other, (std::list<cv::Point>{{1, 1}, {2, 2}}));
    std::list<cv::Point> out;
    source.getPixels(out);
    EXPECT_EQ(out, (std::list<cv::Point>{{1, 1}, {2, 2}}));
    copied.getPixels(out);
    EXPECT_EQ(out, (std::list<cv::Point>{{7, 7}}));

    // The actor gives up its share; the two points of the source must outlast this.
    actor.releaseTPO();
    source.getPixels(out);
    EXPECT_EQ(out.size(), 2u);
    std::list<cv::Point3f> voxelsOut;
    source.getVoxels(voxelsOut);
    EXPECT_EQ(voxelsOut, (std::list<cv::Point3f>{{1, 2, 3}}));
    // Replaces the source's voxels after the actor has released its own. The copy made at the
    // start must still show the original point.
    source.setVoxels(voxelsOut);
    actor.getVoxels(voxelsOut);
    EXPECT_TRUE(voxelsOut.empty());
    copied.getVoxels(voxelsOut);
    EXPECT_EQ(voxelsOut, (std::list<cv::Point3f>{{1, 2, 3}}));
}

TEST(PhysicalObject, EveryCopyWritesItsTraceLineOnce)
{
    const vyrDataPhysicalObject source = filledObject();
    vyrDataPhysicalObject target;
    vyrDataActor actor;
    // Capturing begins after the objects are built, so the output holds the lines of the three
    // copies below and nothing from the construction.
    testing::internal::CaptureStdout();
    target = source;
    // An actor is another class, so none of the object's own fields are taken, yet the trace line
    // is still written.
    target.copy(actor);
    // Self-assignment counts as a copy with its own trace line, and it has to leave the contents
    // intact.
    target = target;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "\n vyrDataPhysicalObject, copy: \n vyrDataPhysicalObject, copy: "
                   "\n vyrDataPhysicalObject, copy: ");
    expectFilled(target);
}

// --- actor --------------------------------------------------------------------

CSynchronizer stampAt(qint64 msecs, unsigned int frame)
{
    CSynchronizer s;
    // The offset is added to a fixed moment, so stamps are the same in each run. Stamps with equal
    // offsets compare equal whatever their frame numbers, which several checks below rely on.
    s.setDateTime(QDateTime::fromMSecsSinceEpoch(1780000000000LL + msecs));
    s.setFrameNumber(frame);
    return s;
}

TEST(Actor, NewActorHasTheDefaults)
{
    const vyrDataActor a;
    // The value -1 as a 32-bit unsigned number.
    EXPECT_EQ(a.getIdent(), 4294967295u);
    EXPECT_TRUE(a.getType().empty());
    EXPECT_EQ(a.getBoundingBox2D(), cv::Rect(-1, -1, 0, 0));
    EXPECT_EQ(a.getCurrentPosition(), cv::Point3f(0, 0, 0));
    EXPECT_TRUE(a.getTrajectory().empty());
    EXPECT_FALSE(a.hasSon());
    EXPECT_TRUE(a.getSync().getDateTime().isNull());
    EXPECT_TRUE(a.getLinkedPhysicalObjectList().empty());
    EXPECT_TRUE(a.getLPO().isNull());
    EXPECT_EQ(a.getHead2dPosition(), cv::Point(-1, -1));
}

TEST(Actor, TrajectoryKeepsFirstPointPerMillisecondAndSyncIsTheLatest)
{
    vyrDataActor a;
    // This stamp is later than all the points below, so the test can tell whether getSync()
    // answers from the trajectory or from this field.
    a.setSync(stampAt(10000, 99));

    a.setCurrentPosition(cv::Point3f(2, 0, 0));
    a.updateTrajectory(stampAt(500, 2));
    a.setCurrentPosition(cv::Point3f(1, 0, 0));
    a.updateTrajectory(stampAt(0, 1));
    a.setCurrentPosition(cv::Point3f(3, 0, 0));
    a.updateTrajectory(stampAt(500, 3)); // same millisecond as frame 2

    ASSERT_EQ(a.getTrajectory().size(), 2u);
    // Frame 3 has the same time as frame 2 and is therefore ignored: the point stays (2, 0, 0).
    // Frame 1 arrived later but is sorted in before it.
    EXPECT_EQ(a.getTrajectory().at(stampAt(500, 0)), cv::Point3f(2, 0, 0));
    EXPECT_EQ(a.getSync().getFrameNumber(), 2u);
    EXPECT_EQ(a.getSync(), stampAt(500, 0));

    // Without a trajectory getSync() falls back to the stamp given to setSync(), here the one with
    // frame 99.
    a.setTrajectory({});
    EXPECT_EQ(a.getSync().getFrameNumber(), 99u);
}

// A track that lives for weeks adds a point every frame: the trajectory
// keeps the latest trajectoryKeptPoints, whatever order the stamps came in.
TEST(Actor, TrajectoryKeepsTheLatestPointsOfALongTrack)
{
    struct Case
    {
        const char* name;
        bool backwards;
    };
    // 30 more points than are kept, so the window has to drop exactly 30.
    const unsigned points = unsigned(trajectoryKeptPoints) + 30;
    for (const Case& c : {Case{"in time order", false}, Case{"older stamp last", true}}) {
        SCOPED_TRACE(c.name);
        vyrDataActor a;
        for (unsigned f = 1; f <= points; ++f) {
            // Backwards, the first stamp is the newest: f = 1 gives the highest frame number and
            // the last f gives frame 1.
            const unsigned frame = c.backwards ? points + 1 - f : f;
            a.setCurrentPosition(cv::Point3f(float(frame), 0, 0));
            // Stamps 40 ms apart never fall into the same millisecond, so no point is lost as a
            // duplicate.
            a.updateTrajectory(stampAt(40 * qint64(frame), frame));
        }
        const auto& trajectory = a.getTrajectory();
        ASSERT_EQ(trajectory.size(), trajectoryKeptPoints);
        // Given last, an older point than the full window's is dropped at once.
        const unsigned oldestKept = points + 1 - unsigned(trajectoryKeptPoints);
        EXPECT_EQ(trajectory.begin()->first.getFrameNumber(), oldestKept);
        EXPECT_EQ(trajectory.begin()->second, cv::Point3f(float(oldestKept), 0, 0));
        EXPECT_EQ(a.getSync().getFrameNumber(), points);
        EXPECT_EQ(trajectory.rbegin()->second, cv::Point3f(float(points), 0, 0));
    }
}

TEST(Actor, ReleaseTPOEmptiesTheTrackingDataOnly)
{
    vyrDataActor a;
    a.setIdent(3);
    a.setBoundingBox2D(cv::Rect(1, 1, 2, 2));
    a.setCurrentPosition(cv::Point3f(1, 2, 3));
    a.updateTrajectory(stampAt(0, 1));
    std::list<cv::Point> pixels{{1, 1}};
    a.setPixels(pixels);
    std::list<cv::Point3f> voxels{{1, 1, 1}};
    a.setVoxels(voxels);
    auto current = QSharedPointer<vyrDataLinkedPhysicalObject>::create();
    // The current node is set apart from the list of nodes; the release empties the list but has
    // to leave this pointer.
    a.setLPO(current);
    a.addLinkedPhysicalObject(QSharedPointer<vyrDataLinkedPhysicalObject>::create());

    a.releaseTPO();
    EXPECT_TRUE(a.getTrajectory().empty());
    EXPECT_TRUE(a.getLinkedPhysicalObjectList().empty());
    a.getPixels(pixels);
    EXPECT_TRUE(pixels.empty());
    a.getVoxels(voxels);
    EXPECT_TRUE(voxels.empty());
    EXPECT_EQ(a.getIdent(), 3u);
    EXPECT_EQ(a.getBoundingBox2D(), cv::Rect(1, 1, 2, 2));
    EXPECT_EQ(a.getCurrentPosition(), cv::Point3f(1, 2, 3));
    EXPECT_EQ(a.getLPO(), current);
}

TEST(Actor, CloneAndAssignmentTakeDifferentParts)
{
    auto node = QSharedPointer<vyrDataLinkedPhysicalObject>::create();
    vyrDataActor source;
    source.setIdent(5);
    source.setType("PERSON");
    source.setCurrentPosition(cv::Point3f(1, 2, 3));
    source.updateTrajectory(stampAt(0, 1));
    SkeletonStructure skeleton;
    skeleton.head.pos2d = cv::Point(4, 4);
    source.setSkeleton(skeleton);
    source.addLinkedPhysicalObject(node);
    source.setLPO(node);
    source.setSpeed(1.5);
    source.setReliability(0.75);
    source.setCameraId(2);
    source.setVtRefIds({1, 2});
    source.setSync(stampAt(100, 8));
    source.setHasSon(true);

    std::unique_ptr<vyrDataActor> clone(source.clone());
    EXPECT_EQ(clone->getIdent(), 5u);
    EXPECT_EQ(clone->getType(), "PERSON");
    EXPECT_EQ(clone->getTrajectory(), source.getTrajectory());
    EXPECT_EQ(clone->getHead2dPosition(), cv::Point(4, 4));
    // The clone receives the skeleton and the trajectory but not the linked nodes, the current
    // node, the reference identifiers or the son flag.
    EXPECT_TRUE(clone->getLinkedPhysicalObjectList().empty());
    EXPECT_TRUE(clone->getLPO().isNull());
    EXPECT_TRUE(clone->getVtRefIds().empty());
    EXPECT_FALSE(clone->hasSon());
    // Emptying the trajectory uncovers the clone's own stamp; it is null, so the one given to the
    // source by setSync() was not taken.
    clone->setTrajectory({});
    EXPECT_TRUE(clone->getSync().getDateTime().isNull());

    vyrDataActor assigned;
    SkeletonStructure own;
    own.head.pos2d = cv::Point(9, 9);
    // Skeleton, reliability and camera get values of their own first, so the checks can tell "left
    // alone" from "reset to the default".
    assigned.setSkeleton(own);
    assigned.setReliability(0.25);
    assigned.setCameraId(7);
    assigned = source;
    EXPECT_EQ(assigned.getIdent(), 5u);
    EXPECT_EQ(assigned.getTrajectory(), source.getTrajectory());
    // Assignment takes the node list, the current node and the son flag, which the clone leaves
    // out. In return it leaves the skeleton, which the clone takes.
    EXPECT_EQ(assigned.getLinkedPhysicalObjectList(), source.getLinkedPhysicalObjectList());
    EXPECT_EQ(assigned.getLPO(), node);
    EXPECT_EQ(assigned.getSpeed(), 1.5);
    EXPECT_TRUE(assigned.hasSon());
    EXPECT_EQ(assigned.getHead2dPosition(), cv::Point(9, 9));
    EXPECT_EQ(assigned.getReliability(), 0.25);
    EXPECT_EQ(assigned.getCameraId(), 7u);
    EXPECT_TRUE(assigned.getVtRefIds().empty());
}

TEST(Actor, ReturnedListsAreCopies)
{
    vyrDataActor a;
    a.addLinkedPhysicalObject(QSharedPointer<vyrDataLinkedPhysicalObject>::create());
    auto list = a.getLinkedPhysicalObjectList();
    list.clear();
    auto ref = a.getRefLPOList();
    ref.push_back(QSharedPointer<vyrDataLinkedPhysicalObject>::create());
    // One node is left, so neither clearing the one returned list nor adding to the other reached
    // the actor.
    EXPECT_EQ(a.getLinkedPhysicalObjectList().size(), 1u);
}

// --- event --------------------------------------------------------------------

TEST(Event, DefaultsAndCopiesWithBothStamps)
{
    const vyrDataEvent fresh;
    EXPECT_EQ(fresh.getKIVId(), 0u);
    EXPECT_EQ(fresh.getKIVConfidence(), 0.0);
    EXPECT_EQ(fresh.getKIVDuration(), 0.0);
    EXPECT_EQ(fresh.getKIVLatency(), 0.0);
    EXPECT_TRUE(fresh.getKIVName().empty());
    EXPECT_TRUE(fresh.getKIVType().empty());
    EXPECT_TRUE(fresh.getKIVAlarmLevel().empty());
    EXPECT_TRUE(fresh.getKIVBegin().getDateTime().isNull());
    EXPECT_TRUE(fresh.getKIVEnd().getDateTime().isNull());

    vyrDataEvent e;
    e.setKIVId(4);
    e.setKIVName("Falling");
    e.setKIVType("PrimitiveState");
    e.setKIVAlarmLevel("URGENT");
    e.setKIVConfidence(0.9);
    e.setKIVDuration(2.5);
    e.setKIVLatency(0.1);
    e.setInvolvedActorId(-1);
    e.setKIVBegin(stampAt(1000, 10));
    e.setKIVEnd(stampAt(0, 3)); // earlier than the begin: kept as given
    EXPECT_EQ(e.getKIVEnd().getFrameNumber(), 3u);

    std::unique_ptr<vyrDataEvent> clone(e.clone());
    vyrDataEvent assigned;
    assigned = e;
    // Clone and assignment run through the same checks. The casts give both pointers one type,
    // without which the braced list could not be deduced.
    for (const vyrDataEvent* c : {static_cast<const vyrDataEvent*>(clone.get()),
                                  static_cast<const vyrDataEvent*>(&assigned)}) {
        EXPECT_EQ(c->getKIVId(), 4u);
        EXPECT_EQ(c->getKIVName(), "Falling");
        EXPECT_EQ(c->getKIVType(), "PrimitiveState");
        EXPECT_EQ(c->getKIVAlarmLevel(), "URGENT");
        EXPECT_EQ(c->getKIVConfidence(), 0.9);
        EXPECT_EQ(c->getKIVDuration(), 2.5);
        EXPECT_EQ(c->getKIVLatency(), 0.1);
        EXPECT_EQ(c->getInvolvedActorId(), -1);
        EXPECT_EQ(c->getKIVBegin().getFrameNumber(), 10u);
        EXPECT_EQ(c->getKIVEnd().getFrameNumber(), 3u);
        // Compares the time of the begin stamp; the frame number 0 here does not matter, as frame
        // 10 was checked above.
        EXPECT_EQ(c->getKIVBegin(), stampAt(1000, 0));
    }
}

} // namespace
