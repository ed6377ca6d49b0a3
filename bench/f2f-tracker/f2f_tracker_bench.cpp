// Assignment: the tracker's Hungarian solver and dlib's max_cost_assignment on
// the same random n x n matrices (dlib on the weights scaled to integers).
// Tracker: one frame (stamp, linking, long-term stage) with 1, 3 and 10 people
// walking across the room; and the per-frame cost at the start and at the end
// of a 10,000-frame run; identity accuracy on generated scenes. The tracker's trace lines go to /dev/null while it
// runs.
#include "assignment/BipartiteGraph.h"
#include "assignment/Hungarian.h"

#include "vyrAbstractProcessFrameToFrameTracker.h"
#include "vyrDataActor.h"
#include "vyrDataImage.h"
#include "vyrDataLinkedPhysicalObject.h"
#include "vyrDataPhysicalObject.h"

#include "CareRoomScenes.h"
#include "ProcessPlugins.h"
#include "SceneChain.h"
#include "TrainingScenes.h"
#include "SceneDescription.h"
#include "SceneGenerator.h"

#include <benchmark/benchmark.h>
#include <dlib/matrix.h>
#include <dlib/optimization/max_cost_assignment.h>

#include <chrono>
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

    Run()
    {
        vyrTest::loadPlugin(QStringLiteral(VYR_PLUGIN_FILE));
        tracker = vyrTest::createProcess<vyrAbstractProcessFrameToFrameTracker>(
            QStringLiteral("FrameToFrameTrackerProcessFrameToFrameTracker"));
        const std::string folder = "/tmp/";
        std::ofstream(folder + "f2f_bench_paramTracking.txt") << ParameterText;
        tracker->setParameterFile("f2f_bench_paramTracking.txt", folder);
        image.setImage(cv::Mat(480, 640, CV_8UC3, cv::Scalar(40, 80, 120)));
    }
    void step(const PhysicalObjs& objects)
    {
        CSynchronizer s;
        s.setDateTime(QDateTime(QDate(2026, 12, 14), QTime(8, 0)).addMSecs(100 * frame));
        s.setFrameNumber(unsigned(frame));
        tracker->setSynchronizer(s);
        std::list<QSharedPointer<vyrDataLinkedPhysicalObject>> nodes;
        tracker->apply(image, objects, nodes);
        std::list<QSharedPointer<vyrDataActor>> actors;
        tracker->applyLTT(nodes, actors);
        ++frame;
    }
};

void BM_TrackerFrame(benchmark::State& state)
{
    const int count = int(state.range(0));
    Run run;
    Quiet quiet;
    for (int f = 0; f < 20; ++f)
        run.step(people(count, run.frame));
    for (auto _ : state) {
        state.PauseTiming();
        const PhysicalObjs objects = people(count, run.frame);
        state.ResumeTiming();
        run.step(objects);
    }
}
BENCHMARK(BM_TrackerFrame)->Arg(1)->Arg(3)->Arg(10)->Unit(benchmark::kMicrosecond);

// A 10,000-frame run with 3 people: mean milliseconds per frame over the first
// and over the last 1,000 frames.
void BM_TrackerLongRun(benchmark::State& state)
{
    for (auto _ : state) {
        Run run;
        Quiet quiet;
        double first = 0, last = 0;
        for (long f = 0; f < 10000; ++f) {
            const PhysicalObjs objects = people(3, f);
            const auto start = std::chrono::steady_clock::now();
            run.step(objects);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (f < 1000)
                first += ms;
            else if (f >= 9000)
                last += ms;
        }
        state.counters["ms_per_frame_first_1k"] = first / 1000;
        state.counters["ms_per_frame_last_1k"] = last / 1000;
    }
}
BENCHMARK(BM_TrackerLongRun)->Iterations(1)->Unit(benchmark::kMillisecond);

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
// two for the 150 s seated one). The tracked people are matched to the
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
            if (!SceneChain::score(trainingScenes::careRoomJson(situation, trainingScenes::kHeldOutFirst + k),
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

BENCHMARK_MAIN();
