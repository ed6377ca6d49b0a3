/*
 * Follows urgent events from the frame loop to a network receiver, and checks the result lines of
 * walking tests. manageEventStreaming() keeps urgent events in g_listOfEventsToNotify, takes the
 * end of the last event in its list as the reference time, and hands the lines of due entries to a
 * sending thread. Lines that could not be delivered wait for a later send or for
 * flushEventStreaming(). The queue, the waiting lines and the walking measures are global, so the
 * fixture clears the streaming state around each test. Because sending runs on its own thread, a
 * test calls waitForEventStreaming() before it looks at the waiting lines.
 */
#include "monitoring/ApplicationParameters.h"
#include "monitoring/EventStreaming.h"
#include "monitoring/MonitoringForm.h"
#include "monitoring/WalkingMeasures.h"

#include "ConsoleOutput.h"
#include "TestReceiver.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using vyrTest::ConsoleOutput;
using namespace std::chrono_literals;

namespace {

// 7 March 2014, 09:05:03.045 plus the given milliseconds.
CSynchronizer stampAt(qint64 msecs)
{
    CSynchronizer stamp;
    // The single-digit parts and the 45 ms make missing zero padding visible in the expected
    // texts: offset 0 reads 9:5:3.45 and offset 7455 reads 9:5:10.500.
    stamp.setDateTime(QDateTime(QDate(2014, 3, 7), QTime(9, 5, 3, 45)).addMSecs(msecs));
    return stamp;
}

// Begin and end are offsets in milliseconds from the base time of stampAt(). The default actor 3
// is the third field of the lines that carry the patient identifier.
QSharedPointer<vyrDataEvent> event(unsigned id, const std::string& name, const std::string& level, qint64 beginMs,
                                   qint64 endMs, int actor = 3)
{
    QSharedPointer<vyrDataEvent> e(new vyrDataEvent);
    e->setKIVId(id);
    e->setKIVName(name);
    e->setKIVAlarmLevel(level);
    e->setKIVBegin(stampAt(beginMs));
    e->setKIVEnd(stampAt(endMs));
    e->setInvolvedActorId(actor);
    return e;
}

// A frame whose only event is a non-urgent one ending at the given time:
// it moves the reference time and queues nothing.
std::list<QSharedPointer<vyrDataEvent>> tick(qint64 endMs)
{
    return {event(999, "Tick", "NOTURGENT", endMs, endMs)};
}

// Gives each test empty queues, FormA, patient P001 and streaming switched on towards a port
// without a listener. A test that wants its lines delivered must put the port of its own receiver
// into the settings before the lines become due.
class EventStreaming : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetApplicationParameters(appSettings);
        appSettings.profile.form = MonitoringForm::FormA;
        appSettings.profile.walkingResult = WalkingResultForm::Underscored;
        // Queue and waiting lines are global, so entries left by an earlier test would otherwise
        // show up in the counts and messages of this one.
        clearEventStreaming();
        appSettings.patientIdentification = "P001";
        appSettings.eventStreamingUrl = "127.0.0.1";
        appSettings.eventStreamingPort = closedPort();
        appSettings.enableEventStreaming = true;
    }
    void TearDown() override
    {
        // The sending thread must be idle before the state is cleared, or a send still under way
        // could reach into the next test. Its error output is captured to keep it out of the test
        // log.
        ConsoleOutput::of([&] { waitForEventStreaming(10s); });
        clearEventStreaming();
        appSettings.profile.form = MonitoringForm::FormA;
        appSettings.profile.walkingResult = WalkingResultForm::Underscored;
        resetApplicationParameters(appSettings);
    }

    MonitoringSettings appSettings;
};

struct LineCase
{
    const char* format;
    const char* line;
};

// GoogleTest finds this function through the namespace of the type and uses it to print the
// parameter in place of its raw bytes.
void PrintTo(const LineCase& c, std::ostream* out)
{
    *out << "MessageFormat \"" << c.format << "\"";
}

class EventLineForms : public EventStreaming, public ::testing::WithParamInterface<LineCase>
{
};

