// Scenario models read from small model files: printed back, error and
// warning texts, section details.

#include "CParserTool.h"
#include "CSScenario.h"
#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace kivtest;

namespace {

std::string fixturePath(std::string const& name)
{
    return std::string(VYR_TESTDATA_DIR) + "/engine/" + name;
}

// Returns the whole file as one string, line ends included. A name that cannot be opened gives an
// empty text rather than an error, so it only shows up as a mismatch in the caller.
std::string readFixture(std::string const& name)
{
    std::ifstream file(fixturePath(name));
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The model text as the scenario file reader hands it over: the lines joined
// without separator, leading blanks removed.
std::string modelText(std::string const& name)
{
    std::ifstream file(fixturePath(name));
    std::string line, text;
    // getline drops the line end, so words on two lines run together unless the next line is
    // indented: "a" followed by "b" becomes "ab".
    while (std::getline(file, line))
        text += line;
    // Runs once, after the joining: the indentation of the second and later lines stays inside the
    // text, and the reader has to cope with it.
    removeBeginSpaces(text);
    return text;
}

// Takes the first word of the header by cutting at the first '(' and then at the first blank:
// "PrimitiveState(InZone, ..." and "PrimitiveState (InZone, ..." both give "PrimitiveState".
// Without either character the text is kept whole. A leading blank would give an empty kind, which
// is why modelText strips it.
std::string kindOf(std::string const& text)
{
    std::string kind = text.substr(0, text.find('('));
    return kind.substr(0, kind.find(' '));
}

// Threshold by scenario kind for headers that give none in brackets. A kind absent from this map
// ends up with 0.
std::map<std::string, double> const thresholds = {{"PrimitiveState", 0.1},
                                                  {"PrimitiveEvent", 0.7},
                                                  {"CompositeState", 0.7},
                                                  {"CompositeEvent", 0.7}};
// Alarm level names are matched exactly, so a name with a trailing blank is not found and leaves
// the level at 0, the same number as NOTURGENT.
std::map<std::string, int> const levels = {{"NOTURGENT", 0}, {"URGENT", 1}, {"VERYURGENT", 2}, {"SUPERURGENT", 3}};

// Fixture that gives each test its own operator table and a numbering that starts at 0. Both live
// in static members of the engine classes, so SetUp replaces them and TearDown puts the operator
// table back.
class Models : public testing::Test
{
protected:
    void SetUp() override
    {
        CSScenario::m_number = 0;
        // The saved table must be taken before the assignment below, or TearDown would restore the
        // fixture's own table.
        m_saved = CConstraint::m_allOperators;
        CConstraint::m_allOperators = m_operators;
    }
    // The installed table holds addresses of this fixture's members, so it must not stay in the
    // static member once the fixture is destroyed.
    void TearDown() override { CConstraint::m_allOperators = m_saved; }

    // Reads a model from its text; returns what the reader wrote to the
    // standard error stream.
    std::string readModel(CSScenario& model, std::string const& text)
    {
        // GoogleTest allows one capture per stream at a time, so the capture is opened and closed
        // within this helper, and callers must not have one open on stderr.
        testing::internal::CaptureStderr();
        model.read(text, kindOf(text), thresholds, levels);
        return testing::internal::GetCapturedStderr();
    }

    // The model's constraints checked as the engine does: the first failing
    // constraint ends the check. Returns the warnings written.
    std::string checkModel(CSScenario& model, bool& ok)
    {
        testing::internal::CaptureStderr();
        // Starts as true so that a model without constraints passes, as the unknown_section case
        // expects.
        ok = true;
        for (CConstraint* constraint : model.m_constraints)
            if (!constraint->checkOperator(m_operators)) {
                ok = false;
                // Stopping here limits the output to the first failing constraint:
                // unknown_operator.model has three constraints but gives one warning.
                break;
            }
        return testing::internal::GetCapturedStderr();
    }

    FunctionOperator m_greater{">", false, greater};
    FunctionOperator m_equal{"=", false, equalTo};
    FunctionOperator m_not{"!", false, negation};
    // The only operator built with true as its second argument. PreparationSteps expects the
    // constraint using it to be classified as temporal and the one with "duration" not to be.
    FunctionOperator m_before{"before", true, [](Values const&) { return std::make_shared<CSBool>(true); }};
    // Like "before" and "duration", it ignores its arguments and returns a constant; these tests
    // look at how constraints are read, checked and rewritten, not at their results.
    FunctionOperator m_in{"in", false, [](Values const&) { return std::make_shared<CSBool>(true); }};
    FunctionOperator m_duration{"duration", false, [](Values const&) { return std::make_shared<CSDouble>(1); }};
    // Maps the name as written in a model to the address of the operator. Copies of the table
    // share the operators, so a later change to m_before is also seen through the table SetUp
    // installed.
    CConstraint::Operators m_operators{{">", &m_greater}, {"=", &m_equal},    {"!", &m_not},
                                       {"before", &m_before}, {"in", &m_in}, {"duration", &m_duration}};
    CConstraint::Operators m_saved;
};

} // namespace

TEST_F(Models, GoodModelsPrintBack)
{
    struct Case {
        std::string model;
        std::string printed;
    };
    std::vector<Case> cases = {
        {"inzone.model", "inzone.print"},
        {"seated_tabs.model", "seated_tabs.print"},
        {"composite.model", "composite.print"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.model);
        // Several models are made within one test, so the numbering is reset for each; otherwise a
        // model's number would depend on its place in the table.
        CSScenario::m_number = 0;
        CSScenario model;
        EXPECT_EQ(readModel(model, modelText(c.model)), "");
        bool ok = false;
        EXPECT_EQ(checkModel(model, ok), "");
        EXPECT_TRUE(ok);
        // Whatever filling the constants writes is captured and dropped, so that the second
        // capture holds the output of print alone.
        testing::internal::CaptureStdout();
        model.fillConstraintsConstants({{"MinStay", 30}});
        testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        model.print();
        // Compared character by character, blanks and the final line end included.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), readFixture(c.printed));
    }
}

TEST_F(Models, ErrorsAndWarnings)
{
    struct Case {
        std::string model;
        std::string readErr;  // from reading the model
        bool checks;          // all constraints pass the operator check
        std::string checkErr; // from checking its constraints
        std::size_t constraints;
    };
    // A reading error and a check warning are separate outcomes: an unknown section is reported
    // while reading and leaves no constraint, so the check then passes. The last three are read
    // silently and fail in the check. A bare accessor is taken for an operator name, "p->Height",
    // and a blank before the call gives an empty name, hence the two blanks in that message.
    std::vector<Case> cases = {
        {"unknown_section.model",
         "Error, [CSScenario] Constrains is an unknown keyword to describe a scenario [Standing]!\n", true, "", 0},
        {"comma_sections.model", "Error, [CSScenario] , is an unknown keyword to describe a scenario [Lying]!\n",
         true, "", 0},
        {"unknown_operator.model", "", false, "Warning: Operator near is unknown!\n", 3},
        {"lone_accessor.model", "", false, "Warning: Operator p->Height is unknown!\n", 1},
        {"blank_before_call.model", "", false, "Warning: Operator  is unknown!\n", 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.model);
        CSScenario model;
        EXPECT_EQ(readModel(model, modelText(c.model)), c.readErr);
        EXPECT_EQ(model.m_constraints.size(), c.constraints);
        bool ok = false;
        EXPECT_EQ(checkModel(model, ok), c.checkErr);
        EXPECT_EQ(ok, c.checks);
    }
}

TEST_F(Models, TabIndentedSectionsAreRead)
{
    CSScenario model;
    EXPECT_EQ(readModel(model, modelText("seated_tabs.model")), "");
    EXPECT_EQ(model.m_scenarioName, "Seated");
    // Differs from each default in thresholds, so it can only come from the model's header.
    EXPECT_DOUBLE_EQ(model.m_threshold, 0.5);
    // ASSERT rather than EXPECT, because the next lines index the two constraints.
    ASSERT_EQ(model.m_constraints.size(), 2u);
    // dump writes the operator first, then its arguments in parentheses, with each leaf in braces.
    EXPECT_EQ(dump(*model.m_constraints[0]), "=({p->Posture},{2})");
    EXPECT_EQ(dump(*model.m_constraints[1]), "!(>({p->Height},{1.2}))");
    EXPECT_EQ(model.m_miscellaneous["MergeStartEnd"],
              (std::map<std::string, std::string>{{"Start", "c1"}, {"End", "c2"}, {"Threshold", "5"}}));
}

TEST_F(Models, HeaderNameThresholdAndNumbering)
{
    struct Case {
        std::string text;
        std::string kind;
        std::string name;
        double threshold;
    };
    // The bracket after the name overrides the kind's default. Its leading number counts: "[
    // 0.25x]" gives 0.25, a missing ']' does no harm, and "[x]" gives 0 rather than the default
    // 0.7. The name runs up to the comma or bracket, so a blank before the comma stays part of it.
    std::vector<Case> cases = {
        {"PrimitiveState(InZone, Constraints((a = b)))", "PrimitiveState", "InZone", 0.1},
        {"CompositeEvent(Fall[0.9], Constraints((a = b)))", "CompositeEvent", "Fall", 0.9},
        {"CompositeEvent(Fall[ 0.25x], Constraints((a = b)))", "CompositeEvent", "Fall", 0.25},
        {"CompositeEvent(Fall[x], Constraints((a = b)))", "CompositeEvent", "Fall", 0.0},
        {"PrimitiveState(Fall[0.4, Constraints((a = b)))", "PrimitiveState", "Fall", 0.4},
        {"OtherKind(Walk, Constraints((a = b)))", "OtherKind", "Walk", 0.0},
        {"PrimitiveState(InZone , Constraints((a = b)))", "PrimitiveState", "InZone ", 0.1},
    };
    int number = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        CSScenario model;
        model.read(c.text, c.kind, thresholds, levels);
        // Numbers are handed out in order from 0, which relies on the reset in SetUp.
        EXPECT_EQ(model.m_id, number++);
        EXPECT_EQ(model.m_kind, c.kind);
        EXPECT_EQ(model.m_scenarioName, c.name);
        EXPECT_DOUBLE_EQ(model.m_threshold, c.threshold);
        EXPECT_EQ(model.m_constraints.size(), 1u);
        EXPECT_FALSE(model.m_used);
    }
    EXPECT_EQ(CSScenario::m_number, number);
}

