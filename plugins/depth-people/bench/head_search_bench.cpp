// Time of the head search on depth samples for every person-sized object of
// a rendered 640 x 480 frame (one and three people standing in the empty
// room; objects from the depth steps of the detection), and of one object's
// search against the number of seeds it starts from; the same for the head
// search by templates (cost: one minus a head classifier's probability, here
// a classifier learnt from the person's true head). Counters: objects, seeds
// and cost evaluations per frame (or per search), time per evaluation.

#include "DepthMatrix.h"
#include "DepthSegmentation.h"
#include "HeadSearch.h"
#include "OneExampleClassifier.h"
#include "SceneGenerator.h"
#include "TDepthBgSub.h"
#include "TemplateHeadSearch.h"
#include "BenchmarkHelp.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

const char* kPeople[] = {
    R"([{"id": 1, "height": 1.75, "enter": 0.5, "start": [3.0, 2.6], "heading": 225,
         "actions": [{"do": "wait", "duration": 2}]}])",
    R"([{"id": 1, "height": 1.75, "enter": 0.5, "start": [3.0, 2.6], "heading": 225,
         "actions": [{"do": "wait", "duration": 2}]},
        {"id": 2, "height": 1.60, "build": 0.9, "enter": 0.5, "start": [1.6, 2.4], "heading": 250,
         "actions": [{"do": "wait", "duration": 2}]},
        {"id": 3, "height": 1.85, "build": 1.1, "enter": 0.5, "start": [3.9, 3.6], "heading": 220,
         "actions": [{"do": "wait", "duration": 2}]}])",
};

// Counts the cost evaluations of a search.
struct CountingEvaluator : headSearch::Evaluator
{
    mutable long long calls = 0;
    float evaluate(const optimizationCommon::Sample& s) const override
    {
        ++calls;
        return headSearch::Evaluator::evaluate(s);
    }
};

// Counts the cost evaluations of a template search.
struct CountingTemplateEvaluator : headSearch::TemplateEvaluator
{
    mutable long long calls = 0;
    float evaluate(const optimizationCommon::Sample& s) const override
    {
        ++calls;
        return headSearch::TemplateEvaluator::evaluate(s);
    }
};

struct Scene
{
    TOMatrix<int> depth, labels;
    std::list<DepthObj> objs; // person-sized objects
    float fy = 525;
    CalibrationParameter cal;
    Pos head{-1, -1}; // the first person's true head
};

const Scene& scene(int people)
{
    static std::map<int, Scene> cache;
    auto found = cache.find(people);
    if (found != cache.end())
        return found->second;
    QFile file(VYR_TESTDATA_DIR "/scenes/empty-room.json");
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "head_search_bench: cannot read the empty room\n");
        std::exit(1);
    }
    QByteArray json = file.readAll();
    json.replace("\"people\": []", QByteArray("\"people\": ") + kPeople[people == 1 ? 0 : 1]);
    SceneDescription description;
    QString error;
    if (!SceneDescription::fromJson(json, description, &error)) {
        std::fprintf(stderr, "head_search_bench: %s\n", error.toUtf8().constData());
        std::exit(1);
    }
    SceneGenerator generator(description);
    SceneRenderer::Frame image;
    std::vector<PersonTruth> truth;
    DepthBgSub::TDepthBgSub<DepthBgSub::CDepthPix> bg;
    TOMatrix<int> fg;
    for (int round = 0; round < 5; ++round)
        for (int f = 0; f < 8; ++f) { // nobody has entered yet
            generator.renderFrame(2 * f, 0, image, truth);
            bg.detectAll(toDepthMatrix(image.depth), fg);
            bg.updateAll();
        }
    Scene& out = cache[people];
    const SceneDescription::Camera& cam = description.cameras.at(0);
    const CalibrationParameter cal{float(cam.fx), float(cam.fy), float(cam.cx), float(cam.cy)};
    out.fy = cal.fy;
    out.cal = cal;
    generator.renderFrame(40, 0, image, truth);
    if (!truth.empty())
        out.head = Pos(int(truth[0].headU + 0.5), int(truth[0].headV + 0.5));
    out.depth = toDepthMatrix(image.depth);
    bg.detectAll(out.depth, fg);
    segmentation::eliminateZeroDepth(out.depth, fg);
    segmentation::segmentDepthImg(out.depth, fg, out.labels, out.objs, 300);
    segmentation::eliminateSmallRegion(2000, out.objs);
    for (DepthObj& o : out.objs)
        segmentation::update3dPosCentroid(cal, o);
    return out;
}

