#pragma once

namespace HX_BQ {

// A two-class vote on a sample: +1 or -1.
//
// Owners hold the concrete classifiers; deleting through this interface is
// not allowed (the destructor is protected).
template <typename Sample>
class Classifier
{
public:
    virtual int analyze(const Sample& x) const = 0;
    virtual void insertFatherSon(const Sample& x) = 0;
    virtual void removeAllFatherSon() = 0;

protected:
    ~Classifier() = default;
};

} // namespace HX_BQ
