// The fusion program's chain on the generated two-camera room, with the
// real people detection (committed models) and the build's tracker on each
// camera: the workers, the master and the matching a key press runs, in
// this process. Reported against the scene's ground truth, in the reference
// camera's image:
//   tracks_camN   tracked identities of camera N over the run
//   fused         fused trajectories (the scene holds 2 people)
//   people_found  true people some fused trajectory keeps closest to
//   mean_px       mean distance of the fused positions to their person
//   worst_px      largest such distance
//   stray         fused positions at frames their person is not in
//   coverage      reference frames with a person that a fused trajectory
//                 covers, over all reference frames with a person
//   ms_per_frame  wall-clock time per reference frame of the run (both
//                 cameras, threads as the program runs them)
// The same with the ground-truth stand-in detection is given as the
// reference run ("truth" rows): what the tracker and the fusion reach with
// perfect detections.
//
// The scene is rendered once into a temporary folder (8 s, 241 frames per
// camera), and once more with the room empty for its first second
// ("_empty_start" rows; 271 frames): in the scene as described both people
// are in view from the first frame, so the depth background of the real
// detection learns them.

#include "MasterThread.h"
#include "OfflineMatching.h"
#include "PluginFolder.h"
#include "TrajFusionStartUp.h"
#include "TwoCameraRun.h"
#include "mroAbstractProcessFactory.h"
#include "mroPluginManager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <set>

#include <unistd.h>

namespace {

// Runs work with the standard streams sent to /dev/null: the programs'
// processes trace every frame.
template <typename Work>
void quietly(Work work)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const int out = dup(1);
    const int err = dup(2);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    work();
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
}

