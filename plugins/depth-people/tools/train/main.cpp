// vyr-depth-people-train <model folder> [--scenes N] [--heldout M] [--step K] [--still S]
//                        [--jobs J] [--detector <model folder>]
// vyr-depth-people-train --scene <situation> <number>
// vyr-depth-people-train --trace <model folder> <situation> <number> [first [last]]
//
// Makes the models of the depth people detection from generated care-room
// scenes with fixed seeds (see CareRoomScenes.h): N rooms of every
// situation (people seated, lying or standing still for S seconds, present
// from the first frame, side by side, far away, walking about), M held-out
// rooms each. Every scene is run through the whole detector with the models
// of the detector folder (by default the model folder's own models, when it
// holds them), so that the objects are those the running detection sees
// (people it accepts are kept out of background learning); the head
// candidates of every object are searched as the person classification
// does, and each candidate is labelled against
// the generator's ground truth (a true head when it lies within 200 mm of
// the person's head centre, false when it is over 350 mm away or on no
// person). The head-shoulder machine (OpenCV, linear, 896 values) and the
// head classifier (dlib, probabilistic, radial kernel, 28 values) are trained
// on those candidates; the skeleton model comes from the ground-truth joints.
// The held-out scenes give the figures written at the end. Never run by the
// tests: they load the committed result.

#include "CDetectDepthObjs.h"
#include "CHarbor2VyrInterface.h"
#include "DepthMatrix.h"
#include "DepthSegmentation.h"
#include "DetectionModelFolder.h"
#include "GhostRemoval.h"
#include "HeadFeaturePos.h"
#include "HeadProbabilityModel.h"
#include "HeadSearch.h"
#include "HeadShoulderDescriptor.h"
#include "HeadShoulderDetection.h"
#include "training-scenes/CareRoomScenes.h"
#include "SceneGenerator.h"
#include "training-scenes/TrainingScenes.h"
#include "ProgramHelp.h"

#include <opencv2/ml.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <numeric>
#include <random>
#include <sstream>
#include <atomic>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace trainingScenes;

