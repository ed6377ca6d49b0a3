// Assignment: the tracker's Hungarian solver and dlib's max_cost_assignment on
// the same random n x n matrices (dlib on the weights scaled to integers).
//
// The tracker's cost per frame (stamp, linking, long-term stage), on the
// real chain: the people detection with its committed models on generated
// scenes (1 person: walk-sit-leave; 3 people: three-people-occlusion), run
// once beforehand, and the tracker with the sample configuration
// (programs/monitoring/config-example/f2fTracking/paramTracking.txt); the
// goal for 3 people is at most 2 ms per frame. On one core the tracker
// works alone (as on two, where the chain's detection takes the other); on
// three it shares the colour work of the frame's objects with the thread it
// keeps. And the per-frame cost over
// 10,000 frames (the clip forwards then backwards, so the people stay
// tracked): first and last 1,000 frames, which should be alike.
//
// Stand-ins, labelled "StandIn": the same with synthetic boxes walking across
// a flat image and reduced weights (no colour features), with 1, 3 and 10
// people and over a long run; they tell the bookkeeping's cost apart from the
// colour work's.
//
// The dominant colours alone (the tracker's largest cost), on the same
// cells as the tracker, beside the step-by-step extraction.
//
// Identity accuracy on generated scenes with noisy ground-truth boxes.
//
// The tracker's trace lines go to /dev/null while it runs.
#include "assignment/BipartiteGraph.h"
#include "assignment/Hungarian.h"
#include "f2f/CDominantColor.h"
#include "f2f/Common.h"
#include "f2f/LuvConversion.h"

#include "vyrAbstractProcessFrameToFrameTracker.h"
#include "vyrDataActor.h"
#include "vyrDataImage.h"
#include "vyrDataLinkedPhysicalObject.h"
#include "vyrDataPhysicalObject.h"

#include "training-scenes/CareRoomScenes.h"
#include "CorePinning.h"
#include "ProcessPlugins.h"
#include "ProcessTime.h"
#include "Quietly.h"
#include "ResidentMemory.h"
#include "sample-chain/SampleChain.h"
#include "people-score/SceneChain.h"
#include "training-scenes/TrainingScenes.h"
#include "SceneDescription.h"
#include "SceneGenerator.h"
#include "BenchmarkHelp.h"

#include <benchmark/benchmark.h>
#include <dlib/matrix.h>
#include <dlib/optimization/max_cost_assignment.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <set>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {

std::vector<std::vector<double>> randomWeights(int n)
{
    std::mt19937 random(42);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<std::vector<double>> w(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n)));
    for (auto& row : w)
        for (double& x : row)
            x = u(random) < 0.5 ? 0.0 : u(random); // link-score-like: many cells no link reaches
    return w;
}

