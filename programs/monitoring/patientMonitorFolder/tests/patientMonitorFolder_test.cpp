// patientMonitorFolder run as a process on generated frame folders, with the
// test people detection serving the scene's ground truth; its mobile-object
// XML file read back by patientMonitorXml.

#include "MonitoringProgramRun.h"

#include <QRegularExpression>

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
        const char* text;   // the new content; nullptr: the file is removed, or edited by the pattern
        const char* named;  // what the refusal names
        const char* pattern = nullptr;     // its first match is replaced
        const char* replacement = nullptr;
    };
    const Case cases[] = {
        {"f2fTracking/paramTracking.txt", "Weight3DDist: 1\n", "f2fTracking//paramTracking.txt"},
        {"depthSegmentation/paramsNew.txt", nullptr, "depthSegmentation/paramsNew.txt"},
        {"DescriptionBasedEventRecognition/EventRecognitionParameters.xml", nullptr,
         "DescriptionBasedEventRecognition/EventRecognitionParameters.xml"},
        {"DescriptionBasedEventRecognition/models.list", nullptr, "DescriptionBasedEventRecognition/models.list"},
        // Values and files without which nobody would be seen or no event
        // recognised.
        {"DescriptionBasedEventRecognition/vyr_context.xml", nullptr, "vyr_context.xml was refused: zone \"",
         "<x>[^<]*</x>", "<x>.Nan</x>"},
        {"DescriptionBasedEventRecognition/EventRecognitionParameters.xml", nullptr,
         "EventRecognitionParameters.xml was refused: PersonSittingMaxHeight = inf",
         "<PersonSittingMaxHeight>[^<]*<", "<PersonSittingMaxHeight>.Inf<"},
        {"DescriptionBasedEventRecognition/objects.txt", nullptr, "objects.txt: No such file or directory"},
        {"DescriptionBasedEventRecognition/operators.txt", nullptr, "operators.txt: No such file or directory"},
        {"DescriptionBasedEventRecognition/room.model", nullptr, "room.model: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.named);
        const QString path = cfg + QLatin1Char('/') + QLatin1String(c.file);
        const QString kept = liveRun::readText(path);
        if (c.text) {
            liveRun::writeText(path, QString::fromLatin1(c.text));
        } else if (c.pattern) {
            QString edited = kept;
            const QRegularExpressionMatch match = QRegularExpression(QLatin1String(c.pattern)).match(kept);
            ASSERT_TRUE(match.hasMatch());
            edited.replace(match.capturedStart(), match.capturedLength(), QLatin1String(c.replacement));
            liveRun::writeText(path, edited);
        } else {
            QFile::remove(path);
        }
        liveRun::writeText(log, earlier);
        const liveRun::Run r = run(VYR_PATIENT_MONITOR_FOLDER, {cfg, frames()});
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.status, 1);
        // The refusal's line names the first cause.
        const std::vector<std::string> refusals = linesStartingWith(r.err, "Refused: ");
        ASSERT_FALSE(refusals.empty()) << r.err;
        EXPECT_NE(refusals.front().find(c.named), std::string::npos) << r.err;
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

// Without a display (neither DISPLAY nor WAYLAND_DISPLAY, no platform
// chosen): with ShowGUI 0 the run goes on headless; with ShowGUI 1 the
// program says in one line that it has no display for its windows and ends
// with status 1 before its first frame.
TEST_F(PatientMonitorFolder, WithoutADisplayRunsHeadlessOrSaysWhyNot)
{
    for (const bool windows : {false, true}) {
        SCOPED_TRACE(windows);
        auto parameters = quietParameters(work.path());
        for (auto& p : parameters)
            if (p.first == "ShowGUI")
                p.second = windows ? "1" : "0";
        writeAppParameters(cfg, parameters);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(work.path());
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(VYR_PATIENT_MONITOR_FOLDER), {cfg, frames()});
        ASSERT_TRUE(process.waitForFinished(400000));
        const std::string out = process.readAllStandardOutput().toStdString();
        const std::string err = process.readAllStandardError().toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        if (!windows) {
            EXPECT_EQ(process.exitCode(), 0) << err;
            EXPECT_FALSE(frameNumbers(out).empty());
            continue;
        }
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_EQ(linesStartingWith(err, "No display"),
                  std::vector<std::string>{"No display to open the program's windows on (DISPLAY and WAYLAND_DISPLAY "
                                           "are unset): the program ends."})
            << err;
        EXPECT_TRUE(frameNumbers(out).empty());
    }
}
