// patientMonitorFolder run as a process on generated frame folders, with the
// test people detection serving the scene's ground truth; its mobile-object
// XML file read back by patientMonitorXml.

#include "MonitoringProgramRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace monitoringTest;

namespace
{

class PatientMonitorFolder : public ReplayProgramTest
{
protected:
    static void SetUpTestSuite() { renderOnce({"--frames", "--mobiles", "--context"}); }
};

// The actor identifiers printed by patientMonitorXml, per frame line.
std::vector<std::vector<std::string>> actorsPerFrame(const std::string& out)
{
    const std::string mark = std::string(84, '.') + "FRAME:";
    const std::string actor = "\nExisting Actor ID:";
    std::vector<std::vector<std::string>> frames;
    for (std::size_t at = out.find(mark); at != std::string::npos;) {
        const std::size_t next = out.find(mark, at + 1);
        const std::string text = out.substr(at, next == std::string::npos ? std::string::npos : next - at);
        std::vector<std::string> ids;
        for (std::size_t a = text.find(actor); a != std::string::npos; a = text.find(actor, a + 1)) {
            const std::size_t from = a + actor.size();
            ids.push_back(text.substr(from, text.find(' ', from) - from));
        }
        frames.push_back(ids);
        at = next;
    }
    return frames;
}

} // namespace

