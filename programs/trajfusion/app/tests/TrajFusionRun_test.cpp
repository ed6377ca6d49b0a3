// The fusion program's whole wiring in the test's process, on a generated
// two-camera room: the scene's ground truth as each camera's people
// detection, the build's frame-to-frame tracker, real threads, a key press
// in the window for the matching. Then the program itself as a process.

#include "DisplayWindow.h"
#include "MasterThread.h"
#include "OfflineMatching.h"
#include "Thread.h"
#include "TrajFusionStartUp.h"
#include "TwoCameraRun.h"
#include "MatchingRunner.h"

#include "ConsoleOutput.h"
#include "PluginFolder.h"
#include "TestApplication.h"
#include "mroAbstractProcessFactory.h"
#include "mroPluginManager.h"
#include "monitoring/DepthChain.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace {

const int sceneFrames = 61;

QString work()
{
    return QString::fromStdString(::testing::TempDir());
}

// The two-camera room rendered once per test program: frame folders,
// context files and ground-truth actors of both cameras.
const QString& scene()
{
    static QString folder;
    if (folder.isEmpty()) {
        folder = work() + "/two-camera-scene";
        QDir(folder).removeRecursively();
        QProcess generator;
        generator.start(QStringLiteral(VYR_SCENEGEN),
                        {QStringLiteral(VYR_SOURCE_DIR "/testdata/scenes/two-camera-room.json"), "-o", folder,
                         "--frames", "--context", "--mobiles", "--last", QString::number(sceneFrames - 1), "-q"});
        EXPECT_TRUE(generator.waitForFinished(300000));
        EXPECT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
    }
    return folder;
}

QString frames(int camera)
{
    return scene() + "/cam" + QString::number(camera) + "/frames";
}

// A copy of one camera's recording under `name`, holding the frames
// `keep` accepts.
QString copyOfRecording(int camera, const QString& name, const std::function<bool(int)>& keep)
{
    const QString copy = work() + "/" + name;
    QDir(copy).removeRecursively();
    std::filesystem::copy(frames(camera).toStdString(), copy.toStdString(), std::filesystem::copy_options::recursive);
    for (int f = 0; f < sceneFrames; ++f)
        if (!keep(f))
            QDir(copy + QStringLiteral("/view%1").arg(f, 8, 10, QLatin1Char('0'))).removeRecursively();
    return copy;
}

// A run's folders: the root with each camera's context and tracker
// parameters and the results folder, and the detection folder naming each
// camera's ground truth in camera order.
struct RunFolders
{
    std::string root;
    std::string detection;
};

RunFolders makeRun(const QString& name)
{
    const QString folder = work() + "/" + name;
    QDir(folder).removeRecursively();
    EXPECT_TRUE(twoCameraRun::makeProgramRoot(scene(), folder + "/root/", VYR_MONITORING_CONFIG "/f2fTracking/paramTracking.txt"));
    EXPECT_TRUE(twoCameraRun::makeTruthDetection(scene(), folder + "/detection"));
    return {(folder + "/root/").toStdString(), (folder + "/detection").toStdString()};
}

QStringList chainPlugins()
{
    return {QStringLiteral(VYR_BUILD_DIR "/tests/plugins/libtestGroundTruthDetectionPlugin.so"),
            QStringLiteral(VYR_BUILD_DIR "/plugins/libf2fTrackerPlugin.so")};
}

// The plug-ins of a test, loaded afresh.
struct LoadedPlugins
{
    explicit LoadedPlugins(const QStringList& files) : folder(files)
    {
        EXPECT_TRUE(folder.isValid());
        mroPluginManager::instance()->uninitialize();
        // Both detections register under one type name, the first
        // registration kept: the one of an earlier test goes first.
        mroAbstractProcessFactory::instance()->unregisterProcessType(DepthChain::DetectionType);
        mroPluginManager::instance()->initialize();
    }
    ~LoadedPlugins() { mroPluginManager::instance()->uninitialize(); }
    vyrTest::PluginFolder folder;
};

TrajFusionStartUp::Arguments argumentsOf(const RunFolders& run, const QString& camera0, const QString& camera1,
                                         int startFrame = 0)
{
    TrajFusionStartUp::Arguments arguments;
    arguments.startFrame = startFrame;
    arguments.detectionFolder = run.detection;
    arguments.root = run.root;
    arguments.recordings[0] = camera0.toStdString();
    arguments.recordings[1] = camera1.toStdString();
    return arguments;
}

