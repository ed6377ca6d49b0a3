// Engine set-up: the model list, engine and named-constants files, the
// scenario file reader, model selection and checking with their messages,
// the model tree, constant objects and the operator description.

#include "CSEngine.h"
#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPluginLoader>

#include <cstdio>
#include <fstream>

using namespace kivtest;

namespace {

// Only joins strings and never checks that the file exists, so tests also use it to build paths
// that are meant to be missing, such as "no-such-file" or "setup/none.list".
std::string fixturePath(std::string const& name)
{
    return std::string(VYR_TESTDATA_DIR) + "/engine/" + name;
}

// Keyed by scenario kind. Tests that go through an engine hand the entries over one by one in
// operators(); tests that call read() on a set or a model pass the whole map.
std::map<std::string, double> const thresholds = {{"PrimitiveState", 0.1},
                                                  {"PrimitiveEvent", 0.7},
                                                  {"CompositeState", 0.7},
                                                  {"CompositeEvent", 0.7}};
std::map<std::string, int> const levels = {{"NOTURGENT", 0}, {"URGENT", 1}};

// Flattens the set to "kind:name" strings, so one vector comparison checks which models were kept
// and in what order. Kinds come in the order of m_scenariosByType, models of a kind in stored
// order.
std::vector<std::string> namesOf(CSAllScenarios const& set)
{
    std::vector<std::string> names;
    for (auto const& kind : set.m_scenariosByType)
        for (auto const& model : kind.second)
            names.push_back(kind.first + ":" + model->m_scenarioName);
    return names;
}

struct Output {
    std::string out;
    std::string err;
};

// Runs f with both streams redirected and returns what it wrote. GoogleTest allows one capturer
// per stream at a time, so calls must not be nested, nor made while a test holds its own
// CaptureStdout().
template <class F>
Output captured(F&& f)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    f();
    Output o;
    o.out = testing::internal::GetCapturedStdout();
    o.err = testing::internal::GetCapturedStderr();
    return o;
}

// Isolates tests from the static state of the constraint and scenario classes. The operators are
// members of the fixture, so they outlive any engine or set declared in a test body that points to
// them.
class EngineSetUp : public testing::Test
{
protected:
    void SetUp() override
    {
        // The operator table is static and holds raw pointers, some of them to this fixture's
        // members. TearDown puts the copy back before those members are destroyed; otherwise the
        // next test would find dangling entries.
        m_saved = CConstraint::m_allOperators;
        // The counter is shared by all scenarios in the process; starting it at 0 keeps a test
        // independent of those that ran before it.
        CSScenario::m_number = 0;
    }
    void TearDown() override { CConstraint::m_allOperators = m_saved; }

    // Gives the engine the operators and hands them to the constraint reader.
    void operators(CSEngine& engine, std::vector<FunctionOperator*> const& ops)
    {
        // The map key has to be the operator's own keyword, since models refer to operators by
        // that word.
        for (FunctionOperator* op : ops)
            engine.m_operators[op->m_name] = op;
        // Called for its side effect: it passes m_operators on to CConstraint even though the file
        // cannot be opened, so the loop above must come first. The missing file also ends up in
        // the engine's m_unreadFiles, which matters to a test that checks that list.
        engine.readOperatorAgent(fixturePath("no-such-file"));
        for (auto const& t : thresholds)
            engine.setThresholdByEventType(t.first, t.second);
        for (auto const& l : levels)
            engine.setLevelAlarm(l.first, l.second);
    }

    FunctionOperator m_equal{"=", false, equalTo};
    // The result is a constant true because these tests read and arrange models without evaluating
    // them; what counts is the keyword and the temporal flag.
    FunctionOperator m_before{"before", true, [](Values const&) { return std::make_shared<CSBool>(true); }};
    // Temporal like "before", but its keyword is one that createModelTree() does not know, which
    // brings out the warning checked in ModelTree.
    FunctionOperator m_justBefore{"justBefore", true,
                                  [](Values const&) { return std::make_shared<CSBool>(true); }};
    CConstraint::Operators m_saved;
};

} // namespace

