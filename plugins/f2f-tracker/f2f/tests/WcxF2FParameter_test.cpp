/*
 * Tests a holder of tracking weights that consists of static members, so its state is shared by
 * the whole process and has to be reset around each test. Weights come either from a file in a
 * configuration folder, from another class's static weights, or from a vector handed in by a
 * controller. The flags controlSignal and controlKLT choose how init and update treat them. Change
 * detection compares the handed-in vector with the one last taken over.
 */
#include "f2f/WcxF2FParameter.h"

#include "f2f/ParametrableF2FtrackingParameter.h"
#include "ConsoleOutput.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

using f2f::WcxF2FParameter;

namespace {

// Every test starts from the values the holder has when the library is loaded.
class WcxF2FParameterTest : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    // wColorHist belongs to another class and is not covered by reset(). Putting it back here
    // keeps a test that ended early from passing its value on to the next.
    void TearDown() override
    {
        reset();
        vyr::ParametrableF2FtrackingParameter::wColorHist = 0.0;
    }
    // Also called between the blocks of one test, where each mode has to start without the vectors
    // the previous one left.
    static void reset()
    {
        WcxF2FParameter::controlSignal = false;
        WcxF2FParameter::controlKLT = false;
        WcxF2FParameter::vtFeatureWeights.clear();
        WcxF2FParameter::vtKLTParas.clear();
        WcxF2FParameter::vtControlledParameters.clear();
        WcxF2FParameter::vtOldControlledParameters.clear();
        WcxF2FParameter::nbDC = 0;
    }
};

// A configuration folder with a "learning" folder holding paraF2F.txt.
class ConfigurationFolder
{
public:
    // The process id in the folder name keeps test programs running at the same time apart. mkdir
    // creates one level only, so the outer folder must come first.
    explicit ConfigurationFolder(const std::string& content)
        : m_folder(::testing::TempDir() + "f2f_config_" + std::to_string(::getpid()))
    {
        ::mkdir(m_folder.c_str(), 0700);
        ::mkdir((m_folder + "/learning").c_str(), 0700);
        // The unnamed stream is destroyed at the end of this statement, which writes out and
        // closes the file before a test reads it.
        std::ofstream(m_folder + "/learning/paraF2F.txt") << content;
        WcxF2FParameter::setConfigurationFolder(m_folder);
    }
    // Removes from the inside out, because rmdir refuses a folder that is not empty. The
    // configured folder is not set back, so a later test has to set its own before reading.
    ~ConfigurationFolder()
    {
        std::remove((m_folder + "/learning/paraF2F.txt").c_str());
        ::rmdir((m_folder + "/learning").c_str());
        ::rmdir(m_folder.c_str());
    }
    std::string file() const { return m_folder + "/learning/paraF2F.txt"; }

private:
    std::string m_folder;
};

} // namespace

