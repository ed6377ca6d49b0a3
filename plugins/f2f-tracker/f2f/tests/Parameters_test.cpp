/*
 * Checks a reader of labelled parameter files from both sides: which values and weight vector a
 * good file gives, and which message a bad one gives. The input text is assembled from one table
 * of label and value pairs, written to a temporary file, and handed to setVals by path. Reading
 * fills both the named members and vtFtWeights, and a separate forcing step then alters the vector
 * alone, so it has to come after the read. Reading also prints to the console, so output is
 * captured wherever the text matters or would clutter the log.
 */
#include "f2f/Parameters.h"

#include "LiteralRegex.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using vyrTest::literalRegex;
using f2fTest::TempFile;

namespace {

// The 26 labels and a working value each, in file order.
const std::vector<std::pair<std::string, std::string>> goodPairs = {
    {"Weight3DDist:", "0.9"},     {"WeightCOIA:", "0.8"},         {"Weight3DArea:", "0.7"},
    {"WeightColorHist:", "0.6"},  {"WeightHOG:", "0.5"},          {"WeightColCov:", "0.4"},
    {"WeightDominantCol:", "0.3"}, {"Weight2DDist:", "0.2"},      {"Weight2DShapeRatio:", "0.1"},
    {"Weight2DArea:", "0.25"},    {"Weight2DDirect:", "0.75"},    {"dist3DThrld:", "1500"},
    {"nbHistBins:", "16"},        {"f2fThrld:", "0.6"},           {"timeWd:", "10"},
    {"useMask:", "1"},            {"min3DWidth:", "100"},         {"max3DWidth:", "1500"},
    {"min3DHeight:", "200"},      {"max3DHeight:", "2500"},       {"min3DDepth:", "50"},
    {"max3DDepth:", "1200"},      {"min2DArea:", "300"},          {"colCovThrld:", "0.05"},
    {"pyramidLevel:", "2"},       {"displayDebug:", "1"},
};

// A parameter file of the good pairs, one a line, with some values replaced
// (by label) and an optional tail.
std::string parameterText(const std::map<std::string, std::string>& replaced = {}, const std::string& tail = "")
{
    // Labels are looked up with their colon, so a key that matches no entry of goodPairs changes
    // nothing and raises no error. With {"Weight2DArea:", "0"} the tenth line becomes
    // "Weight2DArea: 0" and the other 25 stay as they are.
    std::string text;
    for (const auto& pair : goodPairs) {
        const auto it = replaced.find(pair.first);
        text += pair.first + " " + (it == replaced.end() ? pair.second : it->second) + "\n";
    }
    return text + tail;
}

// Reads and then forces, the full sequence whose vector most tests here compare. The check is an
// EXPECT because googletest's ASSERT macros return without a value and so cannot be used in a
// function that returns one. The temporary file is already removed when the caller gets the
// result.
Parameters readParameters(const std::string& content)
{
    TempFile file("params.txt", content);
    Parameters p;
    EXPECT_TRUE(p.setVals(file.path()));
    p.forceSomeSpecificFeatureWeights();
    return p;
}

} // namespace

// The eleven weights in the table all differ, so two weights stored in each other's members would
// be noticed.
TEST(Parameters, ReadsEveryPairIntoItsMember)
{
    ::testing::internal::CaptureStdout();
    TempFile file("all.txt", parameterText());
    Parameters p;
    p.setVals(file.path());
    // The comparison covers the whole output, so a good file may print its name and nothing else.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), " file name: " + file.path() + "\n");

    EXPECT_DOUBLE_EQ(p.Weight3DDist, 0.9);
    EXPECT_DOUBLE_EQ(p.WeightCOIA, 0.8);
    EXPECT_DOUBLE_EQ(p.Weight3DArea, 0.7);
    EXPECT_DOUBLE_EQ(p.WeightColorHist, 0.6);
    EXPECT_DOUBLE_EQ(p.WeightHOG, 0.5);
    EXPECT_DOUBLE_EQ(p.WeightColCov, 0.4);
    EXPECT_DOUBLE_EQ(p.WeightDominantCol, 0.3);
    EXPECT_DOUBLE_EQ(p.Weight2DDist, 0.2);
    EXPECT_DOUBLE_EQ(p.Weight2DShapeRatio, 0.1);
    EXPECT_DOUBLE_EQ(p.Weight2DArea, 0.25);
    EXPECT_DOUBLE_EQ(p.Weight2DDirect, 0.75);
    EXPECT_DOUBLE_EQ(p.dist3DThrld, 1500);
    EXPECT_EQ(p.nbHistBins, 16);
    EXPECT_DOUBLE_EQ(p.f2fThrld, 0.6);
    EXPECT_DOUBLE_EQ(p.timeWd, 10);
    EXPECT_TRUE(p.useMask);
    EXPECT_DOUBLE_EQ(p.min3DWidth, 100);
    EXPECT_DOUBLE_EQ(p.max3DWidth, 1500);
    EXPECT_DOUBLE_EQ(p.min3DHeight, 200);
    EXPECT_DOUBLE_EQ(p.max3DHeight, 2500);
    EXPECT_DOUBLE_EQ(p.min3DDepth, 50);
    EXPECT_DOUBLE_EQ(p.max3DDepth, 1200);
    EXPECT_DOUBLE_EQ(p.min2DArea, 300);
    EXPECT_DOUBLE_EQ(p.colCovThrld, 0.05);
    EXPECT_EQ(p.pyramidLevel, 2);
    EXPECT_TRUE(p.displayDebug);
    // Before forcing, the vector is the weights as read.
    EXPECT_EQ(p.vtFtWeights, (std::vector<double>{0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1, 0.25, 0.75, 0}));
}

