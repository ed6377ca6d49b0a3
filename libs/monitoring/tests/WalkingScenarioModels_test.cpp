// The walking-test scenario models of the sample configuration, recognised by
// the event-recognition plug-in in the zones of the generated walking-test
// scene, and the attempts and complete walks the walking test files from
// them.

#include "monitoring/StampText.h"
#include "WalkingTestSupport.h"

#include <ConsoleOutput.h>
#include "event-recognition-test-support/EventRecognitionTestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstring>
#include <map>
#include <set>

namespace
{

// Centre of a zone of a scene context (camera millimetres).
cv::Point3f zoneCentre(const std::string& context, const std::string& zone)
{
    const std::size_t name = context.find("<name>" + zone + "</name>");
    const std::size_t begin = context.find("<points>", name);
    const std::size_t end = context.find("</points>", begin);
    if (name == std::string::npos || begin == std::string::npos || end == std::string::npos)
        return cv::Point3f();
    const QString points = QString::fromStdString(context.substr(begin, end - begin));
    QRegularExpression coordinate(QStringLiteral("<([xyz])>([^<]+)</[xyz]>"));
    cv::Point3f sum;
    int count = 0;
    for (auto it = coordinate.globalMatch(points); it.hasNext();)
    {
        const auto match = it.next();
        const float v = match.captured(2).toFloat();
        const QString axis = match.captured(1);
        (axis == "x" ? sum.x : axis == "y" ? sum.y : sum.z) += v;
        count += axis == "z";
    }
    return count ? sum / count : sum;
}

// One part of a scripted visit along the axis of the walking-test scene,
// from the centre of walk_start (u = 0) to the centre of walk_end (u = 1),
// 4 m apart: walk_start ends at u = 1/8 and walk_end begins at u = 7/8.
struct Move
{
    double to;       // where the part ends (u)
    double speed;    // m/s; 0 for a stay of `seconds` at `to`
    double seconds;  // length of a stay
    bool seen;       // whether the person is detected during the part
    unsigned person = 1; // the tracker's identifier of the person meanwhile
};

constexpr double kFps = 30;
constexpr double kAxisMetres = 4.0;

struct Frame
{
    double u = 0;
    bool seen = true;
    unsigned person = 1;
};

std::vector<Frame> script(const std::vector<Move>& moves)
{
    std::vector<Frame> frames;
    double u = 0;
    for (const Move& m : moves)
    {
        const double seconds = m.speed > 0 ? std::fabs(m.to - u) * kAxisMetres / m.speed : m.seconds;
        const int n = static_cast<int>(std::lround(seconds * kFps));
        const double from = m.speed > 0 ? u : m.to;
        for (int k = 1; k <= n; ++k)
            frames.push_back({from + (m.to - from) * k / n, m.seen, m.person});
        u = m.to;
    }
    return frames;
}

// The attempts of a script as the zones define them: for each walk from one
// end zone into the other, the last frame in the zone left and the first
// frame in the zone reached.
std::vector<std::pair<int, int>> attemptFrames(const std::vector<Frame>& frames)
{
    std::vector<std::pair<int, int>> attempts;
    int lastStart = -1, lastEnd = -1;
    char side = 0; // the end zone the person was last in
    for (int f = 0; f < static_cast<int>(frames.size()); ++f)
    {
        const double u = frames[f].u;
        if (u <= 1.0 / 8)
        {
            if (side == 'e')
                attempts.push_back({lastEnd, f});
            side = 's';
            lastStart = f;
        }
        else if (u >= 7.0 / 8)
        {
            if (side == 's')
                attempts.push_back({lastStart, f});
            side = 'e';
            lastEnd = f;
        }
    }
    return attempts;
}

class WalkingScenarioModels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString();
        QProcess generator;
        generator.start(VYR_SCENEGEN, {VYR_SOURCE_DIR "/testdata/scenes/walking-test.json", "-o",
                                       dir.path() + "/scene", "--context", "--last", "0", "-q"});
        ASSERT_TRUE(generator.waitForFinished(120000));
        context = evr::readFile(folder + "/scene/cam0/vyr_context.xml");
        ASSERT_FALSE(context.empty());