TEST_F(PatientMonitorFolder, EveryFrameIsLoggedAndTheLogIsReadBackByTheXmlReplay)
{
    const liveRun::Run folder = run(VYR_PATIENT_MONITOR_FOLDER, {cfg, frames()});
    ASSERT_TRUE(folder.finished);
    ASSERT_EQ(folder.status, 0) << folder.err;
    EXPECT_EQ(frameNumbers(folder.out), (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(liveRun::actorCounts(folder.out).size(), 10u);
    EXPECT_EQ(liveRun::occurrences(folder.out, "\nNumber of Actors to Summarize:"), 10);
    EXPECT_NE(folder.out.find("\n Summary computation:"), std::string::npos);

    // One frame element per frame folder, numbered like the folders, both
    // people tracked in most of them.
    const QString log = recognitionFile("xml1.xml");
    const auto logged = mobilesByFrame(log);
    ASSERT_EQ(logged.size(), 10u);
    EXPECT_EQ(logged.begin()->first, 0u);
    std::size_t withTwo = 0;
    for (const auto& frame : logged)
        withTwo += frame.second.size() == 2;
    EXPECT_GE(withTwo, 5u);

    // The replay of that log gives each frame's actors in the log's order.
    addParameters({{"PathToReadXML1", "\"" + log.toStdString() + "\""}});
    const liveRun::Run xml = run(VYR_PATIENT_MONITOR_XML, {cfg, frames()});
    ASSERT_EQ(xml.status, 0) << xml.err;
    const auto read = actorsPerFrame(xml.out);
    ASSERT_EQ(read.size(), 10u);
    for (unsigned f = 0; f < 10; ++f)
        EXPECT_EQ(read[f], logged.at(f)) << "frame " << f;
}

TEST_F(PatientMonitorFolder, StartIndexAndUsage)
{
    struct IndexCase
    {
        const char* index;
        std::vector<unsigned> frames;
    };
    const IndexCase cases[] = {{"8", {8, 9}}, {"12", {}}, {"none", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}};
    for (const IndexCase& c : cases) {
        const liveRun::Run r = run(VYR_PATIENT_MONITOR_FOLDER, {cfg, frames(), c.index});
        EXPECT_EQ(r.status, 0) << c.index;
        EXPECT_EQ(frameNumbers(r.out), c.frames) << c.index;
        // The end of the run comes even when no frame was processed.
        EXPECT_NE(r.out.find("\n Summary computation:"), std::string::npos) << c.index;
    }
    const std::string usage = "You are expected to provide the path to the configuration files and to the RGB-D "
                              "Images as parameters (the third, but optional, parameter is the starting time in "
                              "frame unit).\n";
    for (const QStringList& arguments : {QStringList{cfg}, QStringList{cfg, frames(), "-3"}}) {
        const liveRun::Run r = run(VYR_PATIENT_MONITOR_FOLDER, arguments);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind(usage, 0), 0u) << r.out;
    }
}

// A configuration that cannot work stops the program before its first frame,
// with status 1 and a line naming the refused file; the event log of an
// earlier run is left as it was.
TEST_F(PatientMonitorFolder, RefusedConfigurationDoesNotStart)
{
    const QString earlier = QStringLiteral("<Drasmund version=\"3.00\">earlier run</Drasmund>\n");
    const QString log = work.filePath(QStringLiteral("events.xml"));
    struct Case
    {
        const char* file;   // in the configuration folder
        const char* text;   // nullptr: the file is removed
        const char* named;  // what the line names
    };
    const Case cases[] = {
        {"f2fTracking/paramTracking.txt", "Weight3DDist: 1\n", "f2fTracking//paramTracking.txt"},
        {"depthSegmentation/paramsNew.txt", nullptr, "depthSegmentation/paramsNew.txt"},
        {"DescriptionBasedEventRecognition/EventRecognitionParameters.xml", nullptr,
         "DescriptionBasedEventRecognition/EventRecognitionParameters.xml"},
        {"DescriptionBasedEventRecognition/models.list", nullptr, "DescriptionBasedEventRecognition/models.list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = cfg + QLatin1Char('/') + QLatin1String(c.file);
        const QString kept = liveRun::readText(path);
        if (c.text)
            liveRun::writeText(path, QString::fromLatin1(c.text));
        else
            QFile::remove(path);
        liveRun::writeText(log, earlier);
        const liveRun::Run r = run(VYR_PATIENT_MONITOR_FOLDER, {cfg, frames()});
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("The configuration was refused: the program ends."), std::string::npos) << r.err;
        EXPECT_TRUE(frameNumbers(r.out).empty());
        EXPECT_EQ(liveRun::readText(log), earlier);
        liveRun::writeText(path, kept);
    }
}

// A run that processes no frame (a start after the last frame, a frame
// folder that is not there) leaves an earlier run's event log as it was.
TEST_F(PatientMonitorFolder, RunWithoutFramesLeavesThePreviousEventLog)
{
    const QString earlier = QStringLiteral("<Drasmund version=\"3.00\">earlier run</Drasmund>\n");
    const QString log = work.filePath(QStringLiteral("events.xml"));
    for (const QStringList& arguments : {QStringList{cfg, frames(), "12"}, QStringList{cfg, frames() + "missing/"}}) {
        liveRun::writeText(log, earlier);
        const liveRun::Run r = run(VYR_PATIENT_MONITOR_FOLDER, arguments);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(frameNumbers(r.out).empty());
        EXPECT_EQ(liveRun::readText(log), earlier) << arguments.join(' ').toStdString();
    }
    // A run with frames starts the log again.
    const liveRun::Run r = run(VYR_PATIENT_MONITOR_FOLDER, {cfg, frames(), "8"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(liveRun::readText(log).indexOf(QStringLiteral("earlier run")), -1);
}


// The run summary's folder is made when it is not there; one that cannot be
// made stops the program before its first frame, naming it.
TEST_F(PatientMonitorFolder, SummaryFolderIsMadeOrRefused)
{
    const QString fresh = work.filePath(QStringLiteral("new/summaries/"));
    liveRun::writeText(work.filePath(QStringLiteral("plain-file")), QStringLiteral("x"));
    const QString impossible = work.filePath(QStringLiteral("plain-file/summaries/"));

    const auto summariesIn = [this](const QString& folder) {
        auto parameters = quietParameters(work.path());
        for (auto& p : parameters)
            if (p.first == "PathToStoreEventSummary")
                p.second = "\"" + folder.toStdString() + "\"";
        writeAppParameters(cfg, parameters);
    };
    summariesIn(fresh);
    liveRun::Run r = run(VYR_PATIENT_MONITOR_FOLDER, {cfg, frames()});
    EXPECT_EQ(r.status, 0) << r.err;
    // People walking across the room give no alert, so no page: the folder
    // is there all the same.
    EXPECT_TRUE(QDir(fresh).exists());

    summariesIn(impossible);
    r = run(VYR_PATIENT_MONITOR_FOLDER, {cfg, frames()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("The run summaries' folder " + impossible.toStdString() + " cannot be made"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(frameNumbers(r.out).empty());
}
