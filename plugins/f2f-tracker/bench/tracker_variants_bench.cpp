// Tracker settings side by side on one detection run: the real chain (the
// sample configuration's detection with the committed models) runs once
// over each held-out care-room scene of a situation, and every frame's
// detected objects go to the sample tracker and to one more tracker per
// folder listed in VYR_TRACKER_VARIANTS (colon-separated folders, each
// holding a paramTracking.txt). Each tracker is scored on its own
// (PeopleScore.h): counters "<n>_MOTA", "<n>_idsw_per_1k_frames", ... with
// n = 0 for the sample tracker and 1, 2, ... for the listed folders.

#include "training-scenes/CareRoomScenes.h"
#include "ProcessPlugins.h"
#include "Quietly.h"
#include "people-score/SceneChain.h"
#include "SceneDescription.h"
#include "SceneGenerator.h"
#include "training-scenes/TrainingScenes.h"
#include "monitoring/DepthChain.h"
#include "vyrDataActor.h"
#include "vyrDataImage.h"

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Turns one tracker's actors into the form PeopleScore compares with the truth. The list is
// emptied first, because the caller passes the same vector for every variant and frame.
void report(const std::list<QSharedPointer<vyrDataActor>>& actors, std::vector<PeopleScore::Report>& tracked)
{
    tracked.clear();
    for (const auto& a : actors) {
        PeopleScore::Report r;
        r.box = a->getBoundingBox2D();
        r.id = a->getIdent();
        r.height = a->getInformation3D().getHeight();
        tracked.push_back(r);
    }
}

// Detection runs once per scene inside SceneChain. Its own tracker gives score 0, and each variant
// receives the same frame's objects, so score differences come from the tracker settings. An error
// returns before the counters are written.
void BM_TrackerVariants(benchmark::State& state, trainingScenes::Situation situation)
{
    if (!vyrTest::loadPluginFolder()) {
        state.SkipWithError("no plug-in could be loaded");
        return;
    }
    // An unset variable gives an empty list, and then just the sample tracker is scored. Empty
    // parts are dropped without taking a number: "a::b" makes a tracker 1 and b tracker 2.
    const QStringList folders =
        qEnvironmentVariable("VYR_TRACKER_VARIANTS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const int scenes = SceneChain::sceneCount(situation == trainingScenes::Situation::SeatedLong ? 2 : 3);
    // Created outside the scene loop, so the figures cover all scenes together. With two folders
    // there are three scores.
    std::vector<PeopleScore> scores(std::size_t(folders.size()) + 1);
    for (auto _ : state)
        for (int k = 0; k < scenes; ++k) {
            QString error;
            SceneDescription scene;
            if (!SceneDescription::fromJson(
                    trainingScenes::careRoomJson(situation, trainingScenes::kHeldOutFirst + k), scene, &error)) {
                state.SkipWithError(error.toStdString().c_str());
                return;
            }
            SceneChain run(scene, SceneChain::configuration(VYR_MONITORING_CONFIG));
            if (!run.start(error)) {
                state.SkipWithError(error.toStdString().c_str());
                return;
            }
            // Built anew for each scene, so no variant carries tracks over from the scene before.
            std::vector<std::unique_ptr<DepthChain>> variants;
            for (const QString& folder : folders) {
                variants.push_back(std::make_unique<DepthChain>());
                // Has to come before setParameterFile, which is called through the tracker
                // pointer.
                variants.back()->createTracker();
                quietly([&] {
                    variants.back()->tracker->setParameterFile("/paramTracking.txt", folder.toStdString() + "/");
                });
            }
            // A second generator on the same scene supplies the colour image that the variants'
            // apply() needs; the truth used for scoring still comes from run.step().
            SceneGenerator colourOnly(scene);
            for (PeopleScore& s : scores)
                s.beginScene();
            std::vector<PersonTruth> truth, unused;
            std::vector<PeopleScore::Report> detected, tracked;
            for (int f = 0; f < scene.frameCount(); ++f) {
                run.step(f, truth, detected, tracked);
                scores[0].addTracks(truth, tracked);
                // Without variants the extra colour image would serve nobody, so its rendering is
                // skipped.
                if (variants.empty())
                    continue;
                SceneRenderer::Frame image;
                colourOnly.renderFrame(f, 0, image, unused);
                vyrDataImage colour;
                colour.setImage(image.colour);
                // The variants get the scene's own time and frame number, not the wall clock, so
                // the speed of the benchmark does not enter the stamp.
                CSynchronizer stamp;
                stamp.setDateTime(scene.frameTime(f));
                stamp.setFrameNumber(unsigned(f));
                for (std::size_t v = 0; v < variants.size(); ++v) {
                    DepthChain& chain = *variants[v];
                    // The order matters: the stamp is set before apply(), and the chain.linked
                    // passed to apply() is what applyLTT() takes next to arrive at chain.actors.
                    quietly([&] {
                        chain.tracker->setSynchronizer(stamp);
                        chain.tracker->apply(colour, run.chain().objects, chain.linked);
                        chain.tracker->applyLTT(chain.linked, chain.actors);
                    });
                    // Overwrites the sample tracker's reports, which were already added to
                    // scores[0] above.
                    report(chain.actors, tracked);
                    scores[v + 1].addTracks(truth, tracked);
                }
            }
        }
    for (std::size_t v = 0; v < scores.size(); ++v) {
        const PeopleScore::Figures f = scores[v].figures();
        const std::string n = std::to_string(v) + "_";
        state.counters[n + "MOTA"] = f.mota;
        state.counters[n + "IDF1"] = f.idf1;
        state.counters[n + "idsw_per_1k_frames"] = f.switchesPer1000Frames;
        state.counters[n + "switches"] = double(f.switches);
        state.counters[n + "misses"] = double(f.misses);
        state.counters[n + "falseAlarms"] = double(f.trackFalseAlarms);
        state.counters[n + "mostIdsWhileStill"] = double(f.mostStillIdentifiers);
        // Carries no tracker number: every tracker is given the same frames, so each pass
        // overwrites it with the same count.
        state.counters["frames"] = double(f.frames);
    }
}

int registerTrackerVariants()
{
    for (int i = 0; i < int(trainingScenes::Situation::Count); ++i) {
        const auto situation = trainingScenes::Situation(i);
        // The situation is captured by value because the benchmark runs after this loop has ended.
        // One iteration is fixed, since the scores would add up the same scenes again in a second
        // one.
        benchmark::RegisterBenchmark((std::string("TrackerVariants/") + trainingScenes::situationName(situation)).c_str(),
                                     [situation](benchmark::State& s) { BM_TrackerVariants(s, situation); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    }
    return 0;
}
// Initialising this constant is what registers the benchmarks; the returned 0 serves only as its
// value.
const int trackerVariantsRegistered = registerTrackerVariants();

} // namespace
