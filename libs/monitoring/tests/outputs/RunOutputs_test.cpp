// What the replay programs do when their outputs cannot be written (a full
// disk, a read-only folder, a path under a file, a refused database login)
// and when a signal ends them: the output named with the
// system's reason, a failure status, and files that read up to their last
// whole frame. patientMonitorFolder stands for the programs that share the
// run's start and end (patientMonitorXml's own tests have its missing
// input). Full disks and read-only folders are mounted for the test (tmpfs,
// read-only bind): where that is not allowed the cases say so and skip.

#include "MonitoringProgramRun.h"
#include "MountedFolder.h"
#include "PostgresTestServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <signal.h>

using namespace monitoringTest;

namespace
{

const int Frames = 60;
const std::string Refused = "The configuration was refused: the program ends.";

// The frame numbers of a log that reads as XML, with its end added when it
// lacks it; nothing when it does not read.
std::vector<int> loggedFrames(const QString& path, const QString& frameElement)
{
    QString text = liveRun::readText(path);
    if (!text.endsWith(QStringLiteral("</Drasmund>\n")))
        text += QStringLiteral("</Drasmund>\n");
    std::vector<int> frames;
    QDomDocument document;
    if (!document.setContent(text))
        return frames;
    for (QDomElement frame = document.documentElement().firstChildElement(frameElement); !frame.isNull();
         frame = frame.nextSiblingElement(frameElement))
        frames.push_back(frame.attribute(QStringLiteral("frameID")).toInt());
    return frames;
}

bool endsWithRoot(const QString& path)
{
    return liveRun::readText(path).endsWith(QStringLiteral("</Drasmund>\n"));
}

// The count in the end-of-run line of an output ("Output lost: <output>: N
// losses, ..."); 0 without one.
int lossesOf(const std::string& err, const std::string& output)
{
    const QRegularExpression line(QStringLiteral("Output lost: %1: (\\d+) loss")
                                      .arg(QRegularExpression::escape(QString::fromStdString(output))));
    const QRegularExpressionMatch match = line.match(QString::fromStdString(err));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

class RunOutputs : public ReplayProgramTest
{
protected:
    static void SetUpTestSuite()
    {
        renderOnce({"--frames", "--mobiles", "--context"}, QStringLiteral("2014-03-12T10:00:58.100"),
                   Frames / 5.0);
    }

    QString recognitionFolder() const { return cfg + QStringLiteral("/DescriptionBasedEventRecognition"); }

    // The event log at `path` (the sample's is "events.xml" in the working
    // folder).
    void logEventsTo(const QString& path)
    {
        const QString file = recognitionFolder() + QStringLiteral("/EventRecognitionParameters.xml");
        QString parameters = liveRun::readText(file);
        parameters.replace(QRegularExpression(QStringLiteral("<XML3FileName>.*</XML3FileName>")),
                           QStringLiteral("<XML3FileName>\"%1\"</XML3FileName>").arg(path));
        liveRun::writeText(file, parameters);
    }

    QString defaultLog() const { return work.filePath(QStringLiteral("events.xml")); }
};

} // namespace

// The disk of the configuration's recognition folder (the mobile-object file
// xml1.xml and, here, the event log) fills during the run.
TEST_F(RunOutputs, AFullDiskLeavesWholeFramesAndEndsWithAFailure)
{
    const QString copy = work.filePath(QStringLiteral("recognition-copy"));
    ASSERT_TRUE(QDir().rename(recognitionFolder(), copy));
    vyrTest::MountedFolder disk =
        vyrTest::MountedFolder::tmpfs(recognitionFolder().toStdString(), 256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    for (const QString& name : QDir(copy).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(copy + "/" + name, recognitionFolder() + "/" + name));
    const QString log = recognitionFolder() + QStringLiteral("/events.xml");
    const QString mobiles = recognitionFolder() + QStringLiteral("/xml1.xml");
    logEventsTo(log);
    // Two pages left: both files fill them long before the last frame.
    ASSERT_TRUE(disk.fillLeaving("filler", 8192));

    const liveRun::Run r = run(VYR_PATIENT_MONITOR_FOLDER, {cfg, frames()});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(frameNumbers(r.out).size(), std::size_t(Frames)) << "the run goes on";

    const struct
    {
        QString path;
        QString frameElement;
        std::string output;
        std::string message;
    } files[] = {
        {log, QStringLiteral("VYVideoFrame"), "event log", "Output lost: the event log " + log.toStdString()},
        {mobiles, QStringLiteral("MobFrame"), "mobile-object XML file",
         "Output lost: the mobile-object XML file " + mobiles.toStdString()},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.output);
        EXPECT_NE(r.err.find(file.message + " did not take frame "), std::string::npos) << r.err;
        // Whole frames only, each frame once, in order; every other frame
        // counted as lost.
        const std::vector<int> kept = loggedFrames(file.path, file.frameElement);
        ASSERT_FALSE(kept.empty()) << liveRun::readText(file.path).toStdString();
        EXPECT_LT(kept.size(), std::size_t(Frames));
        EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()) &&
                    std::adjacent_find(kept.begin(), kept.end()) == kept.end());
        EXPECT_EQ(lossesOf(r.err, file.output), int(Frames - kept.size()) + (endsWithRoot(file.path) ? 0 : 1))
            << r.err;
    }
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
}

