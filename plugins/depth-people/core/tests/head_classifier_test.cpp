/*
 * Checks how a head candidate is scored: template positions are scaled and turned around the head,
 * features are read at them from the depth and label maps, and a dlib model turns the features
 * into a probability. Frame supplies a small drawn scene, and oneBasisModel with saveModel a model
 * file whose answer can be worked out by hand. The loading tests write list, model and template
 * files into the build directory, load them from there and remove them when done, so a file has to
 * be complete before the load that names it.
 */
#include "FixtureModels.h"
#include "HeadClassifier.h"
#include "HeadProbabilityModel.h"
#include "HeadTemplateFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

using namespace HeadFeatures;

namespace {

// The same directory is handed to load(), so the list files can name models and templates without
// a path.
std::string tempPath(const std::string& name)
{
    return std::string(VYR_BUILD_DIR) + "/" + name;
}

// A 40 x 40 frame: object 101 fills columns 10 ... 29, rows 5 ... 39 at
// 2000 mm; another surface (label 102) at 1500 mm in column 35.
struct Frame
{
    CalibrationParameter calibration;
    TOMatrix<int> depth, labels;
    DepthObj obj;
    skeleton::Position head;

    Frame()
    {
        calibration.fx = calibration.fy = 500;
        calibration.cx = calibration.cy = 20;
        depth.init(40, 40, 0);
        labels.init(40, 40, 2);
        for (int y = 5; y < 40; ++y)
            for (int x = 10; x < 30; ++x) {
                depth.set(x, y, 2000);
                labels.set(x, y, 101);
            }
        for (int y = 0; y < 40; ++y) {
            depth.set(35, y, 1500);
            labels.set(35, y, 102);
        }
        obj.curObjId = 101;
        obj.meanX = 20;
        obj.meanY = 30;
        obj.pos3D = Geometry::Pos3D(0, 0, 2000);
        head.col = 20;
        head.line = 10;
        head.pos3d = Geometry::Pos3D(0, -40, 2000);
    }
};

// One basis vector, normaliser trained on two samples.
template <typename S>
dlib::normalized_function<dlib::probabilistic_decision_function<dlib::radial_basis_kernel<S>>> oneBasisModel(long n)
{
    dlib::normalized_function<dlib::probabilistic_decision_function<dlib::radial_basis_kernel<S>>> m;
    S a, b, sv;
    a.set_size(n);
    b.set_size(n);
    sv.set_size(n);
    for (long i = 0; i < n; ++i) {
        // a and b would agree only at i = 6.67, so no component has zero spread and the
        // normaliser's scale stays usable for all of them.
        a(i) = 0.1 * double(i);
        b(i) = -0.05 * double(i) + 1;
        sv(i) = 0.02 * double(i % 5);
    }
    m.normalizer.train(std::vector<S>{a, b});
    m.function.alpha = -2;
    m.function.beta = 0.3;
    m.function.decision_funct.kernel_function = dlib::radial_basis_kernel<S>(0.05);
    m.function.decision_funct.b = 0.2;
    // Weights and basis vectors are paired by index, so both must have the same length, here one.
    m.function.decision_funct.alpha.set_size(1);
    m.function.decision_funct.alpha(0) = 1.5;
    m.function.decision_funct.basis_vectors.set_size(1);
    m.function.decision_funct.basis_vectors(0) = sv;
    return m;
}

template <typename M>
void saveModel(const std::string& path, const M& m)
{
    std::ofstream out(path, std::ios::binary);
    dlib::serialize(m, out);
}

} // namespace

TEST(HeadClassifier, TemplatePlacement)
{
    CalibrationParameter calibration;
    calibration.fy = 570;
    float scale = 0;
    computeScale(calibration, 3000, scale);
    // 570 / 3000 gives 0.19 pixels per millimetre at this depth; the offset (40, 100) used below
    // becomes (7.6, 19).
    EXPECT_FLOAT_EQ(scale, 0.19f);

    struct Case
    {
        Pos centre, head, offset, placed;
    } cases[] = {
        // Body straight below: template axes are image axes.
        {{50, 90}, {50, 10}, {40, 100}, {50 + 7, 10 + 19}},
        // Body to the right: template +y points right, +x points up.
        {{90, 10}, {10, 10}, {40, 100}, {10 + 19, 2}}, // 10 - 7.6 truncated
        // Head on the centre: upright rather than a division by zero.
        {{10, 10}, {10, 10}, {40, 100}, {10 + 7, 10 + 19}},
    };
    for (const Case& c : cases) {
        HeadFeaturePos t, placed;
        t.inner.push_back(c.offset);
        rotateHeadFeaturePos(calibration, t, c.centre, c.head, 3000, placed);
        ASSERT_EQ(placed.inner.size(), 1u);
        EXPECT_EQ(placed.inner.front(), c.placed) << c.centre.x << "," << c.centre.y;
    }
}

