#include "HeadClassifier.h"

#include "DistanceHeadFeatureExtractor.h"
#include "HeadProbabilityModel.h"
#include "LabelReader.h"

#include <fstream>
#include <iostream>

using namespace HeadFeatures;

struct HeadClassifierPrivate
{
    ProbabilityModel sideViewFunction;
    ProbabilityModel largeViewFunction;
    HeadFeaturePos sideViewTemplate;
    HeadFeaturePos largeViewTemplate;

    HeadClassifierPrivate()
    {
        for (ProbabilityModel* m : {&sideViewFunction, &largeViewFunction}) {
            m->function.alpha = 0;
            m->function.beta = 0;
            m->function.decision_funct.kernel_function = dlib::radial_basis_kernel<Sample>(0.1);
        }
    }
};

HeadClassifier::HeadClassifier() : d(std::make_shared<HeadClassifierPrivate>()) {}

bool HeadClassifier::load(const char* fileName, const char* directory, std::string& error)
{
    const std::string prefix = directory && *directory ? std::string(directory) + "/" : std::string();
    LabelReader in(prefix + fileName);
    std::string modelName, templateName;
    if (!in.ok() || !in.label("largeViewName:") || !in.word(modelName) || !in.label("largeViewTemplateName:") ||
        !in.word(templateName)) {
        error = in.error().empty() ? "Unable to read the head classifier list " + prefix + fileName : in.error();
        return false;
    }
    ProbabilityModel model;
    HeadFeaturePos t;
    if (!loadPFunc(prefix + modelName, model, error) || !loadHeadFeaturePos(prefix + templateName, t, error))
        return false;
    d->largeViewFunction = model;
    d->largeViewTemplate = t;
    return true;
}

void HeadClassifier::computeHeadProbability(const CalibrationParameter& calibration, const DepthObj& obj,
                                            const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                                            const skeleton::Position& head, float& probability,
                                            HeadType& type) const
{
    getHeadProb(calibration, obj, depthMap, labelMap, head, d->largeViewFunction, d->largeViewTemplate,
                probability);
    type = LargeView;
}

bool HeadClassifier::setSideViewTemplate(const HeadFeaturePos& t)
{
    if (t.size() != std::size_t(featureCount))
        return false;
    d->sideViewTemplate = t;
    return true;
}

bool HeadClassifier::setLargeViewTemplate(const HeadFeaturePos& t)
{
    if (t.size() != std::size_t(featureCount))
        return false;
    d->largeViewTemplate = t;
    return true;
}

namespace HeadFeatures {

bool loadPFunc(const std::string& path, ProbabilityModel& model, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Unable to open the head probability model " + path;
        return false;
    }
    ProbabilityModel read;
    try {
        dlib::deserialize(read, in);
    } catch (const dlib::serialization_error& e) {
        error = "The head probability model " + path + " is not a model of " + std::to_string(featureCount) +
                " features: " + e.what();
        return false;
    }
    model = read;
    std::cout << "\nnumber of relevance vectors in our learned_pfunct is "
              << model.function.decision_funct.basis_vectors.size() << "\n";
    return true;
}

void convertSample(const std::list<float>& features, Sample& x)
{
    x = 0;
    long i = 0;
    for (float v : features) {
        if (i == featureCount)
            break;
        x(i++) = v;
    }
}

void getHeadProb(const CalibrationParameter& calibration, const DepthObj& obj, const TOMatrix<int>& depthMap,
                 const TOMatrix<int>& labelMap, const skeleton::Position& head, const ProbabilityModel& function,
                 const HeadFeaturePos& t, float& probability)
{
    std::list<float> features;
    DistanceHeadFeatureExtractor().extractHeadFeatures(calibration, t, obj, depthMap, labelMap, head, features);
    Sample x;
    convertSample(features, x);
    probability = float(function(x));
}

} // namespace HeadFeatures
