// The room's scenario models of the sample configuration of the monitoring
// programs, recognised by the plug-in: which posture a person gets from the
// 3-D size and the image box the tracker hands over.
#include "EventRecognitionTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const std::set<std::string> kPostures = {"Standing", "Sitting", "Lying"};

// An object cut by the left, right or top edge of the 640 x 480 image may
// have its head out of view: its height and extents then say nothing of
// sitting or lying. A standing height is standing wherever the box is, and
// the lower edge cuts no height (it is measured from the floor).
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
        {"lying, seen whole", 200, 300, 250, 80, 400, 1800, 600, "Lying"},
        {"lying length, cut by the left edge", 0, 300, 120, 80, 400, 900, 600, ""},
    };

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string dir = folder.path().toStdString() + "/recognition";
    // Events of every level are reported.
    const std::string parameters = evr::copySampleConfiguration(dir, {{"XML3AlarmLevel", "\"NOTURGENT\""}});
    ASSERT_NE(parameters, "");
    auto process = evr::createProcess();
    ASSERT_NE(process, nullptr);
    process->setParameterFile(parameters);
    process->setCommonFilePath(dir + "/");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    process->init();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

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

} // namespace
