#pragma once

// A head classifier learnt from one example, for tests and benchmarks: its
// single basis vector is a head's 28 features, so the probability is highest
// where the features match. Written to files in a folder and read back with
// the classifier's own loader.

#include "HeadClassifier.h"
#include "HeadProbabilityModel.h"
#include "HeadTemplateFile.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

// 28 offsets in millimetres: 10 inner, 8 outer around the top of the head,
// 10 on the shoulders.
inline HeadFeaturePos exampleHeadTemplate()
{
    HeadFeaturePos t;
    for (int i = 0; i < 10; ++i)
        t.inner.emplace_back(-45 + 10 * i, (i % 2) * 30 - 15);
    for (int i = 0; i < 8; ++i)
        t.outer.emplace_back(-140 + 40 * i, -150);
    for (int i = 0; i < 10; ++i)
        t.shoulder.emplace_back(-180 + 40 * i, 250);
    return t;
}

// Probability 1 / (1 + exp(a k + b)) with k the radial kernel's value
// (1 at the example). `dir` ends with a separator. Null, with `error`, when
// the files cannot be written or read back.
inline std::shared_ptr<HeadClassifier> oneExampleClassifier(const std::string& dir, const std::list<float>& example,
                                                            double a, double b, std::string& error)
{
    HeadFeatures::ProbabilityModel m;
    HeadFeatures::Sample x, y;
    HeadFeatures::convertSample(example, x);
    y = x + 1; // a normaliser that only shifts and scales
    m.normalizer.train(std::vector<HeadFeatures::Sample>{x, y});
    m.function.alpha = a;
    m.function.beta = b;
    m.function.decision_funct.kernel_function = dlib::radial_basis_kernel<HeadFeatures::Sample>(0.5);
    m.function.decision_funct.b = 0;
    m.function.decision_funct.alpha.set_size(1);
    m.function.decision_funct.alpha(0) = 1;
    m.function.decision_funct.basis_vectors.set_size(1);
    m.function.decision_funct.basis_vectors(0) = m.normalizer(x);
    {
        std::ofstream out(dir + "one_example_model.dat", std::ios::binary);
        dlib::serialize(m, out);
    }
    writeHeadTemplate(dir + "one_example_template.txt", exampleHeadTemplate());
    std::ofstream(dir + "one_example_list.txt")
        << "largeViewName: one_example_model.dat\nlargeViewTemplateName: one_example_template.txt\n";
    auto classifier = std::make_shared<HeadClassifier>();
    if (!classifier->load("one_example_list.txt", dir.c_str(), error))
        return nullptr;
    return classifier;
}