// Outputs that can be checked before the first frame stop the start: the
// output, where and why are named, nothing is replayed and the earlier event
// log stays as it was.
TEST_F(RunOutputs, AnOutputThatCannotBeWrittenStopsTheStart)
{
    const QString earlier = QStringLiteral("<Drasmund version=\"3.00\">earlier run</Drasmund>\n");
    const QString out = work.filePath(QStringLiteral("out"));
    const QString plainFile = work.filePath(QStringLiteral("plain"));
    QDir().mkpath(out);
    liveRun::writeText(plainFile, QStringLiteral("a file\n"));
    const QString readOnly = work.filePath(QStringLiteral("read-only"));
    vyrTest::MountedFolder view = vyrTest::MountedFolder::readOnlyView(out.toStdString(), readOnly.toStdString());

    const struct
    {
        const char* name;
        QString eventLog;                                         // empty: the sample's
        std::vector<std::pair<std::string, std::string>> settings; // replacing the quiet ones
        bool recognitionReadOnly;                                  // xml1.xml's folder mounted read-only
        std::string message;
        bool needsMount;
    } cases[] = {
        {"an event log in a read-only folder", readOnly + "/events.xml", {}, false,
         "The event log " + (readOnly + "/events.xml").toStdString() + " cannot be written: Read-only file system",
         true},
        {"an event log under a regular file", plainFile + "/events.xml", {}, false,
         "The event log " + (plainFile + "/events.xml").toStdString() + " cannot be written: Not a directory",
         false},
        {"a read-only summary folder", QString(), {{"PathToStoreEventSummary", "\"" + readOnly.toStdString() + "/\""}},
         false, "The run summaries' folder " + readOnly.toStdString() + "/ cannot be written: Read-only file system",
         true},
        {"a read-only mobile-object file", QString(), {}, true,
         "The mobile-object XML file " + (recognitionFolder() + "/xml1.xml").toStdString() +
             " cannot be written: Read-only file system",
         true},
    };
    const QString parameters = liveRun::readText(recognitionFolder() + "/EventRecognitionParameters.xml");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsMount && !view.mounted()) {
            std::cout << "[ SKIPPED  ] " << c.name << ": " << view.why() << std::endl;
            continue;
        }
        liveRun::writeText(recognitionFolder() + "/EventRecognitionParameters.xml", parameters);
        if (!c.eventLog.isEmpty())
            logEventsTo(c.eventLog);
        // The case's settings in place of the quiet ones of the same key.
        auto settings = quietParameters(work.path());
        for (const auto& setting : c.settings) {
            for (auto& quiet : settings) {
                if (quiet.first == setting.first)
                    quiet.second = setting.second;
            }
        }
        writeAppParameters(cfg, settings);
        std::unique_ptr<vyrTest::MountedFolder> recognition;
        if (c.recognitionReadOnly) {
            recognition = std::make_unique<vyrTest::MountedFolder>(vyrTest::MountedFolder::readOnlyView(
                recognitionFolder().toStdString(), recognitionFolder().toStdString()));
            ASSERT_TRUE(recognition->mounted()) << recognition->why();
        }
        liveRun::writeText(defaultLog(), earlier);

        const liveRun::Run r = run(VYR_PATIENT_MONITOR_FOLDER, {cfg, frames()});
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(Refused), std::string::npos) << r.err;
        EXPECT_TRUE(frameNumbers(r.out).empty());
        EXPECT_EQ(liveRun::readText(defaultLog()), earlier);
        EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList()) << "nothing made in the folder";
    }
}

// A wrong password against a real server: refused before the first frame,
// with the server's reason; no row stored.
TEST_F(RunOutputs, AWrongDatabasePasswordStopsTheStart)
{
    const std::string unavailable = PostgresTestServer::unavailableReason();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    PostgresTestServer server;
    addParameters({{"EnableDbStorage", "1"},
                   {"dbHost", "\"" + server.host() + "\""},
                   {"dbConnectionPort", std::to_string(server.port())},
                   {"dbName", "\"" + server.database() + "\""},
                   {"dbUser", "\"" + server.user() + "\""},
                   {"dbPassword", "\"not the password\""}});
    const QString earlier = QStringLiteral("<Drasmund version=\"3.00\">earlier run</Drasmund>\n");
    liveRun::writeText(defaultLog(), earlier);

    const liveRun::Run r = run(VYR_PATIENT_MONITOR_FOLDER, {cfg, frames()});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, 1);
    const std::string named = "The database " + server.database() + " at " + server.host() + ":" +
                              std::to_string(server.port()) + " cannot be written: ";
    const std::size_t at = r.err.find(named);
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_NE(r.err.find("password authentication failed", at), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(Refused), std::string::npos) << r.err;
    EXPECT_TRUE(frameNumbers(r.out).empty());
    EXPECT_EQ(liveRun::readText(defaultLog()), earlier);
    EXPECT_TRUE(server.column("select raw_mobframe from xml.kemo_mobframe_t").empty());
    EXPECT_TRUE(server.column("select raw_data from parse.halvonet_event_t").empty());
}

