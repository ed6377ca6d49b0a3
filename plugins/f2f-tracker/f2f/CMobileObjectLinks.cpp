// Link scores between a father (this object, earlier frame) and a son.
#include "f2f/CMobileObject.h"

#include "f2f/CDominantColor.h"
#include "f2f/Common.h"
#include "f2f/RGBImageInterface.h"
#include "mroLogger.h"
#include "vyrDataLinkedPhysicalObject.h"
#include "vyrDataPhysicalObject.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// max(0, x), with 0 for a value that is not a number.
float atLeastZero(float x)
{
    // Any comparison with NaN is false, so NaN takes the 0 branch without a test of its own.
    return x > 0.0f ? x : 0.0f;
}

cv::Point centre(const cv::Rect& r)
{
    return cv::Point(f2f::Common::getCenterX(r), f2f::Common::getCenterY(r));
}

// Length from the box's top-left corner to its getMaxPoint corner. It sets the scale for both the
// distance score and the range test, so larger boxes may lie further apart.
double diagonal(const cv::Rect& r)
{
    return CMobileObject::computeDistance2D(cv::Point(r.x, r.y), f2f::Common::getMaxPoint(r));
}

// Smaller over larger of two positive values.
float ratioOfSmallerToLarger(float a, float b)
{
    return std::min(a, b) / std::max(a, b);
}

} // namespace

// A null list is a no-op, but its entries must not be null: computeF2FLinksToASon dereferences
// each son at once.
void CMobileObject::computeF2FLinks(const Frame& sons, const Image& fatherImage, const Image& sonImage)
{
    if (!sons)
        return;
    for (const Ptr& son : *sons)
        computeF2FLinksToASon(son, fatherImage, sonImage, 1);
}

bool CMobileObject::computeF2FLinksToASon(const Ptr& son, const Image& fatherImage, const Image& sonImage,
                                          int frameGap)
{
    type_link_son record;
    record.fatherId = static_cast<std::uint32_t>(lpo->id);
    record.sonId = static_cast<std::uint32_t>(son->lpo->id);
    // vtFtCompare is indexed by feature number, so a skipped feature still pushes a zero entry.
    // Without it, later scores would be paired with the wrong weights in computeProbability, and
    // entry 7 would no longer be the 2-D distance.
    for (std::size_t i = 0; i < params.vtFtWeights.size(); ++i) {
        const int feature = static_cast<int>(i);
        if (params.vtFtWeights[i] == 0.0 && feature != 7) {
            record.vtFtCompare.push_back(setToZero());
            continue;
        }
        type_feature_compare comparison;
        if (!computeLPOLink(feature, son, fatherImage, sonImage, frameGap, comparison)) {
            mroLogger::instance()->write(17, QString("Link from node %1 to node %2 skipped: no feature number %3")
                                                 .arg(lpo->id)
                                                 .arg(son->lpo->id)
                                                 .arg(feature));
            // Nothing has been stored yet, neither in vtLinkSons nor in the graph, so leaving here
            // drops the whole record.
            return false;
        }
        record.vtFtCompare.push_back(comparison);
    }
    const float p = computeProbability(record);
    const float threshold = static_cast<float>(params.f2fThrld);
    // The negated comparisons also reject NaN, which is what computeProbability returns when all
    // the weights are 0. The size test must come before entry 7 is read, since the list is only as
    // long as the weight vector.
    if (!(p >= threshold) || record.vtFtCompare.size() <= 7 || !(record.vtFtCompare[7].score > 0.0f))
        return false;

    vtLinkSons.push_back(record);
    // One link object is shared by both nodes. It is filled in completely before either node
    // receives it.
    QSharedPointer<vyrDataLinkedPhysicalObjectLink> link(new vyrDataLinkedPhysicalObjectLink);
    link->setFather(lpo);
    link->setSon(son->lpo);
    link->setReliability(static_cast<double>(p));
    link->featureComparisons = record.vtFtCompare;
    son->lpo->addFatherLink(link);
    lpo->addSonLink(link);
    return true;
}

