/*
 * Checks the static helpers of CommonLTT without running a tracker: histogram similarity, plane
 * geometry, means, node lookup and the reading of text files. The similarity is held against
 * OpenCV on random histograms, then against a table of small hand-worked cases; the other helpers
 * are held against values worked out by hand. The file readers get real files, written just before
 * the call and removed after it.
 */
#include "ltt/CommonLTT.h"

#include "ConsoleOutput.h"

#include "vyrDataLinkedPhysicalObject.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

using ltt::CommonLTT;

namespace {

// A colour histogram as the tracker builds it: three channel histograms of
// `bins` bins, each summing to 1.
std::vector<double> randomHistogram(std::mt19937& random, int bins)
{
    std::uniform_real_distribution<double> value(0, 1);
    std::vector<double> h(3 * bins);
    for (int c = 0; c < 3; ++c) {
        double sum = 0;
        for (int b = 0; b < bins; ++b)
            sum += h[c * bins + b] = value(random) < 0.3 ? 0 : value(random);
        // Dividing by the sum makes the channel total 1. When every draw gave 0, likely with a
        // single bin, the whole weight goes to bin 0, which keeps that total and avoids 0 / 0.
        for (int b = 0; b < bins; ++b)
            h[c * bins + b] = sum > 0 ? h[c * bins + b] / sum : (b == 0);
    }
    return h;
}

std::string temporaryFile(const std::string& name, const std::string& content)
{
    const std::string path = ::testing::TempDir() + "ltt_" + name;
    // The unnamed stream is destroyed at the end of this statement, so the content is flushed and
    // closed before a reader opens the path. Binary mode keeps each line break as written. An
    // existing file of that name is overwritten; the caller removes it.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

} // namespace

TEST(HistogramSimilarity, IsTheIntersectionOfOpenCVOverThree)
{
    // A fixed seed repeats the same histograms on each run, so a failing trial can be reproduced.
    std::mt19937 random(17);
    for (int bins : {1, 4, 16, 256}) {
        for (int trial = 0; trial < 20; ++trial) {
            SCOPED_TRACE(::testing::Message() << bins << " bins, trial " << trial);
            const std::vector<double> a = randomHistogram(random, bins);
            const std::vector<double> b = trial == 0 ? a : randomHistogram(random, bins);
            // compareHist works on 32-bit floats, so the doubles are narrowed here; the tolerance
            // of 1e-5 below absorbs that rounding.
            cv::Mat ha(a.size(), 1, CV_32F), hb(b.size(), 1, CV_32F);
            for (std::size_t i = 0; i < a.size(); ++i) {
                ha.at<float>(i) = float(a[i]);
                hb.at<float>(i) = float(b[i]);
            }
            const double intersection = cv::compareHist(ha, hb, cv::HISTCMP_INTERSECT);
            // Three channels summing to 1 intersect in at most 3, hence the division; rounding can
            // carry the sum just over it, hence the cap.
            EXPECT_NEAR(CommonLTT::simiBwTwoHst(a, b), std::min(1.0, intersection / 3), 1e-5);
            if (trial == 0) {
                EXPECT_NEAR(CommonLTT::simiBwTwoHst(a, b), 1.0f, 1e-5);
            }
        }
    }
    struct Case
    {
        const char* what;
        std::vector<double> h1, h2;
        float expected;
    };
    // These inputs need not sum to 1 per channel. The first row gives (0.5 + 0 + 1) / 3 = 0.5; the
    // capped row would give 6 / 3 = 2.
    const Case cases[] = {
        {"three bins", {1, 1, 1}, {0.5, 0, 1}, 0.5f},
        {"no common bin", {1, 0, 1, 0, 1, 0}, {0, 1, 0, 1, 0, 1}, 0.0f},
        {"above three is capped", {2, 2, 2}, {2, 2, 2}, 1.0f},
        {"empty first", {}, {1, 1, 1}, 0.0f},
        {"empty second", {1, 1, 1}, {}, 0.0f},
        {"shorter first reads only common entries", {1}, {1, 1, 1}, 1.0f / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(CommonLTT::simiBwTwoHst(c.h1, c.h2), c.expected);
    }
}

TEST(LongTermHelpers, AnglesDistancesAndMeans)
{
    // The step (3, 4) has length 5, so the cosine is 3 / 5 and, for the same step between two
    // points below, the sine is 4 / 5.
    EXPECT_NEAR(CommonLTT::calculateCos(0, 0, 3, 4), 0.6, 1e-7);
    EXPECT_NEAR(CommonLTT::calculateSin(cv::Point(1, 1), cv::Point(4, 5)), 0.8, 1e-7);
    // Coinciding points have no direction: the result is NaN, which a caller has to expect, since
    // comparisons such as < or > with it are false.
    EXPECT_TRUE(std::isnan(CommonLTT::calculateCos(cv::Point(2, 2), cv::Point(2, 2))));
    EXPECT_DOUBLE_EQ(CommonLTT::computeAngle(cv::Point(1, 1), cv::Point(1, -3)), -M_PI / 2);
    EXPECT_DOUBLE_EQ(CommonLTT::computeAngle(cv::Point(0, 0), cv::Point(-2, 0)), M_PI);
    EXPECT_FLOAT_EQ(CommonLTT::compute2DDistance(1, 1, 4, 5), 5.0f);
    EXPECT_TRUE(CommonLTT::isInRect(5, 5, 5, 5, 5, 5));
    EXPECT_FALSE(CommonLTT::isInRect(6, 5, 0, 0, 5, 5));
    // Later values weigh more: the plain mean is 2, while (1 + 2 + 2 * 3) / 4 = 2.25. A single
    // value comes back unchanged and an empty list gives 0.
    EXPECT_DOUBLE_EQ(CommonLTT::computeWeightedMean({1, 2, 3}, 2), 2.25);
    EXPECT_DOUBLE_EQ(CommonLTT::computeWeightedMean({4}, 3), 4.0);
    EXPECT_DOUBLE_EQ(CommonLTT::computeWeightedMean({}, 2), 0.0);
    EXPECT_EQ(CommonLTT::nbFramesDC, 350);
}

TEST(LongTermHelpers, FindsTheFirstNodeWithTheId)
{
    std::list<QSharedPointer<vyrDataLinkedPhysicalObject>> nodes;
    for (int id : {4, 7, 7}) {
        nodes.push_back(QSharedPointer<vyrDataLinkedPhysicalObject>(new vyrDataLinkedPhysicalObject));
        nodes.back()->id = id;
    }
    QSharedPointer<vyrDataLinkedPhysicalObject> found;
    EXPECT_FALSE(CommonLTT::findLPOSon(nodes, 5, found));
    EXPECT_TRUE(found.isNull());
    EXPECT_TRUE(CommonLTT::findLPOSon(nodes, 7, found));
    // Shared pointers compare by address, so this tells the first node with id 7 from its
    // duplicate.
    EXPECT_EQ(found, *std::next(nodes.begin()));
}

TEST(LongTermHelpers, EachLineIsReturnedOnce)
{
    struct Case
    {
        const char* what;
        std::string content;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"final line break", "a\nb c\n", {"a", "b c"}},
        {"no final line break", "a\nb c", {"a", "b c"}},
        {"empty lines are lines", "a\n\nb\n", {"a", "", "b"}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = temporaryFile("lines.txt", c.content);
        EXPECT_EQ(CommonLTT::initVtIdxFile(path), c.lines);
        std::remove(path.c_str());
    }
    // A missing file gives the same empty result as an empty one, so the caller can't tell them
    // apart by it.
    EXPECT_TRUE(CommonLTT::initVtIdxFile(::testing::TempDir() + "ltt_no_such_file").empty());
}

TEST(LongTermHelpers, ValuesOfANamedFile)
{
    const std::string path = temporaryFile("values.txt", "0.5 2 -3\n");
    std::vector<double> values;
    // Only the two values asked for are read; the third in the file is left out.
    EXPECT_TRUE(CommonLTT::readValuesInFile(path, 2, values));
    EXPECT_EQ(values, (std::vector<double>{0.5, 2}));
    std::remove(path.c_str());

    // A missing file is named and reported to the caller, whose values stay.
    const std::string missing = ::testing::TempDir() + "ltt_no_such_values";
    // Starts as true so that the false checked below can only come from the call.
    bool ok = true;
    const auto printed = vyrTest::ConsoleOutput::of([&] { ok = CommonLTT::readValuesInFile(missing, 2, values); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(values, (std::vector<double>{0.5, 2}));
    EXPECT_EQ(printed.out, "Unable to open file " + missing + " \n");
}
