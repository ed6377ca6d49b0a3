// The walking test through the whole chain, against the scene generator's
// truth.
//
// Each chain case renders the walking-test protocol (a single-task walk, then
// a dual-task walk, each 4 m there and back between walk_start and walk_end)
// at one walking speed (0.6, 0.8 and 1.1 m/s, steps of 0.45, 0.55 and 0.65 m),
// seen by the camera at the side of the walkway (testdata/scenes/walking-test.json)
// or at its end, 1.3 m behind the walk's start (walking-test-end.json); the
// recording ends about 1.5 s after the last arrival. The compressed recording
// is replayed by patientMonitorFlowGait with the sample configuration of the
// monitoring programs (tools/demo/sample-config.sh: the committed detection
// models, the scene's context): people detection, tracking, feet detection,
// the walking-test scenario models, the filing of the attempts and the
// measures. The run's table and its event log are then compared with the
// truth of the scene over the same attempts (WalkingTruth: from the last frame
// in the zone left to the first frame in the zone reached). The clinic cases
// (scenes of their own, testdata/scenes/walking-test-*.json) change the side
// camera's walk at 0.8 m/s one way each: patients of 1.40, 1.50 and 1.95 m,
// walks at 0.45 and 1.4 m/s, an oblique camera, a second person standing
// near the walkway.
//
// Counters, per task (ST, DT): errors in percent of the truth of the feet
// distance and speed, the centroid distance and speed, the duration while
// walking and the mean stride; the step count minus the true one; the
// attempts recognised (of 4) and the largest begin or end error of an
// attempt (ms). The time is that of the program's run; ms_per_frame divides
// it by the recording's frames.
//
// The stand-in cases (labelled so) run the same measures on the scene's exact
// feet (the ankle joints) and centroid (the floor point under the pelvis)
// over the true attempts: no detection, no tracking, no models. They show
// what the measures themselves give.
//
// The scenes and runs go to the folder VYR_GAIT_WORK when it is set (scenes
// already rendered there are kept), else to a temporary folder. After the
// benchmarks come, per case, every attempt and measure beside its truth, and
// a table of the errors.

