// The frame chain of the monitoring programs over a long run: does a frame
// cost the same in the eighth hour as in the first, and does the memory stay
// flat?
//
// The chain as patientMonitorFlow runs it (the sample configuration with the
// committed detection models): people detection, frame-to-frame and
// long-term tracking, event recognition and its events, the mobile-object
// XML file. The scene (testdata/scenes/three-people-staying.json: an empty
// room for a second, then three people who come in and stay, moving a
// little) is played once through frame 299, then frames 300 to 599 forwards
// and backwards without end, so the people never leave and their tracks go
// on; stamps advance at 30 frames per second.
//
// Fast-forward: with --soak_detection=cached (the default) the people
// detection runs for real over the first pass and on the first
// --soak_sample frames of every eighth of the run (its time per frame is
// taken there); elsewhere a frame gets the objects the detection gave that
// frame of the scene on the first pass. The tracker, the event recognition
// and the XML file run on every frame. --soak_detection=real runs the
// detection on every frame.
//
// BM_Soak runs as the flags say; BM_SoakRealDetectionHour runs the
// detection on every frame over an hour of video (108,000 frames, about an
// hour of processor time on two processors), whatever the flags; run it on
// its own with --benchmark_filter=RealDetectionHour.
//
// The heap is kept compact as the monitoring programs keep it
// (HeapLayout.h); --soak_heap=glibc leaves glibc's fast bins on, to see
// what they cost over a long run.
//
// --soak_frames=N sets the length of the run: 18,000 frames (ten minutes of
// video) by default; 864,000 for eight hours. Reported per eighth of the run
// (per hour over 864,000 frames), on standard output as the run goes: the
// processor time per frame of each stage (of the whole process, so that other
// work on the machine does not count; the stages run one after the other)
// and of the chain (the detection counted per frame it ran on), the wall
// clock per frame, the resident memory at the eighth's end, the
// trajectory points the frame's actors hold, the detected objects per frame
// and their pixels per object (the work a frame asks for), the live actors,
// the free blocks of the heap (how scattered it is) and the node blocks held
// for the per-point lists' nodes (NodeBlockAllocator.h: 64 KiB each, in use
// or in stock). Under each eighth's line, where the resident memory lies
// (MemoryBreakdown.h): the main heap, the mappings advised for huge pages
// (and the huge pages in them), the other anonymous mappings (thread arenas,
// blocks mapped one by one), mapped files; glibc's arenas (used and free) and
// its blocks mapped one by one; the node blocks in use and in stock; and
// every mapping whose resident memory moved by 8 MB or more since the
// previous eighth. At the end, the
// last eighth's chain time per frame over the first's (goal: at most 1.2)
// and the growth of the resident memory (goal: flat).
//
// The resident memory holds the benchmark's own inputs beside the monitor's:
// the 300 decoded frames played forwards and backwards, and, with the
// cached detection, the objects of the first pass, whose pixel and voxel
// lists hold node blocks. Each eighth's line gives the inputs' share (the
// frames' bytes, and the node blocks in use once the first pass is cached
// and the chain has let its frame go) and the monitor's: the resident memory
// without the inputs. At the end, the monitor's growth per hour of video
// from the first eighth's end to the last's.
//
// Pin the process (taskset) and note the machine's load beside the figures.

#include "monitoring/DepthChain.h"
#include "monitoring/HeapLayout.h"
#include "monitoring/MobileXmlLog.h"
#include "MemoryBreakdown.h"
#include "NodeBlockAllocator.h"
#include "ProcessTime.h"
#include "QtBenchmarkMain.h"
#include "Quietly.h"
#include "ResidentMemory.h"
#include "sample-chain/SampleChain.h"
#include "BenchmarkHelp.h"

#include <benchmark/benchmark.h>

#include <QDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

long flagFrames = 18000;
int soakSample = 900;
bool flagRealDetection = false;
bool compactHeap = true;

// The first pass runs through `played` frames; then frames [low, high] go
// forwards and backwards.
constexpr int played = 300;
constexpr int low = 300;
constexpr int high = 599;