// Builds, starts and runs the event loop until the run ends by itself, or
// by the window's closing after `closeAfterMs` when given (false when it
// had not ended after two minutes); the threads are joined.
bool runToTheEnd(TrajFusionStartUp& program, const TrajFusionStartUp::Arguments& arguments, int closeAfterMs = -1)
{
    if (!program.build(arguments))
        return false;
    bool ended = true;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        ended = false;
        QCoreApplication::quit();
    });
    watchdog.start(120000);
    if (closeAfterMs >= 0)
        QTimer::singleShot(closeAfterMs, [&] { program.window()->graphicsView().close(); });
    program.start();
    testApplication().exec();
    program.stop();
    return ended;
}

int occurrences(const std::string& text, const std::string& what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

std::vector<std::string> filesIn(const std::string& folder, const std::string& start)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(start, 0) == 0)
            found.push_back(name);
    }
    return found;
}

} // namespace

TEST(FusionRun, TracksBothCamerasAndFusesTheirTrajectoriesOnAKeyPress)
{
    testApplication();
    LoadedPlugins plugins(chainPlugins());
    const RunFolders run = makeRun("fused");
    TrajFusionStartUp program;
    bool ended = false;
    const auto printed = vyrTest::ConsoleOutput::of(
        [&] { ended = runToTheEnd(program, argumentsOf(run, frames(0), frames(1))); });
    ASSERT_TRUE(ended) << printed.err.substr(printed.err.size() > 3000 ? printed.err.size() - 3000 : 0);

    // Both workers read every frame, the last ones included, and the
    // reference's end quit the run.
    for (int f = 0; f < sceneFrames; ++f)
        for (int c = 0; c < 2; ++c)
            EXPECT_NE(printed.err.find("[ Camera:  " + std::to_string(c) + "  Frame:  " + std::to_string(f) + " "),
                      std::string::npos)
                << "camera " << c << ", frame " << f;
    EXPECT_NE(printed.err.find(" Worker Id: 1  ends"), std::string::npos);
    EXPECT_NE(printed.err.find(" Worker Id: 0  killed"), std::string::npos);
    EXPECT_EQ(occurrences(printed.err, "cannot get image"), 0);
    // The room's two floor zones, four vertices each, from each camera's context.
    EXPECT_EQ(occurrences(printed.err, "2  zones from Zone-tool"), 2);

    // Both cameras met on every frame, and tracked both people.
    const FusionHistory history = program.master()->historySnapshot();
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(history.actorsByFrame[c].size(), size_t(sceneFrames)) << c;
        std::set<unsigned int> people;
        for (const auto& frame : history.actorsByFrame[c])
            for (const auto& actor : frame.second)
                people.insert(actor->getIdent());
        EXPECT_EQ(people.size(), 2u) << c;
    }

    // A key press in the window: graphs of both cameras, the association
    // report and the plots, by the real dot and gnuplot, on the key-press
    // work's thread while the window's thread goes on; the window's title
    // tells how far the work is.
    QThread* worker = nullptr;
    QObject::connect(&program.master()->keyPressWork(), &MatchingRunner::progress,
                     &program.master()->keyPressWork(), [&](QString) { worker = QThread::currentThread(); },
                     Qt::DirectConnection);
    const auto matched = vyrTest::ConsoleOutput::of([&] {
        QTest::keyClick(&program.window()->graphicsView(), Qt::Key_Space);
        program.master()->waitForKeyPressWork();
    });
    EXPECT_NE(worker, nullptr);
    EXPECT_NE(worker, QThread::currentThread());
    QCoreApplication::processEvents();
    EXPECT_EQ(program.window()->graphicsView().windowTitle(), "Trajectory fusion - matching: done");
    EXPECT_EQ(matched.err.find("ERROR"), std::string::npos);
    EXPECT_EQ(filesIn(run.root + "results", "results_").size(), 1u) << matched.out;
    EXPECT_TRUE(QFile::exists(QString::fromStdString(run.root + "initVideo1/graph1.dot")));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(run.root + "initVideo2/graph2.dot")));
    EXPECT_NE(matched.out.find("Results saved: " + run.root + "results/results_"), std::string::npos);

    // One fused trajectory per true person, each within 20 pixels of its
    // person in the reference image (about 12 cm at 3 m).
    FusionHistory copy = history;
    bool written = false;
    std::vector<std::vector<QSharedPointer<vyrDataActor>>> trajectories;
    vyrTest::ConsoleOutput::of([&] { OfflineMatching::performOfflineMatching(copy, &written, &trajectories); });
    EXPECT_TRUE(written);
    QString error;
    const auto truth = twoCameraRun::truthOf(scene(), work() + "/truth/", error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(truth.size(), 2u);
    ASSERT_EQ(trajectories.size(), 2u);
    std::set<unsigned int> followed;
    for (const auto& trajectory : trajectories) {
        const twoCameraRun::Followed f = twoCameraRun::follow(trajectory, truth);
        followed.insert(f.person);
        EXPECT_GT(trajectory.size(), size_t(sceneFrames / 2));
        EXPECT_EQ(f.unmatched, 0u);
        EXPECT_LT(f.worst, 20.0) << "person " << f.person;
    }
    EXPECT_EQ(followed.size(), 2u);
}