// The receiver gets the line of an urgent event once the reference lies
// 6 s beyond its end, in the form MessageFormat selects.
TEST_P(EventLineForms, ReceiverGetsTheLine)
{
    TestReceiver receiver;
    appSettings.eventStreamingPort = receiver.port();
    appSettings.messageFormat = GetParam().format;

    // In this call the event is itself the reference, so its distance is 0 s and it is queued but
    // not due. The tick that follows lies exactly 6 s beyond its end.
    manageEventStreaming(appSettings, {event(7, "Fall_Detected", "URGENT", 0, 7455)});
    manageEventStreaming(appSettings, tick(7455 + 6000));

    EXPECT_EQ(receiver.messages(), std::vector<std::string>{GetParam().line});
    EXPECT_TRUE(g_listOfEventsToNotify.empty());
    EXPECT_TRUE(waitForEventStreaming(10s));
    EXPECT_TRUE(undeliveredEventLines().empty());
}

// The format name is compared with its case: "withpatientid" and the empty text both give the
// short line without patient and actor.
INSTANTIATE_TEST_SUITE_P(
    Formats, EventLineForms,
    ::testing::Values(LineCase{"NOPATIENTID", "7,Fall_Detected,2014-3-7T9:5:3.45,2014-3-7T9:5:10.500\n"},
                      LineCase{"WITHPATIENTID", "P001,7,3,Fall_Detected,2014-3-7T9:5:3.45,2014-3-7T9:5:10.500\n"},
                      LineCase{"withpatientid", "7,Fall_Detected,2014-3-7T9:5:3.45,2014-3-7T9:5:10.500\n"},
                      LineCase{"", "7,Fall_Detected,2014-3-7T9:5:3.45,2014-3-7T9:5:10.500\n"}));

// Reported every second for 10 s: nothing goes out while it is reported,
// nor 5.9 s after its last end; at 6.0 s one line with the first begin and
// the last end.
TEST_F(EventStreaming, ContinuedEventIsSentOnceAfterItsLastReport)
{
    TestReceiver receiver;
    appSettings.eventStreamingPort = receiver.port();
    for (int second = 0; second <= 10; ++second) {
        // Every report carries the same identifier, so the queue stays at one entry; its end moves
        // on with each report while the begin of the first one is kept.
        manageEventStreaming(appSettings, {event(5, "Agitation", "URGENT", second * 1000, second * 1000)});
        ASSERT_EQ(g_listOfEventsToNotify.size(), 1u) << "second " << second;
    }
    // The last report ended at 10000 ms. The distance is cut to whole seconds and must exceed 5:
    // 15000 gives 5, 15900 gives 5.9 and thus 5, and 16000 gives 6, which is due.
    manageEventStreaming(appSettings, tick(15000));
    manageEventStreaming(appSettings, tick(15900));
    ASSERT_EQ(g_listOfEventsToNotify.size(), 1u) << "5.9 s is 5 whole seconds: not due";
    EXPECT_EQ(g_listOfEventsToNotify.begin()->second->getKIVBegin(), stampAt(0));

    manageEventStreaming(appSettings, tick(16000));
    EXPECT_TRUE(g_listOfEventsToNotify.empty());
    // The entry has left the queue, so a much later reference must not bring its line out again.
    manageEventStreaming(appSettings, tick(30000));

    EXPECT_EQ(receiver.messages(),
              std::vector<std::string>{"5,Agitation,2014-3-7T9:5:3.45,2014-3-7T9:5:13.45\n"});
}

// Only exactly "URGENT" is queued.
TEST_F(EventStreaming, OnlyUrgentIsQueued)
{
    const char* levels[] = {"URGENT", "VERYURGENT", "SUPERURGENT", "NOTURGENT", "urgent", ""};
    std::list<QSharedPointer<vyrDataEvent>> events;
    unsigned id = 1;
    for (const char* level : levels)
        events.push_back(event(id++, level, level, 0, 1000));
    // All events end at the same time, so the distance to the reference is 0 and nothing is sent;
    // what remains in the queue shows the choice by level alone.
    manageEventStreaming(appSettings, events);
    ASSERT_EQ(g_listOfEventsToNotify.size(), 1u);
    // The queue is keyed by the event identifier, and 1 belongs to "URGENT", the first level in
    // the array.
    EXPECT_EQ(g_listOfEventsToNotify.begin()->first, 1);
}

