// "displacement", "distance" and "duration".

#include "OperatorTestSupport.h"

using namespace OperatorTest;

namespace {

// Takes the number out of a DOUBLE result after checking type, confidence and error text. It uses
// EXPECT because ASSERT cannot be used in a function that returns a value; a null result gives
// -1.0 after the failure is recorded.
double doubleResult(Outcome const& outcome)
{
    EXPECT_TRUE(outcome.value);
    if (!outcome.value)
        return -1.0;
    EXPECT_EQ(outcome.value->m_type, "DOUBLE");
    EXPECT_EQ(outcome.value->m_confidence, 1.0);
    EXPECT_EQ(outcome.err, "");
    return static_cast<CSDouble&>(*outcome.value).m_value;
}

} // namespace

TEST(OperatorDisplacement, PlanarMoveSinceThePreviousValue)
{
    struct Case
    {
        char const* name;
        Value value;
        double expected;
    };
    // The move is measured in x and y from the newest history entry, the last in the list. From
    // (3, 4, 100) to the origin that is sqrt(9 + 16) = 5, whatever z is. Without history the
    // answer is 0.
    Case const cases[] = {
        {"no history", point(5, 5, 5), 0.0},
        {"z does not count", withHistory(point(0, 0, 0), {point(3, 4, 100)}), 5.0},
        {"only the newest entry counts", withHistory(point(1, 0, 0), {point(0, 0, 0), point(1, 0, 0)}), 0.0},
        {"older entries first", withHistory(point(0, 0, 0), {point(9, 9, 0), point(0, -2, 0)}), 2.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(doubleResult(run("displacement", {c.value})), c.expected);
    }
}

TEST(OperatorDisplacement, HistoryThatIsNotAPointIsReported)
{
    Outcome const outcome = run("displacement", {withHistory(point(0, 0, 0), {intValue(3)})});
    // The kind named in the message is that of the history entry, INT, not that of the operand.
    EXPECT_EQ(outcome.err, "Error operator displacement does not exist for INT\n");
    EXPECT_TRUE(isFalseBool(outcome.value));
}

TEST(OperatorDistance, DistanceInSpaceEitherOrder)
{
    // Unlike displacement, z counts: sqrt(1 + 4 + 4) = 3.
    EXPECT_DOUBLE_EQ(doubleResult(run("distance", {point(0, 0, 0), point(1, 2, 2)})), 3.0);
    EXPECT_DOUBLE_EQ(doubleResult(run("distance", {point(1, 2, 2), point(0, 0, 0)})), 3.0);
    EXPECT_DOUBLE_EQ(doubleResult(run("distance", {point(-1, 5, 7), point(-1, 5, 7)})), 0.0);
}

TEST(OperatorDuration, SecondsFromStartToEnd)
{
    // 10:00:00.250 to 10:00:01.750 on one day.
    auto start = std::make_shared<CSTimeStamp>(1, 2026, 3, 2, 10, 0, 0, 250);
    // The first argument differs between the two stamps (1 and 9) and does not enter the result:
    // 1.750 - 0.250 = 1.5 s. The sign follows the order of the ends, so swapping them gives -1.5.
    auto end = std::make_shared<CSTimeStamp>(9, 2026, 3, 2, 10, 0, 1, 750);
    EXPECT_DOUBLE_EQ(doubleResult(run("duration", {interval(start, end)})), 1.5);
    EXPECT_DOUBLE_EQ(doubleResult(run("duration", {interval(end, start)})), -1.5);
    EXPECT_DOUBLE_EQ(doubleResult(run("duration", {interval(start, start)})), 0.0);
}