TEST_F(Models, RolesAlarmAndMiscellaneous)
{
    CSScenario model;
    EXPECT_EQ(readModel(model, "PrimitiveState(Visit, PhysicalObjects((p:Person) (z : Zone) (p : Person))"
                               " Alarm((Level : URGENT ) (Text :  person in  zone ))"
                               " Miscellaneous((MergeStartEnd, (Start c1) (Threshold 5 s)) (Other, (k v))))"),
              "");
    // Roles are kept by position, so the repeated "p" appears twice here and in m_classRoles,
    // while m_roleClass has one entry per name.
    EXPECT_EQ(model.m_roles, (std::map<int, std::string>{{0, "p"}, {1, "z"}, {2, "p"}}));
    EXPECT_EQ(model.m_classRoles["Person"], (std::vector<std::string>{"p", "p"}));
    EXPECT_EQ(model.m_roleClass, (std::map<std::string, std::string>{{"p", "Person"}, {"z", "Zone"}}));
    EXPECT_EQ(model.m_alarmLevelName, "URGENT ");
    EXPECT_EQ(model.m_alarmLevel, 0) << "the level name keeps its trailing blank";
    // Blanks before the text are dropped; the double blank inside it and the trailing one stay.
    EXPECT_EQ(model.m_alarmText, "person in  zone ");
    // "Threshold 5 s" keeps only "5": the value ends at the blank.
    EXPECT_EQ(model.m_miscellaneous["MergeStartEnd"],
              (std::map<std::string, std::string>{{"Start", "c1"}, {"Threshold", "5"}}));
    EXPECT_EQ(model.m_miscellaneous["Other"], (std::map<std::string, std::string>{{"k", "v"}}));

    // With two Alarm sections the later one wins, even though its level is lower (2 against 3).
    CSScenario alarm;
    readModel(alarm, "PrimitiveState(A, Alarm((Level : SUPERURGENT)) Alarm((Level : VERYURGENT)))");
    EXPECT_EQ(alarm.m_alarmLevelName, "VERYURGENT");
    EXPECT_EQ(alarm.m_alarmLevel, 2);

    CSScenario none;
    readModel(none, "PrimitiveState(B, PhysicalObjects((p : Person)))");
    // Level 0 also stands for a model without alarm; the empty name tells it apart from a
    // NOTURGENT one.
    EXPECT_EQ(none.m_alarmLevel, 0);
    EXPECT_TRUE(none.m_alarmLevelName.empty());
}

