/*
 * Loads a trained probability model with its head template and computes from them how likely an
 * image position is a head centre. A list file names both parts; the model file is walked for
 * plausible sizes before dlib reads it, and both parts are stored together once they have loaded.
 * For a query, the template is measured around the head position, the values are copied into a
 * fixed-length sample and the model turns that into a probability. Loading has to come before the
 * first query.
 */
#include "HeadClassifier.h"

#include "DistanceHeadFeatureExtractor.h"
#include "HeadProbabilityModel.h"
#include "LabelReader.h"

#include <fstream>
#include <iostream>
#include <limits>

using namespace HeadFeatures;

struct HeadClassifierPrivate
{
    ProbabilityModel sideViewFunction;
    ProbabilityModel largeViewFunction;
    HeadFeaturePos sideViewTemplate;
    HeadFeaturePos largeViewTemplate;

    HeadClassifierPrivate()
    {
        // With alpha and beta at 0 the sigmoid 1 / (1 + exp(alpha * d + beta)) is 0.5 for every
        // finite decision value d. Loading replaces the whole large-view model, including this
        // kernel width.
        for (ProbabilityModel* m : {&sideViewFunction, &largeViewFunction}) {
            m->function.alpha = 0;
            m->function.beta = 0;
            m->function.decision_funct.kernel_function = dlib::radial_basis_kernel<Sample>(0.1);
        }
    }
};

// Copies of the classifier point to this same object, so a load or a template change through one
// copy takes effect in the others too.
HeadClassifier::HeadClassifier() : d(std::make_shared<HeadClassifierPrivate>()) {}

