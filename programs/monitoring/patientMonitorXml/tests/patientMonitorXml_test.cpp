// patientMonitorXml run as a process on a generated frame folder and the
// mobile-object XML of the same frames, with standard input not a terminal.

#include "MonitoringProgramRun.h"

#include <gtest/gtest.h>


#include <map>
#include <string>
#include <vector>

using namespace monitoringTest;

namespace
{

// Matched at position 0 of the output in the index test, so the whole text, line end included, has
// to come first.
const char* const Usage = "You are expected to provide the path to the configuration files and to the RGB-D Images "
                          "as parameters (the third, but optional, parameter is the starting time in frame unit).\n";

// The text of each frame of the run: what follows each FRAME line up to the
// next one.
std::vector<std::string> frameTexts(const std::string& out)
{
    // Leaves out the line break before the dots, so each returned text starts with the dots
    // themselves.
    const std::string mark = "....................................................................................FRAME:";
    std::vector<std::string> texts;
    // The loop has no step of its own: the body moves at to the next mark, and the last mark sets
    // it to npos, which ends the loop. Text ahead of the first mark is dropped, and output without
    // a mark gives an empty vector.
    for (std::size_t at = out.find(mark); at != std::string::npos;) {
        // The search starts behind the current mark, or it would find the same one again and never
        // end.
        const std::size_t next = out.find(mark, at + mark.size());
        // The last text runs to the end of the output, so it also holds whatever the program
        // prints after its last frame.
        texts.push_back(out.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return texts;
}

class PatientMonitorXml : public ReplayProgramTest
{
protected:
    // GoogleTest calls this once before the first test of the suite, so the tests share one
    // rendered scene and must not change it.
    static void SetUpTestSuite() { renderOnce({"--frames", "--mobiles", "--context"}); }

    // A configuration reading the XML file at xmlPath.
    QString configuration(const QString& xmlPath)
    {
        // The path is put in double quotes as the setting's value. The setting is added before the
        // folder is returned, so a test can pass the call straight in as the program's first
        // argument.
        addParameters({{"PathToReadXML1", "\"" + xmlPath.toStdString() + "\""}});
        return cfg;
    }

    // Hides the base class's run, hence the qualified call; without it this function would call
    // itself.
    liveRun::Run run(const QStringList& arguments) { return ReplayProgramTest::run(VYR_PATIENT_MONITOR_XML, arguments); }
};

} // namespace

TEST_F(PatientMonitorXml, ActorsOfEachFrameComeBackInTheFilesOrder)
{
    const QString xml = camera() + "/mobiles.xml";
    const auto expected = mobilesByFrame(xml);
    // Fixes the scene at ten frames, which the lookups by frame number further down rely on.
    ASSERT_EQ(expected.size(), 10u);
    const QString cfg = configuration(xml);
    // Needs this-> because the new variable run already hides the method in its own initialiser.
    const liveRun::Run run = this->run({cfg, camera() + "/frames/"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    const std::vector<std::string> frames = frameTexts(run.out);
    // Fatal rather than EXPECT: with more texts than XML frames, expected.at(f) would throw.
    ASSERT_EQ(frames.size(), 10u) << run.out;
    std::size_t withTwo = 0;
    for (unsigned f = 0; f < frames.size(); ++f) {
        // Frame folders are numbered from 0 like the XML frames; the line
        // shows the count of processed frames.
        EXPECT_EQ(frames[f].rfind(
                      "....................................................................................FRAME:" +
                          std::to_string(f) + "\n",
                      0),
                  0u)
            << frames[f];
        // An id is the text between the label and the next blank. The ids are kept in the order
        // printed, so the comparison covers order as well as content.
        std::vector<std::string> ids;
        for (std::size_t at = frames[f].find("\nExisting Actor ID:"); at != std::string::npos;
             at = frames[f].find("\nExisting Actor ID:", at + 1)) {
            const std::size_t from = at + std::string("\nExisting Actor ID:").size();
            ids.push_back(frames[f].substr(from, frames[f].find(' ', from) - from));
        }
        EXPECT_EQ(ids, expected.at(f)) << "frame " << f;
        // The comparison counts as 1 or 0, so this totals the frames with exactly two actors.
        withTwo += ids.size() == 2;
    }
    // Without a frame of two actors, the order check above would pass without having tested any
    // order.
    EXPECT_GT(withTwo, 0u) << "both people are seen";
    EXPECT_NE(run.out.find("\nParameter files Common Path: " + cfg.toStdString()), std::string::npos);
    EXPECT_NE(run.out.find("\nKinect Images Path:" + camera().toStdString() + "/frames/"), std::string::npos);
    EXPECT_NE(run.out.find("\nNumber of Actors to Summarize:"), std::string::npos);
    const std::size_t chain = run.out.find("\n Chain computation:\nStart time:");
    const std::size_t summary = run.out.find("\n Summary computation:");
    // Both positions are checked before they are compared: npos is the largest value, so a missing
    // summary would otherwise satisfy the "less than" check.
    EXPECT_NE(chain, std::string::npos);
    EXPECT_NE(summary, std::string::npos);
    EXPECT_LT(chain, summary);
}

TEST_F(PatientMonitorXml, StartIndexBeyondTheFramesOrNotANumberAndNegativeIndex)
{
    const QString cfg = configuration(camera() + "/mobiles.xml");
    const QString frames = camera() + "/frames/";
    struct IndexCase
    {
        const char* index;
        int frameLines; // -1: the usage text
    };
    // Of the ten frames 0 to 9, a start at 8 leaves 8 and 9, so two frame lines, and a start at 40
    // leaves none. "x" still gives all ten, as a start at 0 would. "-1" is turned down with the
    // usage text, yet the exit status stays 0.
    const IndexCase cases[] = {{"8", 2}, {"40", 0}, {"x", 10}, {"-1", -1}};
    for (const IndexCase& c : cases) {
        const liveRun::Run run = this->run({cfg, frames, c.index});
        EXPECT_EQ(run.status, 0) << c.index;
        if (c.frameLines < 0) {
            EXPECT_EQ(run.out.rfind(Usage, 0), 0u) << run.out;
            // The usage text must come instead of a start, so the line naming the configuration
            // path may not appear.
            EXPECT_EQ(run.out.find("Parameter files"), std::string::npos);
            continue;
        }
        EXPECT_EQ(frameTexts(run.out).size(), std::size_t(c.frameLines)) << c.index;
        // Holds for the start at 40 too: a run without a single frame still reaches its summary.
        EXPECT_NE(run.out.find("\n Summary computation:"), std::string::npos) << c.index;
    }
    // With the frame folder left out, the program answers as it does for the negative index.
    const liveRun::Run usage = run({cfg});
    EXPECT_EQ(usage.status, 0);
    EXPECT_EQ(usage.out.rfind(Usage, 0), 0u);
}

// A file to read that is not there stops the start, naming it, and leaves
// the event log of an earlier run as it was; a file that is there but holds
// no frame gives frames without actors.
TEST_F(PatientMonitorXml, AMissingXmlFileStopsTheStartAndAnEmptyOneGivesFramesWithoutActors)
{
    const QString earlier = QStringLiteral("<Drasmund version=\"3.00\">earlier run</Drasmund>\n");
    const QString log = work.filePath(QStringLiteral("events.xml"));
    const QString missing = work.filePath("missing.xml");
    // Written before the refused run, so that the comparison afterwards can tell an untouched log
    // from one that was emptied or rewritten.
    liveRun::writeText(log, earlier);
    const liveRun::Run refused = this->run({configuration(missing), camera() + "/frames/"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("The mobile-object XML file to read (PathToReadXML1) " + missing.toStdString() +
                               " cannot be read: No such file or directory"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("The configuration was refused: the program ends."), std::string::npos);
    // The refusal has to come before the first frame is processed.
    EXPECT_TRUE(frameTexts(refused.out).empty());
    EXPECT_EQ(liveRun::readText(log), earlier);

    const QString empty = work.filePath("empty.xml");
    liveRun::writeText(empty, QString());
    const liveRun::Run run = this->run({configuration(empty), camera() + "/frames/"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(frameTexts(run.out).size(), 10u);
    EXPECT_EQ(run.out.find("Existing Actor ID:"), std::string::npos);
}