// Every person-sized object of the frame: seeds, filter, searches.
void HeadSearchPerFrame(benchmark::State& state)
{
    const Scene& s = scene(int(state.range(0)));
    long long seedsTotal = 0, evaluations = 0;
    for (auto _ : state) {
        for (const DepthObj& o : s.objs) {
            DepthObj obj = o;
            std::list<Pos> seeds;
            int radius = 0, inner = 0;
            headSearch::getHeadSeeds(obj, s.fy, s.depth, s.labels, seeds, radius, inner);
            seedsTotal += static_cast<long long>(seeds.size());
            headSearch::getHeadCenterPatternSearch(seeds, radius, inner, s.depth, obj.curObjId, s.labels, 0.35f, obj);
            benchmark::DoNotOptimize(obj.headCenter.pos);
            // The same searches once more to count their evaluations.
            state.PauseTiming();
            CountingEvaluator e;
            headSearch::initEvaluator(obj.curObjId, s.labels, radius, inner, s.depth, e);
            for (const Pos& seed : seeds) {
                optimizationCommon::Sample best;
                headSearch::getBestSamplePatternSearch(seed, radius, e, best);
            }
            evaluations += e.calls;
            state.ResumeTiming();
        }
    }
    const double n = double(state.iterations());
    state.counters["objects"] = double(s.objs.size());
    state.counters["seeds"] = double(seedsTotal) / n;
    state.counters["evals"] = double(evaluations) / n;
    state.counters["ns/eval"] = benchmark::Counter(double(evaluations), benchmark::Counter::kIsRate |
                                                                             benchmark::Counter::kInvert);
}

// The largest object and the first n seeds of its unfiltered grid.
DepthObj largestObject(const Scene& s, int n, std::list<Pos>& used)
{
    DepthObj obj = s.objs.front();
    for (const DepthObj& o : s.objs)
        if (o.count > obj.count)
            obj = o;
    std::list<Pos> grid;
    Pos start;
    headSearch::getStartingPoint(obj, start);
    headSearch::getGridFgPixels(start, -10, 10, 0, 15, int(100 * s.fy / obj.pos3D.z), obj.curObjId, s.labels, grid);
    used.clear();
    for (const Pos& p : grid) {
        if (int(used.size()) == n)
            break;
        used.push_back(p);
    }
    return obj;
}

// One person's search from the first `n` seeds of the unfiltered grid.
void HeadSearchBySeeds(benchmark::State& state)
{
    const Scene& s = scene(1);
    std::list<Pos> used;
    DepthObj obj = largestObject(s, int(state.range(0)), used);
    std::list<Pos> seeds;
    int radius = 0, inner = 0;
    headSearch::getHeadSeeds(obj, s.fy, s.depth, s.labels, seeds, radius, inner);
    CountingEvaluator e;
    headSearch::initEvaluator(obj.curObjId, s.labels, radius, inner, s.depth, e);
    for (auto _ : state) {
        for (const Pos& seed : used) {
            optimizationCommon::Sample best;
            headSearch::getBestSamplePatternSearch(seed, radius, e, best);
            benchmark::DoNotOptimize(best.value);
        }
    }
    const double n = double(state.iterations());
    state.counters["seeds"] = double(used.size());
    state.counters["evals"] = double(e.calls) / n;
    state.counters["ns/eval"] = benchmark::Counter(double(e.calls), benchmark::Counter::kIsRate |
                                                                         benchmark::Counter::kInvert);
}

// One person's template search from the first `n` seeds of the unfiltered
// grid.
void TemplateSearchBySeeds(benchmark::State& state)
{
    const Scene& s = scene(1);
    std::list<Pos> used;
    DepthObj obj = largestObject(s, int(state.range(0)), used);
    skeleton::Position head;
    head.col = s.head.x;
    head.line = s.head.y;
    segmentation::computeWorldCordinate(s.cal, s.depth, head.col, head.line, head.pos3d);
    // The classifier's files, and the placement file its first evaluation
    // writes in the working folder, go to a scratch folder.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vyr_head_search_bench";
    std::filesystem::create_directories(dir);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::list<float> features;
    HeadFeatures::extractDistanceHeadFeatures(s.cal, exampleHeadTemplate(), obj, s.depth, s.labels, head, features);
    std::string error;
    const auto classifier = oneExampleClassifier(dir.string() + "/", features, -10, 5, error);
    if (!classifier) {
        std::filesystem::current_path(previous);
        state.SkipWithError(error.c_str());
        return;
    }
    DepthObj searched = obj; // each search starts by clearing its candidates
    for (auto _ : state) {
        headSearch::getBestHeadCandidate(s.cal, s.depth, s.labels, classifier, used, searched);
        benchmark::DoNotOptimize(searched.headCenter.pos);
    }
    // The same searches once more to count their evaluations.
    CountingTemplateEvaluator e;
    e.initEvaluator(s.cal, s.depth, s.labels, obj, classifier);
    for (const Pos& seed : used) {
        const int z = s.depth.get(seed.x, seed.y);
        optimizationCommon::Sample best;
        if (z > 0)
            headSearch::getBestSamplePatternSearch(seed, int(150 * s.fy / float(z)), e, best);
    }
    state.counters["seeds"] = double(used.size());
    state.counters["evals"] = double(e.calls);
    state.counters["ns/eval"] = benchmark::Counter(double(e.calls) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
}

} // namespace

// Argument: people in the room.
BENCHMARK(HeadSearchPerFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
// Argument: seeds searched (the grid holds up to 300).
BENCHMARK(HeadSearchBySeeds)->Arg(1)->Arg(10)->Arg(30)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(TemplateSearchBySeeds)->Arg(1)->Arg(10)->Arg(30)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

VYR_BENCHMARK_MAIN("The people detection's head search per frame and against the seed count.\n")
