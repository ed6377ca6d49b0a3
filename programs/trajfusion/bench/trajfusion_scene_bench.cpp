// The fusion program's chain on the generated two-camera room, with the
// real people detection (committed models) and the build's tracker on each
// camera with the sample configuration: the workers, the master and the
// matching a key press runs, in this process. Reported against the scene's
// ground truth, in the reference camera's image and on its floor:
//   tracks_camN     tracked identities of camera N over the run
//   fused           fused trajectories (goal: one per true person)
//   people          true people in the scene
//   people_found    true people some fused trajectory keeps closest to
//   mixing          fused trajectories built from two tracks whose nearest
//                   true people (the person most of a track's positions
//                   are nearest to) differ, or that follow one person and
//                   pass 5 or more positions nearer (and within 50 cm of)
//                   another (goal: 0)
//   mean_px         mean distance of the fused positions to their person
//                   in the reference image
//   mean_cm         the same on the floor: both points carried from the
//                   image onto the floor plane of the reference camera's
//                   zones (goal: <= 15 cm); median_cm their median (a
//                   point far off in the image lands far off on the floor)
//   worst_px        largest image distance
//   stray           fused positions at frames their person is not in
//   placeholders    fused actors standing for frames at which their
//                   trajectory had no position ("EMPTY"): not scored
//   coverage        (person, reference frame) pairs covered by a fused
//                   trajectory following that person, over all pairs
//                   (goal: >= 0.95)
//   coverage_after_warmup  the same over the reference frames from the
//                   detection's eleventh on: a detection by background
//                   yields no objects in its first ten frames, so a room
//                   with people in view from the start loses those pairs
//                   whatever follows (reported beside, not the goal's)
//   goal_met        1 when every goal above holds
//   camN_cm         before the fusion: the mean floor distance from each
//                   of camera N's tracked positions, carried into the
//                   reference image, to the nearest true person (the
//                   detection's share of the error)
// Each run also lists each camera's tracks (frames, distance to the
// nearest true person, whom they are nearest to) and each fused trajectory
// (the pair of tracks it was fused from, the person it follows and how
// far), to tell a track that is no person, or a person's second track,
// from an error of the fusion.
//   ms_per_frame    wall-clock time per reference frame of the run (both
//                   cameras, threads as the program runs them)
// The same with the ground-truth stand-in detection is given as the
// reference run ("truth" rows): what the tracker and the fusion reach with
// perfect detections. Each run also prints a line with its figures beside
// the goals.
//
// On the run with the real detection in the room as described, a key is
// pressed in the window afterwards, as a user would: keypress_ms is how
// long the key press held the window's thread, matching_s how long the
// graphs and the matching took on their own thread, gui_gap_ms the longest
// the window's thread went without serving a 10 ms timer meanwhile (goal:
// the window stays live).
//
// The scene is rendered once into a temporary folder (8 s, 241 frames per
// camera), and once more with the room empty for its first second
// ("_empty_start" rows; 271 frames): in the scene as described both people
// are in view from the first frame, so the depth background of the real
// detection learns them.
//
// memory/N: the room as described played forwards and backwards to N
// frames per camera (--memory_frames=N, default 2,400; frame folders
// linking to the rendered files, stamps going on at 30 fps) through the
// whole chain with the real detection: the lowest and highest resident
// memory in each quarter of the run and the growth of the lowest per frame
// from the second quarter to the fourth (goal: flat). Run it on its own
// with --benchmark_filter=memory (about 6 minutes for 2,400 frames).
//
// Set VYR_FUSION_BENCH_KEEP to a folder to keep the rendered scenes there
// and use them again on later runs (the scenes are rendered again when the
// folder is empty).

#include "DisplayWindow.h"
#include "Geometry.h"
#include "MasterThread.h"
#include "MatchingRunner.h"
#include "OfflineMatching.h"
#include "PluginFolder.h"
#include "SavedHistory.h"
#include "TrajFusionStartUp.h"
#include "TwoCameraRun.h"
#include "mroAbstractProcessFactory.h"
#include "mroPluginManager.h"
#include "BenchmarkHelp.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <opencv2/core.hpp>

#include <algorithm>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <numeric>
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

double residentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Figures
{
    size_t fused = 0;
    size_t people = 0;
    size_t found = 0;
    size_t mixing = 0;
    double meanPx = 0.0;
    double meanCm = 0.0;
    double medianCm = 0.0;
    double worstPx = 0.0;
    size_t stray = 0;
    size_t placeholders = 0;
    double coverage = 0.0;
    double coverageAfterWarmUp = 0.0;
    bool goalMet = false;
};

constexpr double goalCm = 15.0;
constexpr double goalCoverage = 0.95;
// Frames the people detection learns the room before it yields objects.
constexpr unsigned int detectionWarmUpFrames = 10;
constexpr size_t mixingPositions = 5;
constexpr double mixingCm = 50.0;

// (camera, track) -> the true person most of the track's positions are
// nearest to.
using TrackPeople = std::map<std::pair<int, unsigned int>, unsigned int>;

Figures score(const OfflineMatching::FusedTrajectories& trajectories, const twoCameraRun::Paths& truth,
              const twoCameraRun::Floor& floor, const TrackPeople& trackPeople)
{
    Figures f;
    f.fused = trajectories.size();
    f.people = truth.size();
    std::set<unsigned int> found;
    std::set<std::pair<unsigned int, unsigned int>> covered;
    double sumPx = 0.0;
    std::vector<double> centimetres;
    size_t positions = 0;
    for (const auto& trajectory : trajectories) {
        const twoCameraRun::Followed followed = twoCameraRun::follow(trajectory, truth);
        found.insert(followed.person);
        f.worstPx = std::max(f.worstPx, followed.worst);
        f.stray += followed.unmatched;
        sumPx += followed.sum;
        positions += followed.frames.size();
        for (unsigned int frame : followed.frames)
            covered.emplace(followed.person, frame);
        size_t nearerAnother = 0;
        double ownSum = 0.0;
        size_t ownCount = 0;
        for (const auto& actor : trajectory) {
            if (!twoCameraRun::placed(*actor)) {
                ++f.placeholders;
                continue;
            }
            const cv::Point3f p = actor->getCurrentPosition();
            const cv::Point2d fusedPoint(p.x, p.y);
            const unsigned int frame = actor->getSync().getFrameNumber();
            double own = std::numeric_limits<double>::infinity();
            double other = std::numeric_limits<double>::infinity();
            for (const auto& person : truth) {
                const auto at = person.second.find(frame);
                double cm = 0.0;
                if (at == person.second.end() || !floor.centimetres(fusedPoint, at->second, cm))
                    continue;
                if (person.first == followed.person)
                    own = cm;
                else
                    other = std::min(other, cm);
            }
            if (std::isfinite(own)) {
                centimetres.push_back(own);
                ownSum += own;
                ++ownCount;
            }
            if (other < own && other <= mixingCm)
                ++nearerAnother;
        }
        // Where the error is: each fused trajectory, the pair it was fused
        // from (camera 0's, the reference's track), the frames it spans.
        const std::vector<unsigned int> pair = trajectory.empty() ? std::vector<unsigned int>() : trajectory.back()->getVtRefIds();
        bool twoPeople = false;
        if (pair.size() == 2) {
            const auto first = trackPeople.find({0, pair[0]});
            const auto second = trackPeople.find({1, pair[1]});
            twoPeople = first != trackPeople.end() && second != trackPeople.end() && first->second != second->second;
        }
        if (twoPeople || nearerAnother >= mixingPositions)
            ++f.mixing;
        std::printf("  fused %u (tracks %s): frames %u-%u, %zu placed, follows person %u at %.1f cm, %zu nearer "
                    "another%s\n",
                    trajectory.empty() ? 0u : trajectory.front()->getIdent(),
                    pair.size() == 2 ? (std::to_string(pair[0]) + "," + std::to_string(pair[1])).c_str() : "one camera",
                    trajectory.empty() ? 0u : trajectory.front()->getSync().getFrameNumber(),
                    trajectory.empty() ? 0u : trajectory.back()->getSync().getFrameNumber(), ownCount,
                    followed.person, ownCount ? ownSum / double(ownCount) : 0.0, nearerAnother,
                    twoPeople ? ", tracks of two people" : "");
    }
    size_t personFrames = 0;
    for (const auto& person : truth)
        personFrames += person.second.size();
    // The recordings number their frames from 0.
    size_t warmPersonFrames = 0, warmCovered = 0;
    for (const auto& person : truth)
        for (const auto& at : person.second)
            if (at.first >= detectionWarmUpFrames) {
                ++warmPersonFrames;
                warmCovered += covered.count({person.first, at.first});
            }
    f.found = found.size();
    f.meanPx = positions ? sumPx / double(positions) : 0.0;
    if (!centimetres.empty()) {
        f.meanCm = std::accumulate(centimetres.begin(), centimetres.end(), 0.0) / double(centimetres.size());
        std::nth_element(centimetres.begin(), centimetres.begin() + long(centimetres.size() / 2), centimetres.end());
        f.medianCm = centimetres[centimetres.size() / 2];
    }
    f.coverage = personFrames ? double(covered.size()) / double(personFrames) : 0.0;
    f.coverageAfterWarmUp = warmPersonFrames ? double(warmCovered) / double(warmPersonFrames) : 0.0;
    f.goalMet = f.fused == f.people && f.found == f.people && f.mixing == 0 && !centimetres.empty() && f.meanCm <= goalCm &&
                f.coverage >= goalCoverage;
    return f;
}

