#pragma once

#include "f2f/Classifier.h"

#include <cstdint>
#include <vector>

namespace HX_BQ {

// The weighted vote of weak classifiers: +1 when the sum of weight times
// vote is at least 0, and +1 when there is no classifier.
template <typename Sample>
class StrongClassifier : public Classifier<Sample>
{
public:
    StrongClassifier(std::vector<float>& weights, std::vector<Classifier<Sample>*>& classifiers)
        : m_weights(weights), m_nbClassifiers(classifiers.size()), m_classifiers(classifiers)
    {
    }

    int analyze(const Sample& x) const override
    {
        if (m_nbClassifiers == 0)
            return 1;
        float sum = 0.0f;
        for (std::uint64_t i = 0; i < m_nbClassifiers; ++i)
            sum += m_weights[i] * static_cast<float>(m_classifiers[i]->analyze(x));
        return sum >= 0.0f ? 1 : -1;
    }
    void insertFatherSon(const Sample&) override {}
    void removeAllFatherSon() override {}

private:
    std::vector<float>& m_weights;
    std::uint64_t m_nbClassifiers;
    std::vector<Classifier<Sample>*>& m_classifiers;
};

} // namespace HX_BQ