// Due entries of one call leave as one message, ascending identifiers;
// an end lying more than 5 s after the reference is due as well.
TEST_F(EventStreaming, DueEntriesGoAsOneMessageInIdentifierOrder)
{
    TestReceiver receiver;
    appSettings.eventStreamingPort = receiver.port();
    // The last event, C, sets the reference to 13 s. B ended 13 s before it and A ends 7 s after
    // it, so both are due, while C is at distance 0 and stays. The list has 9 before 4, but the
    // message has them in ascending order.
    manageEventStreaming(appSettings, {event(9, "B", "URGENT", 0, 0), event(4, "A", "URGENT", 20000, 20000),
                          event(6, "C", "URGENT", 13000, 13000)});

    EXPECT_EQ(receiver.messages(), std::vector<std::string>{"4,A,2014-3-7T9:5:23.45,2014-3-7T9:5:23.45\n"
                                                            "9,B,2014-3-7T9:5:3.45,2014-3-7T9:5:3.45\n"});
    ASSERT_EQ(g_listOfEventsToNotify.size(), 1u) << "the last event of the list is the reference";
    EXPECT_EQ(g_listOfEventsToNotify.begin()->first, 6);
}

// A name or patient identifier cannot start another field or line.
TEST_F(EventStreaming, SeparatorsInNamesAreEscaped)
{
    appSettings.messageFormat = "WITHPATIENTID";
    appSettings.patientIdentification = "P,1\\";
    const std::string line = eventLine(appSettings, *event(7, "Fall,8,Forged\n9", "URGENT", 0, 0));
    EXPECT_EQ(line, "P\\,1\\\\,7,3,Fall\\,8\\,Forged\\n9,2014-3-7T9:5:3.45,2014-3-7T9:5:3.45\n");
    appSettings.messageFormat = "NOPATIENTID";
    EXPECT_EQ(eventLine(appSettings, *event(7, "Cr\rLf\n", "URGENT", 0, 0)),
              "7,Cr\\rLf\\n,2014-3-7T9:5:3.45,2014-3-7T9:5:3.45\n");
}

// A receiver that is not listening: the exception on standard error, the
// entry leaves the queue, the line waits and goes out in front of the next
// lines.
TEST_F(EventStreaming, UndeliveredLineGoesOutWithTheNextLines)
{
    const auto failed = ConsoleOutput::of([&] {
        manageEventStreaming(appSettings, {event(4, "A", "URGENT", 0, 0)});
        manageEventStreaming(appSettings, tick(6000));
        // Waiting inside the capture matters: the exception is printed by the sending thread and
        // could otherwise appear after the capture has ended.
        waitForEventStreaming(10s);
    });
    EXPECT_EQ(failed.err.rfind("Communication Exception: ", 0), 0u) << failed.err;
    // An entry leaves the event queue when its line is handed over, not when it is delivered. From
    // then on the line is held among the undelivered ones.
    EXPECT_TRUE(g_listOfEventsToNotify.empty());
    ASSERT_EQ(undeliveredEventLines().size(), 1u);

    TestReceiver receiver;
    appSettings.eventStreamingPort = receiver.port();
    // The new port alone does not set off a send. If this call sent the waiting line, the receiver
    // would get A and B as two messages and not as the single one expected below.
    manageEventStreaming(appSettings, tick(6500)); // nothing new is due
    manageEventStreaming(appSettings, {event(8, "B", "URGENT", 7000, 7000)});
    manageEventStreaming(appSettings, tick(14000));

    EXPECT_EQ(receiver.messages(), std::vector<std::string>{"4,A,2014-3-7T9:5:3.45,2014-3-7T9:5:3.45\n"
                                                            "8,B,2014-3-7T9:5:10.45,2014-3-7T9:5:10.45\n"});
    EXPECT_TRUE(waitForEventStreaming(10s));
    EXPECT_TRUE(undeliveredEventLines().empty());
}

// A receiver that reads every byte and keeps its end open has the lines:
// none is sent to it twice.
TEST_F(EventStreaming, ReceiverThatKeepsItsEndOpenGetsEachLineOnce)
{
    TestReceiver receiver(2, TestReceiver::Mode::ReadKeepOpen);
    appSettings.eventStreamingPort = receiver.port();
    manageEventStreaming(appSettings, {event(4, "A", "URGENT", 0, 0)});
    manageEventStreaming(appSettings, tick(6000));
    // The first line must be settled before the second event comes. Had it been counted as
    // undelivered, it would stand in front of B in the second message.
    ASSERT_TRUE(waitForEventStreaming(10s));
    manageEventStreaming(appSettings, {event(8, "B", "URGENT", 7000, 7000)});
    manageEventStreaming(appSettings, tick(14000));

    EXPECT_EQ(receiver.messages(), (std::vector<std::string>{"4,A,2014-3-7T9:5:3.45,2014-3-7T9:5:3.45\n",
                                                             "8,B,2014-3-7T9:5:10.45,2014-3-7T9:5:10.45\n"}));
    EXPECT_TRUE(waitForEventStreaming(10s));
    EXPECT_TRUE(undeliveredEventLines().empty());
}