TEST(Parameters, GoodFilesAndTheirForcedWeightVector)
{
    // Only the eleven weights are replaced here. With every one of them at 1, a 0 in the resulting
    // vector can only come from forcing or from the twelfth entry, which has no label in the file.
    const std::string allOnes = parameterText({{"Weight3DDist:", "1.0"},     {"WeightCOIA:", "1.0"},
                                               {"Weight3DArea:", "1.0"},     {"WeightColorHist:", "1.0"},
                                               {"WeightHOG:", "1.0"},        {"WeightColCov:", "1.0"},
                                               {"WeightDominantCol:", "1.0"}, {"Weight2DDist:", "1.0"},
                                               {"Weight2DShapeRatio:", "1.0"}, {"Weight2DArea:", "1.0"},
                                               {"Weight2DDirect:", "1.0"}});
    // The expected vector is the one after forcing, not the weights as they stand in the file.
    struct Case
    {
        const char* what;
        std::string content;
        std::vector<double> weights;
    };
    // The table's weights after forcing: entry 4 (WeightHOG) goes from 0.5 to 0 and entry 10
    // (Weight2DDirect) from 0.75 to 0. Entry 9 keeps its 0.25, since only an area weight of 0 is
    // raised to 0.01.
    const std::vector<double> usual = {0.9, 0.8, 0.7, 0.6, 0, 0.4, 0.3, 0.2, 0.1, 0.25, 0, 0};
    // Several cases sit exactly on an accepted limit: threshold 1, 256 bins, time windows 0 and
    // 1000. They pair with the refused values just outside in the bad file test, such as 257 bins.
    const Case cases[] = {
        {"all weights 1", allOnes, {1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0}},
        {"2-D area weight 0 becomes 0.01", parameterText({{"Weight2DArea:", "0"}}),
         {0.9, 0.8, 0.7, 0.6, 0, 0.4, 0.3, 0.2, 0.1, 0.01, 0, 0}},
        {"2-D area weight 0.5 stays", parameterText({{"Weight2DArea:", "0.5"}}),
         {0.9, 0.8, 0.7, 0.6, 0, 0.4, 0.3, 0.2, 0.1, 0.5, 0, 0}},
        {"threshold 1 is accepted", parameterText({{"f2fThrld:", "1"}}), usual},
        {"256 bins and an empty time window are accepted", parameterText({{"nbHistBins:", "256"}, {"timeWd:", "0"}}),
         usual},
        {"the longest time window is accepted", parameterText({{"timeWd:", "1000"}}), usual},
        {"lines after the last pair are ignored", parameterText({}, "displayDebug: 7\nanything at all\n"), usual},
        {"all pairs on one line, tabs, no final line break",
         [] {
             // Puts a tab inside each pair and a blank between pairs, which shows that any white
             // space separates words.
             std::string t;
             for (const auto& p : goodPairs)
                 t += p.first + "\t" + p.second + " ";
             // Drops the final blank, so the file ends directly after the last value and the
             // reader meets the end of the file while still reading it.
             return t.substr(0, t.size() - 1);
         }(),
         usual},
        {"negative weights and minima above maxima are not checked",
         parameterText({{"Weight3DDist:", "-2"}, {"min3DWidth:", "5000"}}),
         {-2, 0.8, 0.7, 0.6, 0, 0.4, 0.3, 0.2, 0.1, 0.25, 0, 0}},
    };
    for (const Case& c : cases) {
        // Adds the case's description to every failure message in the loop body, as the failing
        // line alone would not tell which case it was.
        SCOPED_TRACE(c.what);
        ::testing::internal::CaptureStdout();
        const Parameters p = readParameters(c.content);
        ::testing::internal::GetCapturedStdout();
        // This has to stop the test on failure, because the loop below indexes twelve entries and
        // would read past the end of a shorter vector.
        ASSERT_EQ(p.vtFtWeights.size(), 12u);
        // Compares entry by entry so that the tiny rounding differences EXPECT_DOUBLE_EQ allows
        // are accepted and a failure names its index.
        for (std::size_t i = 0; i < 12; ++i)
            EXPECT_DOUBLE_EQ(p.vtFtWeights[i], c.weights[i]) << "entry " << i;
    }
}

