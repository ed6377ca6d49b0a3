// Microseconds per recorded frame of the data-flow writer (index XML and
// record file), for a recording of 1,000 and of 10,000 frames. The writer
// keeps the whole index on disk at every frame; a frame should cost the same
// whatever the length of the recording.

#include "vyrAbstractProcessDataFlowWriter.h"
#include "vyrDataBlob.h"
#include "vyrDataImage.h"
#include "BenchmarkHelp.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&)
{
}

// Built as implementations build it: no console prompt.
class BenchDataFlowWriter : public vyrAbstractProcessDataFlowWriter
{
public:
    BenchDataFlowWriter() : vyrAbstractProcessDataFlowWriter(new vyrAbstractProcessDataFlowWriterPrivate) {}
};

void BM_DataFlowWriterFrame(benchmark::State& state)
{
    const int frames = int(state.range(0));
    double totalMicroseconds = 0;
    double lastMicroseconds = 0;
    const int lastFrames = 100;

    // A frame as the recording programs hand it: depth first, colour last,
    // plus one blob so that the records carry an entry.
    auto* blob = new vyrDataBlob;
    blob->setBoundingBox2D_qt(QRect(10, 20, 30, 40));
    const QList<QSharedPointer<vyrAbstractData> > objects{QSharedPointer<vyrAbstractData>(new vyrDataImage),
                                                          QSharedPointer<vyrAbstractData>(blob),
                                                          QSharedPointer<vyrAbstractData>(new vyrDataImage)};
    const QString previousDir = QDir::currentPath();

    for (auto _ : state) {
        QTemporaryDir dir;
        QDir::setCurrent(dir.path());
        BenchDataFlowWriter writer;
        writer.setFilePath(QFile(dir.filePath(QStringLiteral("dataflow.xml"))));
        writer.setDataFlow(objects);

        CSynchronizer stamp;
        QDateTime start(QDate(2014, 2, 3), QTime(10, 0));
        QElapsedTimer timer;
        timer.start();
        qint64 lastStart = 0;
        for (int frame = 0; frame < frames; ++frame) {
            if (frame == frames - lastFrames)
                lastStart = timer.nsecsElapsed();
            stamp.setDateTime(start.addMSecs(33 * frame));
            stamp.setFrameNumber(unsigned(frame));
            writer.setSynchronizer(stamp);
            if (!writer.writeDataFlow()) {
                state.SkipWithError("writeDataFlow failed");
                break;
            }
        }
        const qint64 elapsed = timer.nsecsElapsed();
        totalMicroseconds += elapsed / 1000.0;
        lastMicroseconds += (elapsed - lastStart) / 1000.0;
        QDir::setCurrent(previousDir);
    }

    state.counters["us_per_frame"] =
        benchmark::Counter(totalMicroseconds / frames, benchmark::Counter::kAvgIterations);
    state.counters["us_per_frame_last100"] =
        benchmark::Counter(lastMicroseconds / lastFrames, benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_DataFlowWriterFrame)->Arg(1000)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    startBenchmark(argc, argv,
                        "The data-flow writer's index rewrite per frame.\n");
    qInstallMessageHandler(quiet);
    return runBenchmarks(argc, argv);
}
