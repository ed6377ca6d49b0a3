/*
 * Builds a DetectionModelFolder in memory from synthetic values and writes it to disk in one call
 * at the end. Constants and a fixed random seed keep the training inputs the same on each run.
 */
#include "TestModelFolder.h"

#include "DetectionModelFolder.h"
#include "HeadProbabilityModel.h"
#include "HeadShoulderDescriptor.h"

#include <opencv2/ml.hpp>

#include <QDir>
#include <QString>

#include <sstream>

bool writeTestModelFolder(const std::string& directory, std::string& error)
{
    QDir().mkpath(QString::fromStdString(directory));
    DetectionModelFolder f;

    cv::Mat samples(8, HeadShoulder::descriptorSize, CV_32F), labels(8, 1, CV_32S);
    cv::RNG rng(7);
    rng.fill(samples, cv::RNG::UNIFORM, 0.0, 1.0);
    // Training needs two classes: odd rows get label 1 and a shift of 0.5, even rows keep their
    // values and get -1.
    for (int i = 0; i < 8; ++i) {
        labels.at<int>(i) = i % 2 ? 1 : -1;
        samples.row(i) += i % 2 ? 0.5 : 0.0;
    }
    f.svm = cv::ml::SVM::create();
    f.svm->setKernel(cv::ml::SVM::LINEAR);
    f.svm->train(samples, cv::ml::ROW_SAMPLE, labels);

    HeadFeatures::ProbabilityModel m;
    HeadFeatures::Sample a, b;
    for (long i = 0; i < HeadFeatures::featureCount; ++i) {
        a(i) = 0.1 * double(i);
        b(i) = 1.0 - 0.05 * double(i);
    }
    // a and b would meet only at i = 1 / 0.15, about 6.67, so each feature differs between the two
    // samples.
    m.normalizer.train(std::vector<HeadFeatures::Sample>{a, b});
    m.function.alpha = -2;
    m.function.beta = 0.3;
    m.function.decision_funct.kernel_function = dlib::radial_basis_kernel<HeadFeatures::Sample>(0.05);
    m.function.decision_funct.b = 0.2;
    m.function.decision_funct.alpha.set_size(1);
    // For an input equal to a the kernel is 1, so the decision value is 1.5 - 0.2 = 1.3 and the
    // probability 1 / (1 + exp(-2 * 1.3 + 0.3)), about 0.91.
    m.function.decision_funct.alpha(0) = 1.5;
    m.function.decision_funct.basis_vectors.set_size(1);
    m.function.decision_funct.basis_vectors(0) = a;
    std::ostringstream bytes;
    dlib::serialize(m, bytes);
    f.headProbabilityModel = bytes.str();

    // Fills a 3 x 3 grid row by row but stops before its last point: i = 7 gives (0, 10).
    for (int i = 0; i < 8; ++i)
        f.headTemplate.inner.push_back(Pos(10 * (i % 3) - 10, 10 * (i / 3) - 10));
    for (int i = 0; i < 12; ++i)
        f.headTemplate.outer.push_back(Pos(-120 + 20 * i, -120));
    for (int i = 0; i < 8; ++i)
        f.headTemplate.shoulder.push_back(Pos(-200 + 50 * i, 250));

    f.goodModel.nOuterCoverage = GaussianParams(0.9f, 0.1f, 10);
    f.noiseModel.nOuterCoverage = GaussianParams(0.4f, 0.3f, 10);
    f.skeletonModel.shoulderShoulderDist = 380;
    f.skeletonModel.headShoulderDist = 260;
    f.skeletonModel.projectedHeadNeckDist = 150;
    f.skeletonModel.searchingRectLen3d = 200;
    f.skeletonModel.distThreshold = 60;
    for (int y = 250; y <= 550; y += 100)
        for (int x = -150; x <= 150; x += 100)
            f.skeletonModel.bodySamplingPosTemplate.push_back(Pos(x, y));
    f.camera = CalibrationParameter{525.0f, 525.0f, 320.0f, 240.0f};
    return f.write(directory, error);
}
