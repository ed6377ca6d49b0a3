// "<", "<=", ">=", ">", "=", "!=" and "!".

#include "OperatorTestSupport.h"

#include <limits>

using namespace OperatorTest;

namespace {

// Every ordering with NaN is false in IEEE arithmetic, even NaN against itself. The cases below
// use it to show that ">=" is not worked out as "not <", which would give true here.
double const nan = std::numeric_limits<double>::quiet_NaN();

struct Case
{
    char const* keyword;
    Value a;
    Value b;
    bool expected;
};

// Runs each case through the operator its keyword names. A result of any type but BOOL stops the
// remaining cases of this call, while a wrong value only fails its own case and the loop goes on.
// A confidence of 1.0 and an empty error text are required even where the expected answer is
// false, so "false" stays distinct from "not applicable".
void expectBools(std::vector<Case> const& cases)
{
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " " + toString(c.a.get()) + " / " + toString(c.b.get()));
        Outcome const outcome = run(c.keyword, {c.a, c.b});
        ASSERT_TRUE(outcome.value);
        // Must come before the cast in the next statement: static_cast does not check the type, so
        // a result of another kind would be read as a CSBool.
        ASSERT_EQ(outcome.value->m_type, "BOOL");
        EXPECT_EQ(static_cast<CSBool&>(*outcome.value).m_value, c.expected);
        EXPECT_EQ(outcome.value->m_confidence, 1.0);
        EXPECT_EQ(outcome.err, "");
    }
}

} // namespace

TEST(OperatorComparison, OrderingOfIntegersAndDoublesInEveryMix)
{
    expectBools({
        {"<", intValue(-1), intValue(0), true}, // signed
        {"<", intValue(0), intValue(-1), false},
        {"<", intValue(2), intValue(2), false},
        {"<=", intValue(2), intValue(2), true},
        {"<=", intValue(3), doubleValue(3.0), true},
        {">", intValue(3), doubleValue(3.0), false},
        {">=", intValue(3), doubleValue(2.5), true},
        {"<", intValue(3), doubleValue(3.5), true},
        {">", doubleValue(3.5), intValue(3), true},
        {"<=", doubleValue(3.5), intValue(3), false},
        {">=", doubleValue(-0.5), doubleValue(-0.5), true},
        {">", doubleValue(-0.5), doubleValue(-0.5), false},
        {"<", doubleValue(0.1), doubleValue(0.2), true},
        // Not a number compares false every way.
        {">=", doubleValue(nan), intValue(0), false},
        {"<", doubleValue(nan), intValue(0), false},
        {"<=", intValue(0), doubleValue(nan), false},
        {">", doubleValue(nan), doubleValue(nan), false},
    });
}

TEST(OperatorComparison, EqualityBySameKindOrAsNumbers)
{
    // Created once so that two intervals can point to the same stamps. The last case builds new
    // stamps for the same times and still expects "=" to be false, because equality of intervals
    // rests on shared stamp objects, not on equal times.
    CSSharedPtr<CSTimeStamp> s = stamp(1), e = stamp(2);
    expectBools({
        {"=", intValue(3), doubleValue(3.0), true},
        {"=", doubleValue(3.0), intValue(3), true},
        {"!=", intValue(3), doubleValue(3.0), false},
        {"!=", doubleValue(3.0), intValue(3), false},
        {"=", intValue(3), doubleValue(3.5), false},
        {"!=", doubleValue(3.5), intValue(3), true},
        {"=", intValue(3), doubleValue(nan), false},
        {"!=", intValue(3), doubleValue(nan), true},
        {"=", stringValue("kitchen"), stringValue("kitchen"), true},
        {"=", stringValue("kitchen"), stringValue("Kitchen"), false},
        {"!=", stringValue("kitchen"), stringValue("Kitchen"), true},
        {"=", boolValue(true, 0.2), boolValue(true), true},
        {"=", point(1, 2, 3), point(1, 2, 3), true},
        {"!=", point(1, 2, 3), point(1, 2, 4), true},
        // Intervals are the same only when they share their stamps.
        {"=", interval(s, e), interval(s, e), true},
        {"=", interval(s, e), interval(stamp(1), stamp(2)), false},
    });
}

TEST(OperatorComparison, EqualityOfKindsThatCannotBeComparedIsFalseBothWays)
{
    // Same kind, but one the value comparison does not know: it reports it.
    Value const a = std::make_shared<CSAccessorAgent>("p", "Position");
    for (char const* keyword : {"=", "!="}) {
        // The same pointer is passed twice, so a shortcut that compares addresses would answer
        // true for "=". Both keywords have to answer false, so "!=" is not simply the negation of
        // "=" for such a kind.
        Outcome const outcome = run(keyword, {a, a});
        EXPECT_TRUE(isFalseBool(outcome.value)) << keyword;
        EXPECT_EQ(outcome.err, "Error in operator =, the type ACCESSORAGENT is unknown\n") << keyword;
    }
}

TEST(OperatorComparison, NegationOfABool)
{
    for (bool value : {false, true}) {
        // The operand carries confidence 0.3 and the result is expected at 1.0: negation flips the
        // value and does not pass the confidence on.
        Outcome const outcome = run("!", {boolValue(value, 0.3)});
        ASSERT_TRUE(outcome.value);
        ASSERT_EQ(outcome.value->m_type, "BOOL");
        EXPECT_EQ(static_cast<CSBool&>(*outcome.value).m_value, !value);
        EXPECT_EQ(outcome.value->m_confidence, 1.0);
    }
}