bool CMobileObject::computeLPOLink(int feature, const Ptr& son, const Image& fatherImage, const Image& sonImage,
                                   int frameGap, type_feature_compare& result)
{
    switch (feature) {
    case 0: result = computeF2FDistanceLink(son); return true;
    case 1: result = computeF2FCOIALink(son, fatherImage, sonImage); return true;
    case 2: result = computeF2FAreaLink(son); return true;
    case 3: result = computeF2FColorLink(son, fatherImage, sonImage); return true;
    case 4: result = computeF2FHOGPoints(son, fatherImage, sonImage, frameGap); return true;
    case 5: result = computeF2FColorCovar(son, fatherImage, sonImage); return true;
    case 6: result = computeF2FDColor(son, fatherImage, sonImage); return true;
    case 7: result = computeF2F2DDistanceLink(son, frameGap); return true;
    case 8: result = computeF2FShapeRatio2DLink(son); return true;
    case 9: result = computeF2FArea2DLink(son); return true;
    case 10: result = setToZero(); return true;
    case 11: result = computeF2FKLTLink(son, frameGap); return true;
    default:
        std::puts(" Error: index of feature is not correct or HOG is activated without OpenCV ");
        return false;
    }
}

// A comparison that scores 0 still adds its weight to the denominator and so lowers the result.
// With weights 0.5 for features 3 and 7 and scores 0.8 and 0.6 at reliability 1, this gives (0.4 +
// 0.3) / 1 = 0.7.
float CMobileObject::computeProbability(type_link_son& record) const
{
    if (record.vtFtCompare.empty())
        return 0.0f;
    float num = 0.0f;
    float den = 0.0f;
    for (std::size_t i = 0; i < record.vtFtCompare.size(); ++i) {
        const double w = weight(static_cast<int>(i));
        const type_feature_compare& c = record.vtFtCompare[i];
        num = static_cast<float>(num + static_cast<double>(c.score * c.reliability) * w);
        den = static_cast<float>(den + w);
    }
    if (den == 0.0f)
        std::puts(" Error: Any descriptor is selected ");
    record.probability = num / den;
    return record.probability;
}

type_feature_compare CMobileObject::computeF2FDistanceLink(const Ptr& son) const
{
    const double d = f2f::Common::calculateDistance3D(lpo->physicalObject->getInformation3D().getCentroidPosition(),
                                                      son->lpo->physicalObject->getInformation3D().getCentroidPosition());
    // The score falls linearly with distance and is 0 from dist3DThrld onwards: at a threshold of
    // 200, a distance of 50 scores 0.75. The unscaled distance is kept as the third value.
    const float score = atLeastZero(1.0f - static_cast<float>(d) / static_cast<float>(params.dist3DThrld));
    return type_feature_compare{score, 1.0f, static_cast<float>(d)};
}

type_feature_compare CMobileObject::computeF2FCOIALink(const Ptr&, const Image&, const Image&) const
{
    return type_feature_compare{0.0f, 1.0f, 0.0f};
}

type_feature_compare CMobileObject::computeF2FAreaLink(const Ptr&) const
{
    return type_feature_compare{0.0f, 1.0f, 0.0f};
}

type_feature_compare CMobileObject::computeF2FColorLink(const Ptr& son, const Image& fatherImage, const Image&)
{
    // Only the father's histogram is filled in on demand. The son's is read as it stands, so it
    // must have been computed from its own frame beforehand; an empty one scores 0.
    if (histogram.empty())
        setHistogram(fatherImage);
    return type_feature_compare{similarityOfHistogram(son->histogram), 1.0f, 0.0f};
}

type_feature_compare CMobileObject::computeF2FHOGPoints(const Ptr&, const Image&, const Image&, int) const
{
    return type_feature_compare{0.0f, 1.0f, 0.0f};
}

type_feature_compare CMobileObject::computeF2FColorCovar(const Ptr&, const Image&, const Image&) const
{
    return type_feature_compare{0.0f, 1.0f, 10.0f};
}

type_feature_compare CMobileObject::computeF2FDColor(const Ptr& son, const Image& fatherImage, const Image&)
{
    // The emptiness test matters because setDColors appends descriptors to vtDColFeat instead of
    // replacing them. A further run would put cells behind the existing ones, beyond the positions
    // computeVtPyrDist reads.
    if (vtDColFeat.empty())
        setDColor(fatherImage);
    return type_feature_compare{1.0f - computeDColorDist(son), 1.0f, 0.0f};
}

