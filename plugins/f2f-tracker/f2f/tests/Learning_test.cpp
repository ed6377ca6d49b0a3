#include "f2f/CLearning.h"
#include "f2f/ParametrableF2Ftracking.h"
#include "f2f/ParametrableF2FtrackingParameter.h"
#include "f2f/StrongClassifier.h"

#include "ConsoleOutput.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using f2f::CLearning;
using f2fTest::readWholeFile;
using f2fTest::TempFile;
using vyrTest::ConsoleOutput;

namespace {

// A link from father `father` to son `son` whose listed features score 1
// with reliability 1 and every other feature 0.
type_link_son link(unsigned int father, unsigned int son, const std::vector<int>& voting)
{
    type_link_son l;
    l.fatherId = father;
    l.sonId = son;
    l.vtFtCompare.resize(12);
    for (int k : voting)
        l.vtFtCompare[k] = type_feature_compare{1.0f, 1.0f, 0.0f};
    return l;
}

class LearningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vyr::ParametrableF2FtrackingParameter::f2fThrld = 0.5;
        vyr::ParametrableF2Ftracking::frameIdAdaBoost = 0.0;
        learning.setFileNames(weights.path(), "", "");
    }
    void TearDown() override { vyr::ParametrableF2FtrackingParameter::f2fThrld = 0.0; }

    // Runs the learning quietly; returns what it printed.
    std::string learn()
    {
        return ConsoleOutput::of([&] { learning.apply(); }).out;
    }

    CLearning learning;
    TempFile weights{"FeatureWeight.txt", ""};
};

} // namespace

TEST(WeakClassifier, VotesForTheFirstSonOfAFather)
{
    HX_BQ::WeakClassifier c;
    EXPECT_EQ(c.analyze({3, 7}), -1); // empty
    c.insertFatherSon({3, 7});
    EXPECT_EQ(c.analyze({3, 7}), 1);
    EXPECT_EQ(c.analyze({3, 8}), -1);
    c.insertFatherSon({3, 9});
    EXPECT_EQ(c.analyze({3, 7}), 1);
    EXPECT_EQ(c.analyze({3, 9}), -1);
    c.removeAllFatherSon();
    EXPECT_EQ(c.analyze({3, 7}), -1);
}

TEST(StrongClassifier, WeightedVote)
{
    using Sample = CLearning::Sample;
    HX_BQ::WeakClassifier a, b;
    a.insertFatherSon({1, 2});
    b.insertFatherSon({5, 6});
    std::vector<float> weights{0.7f, 0.3f};
    std::vector<HX_BQ::Classifier<Sample>*> classifiers{&a, &b};
    HX_BQ::StrongClassifier<Sample> strong(weights, classifiers);
    EXPECT_EQ(strong.analyze({1, 2}), 1);  // 0.7 - 0.3
    EXPECT_EQ(strong.analyze({5, 6}), -1); // -0.7 + 0.3
    EXPECT_EQ(strong.analyze({9, 9}), -1);
    weights = {0.5f, 0.5f};
    EXPECT_EQ(strong.analyze({5, 6}), 1); // a tie counts as a link

    std::vector<HX_BQ::Classifier<Sample>*> none;
    EXPECT_EQ(HX_BQ::StrongClassifier<Sample>(weights, none).analyze({9, 9}), 1);
}

