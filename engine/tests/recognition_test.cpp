// The engine's recognition step, frame by frame: agents in per frame, the
// records that end now with their identifiers, begins and ends, prolongation,
// the order of role bindings and composite models over several frames.

#include "CSEngine.h"
#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace kivtest;

namespace {

std::string fixturePath(std::string const& name)
{
    return std::string(VYR_TESTDATA_DIR) + "/engine/" + name;
}

// Calendar seconds of the first frame: far beyond what 32-bit milliseconds hold.
double const base = 1700000000.0;

CSSharedPtr<CSTimeStamp> stampAt(int frame, double t)
{
    double const whole = std::floor(t);
    return std::make_shared<CSTimeStamp>(frame, base + whole, std::round((t - whole) * 1000.0));
}

struct Actor {
    int id;
    int zone;
    int posture;
    int group;
    std::string type;
};

Actor person(int id, int zone, int posture, int group = 0)
{
    return Actor{id, zone, posture, group, "Person"};
}

CSSharedPtr<CSBasicType> interval(Values const& v, std::size_t i)
{
    return v.size() > i && v[i] && v[i]->m_type == "INTERVAL" ? v[i] : nullptr;
}

class Recognition : public testing::Test
{
protected:
    void SetUp() override
    {
        m_savedOperators = CConstraint::m_allOperators;
        m_savedTimeSearch = CSScenarioInstance::m_const_TimeSearch;
        m_savedAgentHistory = CSAgent::m_historySize;
        m_savedEngineHistory = CSEngine::m_historySize;
        CSEngine::h_currentTime.clear();
        CSScenario::m_number = 0;

        reset();
    }

    // A new engine with the test operators and settings.
    void reset()
    {
        CSScenario::m_number = 0;
        m_engine = std::make_unique<CSEngine>();
        m_engine->m_operators = {{"=", &m_equal}, {"before", &m_before}, {"duration", &m_duration},
                                {">", &m_greater}, {"log", &m_log}};
        m_engine->readOperatorAgent(fixturePath("no-such-file"));
        m_engine->setThresholdByEventType("PrimitiveState", 0.1);
        m_engine->setThresholdByEventType("PrimitiveEvent", 0.7);
        m_engine->setThresholdByEventType("CompositeState", 0.7);
        m_engine->setThresholdByEventType("CompositeEvent", 0.7);
        m_engine->setLevelAlarm("URGENT", 1);
        m_engine->m_constProlongation = 5;
        m_engine->setConstTimeSearch(60);
        m_engine->setHistorySize(10);
        m_engine->setAllObjectTypes({{"Person", {"Person"}}, {"Zone", {"Zone"}}, {"Mobile", {"Mobile", "Person"}}});
    }

    void TearDown() override
    {
        CConstraint::m_allOperators = m_savedOperators;
        CSScenarioInstance::m_const_TimeSearch = m_savedTimeSearch;
        CSAgent::m_historySize = m_savedAgentHistory;
        CSEngine::m_historySize = m_savedEngineHistory;
        CSEngine::h_currentTime.clear();
    }

    // Reads the room models and makes zones 0 .. zones-1 (their "Number" is
    // their identifier).
    void loadRoom(int zones = 3)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        m_engine->read(fixturePath("room/room.list"));
        testing::internal::GetCapturedStdout();
        std::string const err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(err, "");
        addZones(zones);
    }

    // Installs models written in the test.
    void loadModels(std::vector<std::string> const& texts, int zones = 3)
    {
        auto* set = new CSAllScenarios();
        testing::internal::CaptureStdout();
        for (std::string const& text : texts) {
            auto model = std::make_shared<CSScenario>();
            std::string const kind = text.substr(0, text.find('('));
            model->read(text, kind, m_engine->m_thresholdByEventType, m_engine->m_levelAlarm);
            model->m_used = true;
            set->m_scenariosByType[kind].push_back(model);
        }
        set->fillConstraintsConstants();
        set->classifyConstraints();
        set->createModelTree();
        testing::internal::GetCapturedStdout();
        m_engine->setAllScenarios(set);
        addZones(zones);
    }