// The frame loop hands the lines over and goes on while the receiver has
// not taken them yet; they arrive whole once it reads.
TEST_F(EventStreaming, FrameLoopDoesNotWaitForTheReceiver)
{
    TestReceiver receiver(1, TestReceiver::Mode::Gated);
    appSettings.eventStreamingPort = receiver.port();
    // Each line is about 4040 bytes long, so 300 of them make some 1.2 MB. A short message could
    // vanish into the socket buffers and look taken although the receiver reads nothing.
    const std::string name(4000, 'N');
    std::list<QSharedPointer<vyrDataEvent>> events;
    std::string expected;
    for (unsigned id = 1; id <= 300; ++id) {
        events.push_back(event(id, name, "URGENT", 0, 0));
        expected += std::to_string(id) + "," + name + ",2014-3-7T9:5:3.45,2014-3-7T9:5:3.45\n";
    }
    // As the last element the tick is the reference for the whole list, so the 300 events are
    // queued and become due within one call.
    events.push_back(tick(6000).front());
    manageEventStreaming(appSettings, events);

    // A wait of 0 ms merely asks whether the sender is idle. The false result shows that
    // manageEventStreaming() came back while the message was still on its way.
    EXPECT_FALSE(waitForEventStreaming(0ms)) << "the receiver cannot have taken 1.2 MB yet";
    receiver.release();
    EXPECT_EQ(receiver.messages(), std::vector<std::string>{expected});
    EXPECT_TRUE(waitForEventStreaming(10s));
}

// Beyond the bound the oldest undelivered lines are dropped, with a warning.
TEST_F(EventStreaming, UndeliveredQueueIsBounded)
{
    std::list<QSharedPointer<vyrDataEvent>> events;
    // Five lines more than the bound: identifiers 1 to 5 are the oldest and are dropped, so the
    // waiting lines run from 6 to count.
    const unsigned count = MaxUndeliveredLines + 5;
    for (unsigned id = 1; id <= count; ++id)
        events.push_back(event(id, "E", "URGENT", 0, 0));
    events.push_back(tick(60000).front());
    const auto printed = ConsoleOutput::of([&] {
        manageEventStreaming(appSettings, events);
        waitForEventStreaming(10s);
    });

    const std::vector<std::string> waiting = undeliveredEventLines();
    ASSERT_EQ(waiting.size(), MaxUndeliveredLines);
    // rfind() with position 0 can match just at the start, so a result of 0 means that the line
    // begins with this text.
    EXPECT_EQ(waiting.front().rfind("6,E,", 0), 0u);
    EXPECT_EQ(waiting.back().rfind(std::to_string(count) + ",E,", 0), 0u);
    EXPECT_NE(printed.err.find("5 undelivered line(s) dropped"), std::string::npos) << printed.err;
}