TEST(HeadClassifier, DistanceAndOuterFeatures)
{
    Frame f;
    float v = 9;
    // On the object: (25 - 20) * 2000 / 500 = 20, (12 - 20) * 2000 / 500 =
    // -32; distance to (0, -40, 2000) is sqrt(400 + 64) / 250.
    extractDistanceShoulder(f.calibration, Pos(25, 12), f.obj, f.depth, f.labels, f.head, v);
    EXPECT_FLOAT_EQ(v, std::sqrt(464.0f) / 250);
    // Background pixel left of the object: the right neighbour's depth with
    // its own column: (9 - 20) * 4 = -44, (10 - 20) * 4 = -40.
    extractDistanceShoulder(f.calibration, Pos(9, 10), f.obj, f.depth, f.labels, f.head, v);
    EXPECT_FLOAT_EQ(v, 44.0f / 250);
    // No object around: -1 on another surface with depth, 0 without depth.
    extractDistanceShoulder(f.calibration, Pos(35, 10), f.obj, f.depth, f.labels, f.head, v);
    EXPECT_EQ(v, -1);
    extractDistanceShoulder(f.calibration, Pos(2, 2), f.obj, f.depth, f.labels, f.head, v);
    EXPECT_EQ(v, 0);
    // Outer: a sample without depth whose path toward the head meets the
    // other surface at one tenth: (20 + 9 * 37) / 10 = 35.
    extractOuterTest(f.calibration, Pos(37, 10), f.obj, f.depth, f.labels, f.head, v);
    EXPECT_EQ(v, -1);
    // From column 38 one tenth of the way is (20 + 9 * 38) / 10 = 36 and two tenths would be 34;
    // neither has depth, as the other surface fills column 35 alone, and the result is 0.
    extractOuterTest(f.calibration, Pos(38, 10), f.obj, f.depth, f.labels, f.head, v);
    EXPECT_EQ(v, 0);
    extractOuterTest(f.calibration, Pos(25, 12), f.obj, f.depth, f.labels, f.head, v);
    EXPECT_FLOAT_EQ(v, std::sqrt(464.0f) / 250);

    // Positions off the map give 0 without touching it.
    std::list<float> values;
    // -1 lies before the map and 40 is the first column or row past it. Such positions keep their
    // place in the result with a 0, so the features after them do not move up to another index.
    extractFeatures(f.calibration, {Pos(-1, 10), Pos(40, 0), Pos(0, 40), Pos(25, 12)}, extractDistanceShoulder,
                    f.obj, f.depth, f.labels, f.head, values);
    EXPECT_EQ(values, (std::list<float>{0, 0, 0, std::sqrt(464.0f) / 250}));
}

