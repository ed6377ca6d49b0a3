// Time of one RGB-D display redraw (updateDisplay) at 640 x 480, offscreen,
// with one actor of 10 000 pixels: background conversion, layers and capture.

#include "MyQGraphicsScene.h"
#include "vyrDataActor.h"
#include "vyrDataImage.h"
#include "vyrViewRGBD.h"
#include "BenchmarkHelp.h"

#include <QApplication>
#include <QGraphicsView>

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

namespace {

// Input shared by every pass of a benchmark: redraw() builds it once before the timed loop, so the
// random fill and the pixel list cost nothing in the figures.
struct Frame
{
    QSharedPointer<vyrDataImage> colour{new vyrDataImage};
    QSharedPointer<vyrDataImage> depth{new vyrDataImage};
    std::list<QSharedPointer<const vyrDataActor>> actors;

    Frame()
    {
        cv::Mat bgr(480, 640, CV_8UC3);
        cv::randu(bgr, 0, 255);
        colour->setImage(bgr);
        cv::Mat mm(480, 640, CV_16UC1);
        // The upper bound is exclusive for integers: depths run from 500 to 7999.
        cv::randu(mm, 500, 8000);
        depth->setImage(mm);

        // One person of 100 x 100 = 10 000 pixels.
        QSharedPointer<vyrDataActor> person(new vyrDataActor);
        person->setIdent(1);
        // Must cover the same square as the pixel list below: x from 270 to 369, y from 190 to
        // 289.
        person->setBoundingBox2D(cv::Rect(270, 190, 100, 100));
        std::list<cv::Point> pixels;
        for (int y = 190; y < 290; ++y)
            for (int x = 270; x < 370; ++x)
                pixels.emplace_back(x, y);
        person->setPixels(pixels);
        actors.push_back(person);
    }
};

void redraw(benchmark::State& state, bool depthBackground, bool actorPixels)
{
    Frame frame;
    vyrViewRGBD view;
    // Both casts are unchecked: the view's widget has to be a QGraphicsView showing a
    // MyQGraphicsScene.
    auto* scene = static_cast<MyQGraphicsScene*>(static_cast<QGraphicsView*>(view.widget())->scene());
    scene->showDepth = depthBackground;
    scene->showActors = actorPixels;
    // The setters run inside the loop, so their time counts with the redraw's.
    for (auto _ : state) {
        view.setAcquisitionImage(frame.colour);
        view.setAcquisitionDepth(frame.depth);
        view.setActors(frame.actors);
        view.updateDisplay();
        benchmark::DoNotOptimize(view.getDisplay()->getImage().data);
    }
}

void BM_RGBDUpdateDisplay_ColourActorPixels(benchmark::State& state)
{
    redraw(state, false, true);
}
void BM_RGBDUpdateDisplay_DepthActorPixels(benchmark::State& state)
{
    redraw(state, true, true);
}
void BM_RGBDUpdateDisplay_ColourDefaultLayers(benchmark::State& state)
{
    // With both flags off, the actor is still handed to the view, but showActors is false.
    redraw(state, false, false);
}

BENCHMARK(BM_RGBDUpdateDisplay_ColourActorPixels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RGBDUpdateDisplay_DepthActorPixels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RGBDUpdateDisplay_ColourDefaultLayers)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    startBenchmark(argc, argv,
                        "The RGB-D view's redraw.\n");
    // Has to come before the QApplication, which picks its platform plugin when constructed; a
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must outlive the benchmarks, since Qt widgets need an application object.
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
