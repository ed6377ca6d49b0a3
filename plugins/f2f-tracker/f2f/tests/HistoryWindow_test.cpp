#include "f2f/CMobileObject.h"
#include "f2f/CMultiVectorsObjects.h"
#include "f2f/ParametrableF2Ftracking.h"

#include "LogCapture.h"
#include "TrackerFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>

using f2fTest::colourImage;
using f2fTest::person;
using f2fTest::trackerParameters;

namespace {

using Node = QSharedPointer<vyrDataLinkedPhysicalObject>;
using Link = std::pair<int, int>; // frame of the father, frame of the son

// Runs a tracker over frames holding the given number of people each (all at
// the same place, so that every pair within reach links on the 2-D distance)
// and collects, frame by frame, the links of the new nodes to their fathers.
struct LinkRun
{
    std::set<Link> links;
    int linkCount = 0;
    int emptySonLines = 0;
};

LinkRun runFrames(double timeWd, const std::vector<int>& peoplePerFrame,
              const std::map<int, int>& continuedInFrame = {})
{
    vyr::ParametrableF2Ftracking driver;
    ::testing::internal::CaptureStdout();
    driver.init();
    driver.setParameters(trackerParameters({0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, 0.5, timeWd));
    std::map<int, int> frameOfNode;
    LinkRun run;
    for (std::size_t f = 0; f < peoplePerFrame.size(); ++f) {
        std::list<std::shared_ptr<vyrDataPhysicalObject>> objects;
        for (int i = 0; i < peoplePerFrame[f]; ++i)
            objects.push_back(person({100 + 5 * i, 100, 40, 80}));
        std::list<Node> nodes;
        driver.apply(colourImage(), objects, nodes);
        for (const Node& n : nodes) {
            frameOfNode[n->id] = int(f);
            for (const auto& link : n->getFatherLinks()) {
                run.links.insert({frameOfNode.at(link->getFather()->id), int(f)});
                ++run.linkCount;
            }
        }
        // The long-term stage continued the first node of that frame.
        const auto continued = continuedInFrame.find(int(f));
        if (continued != continuedInFrame.end() && !nodes.empty())
            driver.history().continuedIds().m_vtLPOFatherIds.back().push_back(nodes.front()->id);
    }
    run.emptySonLines = f2fTest::occurrences(::testing::internal::GetCapturedStdout(), " The list of sons is empty \n");
    return run;
}

} // namespace

TEST(HistoryWindow, LinksThePreviousFrameAndLooksBackByTheTimeWindow)
{
    struct Case
    {
        const char* what;
        double timeWd;
        std::vector<int> people;
        std::set<Link> links;
        int emptySonLines;
        int linkCount = -1; // -1: one link per pair of frames
    };
    const Case cases[] = {
        // Three stored frames when the fourth arrives.
        {"time window 0: previous frame only", 0, {1, 1, 1, 1}, {{0, 1}, {1, 2}, {2, 3}}, 0},
        {"time window 1.9 counts as 1: previous frame only", 1.9, {1, 1, 1, 1}, {{0, 1}, {1, 2}, {2, 3}}, 0},
        {"time window 2: one frame further back", 2, {1, 1, 1, 1}, {{0, 1}, {1, 2}, {0, 2}, {2, 3}, {1, 3}}, 0},
        {"time window 10: every stored frame", 10, {1, 1, 1, 1},
         {{0, 1}, {1, 2}, {0, 2}, {2, 3}, {1, 3}, {0, 3}}, 0},
        // Empty frames.
        {"first frame empty: nothing to link", 10, {0, 1, 1}, {{1, 2}}, 0},
        {"empty frame bridged by the look-back", 3, {1, 0, 1}, {{0, 2}}, 1},
        {"empty frame not bridged without look-back", 1, {1, 0, 1}, {}, 1},
        {"two empty frames bridged with gap 3", 3, {1, 0, 0, 1}, {{0, 3}}, 2},
        {"two empty frames beyond a window of 2", 2, {1, 0, 0, 1}, {}, 2},
        {"only empty frames", 3, {0, 0, 0}, {}, 2},
        {"two people each frame link all pairs", 0, {2, 2}, {{0, 1}}, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LinkRun run = runFrames(c.timeWd, c.people);
        EXPECT_EQ(run.links, c.links);
        EXPECT_EQ(run.emptySonLines, c.emptySonLines);
        EXPECT_EQ(run.linkCount, c.linkCount < 0 ? int(c.links.size()) : c.linkCount);
    }
}

TEST(HistoryWindow, ContinuedObjectsAreLeftOutOfTheLookBack)
{
    // Frame 1's node was continued: the son of frame 3 still links the
    // previous frame (2) and looks back to frame 0, not to frame 1.
    const LinkRun run = runFrames(10, {1, 1, 1, 1}, {{1, 1}});
    EXPECT_EQ(run.links, (std::set<Link>{{0, 1}, {1, 2}, {0, 2}, {2, 3}, {0, 3}}));
}

TEST(HistoryWindow, HoldsAtMostTheTruncatedWindowPlusFourFrames)
{
    struct Case
    {
        double timeWd;
        std::size_t most;
    };
    for (const Case& c : {Case{0, 4}, Case{1.9, 5}, Case{3, 7}}) {
        SCOPED_TRACE(c.timeWd);
        vyr::ParametrableF2Ftracking driver;
        ::testing::internal::CaptureStdout();
        driver.init();
        driver.setParameters(trackerParameters({0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, 0.5, c.timeWd));
        for (std::size_t f = 0; f < 12; ++f) {
            std::list<Node> nodes;
            driver.apply(colourImage(), {person({100, 100, 40, 80})}, nodes);
            const CMultiVectorsObjects& window = driver.history();
            ASSERT_EQ(window.frames().size(), std::min(f + 1, c.most)) << "frame " << f;
            EXPECT_EQ(window.imageCount(), window.frames().size());
            EXPECT_EQ(window.continuedIds().m_vtLPOFatherIds.size(), window.frames().size());
            // The node stored first lost its links to the dropped frame.
            const Node oldest = window.frames().front()->front()->lpo;
            if (f + 1 > c.most) {
                EXPECT_TRUE(oldest->getFatherLinks().empty()) << "frame " << f;
            }
        }
        ::testing::internal::GetCapturedStdout();
    }
}

TEST(HistoryWindow, FindsTheNewestFramesObjectsByIdentifier)
{
    vyr::ParametrableF2Ftracking driver;
    ::testing::internal::CaptureStdout();
    driver.init();
    driver.setParameters(trackerParameters());
    std::list<Node> first, second;
    driver.apply(colourImage(), {person({100, 100, 40, 80})}, first);
    driver.apply(colourImage(), {person({100, 100, 40, 80}), person({300, 100, 40, 80})}, second);
    ::testing::internal::GetCapturedStdout();

    // Another node object with the same identifier finds it too.
    Node copy(new vyrDataLinkedPhysicalObject);
    copy->id = second.back()->id;
    const auto found = driver.history().getMyObjAtT(copy);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->lpo, second.back());

    // A node of an older frame is not there: logged, and nothing returned.
    auto log = vyrTest::LogCapture::warnings();
    EXPECT_FALSE(driver.history().getMyObjAtT(first.front()));
    EXPECT_FALSE(driver.history().getMyObjAtT(Node()));
    const QString skipped("Node %1 is not in the newest frame of the history window; skipped");
    EXPECT_TRUE(log.contains(17, skipped.arg(first.front()->id)));
    EXPECT_TRUE(log.contains(17, skipped.arg(-1)));
}

TEST(HistoryWindow, FeatureReliabilityOfTheBestLinks)
{
    vyr::ParametrableF2Ftracking driver;
    ::testing::internal::CaptureStdout();
    driver.init();
    driver.setParameters(trackerParameters());
    const std::string file = ::testing::TempDir() + "f2f_reliability.csv";
    std::remove(file.c_str());
    std::list<Node> nodes;
    driver.apply(colourImage(), {person({100, 100, 40, 80}), person({105, 100, 40, 80})}, nodes);
    // One stored frame: an empty vector.
    EXPECT_TRUE(driver.history().analyseFeatures(file));

    // The next frame 10 px to the right: every pair links on the 2-D
    // distance; the best link of the first father is 10 px long, of the
    // second 5 px (diagonals of 88.1 px).
    driver.apply(colourImage(), {person({110, 100, 40, 80}), person({115, 100, 40, 80})}, nodes);
    EXPECT_TRUE(driver.history().analyseFeatures(file));
    ::testing::internal::GetCapturedStdout();

    const std::vector<std::vector<float>> values = driver.history().getMVtFeatureReli();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_TRUE(values[0].empty());
    ASSERT_EQ(values[1].size(), 13u);
    const double diagonal = std::hypot(39.0, 79.0);
    const float mean = float((1 - 10 / diagonal + 1 - 5 / diagonal) / 2);
    EXPECT_NEAR(values[1][0], mean, 1e-6f); // the link score
    EXPECT_NEAR(values[1][1 + 7], mean, 1e-6f);
    EXPECT_EQ(values[1][1 + 3], 0.0f); // not compared

    // One line per call: a running number, then the values.
    std::ifstream in(file);
    std::string first, second;
    ASSERT_TRUE(std::getline(in, first) && std::getline(in, second));
    EXPECT_EQ(first.find('\t'), std::string::npos);
    EXPECT_EQ(std::count(second.begin(), second.end(), '\t'), 13);
    std::remove(file.c_str());
}
