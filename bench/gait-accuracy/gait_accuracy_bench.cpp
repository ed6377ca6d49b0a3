// Walking-test measures on generated walks, against the scene generator's
// ground truth.
//
// Each case is a walking-test protocol (single task then dual task, each a
// first and a second straight attempt of 4 m, there and back) walked at one
// speed and step length. The actors are the ground-truth ones: per frame the
// centroid is the floor point under the pelvis and the feet are the two
// ankle joints of the generator's body model (the detection and tracking of
// the system are not in this chain). The attempt events span the frames
// nearest to each labelled walk's start and end. The counters give, per
// task, the relative errors (percent) of distance, duration while walking,
// speed and mean stride, and the step-count error (measured minus true),
// from the feet measures; the time per iteration is that of the two
// measures. A table of the same figures, with the centroid speed, follows
// the benchmarks.

#include <BodyModel.h>
#include <SceneDescription.h>

#include <WalkingMeasures.h>
#include <WalkingRecords.h>

#include <QDateTime>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{

struct Case
{
    double speed; // m/s
    double step;  // m
};

const Case kCases[] = {
    {0.6, 0.45}, {0.8, 0.55}, {1.0, 0.60}, {1.1, 0.65}, {1.3, 0.70}, {1.5, 0.80},
};

std::string sceneJson(const Case& c)
{
    std::ostringstream j;
    const std::string walk = ", \"speed\": " + std::to_string(c.speed) + ", \"step\": " + std::to_string(c.step);
    j << R"({"name": "gait", "start": "2014-03-12T16:00:00.000", "fps": 30, "duration": 40, "seed": 3,
      "room": {"size": [7.0, 5.0, 2.8]},
      "cameras": [{"name": "cam0", "position": [0.3, 4.7, 2.3], "lookAt": [3.5, 2.0, 0.5]}],
      "people": [{"id": 1, "height": 1.70, "enter": 0.3, "start": [1.5, 2.0], "heading": 0, "actions": [)"
      << R"({"do": "walk", "to": [[5.5, 2.0]])" << walk << R"(, "label": "st1"},)"
      << R"({"do": "turn", "towards": [1.5, 2.0], "duration": 1.2},)"
      << R"({"do": "walk", "to": [[1.5, 2.0]])" << walk << R"(, "label": "st2"},)"
      << R"({"do": "turn", "towards": [5.5, 2.0], "duration": 1.2}, {"do": "wait", "duration": 1.5},)"
      << R"({"do": "walk", "to": [[5.5, 2.0]])" << walk << R"(, "label": "dt1"},)"
      << R"({"do": "turn", "towards": [1.5, 2.0], "duration": 1.2},)"
      << R"({"do": "walk", "to": [[1.5, 2.0]])" << walk << R"(, "label": "dt2"},)"
      << R"({"do": "wait", "duration": 0.5}]}]})";
    return j.str();
}

struct Truth
{
    double distance = 0, duration = 0, stride = 0;
    int steps = 0;
};

// Fills the record maps and the filed attempt events from the generated
// walk; returns the truth of the two tasks.
bool prepare(const Case& c, Truth truth[2])
{
    mapWalkInfoC.clear();
    mapWalkInfoFD.clear();
    mapWalkInfoE.clear();
    SceneDescription scene;
    QString error;
    if (!SceneDescription::fromJson(QByteArray::fromStdString(sceneJson(c)), scene, &error))
    {
        std::cerr << error.toStdString() << std::endl;
        return false;
    }
    const BodyModel body(scene, scene.people[0], 0);
    const int frames = scene.frameCount();
    const int actor = 1;
    Vec3 previous;
    for (int n = 0; n < frames; ++n)
    {
        const double t = n / scene.fps;
        const BodyModel::Pose pose = body.poseAt(t);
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
        centroid.z = 0;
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
    const std::vector<BodyModel::Walk> walks = body.walks();
    if (walks.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i)
    {
        const BodyModel::Walk& w = walks[i];
        WalkingInfoEvent e;
        e.name = i % 2 ? kSecondAttemptEvent : kFirstAttemptEvent;
        e.begin = scene.frameTime(static_cast<int>(std::lround(w.start * scene.fps))).toMSecsSinceEpoch();
        e.end = scene.frameTime(static_cast<int>(std::lround(w.end * scene.fps))).toMSecsSinceEpoch();
        mapWalkInfoE[actor][e.begin] = e;
        Truth& task = truth[i / 2];
        task.distance += w.distance;
        task.duration += w.end - w.start;
        task.steps += w.steps;
        task.stride = 2 * w.stepLength;
    }
    return true;
}

// Runs the two measures with their console output set aside; returns it.
std::string measure()
{
    std::fflush(stdout);
    std::streambuf* saved = std::cout.rdbuf();
    std::ostringstream sink;
    std::cout.rdbuf(sink.rdbuf());
    feetDetectionMeasuring(walkingInfoFeetDetection(mapWalkInfoFD, mapWalkInfoE));
    centroidMeasuring(walkingInfoCentroid(mapWalkInfoC, mapWalkInfoE));
    std::cout.rdbuf(saved);
    return sink.str();
}

// The centroid speed of a task, read from the measures' console output.
double centroidSpeedOf(const std::string& printed, int task)
{
    const std::size_t block = printed.find("Information from Centroid");
    const std::string label = task ? "Double_Task Speed (Distance / Duration): " : "Single_Task Speed (Distance / Duration): ";
    const std::size_t at = block == std::string::npos ? block : printed.find(label, block);
    return at == std::string::npos ? std::nan("") : std::atof(printed.c_str() + at + label.size());
}

// One line of the summary printed after the benchmarks.
struct Row
{
    Case c;
    double dist[2], dur[2], speed[2], stride[2], centroidSpeed[2];
    int steps[2], stepsTrue[2];
};
// Keyed by case: the library may run a case more than once.
std::map<int64_t, Row> g_rows;

double percent(double measured, double truth)
{
    return 100.0 * (measured - truth) / truth;
}

void BM_GaitAccuracy(benchmark::State& state)
{
    const Case& c = kCases[state.range(0)];
    Truth truth[2];
    if (!prepare(c, truth))
    {
        state.SkipWithError("scene not generated");
        return;
    }
    std::string printed;
    for (auto _ : state)
        printed = measure();

    const double distance[2] = {globalDistanceST, globalDistanceDT};
    const double speed[2] = {globalSpeedST, globalSpeedDT};
    const int steps[2] = {globalNumberOfStepsST, globalNumberOfStepsDT};
    const double stride[2] = {globalAvgStrideST, globalAvgStrideDT};
    const char* task[2] = {"ST", "DT"};
    Row row{c, {}, {}, {}, {}, {}, {}, {}};
    for (int k = 0; k < 2; ++k)
    {
        const std::string p = task[k];
        const double duration = distance[k] / speed[k];
        state.counters[p + "_dist%"] = percent(distance[k], truth[k].distance);
        state.counters[p + "_dur%"] = percent(duration, truth[k].duration);
        state.counters[p + "_speed%"] = percent(speed[k], truth[k].distance / truth[k].duration);
        state.counters[p + "_steps"] = steps[k];
        state.counters[p + "_stepsErr"] = steps[k] - truth[k].steps;
        state.counters[p + "_stride%"] = percent(stride[k], truth[k].stride);
        row.dist[k] = percent(distance[k], truth[k].distance);
        row.dur[k] = percent(duration, truth[k].duration);
        row.speed[k] = percent(speed[k], truth[k].distance / truth[k].duration);
        row.stride[k] = percent(stride[k], truth[k].stride);
        row.steps[k] = steps[k];
        row.stepsTrue[k] = truth[k].steps;
    }
    row.centroidSpeed[0] = percent(centroidSpeedOf(printed, 0), truth[0].distance / truth[0].duration);
    row.centroidSpeed[1] = percent(centroidSpeedOf(printed, 1), truth[1].distance / truth[1].duration);
    g_rows[state.range(0)] = row;
    state.SetLabel("speed " + std::to_string(c.speed).substr(0, 3) + " m/s, step " +
                   std::to_string(c.step).substr(0, 4) + " m");
}

BENCHMARK(BM_GaitAccuracy)->DenseRange(0, static_cast<int>(std::size(kCases)) - 1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nErrors against ground truth, per task (ST, DT); percent unless a count:\n");
    std::printf("%-22s %-15s %-15s %-15s %-15s %-15s %-13s\n", "walk", "distance", "duration", "speed (feet)",
                "speed (centr.)", "stride", "steps/true");
    for (const auto& entry : g_rows)
    {
        const Row& r = entry.second;
        char label[32];
        std::snprintf(label, sizeof label, "%.1f m/s, %.2f m", r.c.speed, r.c.step);
        std::printf("%-22s %+6.2f %+6.2f  %+6.2f %+6.2f  %+6.2f %+6.2f  %+6.2f %+6.2f  %+6.2f %+6.2f  %2d/%2d %2d/%2d\n",
                    label, r.dist[0], r.dist[1], r.dur[0], r.dur[1], r.speed[0], r.speed[1], r.centroidSpeed[0],
                    r.centroidSpeed[1], r.stride[0], r.stride[1], r.steps[0], r.stepsTrue[0], r.steps[1],
                    r.stepsTrue[1]);
    }
    return 0;
}
