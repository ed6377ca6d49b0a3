// The colour background subtraction (the plug-in's driver) beside OpenCV's
// MOG2 (shadows on, history 100) and KNN (shadows on, history 100) on the
// same rendered 640 x 480 colour sequences:
//   person      a person walks across a room lit by two lights (cast
//               shadows on the tiled floor), entering at frame 66;
//   light-step  the same with a third lamp switched on at frame 96.
// Each benchmark runs a fresh model over the whole sequence three times, one
// frame (detection and learning) per iteration, every frame timed: the first
// (which makes the models) and those that store backgrounds included; on one
// thread and with the default threads (OpenCV's for MOG2 and KNN, set by
// cv::setNumThreads; the driver's own setting for ours, whose default shares
// its classification and learning with one thread it keeps). A frame
// counts with its fastest pass. Counters:
//   ms/frame       median time per frame;
//   worst/median   the slowest frame over the median, and which it is;
//   MB             resident memory the model added (its mapped storage
//                  included);
// and from one untimed pass over the sequence:
//   allocs/frame   allocations (malloc, calloc, realloc, aligned) per frame
//                  after frame 60;
//   precision, recall, F1   pixels of the people's silhouettes, frames 75 on;
//   shadowSupp     share of the people's cast-shadow pixels left out;
//   recoverFrames  (light-step) frames after the step until, for 10 frames
//                  in a row, under 1 % of the room is marked and over 70 % of
//                  the person is (-1: not within the sequence).
// MOG2 and KNN mark shadows 127: only 255 counts as foreground.

#include "AllocationCounter.h"
#include "BesideMog2.h"
#include "ColourSequence.h"
#include "FrameTimes.h"
#include "MaskScore.h"
#include "MoGSegmentation.h"
#include "ResidentMemory.h"
#include "vyrDataImage.h"
#include "BenchmarkHelp.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/video/background_segm.hpp>

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int kWarmUp = 60;     // frames before allocations are counted
const int kSequenceFrames[] = {180, 180}; // frames of the two sequences (6 s at 30 fps)
const int kPasses = 3;
const int kScoredFrom = 75; // the person is in full view
const int kStepFrame = 96;  // light-step: the third lamp goes on

enum Scene { Person = 0, LightStep = 1 };

const std::vector<ColourFrame>& frames(Scene scene)
{
    static std::map<int, std::vector<ColourFrame>> cache;
    auto found = cache.find(scene);
    if (found != cache.end())
        return found->second;
    QFile file(VYR_TESTDATA_DIR "/scenes/colour-person-shadow.json");
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "colour_mog_bench: cannot read %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
    QByteArray json = file.readAll();
    if (scene == LightStep)
        json.replace("\"intensity\": 0.35, \"on\": 0.0 }",
                     "\"intensity\": 0.35, \"on\": 0.0 }, "
                     "{ \"position\": [1.0, 1.2, 2.4], \"intensity\": 0.3, \"on\": 3.2 }");
    std::vector<ColourFrame>& out = cache[scene];
    QString error;
    if (!renderColourSequence(json, 0, 0, -1, out, &error)) {
        std::fprintf(stderr, "colour_mog_bench: %s\n", qPrintable(error));
        std::exit(1);
    }
    return out;
}

// One algorithm behind one interface: a frame in, a mask (255 foreground) out.
struct Subtractor
{
    virtual ~Subtractor() = default;
    virtual void apply(const cv::Mat& frame, cv::Mat& mask) = 0;
};

struct Ours : Subtractor
{
    vyr::MoGSegmentation mog;
    vyrDataImage image;
    void apply(const cv::Mat& frame, cv::Mat& mask) override
    {
        image.setImage(frame);
        mog.apply(image, cv::Mat(), mask);
        mog.updatePhysicalObjects();
    }
};

struct OpenCV : Subtractor
{
    cv::Ptr<cv::BackgroundSubtractor> model;
    cv::Mat raw;
    explicit OpenCV(cv::Ptr<cv::BackgroundSubtractor> m) : model(std::move(m)) {}
    void apply(const cv::Mat& frame, cv::Mat& mask) override
    {
        model->apply(frame, raw);
        cv::compare(raw, 255, mask, cv::CMP_EQ);
    }
};

enum Algorithm { kOurs = 0, kMog2 = 1, kKnn = 2 };

// `threads` as cv::setNumThreads takes it (1 one thread, -1 the default),
// given to OpenCV by the caller and to ours here.
std::unique_ptr<Subtractor> make(Algorithm a, int threads)
{
    switch (a) {
    case kOurs: {
        auto ours = std::make_unique<Ours>();
        ours->mog.setThreads(threads);
        return ours;
    }
    case kMog2: return std::make_unique<OpenCV>(cv::createBackgroundSubtractorMOG2(100, 16, true));
    default: return std::make_unique<OpenCV>(cv::createBackgroundSubtractorKNN(100, 400, true));
    }
}

struct Quality
{
    double allocsPerFrame = 0;
    MaskScore score;
    int recoverFrames = -1;
};