    void addZones(int zones)
    {
        for (int z = 0; z < zones; ++z) {
            int const index = m_engine->getAgent(z, true);
            m_engine->setAgentType(index, "Type", std::make_shared<CSString>("Zone"), 0);
            m_engine->setAgentAttribute(index, "Name", std::make_shared<CSString>("Zone" + std::to_string(z)), 0);
            m_engine->setAgentAttribute(index, "Number", std::make_shared<CSInt>(z), 0);
        }
    }

    // One frame as the event-recognition process gives it: the time, the
    // actors' attributes, then the recognition step.
    void frame(int f, double t, std::vector<Actor> const& actors)
    {
        m_engine->setCurrentTime(stampAt(f, t), f);
        for (Actor const& a : actors) {
            int const index = m_engine->getAgent(a.id, false);
            m_engine->setAgentAttribute(index, "ID", std::make_shared<CSInt>(a.id), f);
            m_engine->setAgentFrameID(index, f);
            m_engine->setAgentAttribute(index, "Zone", std::make_shared<CSInt>(a.zone), f);
            m_engine->setAgentAttribute(index, "Group", std::make_shared<CSInt>(a.group), f);
            m_engine->setAgentType(index, "Type", std::make_shared<CSString>(a.type), f);
            m_engine->setAgentAttribute(index, "Posture", std::make_shared<CSInt>(a.posture), f);
        }
        m_engine->infer();
    }

    // The records that end now, in list order: identifier, model, start and
    // end frames, then the roles ("#n" for a component agent of record n).
    std::vector<std::string> endingNow()
    {
        std::vector<std::string> result;
        for (auto const& record : m_engine->m_recognisedScenarios) {
            if (m_engine->ageInMilliseconds(*record->m_end) != 0)
                continue;
            std::ostringstream text;
            text << record->m_id << " " << record->m_model->m_scenarioName << " " << record->m_start->m_frameID
                 << "-" << record->m_end->m_frameID;
            for (auto const& role : record->m_roles)
                text << " " << role.first << "=" << (role.second->m_className == "Component" ? "#" : "")
                     << role.second->m_idValue->m_value;
            result.push_back(text.str());
        }
        return result;
    }

    std::unique_ptr<CSEngine> m_engine;
    FunctionOperator m_equal{"=", false, equalTo};
    // Interval a starts strictly before interval b.
    FunctionOperator m_before{"before", true, [](Values const& v) {
                                  auto a = interval(v, 0), b = interval(v, 1);
                                  if (!a || !b)
                                      return std::make_shared<CSBool>(false);
                                  auto const& x = static_cast<CSInterval&>(*a);
                                  auto const& y = static_cast<CSInterval&>(*b);
                                  return std::make_shared<CSBool>(x.m_start->duration(y.m_start) > 0);
                              }};
    FunctionOperator m_duration{"duration", false, [](Values const& v) -> CSSharedPtr<CSBasicType> {
                                    auto a = interval(v, 0);
                                    return std::make_shared<CSDouble>(a ? static_cast<CSInterval&>(*a).duration()
                                                                        : 0.0);
                                }};
    FunctionOperator m_greater{">", false, greater};
    // Notes the identifiers it is given, in call order; always true.
    std::vector<std::string> m_logged;
    FunctionOperator m_log{"log", false, [this](Values const& v) {
                               std::string ids;
                               for (auto const& value : v)
                                   ids += (ids.empty() ? "" : ",") + toString(value.get());
                               m_logged.push_back(ids);
                               return std::make_shared<CSBool>(true);
                           }};

    CConstraint::Operators m_savedOperators;
    double m_savedTimeSearch = 0;
    int m_savedAgentHistory = 0;
    int m_savedEngineHistory = 0;
};

struct FrameCase {
    int frame;
    double t;
    std::vector<Actor> actors;
    std::vector<std::string> endingNow;
};

