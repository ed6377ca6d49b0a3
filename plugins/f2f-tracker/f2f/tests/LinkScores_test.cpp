/*
 * Checks how a father object in one frame is scored against candidate sons and when a link
 * results. Twelve feature comparisons are weighted into a probability; the 2-D distance acts as a
 * gate and the threshold decides. An accepted pair is recorded in the father's vtLinkSons and as
 * one link shared by both nodes. Further tests cover features computed on demand, weights adapted
 * to neighbouring objects, and the co-inertia calculation. Mobiles come from the fixture, which
 * takes their nodes out of the graph afterwards.
 */
#include "f2f/CMobileObject.h"

#include "TrackerFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using f2fTest::colourImage;
using f2fTest::node;
using f2fTest::person;
using f2fTest::trackerParameters;

namespace {

using MobilePtr = std::shared_ptr<CMobileObject>;

// Builds a twelve-entry weight vector from (feature, weight) pairs; features not listed get 0.
// Indices must lie in 0 to 11 because the write is unchecked, and a repeated feature keeps its
// last weight.
std::vector<double> weights(std::initializer_list<std::pair<int, double>> set);

} // namespace

// Links hold their nodes and nodes their links: every node made here is cut
// out of the graph at the end of the test so that the graph is freed.
class LinkScores : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT as well, so the nodes are released even when a test stops early.
    void TearDown() override
    {
        for (const MobilePtr& m : m_made)
            m->lpo->releaseLPO();
    }

    // Create every mobile through this helper: it keeps the pointer that TearDown needs to release
    // the node. The weights in p matter already here, since they decide which appearance features
    // are computed at construction.
    MobilePtr mobile(int id, const cv::Rect& box, const Parameters& p, cv::Point3f centroid = {0, 0, 3000},
                     const std::shared_ptr<vyr::RGBImageInterface>& image = colourImage())
    {
        m_made.push_back(std::make_shared<CMobileObject>(node(id, person(box, centroid)), image, p));
        return m_made.back();
    }

private:
    std::vector<MobilePtr> m_made;
};

namespace {

std::vector<double> weights(std::initializer_list<std::pair<int, double>> set)
{
    std::vector<double> w(12, 0.0);
    for (const auto& s : set)
        w[std::size_t(s.first)] = s.second;
    return w;
}

} // namespace

TEST_F(LinkScores, EachFeatureComparison)
{
    const Parameters p = trackerParameters(std::vector<double>(12, 1.0));
    const auto image = colourImage();
    const auto father = mobile(1, {100, 100, 40, 80}, p, {0, 0, 3000}, image);
    const auto son = mobile(2, {110, 100, 40, 100}, p, {300, 400, 3000}, image);

    struct Case
    {
        int feature;
        float score, reliability, value;
    };
    // Diagonals run between corner pixels, hence 39 and 79 for a 40 by 80 box. They are 88.1 and
    // 106.4, with a mean of 97.25.
    const float diagonals = float(std::hypot(39.0, 79.0)) + float(std::hypot(39.0, 99.0));
    // For feature 7 the son's origin is 10 px to the right, and its extra 20 px of height lowers
    // the centre by 10, so the centres are 14.14 px apart and the score is 1 - 14.14 / 97.25 =
    // 0.855. Features 8 and 9 divide the smaller value by the larger, 0.8 in both cases.
    const Case cases[] = {
        {0, 0.5f, 1, 500},                                            // 3-D distance 500 of 1000
        {1, 0, 1, 0},          {2, 0, 1, 0},                          // fixed results
        {3, 1, 1, 0},                                                 // same colour everywhere
        {4, 0, 1, 0},          {5, 0, 1, 10},
        {6, 1, 1, 0},                                                 // same dominant colour
        {7, 1.0f - float(std::hypot(10.0, 10.0)) / (diagonals * 0.5f), 1, float(std::hypot(10.0, 10.0))},
        {8, 2.0f / 2.5f, 1, 0},                                       // shape ratios 2 and 2.5
        {9, 3200.0f / 4000.0f, 1, 0},                                 // areas
        {10, 0, 0, 0},         {11, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feature);
        type_feature_compare r;
        ASSERT_TRUE(father->computeLPOLink(c.feature, son, image, image, 1, r));
        EXPECT_NEAR(r.score, c.score, 1e-4);
        EXPECT_FLOAT_EQ(r.reliability, c.reliability);
        EXPECT_NEAR(r.value, c.value, 1e-3);
    }
    // Recognisable values show that an index outside 0 to 11 returns false without writing a
    // result.
    type_feature_compare untouched{0.25f, 0.5f, 0.75f};
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(father->computeLPOLink(12, son, image, image, 1, untouched));
    EXPECT_FALSE(father->computeLPOLink(-1, son, image, image, 1, untouched));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              " Error: index of feature is not correct or HOG is activated without OpenCV \n"
              " Error: index of feature is not correct or HOG is activated without OpenCV \n");
    EXPECT_FLOAT_EQ(untouched.score, 0.25f);
}

