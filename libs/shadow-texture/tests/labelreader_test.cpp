/*
 * Pins how a reader of labelled text fails: an unopenable path, a label other than the one asked
 * for, and a count too large for the text that remains. Failures come back as false, with a
 * message that starts with the source name.
 */
#include "LabelReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

TEST(LabelReader, MissingFileIsNamed)
{
    LabelReader in("/nonexistent/folder/model.txt");
    EXPECT_FALSE(in.ok());
    EXPECT_EQ(in.error(), "/nonexistent/folder/model.txt: cannot open the file");
    int v = 0;
    EXPECT_FALSE(in.label("x:"));
    EXPECT_FALSE(in.value(v));
}

TEST(LabelReader, FirstFaultIsKeptAndLaterReadsFail)
{
    std::istringstream s("a: 1 b: 2");
    LabelReader in(s, "f");
    EXPECT_FALSE(in.label("b:"));
    EXPECT_FALSE(in.label("a:")); // nothing more is read after a fault
    EXPECT_EQ(in.error(), "f: Error reading parameter: a: : b:");
}

TEST(LabelReader, CountsAreBoundedByWhatIsLeft)
{
    // With perItem 2, three items need 6 and the six characters after the 3 are just enough, while
    // four need 8 and are refused. A negative count is accepted and becomes 0.
    struct Case
    {
        const char* text;
        long long perItem;
        bool ok;
        int expected;
    } cases[] = {
        {"n: 3 1 2 3", 2, true, 3},
        {"n: 4 1 2 3", 2, false, 0},
        {"n: -5", 2, true, 0},
        {"n: 2000000000 1", 2, false, 0},
        {"n: 0", 2, true, 0},
    };
    for (const Case& c : cases) {
        std::istringstream s(c.text);
        LabelReader in(s, "counts.txt");
        int n = -1;
        const bool ok = in.label("n:") && in.count(n, "values", c.perItem);
        EXPECT_EQ(ok, c.ok) << c.text << ' ' << in.error();
        if (ok)
            EXPECT_EQ(n, c.expected) << c.text;
        else
            EXPECT_NE(in.error().find("counts.txt: the file is too short"), std::string::npos) << in.error();
    }
}
