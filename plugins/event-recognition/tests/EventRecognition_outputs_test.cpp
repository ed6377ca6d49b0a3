// The event outputs and the merging of starts on records placed directly in
// the engine: notification lines, involved actors, alarm-level filter,
// escaping of the event log.
#include "CSEngine.h"
#include "CSScenario.h"
#include "CSScenarioInstance.h"
#include "CSString.h"
#include "CSTimeStamp.h"
#include "DescriptionBasedProcessEventRecognition.h"
#include "event-recognition-test-support/EventRecognitionTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using Process = DescriptionBasedProcessEventRecognition;
using Stamp = std::shared_ptr<CSTimeStamp>;

// Date, hour and minute are fixed at 2014-3-5 10:04, so two of these stamps are less than a minute
// apart. The frame number is stored as given and is not tied to the time; a stamp in an earlier
// minute has to be built directly, as MergeStartEnd does.
Stamp at(int frame, int second, int millisecond)
{
    return std::make_shared<CSTimeStamp>(frame, 2014, 3, 5, 10, 4, second, millisecond);
}

// The second constructor argument is true for any class name but exactly "Person".
std::shared_ptr<CSAgent> agent(const std::string& className, int id, const std::string& name = std::string())
{
    auto a = std::make_shared<CSAgent>(id, className != "Person");
    a->m_className = className;
    // Without a name the agent gets no "Name" attribute at all. The event log then falls back to
    // the role name, which LogEscapesNamesAndListsRolesByKind relies on for its person.
    if (!name.empty())
        a->set("Name", std::make_shared<CSString>(name), 0);
    return a;
}

// Level and level name are stored independently, so a caller that changes one must pass the other
// to match: 0 NOTURGENT, 1 URGENT, 2 VERYURGENT, 3 SUPERURGENT.
std::shared_ptr<CSScenario> model(const std::string& name, int level = 1, const std::string& levelName = "URGENT")
{
    auto m = std::make_shared<CSScenario>();
    m->m_scenarioName = name;
    m->m_kind = "PrimitiveState";
    m->m_alarmLevel = level;
    m->m_alarmLevelName = levelName;
    return m;
}

// Ending a record at the fixture's now makes it an event of the current frame. The confidence is
// left at its initial value, which the expected texts show as 1.
std::shared_ptr<CSScenarioInstance> record(int id, const std::shared_ptr<CSScenario>& m, const Stamp& start,
                                           const Stamp& end,
                                           const std::map<std::string, std::shared_ptr<CSAgent> >& roles = {})
{
    auto r = std::make_shared<CSScenarioInstance>();
    r->m_id = id;
    r->m_model = m;
    r->m_start = start;
    r->m_end = end;
    r->m_roles = roles;
    return r;
}

// A process initialised without description files, reporting from URGENT on.
class EventOutputs : public testing::Test
{
protected:
    // The parameter file and the common path have to be set before init(). The clock is set after
    // it, so that the tests start from a known current time.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        dir = folder.path().toStdString();
        // The inner quotes belong to the values: they are written to the file as quoted strings.
        const std::string parameters = evr::writeParameters(
            dir + "/parameters.xml",
            evr::roomParameters(dir, {{"scenarioRecognitionObjectDescription", "\"none\""},
                                      {"scenarioRecognitionOperatorDescription", "\"none\""},
                                      {"scenarioRecognitionModelFileName", "\"none\""},
                                      {"VYRContext", "\"none\""},
                                      {"saveXML3File", "\"false\""}}));
        process.setParameterFile(parameters);
        process.setCommonFilePath(dir);
        // The console output of init() is captured and dropped. Both captures must be ended here,
        // because googletest allows one capture per stream at a time.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        process.init();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        // A borrowed pointer: the process keeps ownership, so it must not be deleted and is usable
        // only while the process holds this engine.
        engine = process.getEngine().get();
        now = at(350, 9, 0);
        engine->m_currentTime = now;
    }

    // Declared before the process, hence destroyed after it: the folder with the parameter file is
    // removed only once the process is gone.
    QTemporaryDir folder;
    std::string dir;
    Process process;
    CSEngine* engine = nullptr;
    Stamp now;
};

} // namespace

TEST_F(EventOutputs, NotificationLineAndEventOfARecord)
{
    engine->m_recognisedScenarios = {
        record(12, model("Lying", 2, "VERYURGENT"), at(300, 7, 250), now, {{"p", agent("Person", 12)}})};
    process.setParamEvensToNotify("Lying");
    // Numbers in a notification line are not padded (3, 4, 9.0), unlike the 03, 04 and 09.000 of
    // the description below.
    EXPECT_EQ(process.generateEventListStreamToNotify(), "12,Lying,2014-3-5,10:4:7.250,2014-3-5,10:4:9.0\n");
    const auto events = process.getCurrentFrameEvents();
    ASSERT_EQ(events.size(), 1u);
    // The duration is in seconds, from the two stamps: 9.000 - 7.250 = 1.75.
    EXPECT_EQ(evr::describe(events), "12 Lying PrimitiveState VERYURGENT conf=1 300@2014-03-05 10:04:07.250 -> "
                                     "350@2014-03-05 10:04:09.000 duration=1.75 latency=0 actor=12\n");
}