// SIGTERM or SIGINT during the run: the frame under way finishes, both XML
// files are ended, the summary is computed, and the status says which signal
// ended the run. A second signal ends the program at once.
TEST_F(RunOutputs, ASignalEndsTheRunCleanlyAndASecondOneAtOnce)
{
    const struct
    {
        const char* name;
        std::vector<int> sent;
        int status; // -1: ended by the signal itself
        const char* line;
    } cases[] = {
        {"SIGTERM", {SIGTERM}, 143, "The run was stopped by SIGTERM"},
        {"SIGINT", {SIGINT}, 130, "The run was stopped by SIGINT"},
        {"SIGTERM then SIGINT", {SIGTERM, SIGINT}, -1, nullptr},
    };
    const QString log = defaultLog();
    const QString mobiles = recognitionFolder() + QStringLiteral("/xml1.xml");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(log);
        QFile::remove(mobiles);
        const SignalledRun r =
            runSignalled(QStringLiteral(VYR_PATIENT_MONITOR_FOLDER), {cfg, frames()}, work.path(), c.sent);
        ASSERT_TRUE(r.reachedThirdFrame) << r.out;
        ASSERT_TRUE(r.finished);
        if (c.status < 0) {
            EXPECT_TRUE(r.crashed) << r.err;
            continue;
        }
        EXPECT_FALSE(r.crashed);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
        const std::size_t replayed = frameNumbers(r.out).size();
        EXPECT_LT(replayed, std::size_t(Frames)) << "the run stopped early";
        // Every frame replayed is in both files, which are ended.
        EXPECT_TRUE(endsWithRoot(log));
        EXPECT_TRUE(endsWithRoot(mobiles));
        EXPECT_EQ(loggedFrames(log, QStringLiteral("VYVideoFrame")).size(), replayed);
        EXPECT_EQ(loggedFrames(mobiles, QStringLiteral("MobFrame")).size(), replayed);
        EXPECT_NE(r.out.find("\n Summary computation:"), std::string::npos);
    }
}

namespace
{

// A scene whose frames cross midnight: 20 frames from 23:59:58.1.
class RunOutputsOverMidnight : public ReplayProgramTest
{
protected:
    static void SetUpTestSuite()
    {
        renderOnce({"--frames", "--mobiles", "--context"}, QStringLiteral("2014-03-12T23:59:58.100"), 4.0);
    }
};

} // namespace

// With the daily roll-over of the settings, each of the two XML files is
// ended with the last frame of the day and kept under its dated name; the
// frames of the new day go to a new file under the usual name. Each file is
// well-formed and holds the frames of one day, every frame once.
TEST_F(RunOutputsOverMidnight, TheXmlFilesRollOverWithTheFramesDay)
{
    addParameters({{"OutputFilesRollOver", "\"day\""}, {"OutputFileMaxMegabytes", "1024"}, {"OutputFilesKept", "3"}});
    const liveRun::Run r = run(VYR_PATIENT_MONITOR_FOLDER, {cfg, frames()});
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::size_t replayed = frameNumbers(r.out).size();
    ASSERT_EQ(replayed, 20u);

    const QString recognition = cfg + QStringLiteral("/DescriptionBasedEventRecognition/");
    const struct
    {
        QString current;
        QString dated;
        QString frameElement;
    } files[] = {
        {work.filePath(QStringLiteral("events.xml")), work.filePath(QStringLiteral("events-20140312-001.xml")),
         QStringLiteral("VYVideoFrame")},
        {recognition + "xml1.xml", recognition + "xml1-20140312-001.xml", QStringLiteral("MobFrame")},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.current.toStdString());
        ASSERT_TRUE(endsWithRoot(file.dated));
        ASSERT_TRUE(endsWithRoot(file.current));
        const std::vector<int> before = loggedFrames(file.dated, file.frameElement);
        const std::vector<int> after = loggedFrames(file.current, file.frameElement);
        // 23:59:58.1 to 23:59:59.9 at 5 frames a second.
        EXPECT_EQ(before.size(), 10u);
        EXPECT_EQ(before.size() + after.size(), replayed);
        ASSERT_FALSE(after.empty());
        EXPECT_LT(before.back(), after.front());
    }
}