type_feature_compare CMobileObject::computeF2F2DDistanceLink(const Ptr& son, int) const
{
    const cv::Rect& f = box();
    const cv::Rect& s = son->box();
    const float d = static_cast<float>(computeDistance2D(centre(f), centre(s)));
    // The distance is measured against the mean of the two diagonals. With diagonals of 40 and 60
    // the mean is 50, so centres 20 apart score 0.6 and centres 50 or more apart score 0, which
    // rules out a link.
    const float diagonals = static_cast<float>(diagonal(f)) + static_cast<float>(diagonal(s));
    return type_feature_compare{atLeastZero(1.0f - d / (diagonals * 0.5f)), 1.0f, d};
}

type_feature_compare CMobileObject::computeF2FShapeRatio2DLink(const Ptr& son)
{
    // 0 means not computed yet. Only this object is filled in; a son whose ratio is still 0 gives
    // a score of 0. Ratios of 2.0 and 2.5 score 0.8 in either order.
    if (shapeRatio2D == 0.0f)
        setShapeRatio2D();
    return type_feature_compare{ratioOfSmallerToLarger(shapeRatio2D, son->shapeRatio2D), 1.0f, 0.0f};
}

type_feature_compare CMobileObject::computeF2FArea2DLink(const Ptr& son)
{
    if (area2D == 0.0f)
        setArea2D();
    return type_feature_compare{ratioOfSmallerToLarger(area2D, son->area2D), 1.0f, 0.0f};
}

type_feature_compare CMobileObject::computeF2FKLTLink(const Ptr&, int) const
{
    // No point tracker feeds this stage: no track is ever matched.
    return type_feature_compare{0.0f, 1.0f, 0.0f};
}

float CMobileObject::computeDColorDist(const Ptr& son) const
{
    // The shallower of the two pyramids sets the depth. Before setMaxLevel has run, maxLevel is
    // -1; then no cell is compared, and the clamp to 0 below keeps the unsigned cast from
    // wrapping.
    const int level = std::min(maxLevel, son->maxLevel);
    float d0 = 0.0f;
    std::vector<float> level1;
    std::vector<float> level2;
    computeVtPyrDist(son, level, 2, d0, level1, level2);
    return f2f::Common::computePyrDist(d0, level1, level2, static_cast<unsigned int>(std::max(level, 0)));
}

void CMobileObject::computeVtPyrDist(const Ptr& son, int level, unsigned mode, float& d0, std::vector<float>& level1,
                                     std::vector<float>& level2) const
{
    if (level < 0)
        return;
    // Each level has four times the cells of the one above, so level 2 gives 1 + 4 + 16 = 21.
    std::size_t cells = 0;
    for (int l = 0, n = 1; l <= level; ++l, n *= 4)
        cells += static_cast<std::size_t>(n);
    for (std::size_t i = 0; i < cells; ++i) {
        // The -1 marks a cell that could not be compared, such as one missing a descriptor on
        // either side. Those cells and NaN distances are left out, so level1 and level2 may hold
        // fewer than 4 and 16 values.
        float d = -1.0f;
        if (mode == 2 && dominantColor && i < vtDColFeat.size() && i < son->vtDColFeat.size() && vtDColFeat[i] &&
            son->vtDColFeat[i])
            d = static_cast<float>(dominantColor->ReturnDist2(vtDColFeat[i].get(), son->vtDColFeat[i].get()));
        if (!(d >= 0.0f))
            continue;
        // Cells follow the pyramid order: index 0 is the whole box, 1 to 4 the first level, and 5
        // to 20 the second.
        if (i == 0)
            d0 = d;
        else if (i <= 4)
            level1.push_back(d);
        else
            level2.push_back(d);
    }
}

bool CMobileObject::isIn2DRange(const Ptr& other) const
{
    const float d = static_cast<float>(computeDistance2D(centre(box()), centre(other->box())));
    // This limit is the full sum of the diagonals, twice the distance at which
    // computeF2F2DDistanceLink reaches 0.
    return d < static_cast<float>(diagonal(box())) + static_cast<float>(diagonal(other->box()));
}