// Where each camera's tracked people stand before the fusion: every
// actor's position carried into the reference image (camera 0's through
// the ground homography), against the nearest true person of the same
// reference frame, on the floor in centimetres. Tells the detection's part
// of the fused error from the fusion's.
double cameraCentimetres(const FusionHistory& history, int camera, const twoCameraRun::Paths& truth,
                         const twoCameraRun::Floor& floor, std::string& report, TrackPeople& trackPeople)
{
    double sum = 0.0;
    size_t count = 0;
    struct Track
    {
        unsigned int first = ~0u, last = 0;
        double sum = 0.0;
        size_t count = 0;
        std::map<unsigned int, size_t> nearest; // person -> positions nearest to them
    };
    std::map<unsigned int, Track> tracks;
    for (const auto& frame : history.actorsByFrame[camera]) {
        const auto reference = history.syncByOwnFrame[camera].find(int(frame.first));
        if (reference == history.syncByOwnFrame[camera].end())
            continue;
        const unsigned int n = reference->second.getFrameNumber();
        for (const auto& actor : frame.second) {
            const cv::Point3f p = actor->getCurrentPosition();
            cv::Point3d position(p.x, p.y, p.z);
            cv::Point2d image = Geometry::point3Dto2D(position, history.calibrationVectors[camera], false);
            if (camera == 0)
                image = Geometry::getHTransformation(image.x, image.y, history.homography);
            double nearest = std::numeric_limits<double>::infinity();
            unsigned int who = 0;
            for (const auto& person : truth) {
                const auto at = person.second.find(n);
                double cm = 0.0;
                if (at != person.second.end() && floor.centimetres(image, at->second, cm) && cm < nearest) {
                    nearest = cm;
                    who = person.first;
                }
            }
            Track& track = tracks[actor->getIdent()];
            track.first = std::min(track.first, n);
            track.last = std::max(track.last, n);
            if (std::isfinite(nearest)) {
                sum += nearest;
                ++count;
                track.sum += nearest;
                ++track.count;
                ++track.nearest[who];
            }
        }
    }
    // Each track of the camera: its frames and how far it is from the
    // nearest true person (a track far from everyone is no person).
    for (const auto& track : tracks) {
        const auto most = std::max_element(track.second.nearest.begin(), track.second.nearest.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        if (most != track.second.nearest.end())
            trackPeople[{camera, track.first}] = most->first;
        std::string nearest;
        for (const auto& person : track.second.nearest)
            nearest += " " + std::to_string(person.first) + ":" + std::to_string(person.second);
        char line[256];
        std::snprintf(line, sizeof line,
                      "  camera %d track %u: frames %u-%u, %zu positions %.1f cm from the nearest person "
                      "(nearest:%s)\n",
                      camera, track.first, track.second.first, track.second.last, track.second.count,
                      track.second.count ? track.second.sum / double(track.second.count) : 0.0, nearest.c_str());
        report += line;
    }
    return count ? sum / double(count) : 0.0;
}

QJsonObject sceneDescription(bool emptyStart)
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
    return description;
}

struct Scene
{
    QTemporaryDir temporary;
    QString base; // where the scene and the runs' folders are
    QString folder;
    bool ok = false;