TEST(HeadClassifier, ProbabilityFollowsTheModelsFormula)
{
    const std::string list = tempPath("head_classifier_list.txt");
    const std::string model = tempPath("head_classifier_model.dat");
    const std::string tmpl = tempPath("head_classifier_template.txt");
    std::ofstream(list) << "largeViewName: head_classifier_model.dat\nlargeViewTemplateName: "
                           "head_classifier_template.txt\n";
    saveModel(model, oneBasisModel<Sample>(featureCount));
    writeHeadTemplate(tmpl, fixtureTemplate());

    HeadClassifier classifier;
    std::string error;
    ASSERT_TRUE(classifier.load("head_classifier_list.txt", VYR_BUILD_DIR, error)) << error;

    Frame f;
    float probability = -1;
    // Preset to the other view, so the check below shows that the call sets it.
    HeadClassifier::HeadType type = HeadClassifier::SideView;
    classifier.computeHeadProbability(f.calibration, f.obj, f.depth, f.labels, f.head, probability, type);
    EXPECT_EQ(type, HeadClassifier::LargeView);

    // The same by hand: normalise, one radial basis, sigmoid.
    ProbabilityModel m;
    std::string e;
    ASSERT_TRUE(loadPFunc(model, m, e));
    std::list<float> features;
    // The template comes from memory here, whereas the classifier read it from its file, so a
    // position changed in writing or reading could show as a different probability.
    extractDistanceHeadFeatures(f.calibration, fixtureTemplate(), f.obj, f.depth, f.labels, f.head, features);
    // The loop below indexes the normaliser by feature, so the count has to be right before it
    // starts.
    ASSERT_EQ(features.size(), 28u);
    // With all features 0 the comparison would say little about the extraction, so at least six
    // must be positive.
    EXPECT_GT(std::count_if(features.begin(), features.end(), [](float x) { return x > 0; }), 5);
    double dist2 = 0;
    long i = 0;
    for (float x : features) {
        // dlib's std_devs() holds reciprocals of the standard deviations, so normalising
        // multiplies by them.
        const double normalised = (x - m.normalizer.means()(i)) * m.normalizer.std_devs()(i);
        const double d = normalised - 0.02 * double(i % 5);
        dist2 += d * d;
        ++i;
    }
    const double decision = 1.5 * std::exp(-0.05 * dist2) - 0.2;
    // alpha is -2 and beta 0.3. A sample on the basis vector has the decision 1.5 - 0.2 = 1.3 and
    // gives 1 / (1 + exp(-2.3)) = 0.909; one far away has -0.2 and gives 1 / (1 + exp(0.7)) =
    // 0.332, so the result falls between these two.
    const double expected = 1 / (1 + std::exp(-2 * decision + 0.3));
    EXPECT_NEAR(probability, expected, 1e-6);
    EXPECT_GT(expected, 0.01);
    EXPECT_LT(expected, 0.99);

    // An empty classifier answers 0.5 (A = B = 0).
    HeadClassifier empty;
    empty.setLargeViewTemplate(fixtureTemplate());
    empty.computeHeadProbability(f.calibration, f.obj, f.depth, f.labels, f.head, probability, type);
    EXPECT_FLOAT_EQ(probability, 0.5f);
    for (const std::string& p : {list, model, tmpl})
        std::remove(p.c_str());
}