TEST_F(EngineSetUp, ModelListEngineFileAndConstants)
{
    CSEngine engine;
    // Operators go in before read(), because read() also checks the models and drops those whose
    // operators are unknown, as the next test shows.
    operators(engine, {&m_equal, &m_before});
    std::string const dir = fixturePath("setup/");
    Output const o = captured([&] { engine.read(dir + "setup.list"); });

    // Names are not trimmed: " Spaced " keeps its blanks, hence the two spaces on either side of
    // it in the message. The whole text is compared, so an additional warning would fail the test
    // too.
    EXPECT_EQ(o.err, "Error reading file: " + dir +
                         "first.model. The word Foo is not recognised. Check it!\n"
                         "Warning: the scenario model:  Spaced  does not exist!\n"
                         "Warning: the scenario model: Outside does not exist!\n");
    // The list keeps the names as they were read, including the two for which no model exists;
    // only m_allScenarios is narrowed down to real models.
    EXPECT_EQ(engine.m_usedModels,
              (std::vector<std::string>{"InZone", "Seated", " Spaced ", "SitsInZone", "Outside"}));
    EXPECT_EQ(engine.m_interestedObjects, (std::vector<std::string>{"Kitchen", "Bed"}));
    ASSERT_NE(engine.m_allScenarios, nullptr);
    EXPECT_EQ(namesOf(*engine.m_allScenarios),
              (std::vector<std::string>{"CompositeEvent:SitsInZone", "PrimitiveState:InZone",
                                        "PrimitiveState:Seated"}));
    // Later definitions win: Far from the constants file, Limit from the
    // second scenario file; "(Near 3)" stands outside the block.
    EXPECT_EQ(engine.m_allScenarios->m_constants,
              (std::map<std::string, double>{{"Far", 2.5}, {"Gap", 1000}, {"Limit", 7}, {"Near", 500}}));
    // Each block that is read overwrites the name, so the last one remains.
    EXPECT_EQ(engine.m_allScenarios->m_blockName, "Second");
    // The tree is keyed by the triggering model, and its value lists the models to try when that
    // one is recognised. The count is asserted first because at() throws on a missing key.
    ASSERT_EQ(engine.m_allScenarios->m_modelTree.count("Seated"), 1u);
    EXPECT_EQ(engine.m_allScenarios->m_modelTree.at("Seated").front()->m_scenarioName, "SitsInZone");
    // The index names the component that still has to be searched for, not the one that triggers:
    // Seated triggers here, and component 0 is the other one.
    EXPECT_EQ(engine.m_allScenarios->m_modelTree.at("Seated").front()->m_firstComponentIndex, 0);

    // The listing: constants, models by kind, then the tree.
    Output const printed = captured([&] { engine.m_allScenarios->print(); });
    // With a start position of 0, rfind() can only match at the beginning, so this is a "starts
    // with" test. It stops at "ID " and leaves the details of the models open.
    EXPECT_EQ(printed.out.rfind("\t\tFar 2.5\n\t\tGap 1000\n\t\tLimit 7\n\t\tNear 500\n\tCompositeEvent\nID ", 0), 0u)
        << printed.out;
    // The 70 is the length of the expected ending: 36 dashes and a line break, 13 characters for
    // the tree heading with its tab and line break, 20 for the last line. Change the text and the
    // number together.
    EXPECT_EQ(printed.out.substr(printed.out.size() - 70),
              "------------------------------------\n\tMODELS TREE\nSeated: SitsInZone \n");
}