// At the end of the run the undelivered lines get one more try; what still
// cannot go is reported and dropped. Queued entries that are not yet due
// stay queued.
TEST_F(EventStreaming, RunEndFlushesUndeliveredLines)
{
    ConsoleOutput::of([&] {
        manageEventStreaming(appSettings, {event(2, "A", "URGENT", 0, 0), tick(9000).front()});
        // This event is its own reference and stays queued, while the line of event 2 is already
        // waiting after its failed send. The test needs one of each kind to show that the flush
        // treats them differently.
        manageEventStreaming(appSettings, {event(3, "B", "URGENT", 9000, 9000)});
        waitForEventStreaming(10s);
    });
    ASSERT_EQ(undeliveredEventLines().size(), 1u);
    {
        TestReceiver receiver;
        appSettings.eventStreamingPort = receiver.port();
        bool delivered = false;
        ConsoleOutput::of([&] { delivered = flushEventStreaming(appSettings); });
        EXPECT_TRUE(delivered);
        EXPECT_EQ(receiver.messages(), std::vector<std::string>{"2,A,2014-3-7T9:5:3.45,2014-3-7T9:5:3.45\n"});
    }
    // The flush sent the waiting line but left event 3 in the queue, since that event was not yet
    // due.
    EXPECT_EQ(g_listOfEventsToNotify.size(), 1u);

    appSettings.eventStreamingPort = closedPort();
    ConsoleOutput::of([&] {
        // The reference is now 11 s beyond the end of event 3, which makes it due; its line fails
        // at the closed port and becomes the one waiting line.
        manageEventStreaming(appSettings, tick(20000));
        waitForEventStreaming(10s);
    });
    ASSERT_EQ(undeliveredEventLines().size(), 1u);
    // Starts as the opposite of the expected result, so the check below fails if the flush does
    // not run.
    bool delivered = true;
    const auto printed = ConsoleOutput::of([&] { delivered = flushEventStreaming(appSettings); });
    EXPECT_FALSE(delivered);
    EXPECT_TRUE(undeliveredEventLines().empty());
    EXPECT_NE(printed.err.find("1 line(s) could not be delivered"), std::string::npos) << printed.err;
}

// A receiver whose system took every byte but which read only the first
// ones and closed, or reset at once, has not the lines: they stay queued,
// and the end of the run reports them as not delivered.
TEST_F(EventStreaming, LinesToAReceiverThatClosesOrResetsBeforeReadingThemAreNotDelivered)
{
    for (const TestReceiver::Mode mode : {TestReceiver::Mode::CloseAfterFirstBytes, TestReceiver::Mode::ResetAtOnce}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // Enough connections for every retry of the run.
        TestReceiver receiver(50, mode);
        appSettings.eventStreamingPort = receiver.port();
        std::list<QSharedPointer<vyrDataEvent>> events;
        for (unsigned id = 1; id <= 40; ++id) // some 5 KB, beyond the first 1,000 bytes
            events.push_back(event(id, std::string(100, 'N'), "URGENT", 0, 0));
        events.push_back(tick(6000).front());
        const auto sent = ConsoleOutput::of([&] {
            manageEventStreaming(appSettings, events);
            waitForEventStreaming(10s);
        });
        EXPECT_EQ(sent.err.rfind("Communication Exception: ", 0), 0u) << sent.err;
        // All 40 lines stay, even those within the first bytes that one of the two receivers did
        // read: a line is about 140 bytes long, so 1,000 bytes hold seven whole ones.
        EXPECT_EQ(undeliveredEventLines().size(), 40u);

        bool delivered = true;
        const auto printed = ConsoleOutput::of([&] { delivered = flushEventStreaming(appSettings); });
        EXPECT_FALSE(delivered);
        EXPECT_NE(printed.err.find("40 line(s) could not be delivered"), std::string::npos) << printed.err;
        // The second mode must start without events or lines from the first, or its count of 40
        // would be off.
        clearEventStreaming();
    }
}

// The folder and mixed-input programs: an empty list does nothing, every
// step is traced and the short line is used whatever MessageFormat says.
TEST_F(EventStreaming, TracedForm)
{
    appSettings.profile.form = MonitoringForm::FormB;
    appSettings.messageFormat = "WITHPATIENTID";
    manageEventStreaming(appSettings, {event(4, "A", "URGENT", 0, 0)});

    // Without a last event there is no reference time, so the call leaves the queued entry alone
    // and prints nothing, not even the heading of the trace.
    const auto idle = ConsoleOutput::of([&] { manageEventStreaming(appSettings, {}); });
    EXPECT_EQ(idle.out, "");
    EXPECT_EQ(g_listOfEventsToNotify.size(), 1u);

    TestReceiver receiver;
    appSettings.eventStreamingPort = receiver.port();
    auto printed = ConsoleOutput::of([&] {
        manageEventStreaming(appSettings, tick(6000));
        waitForEventStreaming(10s);
    });
    EXPECT_EQ(receiver.messages(), std::vector<std::string>{"4,A,2014-3-7T9:5:3.45,2014-3-7T9:5:3.45\n"});
    // The client's own lines come from the sending thread, at any point
    // after the hand-over.
    for (const std::string client : {"connecting \n", "sending message\n"}) {
        // The search starts at the hand-over text, because the client lines cannot come before it.
        // Once they are cut out, the rest of the trace has a fixed order and can be compared as a
        // whole. If either text is missing, find() gives npos and the test stops here.
        const std::size_t at = printed.out.find(client, printed.out.find("\nSending message\n"));
        ASSERT_NE(at, std::string::npos) << printed.out;
        printed.out.erase(at, client.size());
    }
    EXPECT_EQ(printed.out, "\nChecking event for Network Communication\n"
                           "\nChecking frames for a match\n"
                           "4:4:A\n"
                           "\nSecsToNow:6\n"
                           " - Event to be sent:4,A,2014-3-7T9:5:3.45,2014-3-7T9:5:3.45\n"
                           "Sending events step:4,A,2014-3-7T9:5:3.45,2014-3-7T9:5:3.45\n\n"
                           "Events being sent:4,A,2014-3-7T9:5:3.45,2014-3-7T9:5:3.45\n\n"
                           "\nSending message\n"
                           "\nNumber of Events waiting:0\n");
}