// With the real people detection, each camera's people stand on the floor
// of its zones: the plane the ground homography between the cameras maps.
// A point above or below it would be carried to the wrong place in the
// reference image.
TEST(FusionRun, TheDetectionStandsPeopleOnTheFloorOfTheZones)
{
    testApplication();
    LoadedPlugins plugins({QStringLiteral(VYR_BUILD_DIR "/plugins/libdepthPeoplePlugin.so"),
                           QStringLiteral(VYR_BUILD_DIR "/plugins/libf2fTrackerPlugin.so")});
    RunFolders run = makeRun("on-the-floor");
    run.detection = VYR_SOURCE_DIR "/plugins/depth-people/models";
    TrajFusionStartUp program;
    bool ended = false;
    const auto printed = vyrTest::ConsoleOutput::of(
        [&] { ended = runToTheEnd(program, argumentsOf(run, frames(0), frames(1))); });
    ASSERT_TRUE(ended) << printed.err.substr(printed.err.size() > 3000 ? printed.err.size() - 3000 : 0);

    const FusionHistory history = program.master()->historySnapshot();
    for (int c = 0; c < 2; ++c) {
        const twoCameraRun::Floor floor(twoCameraRun::cameraFolder(scene(), c) + "vyr_context.xml");
        ASSERT_TRUE(floor.ok);
        size_t people = 0;
        for (const auto& frame : history.actorsByFrame[c])
            for (const auto& actor : frame.second) {
                const cv::Point3f p = actor->getCurrentPosition();
                EXPECT_NEAR(floor.distance(cv::Point3d(p.x, p.y, p.z)), 0.0, 10.0)
                    << "camera " << c << ", frame " << frame.first << ", actor " << actor->getIdent();
                ++people;
            }
        EXPECT_GT(people, size_t(sceneFrames / 2)) << "camera " << c;
    }
}

// Camera 0 at half the reference's rate, its frame folders numbered in
// steps of 2 (so that the numbers give both cameras the same rate): each
// reference frame is paired with camera 0's first frame not earlier than
// it, within one frame of camera 0, and the fused trajectories still
// follow the people.
TEST(FusionRun, PairsACameraAtHalfTheRateByItsStamps)
{
    testApplication();
    LoadedPlugins plugins(chainPlugins());
    const QString halfRate = copyOfRecording(0, "half-rate-camera0", [](int f) { return f % 2 == 0; });
    const RunFolders run = makeRun("half-rate");
    TrajFusionStartUp program;
    bool ended = false;
    vyrTest::ConsoleOutput::of([&] { ended = runToTheEnd(program, argumentsOf(run, halfRate, frames(1))); });
    ASSERT_TRUE(ended);

    FusionHistory history = program.master()->historySnapshot();
    // Every reference frame meets a frame of camera 0, the last included.
    ASSERT_EQ(history.syncByReferenceFrame[0].size(), size_t(sceneFrames));
    const qint64 cameraFrame = (1000 + 14) / 15; // ms, rounded up
    for (const auto& pair : history.syncByReferenceFrame[0]) {
        const qint64 late = history.syncByReferenceFrame[1].at(pair.first).msecsTo(pair.second);
        EXPECT_GE(late, 0) << "reference frame " << pair.first;
        EXPECT_LT(late, cameraFrame) << "reference frame " << pair.first;
        EXPECT_EQ(pair.second.getFrameNumber() % 2, 0u);
    }

    std::vector<std::vector<QSharedPointer<vyrDataActor>>> trajectories;
    vyrTest::ConsoleOutput::of([&] { OfflineMatching::performOfflineMatching(history, nullptr, &trajectories); });
    QString error;
    const auto truth = twoCameraRun::truthOf(scene(), work() + "/truth-half-rate/", error);
    ASSERT_EQ(trajectories.size(), 2u);
    std::set<unsigned int> followed;
    for (const auto& trajectory : trajectories) {
        const twoCameraRun::Followed f = twoCameraRun::follow(trajectory, truth);
        followed.insert(f.person);
        EXPECT_EQ(f.unmatched, 0u);
        EXPECT_LT(f.worst, 20.0) << "person " << f.person;
    }
    EXPECT_EQ(followed.size(), 2u);
}