TEST_F(EngineSetUp, ModelsWithUnknownOperatorsAreDropped)
{
    CSEngine engine;
    operators(engine, {&m_equal}); // "before" is not loaded
    std::string const dir = fixturePath("setup/");
    Output const o = captured([&] { engine.read(dir + "setup.list"); });
    // Searched for rather than compared in full, since the warnings about Foo and the missing
    // models appear in the same output.
    EXPECT_NE(o.err.find("Warning: Operator before is unknown!\n"
                         "\t in scenario model SitsInZone. It will not be used!\n"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(namesOf(*engine.m_allScenarios),
              (std::vector<std::string>{"PrimitiveState:InZone", "PrimitiveState:Seated"}));
    // SitsInZone was the only composite model, and primitive models have no components that could
    // trigger them, so nothing is left to register.
    EXPECT_TRUE(engine.m_allScenarios->m_modelTree.empty());
}

TEST_F(EngineSetUp, ModelsNestedTooDeeplyAreRefusedByName)
{
    // A model whose constraint nests far beyond any real one, written as a
    // hostile file would: one line of 60 KB. The other model is kept.
    std::string const dir = testing::TempDir() + "deep_models/";
    QDir().mkpath(QString::fromStdString(dir));
    // Gives 30000 levels against the limit of 100 named in the warning. The model Fine below also
    // has redundant brackets, but only a handful, and so shows that nesting as such is accepted.
    std::string const deep = std::string(30000, '(') + "p->Posture = 2" + std::string(30000, ')');
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before the engine opens it. The other tests that write files rely on this as well.
    std::ofstream(dir + "deep.list") << "List {Deep,\n\tincludeEngine(deep.engine)\n\tincludeScenario(deep.model)}\n";
    std::ofstream(dir + "deep.engine") << "Engine {Deep,\n\tUsedModels((Fine)(Nested))\n}\n";
    std::ofstream(dir + "deep.model") << "Scenarios {Deep,\n"
                                         "\tPrimitiveState(Fine, PhysicalObjects((p : Person)) "
                                         "Constraints(((((p->Posture = 2))))))\n"
                                         "\tPrimitiveState(Nested, PhysicalObjects((p : Person)) Constraints(("
                                      << deep << ")))\n}\n";

    CSEngine engine;
    operators(engine, {&m_equal});
    Output const o = captured([&] { engine.read(dir + "deep.list"); });
    // The warning must carry the model's name, because the constraint itself is far too long to
    // identify it by.
    EXPECT_NE(o.err.find("Warning: constraint nested deeper than 100 levels!\n"
                         "\t in scenario model Nested. It will not be used!\n"),
              std::string::npos)
        << o.err;
    ASSERT_NE(engine.m_allScenarios, nullptr);
    EXPECT_EQ(namesOf(*engine.m_allScenarios), std::vector<std::string>{"PrimitiveState:Fine"});
    QDir(QString::fromStdString(dir)).removeRecursively();
}

TEST_F(EngineSetUp, MissingModelListStillPreparesInDebug)
{
    CSEngine engine;
    engine.m_debug = true;
    Output const o = captured([&] { engine.read(fixturePath("setup/none.list")); });
    // These lines also fix the order of the preparation: models are chosen before they are
    // checked, and constants are filled in before the tree is built. All six steps run even when
    // there was nothing to read.
    EXPECT_EQ(o.out, "Initialisation: Read the scenario models\n"
                     "Initialisation: Choose the scenario models\n"
                     "Initialisation: Check the constraints of the scenario models\n"
                     "Initialisation: Check the components of the scenario models\n"
                     "Initialisation: Give the value of the constants in the constraints\n"
                     "Initialisation: Create the tree model of the scenarios\n");
    // An empty set is created in spite of the missing list, so later code can use the pointer
    // without a special case.
    ASSERT_NE(engine.m_allScenarios, nullptr);
    EXPECT_TRUE(engine.m_allScenarios->m_scenariosByType.empty());
}

// Every description file that cannot be opened is listed with the reason,
// whoever names it: the caller, the model list or an engine file.
TEST_F(EngineSetUp, DescriptionFilesThatCannotBeOpenedAreListed)
{
    std::string const dir = testing::TempDir() + "unread_descriptions/";
    QDir().mkpath(QString::fromStdString(dir));
    // Three ways of naming a file that does not exist are mixed with one engine file that does, so
    // that reading has to continue past each failure to find the next.
    std::ofstream(dir + "room.list") << "List {Room,\n\tincludeScenario(gone.model)\n\tincludeEngine(room.engine)\n"
                                        "\tincludeEngine(gone.engine)\n}\n";
    std::ofstream(dir + "room.engine") << "Engine {Room,\n\tEnvVars(gone.constants)\n}\n";

    CSEngine engine;
    captured([&] {
        engine.readOperatorAgent(dir + "operators.txt");
        engine.readAllObjects(dir + "objects.txt");
        engine.read(dir + "room.list");
    });
    std::vector<std::string> expected;
    // The order is that of the attempts to open. gone.constants comes before gone.engine because
    // room.engine, which names it, is read to its end before the list goes on. Names inside the
    // files are resolved against the directory of the list.
    for (const char* name : {"operators.txt", "objects.txt", "gone.model", "gone.constants", "gone.engine"})
        expected.push_back(dir + name + ": No such file or directory");
    EXPECT_EQ(engine.m_unreadFiles, expected);

    // The counterpart: files that open leave no entry, whatever warnings their contents cause.
    // operators() is not used here, because its missing file would itself be listed.
    CSEngine listed;
    captured([&] { listed.read(fixturePath("setup/setup.list")); });
    EXPECT_TRUE(listed.m_unreadFiles.empty());
    QDir(QString::fromStdString(dir)).removeRecursively();
}

// One name given to two models, and composite models that wait for each
// other, are warned of by name; the set-up goes on.
TEST_F(EngineSetUp, DuplicateNamesAndCyclesOfModelsAreWarnedOfByName)
{
    std::string const dir = testing::TempDir() + "model_faults/";
    QDir().mkpath(QString::fromStdString(dir));
    std::ofstream(dir + "faults.list") << "List {Faults,\n\tincludeEngine(faults.engine)\n"
                                          "\tincludeScenario(faults.model)\n}\n";
    // Every faulty model has to be named as used; models that are not chosen are removed before
    // the later checks.
    std::ofstream(dir + "faults.engine") << "Engine {Faults,\n\tUsedModels((Seated)(Twice)(A)(B)(C)(Self))\n}\n";
    std::ofstream(dir + "faults.model")
        << "Scenarios {Faults,\n"
           "\tPrimitiveState(Seated, PhysicalObjects((p : Person)) Constraints((p->Posture = 2)))\n"
           "\tPrimitiveState(Twice, PhysicalObjects((p : Person)) Constraints((p->Posture = 1)))\n"
           "\tCompositeState(Twice, PhysicalObjects((p : Person)) Components((s : PrimitiveState Seated(p))))\n"
           "\tCompositeEvent(A, PhysicalObjects((p : Person)) Components((b : CompositeEvent B(p))))\n"
           "\tCompositeEvent(B, PhysicalObjects((p : Person)) Components((c : CompositeEvent C(p))))\n"
           "\tCompositeEvent(C, PhysicalObjects((p : Person)) Components((a : CompositeEvent A(p))))\n"
           "\tCompositeEvent(Self, PhysicalObjects((p : Person)) Components((s : CompositeEvent Self(p))))\n"
           "}\n";
    CSEngine engine;
    operators(engine, {&m_equal});
    Output const o = captured([&] { engine.read(dir + "faults.list"); });
    // The kinds are listed in the order of the map, CompositeState first, although the file
    // defines the PrimitiveState before it.
    EXPECT_NE(o.err.find("Warning: the scenario model name Twice is given to 2 models (CompositeState, "
                         "PrimitiveState): only one of them is used\n"),
              std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find("Warning: the scenario models A -> B -> C -> A refer to each other in a cycle: none of "
                         "them can be recognised\n"),
              std::string::npos)
        << o.err;
    // A model that is its own component counts as a cycle of length one.
    EXPECT_NE(o.err.find("Warning: the scenario models Self -> Self refer to each other in a cycle"),
              std::string::npos)
        << o.err;
    // Each fault is named once.
    EXPECT_EQ(o.err.find("Twice is given", o.err.find("Twice is given") + 1), std::string::npos);
    // The inner find() gives the first match and the outer one searches from the next character,
    // so npos means there is no second report.
    EXPECT_EQ(o.err.find("A -> B -> C -> A", o.err.find("A -> B -> C -> A") + 1), std::string::npos);
    // The same cycle could be told starting from B or C; it must be reported from one starting
    // point only.
    EXPECT_EQ(o.err.find("B -> C -> A -> B"), std::string::npos);
    QDir(QString::fromStdString(dir)).removeRecursively();
}

TEST_F(EngineSetUp, ScenarioFileEndingInsideABlock)
{
    // The reader stops at the end of the file with an error and keeps what it
    // read before.
    CSAllScenarios set;
    std::string const path = fixturePath("setup/unclosed.model");
    // The set is read directly, without an engine, so nothing is chosen or checked and only the
    // reader's own message can appear.
    Output const o = captured([&] { set.read(path, thresholds, levels); });
    EXPECT_EQ(o.err, "Error reading file: " + path +
                         ". The file ends inside a Scenarios block; the rest of the block is ignored.\n");
    EXPECT_EQ(namesOf(set), std::vector<std::string>{"PrimitiveState:Kept"});
    EXPECT_EQ(set.m_blockName, "Unclosed");

    // A header that never ends is reported the same way.
    std::string const tmp = testing::TempDir() + "header_only.model";
    // The entry for A is complete in itself, yet no model may come out of a block whose header was
    // not finished.
    std::ofstream(tmp) << "Scenarios {NoComma\n\tPrimitiveState(A, PhysicalObjects((p : Person)))\n";
    CSAllScenarios other;
    Output const o2 = captured([&] { other.read(tmp, thresholds, levels); });
    EXPECT_NE(o2.err.find("The file ends inside a Scenarios block"), std::string::npos);
    EXPECT_TRUE(other.m_scenariosByType.empty());
    std::remove(tmp.c_str());
}

TEST_F(EngineSetUp, ScenarioFileEntriesTabsAndConstants)
{
    std::string const tmp = testing::TempDir() + "entries.model";
    // Packs many layouts into one file: tabs as separators, an entry over several lines, an entry
    // short of one bracket, an entry between two blocks and loose words inside a block.
    std::ofstream(tmp) << "Scenarios\t{One,\n"
                          "\tCONSTANT((Near\t500) (Far 2 000) (Bad x))\n"
                          "\tPrimitiveState(A,\n\n\t\tPhysicalObjects((p\t:\tPerson))\n"
                          "\t\tConstraints((p->Posture = Near)))\n"
                          "\tPrimitiveEvent(Cut, PhysicalObjects((p : Person))\n"
                          "}\n"
                          "PrimitiveState(Outside, PhysicalObjects((p : Person)))\n"
                          "Scenarios {Two , more\n"
                          "\tCompositeState(B, PhysicalObjects((p : Person)) Components((c : PrimitiveState A(p))))\n"
                          "\tstray words\n"
                          "}\n";
    CSAllScenarios set;
    Output const o = captured([&] { set.read(tmp, thresholds, levels); });
    std::remove(tmp.c_str());
    EXPECT_EQ(o.err, "");
    // The entry cut by "}" is read with what it had; text without "(" is
    // dropped.
    EXPECT_EQ(namesOf(set), (std::vector<std::string>{"CompositeState:B", "PrimitiveEvent:Cut", "PrimitiveState:A"}));
    // The name is the text up to the comma without the blank before it; "more" is not part of it.
    EXPECT_EQ(set.m_blockName, "Two");
    // Blanks inside a number are dropped, so "2 000" gives 2000, and text that is no number gives
    // 0 without a message. Constants of the first block survive the reading of the second.
    EXPECT_EQ(set.m_constants, (std::map<std::string, double>{{"Bad", 0}, {"Far", 2000}, {"Near", 500}}));
    auto const& a = set.m_scenariosByType.at("PrimitiveState").front();
    EXPECT_EQ(a->m_roleClass.at("p"), "Person");
    // This test hands over no operators, and the constraint is stored all the same: unknown
    // operators are a matter for the later check, not for the reader.
    EXPECT_EQ(a->m_constraints.size(), 1u);
}

TEST_F(EngineSetUp, BlockFilesTabsAndEndOfFile)
{
    // A tab between a constant's name and its value separates them like a
    // blank; a file that ends inside a block is reported, what came before
    // stays.
    struct Case {
        // Label for SCOPED_TRACE, followed by the contents of the three files; a file that a case
        // does not need is written empty.
        std::string name;
        std::string list;
        std::string engine;
        std::string constants;
        std::map<std::string, double> expected;
        std::vector<std::string> usedModels;
        std::string error; // file name and block keyword of the report
    };
    // An unfinished part is dropped as a whole, and finished ones before it stay. In the third
    // case UsedModels((A)) is closed and counts, while UsedModels((B) lacks a bracket and does
    // not. In the last case the header has no comma, so its includeEngine is never followed and A
    // is not used, although the engine file is sound.
    std::vector<Case> const cases = {
        {"tabs in constants", "List {L,\n\tincludeEngine(t.engine)\n}\n",
         "Engine {E,\n\tEnvVars(t.constants)\n}\n", "EnvVars {C,\n\t(Near\t500)\n\t(\tFar\t2\t000 )\n}\n",
         {{"Near", 500}, {"Far", 2000}}, {}, ""},
        {"unclosed constants", "List {L,\n\tincludeEngine(t.engine)\n}\n",
         "Engine {E,\n\tEnvVars(t.constants)\n}\n", "EnvVars {C,\n\t(Near 5)\n", {{"Near", 5}}, {},
         "t.constants. The file ends before the end of the EnvVars block"},
        {"unclosed engine entry", "List {L,\n\tincludeEngine(t.engine)\n}\n",
         "Engine {E,\n\tUsedModels((A))\n\tUsedModels((B)\n", "", {}, {"A"},
         "t.engine. The file ends before the end of the Engine block"},
        {"unclosed list header", "List {L\n\tincludeEngine(t.engine)\n", "Engine {E,\n\tUsedModels((A))\n}\n", "",
         {}, {}, "t.list. The file ends before the end of the List block"},
    };
    std::string const dir = testing::TempDir();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round writes the same three names, and opening truncates them, so nothing of the
        // previous case is left.
        std::ofstream(dir + "t.list") << c.list;
        std::ofstream(dir + "t.engine") << c.engine;
        std::ofstream(dir + "t.constants") << c.constants;
        CSEngine engine;
        Output const o = captured([&] { engine.read(dir + "t.list"); });
        // (Listed models that do not exist are reported after it.)
        std::string const report =
            c.error.empty() ? "" : "Error reading file: " + dir + c.error + "; the rest of the block is ignored.\n";
        // Cuts off the warnings about A, which no scenario file defines. Without such a warning
        // find() returns npos and substr() yields the whole text, so unexpected output still fails
        // the test.
        EXPECT_EQ(o.err.substr(0, o.err.find("Warning: the scenario model")), report);
        ASSERT_NE(engine.m_allScenarios, nullptr);
        EXPECT_EQ(engine.m_allScenarios->m_constants, c.expected);
        EXPECT_EQ(engine.m_usedModels, c.usedModels);
    }
    for (char const* file : {"t.list", "t.engine", "t.constants"})
        std::remove((dir + file).c_str());
}

TEST_F(EngineSetUp, ComponentCheckAndConstantObjects)
{
    CSEngine engine;
    operators(engine, {&m_equal});
    auto* set = new CSAllScenarios();
    auto model = std::make_shared<CSScenario>();
    // Only what reading prints to the standard output is swallowed; error messages would still
    // show up in the test log.
    testing::internal::CaptureStdout();
    model->read("CompositeEvent(C, PhysicalObjects((p : Person)) Components((a : PrimitiveState Gone(p)) "
                "(b : PrimitiveEvent Missing(p))))",
                "CompositeEvent", thresholds, levels);
    testing::internal::GetCapturedStdout();
    set->m_scenariosByType["CompositeEvent"].push_back(model);
    engine.setAllScenarios(set);
    Output const o = captured([&] { engine.checkScenarioModels(); });
    EXPECT_EQ(o.err, "Warning: the component Gone is not defined but it is used in the scenario C\n"
                     "Warning: the component Missing is not defined but it is used in the scenario C\n");
    // A missing component is only warned of and the model stays, unlike a model with an unknown
    // operator, which is removed.
    EXPECT_EQ(namesOf(*engine.m_allScenarios), std::vector<std::string>{"CompositeEvent:C"});

    // Constant objects: only those named stay, mobile agents included in the
    // removal.
    for (char const* name : {"Hall", "Kitchen", "Bed"}) {
        // The current size serves as the next free index, so Hall gets 0, Kitchen 1 and Bed 2.
        int const index = engine.getAgent(static_cast<int>(engine.m_agents.size()), true);
        engine.setAgentAttribute(index, "Name", std::make_shared<CSString>(name), 0);
    }
    // A mobile agent without a Name, which is why the last warning below shows nothing between the
    // colon and "does".
    engine.getAgent(7, false);
    engine.m_interestedObjects = {"Kitchen", "Sofa"};
    Output const c = captured([&] { engine.chooseConstantObjects(); });
    // Requested objects that do not exist are reported first, then the removed ones in the order
    // of their index: 0, 2 and 7.
    EXPECT_EQ(c.err, "Warning: the constant object: Sofa does not exist!\n"
                     "Warning: the constant object: Hall does not used!\n"
                     "Warning: the constant object: Bed does not used!\n"
                     "Warning: the constant object:  does not used!\n");
    ASSERT_EQ(engine.m_agents.size(), 1u);
    // The survivor is Kitchen under its old index; removal does not renumber the agents.
    EXPECT_EQ(engine.m_agents.begin()->first, 1);
}

TEST_F(EngineSetUp, ModelTree)
{
    struct Case {
        std::string model;
        // Expected m_firstComponentIndex, the component to search for once the other has
        // triggered; -1 when there is no second component.
        int searchIndex;
        std::string registeredUnder; // empty: not in the tree
        std::string warning;
    };
    // The component that comes later in time triggers. For "a before b" that is b, so M is
    // registered under Y and component 0, a, is searched for; with the operands swapped it is X
    // and index 1. An unknown temporal operator is warned of but treated in the same order as
    // "before". With Z undefined, the index is still set although nothing is registered.
    std::vector<Case> const cases = {
        {"CompositeEvent(M, PhysicalObjects((p : Person)) Components((a : PrimitiveState X(p)) "
         "(b : PrimitiveState Y(p))) Constraints((a before b)))",
         0, "Y", ""},
        {"CompositeEvent(M, PhysicalObjects((p : Person)) Components((a : PrimitiveState X(p)) "
         "(b : PrimitiveState Y(p))) Constraints((b->Interval before a->Interval)))",
         1, "X", ""},
        // Without a temporal constraint the first component triggers.
        {"CompositeEvent(M, PhysicalObjects((p : Person)) Components((a : PrimitiveState X(p)) "
         "(b : PrimitiveState Y(p))))",
         1, "X", ""},
        {"CompositeState(M, PhysicalObjects((p : Person)) Components((a : PrimitiveState Y(p))))", -1, "Y", ""},
        {"CompositeEvent(M, PhysicalObjects((p : Person)) Components((a : PrimitiveState X(p)) "
         "(b : PrimitiveState Y(p))) Constraints((justBefore(a, b))))",
         0, "Y", "Warning: Create Model Tree, the temporal operator justBefore is unknown\n"},
        // A trigger model that does not exist leaves the model out.
        {"CompositeEvent(M, PhysicalObjects((p : Person)) Components((a : PrimitiveState X(p)) "
         "(b : PrimitiveEvent Z(p))) Constraints((a before b)))",
         0, "", ""},
        {"CompositeEvent(M, PhysicalObjects((p : Person)))", -1, "", ""},
    };
    // No engine takes part here, so the operators go straight into the shared table; TearDown
    // restores it.
    CConstraint::m_allOperators = {{"before", &m_before}, {"justBefore", &m_justBefore}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.model);
        CSAllScenarios set;
        testing::internal::CaptureStdout();
        // X and Y are defined in every round and Z in none, which is what makes the Z case a
        // missing trigger.
        for (std::string const& text : {std::string("PrimitiveState(X, PhysicalObjects((p : Person)))"),
                                       std::string("PrimitiveState(Y, PhysicalObjects((p : Person)))"), c.model}) {
            auto model = std::make_shared<CSScenario>();
            std::string const kind = text.substr(0, text.find('('));
            model->read(text, kind, thresholds, levels);
            set.m_scenariosByType[kind].push_back(model);
        }
        // Has to run before createModelTree(), which picks the trigger from the temporal
        // constraints.
        set.classifyConstraints();
        testing::internal::GetCapturedStdout();
        Output const o = captured([&] { set.createModelTree(); });
        EXPECT_EQ(o.err, c.warning);
        // X and Y are of the kind PrimitiveState and M never is, so the first model of its kind is
        // M itself.
        CSScenario const& m = *set.m_scenariosByType.at(c.model.substr(0, c.model.find('('))).front();
        EXPECT_EQ(m.m_firstComponentIndex, c.searchIndex);
        if (c.registeredUnder.empty()) {
            EXPECT_TRUE(set.m_modelTree.empty());
        } else {
            ASSERT_EQ(set.m_modelTree.size(), 1u);
            EXPECT_EQ(set.m_modelTree.begin()->first, c.registeredUnder);
        }
    }
}

