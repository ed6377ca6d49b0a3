/*
 * Collects labelled father-son links, lets five single-feature classifiers vote on them and turns
 * the votes into feature weights by boosting. The two setTrainingData methods fill the samples,
 * the labels and the classifiers' memories; apply then reads all three, so they must run first,
 * with reset between independent trainings. One classifier index ties together learnedFeatures,
 * vtWeakClassifiers and vtFtScores, and classifierOf translates feature numbers into it. The
 * context methods pick the text block that is copied into the result record.
 */
#include "f2f/CLearning.h"

#include "f2f/Common.h"
#include "f2f/Constant.h"
#include "f2f/Parameters.h"
#include "f2f/ParametrableF2Ftracking.h"
#include "f2f/ParametrableF2FtrackingParameter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace f2f {

const std::array<int, CLearning::nbClassifiers> CLearning::learnedFeatures = {3, 5, 6, 9, 11};

// Feature 6 gives 2, its place in learnedFeatures; feature 4 gives -1.
int CLearning::classifierOf(std::size_t feature)
{
    for (int m = 0; m < nbClassifiers; ++m)
        if (static_cast<std::size_t>(learnedFeatures[m]) == feature)
            return m;
    return -1;
}

CLearning::CLearning() : vtFtScores(nbClassifiers)
{
    for (int m = 0; m < nbClassifiers; ++m)
        vtWeakClassifiers.push_back(new HX_BQ::WeakClassifier);
}

// The classifiers are emptied in place, so their number and order still match learnedFeatures. The
// context ranges, file names and results of the last apply are kept.
void CLearning::reset()
{
    vtSamples.clear();
    vtLabels.clear();
    for (auto& scores : vtFtScores)
        scores.clear();
    for (auto& classifier : vtWeakClassifiers)
        classifier.removeAllFatherSon();
}

// Samples and labels are parallel lists: apply takes its count from the labels and indexes the
// samples with it, so both must grow together. The values +1 and -1 matter too, as apply
// multiplies label and vote.
void CLearning::setDataAndLabel(const Sample& sample, int a, int b)
{
    vtSamples.push_back(sample);
    vtLabels.push_back(a == b ? 1 : -1);
}

void CLearning::insertIntoClassifier(std::size_t feature, const Sample& sample)
{
    const int m = classifierOf(feature);
    if (m >= 0)
        vtWeakClassifiers[m].insertFatherSon(sample);
}

void CLearning::setTrainingDataBasedScore(unsigned int a, unsigned int b, const type_link_son& link)
{
    const Sample sample(link.fatherId, link.sonId);
    setDataAndLabel(sample, static_cast<int>(a), static_cast<int>(b));
    const float threshold = static_cast<float>(vyr::ParametrableF2FtrackingParameter::f2fThrld);
    for (std::size_t k = 0; k < link.vtFtCompare.size(); ++k) {
        // The position k in vtFtCompare is the feature number. A score of 0.8 with reliability 0.5
        // gives 0.4, which votes under a threshold of 0.3.
        const float product = link.vtFtCompare[k].score * link.vtFtCompare[k].reliability;
        if (product >= threshold)
            insertIntoClassifier(k, sample);
    }
}

void CLearning::setTrainingDataBasedDiscrimination(int a, int b, const std::vector<type_link_son>& sons,
                                                   std::size_t s)
{
    const type_link_son& son = sons.at(s);
    const Sample sample(son.fatherId, son.sonId);
    setDataAndLabel(sample, a, b);
    // The classifierOf test comes first, so features without a classifier skip the comparison with
    // the brothers. A passing isDiscriminateFeature also records the product in vtFtScores, so
    // calling it twice for one link would record it twice.
    for (std::size_t k = 0; k < son.vtFtCompare.size(); ++k)
        if (classifierOf(k) >= 0 && isDiscriminateFeature(sons, s, k))
            insertIntoClassifier(k, sample);
}

namespace {

// A comparison the son does not have counts as 0, which lets sons with lists of different lengths
// be compared.
float product(const type_link_son& son, std::size_t k)
{
    return k < son.vtFtCompare.size() ? son.vtFtCompare[k].score * son.vtFtCompare[k].reliability : 0.0f;
}

} // namespace

bool CLearning::isMaxScore(const std::vector<type_link_son>& sons, std::size_t s, std::size_t k)
{
    const float own = product(sons.at(s), k);
    // Ties pass: with products 0.6, 0.6 and 0.4 the first two sons both qualify. An only son
    // qualifies whatever its product.
    for (std::size_t i = 0; i < sons.size(); ++i)
        if (i != s && product(sons[i], k) > own)
            return false;
    return true;
}

bool CLearning::isDiscriminateFeature(const std::vector<type_link_son>& sons, std::size_t s, std::size_t k)
{
    if (!isMaxScore(sons, s, k))
        return false;
    const float x = product(sons.at(s), k);
    // Without this floor an only son, or brothers that all score 0, would pass as discriminating.
    if (x < 0.3f)
        return false;
    const int m = classifierOf(k);
    if (m >= 0)
        vtFtScores[m].push_back(x);
    return true;
}

