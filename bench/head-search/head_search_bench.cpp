// Time of the head search on depth samples for every person-sized object of
// a rendered 640 x 480 frame (one and three people standing in the empty
// room; objects from the depth steps of the detection), and of one object's
// search against the number of seeds it starts from. Counters: objects,
// seeds and cost evaluations per frame (or per search), time per evaluation.

#include "DepthSegmentation.h"
#include "HeadSearch.h"
#include "SceneGenerator.h"
#include "TDepthBgSub.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// Measures how long finding heads in a depth image takes, with the input prepared outside the
// timing. scene() splices one of these people lists into the empty-room description, teaches a
// background model the empty room, then segments a later frame into labelled objects and caches
// the result per people count. Both benchmarks read that shared scene: one times the path from
// seeding to head centre, the other the pattern search alone from a chosen number of seeds.
// CountingEvaluator counts the cost evaluations, outside the timing in the first and inside it in
// the second.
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
    // Mutable because evaluate() is const. The count runs over the evaluator's whole life.
    mutable long long calls = 0;
    float evaluate(const optimizationCommon::Sample& s) const override
    {
        ++calls;
        return headSearch::Evaluator::evaluate(s);
    }
};

struct Scene
{
    TOMatrix<int> depth, labels;
    std::list<DepthObj> objs; // person-sized objects
    float fy = 525;
};

// The image must hold 16-bit unsigned pixels, as at() does not convert. OpenCV addresses the row
// first and TOMatrix the column, so the pixel at row 10, column 200 goes to set(200, 10).
TOMatrix<int> toMatrix(const cv::Mat& m)
{
    TOMatrix<int> out;
    out.init(m.cols, m.rows, 0);
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.cols; ++c)
            out.set(c, r, m.at<std::uint16_t>(r, c));
    return out;
}

// Builds the scene on the first call for a people count and returns the cached one afterwards, so
// repeated benchmark runs do not render again. The reference stays valid while other counts are
// added, because std::map does not move its elements.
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
    // Matches this exact text, spacing included; without a match the file's own people list stays.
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
            bg.detectAll(toMatrix(image.depth), fg);
            bg.updateAll();
        }
    Scene& out = cache[people];
    const SceneDescription::Camera& cam = description.cameras.at(0);
    const CalibrationParameter cal{float(cam.fx), float(cam.fy), float(cam.cx), float(cam.cy)};
    out.fy = cal.fy;
    generator.renderFrame(40, 0, image, truth);
    out.depth = toMatrix(image.depth);
    // Compared with the background learned from frames 0 to 14, so that the people of frame 40
    // come out as foreground.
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
            // The search writes the head centre into its object, so each pass works on a copy and
            // the cached scene stays unchanged.
            DepthObj obj = o;
            std::list<Pos> seeds;
            int radius = 0, inner = 0;
            headSearch::getHeadSeeds(obj, s.fy, s.depth, s.labels, seeds, radius, inner);
            seedsTotal += static_cast<long long>(seeds.size());
            headSearch::getHeadCenterPatternSearch(seeds, radius, inner, s.depth, obj.curObjId, s.labels, 0.35f, obj);
            benchmark::DoNotOptimize(obj.headCenter.pos);
            // The same searches once more to count their evaluations.
            state.PauseTiming();
            // A separate pass keeps the counting out of the measured time. The figure holds only
            // while this loop starts from the same seeds and radii as the timed call.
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
    // Takes the total, not the count per iteration, because the rate divides by the time of all
    // iterations. Inverted it is seconds per evaluation: 10000 evaluations in 1 ms give 1e-7, or
    // 100 ns. Seeding and filtering are part of that time.
    state.counters["ns/eval"] = benchmark::Counter(double(evaluations), benchmark::Counter::kIsRate |
                                                                             benchmark::Counter::kInvert);
}

// One person's search from the first `n` seeds of the unfiltered grid.
void HeadSearchBySeeds(benchmark::State& state)
{
    const Scene& s = scene(1);
    DepthObj obj = s.objs.front();
    for (const DepthObj& o : s.objs)
        if (o.count > obj.count)
            obj = o;
    std::list<Pos> seeds;
    int radius = 0, inner = 0;
    // Called for radius and inner, which the evaluator needs; the seeds it finds are not used
    // here.
    headSearch::getHeadSeeds(obj, s.fy, s.depth, s.labels, seeds, radius, inner);
    std::list<Pos> grid;
    Pos start;
    headSearch::getStartingPoint(obj, start);
    // The size argument shrinks with distance: with fy 525 and z 3000 it is 52500 / 3000 = 17.5,
    // cut to 17.
    headSearch::getGridFgPixels(start, -10, 10, 0, 15, int(100 * s.fy / obj.pos3D.z), obj.curObjId, s.labels, grid);
    std::list<Pos> used;
    for (const Pos& p : grid) {
        // A grid shorter than the argument is used whole, so the seeds counter reports the number
        // really searched.
        if (int(used.size()) == state.range(0))
            break;
        used.push_back(p);
    }
    // One evaluator serves all iterations, so its setup is not timed and its calls are divided by
    // n below.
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

} // namespace

// Argument: people in the room.
BENCHMARK(HeadSearchPerFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
// Argument: seeds searched (the grid holds up to 300).
BENCHMARK(HeadSearchBySeeds)->Arg(1)->Arg(10)->Arg(30)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