// Forcing rewrites vtFtWeights only, so the members and the vector disagree afterwards on purpose.
TEST(Parameters, ForcingLeavesTheWeightMembersAsRead)
{
    ::testing::internal::CaptureStdout();
    // An area weight of 0 is the input for which the vector gets 0.01, so a member still at 0.0
    // proves that the change was not written back.
    const Parameters p = readParameters(parameterText({{"Weight2DArea:", "0"}}));
    ::testing::internal::GetCapturedStdout();
    EXPECT_DOUBLE_EQ(p.WeightHOG, 0.5);
    EXPECT_DOUBLE_EQ(p.Weight2DArea, 0.0);
    EXPECT_DOUBLE_EQ(p.Weight2DDirect, 0.75);
}

// The vector has to be rebuilt, not extended: appending the second file's weights would leave 24
// entries and fail the last comparison.
TEST(Parameters, ASecondFileReplacesEveryMemberAndTheWholeVector)
{
    ::testing::internal::CaptureStdout();
    // This first read is forced, so entries 4 and 10 are 0 before the second file is read. Finding
    // 0.5 and 0.75 there later shows that nothing of the forced state survives.
    Parameters p = readParameters(parameterText());
    TempFile second("second.txt", parameterText({{"Weight3DDist:", "0.05"},
                                                  {"nbHistBins:", "8"},
                                                  {"useMask:", "0"},
                                                  {"pyramidLevel:", "0"},
                                                  {"displayDebug:", "0"}}));
    p.setVals(second.path());
    ::testing::internal::GetCapturedStdout();
    EXPECT_DOUBLE_EQ(p.Weight3DDist, 0.05);
    EXPECT_EQ(p.nbHistBins, 8);
    EXPECT_FALSE(p.useMask);
    EXPECT_EQ(p.pyramidLevel, 0);
    EXPECT_FALSE(p.displayDebug);
    // Not forced again: the new vector is the file's weights.
    EXPECT_EQ(p.vtFtWeights, (std::vector<double>{0.05, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1, 0.25, 0.75, 0}));
}

// A new object has an empty vector, so forcing must neither write to fixed positions in it nor
// make it grow.
TEST(Parameters, ForcingBeforeAnyFileChangesNothing)
{
    Parameters p;
    p.forceSomeSpecificFeatureWeights();
    EXPECT_TRUE(p.vtFtWeights.empty());
}

// Values are printed with two decimals, so 0.256 appears as 0.26. Each entry ends with a blank and
// a tab, and the line break comes once after the last.
TEST(Parameters, DisplayFeatureWeightsPrintsEveryEntry)
{
    Parameters p;
    p.vtFtWeights = {1.0, 0.256};
    ::testing::internal::CaptureStdout();
    p.displayFeatureWeights();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), " feature weight value  \n  0: = 1.00 \t 1: = 0.26 \t\n");
}

// A good file with one stretch of text replaced.
static std::string edited(const std::string& from, const std::string& to)
{
    // The text to replace must occur in the good file exactly as parameterText lays it out, with
    // one blank inside a pair and one line break after it. Otherwise find returns npos and replace
    // throws std::out_of_range, so a mistyped case fails instead of testing an unchanged file.
    std::string text = parameterText();
    return text.replace(text.find(from), from.size(), to);
}