// One untimed pass over the whole sequence with a fresh model.
const Quality& quality(Algorithm a, Scene scene)
{
    static std::map<std::pair<int, int>, Quality> cache;
    auto found = cache.find({a, scene});
    if (found != cache.end())
        return found->second;
    const std::vector<ColourFrame>& seq = frames(scene);
    Quality q;
    std::ostringstream silenced; // the driver's traces
    std::streambuf* previous = std::cout.rdbuf(silenced.rdbuf());
    {
        std::unique_ptr<Subtractor> s = make(a, 1);
        cv::Mat mask;
        AllocationCounter allocations;
        int calm = 0;
        for (int f = 0; f < int(seq.size()); ++f) {
            if (f == kWarmUp)
                allocations = AllocationCounter();
            s->apply(seq[f].colour, mask);
            MaskScore one;
            one.add(mask, seq[f].owner, seq[f].castShadow);
            if (f >= kScoredFrom)
                q.score.add(one);
            if (scene == LightStep && f >= kStepFrame && q.recoverFrames < 0) {
                const long long room = static_cast<long long>(mask.total()) - (one.truePositives + one.falseNegatives);
                const bool ok = one.falsePositives * 100 < room && one.recall() > 0.7;
                calm = ok ? calm + 1 : 0;
                if (calm == 10)
                    q.recoverFrames = f - 9 - kStepFrame;
            }
        }
        q.allocsPerFrame = double(allocations.count()) / double(int(seq.size()) - kWarmUp);
    }
    std::cout.rdbuf(previous);
    return cache.emplace(std::make_pair(int(a), int(scene)), q).first->second;
}

void run(benchmark::State& state, Algorithm a, int threads, BesideMog2::Who who)
{
    const Scene scene = Scene(state.range(0));
    const std::vector<ColourFrame>& seq = frames(scene);
    const Quality& q = quality(a, scene);
    const int previousThreads = cv::getNumThreads();
    cv::setNumThreads(threads);
    std::ostringstream silenced;
    std::streambuf* previous = std::cout.rdbuf(silenced.rdbuf());
    FrameTimes times(seq.size());
    double megabytes = 0;
    {
        const double before = residentMegabytes(true);
        std::unique_ptr<Subtractor> s;
        cv::Mat mask;
        std::size_t f = 0;
        for (auto _ : state) {
            if (f % seq.size() == 0) {
                state.PauseTiming();
                if (s)
                    megabytes = std::max(megabytes, residentMegabytes() - before);
                s = make(a, threads); // a fresh model for each pass
                state.ResumeTiming();
            }
            const auto start = FrameTimes::Clock::now();
            s->apply(seq[f++ % seq.size()].colour, mask);
            times.add(FrameTimes::Clock::now() - start);
            benchmark::DoNotOptimize(mask.data);
        }
        megabytes = std::max(megabytes, residentMegabytes() - before);
    }
    std::cout.rdbuf(previous);
    cv::setNumThreads(previousThreads);
    state.counters["ms/frame"] = times.median();
    state.counters["worst/median"] = times.worstOverMedian();
    state.counters["worstFrame"] = times.worstFrame() - 1;
    state.counters["MB"] = megabytes;
    state.counters["allocs/frame"] = q.allocsPerFrame;
    state.counters["precision"] = q.score.precision();
    state.counters["recall"] = q.score.recall();
    state.counters["F1"] = q.score.f1();
    state.counters["shadowSupp"] = q.score.shadowSuppression();
    if (scene == LightStep)
        state.counters["recoverFrames"] = q.recoverFrames;
    if (a != kKnn)
        BesideMog2::results().record(scene == Person ? "person" : "light-step", who, times.median(),
                                     times.worstOverMedian(), megabytes);
}

void Colour_MoG_1thread(benchmark::State& s) { run(s, kOurs, 1, BesideMog2::OursOneThread); }
void Colour_MoG_defaultThreads(benchmark::State& s) { run(s, kOurs, -1, BesideMog2::OursThreads); }
void MOG2_1thread(benchmark::State& s) { run(s, kMog2, 1, BesideMog2::Mog2OneThread); }
void MOG2_defaultThreads(benchmark::State& s) { run(s, kMog2, -1, BesideMog2::Mog2Threads); }
void KNN_1thread(benchmark::State& s) { run(s, kKnn, 1, BesideMog2::OursOneThread); }
void KNN_defaultThreads(benchmark::State& s) { run(s, kKnn, -1, BesideMog2::OursThreads); }

} // namespace

// Argument: 0 person, 1 light-step. One iteration a frame, the whole sequence
// kPasses times.
#define VYR_SEQUENCE(scene) \
    Arg(scene)->Iterations(kPasses * kSequenceFrames[scene])->Unit(benchmark::kMillisecond)->UseRealTime()
#define VYR_SCENES VYR_SEQUENCE(0)->VYR_SEQUENCE(1)
BENCHMARK(Colour_MoG_1thread)->VYR_SCENES;
BENCHMARK(MOG2_1thread)->VYR_SCENES;
BENCHMARK(Colour_MoG_defaultThreads)->VYR_SCENES;
BENCHMARK(MOG2_defaultThreads)->VYR_SCENES;
BENCHMARK(KNN_1thread)->VYR_SCENES;
BENCHMARK(KNN_defaultThreads)->VYR_SCENES;

int main(int argc, char** argv)
{
    startBenchmark(argc, argv,
                        "The colour background subtraction beside OpenCV's MOG2 and KNN on rendered 640 x 480\ncolour sequences: time, memory and accuracy per frame, beside the goals.\n");
    return BesideMog2::main(argc, argv,
                            "Colour background subtraction beside MOG2 on the same 640 x 480 sequences (median "
                            "time per frame over the whole sequence)",
                            "default threads", 1.5, 3);
}
