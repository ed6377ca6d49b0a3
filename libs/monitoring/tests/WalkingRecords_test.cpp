/*
 * Checks how the walking test stores its data: position and feet records per actor and time,
 * attempts that wait before being filed, complete walks kept as text lines, and the records
 * gathered for each attempt. Most tests feed hand-built events through frame() or call the
 * recording functions directly, then read the global containers those calls fill. Because that
 * state is shared by the whole process, the fixture resets it both before and after each test.
 * Time moves only through the stamps given to the events, so no test waits on a real clock.
 */
#include "WalkingTestSupport.h"

#include <ConsoleOutput.h>

#include <vyrDataActor.h>

#include <list>

using vyrTest::ConsoleOutput;

namespace
{

class WalkingRecords : public testing::Test
{
protected:
    void SetUp() override { resetWalkingTest(); }
    void TearDown() override { resetWalkingTest(); }

    // Hands one frame's events to the walking test, its output swallowed.
    static std::string frame(std::list<QSharedPointer<vyrDataEvent>> events)
    {
        // The lambda works on this function's own copy of the list, so a caller's events list is
        // not changed. The captured text is returned for tests that check messages.
        return ConsoleOutput::of([&] { manageWalkingTest(events); }).out;
    }
};

TEST_F(WalkingRecords, StampTextHasNoPadding)
{
    // The part after the dot is a plain millisecond count, so ".45" means 45 ms, not 450 ms.
    EXPECT_EQ(eventStampText(walkingStamp(walkingMs(9, 5, 3, 45))), "2014-3-12T9:5:3.45");
    EXPECT_EQ(eventStampText(walkingStamp(walkingMs(15, 44, 5, 75))), "2014-3-12T15:44:5.75");
}

TEST_F(WalkingRecords, FramesKeepOneRecordPerActorAndTime)
{
    QSharedPointer<vyrDataActor> a(new vyrDataActor), b(new vyrDataActor);
    a->setIdent(3);
    a->setCurrentPosition(cv::Point3f(100.5f, -20.f, 3000.f));
    a->setSpeed(850);
    b->setIdent(7);
    const long long t = walkingMs(10, 0, 0, 33);
    recordWalkingCentroids({a, b}, walkingStamp(t));
    a->setCurrentPosition(cv::Point3f(110.f, -20.f, 3000.f));
    // Only actor 3 is passed this time, yet actor 7's earlier record must stay, which is why two
    // actors are still expected below. An x of 110 rather than 100.5 shows that the later call
    // won.
    recordWalkingCentroids({a}, walkingStamp(t)); // same frame again: overwritten
    recordWalkingFeet({{3, {cv::Point3f(1, 2, 3), cv::Point3f(4, 5, 6)}}}, walkingStamp(t));

    ASSERT_EQ(mapWalkInfoC.size(), 2u);
    const WalkingInfoCentroid& c = mapWalkInfoC.at(3).at(t);
    EXPECT_EQ(c.identifier, 3);
    EXPECT_EQ(c.time, t);
    EXPECT_EQ(c.x, 110.0);
    EXPECT_EQ(c.speed, 850.0);
    EXPECT_EQ(c.millisecond, 33);
    EXPECT_EQ(c.hour, 10);
    const WalkingInfoFeetDetection& f = mapWalkInfoFD.at(3).at(t);
    EXPECT_EQ(f.x1, 1.0);
    EXPECT_EQ(f.z2, 6.0);
    EXPECT_EQ(f.reserved, 0);
}

TEST_F(WalkingRecords, EmptyFramePrintsAndFilesNothing)
{
    // Placed straight into the waiting map. An empty frame has no last event to take a reference
    // time from, so the attempt must stay where it is.
    g_listOfEventsToMeasured[4] = walkingEvent(4, kFirstAttemptEvent, 1, walkingMs(9, 0, 0), walkingMs(9, 0, 1));
    EXPECT_EQ(frame({}), "");
    EXPECT_EQ(g_listOfEventsToMeasured.size(), 1u);
    EXPECT_TRUE(mapWalkInfoE.empty());
}

TEST_F(WalkingRecords, AttemptIsFiledTwoWholeSecondsAfterItsLastEnd)
{
    const long long begin = walkingMs(10, 0, 0);
    const long long end = walkingMs(10, 0, 5);
    // Here the attempt is itself the last event, so the reference equals its own end and no time
    // has passed: it waits.
    frame({walkingEvent(8, kFirstAttemptEvent, 2, begin, end)});
    ASSERT_EQ(g_listOfEventsToMeasured.size(), 1u);

    // Reference = end of the last event of the frame, whatever its name.
    struct Case
    {
        long long reference;
        bool filed;
    };
    // The end is 10:00:05. A reference of 6.999 is 1999 ms later, which counts as one whole
    // second; 3.001 lies before the end; 7.000 is exactly two seconds and files the attempt. The
    // filing case must come last, since it empties the waiting map.
    const Case cases[] = {
        {walkingMs(10, 0, 6, 999), false},
        {walkingMs(10, 0, 3, 1), false},
        {walkingMs(10, 0, 7, 0), true},
    };
    for (const Case& c : cases)
    {
        const std::string out = frame({walkingEvent(99, "Other", 1, c.reference, c.reference)});
        EXPECT_EQ(mapWalkInfoE.size(), c.filed ? 1u : 0u) << out;
    }
    ASSERT_TRUE(g_listOfEventsToMeasured.empty());
    // Filed attempts are keyed by actor first and begin time second; the event's own identifier,
    // 8, is only a field.
    const WalkingInfoEvent& e = mapWalkInfoE.at(2).at(begin);
    EXPECT_EQ(e.name, kFirstAttemptEvent);
    EXPECT_EQ(e.begin, begin);
    EXPECT_EQ(e.end, end);
    EXPECT_EQ(e.identifier, 8);
}

TEST_F(WalkingRecords, LaterReportsMoveTheEndOfTheFirstReport)
{
    const long long begin = walkingMs(10, 0, 0);
    frame({walkingEvent(8, kSecondAttemptEvent, 2, begin, walkingMs(10, 0, 2))});
    // Same identifier, so this updates the waiting attempt: its end moves from second 2 to second
    // 6. The reference at second 8 below is then exactly two seconds after the new end.
    const std::string out = frame({walkingEvent(8, kSecondAttemptEvent, 2, walkingMs(10, 0, 1), walkingMs(10, 0, 6))});
    EXPECT_NE(out.find("Update in the map "), std::string::npos);
    frame({walkingEvent(99, "Other", 1, walkingMs(10, 0, 8), walkingMs(10, 0, 8))});
    const WalkingInfoEvent& e = mapWalkInfoE.at(2).at(begin);
    EXPECT_EQ(e.begin, begin); // the first report's begin
    EXPECT_EQ(e.end, walkingMs(10, 0, 6));
}

TEST_F(WalkingRecords, CompleteWalksAreTextsAndDuplicatesAreDropped)
{
    const long long begin = walkingMs(15, 44, 5, 75);
    const long long end = walkingMs(15, 44, 15, 264);
    // 27 and 25 share actor, begin and end, so they count as one walk, and 25 is kept although 27
    // comes first in the list. 30 begins 1 ms later and is therefore a separate walk. The closing
    // event, 3 s after the end, makes all of them due within this same frame.
    const std::string out = frame({walkingEvent(27, kFullWalkingEvent, 1, begin, end),
                                   walkingEvent(25, kFullWalkingEvent, 1, begin, end),
                                   walkingEvent(30, kFullWalkingEvent, 1, begin + 1, end),
                                   walkingEvent(99, "Other", 1, end + 3000, end + 3000)});
    EXPECT_NE(out.find("\n Removing Dupl.Event: 27Map size: 3Map size after: 2"), std::string::npos) << out;
    EXPECT_EQ(vecFullWalking, (std::vector<std::string>{"25,1,FULL_Walking,2014-3-12T15:44:5.75,2014-3-12T15:44:15.264",
                                                        "30,1,FULL_Walking,2014-3-12T15:44:5.76,2014-3-12T15:44:15.264"}));
    EXPECT_TRUE(g_fullWalkingToNotify.empty());
}

// The last attempt and complete walk of a recording end less than two
// seconds before it: the end of the run files them, duplicates dropped.
TEST_F(WalkingRecords, EndOfRunFilesWhatIsStillWaiting)
{
    const long long begin = walkingMs(10, 0, 0);
    const long long end = walkingMs(10, 0, 4);
    frame({walkingEvent(8, kSecondAttemptEvent, 2, begin, end), walkingEvent(9, kFullWalkingEvent, 2, begin, end),
           walkingEvent(10, kFullWalkingEvent, 2, begin, end)});
    // 1500 ms is only one whole second, so neither the attempt nor the walks are due yet.
    frame({walkingEvent(99, "Other", 2, end + 1500, end + 1500)});
    ASSERT_TRUE(mapWalkInfoE.empty());
    ASSERT_TRUE(vecFullWalking.empty());

    ConsoleOutput::of([] { fileWaitingWalkingEvents(); });
    EXPECT_EQ(mapWalkInfoE.at(2).at(begin).end, end);
    EXPECT_EQ(vecFullWalking, (std::vector<std::string>{"9,2,FULL_Walking,2014-3-12T10:0:0.0,2014-3-12T10:0:4.0"}));
    EXPECT_TRUE(g_listOfEventsToMeasured.empty());
    EXPECT_TRUE(g_fullWalkingToNotify.empty());

    // Nothing waiting: nothing printed, nothing filed again.
    EXPECT_EQ(ConsoleOutput::of([] { fileWaitingWalkingEvents(); }).out, "");
    EXPECT_EQ(vecFullWalking.size(), 1u);
}

TEST_F(WalkingRecords, GatheringTakesTheRecordsBetweenBeginAndEndInTimeOrder)
{
    TestWalk walk;
    walk.beginMs = walkingMs(10, 0, 0);
    const int frames = walk.record();
    EventRecords events;
    events[1][walk.beginMs] = walk.event(kFirstAttemptEvent);
    WalkingInfoEvent single = walk.event(kSecondAttemptEvent);
    // Begin and end both fall on the last frame. Exactly one record is expected, which shows that
    // both bounds are inclusive.
    single.begin = single.end = walk.endMs();
    events[1][single.begin] = single;
    WalkingInfoEvent offFrame = walk.event(kSecondAttemptEvent);
    offFrame.begin = walk.beginMs + 1; // no record at that time
    events[1][offFrame.begin] = offFrame;
    WalkingInfoEvent earlier = walk.event(kFirstAttemptEvent);
    // One second before the other attempts, so actor 5 must sort first even though its key follows
    // actor 1 in the map.
    earlier.begin -= 1000;
    events[5][earlier.begin] = earlier; // actor 5 has no records

    // One sequence per filed attempt, by begin, whatever its actor.
    const std::vector<FiledAttempt> filed = filedAttempts(events);
    ASSERT_EQ(filed.size(), 4u);
    EXPECT_EQ(filed[0].actor, 5);
    EXPECT_EQ(filed[1].event.begin, walk.beginMs);
    EXPECT_EQ(filed[2].event.begin, walk.beginMs + 1);
    EXPECT_EQ(filed[3].event.begin, walk.endMs());

    // Sequences line up by index with filedAttempts(), so an attempt without records keeps its
    // place as an empty sequence instead of shifting the later ones.
    const CentroidSequences c = walkingInfoCentroid(mapWalkInfoC, events);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_TRUE(c[0].empty());
    ASSERT_EQ(static_cast<int>(c[1].size()), frames);
    EXPECT_EQ(c[1].front().second.first, walk.beginMs);
    EXPECT_EQ(c[1].back().second.first, walk.endMs());
    EXPECT_EQ(c[1].front().first, kFirstAttemptEvent);
    // The begin must match a record's time exactly; being 1 ms off yields nothing, even though
    // later frames lie inside the span.
    EXPECT_TRUE(c[2].empty());
    EXPECT_EQ(c[3].size(), 1u);

    // With actor 1's feet records gone, attempts that still have centroid records must give empty
    // feet sequences.
    mapWalkInfoFD.erase(1);
    for (const auto& sequence : walkingInfoFeetDetection(mapWalkInfoFD, events))
        EXPECT_TRUE(sequence.empty());
}

} // namespace