void runFrames(std::vector<FrameCase> const& frames,
               std::function<void(int, double, std::vector<Actor> const&)> const& step,
               std::function<std::vector<std::string>()> const& now)
{
    for (FrameCase const& c : frames) {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        step(c.frame, c.t, c.actors);
        EXPECT_EQ(now(), c.endingNow);
    }
}

} // namespace

#define RUN_FRAMES(frames)                                                                                        \
    runFrames(                                                                                                    \
        frames, [this](int f, double t, std::vector<Actor> const& a) { frame(f, t, a); },                   \
        [this] { return endingNow(); })

TEST_F(Recognition, PrimitiveAndCompositeRecordsOverFrames)
{
    loadRoom();
    // Seated triggers SitsInZone (completed with a recent InZone record of the
    // same person) and StaysSeated (one component, longer than 2 s).
    std::vector<FrameCase> const frames = {
        {1, 0.0, {person(101, 1, 0)}, {"0 InZone 1-1 p=101 z=1"}},
        {2, 0.5, {person(101, 1, 0)}, {"0 InZone 1-2 p=101 z=1"}},
        {3, 1.0, {person(101, 1, 201)}, {"0 InZone 1-3 p=101 z=1", "1 Seated 3-3 p=101",
                                          "2 SitsInZone 3-3 c1=#0 c2=#1 p=101 z=1"}},
        {4, 1.5, {person(101, 1, 201)}, {"0 InZone 1-4 p=101 z=1", "1 Seated 3-4 p=101",
                                          "2 SitsInZone 3-4 c1=#0 c2=#1 p=101 z=1"}},
        {5, 3.5, {person(101, 1, 201)}, {"0 InZone 1-5 p=101 z=1", "1 Seated 3-5 p=101",
                                          "2 SitsInZone 3-5 c1=#0 c2=#1 p=101 z=1", "3 StaysSeated 5-5 c=#1 p=101"}},
        // 6.1 s later: beyond the prolongation, new records; SitsInZone is
        // completed with the old InZone record, which started earlier.
        {6, 9.6, {person(101, 1, 201)}, {"4 InZone 6-6 p=101 z=1", "5 Seated 6-6 p=101",
                                          "6 SitsInZone 6-6 c1=#0 c2=#5 p=101 z=1"}},
        // Gone, but held by records.
        {7, 10.0, {}, {}},
    };
    RUN_FRAMES(frames);
    EXPECT_EQ(m_engine->m_mobileAgentIds.count(101), 1u);
    // Records 1 and 5 (spawned), 0 and 4 (bound by completions, 4 then failing
    // the constraint).
    EXPECT_EQ(m_engine->m_componentAgents.size(), 4u);

    // Interval of the component agents: from the record's first recording to
    // its last.
    auto const& seated = m_engine->m_componentAgents.at(1)->get("Interval");
    ASSERT_TRUE(seated);
    EXPECT_EQ(static_cast<CSInterval&>(*seated).m_start->m_frameID, 3);
    EXPECT_EQ(static_cast<CSInterval&>(*seated).m_end->m_frameID, 5);

    // Once every record is older than the search window, the records, their
    // component agents and the actor go.
    frame(8, 69.61, {});
    EXPECT_TRUE(m_engine->m_recognisedScenarios.empty());
    EXPECT_TRUE(m_engine->m_componentAgents.empty());
    EXPECT_EQ(m_engine->m_mobileAgentIds.count(101), 0u);
    EXPECT_EQ(m_engine->m_agents.size(), 3u); // the zones
}