QApplication& application()
{
    static int argc = 1;
    static char name[] = "trajfusion_scene_bench";
    static char* argv[] = {name, nullptr};
    // The window is never looked at: headless unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

struct Scene
{
    QTemporaryDir work;
    QString folder;
    bool ok = false;

    // As described, or with the room empty for its first second (the
    // people appear at their starting places one second in, the scene one
    // second longer): the depth background is then learnt without them.
    explicit Scene(bool emptyStart)
    {
        QFile file(QStringLiteral(VYR_SOURCE_DIR "/testdata/scenes/two-camera-room.json"));
        file.open(QIODevice::ReadOnly);
        QJsonObject description = QJsonDocument::fromJson(file.readAll()).object();
        if (emptyStart) {
            QJsonArray people = description[QStringLiteral("people")].toArray();
            for (int i = 0; i < people.size(); ++i) {
                QJsonObject person = people[i].toObject();
                person[QStringLiteral("enter")] = 1.0;
                people[i] = person;
            }
            description[QStringLiteral("people")] = people;
            description[QStringLiteral("duration")] = description[QStringLiteral("duration")].toDouble() + 1.0;
        }
        const QString sceneFile = work.filePath(QStringLiteral("scene.json"));
        QFile out(sceneFile);
        out.open(QIODevice::WriteOnly);
        out.write(QJsonDocument(description).toJson());
        out.close();
        folder = work.filePath(QStringLiteral("scene"));
        QProcess generator;
        generator.start(QStringLiteral(VYR_SCENEGEN), {sceneFile, "-o", folder, "--frames", "--context", "--mobiles", "-q"});
        ok = generator.waitForFinished(600000) && generator.exitCode() == 0;
    }

    // A root for one run and the detection folder it uses.
    TrajFusionStartUp::Arguments run(const QString& name, bool truthDetection) const
    {
        const QString base = work.filePath(name);
        QDir(base).removeRecursively();
        TrajFusionStartUp::Arguments arguments;
        twoCameraRun::makeProgramRoot(folder, base + "/root/",
                                      VYR_SOURCE_DIR "/programs/monitoring/config-example/f2fTracking/paramTracking.txt");
        arguments.root = (base + "/root/").toStdString();
        if (truthDetection) {
            twoCameraRun::makeTruthDetection(folder, base + "/detection");
            arguments.detectionFolder = (base + "/detection").toStdString();
        } else {
            arguments.detectionFolder = VYR_SOURCE_DIR "/plugins/depth-people/models";
        }
        for (int c = 0; c < 2; ++c)
            arguments.recordings[c] = (twoCameraRun::cameraFolder(folder, c) + "frames").toStdString();
        return arguments;
    }

    twoCameraRun::Paths truth() const
    {
        QString error;
        return twoCameraRun::truthOf(folder, work.filePath(QStringLiteral("truth/")), error);
    }
};

Scene& scene(bool emptyStart)
{
    static Scene asDescribed(false);
    if (!emptyStart)
        return asDescribed;
    static Scene withEmptyStart(true);
    return withEmptyStart;
}

void fusion(benchmark::State& state, bool truthDetection, bool emptyStart)
{
    application();
    Scene& s = scene(emptyStart);
    if (!s.ok) {
        state.SkipWithError("the two-camera scene could not be rendered");
        return;
    }
    const QString plugin = truthDetection ? QStringLiteral(VYR_BUILD_DIR "/tests/plugins/libtestGroundTruthDetectionPlugin.so")
                                          : QStringLiteral(VYR_BUILD_DIR "/plugins/libdepthPeoplePlugin.so");
    vyrTest::PluginFolder plugins({plugin, QStringLiteral(VYR_BUILD_DIR "/plugins/libf2fTrackerPlugin.so")});
    const twoCameraRun::Paths truth = s.truth();
    for (auto _ : state) {
        // The two runs register the detection under one type name: the
        // registration of the run before goes first.
        mroPluginManager::instance()->uninitialize();
        mroAbstractProcessFactory::instance()->unregisterProcessType(QStringLiteral("depthProcessSegmentation"));
        mroPluginManager::instance()->initialize();
        const TrajFusionStartUp::Arguments arguments = s.run(truthDetection ? "truth-run" : "detection-run", truthDetection);
        TrajFusionStartUp program;
        std::vector<std::vector<QSharedPointer<vyrDataActor>>> trajectories;
        QElapsedTimer clock;
        int frames = 0;
        quietly([&] {
            if (!program.build(arguments))
                return;
            clock.start();
            program.start();
            application().exec();
            program.stop();
            const double elapsed = double(clock.elapsed());
            FusionHistory history = program.master()->historySnapshot();
            frames = int(history.actorsByFrame[1].size());
            for (int c = 0; c < 2; ++c) {
                std::set<unsigned int> identities;
                for (const auto& frame : history.actorsByFrame[c])
                    for (const auto& actor : frame.second)
                        identities.insert(actor->getIdent());
                state.counters[c == 0 ? "tracks_cam0" : "tracks_cam1"] = double(identities.size());
            }
            state.counters["ms_per_frame"] = frames > 0 ? elapsed / frames : 0.0;
            OfflineMatching::performOfflineMatching(history, nullptr, &trajectories);
        });
        if (frames == 0) {
            state.SkipWithError("the run processed no frame");
            return;
        }
        std::set<unsigned int> found;
        std::set<unsigned int> coveredFrames;
        double sum = 0.0;
        double worst = 0.0;
        size_t positions = 0;
        size_t stray = 0;
        for (const auto& trajectory : trajectories) {
            const twoCameraRun::Followed f = twoCameraRun::follow(trajectory, truth);
            found.insert(f.person);
            worst = std::max(worst, f.worst);
            stray += f.unmatched;
            sum += f.sum;
            positions += f.frames.size();
            coveredFrames.insert(f.frames.begin(), f.frames.end());
        }
        std::set<unsigned int> framesWithPeople;
        for (const auto& person : truth)
            for (const auto& frame : person.second)
                framesWithPeople.insert(frame.first);
        state.counters["fused"] = double(trajectories.size());
        state.counters["people_found"] = double(found.size());
        state.counters["mean_px"] = positions ? sum / double(positions) : 0.0;
        state.counters["worst_px"] = worst;
        state.counters["stray"] = double(stray);
        state.counters["coverage"] =
            framesWithPeople.empty() ? 0.0 : double(coveredFrames.size()) / double(framesWithPeople.size());
    }
    mroPluginManager::instance()->uninitialize();
}

} // namespace

BENCHMARK_CAPTURE(fusion, truth, true, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(fusion, detection, false, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(fusion, truth_empty_start, true, true)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(fusion, detection_empty_start, false, true)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