// Comparisons reach a classifier only for the five learned features, each
// its own; the others (also beyond the five) are not used.
TEST_F(LearningTest, LinksGoToTheClassifiersOfTheLearnedFeatures)
{
    EXPECT_EQ(CLearning::classifierOf(3), 0);
    EXPECT_EQ(CLearning::classifierOf(11), 4);
    EXPECT_EQ(CLearning::classifierOf(4), -1);
    EXPECT_EQ(CLearning::classifierOf(12), -1);

    learning.setTrainingDataBasedScore(4, 4, link(1, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    learning.setTrainingDataBasedScore(4, 5, link(3, 4, {0, 1, 2, 4, 7, 8, 10}));
    type_link_son weak = link(5, 6, {9});
    weak.vtFtCompare[9].reliability = 0.49f; // below the threshold 0.5
    weak.vtFtCompare[6] = type_feature_compare{0.5f, 1.0f, 0.0f}; // at the threshold
    learning.setTrainingDataBasedScore(1, 1, weak);

    EXPECT_EQ(learning.vtLabels, (std::vector<int>{1, -1, 1}));
    EXPECT_EQ(learning.vtSamples.size(), 3u);
    ASSERT_EQ(learning.vtWeakClassifiers.size(), 5u);
    const std::vector<std::map<unsigned int, unsigned int>> expected{
        {{1, 2}}, {{1, 2}}, {{1, 2}, {5, 6}}, {{1, 2}}, {{1, 2}}};
    for (std::size_t m = 0; m < 5; ++m)
        EXPECT_EQ(learning.vtWeakClassifiers[m].mapFatherSon, expected[m]) << "classifier " << m;

    learning.reset();
    EXPECT_TRUE(learning.vtSamples.empty());
    EXPECT_TRUE(learning.vtLabels.empty());
    for (const auto& c : learning.vtWeakClassifiers)
        EXPECT_TRUE(c.mapFatherSon.empty());
}

TEST_F(LearningTest, DiscriminationAmongTheSonsOfOneFather)
{
    std::vector<type_link_son> sons{link(1, 10, {}), link(1, 11, {}), link(1, 12, {})};
    auto set = [&](std::size_t s, int k, float product) { sons[s].vtFtCompare[k] = {product, 1.0f, 0.0f}; };
    set(0, 3, 0.3f);
    set(1, 3, 0.3f); // tie: both are maximal
    set(0, 5, 0.29f);
    set(0, 6, 0.8f);
    set(1, 6, 0.9f); // son 1 better on feature 6
    set(0, 4, 0.9f); // no classifier for feature 4

    EXPECT_TRUE(CLearning::isMaxScore(sons, 0, 3));
    EXPECT_TRUE(CLearning::isMaxScore(sons, 1, 3));
    EXPECT_FALSE(CLearning::isMaxScore(sons, 0, 6));

    learning.setTrainingDataBasedDiscrimination(7, 7, sons, 0);
    learning.setTrainingDataBasedDiscrimination(7, 8, sons, 1);
    EXPECT_EQ(learning.vtLabels, (std::vector<int>{1, -1}));
    // Feature 3: both sons at 0.3; feature 5: 0.29 fails; feature 6: son 1.
    EXPECT_EQ(learning.vtWeakClassifiers[0].mapFatherSon, (std::map<unsigned int, unsigned int>{{1, 10}}));
    EXPECT_TRUE(learning.vtWeakClassifiers[1].mapFatherSon.empty());
    EXPECT_EQ(learning.vtWeakClassifiers[2].mapFatherSon, (std::map<unsigned int, unsigned int>{{1, 11}}));
    ASSERT_EQ(learning.vtFtScores.size(), 5u);
    EXPECT_EQ(learning.vtFtScores[0], (std::vector<double>{0.3f, 0.3f}));
    EXPECT_TRUE(learning.vtFtScores[1].empty());
    EXPECT_EQ(learning.vtFtScores[2], (std::vector<double>{0.9f}));
}

// Eight links; feature 3 is wrong on samples 0 and 1, feature 5 on samples 0
// and 2, the other three features never vote (wrong on the four positives).
//
// By hand: round 0, errors 1/4, 1/4, 1/2 ...: feature 3 (first of the tie),
// alpha = ln(3)/2; weights become 1/4 on samples 0 and 1, 1/12 elsewhere.
// Round 1: errors 1/2, 1/3, 2/3: feature 5, alpha = ln(2)/2; weights
// 3/8, 3/16, 1/8, then 1/16. Round 2: errors 9/16, 1/2, 3/4: stop after
// three rounds. Normalised: ln 3 / ln 6 = 0.6131 and ln 2 / ln 6 = 0.3869.
// In float the error 1/2 of round 2 may come out a hair below 1/2: then a
// fourth round with an alpha of about 0 follows and changes nothing.
// The vote is wrong on samples 0 and 1: accuracy 6/8.
TEST_F(LearningTest, BoostingGivesTheWeightsOfAHandComputation)
{
    const std::vector<std::vector<int>> votes{{}, {5}, {3}, {3, 5}, {}, {}, {}, {}};
    for (unsigned int n = 0; n < votes.size(); ++n)
        learning.setTrainingDataBasedScore(1, n < 4 ? 1 : 2, link(n + 1, 100 + n, votes[n]));

    const std::string printed = learn();
    const double w3 = std::log(3.0) / std::log(6.0);
    const double w5 = std::log(2.0) / std::log(6.0);
    std::vector<double> expected(12, 0.0);
    expected[3] = w3;
    expected[5] = w5;
    ASSERT_EQ(learning.learntWeights().size(), 12u);
    for (std::size_t k = 0; k < 12; ++k)
        EXPECT_NEAR(learning.learntWeights()[k], expected[k], 1e-5) << "feature " << k;
    const unsigned int rounds = learning.iterationsRun();
    EXPECT_TRUE(rounds == 3u || rounds == 4u) << printed;
    EXPECT_FLOAT_EQ(learning.accuracy(), 0.75f);

    EXPECT_NE(printed.find(" Before normalization: Pure learnt weights \n 0.55  0.35  0.00  0.00  0.00 \n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find(" Learnt weights of ALL features (from 0 to 10) \n0 0 0 0.61 0 0.39 0.00 0 0 0.00 0 0.00 \n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find(" TP = 6 / 8 = 0.750000 \n"), std::string::npos);
    EXPECT_EQ(readWholeFile(weights.path()),
              "0.\t0.613147\n1.\t0.386853\n2.\t0\n3.\t0\n4.\t0\n TP = 6 / 8\n NbIter = " +
                  std::to_string(rounds) + " / 10000\n ------------- \n");
}

TEST_F(LearningTest, EdgeRoundsOfTheBoosting)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<int>> votes; // per sample; samples 0 and 1 are positive
        std::vector<double> weights;         // features 3, 5, 6, 9, 11
        unsigned int iterations;
    };
    const Case cases[] = {
        // Feature 6 is right on every sample: alpha and weight 10, then the
        // same round again until the limit.
        {"one classifier without error", {{6}, {6}, {}, {}}, {0, 0, 1, 0, 0}, CLearning::maxIterations},
        // Every classifier errs on half the weight: nothing learned.
        {"no classifier better than chance", {{3, 5, 6, 9, 11}, {}, {3, 5, 6, 9, 11}, {}}, {0, 0, 0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        learning.reset();
        for (unsigned int n = 0; n < c.votes.size(); ++n)
            learning.setTrainingDataBasedScore(1, n < 2 ? 1 : 2, link(n + 1, 100 + n, c.votes[n]));
        learn();
        for (std::size_t m = 0; m < 5; ++m)
            EXPECT_DOUBLE_EQ(learning.learntWeights()[CLearning::learnedFeatures[m]], c.weights[m]) << m;
        EXPECT_EQ(learning.iterationsRun(), c.iterations);
    }

    // Without samples nothing is learned and no file is written.
    learning.reset();
    TempFile untouched{"Untouched.txt", ""};
    learning.setFileNames(untouched.path(), "", "");
    EXPECT_EQ(learn(), " No labelled sample: nothing to learn \n");
    EXPECT_EQ(readWholeFile(untouched.path()), "");
}

TEST_F(LearningTest, ContextsAndResultRecords)
{
    // Blocks of context 2, the second one ending at the end of the file.
    TempFile context{"contexts.txt", "id: 1\nA\nFrameBegin: 1\nid: 2\nB\n7\nFrameBegin: 9\nC\nid: 2\nD\n"};
    std::vector<std::string> lines;
    EXPECT_TRUE(CLearning::readContextFromCBFile(2, context.path(), lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"id: 2", "B", "7", "id: 2", "D"}));

    const std::string missing = ::testing::TempDir() + "f2f_no_context";
    lines = {"kept"};
    bool ok = true;
    ConsoleOutput printed = ConsoleOutput::of([&] { ok = CLearning::readContextFromCBFile(2, missing, lines); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(lines, std::vector<std::string>{"kept"});
    EXPECT_EQ(printed.out, "\n ERROR: Unable to open file \n");

    // The record is written only when the third line gives a number that is
    // not 0.
    TempFile result{"result.txt", ""};
    const std::vector<double> weights{0, 0.126, 1};
    EXPECT_FALSE(CLearning::writeResult(result.path(), {"a", "b", "0"}, weights, 0.5));
    EXPECT_FALSE(CLearning::writeResult(result.path(), {"a", "b", "abc"}, weights, 0.5));
    EXPECT_FALSE(CLearning::writeResult(result.path(), {"a", "b"}, weights, 0.5));
    EXPECT_EQ(readWholeFile(result.path()), "");
    EXPECT_TRUE(CLearning::writeResult(result.path(), {"a", "b", "7"}, weights, 0.756));
    EXPECT_EQ(readWholeFile(result.path()), "===========================\na\nb\n7\nF2FParameters:\n0 0.13 1 \n"
                                            "LTTParameters:\n0.5\ngroundtruth_quality_score:\n0.76\n\n\n");

    // Contexts: the context file gives no frame range, so no frame has one.
    EXPECT_TRUE(learning.setVtFramesBeginEnd(context.path()));
    EXPECT_TRUE(learning.vtFramesBeginEnd.empty());
    int id = 0;
    printed = ConsoleOutput::of([&] { id = learning.getContextId(1); });
    EXPECT_EQ(id, -1);
    EXPECT_EQ(printed.out, " \n ERROR: FRAME ID > FRAME END OF LAST CONTEXT  \n ");
    printed = ConsoleOutput::of([&] { ok = learning.setVtFramesBeginEnd(missing); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(printed.out, "\n ERROR: Unable to open file " + missing + " \n");

    learning.vtFramesBeginEnd = {{1, 10}, {11, 15}};
    EXPECT_EQ(learning.getContextId(10), 0);
    EXPECT_EQ(learning.getContextId(10.5), 1);
    EXPECT_DOUBLE_EQ(learning.computeCurrentNbFramesLearning(12), 5);
    EXPECT_TRUE(learning.isLastLearningFrame(15));
    EXPECT_FALSE(learning.isLastLearningFrame(10));
}

// The driver refuses a learning period of 0 frames; otherwise it learns at
// the end of every period and reports the end of the training at the last
// frame of the last context.
TEST(LearningDriver, PeriodsAndTheEndOfTheTraining)
{
    using Driver = vyr::ParametrableF2Ftracking;
    using Step = Driver::LearningStep;
    Driver::frameIdAdaBoost = 0;
    Driver::learningPeriod = 0;
    Step step = Step::Counted;
    ConsoleOutput printed = ConsoleOutput::of([&] { step = Driver::doAdaboostLearning(); });
    EXPECT_EQ(step, Step::Refused);
    EXPECT_EQ(Driver::frameIdAdaBoost, 0);

    TempFile weights{"DriverWeights.txt", ""};
    Driver::learningAdaboost.setFileNames(weights.path(), "", "");
    Driver::learningAdaboost.vtFramesBeginEnd = {{1, 4}};
    Driver::learningPeriod = 2;
    std::vector<Step> steps;
    printed = ConsoleOutput::of([&] {
        for (int f = 0; f < 4; ++f) {
            Driver::learningAdaboost.setDataAndLabel({1, 2}, 1, 1);
            steps.push_back(Driver::doAdaboostLearning());
        }
    });
    EXPECT_EQ(steps, (std::vector<Step>{Step::Counted, Step::Learned, Step::Counted, Step::Finished}));
    EXPECT_NE(printed.out.find(" frameIdAdaBoost = 4.000000 \n  apply learning \n "), std::string::npos);
    EXPECT_NE(printed.out.find("\n FINISH TRAINING PHASE "), std::string::npos);
    // Reset after the first period: the second learning saw two samples.
    EXPECT_EQ(Driver::learningAdaboost.vtSamples.size(), 2u);

    Driver frameToFrame;
    ConsoleOutput::of([&] { frameToFrame.release(); });
    EXPECT_EQ(Driver::frameIdAdaBoost, 0);
    Driver::learningPeriod = 0;
    Driver::learningAdaboost.reset();
    Driver::learningAdaboost.vtFramesBeginEnd.clear();
}