TEST(Parameters, BadFilesAreRefusedWithTheirMessageAndChangeNothing)
{
    // The first argument is the word found where a label was due, the second the label expected.
    // For "timeWd" without its colon the message ends in "str size: 6", and at the end of the file
    // the word is empty and the size 0.
    auto labelError = [](const std::string& word, const std::string& label) {
        return "\nError reading parameter: " + word + " : " + label + "\nstr size: " + std::to_string(word.size());
    };
    // Everything but the last pair, for the cases where displayDebug or its value is absent.
    std::string upToPyramid;
    for (std::size_t i = 0; i + 1 < goodPairs.size(); ++i)
        upToPyramid += goodPairs[i].first + " " + goodPairs[i].second + "\n";
    const std::string thresholdError = " Error: f2fThrld must be in interval [0, 1] \n";
    const std::string binsError = " Error: nbHistBins must be in interval [0, 256] \n";
    const std::string debugError = " Error: displayDebug must be 0 or 1 \n";
    // The value is given as the message prints it, not as the file spells it: 1e12 in the file
    // comes back as 1e+12.
    auto windowError = [](const std::string& value) {
        return " Error: timeWd must be in interval [0, 1000], not " + value + " \n";
    };

    struct Case
    {
        const char* what;
        bool exists;
        std::string content;
        std::string message; // what follows the " file name: ..." line
    };
    // An unreadable value often shows up only at the next label. "heavy" for WeightCOIA leaves the
    // stream failed, so the next word is empty where Weight3DArea: was due. For the bin count, 8.5
    // is read as 8 and the remaining ".5" is taken for the label f2fThrld:. Values with a range
    // check of their own, such as the threshold "high", give that check's message instead.
    const Case cases[] = {
        {"missing file", false, "", labelError("", "Weight3DDist:")},
        {"empty file", true, "", labelError("", "Weight3DDist:")},
        {"label in another case", true, edited("WeightCOIA:", "weightCOIA:"), labelError("weightCOIA:", "WeightCOIA:")},
        {"label without colon", true, edited("timeWd:", "timeWd"), labelError("timeWd", "timeWd:")},
        {"pairs swapped", true, edited("min3DWidth: 100\nmax3DWidth: 1500", "max3DWidth: 1500\nmin3DWidth: 100"),
         labelError("max3DWidth:", "min3DWidth:")},
        {"value glued to its label", true, edited("pyramidLevel: 2", "pyramidLevel:2"),
         labelError("pyramidLevel:2", "pyramidLevel:")},
        {"word for a weight", true, parameterText({{"WeightCOIA:", "heavy"}}), labelError("", "Weight3DArea:")},
        {"fraction for the bin count", true, parameterText({{"nbHistBins:", "8.5"}}), labelError(".5", "f2fThrld:")},
        {"bool other than 0 or 1 for useMask", true, parameterText({{"useMask:", "2"}}),
         labelError("", "min3DWidth:")},
        {"last pair missing", true, upToPyramid, labelError("", "displayDebug:")},
        {"threshold 0", true, parameterText({{"f2fThrld:", "0"}}), thresholdError},
        {"threshold above 1", true, parameterText({{"f2fThrld:", "1.5"}}), thresholdError},
        {"threshold not a number", true, parameterText({{"f2fThrld:", "high"}}), thresholdError},
        {"257 bins", true, parameterText({{"nbHistBins:", "257"}}), binsError},
        {"negative bin count", true, parameterText({{"nbHistBins:", "-4"}}), binsError},
        // The window holds that many frames with their images.
        {"negative time window", true, parameterText({{"timeWd:", "-0.5"}}), windowError("-0.5")},
        {"time window of 10^12 frames", true, parameterText({{"timeWd:", "1e12"}}), windowError("1e+12")},
        {"debug switch 2", true, parameterText({{"displayDebug:", "2"}}), debugError},
        {"debug switch a word", true, parameterText({{"displayDebug:", "yes"}}), debugError},
        {"debug switch without value", true, upToPyramid + "displayDebug:\n", debugError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared outside the if so that the file lives until the end of the loop body, beyond
        // the call that reads it.
        std::unique_ptr<TempFile> file;
        std::string path = ::testing::TempDir() + "f2f_no_such_parameter_file.txt";
        if (c.exists) {
            file.reset(new TempFile("bad.txt", c.content));
            path = file->path();
        }
        // Starts from a filled object whose first weight is 0.05 where the bad files have 0.9, so
        // a weight taken over before the error was found would show. readParameters uses another
        // file name than "bad.txt"; with the same one it would overwrite and remove the file under
        // test.
        Parameters p = readParameters(parameterText({{"Weight3DDist:", "0.05"}}));
        const Parameters before = p;
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(p.setVals(path));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), " file name: " + path + "\n" + c.message);
        // Compares the forced vector, whose entries 4 and 10 are 0, so even rebuilding it from
        // unchanged weights would be noticed.
        EXPECT_EQ(p.vtFtWeights, before.vtFtWeights);
        EXPECT_DOUBLE_EQ(p.timeWd, before.timeWd);
        EXPECT_DOUBLE_EQ(p.f2fThrld, before.f2fThrld);
        EXPECT_EQ(p.nbHistBins, before.nbHistBins);
    }
}