TEST(HeadClassifier, FaultyFilesFailLoadingWithTheirName)
{
    const std::string dir = VYR_BUILD_DIR;
    const std::string list = "head_classifier_bad_list.txt";
    std::ofstream(tempPath(list)) << "largeViewName: hc_model.dat largeViewTemplateName: hc_template.txt\n";
    saveModel(tempPath("hc_good.dat"), oneBasisModel<Sample>(featureCount));
    // A well-formed model of 3 values per sample: the stream is intact, so what is at fault is the
    // number of features.
    saveModel(tempPath("hc_small.dat"),
              oneBasisModel<dlib::matrix<double, 0, 1>>(3));
    std::ofstream(tempPath("hc_junk.dat")) << "junk";
    HeadFeaturePos shortTemplate = fixtureTemplate();
    shortTemplate.outer.pop_back();
    writeHeadTemplate(tempPath("hc_short.txt"), shortTemplate);
    writeHeadTemplate(tempPath("hc_good.txt"), fixtureTemplate());

    struct Case
    {
        const char* model;
        const char* tmpl;
        // Each row pairs one faulty file with a good one, and the message has to name the faulty
        // one.
        const char* named;
    } cases[] = {
        {"hc_missing.dat", "hc_good.txt", "hc_missing.dat"},
        {"hc_junk.dat", "hc_good.txt", "hc_junk.dat"},
        {"hc_small.dat", "hc_good.txt", "hc_small.dat"},
        {"hc_good.dat", "hc_short.txt", "hc_short.txt"},
        {"hc_good.dat", "hc_missing.txt", "hc_missing.txt"},
    };
    for (const Case& c : cases) {
        std::ofstream(tempPath(list)) << "largeViewName: " << c.model << "\nlargeViewTemplateName: " << c.tmpl;
        HeadClassifier classifier;
        std::string error;
        EXPECT_FALSE(classifier.load(list.c_str(), dir.c_str(), error)) << c.model << " " << c.tmpl;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
    // Both named files are good here; the label largeViewModel is wrong, so the message has to
    // name the list itself.
    std::ofstream(tempPath(list)) << "largeViewModel: hc_good.dat\nlargeViewTemplateName: hc_good.txt";
    HeadClassifier classifier;
    std::string error;
    EXPECT_FALSE(classifier.load(list.c_str(), dir.c_str(), error));
    EXPECT_NE(error.find(list), std::string::npos) << error;
    std::ofstream(tempPath(list)) << "largeViewName: hc_good.dat\nlargeViewTemplateName: hc_good.txt";
    // The classifier that has just refused a list is used again: a failed load must not keep a
    // later one from succeeding.
    EXPECT_TRUE(classifier.load(list.c_str(), dir.c_str(), error)) << error;
    // A template set directly is held to the same count.
    EXPECT_FALSE(classifier.setLargeViewTemplate(shortTemplate));
    EXPECT_FALSE(classifier.setSideViewTemplate(shortTemplate));
    EXPECT_TRUE(classifier.setLargeViewTemplate(fixtureTemplate()));
    for (const char* p : {"hc_good.dat", "hc_small.dat", "hc_junk.dat", "hc_short.txt", "hc_good.txt"})
        std::remove(tempPath(p).c_str());
    std::remove(tempPath(list).c_str());
}

// Model files that announce more values than they hold, as a cut or damaged
// file does: refused with the file's name, and nothing of the announced size
// is allocated.
TEST(HeadClassifier, ModelFilesAnnouncingMoreThanTheyHoldAreRefused)
{
    ProbabilityModel big = oneBasisModel<Sample>(featureCount);
    big.function.decision_funct.alpha.set_size(100);
    big.function.decision_funct.basis_vectors.set_size(100);
    for (long i = 0; i < 100; ++i) {
        big.function.decision_funct.alpha(i) = 0.5;
        big.function.decision_funct.basis_vectors(i) = big.function.decision_funct.basis_vectors(0);
    }
    std::ostringstream whole;
    dlib::serialize(big, whole);
    // substr(0, 564) would return the whole stream if it were no longer than that, and the first
    // case would then not be a cut file.
    ASSERT_GT(whole.str().size(), 564u);

    // The stream up to a matrix's announced size, with the size written as
    // dlib writes it (negated rows, then columns).
    const Sample unit = dlib::ones_matrix<double>(featureCount, 1);
    // Negated in two's complement: the lowest value stays itself.
    const auto negated = [](long v) { return static_cast<long>(0UL - static_cast<unsigned long>(v)); };
    // matrix chooses where the stream ends: 0 at the normaliser's projection, 1 at the weights, 2
    // at the basis vectors. What comes before is well formed, so reading can get as far as that
    // matrix, and no elements follow its announced size.
    const auto announcing = [&unit, &negated](int matrix, long rows, long columns) {
        std::ostringstream out;
        dlib::serialize(unit, out); // normaliser: means
        dlib::serialize(unit, out); // deviations
        if (matrix == 0) {
            dlib::serialize(negated(rows), out); // the normaliser's unused projection
            dlib::serialize(negated(columns), out);
            return out.str();
        }
        dlib::serialize(dlib::matrix<double>(), out);
        dlib::serialize(1.0, out); // alpha and beta of the probability
        dlib::serialize(0.0, out);
        if (matrix == 1) {
            dlib::serialize(negated(rows), out); // the weights
            dlib::serialize(negated(columns), out);
            return out.str();
        }
        dlib::serialize(dlib::matrix<double, 0, 1>(), out);
        dlib::serialize(0.2, out); // b
        dlib::serialize(0.1, out); // gamma
        dlib::serialize(negated(rows), out); // the basis vectors
        dlib::serialize(negated(columns), out);
        return out.str();
    };
    // 2^30 rows by 2^30 columns are 2^60 = 1152921504606846976 values, a count that fits a 64-bit
    // integer although its size in bytes, eight times that, does not fit a signed one. The shifts
    // need a 64-bit long. The lowest long cannot be made positive by negation, so the last row
    // announces a size that stays negative.
    const struct
    {
        const char* file;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"hc_cut.dat", whole.str().substr(0, 564), ""},
        {"hc_projection.dat", announcing(0, 1L << 30, 1L << 30), "announces 1152921504606846976 values"},
        {"hc_weights.dat", announcing(1, 1L << 40, 1), "announces 1099511627776 values"},
        {"hc_vectors.dat", announcing(2, 100000000, 1), "announces 100000000 values"},
        {"hc_lowest.dat", announcing(2, std::numeric_limits<long>::min(), 1), ""},
    };
    for (const auto& c : cases) {
        std::ofstream(tempPath(c.file), std::ios::binary) << c.bytes;
        ProbabilityModel model;
        std::string error;
        EXPECT_FALSE(loadPFunc(tempPath(c.file), model, error)) << c.file;
        EXPECT_NE(error.find(tempPath(c.file)), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        std::remove(tempPath(c.file).c_str());
    }
    // The whole file still reads.
    std::ofstream(tempPath("hc_whole.dat"), std::ios::binary) << whole.str();
    // The counterpart to the cut case: the same stream uncut loads, so the refusal came from the
    // missing bytes and not from the model itself.
    ProbabilityModel model;
    std::string error;
    EXPECT_TRUE(loadPFunc(tempPath("hc_whole.dat"), model, error)) << error;
    EXPECT_EQ(model.function.decision_funct.basis_vectors.size(), 100);
    std::remove(tempPath("hc_whole.dat").c_str());
}

