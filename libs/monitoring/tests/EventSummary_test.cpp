/*
 * Checks how recognised events are gathered per actor, filtered through a template file and turned
 * into summary pages. Most tests hand lists of events to manageEventSummary, one call per frame,
 * or call the loading, counting and page-writing steps directly. Between calls the state lives in
 * two globals, g_listOfEventsToSummarize (events held per actor) and g_summarizedActors (actors
 * already dealt with), so the order of frames matters and the fixture clears both around each
 * test. A trigger event closes an actor's collection and leads to that actor's page; the run-end
 * step merges what is still held into one page. Results are read back from a temporary folder and
 * from captured console text, much of it compared literally.
 */
#include "monitoring/EventSummary.h"
#include "monitoring/EventSummaryPages.h"
#include "monitoring/LostOutputs.h"
#include "monitoring/MonitoringProfile.h"
#include "monitoring/SampleConfiguration.h"

#include "ConsoleOutput.h"
#include "MountedFolder.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

using vyrTest::ConsoleOutput;

namespace {

// The stamps in the expected traces, such as 2024-3-5T9:0:1.500, are counted from this instant, so
// moving it means changing those strings too. The run name in the fixture's prefix is a separate
// literal.
const QDateTime RunStart(QDate(2024, 3, 5), QTime(9, 0, 0));

// Turns an offset into an absolute stamp: 1500 gives 9:00:01.500 on the day of RunStart.
CSynchronizer stampAt(int msecs)
{
    CSynchronizer stamp;
    stamp.setDateTime(RunStart.addMSecs(msecs));
    return stamp;
}

// One recognised event: identifier, name, actor, level, begin and end in
// milliseconds after the run start; the duration follows from them.
QSharedPointer<vyrDataEvent> event(unsigned id, const std::string& name, int actor, int beginMs, int endMs,
                                   const std::string& level = "URGENT")
{
    auto e = QSharedPointer<vyrDataEvent>::create();
    e->setKIVId(id);
    e->setKIVName(name);
    e->setInvolvedActorId(actor);
    e->setKIVAlarmLevel(level);
    e->setKIVBegin(stampAt(beginMs));
    e->setKIVEnd(stampAt(endMs));
    // The floating divisor keeps the fraction: 1000 to 13500 ms gives 12.5 s, where an integer
    // division would give 12.
    e->setKIVDuration((endMs - beginMs) / 1000.);
    e->setKIVLatency(0.);
    return e;
}

// Reads in binary so that line ends compare exactly as written. A file that cannot be opened
// yields an empty string, not an error, so a missing page shows up as a failed content check.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, closed at the end of the statement, so the text is on disk before the
// caller's next step. Earlier content is replaced.
void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Tells by opening for reading, so a file that is there but cannot be read counts as absent.
bool exists(const std::string& path)
{
    return std::ifstream(path).is_open();
}

// The search resumes one character after the start of the last match, so overlapping matches
// count: "aa" occurs twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& pattern)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1))
        ++count;
    return count;
}

// A template with two scenarios; "Walk" is listed by both.
const char TwoScenarioTemplate[] = "Walk_References:Walking;Reference\n"
                                   "Walk_Frequency:2;+/-1\n"
                                   "Walk_Duration:30;+/-5\n"
                                   "Walk_Latency:0;+/-0\n"
                                   "-ExpectedActivities\n"
                                   "Walk:2\n"
                                   "Sit:1\n"
                                   "-ScenarioActivities\n"
                                   "Scenario_01_FullConst2:Walk,Sit,Scenario_01_FullConst2,\n"
                                   "Scenario_02_FullConst:Walk,\n";

// Every summary global cleared, the forms of the live program, a folder
// holding the template.
class EventSummaryRun : public ::testing::Test
{
protected:
    // Clearing first protects a test from events left by an earlier one in the same process. If
    // the temporary folder could not be made, the assertion ends the set-up and the test body does
    // not run.
    void SetUp() override
    {
        g_listOfEventsToSummarize.clear();
        g_summarizedActors.clear();
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString() + "/";
        templatePath = folder + "templateEvents.txt";
        // The prefix already ends in "_sum.html"; page names are made by appending to it, "3.html"
        // for actor 3 or "5_complete.html" at the end of the run.
        prefix = eventSummaryPagePrefix(dir.path().toStdString(), folder, "2024-3-5_9-0-0");
        writeFile(templatePath, TwoScenarioTemplate);
    }
    void TearDown() override
    {
        g_listOfEventsToSummarize.clear();
        g_summarizedActors.clear();
    }

    // Plays one frame and returns what it printed. Events held by earlier calls stay in the
    // globals, so successive calls build up one run. Template path, prefix and forms are read at
    // the moment of the call, so a test may change them between frames.
    std::string frame(std::list<QSharedPointer<vyrDataEvent>> events, const std::string& trigger)
    {
        return ConsoleOutput::of([&] { manageEventSummary(events, templatePath, prefix, trigger, forms); }).out;
    }
    // Takes no events: it works on what the preceding frames left in the globals, so its result
    // depends on them having run first.
    std::string endOfRun()
    {
        return ConsoleOutput::of([&] { mergeAndSummarizeRemainingEvents(templatePath, prefix, forms); }).out;
    }

    // Owns the folder and deletes it with its contents when the fixture is destroyed, so the paths
    // below are good for one test.
    QTemporaryDir dir;
    std::string folder;
    std::string templatePath;
    std::string prefix;
    // Held per test and replaced in EachProgramsTraces, which runs the same frames with the forms
    // of each program.
    EventSummaryForms forms = monitoringProfile::Live.eventSummary;
};

} // namespace