    // As described, or with the room empty for its first second (the
    // people appear at their starting places one second in, the scene one
    // second longer): the depth background is then learnt without them.
    explicit Scene(bool emptyStart)
    {
        const QString kept = qEnvironmentVariable("VYR_FUSION_BENCH_KEEP");
        base = kept.isEmpty() ? temporary.path() : kept + (emptyStart ? "/empty-start" : "/as-described");
        QDir().mkpath(base);
        folder = base + "/scene";
        if (QFile::exists(folder + "/cam1/mobiles.xml")) {
            ok = true;
            return;
        }
        const QString sceneFile = base + "/scene.json";
        QFile out(sceneFile);
        out.open(QIODevice::WriteOnly);
        out.write(QJsonDocument(sceneDescription(emptyStart)).toJson());
        out.close();
        QProcess generator;
        generator.start(QStringLiteral(VYR_SCENEGEN), {sceneFile, "-o", folder, "--frames", "--context", "--mobiles", "-q"});
        ok = generator.waitForFinished(600000) && generator.exitCode() == 0;
    }

    // A root for one run and the detection folder it uses, over the
    // recordings of both cameras under `recordings` (the scene's own when
    // empty).
    TrajFusionStartUp::Arguments run(const QString& name, bool truthDetection, const QString& recordings = {}) const
    {
        const QString runFolder = base + "/" + name;
        QDir(runFolder).removeRecursively();
        TrajFusionStartUp::Arguments arguments;
        twoCameraRun::makeProgramRoot(folder, runFolder + "/root/",
                                      VYR_SOURCE_DIR "/programs/monitoring/config-example/f2fTracking/paramTracking.txt");
        arguments.root = (runFolder + "/root/").toStdString();
        if (truthDetection) {
            twoCameraRun::makeTruthDetection(folder, runFolder + "/detection");
            arguments.detectionFolder = (runFolder + "/detection").toStdString();
        } else {
            arguments.detectionFolder = VYR_SOURCE_DIR "/plugins/depth-people/models";
        }
        for (int c = 0; c < 2; ++c)
            arguments.recordings[c] =
                (recordings.isEmpty() ? twoCameraRun::cameraFolder(folder, c) + "frames"
                                      : recordings + "/cam" + QString::number(c))
                    .toStdString();
        return arguments;
    }