// A walk is given as an event line: identifier, actor, name, begin and end. The expected results
// keep these fields except the name, which is replaced by the name of the task or measure.
const std::string WalkST = "25,1,FULL_Walking,2014-9-24T15:44:5.75,2014-9-24T15:44:15.264";
const std::string WalkDT = "31,1,FULL_Walking,2014-9-24T15:50:1.5,2014-9-24T15:50:13.10";

// The lines are those expected from eventsToBeSent() for the given walks and form; an empty list
// means that no result is made.
struct WalkCase
{
    WalkingResultForm form;
    std::vector<std::string> walks;
    std::vector<std::string> lines;
};

void PrintTo(const WalkCase& c, std::ostream* out)
{
    *out << c.walks.size() << " walk(s), form " << static_cast<int>(c.form);
}

class WalkingResults : public EventStreaming, public ::testing::WithParamInterface<WalkCase>
{
};

TEST_P(WalkingResults, Lines)
{
    appSettings.profile.walkingResult = GetParam().form;
    // eventsToBeSent() takes the measures from these globals, the ST ones for the first walk and
    // the DT ones for the second. They are set for the FixedValues case too, where the expected
    // 1.154191 in place of 1.2 shows that they are not used.
    globalSpeedST = 1.2;
    globalDistanceST = 6.0;
    globalNumberOfStepsST = 9;
    globalAvgStrideST = 1.25;
    globalSpeedDT = 0.5;
    globalDistanceDT = 5.5;
    globalNumberOfStepsDT = 12;
    globalAvgStrideDT = 1.125;
    std::vector<std::string> lines;
    const auto printed = ConsoleOutput::of([&] { lines = eventsToBeSent(appSettings, GetParam().walks); });
    EXPECT_EQ(lines, GetParam().lines);
    for (const std::string& line : lines)
        EXPECT_NE(printed.out.find(line + "\n"), std::string::npos) << line;
    const bool fixed = GetParam().form == WalkingResultForm::FixedValues;
    const std::size_t count = GetParam().walks.size();
    const auto mentions = [&](const char* text) { return printed.out.find(text) != std::string::npos; };
    // With no walk or with three, neither task is recognised and both messages appear; one walk
    // lacks the dual task, and two walks give no message. The FixedValues form prints neither
    // message.
    EXPECT_EQ(mentions("\nSINGLE_TASK can not be detected.\n"), !fixed && count != 1 && count != 2);
    EXPECT_EQ(mentions("\nDUAL_TASK can not be detected.\n"), !fixed && count != 2);
}

const std::string P = "P001,25,1,";
const std::string StST = ",2014-9-24T15:44:5.75,2014-9-24T15:44:15.264";
const std::string Q = "P001,31,1,";
const std::string StDT = ",2014-9-24T15:50:1.5,2014-9-24T15:50:13.10";

// Built from the constants above, which must stay in front of it: objects at namespace scope in
// one source file are initialised in the order of their definition. Speeds and lengths carry six
// decimals, while the number of steps is a whole number.
const std::vector<std::string> SingleLines = {
    P + "SINGLE_TASK" + StST, P + "WALKING_SPEED" + StST + ",1.200000", P + "TOTAL_DISTANCE_WALKED" + StST + ",6.000000",
    P + "NUMBER_OF_STEPS" + StST + ",9", P + "STRIDE_LENGTH" + StST + ",1.250000"};
