// The room's scenario models of the sample configuration of the monitoring
// programs, recognised by the plug-in: which posture a person gets from the
// 3-D size and the image box the tracker hands over.
#include "event-recognition-test-support/EventRecognitionTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

const std::set<std::string> kPostures = {"Standing", "Sitting", "Lying"};

// The process with a copy of the sample configuration in `folder`, events
// of every level reported; null when it cannot be made.
std::unique_ptr<vyrAbstractProcessEventRecognition> sampleProcess(const std::string& folder)
{
    const std::string dir = folder + "/recognition";
    const std::string parameters = evr::copySampleConfiguration(dir, {{"XML3AlarmLevel", "\"NOTURGENT\""}});
    auto process = evr::createProcess();
    if (parameters.empty() || !process)
        return nullptr;
    process->setParameterFile(parameters);
    process->setCommonFilePath(dir + "/");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    process->init();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    return process;
}

// An object cut by the left, right or top edge of the 640 x 480 image may
// have its head out of view: its height and extents then say nothing of
// sitting or lying. A height above the seated one is standing wherever the
// box is, and the lower edge cuts no height (it is measured from the floor).
TEST(SampleRoomModels, PostureOnlyFromWhatTheImageShows)
{
    struct Case {
        std::string name;
        int x, y, w, h;              // image box
        float height, width, depth;  // millimetres
        std::string posture;         // the posture event, empty for none
    };
    const std::vector<Case> cases = {
        {"seated, seen whole", 300, 150, 80, 150, 1250, 500, 500, "Sitting"},
        {"seated height, cut by the left edge", 0, 150, 40, 150, 1250, 300, 500, ""},
        {"seated height, cut by the right edge", 600, 150, 40, 150, 1250, 300, 500, ""},
        {"seated height, a pixel short of the right edge", 599, 150, 40, 150, 1250, 300, 500, ""},
        {"seated height, head cut by the top edge", 300, 0, 80, 150, 1250, 500, 500, ""},
        {"seated, feet cut by the lower edge", 300, 330, 80, 150, 1250, 500, 500, "Sitting"},
        {"standing height, cut by the right edge", 600, 100, 40, 250, 1650, 300, 400, "Standing"},
        {"standing, seen whole", 300, 100, 60, 250, 1650, 500, 400, "Standing"},
        {"above the seated height, short of standing, seen whole", 300, 100, 60, 230, 1450, 500, 400, "Standing"},
        {"above the seated height, cut by the top edge", 300, 0, 60, 230, 1500, 500, 400, "Standing"},
        {"lying, seen whole", 200, 300, 250, 80, 400, 1800, 600, "Lying"},
        {"lying length, cut by the left edge", 0, 300, 120, 80, 400, 900, 600, ""},
    };

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto process = sampleProcess(folder.path().toStdString());
    ASSERT_NE(process, nullptr);

    // Every case is a person of its own, all in one frame.
    std::list<QSharedPointer<const vyrDataActor> > actors;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        actors.push_back(evr::actor(unsigned(k + 1), "PERSON", c.x, c.y, c.w, c.h, 1000.0f * float(k), 2000, 0,
                                    c.height, c.width, c.depth));
    }
    process->setActors(actors);
    process->setSynchronizer(evr::stamp(1, 10, 0, 0, 0));
    testing::internal::CaptureStdout();
    process->performEventRecognition();
    testing::internal::GetCapturedStdout();

    std::map<int, std::set<std::string> > postures;
    for (const auto& e : process->getCurrentFrameEvents())
        if (kPostures.count(e->getKIVName()))
            postures[e->getInvolvedActorId()].insert(e->getKIVName());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const std::set<std::string> expected =
            cases[k].posture.empty() ? std::set<std::string>() : std::set<std::string>{cases[k].posture};
        EXPECT_EQ(postures[int(k + 1)], expected) << cases[k].name;
    }
}

// A person stands, sits for 3 s and stands up again, seen whole at 10
// frames a second: the standing before and the standing after are two
// events, neither of them over the sitting.
TEST(SampleRoomModels, AShortSitBreaksTheStanding)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto process = sampleProcess(folder.path().toStdString());
    ASSERT_NE(process, nullptr);
    const auto standing = evr::actor(1, "PERSON", 300, 100, 60, 250, 1000, 2000, 0, 1650, 500, 400);
    const auto sitting = evr::actor(1, "PERSON", 300, 180, 80, 170, 1000, 2000, 0, 1250, 500, 600);
    std::map<unsigned, std::pair<std::string, std::pair<int, int> > > events; // by identifier
    for (int frame = 0; frame < 70; ++frame) {
        const bool seated = frame >= 20 && frame < 50;
        process->setActors({seated ? sitting : standing});
        process->setSynchronizer(evr::stamp(unsigned(frame), 10, 0, frame / 10, (frame % 10) * 100));
        testing::internal::CaptureStdout();
        process->performEventRecognition();
        testing::internal::GetCapturedStdout();
        for (const auto& e : process->getCurrentFrameEvents())
            if (kPostures.count(e->getKIVName())) {
                auto& seen = events[e->getKIVId()];
                if (seen.first.empty())
                    seen = {e->getKIVName(), {frame, frame}};
                seen.second.second = frame;
            }
    }
    // Each event with the first and last frame in which it was going on.
    std::vector<std::tuple<std::string, int, int> > recognised;
    for (const auto& e : events)
        recognised.emplace_back(e.second.first, e.second.second.first, e.second.second.second);
    const std::vector<std::tuple<std::string, int, int> > expected = {
        {"Standing", 0, 19}, {"Sitting", 20, 49}, {"Standing", 50, 69}};
    EXPECT_EQ(recognised, expected);
}

} // namespace