TEST_F(EngineSetUp, CycleInTheModelTreeIsReportedAndCut)
{
    // A is triggered by B and B by A; C by itself.
    CConstraint::m_allOperators = {{"before", &m_before}};
    CSAllScenarios set;
    testing::internal::CaptureStdout();
    // A and B have a single component each, which therefore triggers them. In C, "x before c"
    // makes c the trigger, so C would wait for itself; that X is not defined plays no part.
    for (std::string const& text :
         {std::string("CompositeEvent(A, PhysicalObjects((p : Person)) Components((b : CompositeEvent B(p))))"),
          std::string("CompositeEvent(B, PhysicalObjects((p : Person)) Components((a : CompositeEvent A(p))))"),
          std::string("CompositeEvent(C, PhysicalObjects((p : Person)) Components((x : PrimitiveState X(p)) "
                      "(c : CompositeEvent C(p))) Constraints((x before c)))")}) {
        auto model = std::make_shared<CSScenario>();
        model->read(text, "CompositeEvent", thresholds, levels);
        set.m_scenariosByType["CompositeEvent"].push_back(model);
    }
    set.classifyConstraints();
    testing::internal::GetCapturedStdout();
    Output const o = captured([&] { set.createModelTree(); });
    EXPECT_EQ(o.err, "Warning: Create Model Tree, the scenario model A triggered by B closes a cycle of models; "
                     "it will not be triggered by B\n"
                     "Warning: Create Model Tree, the scenario model C triggered by C closes a cycle of models; "
                     "it will not be triggered by C\n");
    // Only the link that closes the cycle is cut: B stays registered under A, while A is taken out
    // from under B.
    ASSERT_EQ(set.m_modelTree.count("A"), 1u);
    EXPECT_EQ(set.m_modelTree.at("A").size(), 1u);
    // The keys B and C remain with empty lists, so a lookup must allow for a trigger that has no
    // models.
    EXPECT_TRUE(set.m_modelTree.at("B").empty());
    EXPECT_TRUE(set.m_modelTree.at("C").empty());
}