const std::vector<std::string> DualLines = {
    Q + "DUAL_TASK" + StDT, Q + "WALKING_SPEED" + StDT + ",0.500000", Q + "TOTAL_DISTANCE_WALKED" + StDT + ",5.500000",
    Q + "NUMBER_OF_STEPS" + StDT + ",12", Q + "STRIDE_LENGTH" + StDT + ",1.125000"};

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Three walks give no lines at all, not the results of the first two. The Joined form drops the
// underscores from the names of the measures but keeps the one in SINGLE_TASK.
INSTANTIATE_TEST_SUITE_P(
    Walks, WalkingResults,
    ::testing::Values(
        WalkCase{WalkingResultForm::Underscored, {}, {}},
        WalkCase{WalkingResultForm::Underscored, {WalkST}, SingleLines},
        WalkCase{WalkingResultForm::Underscored, {WalkST, WalkDT}, joined(SingleLines, DualLines)},
        WalkCase{WalkingResultForm::Underscored, {WalkST, WalkDT, WalkST}, {}},
        WalkCase{WalkingResultForm::Joined,
                 {WalkST},
                 {P + "SINGLE_TASK" + StST, P + "WALKINGSPEED" + StST + ",1.200000",
                  P + "TOTALDISTANCEWALKED" + StST + ",6.000000", P + "NUMBEROFSTEPS" + StST + ",9",
                  P + "STRIDELENGTH" + StST + ",1.250000"}},
        WalkCase{WalkingResultForm::FixedValues,
                 {WalkST, WalkDT},
                 {P + "SINGLE_TASK" + StST, P + "WALKING_SPEED" + StST + ",1.154191",
                  P + "TOTAL_DISTANCE_WALKED" + StST + ",5.918694", P + "NUMBER_OF_STEPS" + StST + ",10",
                  P + "STRIDE_LENGTH" + StST + ",1.296888", Q + "DUAL_TASK" + StDT,
                  Q + "WALKING_SPEED" + StDT + ",0.575523", Q + "TOTAL_DISTANCE_WALKED" + StDT + ",5.902566",
                  Q + "NUMBER_OF_STEPS" + StDT + ",15", Q + "STRIDE_LENGTH" + StDT + ",1.141173"}}));

// The result message goes out only with event streaming on and lines to send.
TEST_F(EventStreaming, WalkingMessage)
{
    const std::vector<std::string> lines = {P + "SINGLE_TASK" + StST, P + "WALKING_SPEED" + StST + ",1.200000"};
    appSettings.enableEventStreaming = false;
    // With streaming off, the lines are dropped silently: they are neither printed nor kept for a
    // later send.
    const auto off = ConsoleOutput::of([&] { sendWalkAnalysis(appSettings, lines); });
    EXPECT_EQ(off.out + off.err, "");
    EXPECT_TRUE(undeliveredEventLines().empty());

    appSettings.enableEventStreaming = true;
    const auto none = ConsoleOutput::of([&] { sendWalkAnalysis(appSettings, {}); });
    EXPECT_EQ(none.out + none.err, "");

    TestReceiver receiver;
    appSettings.eventStreamingPort = receiver.port();
    const auto sent = ConsoleOutput::of([&] { sendWalkAnalysis(appSettings, lines); });
    const std::string message = lines[0] + "\n" + lines[1] + "\n";
    EXPECT_EQ(receiver.messages(), std::vector<std::string>{message});
    // Just the beginning is compared, because the sending thread may add its own text after the
    // trace.
    EXPECT_EQ(sent.out.rfind("Events being sent: \n" + message + "\n", 0), 0u) << sent.out;
}

TEST(EventStampText, PartsArePlainDecimals)
{
    // The milliseconds are a plain number and not a decimal fraction: .45 stands for 45 ms, while
    // 500 ms is written .500. A reader of these texts must not take .45 for 450 ms.
    EXPECT_EQ(eventStampText(stampAt(0)), "2014-3-7T9:5:3.45");
    CSynchronizer padded;
    padded.setDateTime(QDateTime(QDate(2013, 12, 31), QTime(23, 59, 59, 999)));
    EXPECT_EQ(eventStampText(padded), "2013-12-31T23:59:59.999");
}

} // namespace
