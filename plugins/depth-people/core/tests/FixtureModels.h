#pragma once

// Small models whose answers can be told by hand, for the tests of the
// person analysis.

#include "HeadClassifier.h"
#include "HeadShoulderDescriptor.h"
#include "HeadTemplateFile.h"

#include <gtest/gtest.h>
#include <opencv2/ml.hpp>

#include <cmath>
#include <fstream>
#include <iomanip>
#include <memory>
#include <string>

// A linear machine trained on two constant rows of the descriptor's length,
// 0.1 and -1. Its decision is their bisector, so every descriptor (values of
// 0 and more) falls on the side of the row of 0.1s: labelling that row 1
// accepts every candidate, labelling it -1 refuses every one.
inline cv::Ptr<cv::ml::SVM> constantSvm(bool accept)
{
    cv::Mat samples(2, HeadShoulder::descriptorSize, CV_32F, cv::Scalar(-1));
    samples.row(0).setTo(0.1);
    cv::Mat labels = (cv::Mat_<int>(2, 1) << (accept ? 1 : -1), (accept ? -1 : 1));
    cv::Ptr<cv::ml::SVM> svm = cv::ml::SVM::create();
    svm->setType(cv::ml::SVM::C_SVC);
    svm->setKernel(cv::ml::SVM::LINEAR);
    svm->train(samples, cv::ml::ROW_SAMPLE, labels);
    return svm;
}

// A head classifier with the fixture template and no model: it answers 0.5
// everywhere.
inline std::shared_ptr<HeadClassifier> halfClassifier()
{
    auto c = std::make_shared<HeadClassifier>();
    c->setLargeViewTemplate(fixtureTemplate());
    return c;
}

// A machine of one support vector, `centre`, with a radial kernel: it
// accepts exactly the descriptors closer than `radius` to `centre`
// (exp(-g |x - centre|^2) above exp(-g radius^2)). Written to `path` as a
// model file and read back with the detector's loader; null when that fails.
inline cv::Ptr<cv::ml::SVM> ballSvm(const cv::Mat& centre, double radius, const std::string& path)
{
    const double gamma = 0.001;
    std::ofstream out(path);
    out << "%YAML:1.0\n---\nopencv_ml_svm:\n   format: 3\n   svmType: C_SVC\n   kernel:\n      type: RBF\n"
        << "      gamma: " << gamma << "\n   C: 1.\n   term_criteria: { epsilon:1.e-07, iterations:1000 }\n"
        << "   var_count: " << centre.cols << "\n   class_count: 2\n   class_labels: !!opencv-matrix\n"
        << "      rows: 2\n      cols: 1\n      dt: i\n      data: [ -1, 1 ]\n   sv_total: 1\n"
        << "   support_vectors:\n      - [ " << std::setprecision(9);
    for (int i = 0; i < centre.cols; ++i)
        out << (i ? ", " : "") << centre.at<float>(0, i);
    // The class is the first label (-1) when -rho + alpha K is positive.
    out << " ]\n   decision_functions:\n      -\n         sv_count: 1\n         rho: " << std::setprecision(17)
        << -std::exp(-gamma * radius * radius) << "\n         alpha: [ -1. ]\n         index: [ 0 ]\n";
    out.close();
    std::string error;
    cv::Ptr<cv::ml::SVM> svm = HeadShoulder::loadHeadShoulderSvm(path, error);
    if (!svm)
        ADD_FAILURE() << error;
    return svm;
}
