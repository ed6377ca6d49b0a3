// "NumberTransfertPosture" and "DurationLastPosture" over posture histories
// (written oldest first).

#include "OperatorTestSupport.h"

using namespace OperatorTest;

namespace {

// Spells out a long history as pairs of value and count: {{7, 115}, {5, 5}} becomes 115 sevens
// followed by 5 fives. Counts must not be negative, as the cast would turn them into huge sizes.
std::vector<int> repeated(std::vector<std::pair<int, int>> const& runs)
{
    std::vector<int> values;
    for (auto const& run : runs)
        values.insert(values.end(), static_cast<std::size_t>(run.second), run.first);
    return values;
}

struct Case
{
    char const* name;
    int value;
    // Does not include the current value, which is kept apart in the member above.
    std::vector<int> history;
    int expected;
};

void expectCounts(char const* keyword, char const* printed, std::vector<Case> const& cases)
{
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(keyword) + ": " + c.name);
        Outcome const outcome = run(keyword, {intWithHistory(c.value, c.history)});
        ASSERT_TRUE(outcome.value);
        ASSERT_EQ(outcome.value->m_type, "INT");
        EXPECT_EQ(static_cast<CSInt&>(*outcome.value).m_value, c.expected);
        EXPECT_EQ(outcome.value->m_confidence, 1.0);
        // The operators print their count as well as return it, and nothing else may appear on the
        // output.
        EXPECT_EQ(outcome.out, printed + std::to_string(c.expected) + "\n");
    }
}

} // namespace

TEST(OperatorPosture, NumberTransfertPostureCountsSettledChanges)
{
    // In "three settled changes" the runs of 1, 3 and 2 and the current value 1 make three
    // changes. The limit shows in the last two rows: 115 + 5 entries are just 120 and count 2,
    // while after 120 sevens the fives fall beyond it and count 0.
    expectCounts("NumberTransfertPosture", "NbTransfertB: ", {
        {"no history", 2, {}, 0},
        {"one entry is never looked at", 2, {1}, 0},
        {"within the first three visits", 2, {1, 2}, 0},
        {"change after three visits", 2, {1, 1, 1, 1, 2}, 1},
        {"the newest entry is skipped", 2, {1, 2, 2, 2, 2}, 1},
        {"early differing values are dropped", 201, {201, 201, 301, 301, 301, 301}, 0},
        {"three settled changes", 1, {1, 1, 1, 1, 3, 3, 3, 3, 2, 2, 2, 2, 1}, 3},
        {"120 entries", 7, repeated({{7, 115}, {5, 5}}), 2},
        {"beyond 120 entries the newest are not looked at", 7, repeated({{7, 120}, {5, 5}}), 0},
    });
}

TEST(OperatorPosture, DurationLastPostureCountsTheCurrentRun)
{
    // Counts back from the newest entry while it equals the current value, which is not counted
    // itself: {201, 301, 301} with 301 gives 2.
    expectCounts("DurationLastPosture", "DurationLastPosture: ", {
        {"no history", 301, {}, 0},
        {"run ends at a differing entry", 301, {201, 301, 301}, 2},
        {"whole history", 301, {301, 301, 301}, 3},
        {"previous value differs", 301, {301, 201}, 0},
    });
}

TEST(OperatorPosture, HistoryThatIsNotIntegerIsReported)
{
    for (char const* keyword : {"NumberTransfertPosture", "DurationLastPosture"}) {
        SCOPED_TRACE(keyword);
        // Only the newest entry has the wrong kind. Its value equals the integer 1, so the kind
        // has to be looked at and not just the number.
        Outcome const outcome = run(keyword, {withHistory(intValue(1), {intValue(1), doubleValue(1.0)})});
        EXPECT_EQ(outcome.err, std::string("Error operator ") + keyword + " does not exist for DOUBLE\n");
        EXPECT_TRUE(isFalseBool(outcome.value));
        // No count is printed when the history is refused.
        EXPECT_EQ(outcome.out, "");
    }
}