namespace {

// The head template: offsets in millimetres from the head centre, +y toward
// the body. Inner samples on the head, outer samples on a ring around it
// (above and beside the head, where a head shows depth behind it), shoulder
// samples on a line below it.
HeadFeaturePos headTemplate()
{
    HeadFeaturePos t;
    const int inner[8][2] = {{0, 0}, {-40, 0}, {40, 0}, {0, -40}, {0, 40}, {-30, -30}, {30, -30}, {0, 60}};
    for (const auto& p : inner)
        t.inner.push_back(Pos(p[0], p[1]));
    for (int k = 0; k < 12; ++k) {
        const double a = M_PI + M_PI * k / 11.0; // from the left over the top to the right
        t.outer.push_back(Pos(int(std::lround(160 * std::cos(a))), int(std::lround(160 * std::sin(a) * 1.1))));
    }
    for (int k = 0; k < 8; ++k)
        t.shoulder.push_back(Pos(-245 + 70 * k, 260));
    return t;
}

struct Sample
{
    cv::Mat descriptor;         // 1 x 896, empty when the descriptor cannot be made
    std::list<float> features;  // 28 values
    bool positive = false;
    bool reliable = false;      // seen by the head-shoulder machine
};

struct Collected
{
    std::vector<Sample> samples;
    // Ground-truth joint distances, millimetres.
    std::vector<double> headShoulder, shoulderShoulder, headNeck;
};

double dist(const Vec3& a, const Vec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Frame `f` of a scene: the rendered images, the truth, and the detector's
// frame.
void renderDepthFrame(SceneGenerator& generator, const SceneDescription& scene, int f, SceneRenderer::Frame& image,
                      std::vector<PersonTruth>& truth, DepthFrame& frame)
{
    truth.clear();
    generator.renderFrame(f, 0, image, truth);
    toDepthMatrix(image.depth, frame.depthImg);
    frame.colourImg.initImg(image.depth.cols, image.depth.rows);
    frame.timestamp = std::uint64_t(scene.frameTime(f).toMSecsSinceEpoch());
}

// Runs one scene through the detector and collects its candidates. The
// detector runs whole, with the models of `detectorModels` (the per-object
// analysis bound in: people it accepts stay out of background learning, as
// in the running detection), or without models when that is empty.
void collectScene(const QByteArray& json, const std::string& detectorModels, int step, const HeadFeaturePos& t,
                  Collected& out)
{
    SceneDescription scene;
    QString error;
    if (!SceneDescription::fromJson(json, scene, &error)) {
        std::cerr << "scene: " << error.toStdString() << "\n";
        return;
    }
    SceneGenerator generator(scene);
    const SceneDescription::Camera& cam = scene.cameras.at(0);
    CalibrationParameter cal{float(cam.fx), float(cam.fy), float(cam.cx), float(cam.cy)};
    Harbor2Vyr::CHarbor2VyrInterface bridge;
    std::string failure;
    if (!detectorModels.empty() && !bridge.setParameterFile("paramsNew.txt", detectorModels + "/", failure))
        std::cerr << "detector models: " << failure << "\n";
    CDetectDepthObjs& detector = bridge.getDetector();
    detector.setCalibrationParams(cal.cx, cal.cy, cal.fx, cal.fy);
    const int frames = scene.frameCount();
    for (int f = 0; f < frames; ++f) {
        SceneRenderer::Frame image;
        std::vector<PersonTruth> truth;
        DepthFrame frame;
        renderDepthFrame(generator, scene, f, image, truth, frame);
        std::list<DepthObj> objs;
        detector.detectObjs(frame, objs);
        if (objs.empty() || f % step != 0)
            continue;
        for (const PersonTruth& p : truth)
            if (p.posture == "standing" && p.visibleFraction > 0.9) {
                const auto& s = p.skeleton;
                out.headShoulder.push_back(0.5 * (dist(s[PersonTruth::Head].camera, s[PersonTruth::LeftShoulder].camera) +
                                                  dist(s[PersonTruth::Head].camera, s[PersonTruth::RightShoulder].camera)));
                out.shoulderShoulder.push_back(
                    dist(s[PersonTruth::LeftShoulder].camera, s[PersonTruth::RightShoulder].camera));
                out.headNeck.push_back(dist(s[PersonTruth::Head].camera, s[PersonTruth::Neck].camera));
            }
        const TOMatrix<int>& labels = detector.getLabelImg();
        for (DepthObj& obj : objs) {
            const int owner = ownerOf(obj, image.measured, truth);
            std::list<Pos> seeds;
            int radius = 0, innerRadius = 0;
            headSearch::getHeadSeeds(obj, cal.fy, frame.depthImg, labels, seeds, radius, innerRadius);
            if (seeds.empty())
                continue;
            obj.headCenters.clear();
            headSearch::getHeadCenterPatternSearch(seeds, radius, innerRadius, frame.depthImg, obj.curObjId, labels,
                                                   0.35f, obj);
            segmentation::update3dPosHeadCenters(cal, frame.depthImg, obj);
            for (const HeadCenter& c : obj.headCenters) {
                if (!(obj.meanY > float(c.pos.y)))
                    continue; // dropped before the head classifier sees it
                bool positive = false;
                if (owner >= 0 && truth[size_t(owner)].headInImage) {
                    const Vec3& h = truth[size_t(owner)].headCamera;
                    const double e = std::sqrt((h.x - c.pos3D.x) * (h.x - c.pos3D.x) + (h.y - c.pos3D.y) * (h.y - c.pos3D.y) +
                                               (h.z - c.pos3D.z) * (h.z - c.pos3D.z));
                    if (e < 200)
                        positive = true;
                    else if (e < 350)
                        continue; // neither
                }
                Sample s;
                s.positive = positive;
                s.reliable = headShoulderDetection::isReliableHeadCandidate(c, obj);
                cv::Mat row(1, HeadShoulder::descriptorSize, CV_32F, cv::Scalar(0));
                if (HeadShoulder::extractFeatures(frame.depthImg, labels, obj, c, row))
                    s.descriptor = row;
                skeleton::Position head;
                headShoulderDetection::constructHeadPosition(cal, frame.depthImg, c, head);
                HeadFeatures::extractDistanceHeadFeatures(cal, t, obj, frame.depthImg, labels, head, s.features);
                out.samples.push_back(std::move(s));
            }
        }
    }
}

// The scenes of a run, collected on `jobs` threads; the result is the same
// whatever the number of threads (scenes are merged in their order).
void collectScenes(const std::vector<QByteArray>& scenes, const std::string& detectorModels, int step,
                   const HeadFeaturePos& t, int jobs, Collected& out, FILE* report)
{
    std::vector<Collected> parts(scenes.size());
    std::atomic<std::size_t> next{0};
    std::mutex lock;
    auto work = [&]() {
        for (std::size_t i = next++; i < scenes.size(); i = next++) {
            collectScene(scenes[i], detectorModels, step, t, parts[i]);
            const std::lock_guard<std::mutex> guard(lock);
            std::fprintf(report, "scene %zu of %zu: %zu candidates\n", i + 1, scenes.size(), parts[i].samples.size());
            std::fflush(report);
        }
    };
    std::vector<std::thread> threads;
    for (int j = 1; j < jobs; ++j)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
    for (Collected& c : parts) {
        for (Sample& s : c.samples)
            out.samples.push_back(std::move(s));
        out.headShoulder.insert(out.headShoulder.end(), c.headShoulder.begin(), c.headShoulder.end());
        out.shoulderShoulder.insert(out.shoulderShoulder.end(), c.shoulderShoulder.begin(), c.shoulderShoulder.end());
        out.headNeck.insert(out.headNeck.end(), c.headNeck.begin(), c.headNeck.end());
    }
}

struct Rates
{
    int tp = 0, fp = 0, tn = 0, fn = 0;
    double precision() const { return tp + fp ? double(tp) / (tp + fp) : 0; }
    double recall() const { return tp + fn ? double(tp) / (tp + fn) : 0; }
    void add(bool predicted, bool truth)
    {
        (predicted ? (truth ? tp : fp) : (truth ? fn : tn))++;
    }
};

void svmData(const std::vector<Sample>& samples, cv::Mat& x, cv::Mat& y)
{
    x.release();
    y.release();
    for (const Sample& s : samples)
        if (s.reliable && !s.descriptor.empty()) {
            x.push_back(s.descriptor);
            y.push_back(s.positive ? 1 : -1);
        }
}

Rates svmRates(const cv::Ptr<cv::ml::SVM>& svm, const std::vector<Sample>& samples)
{
    Rates r;
    for (const Sample& s : samples)
        if (s.reliable && !s.descriptor.empty())
            r.add(svm->predict(s.descriptor) == 1, s.positive);
    return r;
}

cv::Ptr<cv::ml::SVM> trainSvm(const std::vector<Sample>& train, double c)
{
    cv::Mat x, y;
    svmData(train, x, y);
    const int positives = cv::countNonZero(y == 1);
    auto svm = cv::ml::SVM::create();
    svm->setType(cv::ml::SVM::C_SVC);
    svm->setKernel(cv::ml::SVM::LINEAR);
    svm->setC(c);
    // Accepting a false head makes a person for good: weigh the negatives.
    cv::Mat weights = (cv::Mat_<double>(2, 1) << 1.0, 0.6 * double(y.rows - positives) / std::max(positives, 1));
    svm->setClassWeights(weights);
    svm->setTermCriteria(cv::TermCriteria(cv::TermCriteria::MAX_ITER + cv::TermCriteria::EPS, 20000, 1e-6));
    svm->train(x, cv::ml::ROW_SAMPLE, y);
    return svm;
}

using HeadSample = HeadFeatures::Sample;

// Candidates the head classifier is trained on (half of them true heads).
const std::size_t kClassifierSamples = 3000;

void dlibData(const std::vector<Sample>& samples, std::size_t limit, std::uint32_t seed, std::vector<HeadSample>& x,
              std::vector<double>& y)
{
    std::vector<const Sample*> pos, neg;
    for (const Sample& s : samples)
        if (s.features.size() == std::size_t(HeadFeatures::featureCount))
            (s.positive ? pos : neg).push_back(&s);
    std::mt19937 rng(seed);
    std::shuffle(pos.begin(), pos.end(), rng);
    std::shuffle(neg.begin(), neg.end(), rng);
    pos.resize(std::min(pos.size(), limit / 2));
    neg.resize(std::min(neg.size(), limit - pos.size()));
    for (auto* list : {&pos, &neg})
        for (const Sample* s : *list) {
            HeadSample v;
            HeadFeatures::convertSample(s->features, v);
            x.push_back(v);
            y.push_back(s->positive ? 1.0 : -1.0);
        }
}

// The detector's objects of every frame of a scene, stage by stage, beside
// the scene's people: for finding out why a person is missed or an object
// is kept. The detection's own lines go to standard error.
int trace(const std::string& models, const QByteArray& json, int first, int last)
{
    SceneDescription scene;
    QString error;
    if (!SceneDescription::fromJson(json, scene, &error)) {
        std::cerr << error.toStdString() << "\n";
        return 1;
    }
    const int out = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    FILE* report = fdopen(out, "w");
    Harbor2Vyr::CHarbor2VyrInterface bridge;
    std::string failure;
    if (!bridge.setParameterFile("paramsNew.txt", models + "/", failure)) {
        std::cerr << failure << "\n";
        return 1;
    }
    const SceneDescription::Camera& cam = scene.cameras.at(0);
    CDetectDepthObjs& detector = bridge.getDetector();
    detector.setCalibrationParams(float(cam.cx), float(cam.cy), float(cam.fx), float(cam.fy));
    SceneGenerator generator(scene);
    auto print = [report](const char* what, const DepthObj& o) {
        std::fprintf(report, " %s %d/%d n %d box %d %d %d %d z %.0f%s%s head %.2f/%zu distinct %d;", what, o.objId,
                     o.curObjId, o.count, o.bbox.xTop, o.bbox.yTop, o.bbox.xBottom, o.bbox.yBottom, o.pos3D.z,
                     o.isPerson ? " person" : "", o.isMatched ? " matched" : "", o.headCenter.score,
                     o.headCenters.size(), o.distinctCount);
    };
    for (int f = 0; f < std::min(scene.frameCount(), last + 1); ++f) {
        SceneRenderer::Frame image;
        std::vector<PersonTruth> truth;
        DepthFrame frame;
        renderDepthFrame(generator, scene, f, image, truth, frame);
        std::list<DepthObj> objs, ghosts;
        detector.depthProcess(frame.depthImg, frame.timestamp, objs, ghosts);
        const std::list<DepthObj> segmented = objs;
        const TOMatrix<int> segmentedLabels = detector.getLabelImg();
        detector.depthColorProcess(frame.depthImg, frame.colourImg, objs);
        detector.update(objs, ghosts);
        if (f < first)
            continue;
        std::fprintf(report, "%d:", f);
        for (const PersonTruth& p : truth)
            std::fprintf(report, " truth %d %s/%s vis %.2f box %d %d %d %d;", p.id, p.posture.toUtf8().constData(),
                         p.action.toUtf8().constData(), p.visibleFraction, p.boxX, p.boxY, p.boxX + p.boxW - 1,
                         p.boxY + p.boxH - 1);
        for (const DepthObj& o : segmented) {
            print("seg", o);
            std::fprintf(report, " [distinct centre %d border %d, bg at centre %d]",
                         int(ghosts::isDistinctObjCenter(300, detector.getBackground(), frame.depthImg,
                                                         segmentedLabels, o)),
                         int(ghosts::isDistinctObjBorder(detector.getCalibrationParams(), 300, 300,
                                                         detector.getBackground(), frame.depthImg, o)),
                         ghosts::bgDepthAt(detector.getBackground(), int(o.meanX), int(o.meanY)));
        }
        for (const DepthObj& o : ghosts)
            print("ghost", o);
        for (const DepthObj& o : objs)
            print("obj", o);
        std::fprintf(report, "\n");
    }
    std::fflush(report);
    return 0;
}

const char* const Usage =
    "usage: vyr-depth-people-train <model folder> [--scenes N] [--heldout M] [--step K] [--still S]\n"
    "                              [--jobs J] [--detector <model folder>]\n"
    "       vyr-depth-people-train --scene <situation> <number>\n"
    "       vyr-depth-people-train --trace <model folder> <situation> <number> [first [last]]\n";

int usage()
{
    std::cerr << Usage;
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    exitOnHelp(argc, argv, Usage);
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return usage();
    // One care-room scene's text, for the scene generator.
    if (std::strcmp(argv[1], "--scene") == 0) {
        const Situation situation = argc == 4 ? situationOf(argv[2]) : Situation::Count;
        if (situation == Situation::Count)
            return usage();
        const QByteArray json = careRoomJson(situation, std::atoi(argv[3]));
        std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
        std::fputc('\n', stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--trace") == 0) {
        const Situation situation = argc >= 5 ? situationOf(argv[3]) : Situation::Count;
        if (situation == Situation::Count)
            return usage();
        return trace(argv[2], careRoomJson(situation, std::atoi(argv[4])), argc > 5 ? std::atoi(argv[5]) : 0,
                     argc > 6 ? std::atoi(argv[6]) : 1 << 30);
    }
    const std::string folder = argv[1];
    int scenes = 12, heldOut = 2, step = 3, jobs = 1;
    double still = 8;
    std::string detectorModels = folder;
    for (int i = 2; i < argc; ++i) {
        if (i + 1 < argc && std::strcmp(argv[i], "--scenes") == 0)
            scenes = std::max(2, std::atoi(argv[++i]));
        else if (i + 1 < argc && std::strcmp(argv[i], "--heldout") == 0)
            heldOut = std::atoi(argv[++i]);
        else if (i + 1 < argc && std::strcmp(argv[i], "--step") == 0)
            step = std::max(1, std::atoi(argv[++i]));
        else if (i + 1 < argc && std::strcmp(argv[i], "--still") == 0)
            still = std::max(0.0, std::atof(argv[++i]));
        else if (i + 1 < argc && std::strcmp(argv[i], "--jobs") == 0)
            jobs = std::max(1, std::atoi(argv[++i]));
        else if (i + 1 < argc && std::strcmp(argv[i], "--detector") == 0)
            detectorModels = argv[++i];
        else
            return usage();
    }
    if (!QFile::exists(QString::fromStdString(detectorModels + "/paramsNew.txt")))
        detectorModels.clear();
    // The detection's own progress lines go to standard error.
    const int out = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    FILE* report = fdopen(out, "w");

    // The learnt situations of the care room, `scenes` rooms each; the last fifth
    // of the rooms choose the machine's cost. Held-out rooms are numbered
    // from kHeldOutFirst.
    const HeadFeaturePos t = headTemplate();
    CareRoomOptions options;
    options.stillSeconds = still;
    std::vector<QByteArray> trainScenes, validationScenes, testScenes;
    // The situations the models learn from: the seven up to a person
    // standing still (MODELS.md). Those after them (a short person close
    // below a steep camera, a floor lamp, a tall person far away, two people
    // standing close together, people still from the first frame, a walker in
    // front of a seated person, blank depth frames) are measured by the
    // benchmarks only.
    const int learnt = int(Situation::StandingStill) + 1;
    const int validationFrom = scenes - std::max(1, scenes / 5);
    for (int n = 0; n < scenes; ++n)
        for (int k = 0; k < learnt; ++k)
            (n < validationFrom ? trainScenes : validationScenes).push_back(careRoomJson(Situation(k), n, options));
    for (int n = 0; n < heldOut; ++n)
        for (int k = 0; k < learnt; ++k)
            testScenes.push_back(careRoomJson(Situation(k), kHeldOutFirst + n, options));
    std::fprintf(report, "detector while collecting: %s\n",
                 detectorModels.empty() ? "without models" : detectorModels.c_str());
    Collected train, validation, test;
    collectScenes(trainScenes, detectorModels, step, t, jobs, train, report);
    collectScenes(validationScenes, detectorModels, step, t, jobs, validation, report);
    collectScenes(testScenes, detectorModels, step, t, jobs, test, report);

    // The head-shoulder machine: the cost that gives the best F1 on the
    // validation scenes, then trained again on all training scenes.
    double bestC = 0.1, bestF1 = -1;
    for (double c : {0.001, 0.01, 0.1, 1.0}) {
        const Rates r = svmRates(trainSvm(train.samples, c), validation.samples);
        const double f1 = r.precision() + r.recall() > 0
                              ? 2 * r.precision() * r.recall() / (r.precision() + r.recall())
                              : 0;
        std::fprintf(report, "svm C %.3f: validation precision %.3f recall %.3f\n", c, r.precision(), r.recall());
        if (f1 > bestF1) {
            bestF1 = f1;
            bestC = c;
        }
    }
    std::vector<Sample> all = train.samples;
    all.insert(all.end(), validation.samples.begin(), validation.samples.end());
    DetectionModelFolder models;
    models.svm = trainSvm(all, bestC);
    const Rates svmTest = svmRates(models.svm, test.samples);

    // The head classifier.
    std::vector<HeadSample> x;
    std::vector<double> y;
    dlibData(all, kClassifierSamples, 5, x, y);
    HeadFeatures::ProbabilityModel classifier;
    classifier.normalizer.train(x);
    for (HeadSample& v : x)
        v = classifier.normalizer(v);
    dlib::svm_c_trainer<dlib::radial_basis_kernel<HeadSample>> trainer;
    trainer.set_kernel(dlib::radial_basis_kernel<HeadSample>(0.05));
    trainer.set_c(1.0);
    classifier.function = dlib::train_probabilistic_decision_function(trainer, x, y, 3);
    std::ostringstream bytes;
    dlib::serialize(classifier, bytes);
    models.headProbabilityModel = bytes.str();
    Rates classifierTest;
    for (const Sample& s : test.samples)
        if (s.features.size() == std::size_t(HeadFeatures::featureCount)) {
            HeadSample v;
            HeadFeatures::convertSample(s.features, v);
            classifierTest.add(classifier(v) > 0.5, s.positive);
        }

    // Skeleton model from the ground truth of standing people.
    auto mean = [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
    };
    auto deviation = [&mean](const std::vector<double>& v) {
        const double m = mean(v);
        double s = 0;
        for (double a : v)
            s += (a - m) * (a - m);
        return v.empty() ? 0.0 : std::sqrt(s / double(v.size()));
    };
    models.skeletonModel.shoulderShoulderDist = int(std::lround(mean(train.shoulderShoulder)));
    models.skeletonModel.headShoulderDist = int(std::lround(mean(train.headShoulder)));
    models.skeletonModel.projectedHeadNeckDist = int(std::lround(mean(train.headNeck)));
    models.skeletonModel.searchingRectLen3d = 200;
    models.skeletonModel.distThreshold = std::max(30, int(std::lround(2 * deviation(train.headShoulder))));
    for (int yy = 250; yy <= 650; yy += 100)
        for (int xx = -150; xx <= 150; xx += 75)
            models.skeletonModel.bodySamplingPosTemplate.push_back(Pos(xx, yy));
    models.headTemplate = t;
    // Not used by the running detection's head strategy; plain models.
    models.goodModel.nOuterCoverage = GaussianParams(24, 4, -8);
    models.goodModel.nInnerCoverage = GaussianParams(30, 3, -8);
    models.goodModel.distance = GaussianParams(0, 40, -8);
    models.goodModel.colorDistance = GaussianParams(0, 0.3f, -8);
    models.noiseModel.nOuterCoverage = GaussianParams(12, 8, -8);
    models.noiseModel.nInnerCoverage = GaussianParams(20, 8, -8);
    models.noiseModel.distance = GaussianParams(150, 100, -8);
    models.noiseModel.colorDistance = GaussianParams(0.5f, 0.3f, -8);
    models.camera = CalibrationParameter{525.0f, 525.0f, 320.0f, 240.0f};

    QDir().mkpath(QString::fromStdString(folder));
    std::string error;
    if (!models.write(folder, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    int positives = 0;
    for (const Sample& s : all)
        positives += s.positive;
    std::fprintf(report,
                 "training candidates %zu (%d true heads), svm C %.3f\n"
                 "held-out head-shoulder machine: precision %.3f recall %.3f (%d candidates)\n"
                 "held-out head classifier (p > 0.5): precision %.3f recall %.3f (%d candidates)\n"
                 "skeleton: shoulders %d mm apart, head-shoulder %d mm, head-neck %d mm, threshold %d mm\n",
                 all.size(), positives, bestC, svmTest.precision(), svmTest.recall(),
                 svmTest.tp + svmTest.fp + svmTest.tn + svmTest.fn, classifierTest.precision(), classifierTest.recall(),
                 classifierTest.tp + classifierTest.fp + classifierTest.tn + classifierTest.fn,
                 models.skeletonModel.shoulderShoulderDist, models.skeletonModel.headShoulderDist,
                 models.skeletonModel.projectedHeadNeckDist, models.skeletonModel.distThreshold);
    std::fflush(report);
    return 0;
}