TEST_F(WcxF2FParameterTest, ReadsTwelveWeightsFromTheConfigurationFolder)
{
    struct Case
    {
        const char* what;
        const char* content;
        std::vector<double> weights;
    };
    const Case cases[] = {
        {"twelve numbers on lines and blanks", "1 2 3\n4 5 6\n7 8 9 10 11 12\n", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"thirteen numbers give the first twelve", "0.5 0 0 0 0 0 0 0 0 0 0 -1.25 99",
         {0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigurationFolder folder(c.content);
        EXPECT_EQ(WcxF2FParameter::parameterFilePath(), folder.file());
        // Starts empty, so the reader has to bring the vector to twelve entries itself.
        std::vector<double> weights;
        EXPECT_TRUE(WcxF2FParameter::setWeightFtParaFromFile(weights));
        EXPECT_EQ(weights, c.weights);
    }
}

// A missing or short file is named by its real path and reported to the
// caller; the caller's weights stay as they were and the process goes on.
TEST_F(WcxF2FParameterTest, MissingOrShortFileIsReportedToTheCaller)
{
    // Twelve sevens occur in none of the files, so even a partly copied result would differ.
    const std::vector<double> before(12, 7.0);
    const std::string missing = ::testing::TempDir() + "f2f_no_such_configuration";
    struct Case
    {
        const char* what;
        const char* content; // nullptr: no file at all
        std::string message;
    };
    // Reading stops at the first word that is no number. In the second case only ten numbers come
    // before "eleven", and the 12 after it does not count.
    const Case cases[] = {
        {"eleven numbers", "1 2 3 4 5 6 7 8 9 10 11", "is not enough \n"},
        {"a word among the numbers", "1 2 3 4 5 6 7 8 9 10 eleven 12", "is not enough \n"},
        {"no file", nullptr, "Unable to open file " + missing + "/learning/paraF2F.txt \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ConfigurationFolder> folder;
        if (c.content)
            folder.reset(new ConfigurationFolder(c.content));
        else
            WcxF2FParameter::setConfigurationFolder(missing);
        std::vector<double> weights = before;
        // Starts as true so that the expected false can only come from the call.
        bool ok = true;
        // Captures by reference, as the result and the weights are needed after the console output
        // has been collected.
        const auto printed = vyrTest::ConsoleOutput::of([&] { ok = WcxF2FParameter::setWeightFtParaFromFile(weights); });
        EXPECT_FALSE(ok);
        EXPECT_EQ(weights, before);
        EXPECT_NE(printed.out.find(c.message), std::string::npos) << printed.out;
        if (folder) {
            // Where a file exists, the whole output is compared, so the path in the message must
            // be the one actually opened.
            EXPECT_EQ(printed.out, "Error: The number of parameters in file " + folder->file() + " is not enough \n");
        }
    }
}

// Goes through init's modes one after the other on the same static state.
TEST_F(WcxF2FParameterTest, InitInEachMode)
{
    const std::vector<double> zeros(12, 0.0);
    {
        SCOPED_TRACE("not controlled: the static weights");
        vyr::ParametrableF2FtrackingParameter::wColorHist = 0.75;
        // A marker value: init would have to overwrite it if it set the point tracker values in
        // this mode.
        WcxF2FParameter::vtKLTParas = {9};
        WcxF2FParameter::init();
        std::vector<double> expected = zeros;
        // Entry 3 is the colour histogram weight, the only static weight that is not 0 here.
        expected[3] = 0.75;
        EXPECT_EQ(WcxF2FParameter::vtFeatureWeights, expected);
        EXPECT_EQ(WcxF2FParameter::nbDC, 3);
        EXPECT_EQ(WcxF2FParameter::vtKLTParas, std::vector<double>{9}); // untouched: weight 11 is 0
        vyr::ParametrableF2FtrackingParameter::wColorHist = 0.0;
    }
    {
        SCOPED_TRACE("controlled weights, nothing handed in yet");
        reset();
        WcxF2FParameter::controlSignal = true;
        ::testing::internal::CaptureStdout();
        WcxF2FParameter::init();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "init f2f control and non-control parameters ");
        EXPECT_EQ(WcxF2FParameter::vtFeatureWeights, zeros);
        // With nothing handed in, init records its own defaults as the old values: twelve weights
        // followed by the colour count 3, thirteen entries in all. A controller's vector has the
        // same layout, so the two can be compared.
        std::vector<double> old = zeros;
        old.push_back(3);
        EXPECT_EQ(WcxF2FParameter::vtOldControlledParameters, old);
        EXPECT_EQ(WcxF2FParameter::nbDC, 3);
    }
    {
        SCOPED_TRACE("controlled point tracker: only the point tracks count");
        reset();
        WcxF2FParameter::controlSignal = true;
        WcxF2FParameter::controlKLT = true;
        ::testing::internal::CaptureStdout();
        WcxF2FParameter::init();
        ::testing::internal::GetCapturedStdout();
        std::vector<double> onlyTracks = zeros;
        // Entry 11 stands for the point tracks. In this mode it is the only weight that counts,
        // and the old values are the two point tracker values instead of the thirteen.
        onlyTracks[11] = 1;
        EXPECT_EQ(WcxF2FParameter::vtFeatureWeights, onlyTracks);
        EXPECT_EQ(WcxF2FParameter::vtKLTParas, (std::vector<double>{5, 1}));
        EXPECT_EQ(WcxF2FParameter::vtOldControlledParameters, (std::vector<double>{5, 1}));
    }
    {
        SCOPED_TRACE("controlled, values already handed in");
        reset();
        WcxF2FParameter::controlSignal = true;
        // Values already present are taken over as the old ones without the message. The weights
        // still become twelve zeros, so they are not drawn from this vector until update runs.
        WcxF2FParameter::vtControlledParameters = {1, 2};
        ::testing::internal::CaptureStdout();
        WcxF2FParameter::init();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(WcxF2FParameter::vtOldControlledParameters, (std::vector<double>{1, 2}));
        EXPECT_EQ(WcxF2FParameter::vtFeatureWeights, zeros);
    }
}

TEST_F(WcxF2FParameterTest, ChangeDetectionAndUpdate)
{
    // A changed weight always implies a changed vector, but not the other way round, hence two
    // expectations.
    struct Case
    {
        const char* what;
        std::vector<double> old, controlled;
        bool changed, weightsChanged;
    };
    // Twelve weights and, at index 12, the number of dominant colours.
    const std::vector<double> thirteen = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3};
    std::vector<double> otherColours = thirteen;
    otherColours[12] = 5;
    std::vector<double> otherWeight = thirteen;
    otherWeight[7] = 0.5;
    // An empty vector means that no values have arrived, which is no change. A longer vector is a
    // change even if its first twelve entries are equal, but not a change of weights.
    const Case cases[] = {
        {"nothing handed in", thirteen, {}, false, false},
        {"equal", thirteen, thirteen, false, false},
        {"longer with an equal common part", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, thirteen, true, false},
        {"only the colour count differs", thirteen, otherColours, true, false},
        {"a weight differs", thirteen, otherWeight, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WcxF2FParameter::vtOldControlledParameters = c.old;
        WcxF2FParameter::vtControlledParameters = c.controlled;
        ::testing::internal::CaptureStdout();
        // The order matters: isChanged takes the new values over as old when they differ, so a
        // weight check made after it would find both vectors equal.
        EXPECT_EQ(WcxF2FParameter::ftWeightIsChanged(), c.weightsChanged);
        EXPECT_EQ(WcxF2FParameter::vtOldControlledParameters, c.old); // not taken over
        EXPECT_EQ(WcxF2FParameter::isChanged(), c.changed);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed.find("F2F Desc weights are changed") != std::string::npos, c.weightsChanged);
        EXPECT_EQ(printed.find("control paras are changed") != std::string::npos, c.changed);
        if (c.changed) {
            EXPECT_EQ(WcxF2FParameter::vtOldControlledParameters, c.controlled);
        }
    }

    WcxF2FParameter::vtControlledParameters = otherWeight;
    // A count of 4 differs from init's 3 and from the 5 used above, so nbDC must have come from
    // this vector.
    WcxF2FParameter::vtControlledParameters[12] = 4;
    ::testing::internal::CaptureStdout();
    WcxF2FParameter::update();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), " WcxF2FParameter::vtControlledParameters.size() = 13 \n ");
    // The last entry is split off as nbDC and must not end up among the weights.
    EXPECT_EQ(WcxF2FParameter::vtFeatureWeights, std::vector<double>(otherWeight.begin(), otherWeight.end() - 1));
    EXPECT_EQ(WcxF2FParameter::nbDC, 4);

    // With this flag set, update reads the same vector as point tracker values and copies it
    // whole.
    WcxF2FParameter::controlKLT = true;
    WcxF2FParameter::vtControlledParameters = {7, 2};
    WcxF2FParameter::update();
    EXPECT_EQ(WcxF2FParameter::vtKLTParas, (std::vector<double>{7, 2}));
}

// The same rule as for the file parameters: entries 4 and 10 become 0 and an area weight of 0 at
// entry 9 becomes 0.01. Entry 11 keeps its 1.
TEST_F(WcxF2FParameterTest, ForcingMatchesTheTrackerParameters)
{
    WcxF2FParameter::vtFeatureWeights = {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1};
    WcxF2FParameter::forceSomeSpecificFeatureWeights();
    EXPECT_EQ(WcxF2FParameter::vtFeatureWeights, (std::vector<double>{1, 1, 1, 1, 0, 1, 1, 1, 1, 0.01, 0, 1}));
}