TEST_F(EventOutputs, NamesToNotify)
{
    // Fall and Sit end now, X ends now, an older Sit does not; a model
    // without a name is never matched by an empty name of the list.
    engine->m_recognisedScenarios = {record(3, model("Fall"), at(340, 8, 0), now),
                                     record(5, model("Sit", 0, "NOTURGENT"), at(340, 8, 0), now),
                                     record(6, model("X"), at(340, 8, 0), now),
                                     record(1, model("Sit"), at(300, 1, 0), at(310, 2, 0)),
                                     record(7, model(""), at(340, 8, 0), now)};
    // Names are split at commas and compared untrimmed, so "Fall, Sit" looks for " Sit" and finds
    // nothing for it. A name listed twice gives its line twice. X gives no line, alone or after
    // Fall, and Sit is notified although its level is 0.
    const std::vector<std::pair<std::string, std::string> > cases = {
        {"Fall,Sit", "3,Fall,2014-3-5,10:4:8.0,2014-3-5,10:4:9.0\n5,Sit,2014-3-5,10:4:8.0,2014-3-5,10:4:9.0\n"},
        {"Fall, Sit", "3,Fall,2014-3-5,10:4:8.0,2014-3-5,10:4:9.0\n"},
        {"Fall,X", "3,Fall,2014-3-5,10:4:8.0,2014-3-5,10:4:9.0\n"},
        {"Sit,,Sit", "5,Sit,2014-3-5,10:4:8.0,2014-3-5,10:4:9.0\n5,Sit,2014-3-5,10:4:8.0,2014-3-5,10:4:9.0\n"},
        {"X", ""},
        {"", ""},
    };
    // The same process serves all cases: a new list replaces the former one, and the lines are
    // built afresh on each call.
    for (const auto& c : cases) {
        process.setParamEvensToNotify(c.first);
        EXPECT_EQ(process.generateEventListStreamToNotify(), c.second) << "EventsToNotify = " << c.first;
    }
}

TEST_F(EventOutputs, AlarmLevelFiltersLogAndListsButNotNotifications)
{
    // Reported from URGENT (1) on: the NOTURGENT record only gives a notification line.
    engine->m_recognisedScenarios = {record(1, model("Calm", 0, "NOTURGENT"), now, now),
                                     record(2, model("Alarm", 1, "URGENT"), now, now),
                                     record(3, model("Old", 3, "SUPERURGENT"), at(300, 1, 0), at(310, 2, 0))};
    // Old is asked for as well but ended at frame 310, so it gets no line.
    process.setParamEvensToNotify("Calm,Alarm,Old");
    EXPECT_EQ(process.generateEventListStreamToNotify(),
              "1,Calm,2014-3-5,10:4:9.0,2014-3-5,10:4:9.0\n2,Alarm,2014-3-5,10:4:9.0,2014-3-5,10:4:9.0\n");

    // The block covers the current frame: Calm is dropped for its level, Old for its end time
    // although level 3 would pass.
    const std::string block = process.generateEventListStorageStream();
    EXPECT_EQ(block.find("name=\"Calm\""), std::string::npos);
    EXPECT_EQ(block.find("name=\"Old\""), std::string::npos);
    EXPECT_NE(block.find("<Activity ID=\"2\" name=\"Alarm\""), std::string::npos);

    std::vector<unsigned int> current;
    for (const auto& e : process.getCurrentFrameEvents())
        current.push_back(e->getKIVId());
    std::vector<unsigned int> all;
    for (const auto& e : process.getAllFramesEvents())
        all.push_back(e->getKIVId());
    // Old appears only in the list over all frames, since that one ignores the end time but still
    // applies the level; Calm is in neither.
    EXPECT_EQ(current, std::vector<unsigned int>({2}));
    EXPECT_EQ(all, std::vector<unsigned int>({2, 3}));
}

