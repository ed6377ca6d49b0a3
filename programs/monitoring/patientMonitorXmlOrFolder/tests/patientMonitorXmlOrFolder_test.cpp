// patientMonitorXmlOrFolder run as a process on generated frame folders: in
// detection mode with the test people detection serving the scene's ground
// truth, then in XML mode on the file the first run wrote.

#include "MonitoringProgramRun.h"

#include <gtest/gtest.h>

#include <QFile>

#include <string>
#include <vector>

using namespace monitoringTest;

namespace
{

class PatientMonitorXmlOrFolder : public ReplayProgramTest
{
protected:
    static void SetUpTestSuite() { renderOnce({"--frames", "--mobiles", "--context"}); }
};

// The processed-frame counts of the run: every second frame line.
std::vector<unsigned> counters(const std::vector<unsigned>& lines)
{
    std::vector<unsigned> numbers;
    for (std::size_t k = 1; k < lines.size(); k += 2)
        numbers.push_back(lines[k]);
    return numbers;
}

} // namespace

TEST_F(PatientMonitorXmlOrFolder, DetectionModeWritesTheActorsThatXmlModeReadsBack)
{
    const liveRun::Run detected = run(VYR_PATIENT_MONITOR_XML_OR_FOLDER, {cfg, frames(), "5"});
    ASSERT_TRUE(detected.finished);
    ASSERT_EQ(detected.status, 0) << detected.err;
    EXPECT_NE(detected.out.find("\nRunning PDT\n"), std::string::npos);
    // Each frame shows its entry index, then the count of processed frames.
    EXPECT_EQ(frameNumbers(detected.out), (std::vector<unsigned>{5, 0, 6, 1, 7, 2, 8, 3, 9, 4}));
    const QString written = recognitionFile("xml1w.xml");
    const auto detectedActors = mobilesByFrame(written);
    ASSERT_EQ(detectedActors.size(), 5u);
    EXPECT_EQ(detectedActors.begin()->first, 5u);

    const QString kept = work.filePath("detected.xml");
    ASSERT_TRUE(QFile::copy(written, kept));
    addParameters({{"runFromXML1", "1"}, {"PathToReadXML1", "\"" + kept.toStdString() + "\""}});
    const liveRun::Run replayed = run(VYR_PATIENT_MONITOR_XML_OR_FOLDER, {cfg, frames(), "5"});
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_NE(replayed.out.find("\nRunning reader\nX:" + kept.toStdString()), std::string::npos) << replayed.out;
    EXPECT_EQ(counters(frameNumbers(replayed.out)), (std::vector<unsigned>{0, 1, 2, 3, 4}));
    EXPECT_EQ(mobilesByFrame(written), detectedActors);
    EXPECT_EQ(liveRun::occurrences(replayed.out, "\nNumber of Actors to Summarize:"), 5);
}