void BM_AssignmentHungarian(benchmark::State& state)
{
    const auto w = randomWeights(int(state.range(0)));
    BipartiteGraph::Matrix m(w.size());
    for (std::size_t r = 0; r < w.size(); ++r)
        for (double x : w[r]) {
            Edge e;
            e.weight = x;
            m[r].push_back(e);
        }
    for (auto _ : state) {
        BipartiteGraph g;
        g.ConstructBG(m);
        Hungarian h(g);
        benchmark::DoNotOptimize(h.HungarianAlgo());
    }
}
BENCHMARK(BM_AssignmentHungarian)->Arg(5)->Arg(20)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_AssignmentDlib(benchmark::State& state)
{
    const int n = int(state.range(0));
    const auto w = randomWeights(n);
    dlib::matrix<long> cost(n, n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            cost(r, c) = long(w[std::size_t(r)][std::size_t(c)] * 1e6);
    for (auto _ : state)
        benchmark::DoNotOptimize(dlib::max_cost_assignment(cost));
}
BENCHMARK(BM_AssignmentDlib)->Arg(5)->Arg(20)->Arg(50)->Unit(benchmark::kMicrosecond);

const char* const ParameterText = "Weight3DDist: 1\nWeightCOIA: 0\nWeight3DArea: 0\nWeightColorHist: 0\n"
                                  "WeightHOG: 0\nWeightColCov: 0\nWeightDominantCol: 0\nWeight2DDist: 1\n"
                                  "Weight2DShapeRatio: 0.5\nWeight2DArea: 0.5\nWeight2DDirect: 0\n"
                                  "dist3DThrld: 1500\nnbHistBins: 8\nf2fThrld: 0.5\ntimeWd: 5\nuseMask: 0\n"
                                  "min3DWidth: 100\nmax3DWidth: 1500\nmin3DHeight: 200\nmax3DHeight: 2500\n"
                                  "min3DDepth: 50\nmax3DDepth: 1200\nmin2DArea: 100\ncolCovThrld: 0.05\n"
                                  "pyramidLevel: 2\ndisplayDebug: 0\n";

// Standard output to /dev/null while it lives.
class Quiet
{
public:
    Quiet()
    {
        std::fflush(stdout);
        m_saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~Quiet()
    {
        std::fflush(stdout);
        dup2(m_saved, 1);
        close(m_saved);
    }

private:
    int m_saved;
};

// People walking to and fro across the image, each in a lane of its own depth.
PhysicalObjs people(int count, long frame)
{
    PhysicalObjs objects;
    for (int i = 0; i < count; ++i) {
        const float z = 2000.0f + 350.0f * float(i);
        const long span = 400, t = (frame * 4 + i * 37) % (2 * span);
        const int x = 60 + int(t < span ? t : 2 * span - t);
        const int height = int(400000 / z), width = height / 3;
        vyrDataPhysicalObject o;
        o.setType("PERSON");
        o.setBoundingBox2D(cv::Rect(x, 40, width, height));
        const cv::Point3f centre((x - 320) * z / 500.0f, 0, z);
        Information3D info;
        info.setWidth(500);
        info.setHeight(1700);
        info.setDepth(300);
        info.setCentroidPosition(centre);
        o.setInformation3D(info);
        o.setPosition(centre);
        objects.push_back(o);
    }
    return objects;
}

struct Run
{
    std::unique_ptr<vyrAbstractProcessFrameToFrameTracker> tracker;
    vyrDataImage image;
    long frame = 0;

    // The stand-in parameters (reduced weights) on a flat image.
    Run() : Run("/tmp/", "f2f_bench_paramTracking.txt", cv::Mat(480, 640, CV_8UC3, cv::Scalar(40, 80, 120)))
    {
        std::ofstream("/tmp/f2f_bench_paramTracking.txt") << ParameterText;
        quietly([&] { tracker->setParameterFile("f2f_bench_paramTracking.txt", "/tmp/"); });
    }
    // The parameter file of the folder (read when the image is empty, else by
    // the caller); frames on the given image unless a step brings its own.
    Run(const std::string& folder, const std::string& file, const cv::Mat& flat = cv::Mat())
    {
        vyrTest::loadPlugin(QStringLiteral(VYR_PLUGIN_FILE));
        tracker = vyrTest::createProcess<vyrAbstractProcessFrameToFrameTracker>(
            QStringLiteral("FrameToFrameTrackerProcessFrameToFrameTracker"));
        if (flat.empty())
            quietly([&] { tracker->setParameterFile(file, folder); });
        image.setImage(flat);
    }
    // One frame 1/30 s after the previous one.
    void step(const PhysicalObjs& objects, const cv::Mat& colour = cv::Mat())
    {
        CSynchronizer s;
        s.setDateTime(QDateTime(QDate(2026, 12, 14), QTime(8, 0)).addMSecs(frame * 100 / 3));
        s.setFrameNumber(unsigned(frame + 1));
        tracker->setSynchronizer(s);
        if (!colour.empty())
            image.setImage(colour);
        std::list<QSharedPointer<vyrDataLinkedPhysicalObject>> nodes;
        tracker->apply(image, objects, nodes);
        std::list<QSharedPointer<vyrDataActor>> actors;
        tracker->applyLTT(nodes, actors);
        ++frame;
    }
};

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of the calling thread: what a frame costs whatever else
// the machine runs.
double threadMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The frames of a generated scene with the real detection's objects, made
// once per program: 1 person (walk-sit-leave) or 3 people
// (three-people-occlusion), 240 frames.
struct DetectedClip
{
    std::vector<cv::Mat> colour;
    std::vector<PhysicalObjs> objects;
    std::string trackerFolder; // the sample configuration's f2fTracking/
    std::string error;
    std::unique_ptr<sampleChain::RenderedScene> scene;
};

const DetectedClip& detectedClip(int people)
{
    static std::map<int, DetectedClip> clips;
    DetectedClip& clip = clips[people];
    if (!clip.colour.empty() || !clip.error.empty())
        return clip;
    clip.scene = std::make_unique<sampleChain::RenderedScene>(
        QString::fromLatin1(people == 1 ? "walk-sit-leave.json" : "three-people-occlusion.json"));
    if (!clip.scene->ok() || !sampleChain::loadPlugins(clip.error)) {
        clip.error = clip.scene->ok() ? clip.error : clip.scene->error();
        return clip;
    }
    const std::string cfg = sampleChain::writeConfiguration(clip.scene->workFolder(), clip.scene->contextFile());
    clip.trackerFolder = cfg + "/f2fTracking/";
    quietly([&] {
        DepthChain chain;
        MonitoringScene room;
        if (!sampleChain::setUp(chain, room, cfg)) {
            clip.error = "the chain could not be set up";
            return;
        }
        vyrDataImage colour, depth;
        for (int f = 0; f < 240; ++f) {
            SceneRenderer::Frame image;
            std::vector<PersonTruth> truth;
            clip.scene->render(f, image, truth);
            colour.setImage(image.colour);
            depth.setImage(image.depth);
            chain.detect(clip.scene->stamp(f), colour, depth);
            clip.colour.push_back(image.colour);
            clip.objects.push_back(chain.objects);
        }
    });
    return clip;
}

// The tracker with the sample configuration over the clip of real
// detections, three times (a fresh tracker each pass), the process on the
// first `cores` processors it may use: milliseconds per frame (wall clock,
// and processor time of the whole process) from the 30th frame of a pass
// on, when people are in it. On two processors the tracker works on its own
// thread alone, as in the chain, whose detection takes the second.
void BM_TrackerFrame(benchmark::State& state)
{
    const int people = int(state.range(0));
    const int cores = int(state.range(1));
    const DetectedClip& clip = detectedClip(people);
    if (!clip.error.empty()) {
        state.SkipWithError(clip.error.c_str());
        return;
    }
    const CorePinning pinning(cores);
    if (!pinning.pinned()) {
        state.SkipWithError("not enough processors");
        return;
    }
    double total = 0, worst = 0, cpu = 0;
    long frames = 0;
    std::size_t objects = 0;
    for (auto _ : state) {
        quietly([&] {
            for (int pass = 0; pass < 3; ++pass) {
                Run run(clip.trackerFolder, "paramTracking.txt");
                for (std::size_t f = 0; f < clip.colour.size(); ++f) {
                    const auto start = std::chrono::steady_clock::now();
                    const double startCpu = processMilliseconds();
                    run.step(clip.objects[f], clip.colour[f]);
                    const double ms = msSince(start);
                    if (f < 30 || clip.objects[f].empty())
                        continue;
                    cpu += processMilliseconds() - startCpu;
                    total += ms;
                    worst = std::max(worst, ms);
                    objects += clip.objects[f].size();
                    ++frames;
                }
            }
        });
    }
    state.counters["ms_per_frame"] = frames ? total / double(frames) : 0;
    state.counters["cpu_ms_per_frame"] = frames ? cpu / double(frames) : 0;
    state.counters["worst_ms"] = worst;
    state.counters["objects_per_frame"] = frames ? double(objects) / double(frames) : 0;
    if (people == 3)
        state.counters["goal_ms"] = 2.0;
}
BENCHMARK(BM_TrackerFrame)
    ->ArgNames({"people", "cores"})
    ->ArgsProduct({{1, 3}, {1, 2, 3}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Each frame of a clip from the 30th on that has objects: `work` is given the
// frame's image and each object's box cut to the image. Returns the
// processor milliseconds the frames took; counts them into `frames`.
template <class Work>
double overBoxes(const DetectedClip& clip, long& frames, Work&& work)
{
    double cpu = 0;
    for (std::size_t f = 30; f < clip.colour.size(); ++f) {
        if (clip.objects[f].empty())
            continue;
        const double start = threadMilliseconds();
        const cv::Mat& image = clip.colour[f];
        for (const vyrDataPhysicalObject& object : clip.objects[f])
            work(image, object.getBoundingBox2D() & cv::Rect(0, 0, image.cols, image.rows));
        cpu += threadMilliseconds() - start;
        ++frames;
    }
    return cpu;
}

// The dominant colours the tracker's colour feature reads, alone, on the
// same clips of real detections: per object of a frame (from the 30th on),
// its box converted to L*u*v* and the 21 cells of its pyramid (the box, its
// quarters, their quarters) extracted with the sample configuration's
// descriptor; processor milliseconds per frame. "reference" runs the
// step-by-step extraction on the same cells, for comparison.
void BM_DominantColourCells(benchmark::State& state, bool reference)
{
    const DetectedClip& clip = detectedClip(int(state.range(0)));
    if (!clip.error.empty()) {
        state.SkipWithError(clip.error.c_str());
        return;
    }
    CDominantColor descriptor({3, 10, 0.2, 0.01, 0.01});
    std::vector<float> luv;
    std::vector<float> cell;
    double cpu = 0;
    long frames = 0, cells = 0;
    for (auto _ : state)
        cpu += overBoxes(clip, frames, [&](const cv::Mat& image, const cv::Rect& box) {
            if (box.width < 4 || box.height < 4)
                return;
            luv.resize(std::size_t(box.area()) * 3);
            convertBgrToLuv(image(box), luv.data());
            std::vector<cv::Rect> pyramid = {box};
            for (const std::vector<cv::Rect>& level : {f2f::Common::get4Rect(box), f2f::Common::get16Rect(box)})
                pyramid.insert(pyramid.end(), level.begin(), level.end());
            for (const cv::Rect& r : pyramid) {
                const cv::Rect in = (r & box) - box.tl();
                if (in.area() == 0)
                    continue;
                const float* first = &luv[(std::size_t(in.y) * std::size_t(box.width) + std::size_t(in.x)) * 3];
                if (reference) {
                    cell.resize(std::size_t(in.area()) * 3);
                    for (int row = 0; row < in.height; ++row)
                        std::copy_n(first + std::size_t(row) * std::size_t(box.width) * 3, std::size_t(in.width) * 3,
                                    &cell[std::size_t(row) * std::size_t(in.width) * 3]);
                    descriptor.ExtractStepByStep(cell.data(), in.width, in.height, nullptr);
                } else {
                    descriptor.ExtractRegion(first, box.width * 3, in.width, in.height);
                }
                benchmark::DoNotOptimize(descriptor.nbColors);
                ++cells;
            }
        });
    state.counters["cpu_ms_per_frame"] = frames ? cpu / double(frames) : 0;
    state.counters["cells_per_frame"] = frames ? double(cells) / double(frames) : 0;
}
BENCHMARK_CAPTURE(BM_DominantColourCells, fast, false)->ArgName("people")->Arg(1)->Arg(3)->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DominantColourCells, reference, true)->ArgName("people")->Arg(3)->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The L*u*v* conversion of the tracker's colour features alone, on the same
// clips of real detections: every object's box of a frame (from the 30th on)
// converted as the tracker converts it, the clip played ten times in a row;
// processor milliseconds per frame and nanoseconds per pixel. "reference" converts pixel by pixel with the
// formulas alone.
void BM_BoxLuv(benchmark::State& state, bool reference)
{
    const DetectedClip& clip = detectedClip(int(state.range(0)));
    if (!clip.error.empty()) {
        state.SkipWithError(clip.error.c_str());
        return;
    }
    std::vector<float> luv;
    double cpu = 0;
    long frames = 0, pixels = 0;
    for (auto _ : state)
        for (int pass = 0; pass < 10; ++pass)
            cpu += overBoxes(clip, frames, [&](const cv::Mat& image, const cv::Rect& box) {
                luv.resize(std::size_t(box.area()) * 3);
                if (reference) {
                    float* out = luv.data();
                    for (int row = box.y; row < box.br().y; ++row)
                        for (int col = box.x; col < box.br().x; ++col, out += 3) {
                            const cv::Vec3b& p = image.at<cv::Vec3b>(row, col);
                            rgbPixelToLuv(p[2], p[1], p[0], out);
                        }
                } else {
                    convertBgrToLuv(image(box), luv.data());
                }
                benchmark::DoNotOptimize(luv.data());
                pixels += box.area();
            });
    state.counters["cpu_ms_per_frame"] = frames ? cpu / double(frames) : 0;
    state.counters["ns_per_pixel"] = pixels ? cpu * 1e6 / double(pixels) : 0;
}
BENCHMARK_CAPTURE(BM_BoxLuv, fast, false)->ArgName("people")->Arg(1)->Arg(3)->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BoxLuv, reference, true)->ArgName("people")->Arg(3)->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// 10,000 frames of the 3-people clip of real detections, forwards then
// backwards, with the sample configuration: milliseconds per frame over the
// first and the last 1,000 frames (wall clock, and the thread's processor
// time, which other work on the machine changes less), and the resident
// memory after 1,000 and after 10,000 frames.
void BM_TrackerLongRun(benchmark::State& state)
{
    const DetectedClip& clip = detectedClip(3);
    if (!clip.error.empty()) {
        state.SkipWithError(clip.error.c_str());
        return;
    }
    for (auto _ : state) {
        double first = 0, last = 0, firstCpu = 0, lastCpu = 0;
        double after1000 = 0;
        quietly([&] {
            Run run(clip.trackerFolder, "paramTracking.txt");
            const long n = long(clip.colour.size());
            for (long f = 0; f < 10000; ++f) {
                const long k = f % (2 * n - 2);
                const std::size_t i = std::size_t(k < n ? k : 2 * n - 2 - k);
                const double startCpu = threadMilliseconds();
                const auto start = std::chrono::steady_clock::now();
                run.step(clip.objects[i], clip.colour[i]);
                const double ms = msSince(start);
                const double cpu = threadMilliseconds() - startCpu;
                if (f < 1000) {
                    first += ms;
                    firstCpu += cpu;
                } else if (f >= 9000) {
                    last += ms;
                    lastCpu += cpu;
                }
                if (f == 999)
                    after1000 = residentMegabytes();
            }
        });
        state.counters["ms_per_frame_first_1k"] = first / 1000;
        state.counters["ms_per_frame_last_1k"] = last / 1000;
        state.counters["last_over_first"] = first > 0 ? last / first : 0;
        state.counters["cpu_ms_per_frame_first_1k"] = firstCpu / 1000;
        state.counters["cpu_ms_per_frame_last_1k"] = lastCpu / 1000;
        state.counters["cpu_last_over_first"] = firstCpu > 0 ? lastCpu / firstCpu : 0;
        state.counters["rss_mb_after_1k"] = after1000;
        state.counters["rss_mb_after_10k"] = residentMegabytes();
    }
}
BENCHMARK(BM_TrackerLongRun)->Iterations(1)->Unit(benchmark::kMillisecond);

// Stand-in: synthetic boxes on a flat image, reduced weights.
void BM_StandInTrackerFrame(benchmark::State& state)
{
    const int count = int(state.range(0));
    Run run;
    quietly([&] {
        for (int f = 0; f < 20; ++f)
            run.step(people(count, run.frame));
        for (auto _ : state) {
            state.PauseTiming();
            const PhysicalObjs objects = people(count, run.frame);
            state.ResumeTiming();
            run.step(objects);
        }
    });
}
BENCHMARK(BM_StandInTrackerFrame)->ArgName("people")->Arg(1)->Arg(3)->Arg(10)->Unit(benchmark::kMicrosecond);

// Stand-in: a 10,000-frame run with 3 synthetic people, reduced weights:
// mean milliseconds per frame over the first and over the last 1,000 frames.
void BM_StandInTrackerLongRun(benchmark::State& state)
{
    for (auto _ : state) {
        Run run;
        double first = 0, last = 0;
        quietly([&] {
            for (long f = 0; f < 10000; ++f) {
                const PhysicalObjs objects = people(3, f);
                const auto start = std::chrono::steady_clock::now();
                run.step(objects);
                const double ms = msSince(start);
                if (f < 1000)
                    first += ms;
                else if (f >= 9000)
                    last += ms;
            }
        });
        state.counters["ms_per_frame_first_1k"] = first / 1000;
        state.counters["ms_per_frame_last_1k"] = last / 1000;
    }
}
BENCHMARK(BM_StandInTrackerLongRun)->Iterations(1)->Unit(benchmark::kMillisecond);

// Tracking accuracy with a stand-in detection (not the chain's figure; see
// ChainAccuracy below for the real one): detections are the ground-truth
// boxes of the visible people with box noise (+-4 px per edge), 3-D noise
// (+-40 mm per axis) and 5 % of the detections dropped. Reports MOTA, IDF1,
// identity switches per 1,000 frames and fragmentations.
void BM_TrackerAccuracy(benchmark::State& state, const char* sceneFile)
{
    for (auto _ : state) {
        SceneDescription scene;
        QString error;
        if (!SceneDescription::fromFile(QString(VYR_SCENES) + "/" + sceneFile, scene, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        SceneGenerator generator(scene);
        std::mt19937 random(3);
        std::uniform_int_distribution<int> box(-4, 4);
        std::uniform_real_distribution<float> pos(-40, 40), drop(0, 1);
        Run run;
        Quiet quiet;
        long truthCount = 0, misses = 0, switches = 0, fragments = 0, hypCount = 0;
        std::map<int, unsigned> lastHyp;           // person -> last identifier given
        std::map<int, bool> tracked;               // person -> tracked in its last visible frame
        std::map<std::pair<int, unsigned>, long> together; // (person, identifier) -> frames
        std::map<int, long> personFrames;
        std::map<unsigned, long> hypFrames;
        const int frames = scene.frameCount();
        for (int f = 0; f < frames; ++f) {
            SceneRenderer::Frame image;
            std::vector<PersonTruth> truth;
            generator.renderFrame(f, 0, image, truth);
            PhysicalObjs objects;
            std::vector<int> personOf;
            std::set<int> visible;
            for (const PersonTruth& t : truth) {
                if (t.visiblePixels < 1500)
                    continue;
                visible.insert(t.id);
                if (drop(random) < 0.05f)
                    continue;
                vyrDataPhysicalObject o;
                const int l = t.boxX + box(random), tp = t.boxY + box(random);
                const int r = t.boxX + t.boxW + box(random), b = t.boxY + t.boxH + box(random);
                o.setBoundingBox2D(cv::Rect(l, tp, r - l, b - tp));
                Information3D info;
                info.setHeight(float(t.height3D));
                info.setWidth(float(t.width3D));
                info.setDepth(float(t.depth3D));
                const cv::Point3f c(float(t.centroidCamera.x) + pos(random), float(t.centroidCamera.y) + pos(random),
                                    float(t.centroidCamera.z) + pos(random));
                info.setCentroidPosition(c);
                info.setPosition(c);
                o.setInformation3D(info);
                o.setPosition(c);
                o.setType("PERSON");
                o.setId(t.id);
                objects.push_back(o);
                personOf.push_back(t.id);
            }
            vyrDataImage colour;
            colour.setImage(image.colour);
            CSynchronizer s;
            s.setDateTime(QDateTime(QDate(2026, 12, 14), QTime(8, 0)).addMSecs(qint64(f * 1000.0 / scene.fps)));
            s.setFrameNumber(unsigned(f));
            run.tracker->setSynchronizer(s);
            std::list<QSharedPointer<vyrDataLinkedPhysicalObject>> nodes;
            run.tracker->apply(colour, objects, nodes);
            std::list<QSharedPointer<vyrDataActor>> actors;
            run.tracker->applyLTT(nodes, actors);
            // Actors come one per node, nodes carry the detection's copy.
            std::map<int, unsigned> hypOf;
            auto actor = actors.begin();
            for (const auto& node : nodes) {
                if (actor == actors.end())
                    break;
                hypOf[node->physicalObject->getId()] = (*actor)->getIdent();
                ++actor;
            }
            hypCount += long(actors.size());
            for (const auto& a : actors)
                ++hypFrames[a->getIdent()];
            for (int p : visible) {
                ++truthCount;
                ++personFrames[p];
                const auto h = hypOf.find(p);
                const bool isTracked = h != hypOf.end();
                if (!isTracked) {
                    ++misses;
                } else {
                    ++together[{p, h->second}];
                    const auto last = lastHyp.find(p);
                    if (last != lastHyp.end() && last->second != h->second)
                        ++switches;
                    lastHyp[p] = h->second;
                    if (tracked.count(p) && !tracked[p])
                        ++fragments;
                }
                tracked[p] = isTracked;
            }
        }
        // Detections are ground truth: no false positive beyond none.
        const double mota = truthCount ? 1.0 - double(misses + switches) / double(truthCount) : 0.0;
        // IDF1: best one-to-one pairing of people and identifiers by frames together.
        std::vector<int> persons;
        std::vector<unsigned> hyps;
        for (const auto& p : personFrames)
            persons.push_back(p.first);
        for (const auto& h : hypFrames)
            hyps.push_back(h.first);
        const long n = long(std::max(persons.size(), hyps.size()));
        long idtp = 0;
        if (n > 0) {
            dlib::matrix<long> cost(n, n);
            cost = 0;
            for (std::size_t i = 0; i < persons.size(); ++i)
                for (std::size_t j = 0; j < hyps.size(); ++j) {
                    const auto it = together.find({persons[i], hyps[j]});
                    cost(long(i), long(j)) = it == together.end() ? 0 : it->second;
                }
            idtp = dlib::assignment_cost(cost, dlib::max_cost_assignment(cost));
        }
        state.counters["MOTA"] = mota;
        state.counters["IDF1"] = double(2 * idtp) / double(truthCount + hypCount);
        state.counters["idsw_per_1k_frames"] = 1000.0 * double(switches) / double(frames);
        state.counters["fragmentations"] = double(fragments);
        state.counters["frames"] = frames;
        state.counters["people_frames"] = double(truthCount);
    }
}
BENCHMARK_CAPTURE(BM_TrackerAccuracy, two_people_crossing, "two-people-crossing.json")
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TrackerAccuracy, walk_sit_leave, "walk-sit-leave.json")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TrackerAccuracy, three_people_occlusion, "three-people-occlusion.json")
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TrackerAccuracy, leave_and_return, "leave-and-return.json")
    ->Iterations(1)->Unit(benchmark::kMillisecond);

// Tracking accuracy of the real chain: the monitoring programs' people
// detection (committed models) and this tracker, both with the sample
// configuration, over the held-out care-room scenes of each situation (the
// scenes of depth_people_bench; VYR_SITUATION_SCENES scenes each, default 3,
// two for the 150 s seated one, from number VYR_SITUATION_FIRST, default
// 1000). The tracked people are matched to the
// ground truth as the detection's are (PeopleScore.h). Reports MOTA, IDF1,
// identity switches per 1,000 frames, and the most identifiers one person
// was tracked under while keeping still (1 is the goal: a person seated,
// lying or standing still keeps one identifier).
void BM_ChainAccuracy(benchmark::State& state, trainingScenes::Situation situation)
{
    if (!vyrTest::loadPluginFolder()) {
        state.SkipWithError("no plug-in could be loaded");
        return;
    }
    const int scenes = SceneChain::sceneCount(situation == trainingScenes::Situation::SeatedLong ? 2 : 3);
    PeopleScore score;
    for (auto _ : state)
        for (int k = 0; k < scenes; ++k) {
            QString error;
            if (!SceneChain::score(trainingScenes::careRoomJson(situation, SceneChain::firstScene(trainingScenes::kHeldOutFirst) + k),
                                   SceneChain::configuration(VYR_MONITORING_CONFIG), score, error)) {
                state.SkipWithError(error.toStdString().c_str());
                return;
            }
        }
    const PeopleScore::Figures f = score.figures();
    state.counters["MOTA"] = f.mota;
    state.counters["IDF1"] = f.idf1;
    state.counters["idsw_per_1k_frames"] = f.switchesPer1000Frames;
    state.counters["misses"] = double(f.misses);
    state.counters["falseAlarms"] = double(f.trackFalseAlarms);
    state.counters["switches"] = double(f.switches);
    state.counters["mostIdsWhileStill"] = double(f.mostStillIdentifiers);
    state.counters["people_frames"] = double(f.trackedPeople);
    state.counters["frames"] = double(f.frames);
}

int registerChainAccuracy()
{
    for (int i = 0; i < int(trainingScenes::Situation::Count); ++i) {
        const auto situation = trainingScenes::Situation(i);
        benchmark::RegisterBenchmark((std::string("ChainAccuracy/") + trainingScenes::situationName(situation)).c_str(),
                                     [situation](benchmark::State& s) { BM_ChainAccuracy(s, situation); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    }
    return 0;
}
const int chainAccuracyRegistered = registerChainAccuracy();

} // namespace

VYR_BENCHMARK_MAIN("The frame-to-frame tracker: assignment, time per frame on the real detection, colour work,\nand tracking accuracy on generated scenes.\n")