TEST_F(EngineSetUp, OperatorDescriptionFile)
{
    CSEngine engine;
    engine.m_operators["before"] = &m_before;
    // Reading appends to both lists, so the counts and indexes below hold only if they start
    // empty.
    m_before.m_signatures.clear();
    m_before.m_rewritings.clear();
    std::string const tmp = testing::TempDir() + "operators.txt";
    // The two blocks for "before" differ in layout, one spread over lines and one on a single line
    // with extra blanks, and both must be understood. "inside" has a description but no loaded
    // operator.
    std::ofstream(tmp) << "operator before {\n\t( (i1 : INTERVAL) (i2 : INTERVAL) )\n"
                          "\t( (c1, Interval) (c2, Interval) )\n}\n"
                          "operator   before { ((a : Person)) ((a, Position)) }\n"
                          "operator inside { ((p : Person) (z : Zone)) ((p, Position) (z, Vertices)) }\n";
    Output const o = captured([&] { engine.readOperatorAgent(tmp); });
    std::remove(tmp.c_str());
    EXPECT_EQ(o.err, "Warning: Operator inside is not loaded, you can't use it (in the rules file)\n");
    // One signature per block, in file order. Signature and rewriting with the same index belong
    // to the same block.
    ASSERT_EQ(m_before.m_signatures.size(), 2u);
    // The outer key is the position of the operand, the inner map goes from its variable to its
    // class.
    EXPECT_EQ(m_before.m_signatures[0],
              (std::map<int, std::map<std::string, std::string>>{{0, {{"i1", "INTERVAL"}}}, {1, {{"i2", "INTERVAL"}}}}));
    ASSERT_EQ(m_before.m_rewritings[0].size(), 2u);
    EXPECT_EQ(m_before.m_rewritings[0][1]->m_agent, "c2");
    EXPECT_EQ(m_before.m_rewritings[0][1]->m_attribute, "Interval");
    EXPECT_EQ(m_before.m_rewritings[1][0]->m_attribute, "Position");
    // The undescribed "inside" was not entered, and the table points to the very operator the
    // engine holds rather than to a copy.
    EXPECT_EQ(CConstraint::m_allOperators.size(), 1u);
    EXPECT_EQ(CConstraint::m_allOperators.at("before"), &m_before);

    // No directory, or a missing one, loads nothing.
    for (std::string const& path : {std::string(), fixturePath("no-such-directory")}) {
        CSEngine other;
        other.m_operatorPluginPath = path;
        other.setAllOperators();
        EXPECT_TRUE(other.m_operators.empty());
    }
    // Files that are no plug-ins are passed over, each with a line, unrun.
    CSEngine other;
    // Set before loading so that the lines about loaded and skipped files are printed.
    other.m_debug = true;
    other.m_operatorPluginPath = fixturePath("setup");
    Output const l = captured([&] { other.setAllOperators(); });
    EXPECT_TRUE(other.m_operators.empty());
    // Lines about loaded operators go to the standard output, so an empty one confirms that none
    // was taken.
    EXPECT_EQ(l.out, "");
    EXPECT_NE(l.err.find("setup.engine skipped: not a shared library\n"), std::string::npos) << l.err;
}

