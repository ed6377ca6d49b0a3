// Cutting helpers of the description readers.

#include "CParserTool.h"

#include <gtest/gtest.h>

// Checks the helpers that cut and tidy description text. Each takes the string by reference and
// changes it in place, so the tests work on a copy of the input and compare what is left;
// getBetweenParentheses also returns the part it cut off. Tables of inputs and expected texts
// cover blanks, tabs and parentheses.
TEST(ParserTool, WordAndBlankHelpers)
{
    struct Case {
        void (*fn)(std::string&);
        std::string in;
        std::string out;
    };
    std::vector<Case> cases = {
        {removeBeginSpaces, "  x y", "x y"},
        {removeBeginSpaces, " \t x", "\t x"},
        {removeBeginSpaces, "", ""},
        {removeBeginSpaces, "   ", ""},
        {removeAllSpaces, "  PhysicalObjects", "PhysicalObjects"},
        {removeAllSpaces, "Physical Objects", "Physical"},
        {removeAllSpaces, "\tConstraints", "\tConstraints"},
        {removeAllSpaces, "a b", "a"},
        {removeAllTabulation, "\t\ta\tb", "a"},
        {removeAllTabulation, "a b", "a b"},
        {blanksForTabs, "\tConstraints\t(", " Constraints ("},
    };
    for (Case const& c : cases) {
        std::string text = c.in;
        c.fn(text);
        EXPECT_EQ(text, c.out) << "input [" << c.in << "]";
    }
}

TEST(ParserTool, GetBetweenParentheses)
{
    struct Case {
        std::string in;
        std::string result;
        std::string rest;
    };
    // The opening parenthesis counts as already consumed, so the first unmatched closing one ends
    // the text: in "a (b) c) d" the pair around b is kept, and the closing one after c appears in
    // neither part.
    std::vector<Case> cases = {
        {"a (b) c) d", "a (b) c", " d"},
        {"x)y", "x", "y"},
        {"(x))y", "(x)", "y"},
        {")", "", ""},
        {"abc", "", "abc"},
        {"ab(c", "ab(", "c"},
        {"(p : Person) (z : Zone)) Constraints(", "(p : Person) (z : Zone)", " Constraints("},
    };
    for (Case const& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(getBetweenParentheses(text), c.result) << "input [" << c.in << "]";
        EXPECT_EQ(text, c.rest) << "input [" << c.in << "]";
    }
}