// Roles are held in a map, so they are visited by role name and not by insertion. The first agent
// of class Person gives the id; a Mobile does not count, and without a person the id is -1.
TEST_F(EventOutputs, InvolvedActorIsTheFirstPersonRole)
{
    struct Case {
        std::map<std::string, std::shared_ptr<CSAgent> > roles;
        int actor;
    };
    const std::vector<Case> cases = {
        {{{"p", agent("Person", 4)}, {"z", agent("Zone", 0, "Bed")}}, 4},
        {{{"p", agent("Person", 4)}, {"q", agent("Person", 7)}}, 4}, // role names in order: p before q
        {{{"a", agent("Zone", 1, "Door")}, {"b", agent("Person", 9)}, {"c", agent("Mobile", 2)}}, 9},
        {{{"m", agent("Mobile", 2)}}, -1},
        {{}, -1},
    };
    for (const Case& c : cases) {
        engine->m_recognisedScenarios = {record(1, model("M"), now, now, c.roles)};
        const auto current = process.getCurrentFrameEvents();
        const auto all = process.getAllFramesEvents();
        // These must stop the test on failure, since front() on an empty list is undefined.
        ASSERT_EQ(current.size(), 1u);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(current.front()->getInvolvedActorId(), c.actor);
        EXPECT_EQ(all.front()->getInvolvedActorId(), c.actor);
    }
}

TEST_F(EventOutputs, LogEscapesNamesAndListsRolesByKind)
{
    // The helper passes true for a component, as for any class but Person, so the flag is cleared
    // by hand here.
    auto component = agent("Component", 8, "Sit <down>");
    component->m_constant = false;
    engine->m_recognisedScenarios = {record(
        4, model("Goes \"to\" bed & <rests>", 1, "URGENT"), at(340, 8, 500), now,
        {{"c1", component}, {"p", agent("Person", 4)}, {"w", agent("Wall", 2, "Kid's wall")},
         {"e", agent("Equipment", 3, "Bed & co")}, {"z", agent("Zone", 0, "<Bedroom>")}})};
    // The whole block is compared, so indentation and attribute order count too. Objects follow
    // the role names (e, p, w, z), while the component c1 moves to the sub-activities. The person
    // has no name and is written as its role, "p". Names between them cover the five characters
    // XML escapes: quote, ampersand, both angle brackets and apostrophe.
    EXPECT_EQ(process.generateEventListStorageStream(),
              " <VYVideoFrame frameID=\"350\" timeYear=\"2014\" timeMonth=\"3\" timeDay=\"5\" timeHour=\"10\" "
              "timeMin=\"4\" timeSec=\"9\" timeMs=\"0\">\n"
              "  <ListMobileObjects/>\n"
              "  <ListActivities>\n"
              "   <Activity ID=\"4\" name=\"Goes &quot;to&quot; bed &amp; &lt;rests&gt;\" confidence=\"1\" "
              "type=\"PrimitiveState\" AType=\"URGENT\" AText=\"\" status=\"\" hypothesisID=\"1\">\n"
              "    <TimeStart frameID=\"340\" timeYear=\"2014\" timeMonth=\"3\" timeDay=\"5\" timeHour=\"10\" "
              "timeMin=\"4\" timeSec=\"8\" timeMs=\"500\" uncertainty=\"0\"/>\n"
              "    <TimeEnd frameID=\"350\" timeYear=\"2014\" timeMonth=\"3\" timeDay=\"5\" timeHour=\"10\" "
              "timeMin=\"4\" timeSec=\"9\" timeMs=\"0\" uncertainty=\"0\"/>\n"
              "     <ListActivityPhysicalObjects>\n"
              "      <ActivityPhysicalObject type=\"STATIC_EQUIPMENT\" ID=\"3\" name=\"Bed &amp; co\" "
              "dynamicObjectID=\"0\"/>\n"
              "      <ActivityPhysicalObject type=\"OBJECT\" ID=\"4\" name=\"p\" dynamicObjectID=\"0\"/>\n"
              "      <ActivityPhysicalObject type=\"STATIC_WALL\" ID=\"2\" name=\"Kid&apos;s wall\" "
              "dynamicObjectID=\"0\"/>\n"
              "      <ActivityPhysicalObject type=\"STATIC_ZONE\" ID=\"0\" name=\"&lt;Bedroom&gt;\" "
              "dynamicObjectID=\"0\"/>\n"
              "     </ListActivityPhysicalObjects>\n"
              "     <ListSubActivities>\n"
              "      <SubActivity ID=\"8\" name=\"Sit &lt;down&gt;\"/>\n"
              "     </ListSubActivities>\n"
              "     <Properties/>\n"
              "     <ListActivityCameraCtrl/>\n"
              "   </Activity>\n"
              "  </ListActivities>\n"
              " </VYVideoFrame>\n");
}