// The loader sorts rows by the last marker passed: references before any marker, expected counts
// after -ExpectedActivities, scenario lists after -ScenarioActivities. The cases fix what happens
// to rows that do not fit this shape.
TEST(EventSummaryTemplate, Sections)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::map<std::string, std::string> references;
        std::map<std::string, int> expected;
        std::map<std::string, std::string> scenarios;
        // A message also stands for each row without a colon. The fourth case gives 6: two
        // markers, three such rows (one of them blank) and the empty read at the end. Text that
        // does not end in a newline has no such last read, hence 2 in the second case.
        std::size_t messages; // "loadEventReferenceParameters" lines
    };
    // With a carriage return the marker row is just a row without a colon, so the section never
    // changes and the counts and scenarios that follow land among the references. After a row that
    // is too long nothing more is read, yet the load still reports success.
    const Case cases[] = {
        {"three sections",
         "A_Frequency:1;2\n-ExpectedActivities\nA:2\n-ScenarioActivities\nS:A,\n",
         {{"A_Frequency", "1;2"}},
         {{"A", 2}},
         {{"S", "A,"}},
         3}, // one per marker, one for the empty read at the end
        {"split at the first colon, later row replaces",
         "k:v1\nk:a:b\n:empty key\n-ExpectedActivities\n-ScenarioActivities\nS:x:y,",
         {{"k", "a:b"}, {"", "empty key"}},
         {},
         {{"S", "x:y,"}},
         2},
        {"counts: blanks skipped, reading stops at a non-digit, no number gives 0",
         "-ExpectedActivities\nA: 3x\nB:abc\nC:-2\n-ScenarioActivities\n",
         {},
         {{"A", 3}, {"B", 0}, {"C", -2}},
         {},
         3},
        {"rows without a colon are skipped",
         "noColon\nA_Latency:0\n-ExpectedActivities\n\nA:1\n-ScenarioActivities\nbad\nS:A,\n",
         {{"A_Latency", "0"}},
         {{"A", 1}},
         {{"S", "A,"}},
         6},
        {"markers with a carriage return are not recognised",
         "A_Frequency:1\r\n-ExpectedActivities\r\nA:2\r\n-ScenarioActivities\r\nS:A,\r\n",
         {{"A_Frequency", "1\r"}, {"A", "2\r"}, {"S", "A,\r"}},
         {},
         {},
         3},
        {"a row longer than the buffer ends the reading",
         "A_Frequency:1\n" + std::string(300, 'x') + ":long\nB_Frequency:2\n",
         {{"A_Frequency", "1"}},
         {},
         {},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::string path = dir.path().toStdString() + "/templateEvents.txt";
        writeFile(path, c.text);
        // Fresh tables for each case, so that an entry from one case cannot satisfy the next.
        std::map<std::string, std::string> scenarios, references;
        std::map<std::string, int> expected;
        bool read = false;
        const std::string out =
            ConsoleOutput::of([&] { read = loadReferenceParameters(path, scenarios, references, expected); }).out;
        EXPECT_TRUE(read);
        EXPECT_EQ(references, c.references);
        EXPECT_EQ(expected, c.expected);
        EXPECT_EQ(scenarios, c.scenarios);
        EXPECT_EQ(occurrences(out, "loadEventReferenceParameters"), c.messages) << out;
    }
}

TEST(EventSummaryTemplate, MissingFileIsReportedAndLeavesTheTables)
{
    // One entry is put in beforehand to show that a failed load does not empty the table.
    std::map<std::string, std::string> scenarios{{"S", "A,"}}, references;
    std::map<std::string, int> expected;
    // Starts as true, so the false checked below must come from the call.
    bool read = true;
    const std::string out = ConsoleOutput::of([&] {
                                read = loadReferenceParameters("/nonexistent/templateEvents.txt", scenarios,
                                                               references, expected);
                            }).out;
    EXPECT_FALSE(read);
    EXPECT_NE(out.find("/nonexistent/templateEvents.txt"), std::string::npos);
    EXPECT_EQ(scenarios.size(), 1u);
}

// Names end at a comma and lose the blanks around them; text after the last comma is dropped.
// "Walk,Sit" therefore gives Walk alone, which is why the rows of a template close with a comma.
TEST(EventSummaryTemplate, ScenarioSplitting)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> names; // empty: the scenario gets no entry
    };
    const Case cases[] = {
        {" Walk , Sit , Stand ,", {"Walk", "Sit", "Stand"}},
        {"Walk,Sit", {"Walk"}},
        {"Walk,S,", {"Walk"}}, // a one-character name in last position is not taken
        {"Walk,,Sit,", {"Walk", "", "Sit"}},
        {"Walk", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::map<std::string, std::vector<std::string>> lists;
        ConsoleOutput::of([&] { lists = convertStringIntoScenarioActivity({{"S", c.text}}); });
        // Absence has to be tested on the map itself: lists["S"] would create an empty entry and
        // make a missing scenario look like an empty list.
        if (c.names.empty())
            EXPECT_TRUE(lists.empty());
        else
            EXPECT_EQ(lists["S"], c.names);
    }
}

