// Frames of 2, 10 and 50 blobs: people (some cut in two, so that merges
// happen) and tables seen by the test room's camera.
// "heap" reports the bytes in use after 100 frames and after 10,000 more.

#include "ClassifierScene.h"
#include "XMLBasedProcessClassifier.h"
#include "vyrAbstractDataCalibration.h"
#include "vyrDataBlob.h"
#include "vyrDataPhysicalObject.h"
#include "mroLogger.h"
#include "BenchmarkHelp.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <malloc.h>

#include <cmath>
#include <random>

namespace
{

using namespace classifierTest;

// The blobs of one frame: a quarter furniture, the rest people, every third
// person cut in two.
QList<QSharedPointer<vyrDataBlob> > frame(const vyrAbstractDataCalibration& cal, int count, std::mt19937& rng)
{
    std::uniform_real_distribution<double> across(-3000, 3000), along(3000, 8000);
    QList<QSharedPointer<vyrDataBlob> > blobs;
    auto add = [&blobs](const cv::Rect& r) {
        QSharedPointer<vyrDataBlob> b(new vyrDataBlob);
        b->setBoundingBox2D(r);
        blobs.append(b);
    };
    // The loop counts blobs, not figures, since a cut person adds two. For count = 10 the figures
    // 0 to 7 suffice: 0 and 6 are cut, 3 and 7 are furniture, the other four are whole people. For
    // count = 2 the frame is one cut person.
    for (int i = 0; blobs.size() < count; ++i) {
        const double x = across(rng), y = along(rng);
        if (i % 4 == 3) {
            add(imageBox(cal, {x, y, 1400, 800, 750}));
        } else {
            const cv::Rect r = imageBox(cal, {x, y, 500, 300, 1700});
            // A cut needs room for two blobs; with one place left the person stays whole, so the
            // frame ends at exactly count blobs.
            if (i % 3 == 0 && blobs.size() + 2 <= count) {
                // The lower part takes the remainder, so rounding loses no row: a height of 101
                // gives 40 and 61.
                const int cut = r.height * 2 / 5;
                add(cv::Rect(r.x, r.y, r.width, cut));
                add(cv::Rect(r.x, r.y + cut, r.width, r.height - cut));
            } else {
                add(r);
            }
        }
    }
    return blobs;
}

// A classifier ready for its first frame. Nothing is read here yet; the first classify() call
// loads the description.
struct Setup
{
    Setup()
    {
        // Drops the traces of levels 0 and 1, which would otherwise be timed, and keeps the
        // failures at level 256.
        mroLogger::instance()->setLevel(16);
        writeFile(dir.filePath("classification.xml"), roomDescription());
        classifier.setXMLFile(dir.filePath("classification.xml").toStdString());
        classifier.setXSDFile(schemaPath());
        classifier.setCalibration(cal);
    }
    QTemporaryDir dir;
    QSharedPointer<vyrAbstractDataCalibration> cal = roomCalibration();
    XMLBasedProcessClassifier classifier;
};

void BM_ClassifyFrame(benchmark::State& state)
{
    Setup s;
    // A fixed seed gives the same frames in every run, so timings can be compared.
    std::mt19937 rng(7);
    const int blobsPerFrame = int(state.range(0));
    std::vector<QList<QSharedPointer<vyrDataBlob> > > frames;
    // The frames are built ahead of the timed loop, which then cycles through these 16.
    for (int i = 0; i < 16; ++i)
        frames.push_back(frame(*s.cal, blobsPerFrame, rng));
    std::size_t n = 0;
    long objects = 0;
    for (auto _ : state) {
        // The first pass also includes reading the description and the schema, because classify()
        // initialises on demand.
        s.classifier.setBlobs(frames[n++ % frames.size()]);
        if (!s.classifier.classify()) {
            state.SkipWithError("classification failed");
            return;
        }
        // Merges make this sum smaller than the number of blobs.
        objects += s.classifier.getPhysicalObjects().size();
    }
    state.counters["objects/frame"] = double(objects) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * blobsPerFrame);
}
BENCHMARK(BM_ClassifyFrame)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

// Heap in use over a long run of 10-blob frames.
void BM_HeapOverLongRun(benchmark::State& state)
{
    for (auto _ : state) {
        Setup s;
        std::mt19937 rng(11);
        std::vector<QList<QSharedPointer<vyrDataBlob> > > frames;
        for (int i = 0; i < 16; ++i)
            frames.push_back(frame(*s.cal, 10, rng));
        double after100 = 0;
        for (int i = 0; i < 10100; ++i) {
            s.classifier.setBlobs(frames[i % frames.size()]);
            s.classifier.classify();
            // i = 99 is the 100th frame. By then the description is loaded, so the later
            // difference covers 10,000 frames of steady work.
            if (i == 99)
                after100 = double(mallinfo2().uordblks);
        }
        const double after10100 = double(mallinfo2().uordblks);
        state.counters["heap_after_100_B"] = after100;
        state.counters["heap_after_10100_B"] = after10100;
        state.counters["growth_B"] = after10100 - after100;
    }
}
// One iteration is already the whole long run.
BENCHMARK(BM_HeapOverLongRun)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

VYR_BENCHMARK_MAIN("The description-based classifier with 2, 10 and 50 blobs per frame; memory over 10,000 frames.\n")
