#pragma once

#include "f2f/WeakClassifier.h"
#include "type_link_son.h"

#include <boost/ptr_container/ptr_vector.hpp>

#include <array>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace f2f {

// Offline learning of feature weights by discrete AdaBoost.
//
// Labelled father-son links are collected (+1 when the two identities given
// with the link agree, -1 otherwise). Five weak classifiers, one for each of
// the features 3, 5, 6, 9 and 11, remember the links on which their feature
// voted for a link; apply() weights them by boosting and reports the
// normalised weights as the weights of those five features.
//
// Comparisons of the other features have no classifier and are not used.
// Failures (a file that cannot be opened, a frame beyond the last context)
// are reported on standard output and to the caller; the process goes on.
class CLearning
{
public:
    using Sample = std::pair<unsigned int, unsigned int>;

    static constexpr int nbClassifiers = 5;
    static constexpr unsigned int maxIterations = 10000;
    // The feature number of each classifier, in classifier order.
    static const std::array<int, nbClassifiers> learnedFeatures;
    // The classifier (and score list) of a feature number; -1 for none.
    static int classifierOf(std::size_t feature);

    CLearning();

    // Empties the samples, labels and score lists and every classifier.
    void reset();
    void initVtLabelFS() {}

    // Appends the sample with the label +1 when a equals b, else -1.
    void setDataAndLabel(const Sample& sample, int a, int b);
    // The link as a sample; every learned feature whose score times
    // reliability reaches vyr::ParametrableF2FtrackingParameter::f2fThrld
    // votes for it.
    void setTrainingDataBasedScore(unsigned int a, unsigned int b, const type_link_son& link);
    // Son s of one father as a sample; every learned feature that tells
    // this son best from its brothers votes for it.
    void setTrainingDataBasedDiscrimination(int a, int b, const std::vector<type_link_son>& sons, std::size_t s);
    // No other son has a strictly greater score times reliability for
    // feature k.
    static bool isMaxScore(const std::vector<type_link_son>& sons, std::size_t s, std::size_t k);
    // isMaxScore and a product of at least 0.3, which is then kept in the
    // feature's score list.
    bool isDiscriminateFeature(const std::vector<type_link_son>& sons, std::size_t s, std::size_t k);

    // The contexts' first and last frames; false when the file cannot be
    // opened.
    bool setVtFramesBeginEnd(const std::string& fileName);
    // Reads nothing: the context file carries no frame ranges.
    static std::vector<std::pair<double, double>> readFramesFromContextCBFile(std::ifstream& in);
    // The first context whose last frame is at least frameId; -1 (reported)
    // when there is none.
    int getContextId(double frameId) const;
    // Frames of that context; 0 when there is none.
    double computeCurrentNbFramesLearning(double frameId) const;
    bool isLastLearningFrame(double frameId) const;

    // Every block "id: <id>" ... (up to a line holding "FrameBegin:") of the
    // context file, in file order, into `lines`; false when the file cannot
    // be opened.
    static bool readContextFromCBFile(int id, const std::string& fileName, std::vector<std::string>& lines);
    // Appends a result record unless the third line gives 0 as a number (or
    // there are fewer than three lines). True when a record was written.
    static bool writeResult(const std::string& fileName, const std::vector<std::string>& lines,
                            const std::vector<double>& weights, double score);

    // The boosting over the collected samples; writes the weights file and,
    // for the context of the learning frame counter, the result record.
    // Without samples nothing is learned.
    void apply();

    // Files of apply(): weights, context and result.
    void setFileNames(const std::string& weights, const std::string& context, const std::string& result);

    // Results of the last apply(): the twelve feature weights, the training
    // accuracy and the number of boosting iterations run.
    const std::vector<double>& learntWeights() const { return m_learntWeights; }
    float accuracy() const { return m_accuracy; }
    unsigned int iterationsRun() const { return m_iterations; }

    std::vector<Sample> vtSamples;
    std::vector<int> vtLabels;
    boost::ptr_vector<HX_BQ::WeakClassifier> vtWeakClassifiers;
    std::vector<std::vector<double>> vtFtScores;
    std::vector<std::pair<double, double>> vtFramesBeginEnd;

private:
    void insertIntoClassifier(std::size_t feature, const Sample& sample);

    std::string m_weightFile = "data/adaboost/FeatureWeight.txt";
    std::string m_contextFile = " ";
    std::string m_resultFile = " ";
    std::vector<double> m_learntWeights;
    float m_accuracy = 0.0f;
    unsigned int m_iterations = 0;
};

} // namespace f2f