TEST_F(EngineSetUp, OperatorPlugInsFromADirectory)
{
    // Two plug-ins with the keyword "twin" and a text file: the plug-in whose
    // file name sorts later is kept, the text file is passed over.
    std::string const dir = std::string(VYR_BUILD_DIR) + "/tests/plugins/kiv-operators";
    std::ofstream(dir + "/notes.txt") << "not a plug-in\n";
    QDir const listing(QString::fromStdString(dir));
    // Sorted by name, so the last ".so" seen in the loop below is the plug-in expected to win.
    QStringList const files = listing.entryList(QDir::Files, QDir::Name);
    QString last;
    for (QString const& file : files)
        if (file.endsWith(".so"))
            last = file;
    // Stops here if the plug-ins have not been built, instead of failing later with a less clear
    // message.
    ASSERT_FALSE(last.isEmpty());

    CSEngine engine;
    engine.m_debug = true;
    engine.m_operatorPluginPath = dir;
    Output const o = captured([&] { engine.setAllOperators(); });
    // Both plug-ins are loaded and announced; the second then replaces the first under the shared
    // keyword, which leaves one entry in the map.
    EXPECT_EQ(o.out, "Operator loaded: twin\nOperator loaded: twin\n");
    EXPECT_EQ(o.err, "Operator plug-in " + dir + "/notes.txt skipped: not a shared library\n");
    ASSERT_EQ(engine.m_operators.size(), 1u);
    // Qt gives the same root object for a library that is already loaded, so this can be compared
    // with the engine's pointer. Destroying the temporary loader does not unload the library.
    QObject* kept = QPluginLoader(listing.absoluteFilePath(last)).instance();
    ASSERT_NE(kept, nullptr);
    // The interface is a separate base of the plug-in object and may lie at another address than
    // the QObject, so the pointer is first converted by way of the interface identifier.
    EXPECT_EQ(engine.m_operators.at("twin"), static_cast<CSOperatorInterfaceAbstract*>(kept->qt_metacast(CSOperatorInterfaceAbstract_iid)));
    // Checks that a result object comes back, not that its value is true.
    EXPECT_TRUE(engine.m_operators.at("twin")->compute({}));
}