// Feature 7 has no weight here, yet it must still veto the link: a 2-D score that is not above 0
// means no link, whatever the weighted features say.
TEST_F(LinkScores, TwoDimensionalDistanceGatesTheLink)
{
    struct Case
    {
        const char* what;
        cv::Rect father, son;
        bool scored;
    };
    // In the second row the centres are 100 px apart against a mean diagonal of 88.1, so no
    // positive score is left. In the third the diagonal is hypot(0, 0) = 0, which gives no scale
    // to divide by, and even coinciding boxes stay unlinked.
    const Case cases[] = {
        {"same box", {100, 100, 40, 80}, {100, 100, 40, 80}, true},
        {"centres farther apart than the mean diagonal", {100, 100, 40, 80}, {200, 100, 40, 80}, false},
        {"one-pixel boxes have no diagonal", {100, 100, 1, 1}, {100, 100, 1, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 3-D distance alone would link every pair at the same position.
        const Parameters p = trackerParameters(weights({{0, 1}}), 0.5);
        const auto father = mobile(1, c.father, p);
        const auto son = mobile(2, c.son, p);
        const auto image = colourImage();
        EXPECT_EQ(father->computeF2F2DDistanceLink(son, 1).score > 0, c.scored);
        EXPECT_EQ(father->computeF2FLinksToASon(son, image, image, 1), c.scored);
        EXPECT_EQ(son->lpo->getFatherLinks().size(), c.scored ? 1u : 0u);
    }
}

// The probability is the weighted mean of the scores, and the threshold itself passes. Weights 1
// and 1 with scores 1 and 0 give 1 / 2 = 0.5, linked at 0.5; a further weight of 0.01 on a feature
// scoring 0 gives 1 / 2.01 = 0.4975, which falls short.
TEST_F(LinkScores, ProbabilityAgainstTheThreshold)
{
    struct Case
    {
        const char* what;
        std::vector<double> weights;
        double threshold;
        float probability;
        bool linked;
    };
    // Father and son at the same 3-D position with the same box: feature 0
    // and 7 score 1, features 1, 2, 4 and 5 score 0.
    const Case cases[] = {
        {"3-D distance and co-inertia", weights({{0, 1}, {1, 1}}), 0.4, 0.5f, true},
        {"exactly at the threshold", weights({{0, 1}, {1, 1}}), 0.5, 0.5f, true},
        {"just below the threshold", weights({{0, 1}, {1, 1}, {2, 0.01}}), 0.5, 1.0f / 2.01f, false},
        {"2-D distance alone", weights({{7, 1}}), 1.0, 1.0f, true},
        {"fixed-result features only", weights({{1, 1}, {2, 1}, {4, 1}, {5, 1}}), 0.1, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Parameters p = trackerParameters(c.weights, c.threshold);
        const auto father = mobile(1, {100, 100, 40, 80}, p);
        const auto son = mobile(2, {100, 100, 40, 80}, p);
        const auto image = colourImage();
        EXPECT_EQ(father->computeF2FLinksToASon(son, image, image, 1), c.linked);
        // Must be fatal, because the record is read by index below. A refused pair leaves no
        // record at all.
        ASSERT_EQ(father->vtLinkSons.size(), c.linked ? 1u : 0u);
        if (!c.linked)
            continue;
        const type_link_son& record = father->vtLinkSons[0];
        EXPECT_EQ(record.fatherId, 1u);
        EXPECT_EQ(record.sonId, 2u);
        EXPECT_FLOAT_EQ(record.probability, c.probability);
        ASSERT_EQ(record.vtFtCompare.size(), 12u);
        // A feature left out is the zero comparison; 7 is always compared.
        EXPECT_FLOAT_EQ(record.vtFtCompare[10].reliability, 0.0f);
        EXPECT_FLOAT_EQ(record.vtFtCompare[7].reliability, 1.0f);

        const auto fatherLinks = son->lpo->getFatherLinks();
        const auto sonLinks = father->lpo->getSonLinks();
        ASSERT_EQ(fatherLinks.size(), 1u);
        ASSERT_EQ(sonLinks.size(), 1u);
        // Both nodes hold the very same link object, not two equal ones. This mutual ownership is
        // why the fixture has to release the nodes.
        EXPECT_EQ(fatherLinks.front(), sonLinks.front());
        EXPECT_EQ(fatherLinks.front()->getFather(), father->lpo);
        EXPECT_EQ(fatherLinks.front()->getSon(), son->lpo);
        EXPECT_DOUBLE_EQ(fatherLinks.front()->getReliability(), double(c.probability));
        ASSERT_EQ(fatherLinks.front()->featureComparisons.size(), 12u);
        EXPECT_FLOAT_EQ(fatherLinks.front()->featureComparisons[0].score, record.vtFtCompare[0].score);
    }
}

// With all weights 0 there is no sum to divide by, so even a perfectly matching pair is refused
// with a message instead of getting a probability.
TEST_F(LinkScores, NoWeightsNoLink)
{
    const Parameters p = trackerParameters(std::vector<double>(12, 0.0), 0.1);
    const auto father = mobile(1, {100, 100, 40, 80}, p);
    const auto son = mobile(2, {100, 100, 40, 80}, p);
    const auto image = colourImage();
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(father->computeF2FLinksToASon(son, image, image, 1));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), " Error: Any descriptor is selected \n");
    EXPECT_TRUE(son->lpo->getFatherLinks().empty());
}

TEST_F(LinkScores, AFatherLinksEverySonThatPassesInSonOrder)
{
    const Parameters p = trackerParameters(weights({{7, 1}}), 0.3);
    const auto image = colourImage();
    const auto father = mobile(1, {100, 100, 40, 80}, p);
    // With a diagonal of 88.1 px, sons 2 and 4 lie 5 and 5.4 px away and score about 0.94, well
    // over 0.3. Son 3 is 300 px away and fails the distance gate.
    auto sons = std::make_shared<std::vector<MobilePtr>>(std::vector<MobilePtr>{
        mobile(2, {105, 100, 40, 80}, p), mobile(3, {400, 100, 40, 80}, p), mobile(4, {95, 102, 40, 80}, p)});
    father->computeF2FLinks(sons, image, image);
    ASSERT_EQ(father->vtLinkSons.size(), 2u);
    EXPECT_EQ(father->vtLinkSons[0].sonId, 2u);
    // Refused sons leave no gap, so a position in vtLinkSons is not a position in the list of
    // sons: entry 1 is the third son.
    EXPECT_EQ(father->vtLinkSons[1].sonId, 4u);
    EXPECT_EQ(father->lpo->getSonLinks().size(), 2u);
    EXPECT_TRUE((*sons)[1]->lpo->getFatherLinks().empty());
}

TEST_F(LinkScores, FatherFeaturesMissingAtBuildAreComputedWhenCompared)
{
    // The father was built with no appearance weights; the son with them.
    const auto image = colourImage();
    const auto father = mobile(1, {100, 100, 40, 80}, trackerParameters(weights({{7, 1}})), {0, 0, 3000}, image);
    const Parameters full = trackerParameters(weights({{3, 1}, {6, 1}, {8, 1}, {9, 1}}));
    const auto son = mobile(2, {100, 100, 40, 80}, full, {0, 0, 3000}, image);
    // Replacing the parameters computes nothing by itself; the comparisons below have to fill in
    // the father's features.
    father->params = full;
    EXPECT_FLOAT_EQ(father->computeF2FColorLink(son, image, image).score, 1.0f);
    EXPECT_NEAR(father->computeF2FDColor(son, image, image).score, 1.0f, 1e-4);
    EXPECT_FLOAT_EQ(father->computeF2FShapeRatio2DLink(son).score, 1.0f);
    EXPECT_FLOAT_EQ(father->computeF2FArea2DLink(son).score, 1.0f);
    // The features computed for the comparison are stored in the father, not just used and
    // dropped.
    EXPECT_FALSE(father->histogram.empty());
    EXPECT_FALSE(father->vtDColFeat.empty());
}

TEST_F(LinkScores, DiscriminativeWeightsAgainstNeighbours)
{
    // Features 3, 6, 8 and 9 against the other objects in 2-D range: a
    // neighbour of another colour compares 0 (log10 1000 = 3) on the colour
    // features and 0.5 (log10 2) on shape and area; a far object and the
    // father itself are left out; the sums are over the two other objects.
    Parameters p = trackerParameters(weights({{3, 1}, {6, 1}, {8, 1}, {9, 2}}));
    const auto father = mobile(1, {100, 100, 40, 80}, p, {0, 0, 3000}, colourImage(640, 480, {40, 80, 120}));
    // The neighbour is square, so its shape ratio is 1 against 2 and its area 1600 against 3200,
    // both comparing as 0.5. Its centre is about 22 px away, within range.
    const auto neighbour = mobile(2, {110, 100, 40, 40}, p, {0, 0, 3000}, colourImage(640, 480, {200, 10, 10}));
    const auto far = mobile(3, {500, 100, 40, 80}, p);
    const auto objects = std::make_shared<std::vector<MobilePtr>>(std::vector<MobilePtr>{father, neighbour, far});
    ASSERT_TRUE(father->setDiscWeights(objects, colourImage()));
    const std::vector<double>& d = father->vtDiscWeights;
    // The far object adds nothing to the sum but still counts in the divisor: (3 + 0) / 2 = 1.5.
    EXPECT_NEAR(d[3], 1.5, 1e-6);
    EXPECT_NEAR(d[6], 1.5, 1e-6);
    EXPECT_NEAR(d[8], std::log10(2.0) / 2, 1e-6);
    EXPECT_NEAR(d[9], std::log10(2.0) / 2, 1e-6);
    // Weight 7 is a third of the largest weight; the weights are normalised
    // by their sum with it.
    EXPECT_NEAR(d[7], 2.0 / 3, 1e-12);
    // The four weights add up to 5 and weight 7 adds 2 / 3, so the total is 5.667: feature 9 ends
    // at 0.353 and feature 3 at 0.176.
    EXPECT_NEAR(father->params.vtFtWeights[9], 2 / (5 + 2.0 / 3), 1e-12);
    EXPECT_NEAR(father->params.vtFtWeights[3], 1 / (5 + 2.0 / 3), 1e-12);

    // Without weights the dominant colour and the 2-D distance take fixed
    // values; a list of fewer than two objects changes nothing.
    const auto plain = mobile(4, {100, 100, 40, 80}, trackerParameters(weights({})));
    ASSERT_TRUE(plain->setDiscWeights(objects, colourImage()));
    EXPECT_EQ(plain->vtDiscWeights[6], 0.7);
    EXPECT_EQ(plain->vtDiscWeights[7], 0.3);
    // The all-zero weights must come back as they were, since their sum gives nothing to normalise
    // by.
    EXPECT_EQ(plain->params.vtFtWeights, weights({}));
    const auto alone = std::make_shared<std::vector<MobilePtr>>(std::vector<MobilePtr>{plain});
    // Copied before the call, so that a refused call can be shown to leave the earlier result in
    // place.
    const std::vector<double> before = plain->vtDiscWeights;
    EXPECT_FALSE(plain->setDiscWeights(alone, colourImage()));
    EXPECT_EQ(plain->vtDiscWeights, before);
}

// COIA_func takes two tables with their column weights, then the row weights both tables share,
// and returns two figures, checked as t1 and rv.
TEST(CoInertia, TablesAndWeights)
{
    struct Case
    {
        const char* what;
        cv::Mat A, a, B, b, r;
        float t1, rv;
    };
    const cv::Mat half = (cv::Mat_<double>(2, 1) << 0.5, 0.5);
    const cv::Mat ones = (cv::Mat_<double>(2, 1) << 1, 1);
    const cv::Mat same = (cv::Mat_<double>(2, 1) << 1, 1);
    const cv::Mat opposite = (cv::Mat_<double>(2, 1) << 1, -1);
    const cv::Mat identity = cv::Mat::eye(2, 2, CV_64F);
    // With row weights of 0.5, the first pair of columns has the product 0.5 + 0.5 = 1 and the
    // second 0.5 - 0.5 = 0. In the third row the tables differ only by a factor of 2, so rv stays
    // 1 while t1 grows to 4. That row also mixes float with double weights, and a row vector with
    // a column vector.
    const Case cases[] = {
        {"one column, the same table", same, cv::Mat(1, 1, CV_64F, 1.0), same, cv::Mat(1, 1, CV_64F, 1.0), half, 1, 1},
        {"uncorrelated columns", opposite, cv::Mat(1, 1, CV_64F, 1.0), same, cv::Mat(1, 1, CV_64F, 1.0), half, 0, 0},
        // Column weights of A enter through their square roots: 4 gives 2.
        {"weighted columns", identity, (cv::Mat_<float>(1, 2) << 4, 4), identity, ones, ones, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::pair<float, float> result = CMobileObject::COIA_func(c.A, c.a, c.B, c.b, c.r);
        EXPECT_NEAR(result.first, c.t1, 1e-5f);
        EXPECT_NEAR(result.second, c.rv, 1e-5f);
    }
    // Row weights for three rows of a two-row table.
    const cv::Mat one(1, 1, CV_64F, 1.0);
    // Mismatched sizes are reported as a pair of NaN. Callers must test with isnan, because NaN is
    // not equal even to itself.
    const std::pair<float, float> wrong = CMobileObject::COIA_func(same, one, same, one, cv::Mat::ones(3, 1, CV_64F));
    EXPECT_TRUE(std::isnan(wrong.first) && std::isnan(wrong.second));
}