TEST_F(Recognition, ProlongationAndIdentifiersOfSeveralPersons)
{
    loadRoom();
    // Together binds two persons: every ordered pair is a candidate, the
    // first person's position varying slowest.
    std::vector<FrameCase> const frames = {
        {1, 0.0, {person(101, -1, 0, 1), person(102, -1, 0, 1), person(103, -1, 0, 2)},
         {"0 Together 1-1 p1=101 p2=102", "1 Together 1-1 p1=102 p2=101"}},
        {2, 4.0, {person(101, -1, 0, 1), person(102, -1, 0, 1), person(103, -1, 0, 1)},
         {"0 Together 1-2 p1=101 p2=102", "1 Together 1-2 p1=102 p2=101", "2 Together 2-2 p1=101 p2=103",
          "3 Together 2-2 p1=102 p2=103", "4 Together 2-2 p1=103 p2=101", "5 Together 2-2 p1=103 p2=102"}},
        // Exactly the prolongation (5 s) later: prolonged, first begin kept.
        {3, 9.0, {person(101, -1, 0, 1), person(102, -1, 0, 1), person(103, -1, 0, 2)},
         {"0 Together 1-3 p1=101 p2=102", "1 Together 1-3 p1=102 p2=101"}},
        // A millisecond more: new identifiers.
        {4, 14.001, {person(101, -1, 0, 1), person(102, -1, 0, 1)},
         {"6 Together 4-4 p1=101 p2=102", "7 Together 4-4 p1=102 p2=101"}},
    };
    RUN_FRAMES(frames);
    EXPECT_EQ(m_engine->m_candidatesChecked, 6 + 2 + 2); // InZone, Seated, Together
}

TEST_F(Recognition, ProlongationWindow)
{
    loadRoom();
    struct Case {
        double gap;
        std::string second;
    };
    // In zone 2 at 0 and again after the gap (prolongation 5 s).
    std::vector<Case> const cases = {
        {0.5, "0 InZone 1-2 p=101 z=2"},
        {5.0, "0 InZone 1-2 p=101 z=2"},
        {5.001, "1 InZone 2-2 p=101 z=2"},
        {6.0, "1 InZone 2-2 p=101 z=2"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.gap);
        reset();
        loadRoom();
        frame(1, 0.0, {person(101, 2, 0)});
        EXPECT_EQ(endingNow(), std::vector<std::string>{"0 InZone 1-1 p=101 z=2"});
        frame(2, c.gap, {person(101, 2, 0)});
        EXPECT_EQ(endingNow(), std::vector<std::string>{c.second});
        EXPECT_EQ(m_engine->m_recognisedScenarios.size(), c.second[0] == '0' ? 1u : 2u);
    }
}