// As with %g, six significant digits are kept, trailing zeros are dropped and small values switch
// to an exponent: 0.123456789 becomes 0.123457 and 1e-7 becomes 1e-07.
TEST_F(EventOutputs, ConfidenceIsWrittenLikePrintfG)
{
    auto r = record(1, model("M"), now, now);
    const std::vector<std::pair<double, std::string> > cases = {
        {0.5, "0.5"}, {0.123456789, "0.123457"}, {1e-7, "1e-07"}, {0.7, "0.7"}};
    for (const auto& c : cases) {
        r->m_confidence = c.first;
        engine->m_recognisedScenarios = {r};
        // The closing quote is part of the search text, so a value written with further digits
        // would not match.
        EXPECT_NE(process.generateEventListStorageStream().find("confidence=\"" + c.second + "\""), std::string::npos)
            << c.second;
    }
}

// A record whose model has this clause can take over an earlier start: the start of a preceding
// "Start" model record or the end of a preceding "End" model record, if the agents agree and that
// record ended recently enough.
TEST_F(EventOutputs, MergeStartEnd)
{
    auto merged = model("GetsUp");
    // The clause values are text; the threshold counts as 10 seconds.
    merged->m_miscellaneous["MergeStartEnd"] = {{"Start", "Sit"}, {"End", "Lie"}, {"Threshold", "10"}};
    const auto sit = model("Sit");
    const auto lie = model("Lie");
    const auto p4 = agent("Person", 4);
    const auto p5 = agent("Person", 5);
    const auto c = agent("Component", 77);

    struct Case {
        std::string what;
        std::list<std::shared_ptr<CSScenarioInstance> > older; // after the merged record, newest end first
        // Null means that the record must keep its own start.
        Stamp expectedStart;
    };
    const Stamp sitStart = at(200, 0, 0);
    const Stamp lieEnd = at(345, 5, 0);
    // Age runs from the current time, 10:04:09.000, to the older record's end: 10:03:59.000 is
    // exactly 10 s and still accepted, 10:03:58.999 is 10.001 s and rejected. Counted from the
    // merged record's own start at second 8, both would have passed. Both stamps carry frame 300,
    // so time decides, not the frame.
    const std::vector<Case> cases = {
        {"start model within the threshold",
         {record(2, sit, sitStart, at(340, 1, 0), {{"p", p4}})}, sitStart},
        {"end model: starts at its end",
         {record(2, lie, at(330, 0, 0), lieEnd, {{"p", p4}})}, lieEnd},
        {"exactly the threshold old",
         {record(2, sit, sitStart, std::make_shared<CSTimeStamp>(300, 2014, 3, 5, 10, 3, 59, 0), {{"p", p4}})}, sitStart},
        {"older than the threshold: never looked at",
         {record(2, sit, sitStart, std::make_shared<CSTimeStamp>(300, 2014, 3, 5, 10, 3, 58, 999), {{"p", p4}})}, nullptr},
        {"a newer match of other agents is passed over",
         {record(2, sit, at(330, 0, 0), at(345, 5, 0), {{"p", p5}}), record(3, sit, sitStart, at(340, 1, 0), {{"p", p4}})},
         sitStart},
        {"only other agents' matches: no change",
         {record(2, sit, at(330, 0, 0), at(345, 5, 0), {{"p", p5}}), record(3, lie, at(330, 0, 0), lieEnd, {{"p", p5}})},
         nullptr},
        {"component roles are not compared",
         {record(2, sit, sitStart, at(340, 1, 0), {{"p", p4}, {"c9", agent("Component", 9)}})}, sitStart},
        {"a role the merged record lacks is a mismatch",
         {record(2, sit, sitStart, at(340, 1, 0), {{"p", p4}, {"q", p5}})}, nullptr},
    };
    for (const Case& k : cases) {
        // Stamp and record are rebuilt for each case, because merging replaces the start and would
        // otherwise leak into the next case.
        const Stamp ownStart = at(349, 8, 0);
        auto current = record(1, merged, ownStart, now, {{"p", p4}, {"c1", c}});
        engine->m_recognisedScenarios = {current};
        // The current record goes first and the older ones follow by falling end time, the order
        // in which the search can stop at the first record beyond the threshold.
        engine->m_recognisedScenarios.insert(engine->m_recognisedScenarios.end(), k.older.begin(), k.older.end());
        process.processEventModelMiscellaneouClause();
        // Comparing shared pointers compares addresses: the merged record must hold the very stamp
        // object of the older record, not an equal copy.
        EXPECT_EQ(current->m_start, k.expectedStart ? k.expectedStart : ownStart) << k.what;
    }

    // Only records that end now are merged.
    auto notNow = record(1, merged, at(330, 0, 0), at(340, 8, 0), {{"p", p4}});
    // The Sit record has the same person and ended one second earlier, so the end at second 8
    // instead of 9 is what prevents the merge; otherwise the start would move to frame 200.
    engine->m_recognisedScenarios = {notNow, record(2, sit, sitStart, at(340, 7, 0), {{"p", p4}})};
    process.processEventModelMiscellaneouClause();
    EXPECT_EQ(notNow->m_start->m_frameID, 330);
}