int sceneFrameOf(long t)
{
    if (t < played)
        return int(t);
    const long period = 2L * (high - low);
    const long k = (t - played) % period;
    return int(k < high - low ? low + k : high - (k - (high - low)));
}

double msSince(double& t)
{
    return since(t);
}

// Megabytes of pixels the frames hold.
double frameMegabytes(const std::vector<cv::Mat>& frames)
{
    double bytes = 0;
    for (const cv::Mat& m : frames)
        bytes += double(m.total() * m.elemSize());
    return bytes / (1024.0 * 1024.0);
}

double nodeBlocksInUseMegabytes()
{
    return double(nodeblocks::blocksHeld() - nodeblocks::blocksInStock()) * 64.0 / 1024.0;
}

struct Eighth
{
    long frames = 0;
    long detected = 0; // frames the detection ran on
    double detection = 0, tracking = 0, recognition = 0, xml = 0; // processor time
    double wall = 0;
    double rssMb = 0;
    double inputsMb = 0; // the benchmark's own inputs in rssMb
    std::size_t trajectoryPoints = 0;
    long objects = 0; // detected objects over the eighth's frames
    long pixels = 0; // their pixels
    std::size_t actors = 0; // at the eighth's end
    std::size_t freeChunks = 0; // free blocks in the heap at the eighth's end: how scattered it is
    std::size_t nodeBlocks = 0; // node blocks held at the eighth's end (in use and in stock)
    std::size_t nodeBlocksInStock = 0; // of which in the stock

    double chainPerFrame() const
    {
        return (detected ? detection / double(detected) : 0.0) + (tracking + recognition + xml) / double(frames);
    }
};

