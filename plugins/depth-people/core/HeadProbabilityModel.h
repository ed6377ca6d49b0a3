#pragma once

// The head classifier's probability model (dlib). Only the classifier's
// source and its tests include this header.

#include "HeadFeaturePos.h"

#include <dlib/matrix.h>
#include <dlib/svm.h>

#include <list>
#include <string>

namespace HeadFeatures {

using Sample = dlib::matrix<double, featureCount, 1>;
using ProbabilityModel =
    dlib::normalized_function<dlib::probabilistic_decision_function<dlib::radial_basis_kernel<Sample>>>;

// Reads dlib's binary form; false with `error` naming the file when it cannot
// be read or its vectors are not of 28 features.
bool loadPFunc(const std::string& path, ProbabilityModel& model, std::string& error);
void convertSample(const std::list<float>& features, Sample& x);
void getHeadProb(const CalibrationParameter& calibration, const DepthObj& obj, const TOMatrix<int>& depthMap,
                 const TOMatrix<int>& labelMap, const skeleton::Position& head, const ProbabilityModel& function,
                 const HeadFeaturePos& t, float& probability);

} // namespace HeadFeatures