    twoCameraRun::Paths truth() const
    {
        QString error;
        return twoCameraRun::truthOf(folder, base + "/truth/", error);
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

// Loads the chain's plug-ins afresh: the runs register the detection
// under one type name, the registration of the run before goes first.
void reloadPlugins()
{
    mroPluginManager::instance()->uninitialize();
    mroAbstractProcessFactory::instance()->unregisterProcessType(QStringLiteral("depthProcessSegmentation"));
    mroPluginManager::instance()->initialize();
}

QStringList chainPlugins(bool truthDetection)
{
    return {truthDetection ? QStringLiteral(VYR_BUILD_DIR "/tests/plugins/libtestGroundTruthDetectionPlugin.so")
                           : QStringLiteral(VYR_BUILD_DIR "/plugins/libdepthPeoplePlugin.so"),
            QStringLiteral(VYR_BUILD_DIR "/plugins/libf2fTrackerPlugin.so")};
}

struct KeyPress
{
    double returnMs = 0.0;
    double workSeconds = 0.0;
    double longestGapMs = 0.0;
};

// A key pressed in the window once the run has ended, as a user would:
// how long the press held the window's thread, how long the work took on
// its own thread and the longest the window's thread went without serving
// a 10 ms timer meanwhile.
KeyPress pressAKey(TrajFusionStartUp& program)
{
    KeyPress measured;
    QElapsedTimer sinceTick;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        measured.longestGapMs = std::max(measured.longestGapMs, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    QEventLoop loop;
    QObject::connect(&program.master()->keyPressWork(), &MatchingRunner::progress, &loop, [&](const QString& step) {
        if (step == QLatin1String("done") || step == QLatin1String("stopped"))
            loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::sendEvent(&program.window()->graphicsView(), &press);
    measured.returnMs = double(clock.nsecsElapsed()) / 1e6;
    sinceTick.start();
    ticks.start(10);
    loop.exec();
    ticks.stop();
    measured.workSeconds = double(clock.elapsed()) / 1000.0;
    return measured;
}

void fusion(benchmark::State& state, bool truthDetection, bool emptyStart, bool keyPress)
{
    application();
    Scene& s = scene(emptyStart);
    if (!s.ok) {
        state.SkipWithError("the two-camera scene could not be rendered");
        return;
    }
    vyrTest::PluginFolder plugins(chainPlugins(truthDetection));
    const twoCameraRun::Paths truth = s.truth();
    const twoCameraRun::Floor floor(twoCameraRun::cameraFolder(s.folder, 1) + "vyr_context.xml");
    for (auto _ : state) {
        reloadPlugins();
        const TrajFusionStartUp::Arguments arguments = s.run(truthDetection ? "truth-run" : "detection-run", truthDetection);
        TrajFusionStartUp program;
        OfflineMatching::FusedTrajectories trajectories;
        QElapsedTimer clock;
        int frames = 0;
        KeyPress pressed;
        std::string tracksReport;
        TrackPeople trackPeople;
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
            for (int c = 0; c < 2; ++c)
                state.counters[c == 0 ? "cam0_cm" : "cam1_cm"] = cameraCentimetres(history, c, truth, floor, tracksReport, trackPeople);
            if (keyPress)
                pressed = pressAKey(program);
            OfflineMatching::performOfflineMatching(history, nullptr, &trajectories);
        });
        if (frames == 0) {
            state.SkipWithError("the run processed no frame");
            return;
        }
        std::fputs(tracksReport.c_str(), stdout);
        const Figures f = score(trajectories, truth, floor, trackPeople);
        state.counters["fused"] = double(f.fused);
        state.counters["people"] = double(f.people);
        state.counters["people_found"] = double(f.found);
        state.counters["mixing"] = double(f.mixing);
        state.counters["mean_px"] = f.meanPx;
        state.counters["mean_cm"] = f.meanCm;
        state.counters["median_cm"] = f.medianCm;
        state.counters["worst_px"] = f.worstPx;
        state.counters["stray"] = double(f.stray);
        state.counters["placeholders"] = double(f.placeholders);
        state.counters["coverage"] = f.coverage;
        state.counters["coverage_after_warmup"] = f.coverageAfterWarmUp;
        state.counters["goal_met"] = f.goalMet ? 1.0 : 0.0;
        std::printf("%s%s: %zu fused trajectories for %zu people (goal: one each), %zu mixing people (goal: 0), "
                    "mean error %.1f px = %.1f cm on the floor (goal: <= %.0f cm; median %.1f cm), coverage %.3f "
                    "(goal: >= %.2f; %.3f after the detection's first %u frames): goal %s\n",
                    truthDetection ? "ground-truth stand-in detection" : "real detection",
                    emptyStart ? ", room empty for its first second" : ", room as described", f.fused, f.people,
                    f.mixing, f.meanPx, f.meanCm, goalCm, f.medianCm, f.coverage, goalCoverage,
                    f.coverageAfterWarmUp, detectionWarmUpFrames, f.goalMet ? "met" : "NOT met");
        if (keyPress) {
            state.counters["keypress_ms"] = pressed.returnMs;
            state.counters["matching_s"] = pressed.workSeconds;
            state.counters["gui_gap_ms"] = pressed.longestGapMs;
            std::printf("key press: the window's thread held %.1f ms, the graphs and the matching took %.1f s on "
                        "their own thread, the window's thread went at most %.0f ms without serving its timer "
                        "(goal: the window stays live)\n",
                        pressed.returnMs, pressed.workSeconds, pressed.longestGapMs);
        }
    }
    mroPluginManager::instance()->uninitialize();
}

// The room's frames played forwards and backwards to `count` frames per
// camera under `folder`/camN/: frame folders whose files link to the
// rendered ones, stamped on at 30 frames a second.
bool loopRecordings(const QString& scene, const QString& folder, int count)
{
    QDir(folder).removeRecursively();
    for (int c = 0; c < 2; ++c) {
        const QDir source(twoCameraRun::cameraFolder(scene, c) + "frames");
        const QStringList views = source.entryList({"view*"}, QDir::Dirs, QDir::Name);
        if (views.size() < 2)
            return false;
        const QStringList first = QDir(source.filePath(views.front() + "/raw")).entryList({"color*"}, QDir::Files);
        if (first.isEmpty())
            return false;
        const QDateTime start = QDateTime::fromString(first.front().mid(5, 17), "yyyyMMddhhmmsszzz");
        const int period = 2 * (views.size() - 1);
        for (int k = 0; k < count; ++k) {
            const int p = k % period;
            const int index = p < views.size() ? p : period - p;
            const QDir raw(source.filePath(views[index] + "/raw"));
            const QStringList colour = raw.entryList({"color*"}, QDir::Files);
            const QString target = folder + QStringLiteral("/cam%1/view%2/raw").arg(c).arg(k, 8, 10, QLatin1Char('0'));
            const QString stamp = start.addMSecs(qint64(std::llround(k * 1000.0 / 30.0))).toString("yyyyMMddhhmmsszzz");
            if (colour.isEmpty() || !QDir().mkpath(target) ||
                !QFile::link(raw.filePath("depth.raw"), target + "/depth.raw") ||
                !QFile::link(raw.filePath(colour.front()), target + "/color" + stamp + ".png"))
                return false;
        }
    }
    return true;
}

void memory(benchmark::State& state)
{
    const int count = int(state.range(0));
    application();
    Scene& s = scene(false);
    if (!s.ok) {
        state.SkipWithError("the two-camera scene could not be rendered");
        return;
    }
    const QString looped = s.base + "/looped";
    if (!loopRecordings(s.folder, looped, count)) {
        state.SkipWithError("the looped recordings could not be made");
        return;
    }
    vyrTest::PluginFolder plugins(chainPlugins(false));
    for (auto _ : state) {
        reloadPlugins();
        const TrajFusionStartUp::Arguments arguments = s.run("memory-run", false, looped);
        TrajFusionStartUp program;
        std::map<int, double> residentByFrame; // reference frames filed -> MB
        QElapsedTimer clock;
        quietly([&] {
            if (!program.build(arguments))
                return;
            QTimer sampling;
            QObject::connect(&sampling, &QTimer::timeout, [&] {
                residentByFrame[int(program.master()->framesFiled(1))] = residentMegabytes();
            });
            sampling.start(500);
            clock.start();
            program.start();
            application().exec();
            sampling.stop();
            program.stop();
        });
        const double elapsed = double(clock.elapsed());
        if (residentByFrame.size() < 4) {
            state.SkipWithError("the run was too short to sample");
            return;
        }
        // The looped scene's busy stretches raise the resident memory for a
        // while and give it back, so each quarter is read by its lowest and
        // highest sample; growth is that of the lowest from the second
        // quarter to the fourth.
        const int frames = residentByFrame.rbegin()->first;
        double lowest[4], highest[4];
        for (int q = 0; q < 4; ++q) {
            lowest[q] = std::numeric_limits<double>::max();
            highest[q] = 0;
        }
        for (const auto& [frame, mb] : residentByFrame) {
            const int q = std::min(3, frame * 4 / std::max(1, frames));
            lowest[q] = std::min(lowest[q], mb);
            highest[q] = std::max(highest[q], mb);
        }
        const double kbPerFrame = (lowest[3] - lowest[1]) * 1024.0 / std::max(1, frames / 2);
        for (int q = 0; q < 4; ++q) {
            state.counters["rss_mb_low_q" + std::to_string(q + 1)] = lowest[q];
            state.counters["rss_mb_high_q" + std::to_string(q + 1)] = highest[q];
        }
        state.counters["frames"] = frames;
        state.counters["kb_per_frame_q2_q4"] = kbPerFrame;
        state.counters["ms_per_frame"] = elapsed / std::max(1, frames);
        std::printf("memory over %d reference frames with the real detection, lowest / highest in each quarter: "
                    "%.0f / %.0f, %.0f / %.0f, %.0f / %.0f, %.0f / %.0f MB; the lowest grows %.1f KB a frame "
                    "from the second quarter to the fourth (goal: flat)\n",
                    frames, lowest[0], highest[0], lowest[1], highest[1], lowest[2], highest[2], lowest[3],
                    highest[3], kbPerFrame);
    }
    mroPluginManager::instance()->uninitialize();
}

} // namespace

BENCHMARK_CAPTURE(fusion, truth, true, false, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(fusion, detection, false, false, true)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(fusion, truth_empty_start, true, true, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(fusion, detection_empty_start, false, true, false)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    startBenchmark(argc, argv,
                   "The fusion program's chain on the generated two-camera room: fused trajectories against the\n"
                   "ground truth, time per frame, memory (--memory_frames=N frames per camera, default 2400).\n");
    long memoryFrames = 2400;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--memory_frames=", 16) == 0)
            memoryFrames = std::max(4L, std::atol(argv[i] + 16));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::RegisterBenchmark("memory", memory)->Arg(memoryFrames)->Iterations(1)->Unit(benchmark::kSecond);
    return runBenchmarks(argc, argv);
}