bool CLearning::setVtFramesBeginEnd(const std::string& fileName)
{
    std::ifstream in(fileName.c_str());
    // A file that cannot be opened leaves the ranges already held unchanged.
    if (!in.is_open()) {
        std::printf("\n ERROR: Unable to open file %s \n", fileName.c_str());
        std::fflush(stdout);
        return false;
    }
    vtFramesBeginEnd = readFramesFromContextCBFile(in);
    return true;
}

std::vector<std::pair<double, double>> CLearning::readFramesFromContextCBFile(std::ifstream&)
{
    return {};
}

int CLearning::getContextId(double frameId) const
{
    // Takes the contexts to be sorted by last frame, since the first match wins. With ranges
    // ending at 100 and 250, frame 100 gives 0, frame 101 gives 1 and frame 251 gives -1. First
    // frames are not checked, so a frame in a gap belongs to the context after it.
    for (std::size_t i = 0; i < vtFramesBeginEnd.size(); ++i)
        if (vtFramesBeginEnd[i].second >= frameId)
            return static_cast<int>(i);
    std::printf(" \n ERROR: FRAME ID > FRAME END OF LAST CONTEXT  \n ");
    std::fflush(stdout);
    return -1;
}

double CLearning::computeCurrentNbFramesLearning(double frameId) const
{
    const int id = getContextId(frameId);
    if (id < 0)
        return 0.0;
    // Both ends belong to the context: 101 to 250 makes 150 frames.
    return vtFramesBeginEnd[id].second - vtFramesBeginEnd[id].first + 1;
}

bool CLearning::isLastLearningFrame(double frameId) const
{
    // The empty check must come first, as back() on an empty vector is undefined.
    return !vtFramesBeginEnd.empty() && frameId == vtFramesBeginEnd.back().second;
}

bool CLearning::readContextFromCBFile(int id, const std::string& fileName, std::vector<std::string>& lines)
{
    std::ifstream in(fileName.c_str());
    if (!in.is_open()) {
        std::printf("\n ERROR: Unable to open file \n");
        std::fflush(stdout);
        return false;
    }
    static const std::string idLabel = "id: ";
    std::vector<std::string> collected;
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t at = line.find(idLabel);
        if (at == std::string::npos || Common::extractId(line, static_cast<unsigned int>(at + idLabel.size())) != id)
            continue;
        collected.push_back(line);
        // The line that ends the block is consumed but not kept, and the outer loop resumes after
        // it, so later blocks with the same id are appended too.
        while (std::getline(in, line) && line.find(Constant::stFrameBegin) == std::string::npos)
            collected.push_back(line);
    }
    // Assigned only here, so a failed open leaves the caller's lines alone. An id that is not
    // found gives an empty list and still true; writeResult then refuses it for having fewer than
    // three lines.
    lines = collected;
    return true;
}

bool CLearning::writeResult(const std::string& fileName, const std::vector<std::string>& lines,
                            const std::vector<double>& weights, double score)
{
    // strtod also gives 0 for text that does not start with a number, so such a third line blocks
    // the record as well.
    if (lines.size() < 3 || std::strtod(lines[2].c_str(), nullptr) == 0.0)
        return false;
    std::ofstream out(fileName.c_str(), std::ios::app);
    if (!out.is_open()) {
        std::printf("\n ERROR: Unable to open file %s \n", fileName.c_str());
        std::fflush(stdout);
        return false;
    }
    out << "===========================" << '\n';
    for (const std::string& line : lines)
        out << line << '\n';
    out << "F2FParameters:" << '\n';
    for (double w : weights)
        out << Common::floatRound(w, 2) << ' ';
    out << '\n' << "LTTParameters:" << '\n' << "0.5" << '\n' << "groundtruth_quality_score:" << '\n';
    out << Common::floatRound(score, 2) << '\n' << '\n' << '\n';
    return static_cast<bool>(out);
}

void CLearning::setFileNames(const std::string& weights, const std::string& context, const std::string& result)
{
    m_weightFile = weights;
    m_contextFile = context;
    m_resultFile = result;
}

