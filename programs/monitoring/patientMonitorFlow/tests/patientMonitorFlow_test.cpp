// patientMonitorFlow run as a process on a generated recording, with the
// test people detection serving the scene's ground truth and standard input
// not a terminal.

#include "MonitoringProgramRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

using namespace monitoringTest;

namespace
{

const char* const Usage = "You are expected to provide the path to the configuration files and to the RGB-D Images as "
                          "parameters.(An third but optional parameter is the starting time in terms of image "
                          "timestamp)\n";
const char* const Warning = "\n !!! WARNING !!! -start timestamp not found, we will start scanning from an old time "
                            "(add -stop timestamp to stop scanning) - PRESS to continue\n";

// 15 frames in the minute 10:00 (57.1 s to 59.9 s), then 5 in the next.
class PatientMonitorFlow : public ReplayProgramTest
{
protected:
    static void SetUpTestSuite()
    {
        renderOnce({"--compressed", "--mobiles", "--context"}, QStringLiteral("2014-03-12T10:00:57.100"), 4.0, {4});
    }

    QString xmlLog() const { return recognitionFile("xml1.xml"); }

    liveRun::Run run(const QStringList& options)
    {
        return ReplayProgramTest::run(VYR_PATIENT_MONITOR_FLOW, QStringList{cfg, camera() + "/recording"} + options);
    }
};

// Two seconds recorded long after the readers' own default window.
class PatientMonitorFlowOfALaterYear : public PatientMonitorFlow
{
protected:
    static void SetUpTestSuite()
    {
        renderOnce({"--compressed", "--mobiles", "--context"}, QStringLiteral("2026-12-17T10:00:58.100"), 2.0, {4});
    }
};

std::vector<unsigned> oneTo(unsigned n)
{
    std::vector<unsigned> numbers;
    for (unsigned k = 1; k <= n; ++k)
        numbers.push_back(k);
    return numbers;
}

} // namespace

TEST_F(PatientMonitorFlow, FramesOfOneMinuteThenTheStopAtTheNextMinute)
{
    const liveRun::Run r = run({"-start", "2014-03-12T10-00", "-stop", "2014-03-12T10-01"});
    ASSERT_TRUE(r.finished) << r.out;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nCompressed Images Path:" + camera().toStdString() + "/recording\n"
                         "extract stamp param from string '2014-03-12T10-00'\n"
                         "start reading (2014-03-12T10-00) : 2014/3/12, 10h 0mn 0.0\n"
                         "extract stamp param from string '2014-03-12T10-01'\n"
                         "stop reading (2014-03-12T10-01) : 2014/3/12, 10h 1mn 0.0\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("WARNING"), std::string::npos);
    EXPECT_EQ(frameNumbers(r.out), oneTo(15));
    EXPECT_NE(r.out.find("REACHED asked stop reading time (press)"), std::string::npos);
    EXPECT_NE(r.out.find("\n Chain computation:\nStart time:"), std::string::npos);
    EXPECT_NE(r.out.find("\n Summary computation:"), std::string::npos);

    // One frame element per processed frame, the tracked person in them,
    // and the closing line.
    const auto frames = mobilesByFrame(xmlLog());
    ASSERT_EQ(frames.size(), 15u);
    EXPECT_EQ(frames.begin()->first, 1u);
    EXPECT_EQ(frames.rbegin()->first, 15u);
    std::size_t seen = 0;
    for (const auto& frame : frames)
        seen += frame.second.size() == 1;
    EXPECT_GT(seen, 10u);
    EXPECT_TRUE(liveRun::readText(xmlLog()).endsWith("</Drasmund>\n"));
}

TEST_F(PatientMonitorFlow, WithoutStartTheWarningIsPrintedAndTheWholeRecordingReplayedWithoutWaiting)
{
    const liveRun::Run r = run({});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(Warning), std::string::npos) << r.out;
    EXPECT_EQ(frameNumbers(r.out), oneTo(20));
    EXPECT_EQ(mobilesByFrame(xmlLog()).size(), 20u);

    // A stop alone still warns; it ends the replay at its time.
    const liveRun::Run stopOnly = run({"-stop", "2014-03-12T10-00-59.000"});
    EXPECT_NE(stopOnly.out.find(Warning), std::string::npos);
    EXPECT_EQ(frameNumbers(stopOnly.out), oneTo(10));
}

// SIGTERM or SIGINT during the run: the run ends with its files closed and a
// status that names the signal, as the other replay programs do.
TEST_F(PatientMonitorFlow, ASignalEndsTheRunWithTheSignalsStatus)
{
    const struct
    {
        int sent;
        int status;
        const char* line;
    } cases[] = {{SIGTERM, 143, "The run was stopped by SIGTERM"}, {SIGINT, 130, "The run was stopped by SIGINT"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        QFile::remove(xmlLog());
        const SignalledRun r = runSignalled(QStringLiteral(VYR_PATIENT_MONITOR_FLOW),
                                            {cfg, camera() + "/recording"}, work.path(), {c.sent});
        ASSERT_TRUE(r.reachedThirdFrame) << r.out;
        ASSERT_TRUE(r.finished);
        EXPECT_FALSE(r.crashed);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
        EXPECT_TRUE(liveRun::readText(xmlLog()).endsWith("</Drasmund>\n"));
    }
}

TEST_F(PatientMonitorFlow, AStampOptionWithoutStampGivesTheUsageText)
{
    for (const QStringList& options : {QStringList{"-start"}, QStringList{"-stop", "-debug"},
                                       QStringList{"-start", "-stop", "2014-03-12T10-01"}}) {
        const liveRun::Run r = run(options);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind(Usage, 0), 0u) << r.out;
        EXPECT_EQ(r.out.find("Parameter files"), std::string::npos);
    }
}

