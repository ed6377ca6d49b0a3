// The room's scenario models of the sample configuration of the monitoring
// programs, recognised by the plug-in: which posture a person gets from the
// 3-D size and the image box the tracker hands over, how long it must last,
// and the stand-ups.
#include "event-recognition-test-support/EventRecognitionTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTime>

#include <cmath>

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
    // A posture is reported once it has lasted 2 s: 2.1 s at 10 frames a second.
    for (int frame = 0; frame <= 20; ++frame) {
        process->setActors(actors);
        process->setSynchronizer(evr::stamp(unsigned(frame), 10, 0, frame / 10, (frame % 10) * 100));
        testing::internal::CaptureStdout();
        process->performEventRecognition();
        testing::internal::GetCapturedStdout();
    }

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

constexpr double kFps = 10;

// A stretch of a script: one person, seen whole, measured in one posture
// for a while.
struct Stretch {
    char posture; // 's' seated, 'u' upright, 'l' lying
    double seconds;
};

// One event as the recognition last reported it: its name, begin and end
// in seconds from the script's start.
struct Reported {
    std::string name;
    double begin = 0, end = 0;
};

double secondsOf(const CSynchronizer& stamp)
{
    const QTime t = stamp.getDateTime().time();
    return (t.hour() - 10) * 3600.0 + t.minute() * 60.0 + t.second() + t.msec() / 1000.0;
}

// The script through the sample models at 10 frames a second; the events
// of `name`, in the order they were first reported.
std::vector<Reported> run(const std::vector<Stretch>& script, const std::string& name)
{
    std::map<unsigned, Reported> reported; // by identifier
    QTemporaryDir folder;
    EXPECT_TRUE(folder.isValid());
    const auto process = sampleProcess(folder.path().toStdString());
    EXPECT_NE(process, nullptr);
    if (!process)
        return {};
    // Seated and upright heights on either side of the sample's
    // PersonSittingMaxHeight (1400 mm), and a body longer than high.
    const auto seated = evr::actor(1, "PERSON", 300, 180, 80, 170, 1000, 2000, 0, 1250, 500, 600);
    const auto upright = evr::actor(1, "PERSON", 300, 100, 60, 250, 1000, 2000, 0, 1650, 500, 400);
    const auto lying = evr::actor(1, "PERSON", 200, 300, 250, 80, 1000, 2000, 0, 400, 1800, 600);
    unsigned frame = 0;
    testing::internal::CaptureStderr();
    for (const Stretch& stretch : script) {
        const int n = int(std::lround(stretch.seconds * kFps));
        for (int k = 0; k < n; ++k, ++frame) {
            process->setActors({stretch.posture == 's' ? seated : stretch.posture == 'u' ? upright : lying});
            const int ms = int(std::lround(frame * 1000.0 / kFps));
            process->setSynchronizer(evr::stamp(frame, 10, ms / 60000, ms / 1000 % 60, ms % 1000));
            testing::internal::CaptureStdout();
            process->performEventRecognition();
            testing::internal::GetCapturedStdout();
            for (const auto& e : process->getCurrentFrameEvents())
                reported[e->getKIVId()] = {e->getKIVName(), secondsOf(e->getKIVBegin()), secondsOf(e->getKIVEnd())};
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::vector<Reported> out;
    for (const auto& e : reported)
        if (e.second.name == name)
            out.push_back(e.second);
    return out;
}

// A posture is reported once it has lasted 2 s, and then from its first
// frame: the passing postures of a movement make no event.
TEST(SampleRoomModels, APostureIsReportedFromItsFirstFrameOnceItHasLastedTwoSeconds)
{
    struct Case {
        const char* what;
        std::vector<Stretch> script;
        const char* event;
        std::vector<std::pair<double, double> > spans; // begin, end
    };
    const Case cases[] = {
        {"a sitting of 3 s between two standings", {{'u', 5}, {'s', 3}, {'u', 5}}, "Sitting", {{5.0, 7.9}}},
        {"the standings around it", {{'u', 5}, {'s', 3}, {'u', 5}}, "Standing", {{0.0, 4.9}, {8.0, 12.9}}},
        {"a sitting of 2 s", {{'u', 5}, {'s', 2.1}, {'u', 5}}, "Sitting", {{5.0, 7.0}}},
        {"the seated heights crossed for 1.5 s while lying down", {{'u', 5}, {'s', 1.5}, {'l', 10}}, "Sitting", {}},
        {"lying on a bed", {{'u', 5}, {'l', 10}}, "Lying", {{5.0, 14.9}}},
        {"two people merged into a lying shape for 0.3 s", {{'u', 5}, {'l', 0.3}, {'u', 5}}, "Lying", {}},
        {"a standing of 1.5 s between two sittings", {{'s', 5}, {'u', 1.5}, {'s', 5}}, "Standing", {}},
    };
    for (const Case& c : cases) {
        const std::vector<Reported> events = run(c.script, c.event);
        ASSERT_EQ(events.size(), c.spans.size()) << c.what;
        for (std::size_t k = 0; k < events.size(); ++k) {
            EXPECT_NEAR(events[k].begin, c.spans[k].first, 1e-6) << c.what;
            EXPECT_NEAR(events[k].end, c.spans[k].second, 1e-6) << c.what;
        }
    }
}

// One "SitsThenStands" per stand-up, beginning with the sitting it ends.
TEST(SampleRoomModels, OneStandUpPerSittingItEnds)
{
    struct Case {
        const char* what;
        std::vector<Stretch> script;
        std::vector<double> begins; // the begin of the sitting each stand-up ends
    };
    const Case cases[] = {
        {"sits on a chair, stands up", {{'u', 5}, {'s', 10}, {'u', 10}}, {5.0}},
        {"two sittings 3 s apart", {{'u', 5}, {'s', 10}, {'u', 3}, {'s', 10}, {'u', 10}}, {5.0, 18.0}},
        // A chair left 27 s before lying on a bed; the seated heights are
        // crossed for under a second on the way down and up.
        {"a chair, then a bed", {{'u', 3}, {'s', 10}, {'u', 27}, {'s', 0.8}, {'l', 20}, {'s', 0.8}, {'u', 10}}, {3.0}},
        // Sitting on the bed's edge before standing is a sitting of its own.
        {"getting up from a bed by sitting on its edge", {{'u', 3}, {'l', 20}, {'s', 4}, {'u', 10}}, {23.0}},
    };
    for (const Case& c : cases) {
        const std::vector<Reported> events = run(c.script, "SitsThenStands");
        ASSERT_EQ(events.size(), c.begins.size()) << c.what;
        for (std::size_t k = 0; k < events.size(); ++k)
            EXPECT_NEAR(events[k].begin, c.begins[k], 1e-6) << c.what << " " << k;
    }
}

} // namespace
