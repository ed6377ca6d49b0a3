#include "SceneLinkingHarness.h"
#include "../TrackerFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>

using f2fTest::SceneLinkingRun;

namespace {

// Appearance and geometry weights as the monitoring programs' parameter
// files set them (co-inertia, gradient and covariance off).
Parameters sceneParameters(double timeWd)
{
    Parameters p = f2fTest::trackerParameters({1, 0, 0, 1, 0, 0, 1, 1, 1, 1, 0, 0}, 0.6, timeWd);
    p.nbHistBins = 16;
    p.min3DHeight = 500;
    p.max3DDepth = 1500;
    p.min2DArea = 200;
    return p;
}

SceneLinkingRun runScene(const SceneLinkingRun::Options& options, double timeWd)
{
    SceneLinkingRun run;
    QString error;
    ::testing::internal::CaptureStdout();
    const bool ok = run.run(options, sceneParameters(timeWd), &error);
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok) << error.toStdString();
    // The graph, for a look when a check fails.
    const std::string path = ::testing::TempDir() + "f2f_scene_graph_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    std::ofstream out(path);
    run.dump(out);
    std::cout << "node/link graph: " << path << std::endl;
    return run;
}

// A stretch of the scene where two people walk towards each other and pass.
SceneLinkingRun::Options crossing(int firstFrame, int frames)
{
    SceneLinkingRun::Options o;
    o.scene = VYR_TESTDATA_DIR "/scenes/two-people-crossing.json";
    o.firstFrame = firstFrame;
    o.frames = frames;
    return o;
}

// The frame of the person's latest detection before `frame`, -1 for none.
int previousDetection(const SceneLinkingRun& run, int person, int frame)
{
    for (int f = frame - 1; f >= 0; --f)
        if (run.peopleOfFrame[std::size_t(f)].count(person))
            return f;
    return -1;
}

} // namespace

TEST(SceneLinking, PeopleStayLinkedAcrossNoiseAndMissedFrames)
{
    // The two people pass each other around the middle of the run.
    SceneLinkingRun::Options o = crossing(50, 40);
    o.emptyFrames = {25};
    o.missed = {{10, 1}, {11, 1}, {30, 2}};
    const double timeWd = 3;
    const SceneLinkingRun run = runScene(o, timeWd);

    ASSERT_EQ(run.nodesOfFrame.size(), 40u);
    EXPECT_TRUE(run.nodesOfFrame[25].empty());
    EXPECT_TRUE(run.peopleOfFrame[0].count(1) && run.peopleOfFrame[0].count(2)) << "both people are in view";

    int bridged = 0;
    for (const auto& entry : run.nodes) {
        const SceneLinkingRun::NodeInfo& n = entry.second;
        const int previous = previousDetection(run, n.person, n.frame);
        SCOPED_TRACE(::testing::Message() << "node " << entry.first << " frame " << n.frame << " person "
                                          << n.person << " previous " << previous);
        // Within the look-back the person's previous node is a father, and
        // the most reliable father is the same person.
        if (previous < 0 || n.frame - previous > int(timeWd))
            continue;
        ASSERT_FALSE(n.fathers.empty());
        auto best = n.fathers.front();
        bool hasPrevious = false;
        for (const auto& father : n.fathers) {
            const SceneLinkingRun::NodeInfo& f = run.nodes.at(father.first);
            hasPrevious |= f.person == n.person && f.frame == previous;
            if (father.second > best.second)
                best = father;
            EXPECT_GE(father.second, 0.6);
        }
        EXPECT_TRUE(hasPrevious);
        EXPECT_EQ(run.nodes.at(best.first).person, n.person);
        bridged += n.frame - previous > 1;
    }
    // The empty frame and the missed detections were bridged by the look-back.
    EXPECT_GE(bridged, 3);
}

TEST(SceneLinking, WithoutLookBackAMissedFrameBreaksTheChain)
{
    SceneLinkingRun::Options o = crossing(50, 8);
    o.emptyFrames = {4};
    const SceneLinkingRun run = runScene(o, 1);
    for (int id : run.nodesOfFrame[5])
        EXPECT_TRUE(run.nodes.at(id).fathers.empty());
    for (int id : run.nodesOfFrame[6])
        EXPECT_FALSE(run.nodes.at(id).fathers.empty());
}
