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