TEST_F(Models, Components)
{
    CSScenario model;
    EXPECT_EQ(readModel(model, modelText("composite.model")), "");
    ASSERT_EQ(model.m_components.size(), 2u);
    CComponent const& c1 = *model.m_components[0];
    CComponent const& c2 = *model.m_components[1];
    EXPECT_EQ(c1.m_code, "c1");
    EXPECT_EQ(c1.m_kind, "PrimitiveState");
    EXPECT_EQ(c1.m_modelName, "InZone");
    EXPECT_EQ(c1.m_arguments, (std::vector<std::string>{"p", "z"}));
    EXPECT_EQ(c1.m_firstBracketValue, 1.0) << "the bracket of c2 stays with c2";
    EXPECT_EQ(c2.m_arguments, (std::vector<std::string>{"p"}));
    EXPECT_EQ(c2.m_firstBracketValue, 0.5);
    EXPECT_EQ(c2.m_secondBracketValue, 2.0);
    // Components are entered beside the roles under the class "Component", the class name used by
    // the signature in PreparationSteps.
    EXPECT_EQ(model.m_roleClass["c1"], "Component");
    EXPECT_EQ(model.m_roleClass["c2"], "Component");

    struct Case {
        std::string entry;
        std::string code;
        std::string modelName;
        std::vector<std::string> arguments;
        double first;
        double second;
    };
    // Each missing bracket value is 1: "[3]" sets the first to 3 and leaves the second at 1.
    // Blanks around the colon and the arguments do not matter.
    std::vector<Case> cases = {
        {"(c : PrimitiveState Seated(p) [3])", "c", "Seated", {"p"}, 3.0, 1.0},
        {"(c:PrimitiveState Seated( p , q ))", "c", "Seated", {"p", "q"}, 1.0, 1.0},
        // Without argument list the component keeps no argument.
        {"(c : PrimitiveState Seated)", "c", "Seated", {}, 1.0, 1.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.entry);
        CSScenario one;
        readModel(one, "CompositeState(X, Components(" + c.entry + "))");
        ASSERT_EQ(one.m_components.size(), 1u);
        CComponent const& component = *one.m_components[0];
        EXPECT_EQ(component.m_code, c.code);
        EXPECT_EQ(component.m_modelName, c.modelName);
        EXPECT_EQ(component.m_arguments, c.arguments);
        EXPECT_EQ(component.m_firstBracketValue, c.first);
        EXPECT_EQ(component.m_secondBracketValue, c.second);
    }
}

