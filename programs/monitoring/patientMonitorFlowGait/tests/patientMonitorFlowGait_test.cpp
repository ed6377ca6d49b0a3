// patientMonitorFlowGait run as a process on a generated recording, with the
// test people detection serving the scene's ground truth and standard input
// not a terminal.

#include "MonitoringProgramRun.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <string>
#include <vector>

using namespace monitoringTest;

namespace
{

class PatientMonitorFlowGait : public ReplayProgramTest
{
protected:
    // The suite shares one rendering with renderOnce's default start time and length; the stamps
    // and frame counts in the tests depend on those defaults.
    static void SetUpTestSuite() { renderOnce({"--compressed", "--mobiles", "--context"}); }
};

} // namespace

TEST_F(PatientMonitorFlowGait, ReplaysBetweenThePositionalStampsWithTheWalkingTables)
{
    // Frames at 58.1 s to 59.9 s; the stop at 59.0 s keeps the first five.
    const liveRun::Run r =
        run(VYR_PATIENT_MONITOR_FLOW_GAIT, {cfg, camera() + "/recording", "2014-03-12", "2014-03-12T10-00-59.000"});
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.status, 0) << r.err;
    // A stamp with only a date is read as midnight, so this start lies before the first frame and
    // cuts nothing off.
    EXPECT_NE(r.out.find("start reading (2014-03-12) : 2014/3/12, 0h 0mn 0.0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("stop reading (2014-03-12T10-00-59.000) : 2014/3/12, 10h 0mn 59.0\n"), std::string::npos);
    // Frames come 0.2 s apart: 58.1, 58.3, 58.5, 58.7 and 58.9 pass, and 59.1 is past the stop.
    // Numbering starts at 1.
    EXPECT_EQ(frameNumbers(r.out), (std::vector<unsigned>{1, 2, 3, 4, 5}));
    EXPECT_EQ(liveRun::actorCounts(r.out).size(), 5u);
    EXPECT_NE(r.out.find("REACHED asked stop reading time (press)"), std::string::npos);
    EXPECT_EQ(mobilesByFrame(recognitionFile("xml1.xml")).size(), 5u);
    // The run's own table goes to the recognition folder, the cumulative one to the working
    // folder.
    EXPECT_EQ(QDir(recognitionFile(QString())).entryList({QStringLiteral("walkingInfo_*.csv")}, QDir::Files).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(work.filePath("TotalWalkingInfo_DataFlow.csv")));
}

TEST_F(PatientMonitorFlowGait, AWindowWithoutFramesEndsWithAFailureStatus)
{
    // Stamps down to the hour span 11:00 to 12:00, while the recording lies within 10:00.
    const liveRun::Run r = run(VYR_PATIENT_MONITOR_FLOW_GAIT, {cfg, camera() + "/recording", "2014-03-12T11", "2014-03-12T12"});
    ASSERT_TRUE(r.finished);
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(frameNumbers(r.out).empty());
    EXPECT_NE(r.out.find("No frame was replayed from the recording in"), std::string::npos) << r.out;
}

TEST_F(PatientMonitorFlowGait, FewerThanTwoArgumentsGiveTheUsageText)
{
    const liveRun::Run r = run(VYR_PATIENT_MONITOR_FLOW_GAIT, {cfg});
    EXPECT_EQ(r.status, 0);
    // Searching backwards from position 0 matches only at the very start, so nothing may be
    // printed before the usage text.
    EXPECT_EQ(r.out.rfind("You are expected to provide the path to the configuration files", 0), 0u) << r.out;
}
