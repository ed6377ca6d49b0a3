// The live monitoring program end to end, headless: a generated scene
// served as the camera, its ground truth as the people detection, the real
// tracker, event recognition, XML, feet detection and recording writer.

#include "LiveRun.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const char* const Usage = "You are expected to provide the path to the configuration files and to the RGB-D Images "
                          "as parameters.(An third but optional parameter is the starting time in terms of image "
                          "timestamp)\n";

} // namespace

TEST(PatientMonitorLive, UsageWithoutAConfigurationFolder)
{
    // A folder of the case's own: the cases of one process never meet.
    const QTemporaryDir folder;
    const QString work = folder.path();
    vyrTest::PluginFolder plugins(liveRun::chainPlugins());
    for (const QStringList& arguments : {QStringList(), QStringList{QStringLiteral("-flip")}}) {
        const liveRun::Run run = liveRun::runProgram(QStringLiteral(VYR_PROGRAM), arguments, work, QString());
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind(Usage, 0), 0u) << run.out;
    }
}

TEST(PatientMonitorLive, AMissingPlugInEndsTheRunBeforeAnythingIsWritten)
{
    struct Case
    {
        const char* plugin;
        const char* label;
    };
    for (const Case& c : {Case{"libtestGroundTruthDetectionPlugin.so", "Segmentation: "},
                          Case{"libtestFrameFolderAcquisitionPlugin.so", "Acquisition: "},
                          Case{"libf2fTrackerPlugin.so", "Tracking: "},
                          Case{"libeventRecognitionPlugin.so", "EventRecognition: "},
                          Case{"libdepthFlowWriterPlugin.so", "DataFlowWriter: "}}) {
        SCOPED_TRACE(c.plugin);
        QTemporaryDir dir;
        const QString cfg = QDir(dir.path()).filePath(QStringLiteral("cfg"));
        liveRun::copyFolder(VYR_MONITORING_CONFIG, cfg.toStdString());
        const QStringList before = QDir(cfg + QStringLiteral("/DescriptionBasedEventRecognition")).entryList();
        vyrTest::PluginFolder plugins(liveRun::chainPlugins({QString::fromLatin1(c.plugin)}));
        ASSERT_TRUE(plugins.isValid());
        const liveRun::Run run = liveRun::runProgram(
            QStringLiteral(VYR_PROGRAM), {cfg, QStringLiteral("recording/record.dat")}, dir.path(), QString());
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.label), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("One of the plugin could not be loaded."), std::string::npos) << run.err;
        // Nothing written: no minute log, event log, recording, walking table.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"cfg"});
        EXPECT_EQ(QDir(cfg + QStringLiteral("/DescriptionBasedEventRecognition")).entryList(), before);
    }
}

TEST(PatientMonitorLive, AGeneratedSceneGivesItsEventsWithTheTrackedActor)
{
    // A folder of the case's own: the cases of one process never meet.
    const QTemporaryDir folder;
    const QString work = folder.path();
    QString error;
    const QString camera = liveRun::renderScene(work, &error);
    ASSERT_FALSE(camera.isEmpty()) << error.toStdString();
    const QString cfg = liveRun::makeConfiguration(work, camera);
    const QString run = QDir(work).filePath(QStringLiteral("run"));
    QDir().mkpath(run + QStringLiteral("/summaries"));
    // An earlier run's mobile-object file: the live program writes none, so
    // it must stay as it is.
    const QString xml1 = cfg + QStringLiteral("/DescriptionBasedEventRecognition/xml1.xml");
    liveRun::writeText(xml1, QStringLiteral("<Drasmund>\n</Drasmund>\n"));

    vyrTest::PluginFolder plugins(liveRun::chainPlugins());
    ASSERT_TRUE(plugins.isValid());
    // "-flip" second is a switch, not a recording file.
    const liveRun::Run result = liveRun::runProgram(QStringLiteral(VYR_PROGRAM), {cfg, QStringLiteral("-flip")}, run,
                                                    camera + QStringLiteral("/frames"));
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_FALSE(QFileInfo::exists(run + QStringLiteral("/-flip")));
    EXPECT_EQ(liveRun::readText(xml1), QStringLiteral("<Drasmund>\n</Drasmund>\n"));

    // Every frame of the scene processed: nobody at first, the person, then
    // nobody again once the person has left.
    const std::vector<int> counts = liveRun::actorCounts(result.out);
    const int frames = QDir(camera + QStringLiteral("/frames")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    ASSERT_EQ(int(counts.size()), frames);
    EXPECT_EQ(counts.front(), 0);
    EXPECT_EQ(counts.back(), 0);
    EXPECT_EQ(*std::max_element(counts.begin(), counts.end()), 1);
    EXPECT_EQ(liveRun::occurrences(result.out, "FRAME:"), frames + 1); // the last pass finds no frame
    EXPECT_NE(result.out.find("Plane computation done (4) : a = "), std::string::npos);
    EXPECT_NE(result.out.find("\n Chain computation:\nStart time:"), std::string::npos);

    // The alerts of the scene, all with the one tracked person: sitting then
    // standing up. Being in a zone is a record, not an alert: the log of a
    // patient who stays in a zone does not grow every frame.
    const auto activities = liveRun::activitiesOfTheLog(run + QStringLiteral("/events.xml"));
    std::set<std::string> names;
    std::set<int> actors;
    for (const auto& entry : activities) {
        names.insert(entry.second.name);
        actors.insert(entry.second.actors.begin(), entry.second.actors.end());
    }
    EXPECT_TRUE(names.count("SitsThenStands"));
    EXPECT_FALSE(names.count("InZone"));
    ASSERT_EQ(actors.size(), 1u);
    const int actor = *actors.begin();
    EXPECT_GE(actor, 0);

    // The run summary: the trigger event's page, under the same actor.
    const QStringList pages = QDir(run + QStringLiteral("/summaries")).entryList(QDir::Files);
    ASSERT_EQ(pages.size(), 1) << pages.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(pages[0].endsWith(QStringLiteral("_sum.html%1.html").arg(actor))) << pages[0].toStdString();

    // The minute log (the scene lasts less than a minute) and the walking
    // table, in the output folder the sample configuration names.
    EXPECT_EQ(liveRun::readText(run + QStringLiteral("/car_log_minute.txt")).count(QLatin1Char('\n')), 1);
    EXPECT_EQ(QDir(cfg + QStringLiteral("/output"))
                  .entryList({QStringLiteral("walkingInfo_*.csv")})
                  .size(),
              1);
}

TEST(PatientMonitorLive, ARecordingThatCannotBeMadeIsReportedOnceAndFailsTheRun)
{
    // A folder of the case's own: the cases of one process never meet.
    const QTemporaryDir folder;
    const QString work = folder.path();
    int frames = 0;
    const liveRun::Run result = liveRun::runWithoutARecordingFolder(QStringLiteral(VYR_PROGRAM), work, &frames);
    ASSERT_TRUE(result.finished) << result.err;
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(liveRun::occurrences(result.out, "FAILED to create sub dir '"), 1) << result.out;
    EXPECT_EQ(liveRun::occurrences(result.err, "The recording to 'missing/record' failed at the frame of "), 1)
        << result.err;
    // Every frame of the scene went through the chain, the person included.
    const std::vector<int> counts = liveRun::actorCounts(result.out);
    ASSERT_EQ(int(counts.size()), frames);
    EXPECT_EQ(*std::max_element(counts.begin(), counts.end()), 1);
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/failing/missing")));
}
