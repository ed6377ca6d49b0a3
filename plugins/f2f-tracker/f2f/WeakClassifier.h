#pragma once

#include "f2f/Classifier.h"

#include <map>
#include <utility>

namespace HX_BQ {

// The links (father id -> son id) on which one feature voted for a link.
class WeakClassifier : public Classifier<std::pair<unsigned int, unsigned int>>
{
public:
    using Sample = std::pair<unsigned int, unsigned int>;

    virtual ~WeakClassifier() = default;

    // +1 when the map links x's father to x's son, -1 otherwise.
    int analyze(const Sample& x) const override
    {
        const auto it = mapFatherSon.find(x.first);
        return it != mapFatherSon.end() && it->second == x.second ? 1 : -1;
    }
    // A father keeps its first son.
    void insertFatherSon(const Sample& x) override { mapFatherSon.insert(x); }
    void removeAllFatherSon() override { mapFatherSon.clear(); }

    std::map<unsigned int, unsigned int> mapFatherSon;
};

} // namespace HX_BQ