TEST_F(PatientMonitorFlow, AWindowWithoutFramesEndsAtOnceWithAMessageAndAFailureStatus)
{
    liveRun::writeText(xmlLog(), QStringLiteral("earlier run\n"));
    const liveRun::Run r = run({"-start", "2014-03-12T11", "-stop", "2014-03-12T12"});
    ASSERT_TRUE(r.finished);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("No frame was replayed from the recording in " + camera().toStdString() + "/recording"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("No recorded frame in the reading window 2014-03-12 11:00:00.000 to 2014-03-12 12:00:00.000"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(frameNumbers(r.out).empty());
    // A run that wrote no frame leaves an earlier run's file as it was.
    EXPECT_EQ(liveRun::readText(xmlLog()), QStringLiteral("earlier run\n"));
}

TEST_F(PatientMonitorFlow, TheDebugSwitchTracesEachStepOfTheFrameLoop)
{
    const liveRun::Run r = run({"-debug", "-start", "2014-03-12T10-00-59.900", "-stop", "2014-03-12T10-01"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(frameNumbers(r.out), oneTo(1));
    const std::string frame = std::string(84, '.') + "FRAME:1\n";
    std::string reading = "reader - getDataFlow\nreader - has reached start and/or stop\n";
    // The 14 frames before the start are read and dropped, the 15th is
    // processed, the next one is the stop.
    std::string expected = "reader - start loop\n";
    for (int k = 0; k < 15; ++k)
        expected += reading;
    expected += "reader - synch\n"
                "reader - segm\n"
                "reader - PO\n"
                "reader - f2f\n"
                "reader - actors\n"
                "reader - event set actors\n"
                "reader - event set synch\n"
                "reader - event exe\n"
                "reader - print\n"
                "reader - xml\n"
                "reader - listm events\n"
                "reader - done\n"
                "reader - summary\n"
                "reader - clear\n" +
                reading;
    std::string traced;
    for (const std::string& line : linesStartingWith(r.out, "reader - "))
        traced += line + "\n";
    EXPECT_EQ(traced, expected);
    EXPECT_NE(r.out.find("reader - print\n\n" + frame + "reader - xml\n"), std::string::npos) << r.out;
}

// The sample configuration as copied, its operator folder named relative to
// the program ("plugins/operators"), started from a third folder: the
// operators are found from the program's location, the events are
// recognised, and the run's files go where the configuration says.
TEST_F(PatientMonitorFlow, ACopiedConfigurationRunsFromAnyFolder)
{
    const QString parametersFile = recognitionFile("EventRecognitionParameters.xml");
    QString parameters = liveRun::readText(parametersFile);
    parameters.replace(QRegularExpression(QStringLiteral("<OperatorPluginPath>.*</OperatorPluginPath>")),
                       QStringLiteral("<OperatorPluginPath>\"plugins/operators\"</OperatorPluginPath>"));
    // Every level logged: the short scene's person is in zones, a record
    // below the sample's logged level, and that shows the recognition ran.
    parameters.replace(QRegularExpression(QStringLiteral("<XML3AlarmLevel>.*</XML3AlarmLevel>")),
                       QStringLiteral("<XML3AlarmLevel>\"NOTURGENT\"</XML3AlarmLevel>"));
    liveRun::writeText(parametersFile, parameters);
    addParameters({{"PathToStoreOutputs", "\"output/\""}});
    const QTemporaryDir third;
    const liveRun::Run r = liveRun::runProgram(QStringLiteral(VYR_PATIENT_MONITOR_FLOW),
                                               {cfg, camera() + "/recording"}, third.path(), QString());
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("Refused"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("OperatorPath:" VYR_BUILD_DIR "/plugins/operators\n"), std::string::npos) << r.out;
    EXPECT_FALSE(liveRun::activitiesOfTheLog(QDir(third.path()).filePath("events.xml")).empty());
    EXPECT_EQ(mobilesByFrame(cfg + "/output/xml1.xml").size(), 20u);
    EXPECT_FALSE(QFileInfo::exists(xmlLog()));
}

TEST_F(PatientMonitorFlowOfALaterYear, WithoutStampsTheWholeRecordingIsReplayed)
{
    const liveRun::Run r = run({});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("No recorded frame"), std::string::npos) << r.out;
    EXPECT_EQ(frameNumbers(r.out), oneTo(10));
    EXPECT_EQ(mobilesByFrame(xmlLog()).size(), 10u);
}
