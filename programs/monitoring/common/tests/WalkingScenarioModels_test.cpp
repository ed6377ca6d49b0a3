// The walking-test scenario models of the sample configuration, recognised by
// the event-recognition plug-in in the zones of the generated walking-test
// scene, and the complete walk filed by the walking test.

#include "WalkingTestSupport.h"

#include <ConsoleOutput.h>
#include <EventRecognitionTestSupport.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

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

TEST(WalkingScenarioModels, AttemptsAndCompleteWalkAreRecognisedAndFiled)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    QProcess generator;
    generator.start(VYR_SCENEGEN, {VYR_SOURCE_DIR "/testdata/scenes/walking-test.json", "-o", dir.path() + "/scene",
                                   "--context", "-q"});
    ASSERT_TRUE(generator.waitForFinished(120000));
    const std::string context = evr::readFile(folder + "/scene/cam0/vyr_context.xml");
    ASSERT_FALSE(context.empty());

    const std::string sample = VYR_SOURCE_DIR "/programs/monitoring/config-example/DescriptionBasedEventRecognition/";
    for (const char* file : {"objects.txt", "operators.txt", "models.list", "room.model", "room.engine",
                             "walkingTest.model", "walkingTest.engine"})
        evr::writeFile(folder + "/" + file, evr::readFile(sample + file));
    evr::writeFile(folder + "/vyr_context.xml", context);
    const std::string parameters =
        evr::writeParameters(folder + "/EventRecognitionParameters.xml", evr::roomParameters(folder));

    auto process = evr::createProcess();
    ASSERT_NE(process, nullptr);
    process->setParameterFile(parameters);
    process->setCommonFilePath(folder + "/");
    const vyrTest::ConsoleOutput loading = vyrTest::ConsoleOutput::of([&] { process->init(); });
    EXPECT_EQ(loading.err, "");

    // There and back: 1 s at the start, 3 s along the walkway, 2 s at the end
    // (turning), 3 s back, 6 s at the start, then 3 s on the walkway again: the
    // walking-test events are filed once other events end two seconds after
    // them. 30 frames a second.
    const cv::Point3f start = zoneCentre(context, "walk_start");
    const cv::Point3f way = zoneCentre(context, "walkway");
    const cv::Point3f end = zoneCentre(context, "walk_end");
    const std::vector<std::pair<double, cv::Point3f>> plan = {{1, start}, {3, way}, {2, end}, {3, way}, {6, start}, {3, way}};
    resetWalkingTest();
    std::set<std::string> names;
    unsigned frame = 0;
    const long long t0 = walkingMs(16, 0, 0);
    vyrTest::ConsoleOutput::of([&] {
        for (const auto& stay : plan)
        {
            for (int k = 0; k < stay.first * 30; ++k, ++frame)
            {
                const cv::Point3f p = stay.second;
                CSynchronizer stamp = walkingStamp(t0 + std::llround(frame * 1000.0 / 30));
                stamp.setFrameNumber(frame);
                process->setActors({evr::actor(1, "PERSON", 300, 100, 60, 200, p.x, p.y, p.z, 1.7f, 0.5f, 0.4f)});
                process->setSynchronizer(stamp);
                process->performEventRecognition();
                const auto events = process->getCurrentFrameEvents();
                for (const auto& e : events)
                    names.insert(e->getKIVName());
                manageWalkingTest(events);
            }
        }
    });
    for (const char* name : {kFirstAttemptEvent, kSecondAttemptEvent, kFullWalkingEvent})
        EXPECT_EQ(names.count(name), 1u) << name;
    ASSERT_FALSE(vecFullWalking.empty());
    EXPECT_NE(vecFullWalking.front().find(",1,FULL_Walking,2014-3-12T16:0:"), std::string::npos)
        << vecFullWalking.front();
    EXPECT_FALSE(mapWalkInfoE[1].empty());
    resetWalkingTest();
}

} // namespace