bool CMobileObject::setDiscWeights(const Frame& objects, const Image& image)
{
    if (!objects || objects->size() < 2)
        return false;
    if (vtDiscWeights.size() < 12)
        vtDiscWeights.resize(12, 0.0);
    for (int feature : {3, 6, 8, 9}) {
        double sum = 0.0;
        for (const Ptr& other : *objects) {
            // The object itself is in the list and is recognised by its node id.
            if (!other || other->id() == id() || !isIn2DRange(other))
                continue;
            type_feature_compare comparison;
            computeLPOLink(feature, other, image, image, 0, comparison);
            const float p = comparison.score * comparison.reliability;
            // A close match adds little and a poor one much: p = 1 adds 0 and p = 0.1 adds 1. For
            // p = 0 the fixed 3 avoids an infinite logarithm.
            sum += p == 0.0f ? std::log10(1000.0) : std::log10(1.0 / p);
        }
        // The divisor counts the other entries of the list, including those skipped as out of
        // range. With three objects, one neighbour at p = 0.1 and one out of range, the value is 1
        // / 2 = 0.5.
        vtDiscWeights[static_cast<std::size_t>(feature)] = sum / static_cast<double>(objects->size() - 1);
    }
    double total = 0.0;
    double largest = 0.0;
    for (double w : params.vtFtWeights) {
        total += w;
        largest = std::max(largest, w);
    }
    if (total != 0.0) {
        vtDiscWeights[7] = largest / 3.0;
        // The share given to feature 7 joins the total before the division. Weights 0.5 and 0.25
        // give 0.75 + 0.167 = 0.917, and become about 0.545 and 0.273.
        total += largest / 3.0;
        for (double& w : params.vtFtWeights)
            w /= total;
    } else {
        // With a total of 0 there is nothing to normalise by, so fixed values are used; the one
        // for feature 6 replaces the value computed in the loop above.
        vtDiscWeights[6] = 0.7;
        vtDiscWeights[7] = 0.3;
    }
    return true;
}

namespace {

// The values of a vector (a row or a column) as a column of doubles.
cv::Mat column(const cv::Mat& values)
{
    cv::Mat converted;
    values.convertTo(converted, CV_64F);
    // reshape can change the number of rows only on continuous data, which clone guarantees. The
    // column form is needed because cv::Mat::diag builds a square matrix from a single column.
    return converted.clone().reshape(1, static_cast<int>(converted.total()));
}

double traceOfSquare(const cv::Mat& m)
{
    return cv::trace(m * m)[0];
}

} // namespace

std::pair<float, float> CMobileObject::COIA_func(cv::Mat A, cv::Mat a, cv::Mat B, cv::Mat b, cv::Mat r)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // These checks come first because the matrix products below need matching sizes and
    // single-channel data.
    if (A.empty() || B.empty() || A.channels() != 1 || B.channels() != 1 || a.channels() != 1 ||
        b.channels() != 1 || r.channels() != 1 || A.rows != B.rows || a.total() != std::size_t(A.cols) ||
        b.total() != std::size_t(B.cols) || r.total() != std::size_t(A.rows))
        return {nan, nan};
    cv::Mat tableA, tableB, rootA;
    A.convertTo(tableA, CV_64F);
    B.convertTo(tableB, CV_64F);
    cv::sqrt(column(a), rootA);
    const cv::Mat Da = cv::Mat::diag(rootA);
    const cv::Mat Db = cv::Mat::diag(column(b));
    const cv::Mat Dr = cv::Mat::diag(column(r));
    // The product is square, with one row and column per column of A, whatever the width of B.
    const cv::Mat M = Da * tableA.t() * Dr * tableB * Db * tableB.t() * Dr * tableA * Da;
    cv::Mat singularValues;
    cv::SVD::compute(M, singularValues, cv::SVD::NO_UV);
    // The singular values come as one column in descending order. The trace of a single column is
    // just its first element, hence the largest value and not their sum.
    const double t1 = cv::trace(singularValues)[0];
    // Both products are square with one row per observation, as squaring them requires, so tables
    // of different widths can be compared.
    const double t2 = traceOfSquare(tableA * Da * tableA.t() * Dr);
    const double t3 = traceOfSquare(tableB * Db * tableB.t() * Dr);
    return {static_cast<float>(t1), static_cast<float>(t1 / std::sqrt(t2 * t3))};
}