        const std::string sample =
            VYR_SOURCE_DIR "/programs/monitoring/config-example/DescriptionBasedEventRecognition/";
        for (const char* file : {"objects.txt", "operators.txt", "models.list", "room.model", "room.engine",
                                 "walkingTest.model", "walkingTest.engine"})
            evr::writeFile(folder + "/" + file, evr::readFile(sample + file));
        evr::writeFile(folder + "/vyr_context.xml", context);
        // The sample's prolongation time, which the models rely on.
        const std::string sampleParameters = evr::readFile(sample + "EventRecognitionParameters.xml");
        const std::size_t from = sampleParameters.find("<constProlongation>");
        const std::size_t to = sampleParameters.find("</constProlongation>");
        ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
        const std::size_t value = from + std::strlen("<constProlongation>");
        parameters = evr::writeParameters(
            folder + "/EventRecognitionParameters.xml",
            evr::roomParameters(folder, {{"constProlongation", sampleParameters.substr(value, to - value)}}));
        resetWalkingTest();
    }

    void TearDown() override { resetWalkingTest(); }

    // Runs the script through the event recognition and the walking test's
    // per-frame handling; returns the identifiers reported under each
    // walking-test event name.
    std::map<std::string, std::set<unsigned>> run(const std::vector<Frame>& frames)
    {
        auto process = evr::createProcess();
        EXPECT_NE(process, nullptr);
        std::map<std::string, std::set<unsigned>> reported;
        if (!process)
            return reported;
        process->setParameterFile(parameters);
        process->setCommonFilePath(folder + "/");
        const vyrTest::ConsoleOutput loading = vyrTest::ConsoleOutput::of([&] { process->init(); });
        EXPECT_EQ(loading.err, "");
        const cv::Point3f start = zoneCentre(context, "walk_start");
        const cv::Point3f end = zoneCentre(context, "walk_end");
        vyrTest::ConsoleOutput::of([&] {
            for (unsigned frame = 0; frame < frames.size(); ++frame)
            {
                CSynchronizer stamp = walkingStamp(frameMs(frame));
                stamp.setFrameNumber(frame);
                std::list<QSharedPointer<const vyrDataActor>> actors;
                if (frames[frame].seen)
                {
                    const cv::Point3f p = start + (end - start) * static_cast<float>(frames[frame].u);
                    actors.push_back(
                        evr::actor(frames[frame].person, "PERSON", 300, 100, 60, 200, p.x, p.y, p.z, 1700, 500, 400));
                    recordWalkingCentroids({qSharedPointerConstCast<vyrDataActor>(actors.front())}, stamp);
                }
                process->setActors(actors);
                process->setSynchronizer(stamp);
                process->performEventRecognition();
                const auto events = process->getCurrentFrameEvents();
                for (const auto& e : events)
                    if (e->getKIVName().rfind("WalkingTest_", 0) == 0 || e->getKIVName() == kFullWalkingEvent)
                        reported[e->getKIVName()].insert(e->getKIVId());
                manageWalkingTest(events);
            }
        });
        return reported;
    }

    static long long frameMs(int frame) { return walkingMs(16, 0, 0) + std::llround(frame * 1000.0 / kFps); }

    QTemporaryDir dir;
    std::string folder, context, parameters;
};

// A single-task walk at 1 m/s and a dual-task walk at 0.8 m/s, there and
// back each, with the pause of the protocol between them. On the dual task's
// way out the person is lost for half a second on the walkway and steps back
// out of walk_end once before going on. The recording ends a second after the
// last arrival.
TEST_F(WalkingScenarioModels, AttemptsSpanTheWalkwayOnceEachAndTheLastIsFiledAtTheEnd)
{
    const std::vector<Frame> frames = script({
        {0, 0, 1, true},
        {1, 1.0, 0, true},
        {1, 0, 2, true},
        {0, 1.0, 0, true},
        {0, 0, 6, true},
        {0.45, 0.8, 0, true},
        {0.55, 0.8, 0, false},
        {0.9, 0.8, 0, true},
        {0.85, 0.8, 0, true},
        {1, 0.8, 0, true},
        {1, 0, 2, true},
        {0, 0.8, 0, true},
        {0, 0, 1, true},
    });
    const std::vector<std::pair<int, int>> expected = attemptFrames(frames);
    ASSERT_EQ(expected.size(), 4u);

    const auto reported = run(frames);
    for (const char* name : {kFirstAttemptEvent, kSecondAttemptEvent})
        EXPECT_EQ(reported.count(name) ? reported.at(name).size() : 0u, 2u) << name;

    // The last attempt and complete walk end a second before the recording:
    // still waiting when it ends, filed by the end of the run.
    EXPECT_EQ(g_listOfEventsToMeasured.size(), 1u);
    EXPECT_EQ(g_fullWalkingToNotify.size(), 1u);
    EXPECT_EQ(vecFullWalking.size(), 1u);
    vyrTest::ConsoleOutput::of([] { fileWaitingWalkingEvents(); });
    EXPECT_TRUE(g_listOfEventsToMeasured.empty());
    EXPECT_TRUE(g_fullWalkingToNotify.empty());

    ASSERT_EQ(mapWalkInfoE[1].size(), 4u);
    std::vector<WalkingInfoEvent> attempts;
    for (const auto& filed : mapWalkInfoE[1])
        attempts.push_back(filed.second);
    for (int k = 0; k < 4; ++k)
    {
        const WalkingInfoEvent& attempt = attempts[k];
        EXPECT_EQ(attempt.name, k % 2 ? kSecondAttemptEvent : kFirstAttemptEvent) << k;
        // Within a frame: the crossing frames lie on the zones' borders.
        EXPECT_NEAR(attempt.begin, frameMs(expected[k].first), 34) << "attempt " << k;
        EXPECT_NEAR(attempt.end, frameMs(expected[k].second), 34) << "attempt " << k;
    }

    // Each complete walk runs from its first attempt's begin to its second
    // attempt's end.
    ASSERT_EQ(vecFullWalking.size(), 2u);
    for (int walk = 0; walk < 2; ++walk)
    {
        const std::string begin = eventStampText(walkingStamp(attempts[2 * walk].begin));
        const std::string end = eventStampText(walkingStamp(attempts[2 * walk + 1].end));
        EXPECT_NE(vecFullWalking[walk].find(",1,FULL_Walking," + begin + "," + end), std::string::npos)
            << vecFullWalking[walk];
    }

    // Both tasks are measured: 3 m of walkway per attempt, give or take a
    // frame at each border.
    const std::string measured =
        vyrTest::ConsoleOutput::of([] { measureWalkingTasks(mapWalkInfoE, mapWalkInfoFD, mapWalkInfoC); }).out;
    for (const char* task : {"\n\nSingle_Task Distance: ", "\n\nDouble_Task Distance: "})
    {
        const std::size_t at = measured.find(task);
        ASSERT_NE(at, std::string::npos) << task;
        EXPECT_NEAR(std::atof(measured.c_str() + at + std::strlen(task)), 6.0, 0.1) << task;
    }
}