TEST(FusionRun, EndsWhenARecordingRunsOutAFrameCannotBeReadOrTheWindowCloses)
{
    testApplication();
    LoadedPlugins plugins(chainPlugins());
    // Camera 0 holding only its first 20 frames; the reference with an
    // unreadable frame folder.
    const QString shortCamera = copyOfRecording(0, "short-camera0", [](int f) { return f < 20; });
    const QString brokenReference = copyOfRecording(1, "broken-reference", [](int) { return true; });
    QFile::remove(brokenReference + "/view00000010/raw/depth.raw");

    struct Case
    {
        const char* name;
        QString camera0, camera1;
        const char* said;
        int closeAfterMs;
    };
    const Case cases[] = {
        {"camera 0 runs out", shortCamera, frames(1), " Worker Id: 0  ends", -1},
        {"a reference frame cannot be read", frames(0), brokenReference, "ERROR: thread  1  cannot get image.", -1},
        // The workers stop at their next frame, waiting or not (how far they
        // got depends on the machine's load).
        {"the window is closed", frames(0), frames(1), " Worker Id: 0  ends", 1000},
        {"the window is closed at once", frames(0), frames(1), " Worker Id: 0  ends", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunFolders run = makeRun("ending");
        TrajFusionStartUp program;
        bool ended = false;
        const auto printed =
            vyrTest::ConsoleOutput::of([&] { ended = runToTheEnd(program, argumentsOf(run, c.camera0, c.camera1), c.closeAfterMs); });
        EXPECT_TRUE(ended);
        EXPECT_NE(printed.err.find(c.said), std::string::npos);
        EXPECT_NE(printed.err.find(" Worker Id: 1  ends"), std::string::npos);
    }
}

TEST(FusionStartUp, RefusesAStartFrameOutsideTheRecordings)
{
    testApplication();
    LoadedPlugins plugins(chainPlugins());
    const QString shortCamera = copyOfRecording(0, "ten-frames", [](int f) { return f < 10; });
    struct Case
    {
        const char* name;
        QString camera0;
        int startFrame;
        const char* said;
    };
    const Case cases[] = {
        {"past both recordings", frames(0), sceneFrames, "ERROR: the start frame 61 is not a frame"},
        {"past camera 0's recording", shortCamera, 12, "ERROR: the start frame 12 is not a frame"},
        {"negative", frames(0), -1, "ERROR: the start frame -1 is not a frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunFolders run = makeRun("refused");
        TrajFusionStartUp program;
        bool built = true;
        const auto printed = vyrTest::ConsoleOutput::of(
            [&] { built = program.build(argumentsOf(run, c.camera0, frames(1), c.startFrame)); });
        EXPECT_FALSE(built);
        EXPECT_NE(printed.err.find(c.said), std::string::npos) << printed.err;
    }
}

TEST(FusionStartUp, RefusesTrackerParametersItCannotUse)
{
    testApplication();
    LoadedPlugins plugins(chainPlugins());
    const RunFolders run = makeRun("refused-tracker");
    const std::string parameters = run.root + "initVideo1/paramTracking.txt";
    {
        std::ofstream broken(parameters, std::ios::trunc);
        broken << "not a tracker parameter file\n";
    }
    TrajFusionStartUp program;
    bool built = true;
    const auto printed =
        vyrTest::ConsoleOutput::of([&] { built = program.build(argumentsOf(run, frames(0), frames(1))); });
    EXPECT_FALSE(built);
    EXPECT_NE(printed.err.find("Refused:"), std::string::npos) << printed.err;
    EXPECT_NE(printed.err.find(parameters), std::string::npos) << printed.err;
}

TEST(FusionProgram, RunsFromItsCommandLine)
{
    const RunFolders run = makeRun("program");
    const QStringList arguments = {"0", QString::fromStdString(run.detection), QString::fromStdString(run.root),
                                   frames(0), frames(1)};
    struct Case
    {
        const char* name;
        QStringList plugins;
        QStringList arguments;
        int status;
        const char* said;
    };
    const Case cases[] = {
        {"too few arguments", chainPlugins(), arguments.mid(0, 4), 2, "\nUsage: "},
        // Not a number: from the first frame.
        {"whole run", chainPlugins(), QStringList{"first"} + arguments.mid(1), 0, "End of application ____"},
        {"no tracker", chainPlugins().mid(0, 1), arguments, 1,
         "ERROR: no loaded plug-in provides the process FrameToFrameTrackerProcessFrameToFrameTracker"},
        {"no detection", chainPlugins().mid(1), arguments, 1,
         "ERROR: no loaded plug-in provides the process depthProcessSegmentation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vyrTest::PluginFolder plugins(c.plugins);
        QProcess program;
        program.setStandardInputFile(QProcess::nullDevice());
        program.start(QStringLiteral(VYR_TRAJFUSION), c.arguments);
        ASSERT_TRUE(program.waitForFinished(180000));
        const std::string err = program.readAllStandardError().toStdString();
        EXPECT_EQ(program.exitCode(), c.status) << err.substr(err.size() > 2000 ? err.size() - 2000 : 0);
        EXPECT_NE(err.find(c.said), std::string::npos);
    }
}