void soak(benchmark::State& state, const long soakFrames, const bool realDetection)
{
    sampleChain::RenderedScene scene(QStringLiteral("three-people-staying.json"));
    std::string error;
    if (!scene.ok() || !sampleChain::loadPlugins(error)) {
        state.SkipWithError(scene.ok() ? error.c_str() : scene.error().c_str());
        return;
    }
    // The frames played forwards and backwards, in memory; the first ones
    // are rendered when they come.
    std::vector<cv::Mat> colour(high + 1), depth(high + 1);
    const auto render = [&](int f) {
        SceneRenderer::Frame image;
        std::vector<PersonTruth> truth;
        scene.render(f, image, truth);
        colour[std::size_t(f)] = image.colour.clone();
        depth[std::size_t(f)] = image.depth.clone();
    };
    for (int f = low; f <= high; ++f)
        render(f);
    const std::string cfg = sampleChain::writeConfiguration(scene.workFolder(), scene.contextFile());
    // The objects of the first pass, which the cached detection gives again.
    std::vector<PhysicalObjs> firstPass(realDetection ? 0 : high + 1);
    std::vector<Eighth> eighths(8);
    const long perEighth = (soakFrames + 7) / 8;
    for (auto _ : state) {
        DepthChain chain;
        MonitoringScene room;
        std::unique_ptr<MobileXmlLog> xmlLog;
        bool ready = false;
        quietly([&] {
            ready = sampleChain::setUp(chain, room, cfg);
            if (ready) {
                chain.xml->setOutputXML(QDir(scene.workFolder()).filePath(QStringLiteral("xml1.xml")).toStdString());
                xmlLog = std::make_unique<MobileXmlLog>(chain.xml.get());
            }
        });
        if (!ready) {
            state.SkipWithError("the chain could not be set up");
            return;
        }
        const QDateTime start = scene.description().frameTime(0);
        // The chain traces every frame on standard output, which goes
        // nowhere while it runs; the figures go to the output as it was.
        std::fflush(stdout);
        std::FILE* report = fdopen(dup(1), "w");
        std::fprintf(report, "%-7s %-9s %8s %8s %8s %8s %8s %8s %9s %9s %9s %10s %6s %7s %6s %9s %9s\n", "eighth",
                     "video", "chain", "detect", "track", "events", "xml", "wall", "rss_MB", "inputs", "monitor",
                     "traj_pts", "objs", "pixels", "actors", "free", "node");
        std::fprintf(report, "%-7s %-9s %8s %8s %8s %8s %8s %8s %9s %9s %9s %10s %6s %7s %6s %9s %9s\n", "", "h:mm",
                     "cpu ms", "cpu ms", "cpu ms", "cpu ms", "cpu ms", "ms", "", "MB", "MB", "", "/frame", "/object",
                     "", "blocks", "blocks");
        std::fflush(report);
        vyrDataImage colourImage, depthImage;
        MemoryBreakdown lastMemory = MemoryBreakdown::read();
        // The inputs' share: the frames, and the cached objects' node blocks
        // once the first pass is over (taken then, they stay as they are).
        const double framesMb = frameMegabytes(colour) + frameMegabytes(depth);
        double cachedMb = 0;
        quietly([&] {
        for (long t = 0; t < soakFrames; ++t) {
            const int f = sceneFrameOf(t);
            Eighth& e = eighths[std::size_t(t / perEighth)];
            const bool detect = realDetection || t <= high || t % perEighth < soakSample;
            CSynchronizer stamp;
            stamp.setDateTime(start.addMSecs(t * 100 / 3));
            stamp.setFrameNumber(unsigned(t + 1));
            if (f < low)
                render(f);
            colourImage.setImage(colour[std::size_t(f)]);
            depthImage.setImage(depth[std::size_t(f)]);
            if (f < low) {
                colour[std::size_t(f)].release();
                depth[std::size_t(f)].release();
            }
            double clock = processMilliseconds();
            const auto wallStart = std::chrono::steady_clock::now();
            {
                if (detect) {
                    chain.detect(stamp, colourImage, depthImage);
                    if (!realDetection && t <= high && f >= low)
                        firstPass[std::size_t(f)] = chain.objects;
                    e.detection += msSince(clock);
                    ++e.detected;
                } else {
                    chain.objects = firstPass[std::size_t(f)];
                    chain.tracker->setSynchronizer(stamp);
                    msSince(clock);
                }
                if (detect)
                    chain.track(colourImage);
                else {
                    chain.tracker->apply(colourImage, chain.objects, chain.linked);
                    chain.tracker->applyLTT(chain.linked, chain.actors);
                    chain.shareActors();
                }
                e.tracking += msSince(clock);
                chain.recognise(stamp);
                benchmark::DoNotOptimize(chain.takeEvents());
                e.recognition += msSince(clock);
                xmlLog->write(chain.constActors, stamp);
                e.xml += msSince(clock);
            }
            e.wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
            ++e.frames;
            e.objects += long(chain.objects.size());
            for (const vyrDataPhysicalObject& object : chain.objects)
                e.pixels += long(object.sharedPixels().get().size());
            if (t % perEighth == perEighth - 1 || t == soakFrames - 1) {
                e.rssMb = residentMegabytes();
                e.inputsMb = framesMb + cachedMb;
                e.actors = chain.actors.size();
                e.freeChunks = mallinfo2().ordblks;
                e.nodeBlocks = nodeblocks::blocksHeld();
                e.nodeBlocksInStock = nodeblocks::blocksInStock();
                const MemoryBreakdown memory = MemoryBreakdown::read();
                for (const auto& actor : chain.actors)
                    e.trajectoryPoints += actor->getTrajectory().size();
                const long videoMinutes = (t + 1) / 1800;
                std::fprintf(report,
                             "%-7ld %ld:%02ld      %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %9.1f %9.1f %9.1f %10zu %6.2f "
                             "%7.0f %6zu %9zu %9zu\n",
                             t / perEighth + 1, videoMinutes / 60, videoMinutes % 60, e.chainPerFrame(),
                             e.detected ? e.detection / double(e.detected) : 0.0, e.tracking / double(e.frames),
                             e.recognition / double(e.frames), e.xml / double(e.frames), e.wall / double(e.frames),
                             e.rssMb, e.inputsMb, e.rssMb - e.inputsMb, e.trajectoryPoints, double(e.objects) / double(e.frames),
                             e.objects ? double(e.pixels) / double(e.objects) : 0.0, e.actors, e.freeChunks,
                             e.nodeBlocks);
                memory.print(report);
                std::fprintf(report, "        node blocks: %zu in use, %zu in stock\n", e.nodeBlocks - e.nodeBlocksInStock,
                             e.nodeBlocksInStock);
                memory.printChanges(report, lastMemory, 8 * 1024);
                lastMemory = memory;
                std::fflush(report);
            }
            chain.clearFrame();
            if (t == high && !realDetection)
                cachedMb = nodeBlocksInUseMegabytes();
        }
        xmlLog->close();
        });
        std::fclose(report);
    }
    const Eighth& first = eighths.front();
    const Eighth& last = eighths.back();
    if (first.frames == 0 || last.frames == 0)
        return;
    state.counters["first_eighth_chain_ms"] = first.chainPerFrame();
    state.counters["last_eighth_chain_ms"] = last.chainPerFrame();
    state.counters["last_over_first"] = last.chainPerFrame() / first.chainPerFrame();
    state.counters["goal_last_over_first"] = 1.2;
    state.counters["first_eighth_tracking_ms"] = first.tracking / double(first.frames);
    state.counters["last_eighth_tracking_ms"] = last.tracking / double(last.frames);
    state.counters["rss_mb_first_eighth"] = first.rssMb;
    state.counters["rss_mb_last_eighth"] = last.rssMb;
    state.counters["rss_growth_mb"] = last.rssMb - first.rssMb;
    state.counters["inputs_mb"] = last.inputsMb;
    state.counters["monitor_mb_first_eighth"] = first.rssMb - first.inputsMb;
    state.counters["monitor_mb_last_eighth"] = last.rssMb - last.inputsMb;
    // From the first eighth's end to the last's: seven eighths of the run.
    const double hoursBetween = double(soakFrames) * 7.0 / 8.0 / (30.0 * 3600.0);
    const double growth = (last.rssMb - last.inputsMb) - (first.rssMb - first.inputsMb);
    state.counters["monitor_growth_mb"] = growth;
    state.counters["monitor_growth_mb_per_hour"] = growth / hoursBetween;
    state.counters["trajectory_points_last"] = double(last.trajectoryPoints);
    state.counters["frames"] = double(soakFrames);
    state.counters["real_detection"] = realDetection ? 1 : 0;
}