#include <BodyModel.h>
#include <DemoEventList.h>
#include <Quietly.h>
#include <SceneDescription.h>
#include <SceneGenerator.h>
#include <WalkingComparison.h>
#include "monitoring/WalkingMeasures.h"
#include "monitoring/WalkingRecords.h"
#include "BenchmarkHelp.h"
#include <WalkingRunTable.h>
#include <WalkingTruth.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace
{

struct Pace
{
    double speed; // m/s
    double step;  // m
};
const Pace kPaces[] = {{0.6, 0.45}, {0.8, 0.55}, {1.1, 0.65}};

struct Camera
{
    const char* name;
    const char* scene; // in testdata/scenes
};
const Camera kCameras[] = {{"side", "walking-test"}, {"end", "walking-test-end"}};

QString workFolder()
{
    static std::unique_ptr<QTemporaryDir> temporary;
    const QByteArray given = qgetenv("VYR_GAIT_WORK");
    if (!given.isEmpty())
        return QString::fromLocal8Bit(given);
    if (!temporary)
        temporary = std::make_unique<QTemporaryDir>();
    return temporary->path();
}

// The walking-test scene of a camera with every walk at the pace, and the
// recording cut half a second after the protocol's last action.
QByteArray sceneAtPace(const Camera& camera, const Pace& pace)
{
    QFile file(QStringLiteral(VYR_SOURCE_DIR "/testdata/scenes/%1.json").arg(QLatin1String(camera.scene)));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QJsonObject scene = QJsonDocument::fromJson(file.readAll()).object();
    QJsonArray people = scene[QStringLiteral("people")].toArray();
    QJsonObject person = people.at(0).toObject();
    QJsonArray actions = person[QStringLiteral("actions")].toArray();
    const QJsonArray start = person[QStringLiteral("start")].toArray();
    double x = start.at(0).toDouble(), y = start.at(1).toDouble();
    double seconds = person[QStringLiteral("enter")].toDouble();
    for (int i = 0; i < actions.size(); ++i) {
        QJsonObject action = actions.at(i).toObject();
        if (action[QStringLiteral("do")].toString() == QLatin1String("walk")) {
            action[QStringLiteral("speed")] = pace.speed;
            action[QStringLiteral("step")] = pace.step;
            for (const QJsonValue& point : action[QStringLiteral("to")].toArray()) {
                const double px = point.toArray().at(0).toDouble(), py = point.toArray().at(1).toDouble();
                seconds += std::hypot(px - x, py - y) / pace.speed;
                x = px;
                y = py;
            }
        } else {
            seconds += action[QStringLiteral("duration")].toDouble();
        }
        actions[i] = action;
    }
    person[QStringLiteral("actions")] = actions;
    people[0] = person;
    scene[QStringLiteral("people")] = people;
    scene[QStringLiteral("duration")] = std::ceil((seconds + 0.5) * 10) / 10;
    return QJsonDocument(scene).toJson();
}

bool parse(const QByteArray& json, SceneDescription& scene)
{
    QString error;
    if (SceneDescription::fromJson(json, scene, &error))
        return true;
    std::fprintf(stderr, "%s\n", error.toUtf8().constData());
    return false;
}

// Renders the scene's compressed recording and context into folder/scene,
// unless they are there for the same scene text; returns the camera folder.
QString render(const QByteArray& json, const SceneDescription& scene, const QString& folder, QString* error)
{
    const QString out = folder + QStringLiteral("/scene");
    const QString marker = out + QStringLiteral("/scene.json");
    QFile done(marker);
    if (done.open(QIODevice::ReadOnly) && done.readAll() == json)
        return out + QStringLiteral("/cam0");
    done.close();
    QDir(out).removeRecursively();
    SceneGenerator generator(scene);
    SceneGenerator::Options options;
    options.outDir = out;
    options.frames = false;
    options.compressed = true;
    options.context = true;
    options.truth = false;
    options.mobiles = false;
    options.labels = false;
    options.verbose = false;
    bool ok = false;
    quietly([&] { ok = generator.run(options, error); });
    if (!ok)
        return QString();
    QFile write(marker);
    if (!write.open(QIODevice::WriteOnly) || write.write(json) != json.size())
        return QString();
    return out + QStringLiteral("/cam0");
}

bool runProgram(const QString& program, const QStringList& arguments, const QString& folder, const QString& log)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(log);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    return process.waitForFinished(3600 * 1000) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

// One line of the table printed after the benchmarks.
struct Row
{
    std::string label;
    bool standIn = false;
    std::string described; // every attempt and measure with its truth
    std::string summary;   // a line per task, the errors
};
std::map<std::string, Row> g_rows; // by label: a case may run more than once

void report(benchmark::State& state, const std::string& label, bool standIn, const WalkingComparison& comparison)
{
    Row row;
    row.label = label;
    row.standIn = standIn;
    row.described = comparison.describe();
    row.summary = comparison.summary(label);
    state.counters["attempts"] = comparison.recognised();
    state.counters["span_ms"] = comparison.worstSpanMs();
    const struct
    {
        const char* measure;
        const char* counter;
    } counters[] = {
        {WalkingComparison::kDistanceFeet, "_dist%"},      {WalkingComparison::kDistanceCentroid, "_distC%"},
        {WalkingComparison::kDuration, "_dur%"},           {WalkingComparison::kSpeedFeet, "_speed%"},
        {WalkingComparison::kSpeedCentroid, "_speedC%"},   {WalkingComparison::kStride, "_stride%"},
        {WalkingComparison::kSteps, "_stepsErr"},
    };
    for (std::size_t k = 0; k < comparison.tasks.size(); ++k)
        for (const auto& c : counters)
            if (const WalkingComparison::Measure* m = comparison.tasks[k].find(c.measure))
                state.counters[std::string(k ? "DT" : "ST") + c.counter] = m->error();
    state.SetLabel(label);
    g_rows[label] = row;
}

// Renders the scene, replays it with patientMonitorFlowGait in the sample
// configuration and reports its table and events against the scene's truth.
void runChainCase(benchmark::State& state, const char* name, const QByteArray& json, const std::string& label)
{
    const QString folder = workFolder() + QLatin1Char('/') + QLatin1String(name);
    SceneDescription scene;
    if (json.isEmpty() || !parse(json, scene)) {
        state.SkipWithError("no scene");
        return;
    }
    QString error;
    const QString cameraFolder = render(json, scene, folder, &error);
    if (cameraFolder.isEmpty()) {
        state.SkipWithError(("rendering failed: " + error).toStdString().c_str());
        return;
    }
    const QString run = folder + QStringLiteral("/run");
    QDir(run).removeRecursively();
    QDir().mkpath(run);
    if (!runProgram(QStringLiteral("bash"),
                    {QStringLiteral(VYR_SOURCE_DIR "/tools/demo/sample-config.sh"), QStringLiteral(VYR_BUILD_DIR),
                     cameraFolder, run},
                    run, run + QStringLiteral("/config.log"))) {
        state.SkipWithError("no configuration");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const bool ran = runProgram(QStringLiteral(VYR_BUILD_DIR "/bin/patientMonitorFlowGait"),
                                    {run + QStringLiteral("/config"), cameraFolder + QStringLiteral("/recording")},
                                    run, run + QStringLiteral("/gait.log"));
        seconds = timer.nsecsElapsed() * 1e-9;
        state.SetIterationTime(seconds);
        if (!ran) {
            state.SkipWithError("patientMonitorFlowGait failed (see its gait.log)");
            return;
        }
    }
    WalkingRunTable table;
    if (!table.read(WalkingRunTable::latest(run))) {
        state.SkipWithError("no walking table");
        return;
    }
    const DemoEventList::Log log = DemoEventList::readLog(run + QStringLiteral("/events.xml"));
    state.counters["ms_per_frame"] = 1000 * seconds / scene.frameCount();
    report(state, label, false, WalkingComparison(scene, table, log.events));
}

void BM_WalkingTestChain(benchmark::State& state)
{
    const Camera& camera = kCameras[state.range(0)];
    const Pace& pace = kPaces[state.range(1)];
    char name[64];
    std::snprintf(name, sizeof name, "%s-%.1f", camera.name, pace.speed);
    char label[96];
    std::snprintf(label, sizeof label, "%s camera, %.1f m/s", camera.name, pace.speed);
    runChainCase(state, name, sceneAtPace(camera, pace), label);
}

// The cases a clinic meets beside the usual walk, each a change of the side
// camera's walking test at 0.8 m/s (testdata/scenes/walking-test-*.json, the
// demo's walking rows too): a short, a small and a tall patient, a slow and
// a brisk walk, a camera that sees the walkway obliquely, a second person
// standing near the walkway.
struct ClinicCase
{
    const char* scene; // in testdata/scenes
    const char* label;
};
const ClinicCase kClinicCases[] = {
    {"walking-test-patient-1.40", "patient 1.40 m, 0.8 m/s"},
    {"walking-test-patient-1.50", "patient 1.50 m, 0.8 m/s"},
    {"walking-test-patient-1.95", "patient 1.95 m, 0.8 m/s"},
    {"walking-test-slow-0.45", "slow walk, 0.45 m/s"},
    {"walking-test-brisk-1.4", "brisk walk, 1.4 m/s"},
    {"walking-test-oblique", "oblique camera, 0.8 m/s"},
    {"walking-test-bystander", "second person near the walkway, 0.8 m/s"},
};

QByteArray sceneText(const char* name)
{
    QFile file(QStringLiteral(VYR_SOURCE_DIR "/testdata/scenes/%1.json").arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void BM_WalkingTestClinic(benchmark::State& state)
{
    const ClinicCase& c = kClinicCases[state.range(0)];
    runChainCase(state, c.scene, sceneText(c.scene), c.label);
}

// The scene's exact feet and centroid over the true attempts through the
// measures alone.
void runStandIn(benchmark::State& state, const QByteArray& json, const std::string& label)
{
    SceneDescription scene;
    if (json.isEmpty() || !parse(json, scene)) {
        state.SkipWithError("no scene");
        return;
    }
    mapWalkInfoC.clear();
    mapWalkInfoFD.clear();
    mapWalkInfoE.clear();
    const BodyModel body(scene, scene.people[0], 0);
    const int actor = 1;
    Vec3 previous;
    for (int n = 0; n < scene.frameCount(); ++n) {
        const BodyModel::Pose pose = body.poseAt(n / scene.fps);
        if (!pose.present)
            continue;
        const long long ms = scene.frameTime(n).toMSecsSinceEpoch();
        const BodyModel::Joints joints = body.joints(pose);
        const Vec3 floor(pose.pelvis.x, pose.pelvis.y, 0);
        WalkingInfoCentroid centroid;
        centroid.identifier = actor;
        centroid.time = ms;
        centroid.x = floor.x * 1000;
        centroid.y = floor.y * 1000;
        centroid.speed = n ? (floor - previous).norm() * 1000 * scene.fps : 0;
        previous = floor;
        mapWalkInfoC[actor][ms] = centroid;
        WalkingInfoFeetDetection feet;
        feet.identifier = actor;
        feet.time = ms;
        feet.x1 = joints.ankle[0].x * 1000;
        feet.y1 = joints.ankle[0].y * 1000;
        feet.z1 = joints.ankle[0].z * 1000;
        feet.x2 = joints.ankle[1].x * 1000;
        feet.y2 = joints.ankle[1].y * 1000;
        feet.z2 = joints.ankle[1].z * 1000;
        mapWalkInfoFD[actor][ms] = feet;
    }
    for (const WalkingTruth::Attempt& a :
         WalkingTruth::attempts(scene, 0, QStringLiteral("walk_start"), QStringLiteral("walk_end"))) {
        WalkingInfoEvent e;
        e.name = a.first ? kFirstAttemptEvent : kSecondAttemptEvent;
        e.begin = scene.frameTime(a.exitFrame).toMSecsSinceEpoch();
        e.end = scene.frameTime(a.entryFrame).toMSecsSinceEpoch();
        mapWalkInfoE[actor][e.begin] = e;
    }

    QTemporaryDir tables;
    for (auto _ : state) {
        quietly([&] {
            openWalkingTables(tables.path().toStdString() + "/", "standin",
                              tables.filePath(QStringLiteral("total.csv")).toStdString());
            measureWalkingTasks(mapWalkInfoE, mapWalkInfoFD, mapWalkInfoC);
            walkinfo.close();
            walkinfoTotal.close();
        });
    }
    WalkingRunTable table;
    table.read(WalkingRunTable::latest(tables.path()));
    // The true attempts as the recognised ones.
    std::list<QSharedPointer<vyrDataEvent>> events;
    for (const auto& filed : mapWalkInfoE[actor]) {
        QSharedPointer<vyrDataEvent> e(new vyrDataEvent);
        e->setKIVName(filed.second.name);
        CSynchronizer begin, end;
        begin.setDateTime(QDateTime::fromMSecsSinceEpoch(filed.second.begin));
        end.setDateTime(QDateTime::fromMSecsSinceEpoch(filed.second.end));
        e->setKIVBegin(begin);
        e->setKIVEnd(end);
        events.push_back(e);
    }
    report(state, "stand-in: exact feet, true attempts, " + label, true, WalkingComparison(scene, table, events));
}

void BM_WalkingTestStandIn(benchmark::State& state)
{
    const Pace& pace = kPaces[state.range(0)];
    char label[32];
    std::snprintf(label, sizeof label, "%.1f m/s", pace.speed);
    runStandIn(state, sceneAtPace(kCameras[0], pace), label);
}

// The clinic's cases on the scene's exact feet: what is left of their
// errors without the detection.
void BM_WalkingTestClinicStandIn(benchmark::State& state)
{
    const ClinicCase& c = kClinicCases[state.range(0)];
    runStandIn(state, sceneText(c.scene), c.label);
}

BENCHMARK(BM_WalkingTestChain)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_WalkingTestClinic)
    ->DenseRange(0, int(sizeof kClinicCases / sizeof kClinicCases[0]) - 1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_WalkingTestStandIn)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkingTestClinicStandIn)
    ->DenseRange(0, int(sizeof kClinicCases / sizeof kClinicCases[0]) - 1)
    ->Unit(benchmark::kMicrosecond);

void printTable()
{
    std::printf("\nWalking test against the scene's truth over the same attempts; errors in percent of the truth, "
                "steps as measured - true.\n"
                "Chain: recording -> people detection -> tracking -> feet detection -> scenario models -> measures "
                "(patientMonitorFlowGait, sample configuration).\n"
                "Stand-in (labelled): the scene's exact feet and centroid over the true attempts, the measures "
                "alone.\n\n");
    for (bool standIn : {false, true})
        for (const auto& entry : g_rows)
            if (entry.second.standIn == standIn)
                std::printf("%s:\n%s\n", entry.first.c_str(), entry.second.described.c_str());
    std::printf("In short, the errors:\n%s", WalkingComparison::summaryHeader().c_str());
    for (bool standIn : {false, true})
        for (const auto& entry : g_rows)
            if (entry.second.standIn == standIn)
                std::printf("%s", entry.second.summary.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    startBenchmark(argc, argv,
                        "The walking test through the whole chain on rendered walks (VYR_GAIT_WORK keeps the scenes\nand runs in a folder of one's choice): each measure against the scene's truth.\n");
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    return 0;
}
