// patientMonitorFolderGait run as a process on generated frame folders, with
// the test people detection serving the scene's ground truth.

#include "MonitoringProgramRun.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <string>
#include <vector>

using namespace monitoringTest;

namespace
{

class PatientMonitorFolderGait : public ReplayProgramTest
{
protected:
    static void SetUpTestSuite() { renderOnce({"--frames", "--mobiles", "--context"}); }
};

} // namespace

TEST_F(PatientMonitorFolderGait, RunsTheFramesWithTheWalkingTablesAndTheSummaryAlwaysOn)
{
    // The summary runs whatever the summary switch says.
    addParameters({{"EnableEventSummaryGeneration", "0"}});
    const liveRun::Run r = run(VYR_PATIENT_MONITOR_FOLDER_GAIT, {cfg, frames(), "2"});
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(frameNumbers(r.out), (std::vector<unsigned>{2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(liveRun::occurrences(r.out, "\nNumber of Actors to Summarize:"), 8);
    EXPECT_EQ(mobilesByFrame(recognitionFile("xml1.xml")).size(), 8u);
    // The summary comes before the walking analysis, which writes the tables.
    const std::size_t summary = r.out.find("\n Summary computation:");
    ASSERT_NE(summary, std::string::npos);
    EXPECT_NE(r.out.find("\nStart time:", summary), std::string::npos);
    const QStringList tables =
        QDir(recognitionFile(QString())).entryList({QStringLiteral("walkingInfo_*.csv")}, QDir::Files);
    EXPECT_EQ(tables.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(work.filePath("TotalWalkingInfo.csv")));
    EXPECT_FALSE(QFileInfo::exists(work.filePath("TotalWalkingInfo_DataFlow.csv")));
}