bool HeadClassifier::load(const char* fileName, const char* directory, std::string& error)
{
    // A null or empty directory adds no prefix. With "data", a list "heads.txt" is opened as
    // "data/heads.txt", and the names found inside it get the same prefix.
    const std::string prefix = directory && *directory ? std::string(directory) + "/" : std::string();
    LabelReader in(prefix + fileName);
    std::string modelName, templateName;
    if (!in.ok() || !in.label("largeViewName:") || !in.word(modelName) || !in.label("largeViewTemplateName:") ||
        !in.word(templateName)) {
        error = in.error().empty() ? "Unable to read the head classifier list " + prefix + fileName : in.error();
        return false;
    }
    // Model and template are read into locals first: if the template fails after the model was
    // read, the old pair stays in use rather than a new model with an old template.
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

// The extractor gives one feature per template position, so this check keeps the number of
// features equal to the number the model takes.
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

namespace {

// dlib's reader allocates every matrix at the size the file announces before
// it reads the values, so a cut or damaged file could make it ask for any
// amount of memory. The model's matrices are first walked with dlib's
// readers of single values, each announced count checked against what is
// left of the file (a value takes at least one byte): nothing is allocated
// for a count the file cannot hold.
class ModelWalk
{
public:
    ModelWalk(std::istream& in, std::streamoff length) : m_in(in), m_length(length) {}

    // The model as HeadFeatures::ProbabilityModel is written: the
    // normaliser's means, deviations and (unused, empty) projection, the
    // probability's alpha and beta, then the decision function's weights,
    // offset, kernel width and basis vectors.
    bool model()
    {
        // Every call consumes its part of the stream, so this order has to match the order in
        // which dlib writes the model. A basis vector counts as featureCount + 2 values because
        // its row and column counts precede its elements: 28 + 2 = 30.
        return matrix(featureCount, 1, 1) && matrix(featureCount, 1, 1) && matrix(0, 0, 1) && values(2) &&
               matrix(0, 1, 1) && values(2) && matrix(0, 1, featureCount + 2);
    }
    const std::string& fault() const { return m_fault; }

private:
    // One matrix of `rows` x `columns` (0: any) whose elements hold
    // `perElement` values each (a basis vector: its size and 28 values).
    bool matrix(long rows, long columns, long long perElement)
    {
        long r = 0, c = 0;
        dlib::deserialize(r, m_in);
        dlib::deserialize(c, m_in);
        // The smallest long has no positive counterpart, so negating it below would overflow.
        if (r == std::numeric_limits<long>::min() || c == std::numeric_limits<long>::min())
            return fail("announces a matrix of impossible size");
        if (r < 0 || c < 0) { // the current form stores both negated
            r = -r;
            c = -c;
        }
        if ((rows != 0 && r != rows) || (columns != 0 && c != columns))
            return fail("holds a matrix of " + std::to_string(r) + " x " + std::to_string(c) + " values where " +
                        std::to_string(rows) + " x " + std::to_string(columns) + " were expected");
        long long elements = 0, least = 0;
        // Unchecked, 4294967296 x 4294967296 elements could wrap to 0 in 64 bits and pass the size
        // test below.
        if (__builtin_mul_overflow((long long)r, (long long)c, &elements) ||
            __builtin_mul_overflow(elements, perElement, &least))
            return fail("announces more values than any file holds");
        // The position is taken after the two counts were read, so what is left covers the
        // elements and whatever follows them. 100 basis vectors need at least 100 * 30 = 3000
        // bytes here.
        const long long left = m_length - (long long)m_in.tellg();
        if (least > left)
            return fail("announces " + std::to_string(elements) + " values, more than the " + std::to_string(left) +
                        " bytes left of the file hold");
        if (perElement == 1)
            return values(elements);
        // Reading through dlib's matrix reader also consumes the size in front of each vector,
        // which leaves the stream at the start of the next one.
        for (long long i = 0; i < elements; ++i) {
            Sample element;
            dlib::deserialize(element, m_in);
        }
        return true;
    }
    bool values(long long count)
    {
        // The stored values vary in length, so they are read and dropped to get past them; a seek
        // could not know the distance. If the file ends early, dlib throws and loadPFunc reports
        // it.
        for (long long i = 0; i < count; ++i) {
            double value = 0;
            dlib::deserialize(value, m_in);
        }
        return true;
    }
    bool fail(const std::string& fault)
    {
        m_fault = fault;
        return false;
    }

    std::istream& m_in;
    std::streamoff m_length;
    std::string m_fault;
};

} // namespace

namespace HeadFeatures {

// Reads the file twice: ModelWalk checks the announced sizes, then dlib builds the model. Faults
// found by the walk and exceptions from dlib both end as a message in `error`.
bool loadPFunc(const std::string& path, ProbabilityModel& model, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Unable to open the head probability model " + path;
        return false;
    }
    const std::string refused =
        "The head probability model " + path + " is not a model of " + std::to_string(featureCount) + " features: ";
    ProbabilityModel read;
    try {
        in.seekg(0, std::ios::end);
        const std::streamoff length = in.tellg();
        in.seekg(0, std::ios::beg);
        ModelWalk walk(in, length);
        if (!walk.model()) {
            error = refused + "it " + walk.fault();
            return false;
        }
        // The second pass starts from the beginning; clear() comes first because seekg does not
        // move a stream whose fail bit is set.
        in.clear();
        in.seekg(0, std::ios::beg);
        dlib::deserialize(read, in);
    } catch (const std::exception& e) {
        error = refused + e.what();
        return false;
    } catch (...) {
        error = refused + "it cannot be read";
        return false;
    }
    // dlib may throw with `read` half filled, so the caller's model is assigned after the complete
    // read.
    model = read;
    std::cout << "\nnumber of relevance vectors in our learned_pfunct is "
              << model.function.decision_funct.basis_vectors.size() << "\n";
    return true;
}

// Zeroing first gives missing features the value 0, and the break drops surplus ones. With 28
// slots, 20 features leave 8 zeros, and of 30 features the last two are ignored.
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

// The model ties its normalisation and basis vectors to fixed slots of the sample, so the order in
// which the extractor appends features must be the one used in training.
void getHeadProb(const CalibrationParameter& calibration, const DepthObj& obj, const TOMatrix<int>& depthMap,
                 const TOMatrix<int>& labelMap, const skeleton::Position& head, const ProbabilityModel& function,
                 const HeadFeaturePos& t, float& probability)
{
    std::list<float> features;
    DistanceHeadFeatureExtractor().extractHeadFeatures(calibration, t, obj, depthMap, labelMap, head, features);
    Sample x;
    convertSample(features, x);
    // The call normalises the sample with the stored means and deviations, evaluates the kernel
    // sum and maps it through the sigmoid to a value from 0 to 1.
    probability = float(function(x));
}

} // namespace HeadFeatures