// A missed figure is observed minus expected: 1 - 2 gives -1, 3 - 1 gives 2, and equal counts
// leave no entry. Figures of zero or below go to the scenario's "_Omission" key and positive ones
// to "_Repetition".
TEST(EventSummaryFigures, MissedActivitiesAndDivergence)
{
    // S2 lists "Walking", not "Walk", to show that names are matched by containment: the missing
    // Walk is charged to S1 and S2 alike.
    const std::map<std::string, std::string> scenarios{{"S1", "Walk,Sit,"}, {"S2", "Walking,"}, {"S3", "Stand,"}};
    struct Case
    {
        const char* name;
        // Keyed by activity name; the figures are frequency, duration in seconds and latency, in
        // that order.
        ActorSummary summary;
        std::map<std::string, int> expected;
        std::map<std::string, int> missed;
        std::map<std::string, int> divergence;
    };
    const Case cases[] = {
        {"expected twice, seen once: an omission wherever the name is contained",
         {{"Walk", {1, 3., 0.}}},
         {{"Walk", 2}},
         {{"Walk", -1}},
         {{"S1_Omission", -1}, {"S2_Omission", -1}}},
        {"expected never, never seen: zero added to the omissions",
         {},
         {{"Sit", 0}},
         {{"Sit", 0}},
         {{"S1_Omission", 0}}},
        {"seen as often as expected: nothing",
         {{"Sit", {1, 2., 0.}}},
         {{"Sit", 1}},
         {},
         {}},
        {"seen more often: a repetition; unlisted observations ignored",
         {{"Stand", {3, 2., 0.}}, {"Other", {5, 1., 0.}}},
         {{"Stand", 1}},
         {{"Stand", 2}},
         {{"S3_Repetition", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, int> missed, divergence;
        ConsoleOutput::of([&] {
            // An activity that was observed but is not in the expected table, like Other, gets no
            // figure here and so cannot reach the divergence.
            missed = computeMissedActivities(c.summary, c.expected);
            divergence = computeScenarioActivityAttributeDivergence(missed, scenarios);
        });
        EXPECT_EQ(missed, c.missed);
        EXPECT_EQ(divergence, c.divergence);
    }
}

// The summary is keyed by actor, then by event name. Merging puts everything under the smallest
// actor identifier, here 5 of 5 and 9, and adds up frequencies and durations: 2 s and 0.5 s of
// Walk make 2.5 s.
TEST(EventSummaryFigures, SummaryAndMerge)
{
    auto a = event(1, "Walk", 9, 0, 2000);
    auto b = event(2, "Walk", 5, 0, 500);
    b->setKIVLatency(0.25);
    auto c = event(3, "Sit", 5, 0, 1000);
    SummaryTable table;
    SummaryTable merged;
    ConsoleOutput::of([&] {
        table = generateEventSummary(EventsById{{1, a}, {2, b}, {3, c}});
        merged = mergeEventSummary(table);
    });
    // The overload taking a list groups by actor like the one taking a map: three events of actors
    // 5 and 9 give two entries.
    EXPECT_EQ(generateEventSummary(std::list<QSharedPointer<vyrDataEvent>>{a, b, c}).size(), 2u);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[9]["Walk"].frequency, 1);
    EXPECT_DOUBLE_EQ(table[5]["Walk"].latency, 0.25);
    ASSERT_EQ(merged.size(), 1u);
    const ActorSummary& all = merged.at(5);
    EXPECT_EQ(all.at("Walk").frequency, 2);
    EXPECT_DOUBLE_EQ(all.at("Walk").duration, 2.5);
    // Latency is not added up like the other two figures: 0.25 for actor 5 and 0 for actor 9 come
    // out as 0.
    EXPECT_DOUBLE_EQ(all.at("Walk").latency, 0.);
    EXPECT_EQ(all.at("Sit").frequency, 1);

    SummaryTable none;
    // Merging an empty table still gives one entry, actor 0 without activities, so a caller that
    // reads the first entry finds one.
    ConsoleOutput::of([&] { none = mergeEventSummary({}); });
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none.begin()->first, 0);
    EXPECT_TRUE(none.begin()->second.empty());
}

TEST_F(EventSummaryRun, TemplateFilterKeepsListedEventsInsideTheClosingWindow)
{
    // The guided scenario closes from 0 to 60 s and lists its closing event;
    // the semi-guided one has no closing event, so only the guided list keeps
    // anything.
    EventsById events{
        {1, event(1, "Walk", 3, 1000, 5000)},
        {2, event(2, "Sit", 3, 10000, 70000)}, // ends after the window
        {3, event(3, "Scenario_01_FullConst2", 3, 0, 60000)},
        {4, event(4, "Stand", 3, 2000, 3000)}, // not listed
    };
    std::list<QSharedPointer<vyrDataEvent>> kept;
    ConsoleOutput::of([&] { kept = removeEventNotInSummaryTemplate(templatePath, events); });
    // A multiset, because an event can be kept once for each scenario that lists it, and a plain
    // set would hide the repeat.
    std::multiset<unsigned> ids;
    for (const auto& e : kept)
        ids.insert(e->getKIVId());
    // Walk runs from 1 to 5 s, inside the window of 0 to 60 s. The closing event stays too,
    // because the template names it in its own scenario's list.
    EXPECT_EQ(ids, (std::multiset<unsigned>{1, 3}));

    // With both scenarios closed, an event listed by both counts twice.
    events[5] = event(5, "Scenario_02_FullConst", 3, 0, 30000);
    ConsoleOutput::of([&] { kept = removeEventNotInSummaryTemplate(templatePath, events); });
    ids.clear();
    for (const auto& e : kept)
        ids.insert(e->getKIVId());
    // Walk also lies inside the second window, 0 to 30 s, so it appears again. Event 5 opens that
    // window but is not kept, since the second scenario's row lists Walk alone.
    EXPECT_EQ(ids, (std::multiset<unsigned>{1, 1, 3}));

    // Without a closing event there is no window, so even the listed Walk is dropped.
    events.erase(3);
    events.erase(5);
    const std::string out =
        ConsoleOutput::of([&] { kept = removeEventNotInSummaryTemplate(templatePath, events); }).out;
    EXPECT_TRUE(kept.empty());
    EXPECT_NE(out.find("No scenario 01 found"), std::string::npos);
}

// Each case replays its frames from an empty state and compares the events still held and the
// actors marked as summarised. The level must be exactly "URGENT", and actor -1 is not collected,
// whereas the trigger name is compared without regard to case.
TEST_F(EventSummaryRun, Collection)
{
    struct Case
    {
        const char* name;
        std::vector<std::list<QSharedPointer<vyrDataEvent>>> frames;
        std::string trigger;
        std::map<int, std::vector<unsigned>> collected; // actor: event identifiers
        // In the order in which the actors were marked; the comparison with the global is on the
        // whole vector.
        std::vector<int> summarised;
    };
    const Case cases[] = {
        {"only URGENT events of actors are collected",
         {{event(1, "Walk", -1, 0, 10), event(2, "Walk", 3, 0, 10, "VERYURGENT"),
           event(3, "Walk", 3, 0, 10, "SUPERURGENT"), event(4, "Walk", 3, 0, 10, "NOTURGENT"),
           event(5, "Walk", 3, 0, 10, "urgent"), event(6, "Walk", 3, 0, 10)}},
         "",
         {{3, {6}}},
         {}},
        {"a VERYURGENT trigger is not collected",
         {{event(1, "Scenario_01_FullConst2", 3, 0, 10, "VERYURGENT")}},
         "Scenario_01_FullConst2",
         {},
         {}},
        {"an event reported again is held once",
         {{event(1, "Walk", 3, 0, 10)}, {event(1, "Walk", 3, 0, 900)}, {event(2, "Walk", 3, 0, 10)}},
         "",
         {{3, {1, 2}}},
         {}},
        {"the trigger matches whatever the letter case; the actor's later events are not collected",
         {{event(1, "Walk", 3, 1000, 2000), event(2, "SCENARIO_01_FULLCONST2", 3, 0, 60000)},
          {event(3, "Walk", 3, 61000, 62000)}},
         "scenario_01_fullconst2",
         {},
         {3}},
        {"an event of a summarised actor is passed over, the next actor's are still collected",
         {{event(1, "Scenario_01_FullConst2", 3, 0, 60000)},
          {event(2, "Walk", 3, 0, 10), event(3, "Walk", 4, 0, 10), event(4, "Sit", 4, 0, 10)}},
         "Scenario_01_FullConst2",
         {{4, {3, 4}}},
         {3}},
        {"an empty trigger fires on an event with an empty name only",
         {{event(1, "Walk", 3, 0, 10), event(2, "", 4, 0, 10)}},
         "",
         {{3, {1}}},
         {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, not per case. An actor left marked by the previous
        // case would have its events passed over in this one.
        g_listOfEventsToSummarize.clear();
        g_summarizedActors.clear();
        for (const auto& events : c.frames)
            frame(events, c.trigger);
        std::map<int, std::vector<unsigned>> collected;
        for (const auto& actor : g_listOfEventsToSummarize)
            for (const auto& keyed : actor.second)
                collected[actor.first].push_back(keyed.second->getKIVId());
        EXPECT_EQ(collected, c.collected);
        EXPECT_EQ(g_summarizedActors, c.summarised);
    }
    // The later report of an event replaces the earlier one.
    g_listOfEventsToSummarize.clear();
    frame({event(1, "Walk", 3, 0, 10)}, "");
    frame({event(1, "Walk", 3, 0, 900)}, "");
    // 0 to 900 ms is 0.9 s; the first report would have left 0.01 s.
    EXPECT_DOUBLE_EQ(g_listOfEventsToSummarize[3][1]->getKIVDuration(), 0.9);
}

TEST_F(EventSummaryRun, MissingTemplateKeepsTheActorCollecting)
{
    // Takes away the template that SetUp wrote, so the trigger finds nothing to filter with.
    std::remove(templatePath.c_str());
    const std::string out = frame({event(1, "Walk", 3, 1000, 2000), event(2, "Scenario_01_FullConst2", 3, 0, 60000)},
                                  "Scenario_01_FullConst2");
    EXPECT_NE(out.find(templatePath), std::string::npos) << out;
    EXPECT_TRUE(g_summarizedActors.empty());
    // The trigger event is held along with Walk. Neither is dropped after the failed attempt, and
    // the actor is not marked, which is what makes a retry possible.
    EXPECT_EQ(g_listOfEventsToSummarize[3].size(), 2u);

    // Once the template is back, the next report of the trigger writes the page.
    writeFile(templatePath, TwoScenarioTemplate);
    // This frame brings the trigger alone. Walk comes from the first frame, and the repeated event
    // 2 replaces its earlier report.
    frame({event(2, "Scenario_01_FullConst2", 3, 0, 60000)}, "Scenario_01_FullConst2");
    EXPECT_EQ(g_summarizedActors, std::vector<int>{3});
    EXPECT_TRUE(exists(prefix + "3.html"));
}

TEST_F(EventSummaryRun, TwoActorsTriggeringGetTheirOwnPages)
{
    EXPECT_EQ(prefix, folder + "Patient_2024-3-5_9-0-0_sum.html");
    // No trigger here: the events are merely held until the next frame closes both actors.
    frame({event(1, "Walk", 12, 1000, 13500), event(2, "Walk", 7, 1000, 2000)}, "Scenario_01_FullConst2");
    frame({event(3, "Scenario_01_FullConst2", 12, 0, 62250), event(4, "Scenario_01_FullConst2", 7, 0, 60000)},
          "Scenario_01_FullConst2");
    // Actor 12 comes before 7 because its trigger is first in the frame; the marks follow the
    // order of events, not of identifiers.
    EXPECT_EQ(g_summarizedActors, (std::vector<int>{12, 7}));
    EXPECT_TRUE(g_listOfEventsToSummarize.empty());
    // The prefix by itself is not a page; only names with an actor's number appended are written.
    EXPECT_FALSE(exists(prefix));

    const std::string page = readFile(folder + "Patient_2024-3-5_9-0-0_sum.html12.html");
    // Duration 62.25 is the trigger's 0 to 62250 ms. Omissions are -2 for the guided scenario,
    // Walk 1 - 2 and Sit 0 - 1, and -1 for the semi-guided one, which lists just Walk. The
    // semi-guided duration is a dash because no event closed it.
    const std::string golden =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"\"http://www.w3.org/TR/html4/strict.dtd\"><HTML>"
        "<HEAD><TITLE>Summary of Patient Activities</TITLE></HEAD><BODY>File:Patient_2024-3-5_9-0-0_sum.html"
        "12.html<br/><br/>\n"
        "<strong>Summary of Patient Activities</strong><br/>\n"
        "<br/><table border=\"0\">\n"
        "<tr><td>Person:</td><td>12</td>\n</tr>"
        "<tr><td><table><tr><td>\n <strong>Scenario:</strong></td><td><strong>All Scenarios</strong></td></tr>\n"
        "<tr><td>Guided-scenario:</td></tr>\n"
        "<tr><td> - Duration:</td><td>62.25</td></tr>\n"
        "<tr><td> - Omission(s):</td><td>-2</td></tr>\n"
        "<tr><td> - Repetition(s)</td><td>-</td></tr>\n"
        "<tr><td>Semi-guided:</td></tr>\n"
        "<tr><td> - Duration:</td><td> - </td></tr>\n"
        "<tr><td> - Omission(s)</td><td>-1</td></tr>\n"
        "<tr><td> - Repetition(s)</td><td>-</td></tr>\n"
        "</table></td></tr>"
        "<tr><td><table><tr><td>\n <strong>Scenario:</strong></td><td><strong>Scenario_01_FullConst2</strong>"
        "</td></tr>\n"
        "<tr><td>\nWalk</td><td>&nbsp;</td><td>Walking</td><td>Reference</td></tr>\n"
        "<tr><td>  - Frequency (times):</td><td>1</td><td>2</td><td>&plusmn;1</td></tr>\n"
        "<tr><td>  - Duration (s):</td><td>12.5</td><td>30</td><td>&plusmn;5</td></tr>\n"
        "<tr><td>  - Latency (s):</td><td>0</td><td>0</td><td>+/-0</td></tr>\n"
        "<tr><td>\nSit</td><td>&nbsp;</td></tr>\n"
        "<tr><td>  - Frequency (times):</td><td>0</td></tr>\n"
        "<tr><td>  - Duration (s):</td><td>0</td></tr>\n"
        "<tr><td>  - Latency (s):</td><td>0</td></tr>\n"
        "<tr><td>\nScenario_01_FullConst2</td><td>&nbsp;</td></tr>\n"
        "<tr><td>  - Frequency (times):</td><td>1</td></tr>\n"
        "<tr><td>  - Duration (s):</td><td>62.25</td></tr>\n"
        "<tr><td>  - Latency (s):</td><td>0</td></tr>\n"
        "<tr><td>\nWalk</td><td>&nbsp;</td><td>Walking</td><td>Reference</td></tr>\n"
        "<tr><td>  - Frequency (times):</td><td>1</td><td>2</td><td>&plusmn;1</td></tr>\n"
        "<tr><td>  - Duration (s):</td><td>12.5</td><td>30</td><td>&plusmn;5</td></tr>\n"
        "<tr><td>  - Latency (s):</td><td>0</td><td>0</td><td>+/-0</td></tr>\n"
        "</table></td></tr></table><br/></BODY></HTML>";
    // The whole page is compared, line breaks included. A reference such as "30;+/-5" becomes two
    // cells; "+/-" turns into the plus-minus entity in the frequency and duration rows but stays
    // as it is in the latency row. Activities without references, like Sit, get no such cells.
    EXPECT_EQ(page, golden);
    // Walk is listed by both scenarios but only the guided one closed: it
    // counts once; its rows show under the first scenario listing it, also
    // for the semi-guided list. Sit was never seen.

    const std::string second = readFile(folder + "Patient_2024-3-5_9-0-0_sum.html7.html");
    // Searching backwards from position 0 can match only at the start, so this tests that the page
    // begins with the document type.
    EXPECT_EQ(second.rfind("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"", 0), 0u);
    EXPECT_NE(second.find("<tr><td>Person:</td><td>7</td>"), std::string::npos);
    EXPECT_NE(second.find("<tr><td> - Duration:</td><td>60</td></tr>"), std::string::npos);

    // The run already has pages: no end-of-run page.
    EXPECT_NE(endOfRun().find("\nSummary has already been generated\n"), std::string::npos);
    EXPECT_FALSE(exists(prefix + "12_complete.html"));
    EXPECT_FALSE(exists(prefix + "7_complete.html"));
}

// Puts markup characters into each kind of text that reaches a page from outside: the activity
// name, both reference cells and the file name.
TEST_F(EventSummaryRun, PageTextIsEscaped)
{
    // The reference text is split at the semicolon before it is shown, so "x&y" and the quoted q
    // are escaped in separate cells.
    writeFile(templatePath, "A<b>_References:x&y;\"q\"\n-ExpectedActivities\n-ScenarioActivities\n"
                            "Scenario_01_FullConst2:A<b>,\n");
    SummaryTable summaries{{1, {{"A<b>", {1, 1., 0.}}}}};
    ConsoleOutput::of([&] { writeEventSummaryIntoHTMLFile(summaries, templatePath, folder + "page&.html"); });
    const std::string page = readFile(folder + "page&.html");
    // The page names itself without the folder it was written to.
    EXPECT_NE(page.find("File:page&amp;.html<br/>"), std::string::npos) << page;
    EXPECT_EQ(page.find(folder), std::string::npos) << page;
    EXPECT_NE(page.find("<tr><td>\nA&lt;b&gt;</td><td>&nbsp;</td><td>x&amp;y</td><td>&quot;q&quot;</td></tr>"),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find("<b>"), std::string::npos);
}

TEST_F(EventSummaryRun, PageLayoutOfSeveralActorsAndOfNoTemplate)
{
    // Actor 2 is given first, yet the page lists actor 1 before it, as the table is ordered by
    // actor identifier.
    SummaryTable summaries{{2, {{"Walk", {1, 1., 0.}}}}, {1, {{"Walk", {2, 1234567., 0.}}}}};
    ConsoleOutput::of([&] { writeEventSummaryIntoHTMLFile(summaries, templatePath, folder + "two.html"); });
    const std::string page = readFile(folder + "two.html");
    // With two actors the opening with the border attribute appears once for the page, while the
    // closing sequence appears once per person.
    EXPECT_EQ(occurrences(page, "<br/><table border=\"0\">"), 1u);
    EXPECT_EQ(occurrences(page, "</table><br/>"), 2u);
    EXPECT_LT(page.find("Person:</td><td>1<"), page.find("Person:</td><td>2<"));
    // Figures are printed with six significant digits, so 1234567 s shows in exponent form.
    EXPECT_NE(page.find("<td>1.23457e+06</td>"), std::string::npos);

    // Without a template, only the person and the fixed block.
    ConsoleOutput::of([&] { writeEventSummaryIntoHTMLFile(summaries, folder + "none.txt", folder + "bare.html"); });
    const std::string bare = readFile(folder + "bare.html");
    // One block for each of the two actors: with no template there are no scenario lists, so no
    // activity name appears either.
    EXPECT_EQ(occurrences(bare, "<strong>Scenario:</strong>"), 2u);
    EXPECT_EQ(bare.find("Walk"), std::string::npos);
}

TEST_F(EventSummaryRun, UnopenablePageIsReported)
{
    SummaryTable summaries{{1, {{"Walk", {1, 1., 0.}}}}};
    // The subfolder does not exist and the writers do not create it, so opening fails for the HTML
    // and the CSV form alike.
    const std::string path = folder + "missing/page.html";
    bool written = true;
    const std::string out =
        ConsoleOutput::of([&] { written = writeEventSummaryIntoHTMLFile(summaries, templatePath, path); }).out;
    EXPECT_FALSE(written);
    EXPECT_NE(out.find("It was not possible to open the file: " + path), std::string::npos);
    ConsoleOutput::of([&] { written = writeEventSummaryIntoCSVFile(summaries, templatePath, path); });
    EXPECT_FALSE(written);
}

// Pages on a full disk: none is left half written, an earlier page stays as
// it was, the loss is named with the system's reason, and an actor whose page
// was lost is not taken as summarised: the end of the run writes the page
// once there is room again.
TEST_F(EventSummaryRun, APageThatCannotBeWrittenIsNeitherHalfWrittenNorTakenAsDone)
{
    // A small file system of its own can be filled up without touching the rest of the machine.
    // Where it cannot be mounted the test is skipped and gives the reason.
    vyrTest::MountedFolder disk = vyrTest::MountedFolder::tmpfs(folder + "disk", 64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    // The pages go to the small disk while the template stays in the fixture's folder, so reading
    // the template still works when the disk is full.
    const std::string pages = eventSummaryPagePrefix(folder, disk.path() + "/", "2024-3-5_9-0-0");
    const std::string earlier = pages + "3.html";
    // Has to be written before the disk is filled, as there is no room for it afterwards.
    writeFile(earlier, "earlier page\n");
    ASSERT_TRUE(disk.fillLeaving("filler", 0));
    // The record of losses is shared beyond this test, so it is emptied here and again at the end;
    // otherwise any() could report a loss from elsewhere.
    lostOutputs().clear();

    const std::string out =
        ConsoleOutput::of([&] {
            // Called directly instead of through frame(), which would write under the fixture's
            // own prefix.
            manageEventSummary({event(1, "Walk", 3, 1000, 2000), event(2, "Scenario_01_FullConst2", 3, 0, 60000)},
                               templatePath, pages, "Scenario_01_FullConst2", forms);
        }).out;
    EXPECT_NE(out.find("The file could not be written: " + earlier), std::string::npos) << out;
    EXPECT_EQ(readFile(earlier), "earlier page\n");
    // No partial file may stay beside the page either; it would be taken for output and use up
    // space.
    EXPECT_FALSE(exists(earlier + ".part"));
    EXPECT_TRUE(lostOutputs().any());
    const std::string report = ConsoleOutput::of([] { lostOutputs().printReport(); }).err;
    EXPECT_NE(report.find("the run summary page " + earlier + " could not be written: No space left on device"),
              std::string::npos)
        << report;
    // Both the missing mark and the events still held are needed: the run-end step writes nothing
    // once an actor is marked, and has nothing to write without events.
    EXPECT_TRUE(g_summarizedActors.empty());
    EXPECT_EQ(g_listOfEventsToSummarize[3].size(), 2u);

    // Deleting the filler gives the space back, so the write that follows can succeed.
    ASSERT_EQ(std::remove((disk.path() + "/filler").c_str()), 0);
    const std::string end =
        ConsoleOutput::of([&] { mergeAndSummarizeRemainingEvents(templatePath, pages, forms); }).out;
    EXPECT_EQ(end.find("Summary has already been generated"), std::string::npos) << end;
    EXPECT_NE(readFile(pages + "3_complete.html").find("<tr><td>Person:</td><td>3</td>"), std::string::npos);
    lostOutputs().clear();
}

// Unlike an HTML page, a CSV file is added to: writing the same summary twice leaves two complete
// headers in one file.
TEST_F(EventSummaryRun, CsvTwinAppends)
{
    SummaryTable summaries{{4, {{"Walk", {1, 2.5, 0.}}}}};
    const std::string path = folder + "summary.csv";
    ConsoleOutput::of([&] {
        writeEventSummaryIntoCSVFile(summaries, templatePath, path);
        writeEventSummaryIntoCSVFile(summaries, templatePath, path);
    });
    const std::string text = readFile(path);
    EXPECT_EQ(occurrences(text, "sep=;\nSummary of Patient Activities;\n"), 2u);
    EXPECT_NE(text.find("\nPerson:;4\n"), std::string::npos);
    // The tolerance keeps its plain "+/-" here, where the HTML page uses an entity for frequency
    // and duration.
    EXPECT_NE(text.find("\nWalk; ;Walking;Reference;\n  - Frequency (times):;1;2;+/-1;;\n"
                        "  - Duration (s):;2.5;30;+/-5;;\n  - Latency (s):;0;0;+/-0;\n\n"),
              std::string::npos)
        << text;
    // Walk seen once of 2 and Sit not at all of 1 make -2. The omissions follow the scenario name
    // directly, without the duration line of the HTML page.
    EXPECT_NE(text.find("Guided-scenario:\n - Omission(s):;-2\n"), std::string::npos) << text;
}

TEST_F(EventSummaryRun, EndOfRunMergesEveryActorUnderTheSmallest)
{
    // None of these frames contains the trigger, so no actor is marked and the run-end step is
    // free to write.
    frame({event(1, "Walk", 9, 0, 2000), event(2, "Sit", 9, 0, 1000)}, "Scenario_01_FullConst2");
    frame({event(3, "Walk", 5, 0, 500)}, "Scenario_01_FullConst2");
    // The same identifier under two actors counts once, as held under 5.
    frame({event(2, "Walk", 5, 0, 4000)}, "Scenario_01_FullConst2");
    // No closing event is held, yet the events are counted: the run-end page does not depend on a
    // scenario's window as an actor's own page does.
    endOfRun();
    EXPECT_FALSE(exists(prefix + "9_complete.html"));
    const std::string page = readFile(prefix + "5_complete.html");
    EXPECT_NE(page.find("<tr><td>Person:</td><td>5</td>"), std::string::npos);
    EXPECT_EQ(occurrences(page, "Person:"), 1u);
    // Walk: 3 events, 0.5 + 4 + 2 s; Sit of actor 9 lost to actor 5's event 2.
    EXPECT_NE(page.find("<tr><td>  - Frequency (times):</td><td>3</td>"), std::string::npos) << page;
    EXPECT_NE(page.find("<tr><td>  - Duration (s):</td><td>6.5</td>"), std::string::npos);
    // Merging works beside the global list and leaves it as it was, with actors 5 and 9 still
    // separate.
    EXPECT_EQ(g_listOfEventsToSummarize.size(), 2u);

    // With nothing held the run end stays silent.
    g_listOfEventsToSummarize.clear();
    const std::string out = endOfRun();
    EXPECT_TRUE(out.empty());
}

// Runs the same frames and the same run end with the forms of each program, and checks which
// traces it prints, in which order, and how its run-end page is named.
TEST_F(EventSummaryRun, EachProgramsTraces)
{
    struct Case
    {
        const char* program;
        const MonitoringProfile& profile;
        std::vector<std::string> frameTraces; // per-frame step, in this order
        std::string pageSuffix;
        std::vector<std::string> runTraces; // end-of-run step, before the pages' own traces
    };
    const std::vector<std::string> plain{};
    // The actors appear in the order of the frame's events, 5, 9, 8. The identifier is printed
    // twice without a gap, so "33" is event 3, and stamps are not padded: "0:0.10" is 10 ms after
    // the start.
    const std::vector<std::string> traced{
        "\nSearching for Actor ID:5No summary already recorded for this actor",
        "\nSearching for Actor ID:9No summary already recorded for this actor",
        "\nSearching for Actor ID:8No summary already recorded for this actor",
        " - Events to sort and add to SummariesListEvID:33,Done,2024-3-5T9:0:0.0,"
        "2024-3-5T9:0:0.10\n",
        "\n No events left to write a summary after template filtering\n",
        "\nSearching for Actor ID:8Comparing 8==8\nAlready summarized actor id:8\n",
        "\nSearching for Actor ID:5Comparing 8==5\nContinuing to search for:5\n",
    };
    // The held events are listed per actor, then as one full list of two, before the merged
    // summary is made.
    const std::vector<std::string> runTraced{
        "\nActor Event List:5\n\n - Events to sort and add to SummariesListEvID:11,Walk,2024-3-5T9:0:1.500,"
        "2024-3-5T9:0:2.0\n",
        "\nActor Event List:9\n\n - Events to sort and add to SummariesListEvID:22,Sit,2024-3-5T9:0:0.0,"
        "2024-3-5T9:0:0.250\n",
        "\nFull Event List:2\n - Events to sort and add to SummariesListEvID:11,Walk,",
        "MAP generateEventSummary",
    };
    const std::vector<std::string> runQuiet{"MAP generateEventSummary"};
    const Case cases[] = {
        {"patientMonitorLive", monitoringProfile::Live, plain, "_complete.html", runTraced},
        {"patientMonitorFlowGait", monitoringProfile::FlowGait, plain, "_complete.html", runTraced},
        {"patientMonitorFlow", monitoringProfile::Flow, plain, "_complete.html", runTraced},
        {"gaitAnalysisTest", monitoringProfile::GaitAnalysisTest, plain, "_complete.html", runTraced},
        {"patientMonitorRecorder", monitoringProfile::Recorder, plain, "_complete.html", runQuiet},
        {"patientMonitorFolderGait", monitoringProfile::FolderGait, traced, "_complete.html", runTraced},
        {"patientMonitorFolder", monitoringProfile::Folder, traced, "_complete.html", runTraced},
        {"patientMonitorXml", monitoringProfile::Xml, traced, "X.html", runTraced},
        {"patientMonitorXmlOrFolder", monitoringProfile::XmlOrFolder, traced, "X.html", runTraced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // Must be set before the first frame, since both helpers pass forms on as it stands when
        // they are called.
        forms = c.profile.eventSummary;

        // Actors 5 and 9 collect; actor 8 triggers, but the template keeps
        // none of its events.
        g_listOfEventsToSummarize.clear();
        g_summarizedActors.clear();
        std::string frameOut =
            frame({event(1, "Walk", 5, 1500, 2000), event(2, "Sit", 9, 0, 250), event(3, "Done", 8, 0, 10)}, "Done");
        // Actor 8 was marked by the first frame, so its Walk is passed over, while event 5 of
        // actor 5 is still collected.
        frameOut += frame({event(4, "Walk", 8, 0, 10), event(5, "Walk", 5, 0, 10)}, "Done");
        std::size_t at = 0;
        for (const std::string& trace : c.frameTraces) {
            const std::size_t found = frameOut.find(trace, at);
            ASSERT_NE(found, std::string::npos) << "missing: " << trace << "\nin:\n" << frameOut;
            // Moving past each match makes the list an ordered sequence: a trace that shows up too
            // early does not count.
            at = found + trace.size();
        }
        if (c.frameTraces.empty()) {
            EXPECT_EQ(frameOut.find("Searching for Actor ID"), std::string::npos);
            EXPECT_EQ(frameOut.find("No events left"), std::string::npos);
        }

        // Run end with a page written earlier: the traced forms say so.
        const std::string already = endOfRun();
        // Actor 8 is marked although the filter left it no events, and that mark alone ends the
        // step here. The programs expecting runQuiet say nothing about it.
        EXPECT_EQ(already, c.runTraces == runQuiet ? "" : "\nSummary has already been generated\n");

        // Run end without any trigger.
        g_summarizedActors.clear();
        g_listOfEventsToSummarize.erase(8);
        // Takes out the event added by the second frame, so that events 1 and 2 remain and the
        // expected "Full Event List:2" holds.
        g_listOfEventsToSummarize[5].erase(5);
        const std::string runOut = endOfRun();
        at = 0;
        for (const std::string& trace : c.runTraces) {
            const std::size_t found = runOut.find(trace, at);
            ASSERT_NE(found, std::string::npos) << "missing: " << trace << "\nin:\n" << runOut;
            at = found + trace.size();
        }
        if (c.runTraces == runQuiet) {
            EXPECT_EQ(runOut.find("Event List:"), std::string::npos);
        }
        // Named after actor 5, the smaller of the two still held.
        const std::string page = prefix + "5" + c.pageSuffix;
        EXPECT_TRUE(exists(page)) << page;
        // Several programs share a page name, so a page left behind would let the next one pass
        // without writing its own.
        std::remove(page.c_str());
    }
}

TEST_F(EventSummaryRun, SampleTemplateSummarisesTheSampleEvents)
{
    // Replaces the fixture's template with the one from the sample configuration, so a change to
    // that file can break the figures expected below.
    templatePath = eventSummaryTemplatePath(sampleConfigurationFolder());
    // Two visits of a zone while seated, then the stand-up that ends the
    // scenario, as the sample scene's recognition reports them.
    frame({event(10, "InZone", 1, 0, 4000), event(11, "Sitting", 1, 4000, 9000, "NOTURGENT")}, "SitsThenStands");
    frame({event(12, "InZone", 1, 5000, 8000),
           event(13, "SitsThenStands", 1, 4000, 12000)},
          "SitsThenStands");
    EXPECT_EQ(g_summarizedActors, std::vector<int>{1});
    const std::string page = readFile(prefix + "1.html");
    // The trigger spans 4 to 12 s. The first visit, 0 to 4 s, begins before that and is left out;
    // the second, 5 to 8 s, gives frequency 1 and 3 s. Sitting is NOTURGENT and was not collected
    // at all.
    EXPECT_NE(page.find("<strong>SitsThenStands</strong>"), std::string::npos) << page;
    // Only the zone visit inside the stand-up's window is counted.
    EXPECT_NE(page.find("<tr><td>\nInZone</td><td>&nbsp;</td><td>Entries</td><td>Reference</td></tr>\n"
                        "<tr><td>  - Frequency (times):</td><td>1</td><td>3</td><td>per visit</td></tr>\n"
                        "<tr><td>  - Duration (s):</td><td>3</td>"),
              std::string::npos)
        << page;
}