TEST_F(Recognition, CompositeCompletion)
{
    struct Case {
        std::string name;
        std::vector<FrameCase> frames;
    };
    std::vector<Case> const cases = {
        // The search record ended 10 s ago: within the search window.
        {"recent search record",
         {{1, 0.0, {person(101, 1, 0)}, {"0 InZone 1-1 p=101 z=1"}},
          {2, 10.0, {person(101, -1, 201)}, {"1 Seated 2-2 p=101", "2 SitsInZone 2-2 c1=#0 c2=#1 p=101 z=1"}}}},
        // 61 s: beyond the search window (60 s).
        {"old search record", {{1, 0.0, {person(101, 1, 0)}, {"0 InZone 1-1 p=101 z=1"}}, {2, 61.0, {person(101, -1, 201)}, {"1 Seated 2-2 p=101"}}}},
        // The InZone record holds another person: the role p conflicts.
        {"conflicting argument",
         {{1, 0.0, {person(102, 1, 0)}, {"0 InZone 1-1 p=102 z=1"}},
          {2, 1.0, {person(101, -1, 201, 1), person(102, -1, 0, 2)}, {"1 Seated 2-2 p=101"}}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        loadRoom();
        RUN_FRAMES(c.frames);
    }
}

TEST_F(Recognition, CompositeWhateverThePersonAndRecordIdentifiers)
{
    // Person p sits down in zone 1 after `earlier` records of other persons:
    // its InZone record gets identifier `earlier`, its Seated record the
    // next. A person is never the same agent as a record, whatever the
    // numbers.
    for (int p = 0; p <= 10; ++p) {
        for (int earlier : {p - 1, p, p + 1}) {
            if (earlier < 0)
                continue;
            SCOPED_TRACE("person " + std::to_string(p) + " after " + std::to_string(earlier) + " records");
            reset();
            loadRoom();
            std::vector<Actor> others;
            for (int i = 0; i < earlier; ++i)
                others.push_back(person(100 + i, 2, 0, 100 + i)); // groups of one: no Together
            frame(1, 0.0, others);
            frame(2, 1.0, {person(p, 1, 0)});
            frame(3, 2.0, {person(p, 1, 201)});
            std::string const id = std::to_string(p);
            std::string const inZone = std::to_string(earlier);
            std::string const seated = std::to_string(earlier + 1);
            EXPECT_EQ(endingNow(), (std::vector<std::string>{
                                       inZone + " InZone 2-3 p=" + id + " z=1", seated + " Seated 3-3 p=" + id,
                                       std::to_string(earlier + 2) + " SitsInZone 3-3 c1=#" + inZone + " c2=#" +
                                           seated + " p=" + id + " z=1"}));
        }
    }
}

TEST_F(Recognition, CompositeOfTwoRecordsOfOneModel)
{
    // Both components are records of Seated: the triggering record binds the
    // trigger component only, the completion takes another recent one.
    loadModels({"PrimitiveState(Seated, PhysicalObjects((p : Person)) Constraints((p->Posture = 201)))",
                "CompositeEvent(SeatedTwice, PhysicalObjects((p : Person) (q : Person))"
                " Components((a : PrimitiveState Seated(p)) (b : PrimitiveState Seated(q)))"
                " Constraints((a->Interval before b->Interval)))"});
    std::vector<FrameCase> const frames = {
        {1, 0.0, {person(101, -1, 201)}, {"0 Seated 1-1 p=101"}},
        {2, 1.0, {person(101, -1, 201), person(102, -1, 201)},
         {"0 Seated 1-2 p=101", "1 Seated 2-2 p=102", "2 SeatedTwice 2-2 a=#0 b=#1 p=101 q=102"}},
    };
    RUN_FRAMES(frames);
}

TEST_F(Recognition, RecordsOfTheSameStepAreNotProlonged)
{
    loadRoom();
    m_engine->setCurrentTime(stampAt(1, 0.0), 1);
    auto const model = m_engine->m_allScenarios->m_scenariosByType.at("PrimitiveState").front();
    auto agent = std::make_shared<CSAgent>(101, false);
    std::vector<int> ids;
    std::vector<int> starts;
    for (int i = 0; i < 2; ++i) {
        auto instance = std::make_shared<CSScenarioInstance>();
        instance->m_model = model;
        instance->m_roles["p"] = agent;
        CSSharedPtr<CSTimeStamp> start;
        ids.push_back(m_engine->addRecognisedEvent(instance, start));
        starts.push_back(start->m_frameID);
    }
    EXPECT_EQ(ids, (std::vector<int>{0, 1}));
    EXPECT_EQ(agent->m_instances, (std::map<int, int>{{0, 1}, {1, 1}}));

    // A frame later the first matching record is prolonged and gives its start.
    m_engine->setCurrentTime(stampAt(2, 0.04), 2);
    auto instance = std::make_shared<CSScenarioInstance>();
    instance->m_model = model;
    instance->m_roles["p"] = std::make_shared<CSAgent>(101, true); // compared by identifier value only
    instance->m_confidence = 0.25;
    CSSharedPtr<CSTimeStamp> start;
    EXPECT_EQ(m_engine->addRecognisedEvent(instance, start), 0);
    EXPECT_EQ(start->m_frameID, 1);
    EXPECT_EQ(m_engine->m_recognisedScenarios.front()->m_end->m_frameID, 2);
    EXPECT_EQ(m_engine->m_recognisedScenarios.front()->m_confidence, 0.25);
}

TEST_F(Recognition, SearchWindowDropsRecordsComponentAgentsAndMarks)
{
    loadRoom();
    frame(1, 0.0, {person(101, 1, 201)});
    EXPECT_EQ(endingNow(), (std::vector<std::string>{"0 InZone 1-1 p=101 z=1", "1 Seated 1-1 p=101"}));
    // Seated's record spawned its component agent; InZone's was bound by the
    // completion before its constraint failed.
    ASSERT_EQ(m_engine->m_componentAgents.size(), 2u);

    // Exactly 60 s old: kept, and the absent actor stays while held.
    frame(2, 60.0, {});
    EXPECT_EQ(m_engine->m_recognisedScenarios.size(), 2u);
    EXPECT_EQ(m_engine->m_componentAgents.size(), 2u);
    int const index = m_engine->m_mobileAgentIds.at(101);
    EXPECT_EQ(m_engine->m_agents.at(index)->m_instances, (std::map<int, int>{{0, 1}, {1, 1}}));
    auto const held = m_engine->m_agents.at(index);

    // A millisecond older: dropped, with the component agent and the marks;
    // the actor then goes too, and comes back under a new index.
    frame(3, 60.001, {});
    EXPECT_TRUE(m_engine->m_recognisedScenarios.empty());
    EXPECT_TRUE(m_engine->m_componentAgents.empty());
    EXPECT_TRUE(held->m_instances.empty());
    EXPECT_EQ(m_engine->m_mobileAgentIds.count(101), 0u);
    frame(4, 61.0, {person(101, -1, 0)});
    EXPECT_GT(m_engine->m_mobileAgentIds.at(101), index);
}

TEST_F(Recognition, ConfidenceAgainstThresholdWithBayesianRatio)
{
    struct Case {
        double threshold;
        bool recorded;
    };
    for (Case const c : {Case{0.5, true}, Case{0.6, false}}) {
        SCOPED_TRACE(c.threshold);
        reset();
        m_engine->setThresholdByEventType("PrimitiveState", c.threshold);
        m_engine->m_bayesianRatio = 2;
        loadModels({"PrimitiveState(Seated, PhysicalObjects((p : Person)) Constraints((p->Posture = 201)))"});
        frame(1, 0.0, {person(101, -1, 201)});
        EXPECT_EQ(m_engine->m_recognisedScenarios.size(), c.recorded ? 1u : 0u);
        if (c.recorded) {
            EXPECT_EQ(m_engine->m_recognisedScenarios.front()->m_confidence, 0.5);
        }
    }
}

TEST_F(Recognition, OrderOfRoleBindings)
{
    struct Case {
        std::string roles;
        std::string logged;
        std::vector<Actor> actors;
        std::vector<std::string> calls;
    };
    Actor const mobile{201, -1, 0, 0, "Mobile"};
    std::vector<Case> const cases = {
        {"(p : Person)", "p->ID", {person(101, 0, 0), person(102, 0, 0), person(103, 0, 0)}, {"101", "102", "103"}},
        {"(p1 : Person) (p2 : Person)",
         "p1->ID, p2->ID",
         {person(101, 0, 0), person(102, 0, 0), person(103, 0, 0)},
         {"101,102", "101,103", "102,101", "102,103", "103,101", "103,102"}},
        {"(p1 : Person) (p2 : Person)", "p1->ID, p2->ID", {person(101, 0, 0)}, {}},
        // Classes in ascending name, the first varying slowest, whatever the
        // order of declaration.
        {"(z : Zone) (p : Person)",
         "p->ID, z->Number",
         {person(101, 0, 0), person(102, 0, 0)},
         {"101,0", "101,1", "101,2", "102,0", "102,1", "102,2"}},
        // A role of class Mobile takes Mobile agents, then Person agents (the
        // object-type table's order); roles of different classes may share
        // an agent.
        {"(m : Mobile) (p : Person)", "m->ID, p->ID", {person(101, 0, 0), mobile}, {"201,101", "101,101"}},
        {"(z : Zone)", "z->Number", {}, {"0", "1", "2"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.roles);
        m_logged.clear();
        reset();
        loadModels({"PrimitiveState(Logged, PhysicalObjects(" + c.roles + ") Constraints((log(" + c.logged + "))))"});
        frame(1, 0.0, c.actors);
        EXPECT_EQ(m_logged, c.calls);
        EXPECT_EQ(m_engine->m_candidatesChecked, static_cast<std::int64_t>(c.calls.size()));
    }
}

TEST_F(Recognition, CountingHelpers)
{
    EXPECT_EQ(permutation(3, 2), 6);
    EXPECT_EQ(permutation(3, 0), 1);
    EXPECT_EQ(permutation(2, 3), 0);
    EXPECT_EQ(permutation(3, -1), 0);
    EXPECT_EQ(permutation(20, 20), 2432902008176640000LL); // beyond 32 bits
    EXPECT_EQ(permutation(40, 30), std::numeric_limits<std::int64_t>::max());

    using Lists = std::vector<std::vector<int>>;
    EXPECT_EQ(createPermutationList({7, 8, 9}, 2), (Lists{{7, 8}, {7, 9}, {8, 7}, {8, 9}, {9, 7}, {9, 8}}));
    EXPECT_EQ(createPermutationList({7, 8}, 1), (Lists{{7}, {8}}));
    EXPECT_EQ(createPermutationList({7, 8}, 0), Lists{});
    EXPECT_EQ(createPermutationList({7, 8}, 3), Lists{});
    EXPECT_EQ(createPermutationList(std::vector<int>{2, 3}), (Lists{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}));
    EXPECT_EQ(createPermutationList(std::vector<int>{3}), (Lists{{0}, {1}, {2}}));
}

TEST_F(Recognition, AgentsAndTime)
{
    int const mobile = m_engine->getAgent(5, false);
    int const constant = m_engine->getAgent(5, true);
    EXPECT_NE(mobile, constant);
    EXPECT_EQ(m_engine->getAgent(5, false), mobile);
    EXPECT_EQ(m_engine->getAgent(5, true), constant);
    EXPECT_EQ(m_engine->m_agents.at(mobile)->m_index, mobile);

    EXPECT_EQ(m_engine->getComponent(7), 7);
    EXPECT_EQ(m_engine->getComponent(7), 7);
    ASSERT_EQ(m_engine->m_componentAgents.size(), 1u);
    EXPECT_EQ(m_engine->m_componentAgents.at(7)->m_className, "Component");

    // A person seen in frames 1 and 2, absent in 3: dropped at the end of 3;
    // its class lookup gives nothing once it is not seen now.
    for (int f = 1; f <= 12; ++f) {
        m_engine->setCurrentTime(stampAt(f, f), f);
        if (f <= 2 || f == 4) {
            int const index = m_engine->getAgent(9, false);
            m_engine->setAgentFrameID(index, f);
            m_engine->setAgentType(index, "Type", std::make_shared<CSString>("Person"), f);
        }
        std::vector<int> persons;
        m_engine->getAllAgent("Person", persons);
        EXPECT_EQ(persons.size(), (f <= 2 || f == 4) ? 1u : 0u) << f;
        m_engine->infer();
        EXPECT_EQ(m_engine->m_mobileAgentIds.count(9), (f <= 2 || f == 4) ? 1u : 0u) << f;
        if (f == 4) {
            EXPECT_EQ(m_engine->m_mobileAgentIds.at(9), 3); // a new index
        }
    }
    // The time history keeps the last ten frames.
    ASSERT_EQ(CSEngine::h_currentTime.size(), 10u);
    EXPECT_EQ(CSEngine::h_currentTime.begin()->first, 3);
    EXPECT_EQ(CSEngine::h_currentTime.rbegin()->first, 12);
}

TEST_F(Recognition, RecordsAreSortedNewestEndFirstAndStable)
{
    loadModels({});
    // Ends (seconds): a 5, b 9, c 7, d 9, e 3, f 12 (later than now).
    std::vector<std::pair<std::string, double>> const ends = {{"a", 5}, {"b", 9}, {"c", 7},
                                                              {"d", 9}, {"e", 3}, {"f", 12}};
    auto model = std::make_shared<CSScenario>();
    for (bool withFuture : {false, true}) {
        SCOPED_TRACE(withFuture);
        m_engine->m_recognisedScenarios.clear();
        int id = 0;
        for (auto const& end : ends) {
            if (!withFuture && end.first == "f")
                continue;
            auto record = std::make_shared<CSScenarioInstance>();
            model->m_scenarioName = end.first;
            record->m_model = std::make_shared<CSScenario>(*model);
            record->m_start = stampAt(1, 0);
            record->m_end = stampAt(1, end.second);
            record->m_id = id++;
            m_engine->m_recognisedScenarios.push_back(record);
        }
        loadModels({"PrimitiveState(Seated, PhysicalObjects((p : Person)) Constraints((p->Posture = 201)))"});
        frame(2, 9.0, {person(101, -1, 201)});
        std::string order;
        for (auto const& record : m_engine->m_recognisedScenarios)
            order += record->m_model->m_scenarioName.substr(0, 1);
        EXPECT_EQ(order, withFuture ? "fbdScae" : "bdScae");
    }
}

TEST_F(Recognition, PrintRecognisedScenario)
{
    loadRoom();
    frame(1, 0.0, {person(101, 1, 0)});
    frame(2, 1.0, {person(101, 1, 201)});
    testing::internal::CaptureStdout();
    m_engine->printRecognisedScenario("PrimitiveState");
    std::string const primitive = testing::internal::GetCapturedStdout();
    EXPECT_EQ(primitive, "0 InZone [1 2] [1]\n\tp 101 | z 1 | \n"
                         "1 Seated [2 2] [1]\n\tp 101 | \n");
    testing::internal::CaptureStdout();
    m_engine->printRecognisedScenario("");
    std::string const all = testing::internal::GetCapturedStdout();
    EXPECT_EQ(all, primitive + "2 SitsInZone [2 2] [1]\n\tc1 0 | c2 1 | p 101 | z 1 | \n");

    // The event-recognition plug-in's engine labels the confidence.
    m_engine->m_confidenceLabel = true;
    testing::internal::CaptureStdout();
    m_engine->printRecognisedScenario("PrimitiveState");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "0 InZone [1 2] [Conf:1]\n\tp 101 | z 1 | \n"
                                                      "1 Seated [2 2] [Conf:1]\n\tp 101 | \n");
}

TEST_F(Recognition, StepEndsEvenWithACycleEnteredByHand)
{
    // The tree builder cuts cycles; a tree filled by hand with one still
    // gives a step that ends, with an error.
    loadModels({"PrimitiveState(P, PhysicalObjects((p : Person)) Constraints((p->Posture = 201)))",
                "CompositeState(A, PhysicalObjects((p : Person)) Components((c : PrimitiveState P(p))))"});
    auto& tree = m_engine->m_allScenarios->m_modelTree;
    ASSERT_EQ(tree.count("P"), 1u);
    tree["A"].push_back(tree["P"].front());
    testing::internal::CaptureStderr();
    frame(1, 0.0, {person(101, -1, 201)});
    std::string const err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Error: the recognition of composite models stops after 3 passes; the model tree holds a cycle\n");
    EXPECT_EQ(m_engine->m_recognisedScenarios.size(), 1u + 3u);
}

TEST_F(Recognition, StepWithoutCurrentTimeRecognisesNothing)
{
    // The zones are constant agents, so a model on a zone has candidates even
    // before any frame; without a time there is nothing to stamp them with.
    loadModels({"PrimitiveState(AnyZone, PhysicalObjects((z : Zone)) Constraints((log(z->Number))))"});
    testing::internal::CaptureStderr();
    m_engine->infer();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: recognition step without a current time; nothing is recognised\n");
    EXPECT_TRUE(m_logged.empty());
    EXPECT_TRUE(m_engine->m_recognisedScenarios.empty());

    frame(1, 0.0, {});
    EXPECT_EQ(m_engine->m_recognisedScenarios.size(), 3u);
}
