// The nesting pre-pass on the constructs that must not count as levels
// (comments, CDATA, declarations, quoted values) and on texts far deeper than
// any file of the system, which it must measure without recursing.

#include "vyrNestingDepth.h"

#include <string>

#include <gtest/gtest.h>

namespace {

std::string repeat(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST(NestingDepth, XmlCountsElementsOnly)
{
    struct Case
    {
        const char* name;
        std::string text;
        int depth;
    } cases[] = {
        {"flat", "<?xml version=\"1.0\"?><a><b/><c>t</c></a>", 2},
        {"empty elements are a level", "<a><b><c/></b></a>", 3},
        {"comment", "<a><!-- <b><c><d> --></a>", 1},
        {"CDATA", "<a><![CDATA[<b><c><d>]]></a>", 1},
        {"processing instruction", "<a><?pi <b><c> ?></a>", 1},
        {"declaration with internal subset",
         "<!DOCTYPE a [ <!ENTITY e \"<b><c><d>\"> <!-- ] > --> <!ELEMENT a ANY> ]><a>&e;</a>", 1},
        {"quoted attribute values", "<a x=\"/>\" y='<b>'><c z=\">\"/></a>", 2},
        {"siblings do not add up", repeat("<a></a>", 500), 1},
        {"not XML", "just words", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vyrNestingDepth::xml(c.text), c.depth) << c.name;
}

TEST(NestingDepth, JsonAndYamlCountCollectionsNotTheirText)
{
    EXPECT_EQ(vyrNestingDepth::json("{\"a\": [1, {\"b\": \"[[[{{{\"}], \"c\": \"\\\"[\"}"), 3);
    EXPECT_EQ(vyrNestingDepth::yaml("%YAML:1.0\na:\n  b:\n    - 1\n    - [2, {c: \"[[[\"}]\n# [[[[\n"), 6);
    // The storage form is told by the first character.
    EXPECT_EQ(vyrNestingDepth::storage("  <opencv_storage><a>1</a></opencv_storage>"), 2);
    EXPECT_EQ(vyrNestingDepth::storage("{\"a\": [[1]]}"), 3);
    EXPECT_EQ(vyrNestingDepth::storage("%YAML:1.0\na: [[1]]\n"), 3);
}

TEST(NestingDepth, DeepTextsAreMeasuredWithoutRecursing)
{
    const int deep = 200000;
    EXPECT_GT(vyrNestingDepth::xml(repeat("<a>", deep) + repeat("</a>", deep)), vyrNestingDepth::maxDepth);
    EXPECT_GT(vyrNestingDepth::json(repeat("[", deep)), vyrNestingDepth::maxDepth);
    EXPECT_GT(vyrNestingDepth::yaml("a: " + repeat("[", deep)), vyrNestingDepth::maxDepth);
    EXPECT_GT(vyrNestingDepth::yaml("a:\n" + repeat("- ", deep) + "1\n"), vyrNestingDepth::maxDepth);
    // At the limit a text is still accepted.
    const int limit = vyrNestingDepth::maxDepth;
    EXPECT_EQ(vyrNestingDepth::xml(repeat("<a>", limit) + repeat("</a>", limit)), limit);
    EXPECT_EQ(vyrNestingDepth::tooDeepMessage("f.xml"), "f.xml: nested deeper than 100 levels; not read");
}

} // namespace