void BM_Soak(benchmark::State& state)
{
    soak(state, flagFrames, flagRealDetection);
}
BENCHMARK(BM_Soak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The detection on every frame over an hour of video.
void BM_SoakRealDetectionHour(benchmark::State& state)
{
    soak(state, 30L * 3600L, true);
}
BENCHMARK(BM_SoakRealDetectionHour)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Takes this program's own flags out of the command line.
void readFlags(int& argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strncmp(a, "--soak_frames=", 14) == 0)
            flagFrames = std::max(1L, std::atol(a + 14));
        else if (std::strncmp(a, "--soak_sample=", 14) == 0)
            soakSample = std::max(0, std::atoi(a + 14));
        else if (std::strcmp(a, "--soak_detection=real") == 0)
            flagRealDetection = true;
        else if (std::strcmp(a, "--soak_detection=cached") == 0)
            flagRealDetection = false;
        else if (std::strcmp(a, "--soak_heap=glibc") == 0)
            compactHeap = false;
        else if (std::strcmp(a, "--soak_heap=compact") == 0)
            compactHeap = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
}

} // namespace

int main(int argc, char** argv)
{
    startBenchmark(argc, argv,
                        "The chain over a long run of a scene whose three people stay: processor time per stage and\nresident memory per eighth of the run (--soak_frames=N, default ten minutes of video;\n--soak_heap=glibc for glibc's default heap).\n");
    readFlags(argc, argv);
    if (compactHeap)
        keepSmallBlocksTogether();
    return runQtBenchmarks(argc, argv);
}
