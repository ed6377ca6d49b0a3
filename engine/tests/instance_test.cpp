// Scenario instances: primitive-state recognition over a model's constraints
// on hand-made agents.

#include "CSScenarioInstance.h"
#include "engine_test_support.h"

#include <gtest/gtest.h>

using namespace kivtest;

namespace {

// Checks how a scenario instance is copied and how it decides whether a primitive state holds. The
// fixture replaces the static operator table with small operators whose truth, confidence and call
// count the tests control, and puts the old table back afterwards. model() turns constraint text
// into a scenario, using the threshold and level below. A test then binds role p to an agent,
// calls recognisePrimitiveState() and compares its verdict, the confidence left in the instance,
// the number of count calls and the error output.
std::map<std::string, double> const thresholds = {{"PrimitiveState", 0.1}};
std::map<std::string, int> const levels = {{"URGENT", 1}};

// "conf(x)" is true with the confidence x; "false(x)" is false; "count(x)"
// counts its calls and is true; "num(x)" gives a number, not a boolean;
// "none(x)" gives no value at all.
class Instances : public testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = CConstraint::m_allOperators;
        CConstraint::m_allOperators = {{"conf", &m_conf}, {"false", &m_false}, {"count", &m_count},
                                       {"num", &m_num},   {"=", &m_equal}, {"none", &m_none}};
    }
    // The static table outlives the fixture while its entries point to the fixture's members, so
    // they must be gone before the fixture is destroyed.
    void TearDown() override { CConstraint::m_allOperators = m_saved; }

    CSSharedPtr<CSScenario> model(std::string const& constraints)
    {
        auto scenario = std::make_shared<CSScenario>();
        // Keeps whatever reading prints out of the test log; the capture has to be closed below
        // before another one can start.
        testing::internal::CaptureStdout();
        scenario->read("PrimitiveState(M, PhysicalObjects((p : Person)) " + constraints + ")", "PrimitiveState",
                       thresholds, levels);
        scenario->fillConstraintsConstants({});
        testing::internal::GetCapturedStdout();
        return scenario;
    }

    static double numberArg(Values const& v)
    {
        double x = 0;
        numberOf(v.empty() ? nullptr : v[0], x);
        return x;
    }

    FunctionOperator m_conf{"conf", false, [](Values const& v) { return std::make_shared<CSBool>(true, numberArg(v)); }};
    FunctionOperator m_false{"false", false,
                             [](Values const& v) { return std::make_shared<CSBool>(false, numberArg(v)); }};
    FunctionOperator m_count{"count", false, [](Values const&) { return std::make_shared<CSBool>(true); }};
    FunctionOperator m_num{"num", false, [](Values const& v) { return std::make_shared<CSDouble>(numberArg(v)); }};
    FunctionOperator m_equal{"=", false, equalTo};
    FunctionOperator m_none{"none", false, [](Values const&) { return CSSharedPtr<CSBasicType>(); }};
    CConstraint::Operators m_saved;
};

} // namespace

TEST_F(Instances, Construction)
{
    CSScenarioInstance instance;
    EXPECT_FALSE(instance.m_model);
    EXPECT_TRUE(instance.m_roles.empty());
    EXPECT_FALSE(instance.m_start);
    EXPECT_FALSE(instance.m_end);
    EXPECT_EQ(instance.m_confidence, 1.0);
    EXPECT_EQ(CSScenarioInstance::m_const_TimeSearch, 600.0);

    instance.m_model = model("");
    instance.m_roles["p"] = std::make_shared<CSAgent>(1, false);
    instance.m_start = std::make_shared<CSTimeStamp>(1, 5.0, 0.0);
    instance.m_end = instance.m_start;
    instance.m_id = 4;
    instance.m_confidence = 0.5;
    // The copy is shallow: model, agents and time stamps are shared by pointer, while identifier
    // and confidence are plain values.
    CSScenarioInstance copy(instance);
    EXPECT_EQ(copy.m_model.get(), instance.m_model.get());
    EXPECT_EQ(copy.m_roles["p"].get(), instance.m_roles["p"].get());
    EXPECT_EQ(copy.m_start.get(), instance.m_start.get());
    EXPECT_EQ(copy.m_id, 4);
    EXPECT_EQ(copy.m_confidence, 0.5);
}

TEST_F(Instances, RecognisePrimitiveState)
{
    struct Case {
        std::string constraints;
        bool recognised;
        double confidence;
        int countCalls;  // calls of "count", evaluated only while all hold
        bool reportsType; // a non-boolean result is reported
    };
    // Confidences of the constraints multiply: 0.85 * 0.45 = 0.3825, above the threshold of 0.1. A
    // failing constraint leaves 1.0, not the partial product 0.5, and stops the evaluation, so a
    // count placed after it gets 0 calls.
    std::vector<Case> cases = {
        {"", true, 1.0, 0, false},
        {"Constraints((conf(0.85)) (conf(0.45)))", true, 0.3825, 0, false},
        {"Constraints((conf(0.5)) (false(1)) (count(1)))", false, 1.0, 0, false},
        {"Constraints((conf(0.5)) (count(1)))", true, 0.5, 1, false},
        {"Constraints((p->Posture = 2) (count(1)))", true, 1.0, 1, false},
        {"Constraints((p->Posture = 3) (count(1)))", false, 1.0, 0, false},
        // Results that are no boolean are reported and count as false.
        {"Constraints((num(1)) (count(1)))", false, 1.0, 0, true},
        {"Constraints((conf(0.5)) (none(1)) (count(1)))", false, 1.0, 0, true},
    };
    auto person = std::make_shared<CSAgent>(3, false);
    person->set("Posture", std::make_shared<CSInt>(2), 1);

    for (Case const& c : cases) {
        SCOPED_TRACE(c.constraints);
        // The operator belongs to the fixture and is shared by all rows, so calls would otherwise
        // add up across them.
        m_count.m_calls = 0;
        CSScenarioInstance instance;
        instance.m_model = model(c.constraints);
        instance.m_roles["p"] = person;
        // A leftover value that must not enter the product: with conf(0.5) the result is 0.5, not
        // 0.2 * 0.5 = 0.1.
        instance.m_confidence = 0.2;
        testing::internal::CaptureStderr();
        EXPECT_EQ(instance.recognisePrimitiveState(), c.recognised);
        std::string const err = testing::internal::GetCapturedStderr();
        EXPECT_DOUBLE_EQ(instance.m_confidence, c.confidence);
        EXPECT_EQ(m_count.m_calls, c.countCalls);
        EXPECT_EQ(err.find("instead of BOOL") != std::string::npos, c.reportsType) << err;
        EXPECT_EQ(instance.m_roles.size(), 1u);
    }
}