// The tracker gives the person a new identifier during the turn in
// walk_end; walking at 0.8 m/s, the person is off the walkway for a little
// over 4 s (3 s of pause in walk_start) before the second walk. The second walk's first attempt is a departure of its own: it does
// not need the first walk's departure under the same identifier.
TEST_F(WalkingScenarioModels, EachWalkAfterAPauseDepartsOnItsOwn)
{
    const std::vector<Frame> frames = script({
        {0, 0, 1, true, 1},
        {1, 0.8, 0, true, 1},
        {1, 0, 1, true, 1},
        {1, 0, 1, true, 2},
        {0, 0.8, 0, true, 2},
        {0, 0, 3, true, 2},
        {1, 0.8, 0, true, 2},
        {1, 0, 2, true, 2},
        {0, 0.8, 0, true, 2},
        {0, 0, 1, true, 2},
    });
    const std::vector<std::pair<int, int>> expected = attemptFrames(frames);
    ASSERT_EQ(expected.size(), 4u);
    const auto reported = run(frames);
    for (const char* name : {kFirstAttemptEvent, kSecondAttemptEvent})
        EXPECT_EQ(reported.count(name) ? reported.at(name).size() : 0u, 2u) << name;
    vyrTest::ConsoleOutput::of([] { fileWaitingWalkingEvents(); });

    // The new identifier's attempts: the way back of the first walk, then
    // the whole second walk, which makes its complete walk.
    ASSERT_EQ(mapWalkInfoE[2].size(), 3u);
    std::vector<WalkingInfoEvent> attempts;
    for (const auto& filed : mapWalkInfoE[2])
        attempts.push_back(filed.second);
    EXPECT_EQ(attempts[1].name, kFirstAttemptEvent);
    EXPECT_NEAR(attempts[1].begin, frameMs(expected[2].first), 34);
    EXPECT_NEAR(attempts[1].end, frameMs(expected[2].second), 34);
    ASSERT_EQ(vecFullWalking.size(), 1u);
    EXPECT_NE(vecFullWalking[0].find(",2,FULL_Walking," + eventStampText(walkingStamp(attempts[1].begin))),
              std::string::npos)
        << vecFullWalking[0];
}

// A person who comes onto the walkway from elsewhere, walks into walk_end and
// back into walk_start makes a second attempt but no first attempt (no
// departure from walk_start) and so no complete walk.
TEST_F(WalkingScenarioModels, AWalkNeedsADepartureFromTheStart)
{
    const std::vector<Frame> frames = script({
        {0.5, 0, 1, true},
        {1, 1.0, 0, true},
        {1, 0, 2, true},
        {0, 1.0, 0, true},
        {0, 0, 3, true},
    });
    const auto reported = run(frames);
    EXPECT_EQ(reported.count(kFirstAttemptEvent), 0u);
    EXPECT_EQ(reported.count(kSecondAttemptEvent), 1u);
    EXPECT_EQ(reported.count(kFullWalkingEvent), 0u);
    vyrTest::ConsoleOutput::of([] { fileWaitingWalkingEvents(); });
    EXPECT_TRUE(vecFullWalking.empty());
}

} // namespace
