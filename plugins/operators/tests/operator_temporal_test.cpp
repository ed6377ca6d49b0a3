// "duration_between", "overlap", "justBefore", "farBefore", "before", "and"
// and "meet" over two intervals A and B.

#include "OperatorTestSupport.h"

#include <limits>

using namespace OperatorTest;

namespace {

// Used as the seconds of a stamp, so that every difference formed with that stamp is NaN as well.
double const nan = std::numeric_limits<double>::quiet_NaN();

// An interval whose end (or start) is given in seconds and milliseconds, the
// other end far away.
Value endingAt(double seconds, double ms = 0) { return interval(stamp(0), stamp(seconds, ms)); }
Value startingAt(double seconds, double ms = 0) { return interval(stamp(seconds, ms), stamp(10000)); }

} // namespace

TEST(OperatorTemporal, DurationBetweenIsTheGapFromAToB)
{
    struct Case
    {
        Value a;
        Value b;
        double expected;
    };
    // The result is signed: 15 - 10 = 5 when B follows A, and 10 - 15 = -5 when B lies before A.
    // Intervals that touch or overlap have gap 0, and an end that is not a number gives 0 too, not
    // NaN.
    Case const cases[] = {
        {interval(0, 10), interval(15, 20), 5.0},
        {interval(15, 20), interval(0, 10), -5.0},
        {interval(0, 10), interval(5, 20), 0.0},  // overlapping
        {interval(0, 10), interval(10, 20), 0.0}, // B starts when A ends
        {interval(10, 20), interval(0, 10), 0.0}, // A starts when B ends
        {interval(stamp(0), stamp(10, 250)), interval(stamp(12, 0), stamp(20)), 1.75},
        {interval(stamp(0), stamp(nan)), interval(15, 20), 0.0},
    };
    for (Case const& c : cases) {
        // The cases have no names, so the expected gap identifies a failing one.
        SCOPED_TRACE(c.expected);
        Outcome const outcome = run("duration_between", {c.a, c.b});
        ASSERT_TRUE(outcome.value);
        ASSERT_EQ(outcome.value->m_type, "DOUBLE");
        EXPECT_DOUBLE_EQ(static_cast<CSDouble&>(*outcome.value).m_value, c.expected);
    }
}

TEST(OperatorTemporal, RelationsAtTheirBounds)
{
    struct Case
    {
        char const* keyword;
        char const* name;
        Value a;
        Value b;
        bool expected;
    };
    // Each relation is tried on its bound and just beside it, as some bounds are inclusive and
    // others not: justBefore takes d = 0 but refuses d = -10. "before" has no lower bound and
    // still accepts A ending up to 5 s after B has started. "and" looks at the ends alone, so
    // starts 50 s apart do no harm. "overlap" depends on the order of its operands, since A has to
    // start strictly later than B; equal intervals therefore fail.
    Case const cases[] = {
        // d = A.end - B.start; justBefore: -10 < d <= 0.
        {"justBefore", "d = 0", endingAt(100), startingAt(100), true},
        {"justBefore", "d = -10", endingAt(100), startingAt(110), false},
        {"justBefore", "d = -9.999", endingAt(100, 1), startingAt(110), true},
        {"justBefore", "d = 0.001", endingAt(100, 1), startingAt(100), false},
        // farBefore: d < -500.
        {"farBefore", "d = -500", endingAt(100), startingAt(600), false},
        {"farBefore", "d = -500.001", endingAt(100), startingAt(600, 1), true},
        // before: d < 5.
        {"before", "d = 4.999", endingAt(104, 999), startingAt(100), true},
        {"before", "d = 5", endingAt(105), startingAt(100), false},
        {"before", "d = -1000", endingAt(100), startingAt(1100), true},
        // meet: |A.end - B.start| <= 5.
        {"meet", "A ends 5 s before B starts", endingAt(100), startingAt(105), true},
        {"meet", "A ends 5 s after B starts", endingAt(105), startingAt(100), true},
        {"meet", "5.001 s apart", endingAt(105, 1), startingAt(100), false},
        // and: |A.end - B.end| < 5.
        {"and", "ends 5 s apart", interval(0, 100), interval(0, 105), false},
        {"and", "ends 4.999 s apart", interval(stamp(0), stamp(100, 1)), interval(0, 105), true},
        {"and", "B ends first", interval(0, 103), interval(50, 100), true},
        // overlap: A.end - B.start > -1, A.end - B.end < 1, A.start - B.start > 0.
        {"overlap", "equal intervals", interval(10, 20), interval(10, 20), false},
        {"overlap", "A within B", interval(10, 20), interval(stamp(5), stamp(20, 500)), true},
        {"overlap", "A ends 1 s after B", interval(10, 21), interval(5, 20), false},
        {"overlap", "A ends 0.999 s after B", interval(stamp(10), stamp(20, 999)), interval(5, 20), true},
        {"overlap", "A starts before B", interval(4, 20), interval(5, 20), false},
        // A difference that is not a number makes every relation false.
        {"before", "not a number", interval(stamp(0), stamp(nan)), startingAt(100), false},
        {"meet", "not a number", interval(stamp(0), stamp(nan)), startingAt(100), false},
        {"and", "not a number", interval(stamp(0), stamp(nan)), interval(0, 10), false},
        {"overlap", "not a number", interval(stamp(nan), stamp(20)), interval(5, 20), false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + ": " + c.name);
        Outcome const outcome = run(c.keyword, {c.a, c.b});
        ASSERT_TRUE(outcome.value);
        // Guards the cast below, which does not check the type itself.
        ASSERT_EQ(outcome.value->m_type, "BOOL");
        EXPECT_EQ(static_cast<CSBool&>(*outcome.value).m_value, c.expected);
        EXPECT_EQ(outcome.value->m_confidence, 1.0);
        // A stamp that is not a number is no operand error: the answer is a plain false with full
        // confidence and no message.
        EXPECT_EQ(outcome.err, "");
    }
}