TEST_F(Models, PreparationSteps)
{
    CSScenario model;
    readModel(model, modelText("composite.model"));

    testing::internal::CaptureStdout();
    model.fillConstraintsConstants({{"MinStay", 30}});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    model.classifyConstraints();
    // Classifying writes one line per component code to the standard output.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Code:c1\nCode:c2\n");
    EXPECT_TRUE(model.m_constraints[0]->m_isTemporal);
    EXPECT_FALSE(model.m_constraints[1]->m_isTemporal);

    // Component names are rewritten into their intervals after the signature
    // of "before" over two components.
    CSAccessorAgent first("i1", "Interval");
    CSAccessorAgent second("i2", "Interval");
    // Argument 0 is called i1 and argument 1 i2, both of class Component. With c1 in the place of
    // i1, the accessor i1->Interval becomes c1->Interval.
    m_before.m_signatures = {{{0, {{"i1", "Component"}}}, {1, {{"i2", "Component"}}}}};
    m_before.m_rewritings = {{&first, &second}};
    model.rewriteAgentOperator();
    EXPECT_EQ(dump(*model.m_constraints[0]), "before({c1->Interval},{c2->Interval})");
    // No rewriting is set for ">" or "duration", so this constraint keeps its plain component, and
    // the constant still shows by name although 30 was filled in.
    EXPECT_EQ(dump(*model.m_constraints[1]), ">(duration({c1}),{MinStay})");
}
