// The recording program end to end, headless: a generated scene served as
// the camera, its ground truth as the people detection; the frames with
// people are recorded through the compressed data-flow writer and the
// recording is read back through the data-flow reader.

#include "LiveRun.h"
#include "ProcessPlugins.h"
#include "vyrAbstractProcessDataFlowReader.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The frame numbers of the scene's ground truth that hold a person.
std::vector<int> framesWithPeople(const QString& camera)
{
    std::vector<int> frames;
    const QRegularExpression frame(QStringLiteral("<MobFrame[^>]*frameID=\"(\\d+)\"[^>]*nbMobiles=\"(\\d+)\""));
    auto it = frame.globalMatch(liveRun::readText(QDir(camera).filePath(QStringLiteral("mobiles.xml"))));
    while (it.hasNext()) {
        const auto match = it.next();
        if (match.captured(2).toInt() > 0)
            frames.push_back(match.captured(1).toInt());
    }
    return frames;
}

} // namespace

TEST(PatientMonitorRecorder, UsageWithoutAConfigurationFolder)
{
    // A folder of the case's own: the cases of one process never meet.
    const QTemporaryDir folder;
    const QString work = folder.path();
    vyrTest::PluginFolder plugins(liveRun::chainPlugins());
    for (const QStringList& arguments : {QStringList(), QStringList{QStringLiteral("-kinect")}}) {
        const liveRun::Run run = liveRun::runProgram(QStringLiteral(VYR_PROGRAM), arguments, work, QString());
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind("You need to provide the path to the configuration files <An example is available "
                                "in this example source-code folder>\n",
                                0),
                  0u)
            << run.out;
    }
}

TEST(PatientMonitorRecorder, AMissingPlugInEndsTheRunBeforeAnythingIsWritten)
{
    QTemporaryDir dir;
    const QString cfg = QDir(dir.path()).filePath(QStringLiteral("cfg"));
    liveRun::copyFolder(VYR_MONITORING_CONFIG, cfg.toStdString());
    vyrTest::PluginFolder plugins(liveRun::chainPlugins({QStringLiteral("libf2fTrackerPlugin.so")}));
    const liveRun::Run run = liveRun::runProgram(QStringLiteral(VYR_PROGRAM), {cfg, QStringLiteral("rec/record")},
                                                 dir.path(), QString());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Tracking: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("One of the plugin could not be loaded."), std::string::npos) << run.err;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"cfg"});
}

TEST(PatientMonitorRecorder, RecordsOnlyTheFramesWithPeopleAndTheRecordingReplays)
{
    // A folder of the case's own: the cases of one process never meet.
    const QTemporaryDir folder;
    const QString work = folder.path();
    QString error;
    // The recorder takes the camera's full frames; at 5 frames a second every
    // frame sent to it is kept (it keeps at most 8 a second).
    const QString camera = liveRun::renderScene(work, &error, 5, false);
    ASSERT_FALSE(camera.isEmpty()) << error.toStdString();
    const QString cfg = liveRun::makeConfiguration(work, camera);
    const QString run = QDir(work).filePath(QStringLiteral("run"));
    QDir().mkpath(run + QStringLiteral("/summaries"));
    // The recording goes into the folder of the location given, which the
    // user provides.
    QDir().mkpath(run + QStringLiteral("/rec"));
    const std::vector<int> people = framesWithPeople(camera);
    ASSERT_FALSE(people.empty());
    int saved = 0;

    {
        vyrTest::PluginFolder plugins(liveRun::chainPlugins());
        ASSERT_TRUE(plugins.isValid());
        // Switches before and after the recording location.
        const liveRun::Run result = liveRun::runProgram(
            QStringLiteral(VYR_PROGRAM),
            {QStringLiteral("-kinect"), cfg, QStringLiteral("rec/record.dat"), QStringLiteral("-flipx")}, run,
            camera + QStringLiteral("/frames"));
        ASSERT_TRUE(result.finished);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find("kinect camera selected\n"), std::string::npos);
        EXPECT_NE(result.out.find("test camera: KINECT_0\n"), std::string::npos);
        // The frames with people and the four after the last of them; the
        // tracker takes a frame or two to report a person coming in.
        saved = liveRun::occurrences(result.out, " .. saving - done\n");
        const int withPeople = people.back() - people.front() + 1;
        EXPECT_GE(saved, withPeople + 4 - 3);
        EXPECT_LE(saved, withPeople + 4);
    }

    // The recording holds the frames written, all of the time the person was
    // seen.
    QString loadError;
    ASSERT_TRUE(vyrTest::loadPlugin(QStringLiteral(VYR_BUILD_DIR "/plugins/libdepthFlowReaderPlugin.so"), &loadError))
        << loadError.toStdString();
    auto reader = vyrTest::createProcess<vyrAbstractProcessDataFlowReader>(
        QStringLiteral("DepthCompressorProcessDataFlowReader"));
    ASSERT_TRUE(reader);
    reader->setDir(run + QStringLiteral("/rec"));
    const QDateTime sceneStart(QDate(2014, 3, 12), QTime(10, 0, 0));
    const QDateTime first = sceneStart.addMSecs(qint64(people.front()) * 200);
    const QDateTime last = sceneStart.addMSecs(qint64(people.back() + 4) * 200);
    int replayed = 0;
    for (;;) {
        QList<vyrAbstractData*>& images = reader->getDataFlow();
        if (reader->HasReachedWantedStopTime() || images.size() < 2)
            break;
        const QDateTime stamp = reader->getSynchronizer().getDateTime();
        EXPECT_GE(stamp, first) << stamp.toString(Qt::ISODateWithMs).toStdString();
        EXPECT_LE(stamp, last) << stamp.toString(Qt::ISODateWithMs).toStdString();
        ++replayed;
        ASSERT_LT(replayed, 1000);
    }
    EXPECT_EQ(replayed, saved);
}

TEST(PatientMonitorRecorder, ARecordingThatCannotBeMadeIsReportedOnceAndFailsTheRun)
{
    // A folder of the case's own: the cases of one process never meet.
    const QTemporaryDir folder;
    const QString work = folder.path();
    int frames = 0;
    const liveRun::Run result = liveRun::runWithoutARecordingFolder(QStringLiteral(VYR_PROGRAM), work, &frames);
    ASSERT_TRUE(result.finished) << result.err;
    EXPECT_EQ(result.status, 1) << result.err;
    // The first frame to record fails and ends the recording; the chain goes
    // on with every frame of the scene.
    EXPECT_EQ(liveRun::occurrences(result.out, "FAILED to create sub dir '"), 1) << result.out;
    EXPECT_EQ(liveRun::occurrences(result.out, " .. saving - done\n"), 0);
    EXPECT_EQ(liveRun::occurrences(result.err, "The recording to 'missing/record' failed at the frame of "), 1)
        << result.err;
    EXPECT_EQ(liveRun::occurrences(result.out, "FRAME:"), frames + 1); // the last pass finds no frame
    EXPECT_NE(result.out.find("\n Chain computation:\nStart time:"), std::string::npos);
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/failing/missing")));
}
