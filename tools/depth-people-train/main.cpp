// vyr-depth-people-train <model folder> [--scenes N] [--heldout M] [--step K]
//
// Makes the models of the depth people detection from generated scenes with
// fixed seeds (see TrainingScenes.h): every scene is run through the
// detector's own stages, the head candidates of every object are searched
// as the person classification does, and each candidate is labelled against
// the generator's ground truth (a true head when it lies within 200 mm of
// the person's head centre, false when it is over 350 mm away or on no
// person). The head-shoulder machine (OpenCV, linear, 896 values) and the
// head classifier (dlib, probabilistic, radial kernel, 28 values) are trained
// on those candidates; the skeleton model comes from the ground-truth joints.
// The held-out scenes give the figures written at the end. Never run by the
// tests: they load the committed result.

#include "CDetectDepthObjs.h"
#include "DepthMatrix.h"
#include "DepthSegmentation.h"
#include "DetectionModelFolder.h"
#include "HeadFeaturePos.h"
#include "HeadProbabilityModel.h"
#include "HeadSearch.h"
#include "HeadShoulderDescriptor.h"
#include "HeadShoulderDetection.h"
#include "SceneGenerator.h"
#include "TrainingScenes.h"

#include <opencv2/ml.hpp>

#include <QCoreApplication>
#include <QDir>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <numeric>
#include <random>
#include <sstream>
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

// Runs one scene through the detector's stages and collects its candidates.
void collectScene(int number, int step, const HeadFeaturePos& t, Collected& out)
{
    SceneDescription scene;
    QString error;
    if (!SceneDescription::fromJson(sceneJson(number), scene, &error)) {
        std::cerr << "scene " << number << ": " << error.toStdString() << "\n";
        return;
    }
    SceneGenerator generator(scene);
    const SceneDescription::Camera& cam = scene.cameras.at(0);
    CalibrationParameter cal{float(cam.fx), float(cam.fy), float(cam.cx), float(cam.cy)};
    CDetectDepthObjs detector;
    detector.setCalibrationParams(cal.cx, cal.cy, cal.fx, cal.fy);
    const int frames = scene.frameCount();
    for (int f = 0; f < frames; ++f) {
        SceneRenderer::Frame image;
        std::vector<PersonTruth> truth;
        generator.renderFrame(f, 0, image, truth);
        DepthFrame frame;
        toDepthMatrix(image.depth, frame.depthImg);
        frame.colourImg.initImg(image.depth.cols, image.depth.rows);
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

int usage()
{
    std::cerr << "usage: vyr-depth-people-train <model folder> [--scenes N] [--heldout M] [--step K]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return usage();
    const std::string folder = argv[1];
    int scenes = 40, heldOut = 10, step = 3;
    for (int i = 2; i < argc; ++i) {
        if (i + 1 < argc && std::strcmp(argv[i], "--scenes") == 0)
            scenes = std::atoi(argv[++i]);
        else if (i + 1 < argc && std::strcmp(argv[i], "--heldout") == 0)
            heldOut = std::atoi(argv[++i]);
        else if (i + 1 < argc && std::strcmp(argv[i], "--step") == 0)
            step = std::max(1, std::atoi(argv[++i]));
        else
            return usage();
    }
    // The detection's own progress lines go to standard error.
    const int out = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    FILE* report = fdopen(out, "w");

    const HeadFeaturePos t = headTemplate();
    Collected train, validation, test;
    const int validationFrom = scenes - std::max(1, scenes / 5);
    for (int s = 0; s < scenes; ++s) {
        collectScene(s, step, t, s < validationFrom ? train : validation);
        std::fprintf(report, "scene %d: %zu + %zu candidates\n", s, train.samples.size(), validation.samples.size());
        std::fflush(report);
    }
    for (int s = 0; s < heldOut; ++s)
        collectScene(kHeldOutFirst + s, step, t, test);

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
    dlibData(all, 1500, 5, x, y);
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