void CLearning::apply()
{
    const std::size_t N = vtLabels.size();
    const std::size_t M = vtWeakClassifiers.size();
    // Returning here avoids dividing by N below and keeps the results of the previous run; no file
    // is written.
    if (N == 0) {
        std::printf(" No labelled sample: nothing to learn \n");
        std::fflush(stdout);
        return;
    }

    // 1. Every classifier's vote on every sample.
    std::vector<std::vector<int>> H(M, std::vector<int>(N));
    for (std::size_t m = 0; m < M; ++m) {
        std::printf("\t classifier = %d \n", static_cast<int>(m));
        // The votes do not change while boosting, so they are taken once rather than in each of up
        // to 10000 rounds.
        for (std::size_t n = 0; n < N; ++n)
            H[m][n] = vtWeakClassifiers[m].analyze(vtSamples[n]);
    }

    // 2. Uniform sample weights.
    std::vector<float> D(N, 1.0f / static_cast<float>(N));
    std::vector<float> alpha(M, 0.0f);
    std::vector<float> weightSum(M, 0.0f);

    // 3. Boosting.
    m_iterations = maxIterations;
    std::vector<float> error(M, 0.0f);
    for (unsigned int t = 0; t < maxIterations; ++t) {
        std::printf(" Iteration %d \n", static_cast<int>(t));
        for (std::size_t m = 0; m < M; ++m) {
            error[m] = 0.0f;
            for (std::size_t n = 0; n < N; ++n)
                if (H[m][n] != vtLabels[n])
                    error[m] += D[n];
            std::printf(" error = %f \n", error[m]);
        }
        std::size_t best = 0;
        float bestError = static_cast<float>(N);
        // The strict comparison gives ties to the lowest classifier index.
        for (std::size_t m = 0; m < M; ++m)
            if (error[m] < bestError) {
                bestError = error[m];
                best = m;
            }
        std::printf(" best classifier = %d error = %f\n", static_cast<int>(best), bestError);
        // At an error of 0.5 alpha would be 0, and beyond it negative, so boosting stops before
        // adding it. The stopping round is included in m_iterations.
        if (bestError >= 0.5f) {
            m_iterations = t + 1;
            break;
        }
        if (bestError == 0.0f) {
            // The formula below would divide by zero. The weight is set rather than added, so the
            // rounds that follow, which pick the same classifier again, leave it at 10.
            alpha[best] = 10.0f;
            weightSum[best] = 10.0f;
        } else {
            alpha[best] = static_cast<float>(0.5 * std::log((1.0f - bestError) / bestError));
            weightSum[best] += alpha[best];
        }
        std::printf(" alpha = %f\n ", alpha[best]);
        float total = 0.0f;
        for (std::size_t n = 0; n < N; ++n) {
            // Wrongly judged samples gain weight and rightly judged ones lose it. With four
            // samples at 0.25 and one wrong, the error is 0.25 and alpha 0.549; after the division
            // by total the wrong sample holds 1/2 and the others 1/6 each, so this classifier's
            // next error is 0.5 and another one can win.
            D[n] = D[n] * std::exp(-alpha[best] * static_cast<float>(vtLabels[n] * H[best][n]));
            total += D[n];
        }
        for (float& d : D)
            d /= total;
    }

    // 4. Normalised weights; none learned when every classifier was no
    // better than chance from the start.
    std::printf(" Before normalization: Pure learnt weights \n");
    float sum = 0.0f;
    for (float w : weightSum) {
        std::printf(" %.2f ", w);
        sum += w;
    }
    std::printf("\n");
    // When boosting stopped in its first round the sum is 0, and the weights stay 0 instead of
    // becoming 0 / 0.
    if (sum > 0.0f)
        for (float& w : weightSum)
            w /= sum;

    // 5. The weights of all twelve features.
    std::printf(" Learnt weights of ALL features (from 0 to 10) \n");
    m_learntWeights.assign(Constant::nbFeatures, 0.0);
    for (int k = 0; k < Constant::nbFeatures; ++k) {
        const int m = classifierOf(static_cast<std::size_t>(k));
        if (m >= 0 && static_cast<std::size_t>(m) < M) {
            m_learntWeights[k] = weightSum[m];
            std::printf("%.2f ", weightSum[m]);
        } else {
            std::printf("0 ");
        }
    }
    std::printf("\n");

    // 6. Training accuracy of the weighted vote.
    unsigned int truePositives = 0;
    for (std::size_t n = 0; n < N; ++n) {
        float vote = 0.0f;
        for (std::size_t m = 0; m < M; ++m)
            vote += weightSum[m] * static_cast<float>(H[m][n]);
        // A vote of 0 counts as +1, so without learned weights the accuracy is the share of
        // samples labelled +1. The counter takes in right answers of both labels.
        if ((vote >= 0.0f ? 1 : -1) == vtLabels[n])
            ++truePositives;
    }
    m_accuracy = static_cast<float>(truePositives) / static_cast<float>(N);
    std::printf(" TP = %d / %d = %f \n", static_cast<int>(truePositives), static_cast<int>(N), m_accuracy);
    std::fflush(stdout);

    // 7. and 8. The weights file and the result record of the context.
    if (!Common::writeFeatureWeights(m_weightFile, weightSum, static_cast<unsigned int>(N), truePositives,
                                     maxIterations, m_iterations)) {
        // A failed weights file is only reported; the result record is still attempted.
        std::printf("\n ERROR: Unable to open file %s \n", m_weightFile.c_str());
        std::fflush(stdout);
    }
    // The index of the context among the frame ranges doubles as the id looked up in the context
    // file; with no matching range no record is written.
    const int context = getContextId(vyr::ParametrableF2Ftracking::frameIdAdaBoost);
    std::vector<std::string> lines;
    if (context >= 0 && readContextFromCBFile(context, m_contextFile, lines))
        writeResult(m_resultFile, lines, m_learntWeights, m_accuracy);
}

} // namespace f2f
