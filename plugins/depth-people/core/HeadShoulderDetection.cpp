/*
 * Finds the head of one depth object, scores its appearance and, on the depth-search path, hands
 * the head on to build the skeleton. Data moves through the DepthObj: the search fills
 * headCenters, later steps drop or re-score entries of that list, and one entry is copied whole
 * into headCenter, whose score and radius give the appearance score. The 3-D points of the
 * candidates must be updated before any step that reads pos3D or copies a candidate. The
 * person-probability, candidate-selection and falling-rod functions at the end stand apart from
 * this flow.
 */
#include "HeadShoulderDetection.h"

#include "BodySummits.h"
#include "CgalTypes.h"
#include "ContourHeadDetection.h"
#include "DepthSegmentation.h"
#include "HeadSearch.h"
#include "HeadShoulderDescriptor.h"
#include "ShoulderConstruction.h"
#include "bvRange.h"

#include <CGAL/linear_least_squares_fitting_2.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace headShoulderDetection {

namespace {

// The object's depth as the lengths in pixels use it.
float objectDepth(const DepthObj& obj) { return float(int(obj.pos3D.z)); }

// k millimetres in pixels at the object's depth (0 for an object without
// depth).
int mmInPixels(const CalibrationParameter& calibration, const DepthObj& obj, int mm)
{
    const float zi = objectDepth(obj);
    // The depth was cut to whole millimetres, so a depth below 1 mm also ends here instead of
    // dividing by zero.
    if (!(zi > 0))
        return 0;
    // With fy 500 and depth 2000, 150 mm gives 37.5 and so 37 pixels.
    return int(float(mm) * calibration.fy / zi);
}

// The acceptance threshold of a candidate's search score: the search's
// weight (0.35 in single precision) less 8.75 %.
const double kReliableScore = (1 - 0.0875) * double(0.35f);

} // namespace

// The score of 0 matters to updateObjAppearanceProperty, which reads it as "no head".
HeadCenter zeroHeadCenter()
{
    HeadCenter h;
    h.pos = h.leftShoulder = h.rightShoulder = Pos(0, 0);
    h.pos3D = Geometry::Pos3D(0, 0, 0);
    h.pointCount = h.coverCount = 0;
    h.variance = h.radius = h.score = 0;
    return h;
}

void updateObjAppearanceProperty(const CalibrationParameter& calibration, const cv::ml::SVM& svm,
                                 const HeadFeatureModels& goodModel, const HeadFeatureModels& noiseModel,
                                 std::shared_ptr<HeadClassifier> classifier, const skeleton::SkeletonModel& model,
                                 const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const CIntImg& colour,
                                 bool flag, DepthObj& obj, const std::vector<double>& floor)
{
    const Rect& w = obj.worldBbox;
    // Returning here leaves headCenter and isPerson as the caller passed them; only the appearance
    // score is written.
    if (w.yBottom - w.yTop > 2500) {
        obj.appearanceScore = 0.1f;
        return;
    }
    detectHeadShoulder(calibration, svm, goodModel, noiseModel, std::move(classifier), model, depthMap, labelMap,
                       colour, flag, obj, floor);
    // Detection can return early without writing headCenter, so the object must arrive with a head
    // score of 0 for such a search to count as finding no head.
    if (obj.headCenter.score == 0) {
        obj.appearanceScore = 0;
        return;
    }
    const int extent = std::max(std::abs(w.yBottom - w.yTop), std::abs(w.xBottom - w.xTop));
    // A head of radius 150 needs an extent of at least 600; at 599 the score drops to 0 however
    // good the head was.
    obj.appearanceScore = 4 * obj.headCenter.radius > float(extent) ? 0.0f : obj.headCenter.score;
}

void detectHeadShoulder(const CalibrationParameter& calibration, const cv::ml::SVM& svm,
                        const HeadFeatureModels& goodModel, const HeadFeatureModels& noiseModel,
                        std::shared_ptr<HeadClassifier> classifier, const skeleton::SkeletonModel& model,
                        const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const CIntImg& colour,
                        bool flag, DepthObj& obj, const std::vector<double>& floor)
{
    if (!flag) {
        detectHeadUsingDepthColor(calibration, svm, goodModel, noiseModel, std::move(classifier), model, depthMap,
                                  labelMap, colour, obj, floor);
    } else {
        contourHead::detectPossibleHeadPositions(labelMap, obj, obj.headCenters);
        if (obj.headCenters.empty())
            return;
        // The height and distance bonuses below read pos3D, so the 3-D points come first. The
        // bonuses add to the score each candidate already has, and the choice must follow all of
        // them.
        segmentation::update3dPosHeadCenters(calibration, depthMap, obj);
        computeShoulderScore(svm, depthMap, labelMap, obj, obj.headCenters);
        computeHighHeadCenterScore(obj);
        computeCentroidHeadCenterDistanceScore(obj.pos3D, obj.headCenters);
        selectFinalHeadCenter(obj);
    }
    // The exact comparison works because an accepted head-shoulder test stores the literal 1.0f.
    // On the contour path the score is a sum of bonuses.
    if (obj.headCenter.score == 1.0f)
        obj.isPerson = true;
}

void detectHeadUsingDepthColor(const CalibrationParameter& calibration, const cv::ml::SVM& svm,
                               const HeadFeatureModels&, const HeadFeatureModels&,
                               std::shared_ptr<HeadClassifier> classifier, const skeleton::SkeletonModel& model,
                               const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const CIntImg&,
                               DepthObj& obj, const std::vector<double>& floor)
{
    std::list<Pos> seeds;
    if (!getInitialSeeds(calibration, depthMap, labelMap, obj, seeds))
        return;
    // The weight 0.35 passed here is the one kReliableScore is derived from; changing one without
    // the other shifts which candidates reach the head-shoulder machine.
    headSearch::getHeadCenterPatternSearch(seeds, mmInPixels(calibration, obj, 150),
                                           mmInPixels(calibration, obj, 60), depthMap, obj.curObjId, labelMap,
                                           0.35f, obj);
    if (obj.headCenters.empty())
        return;
    segmentation::update3dPosHeadCenters(calibration, depthMap, obj);
    // This radius lasts only if the function returns with no candidate left; both ways of choosing
    // a head replace headCenter as a whole.
    obj.headCenter.radius = 150;
    // Must come before hasValidHeadShoulder, which stops at the first accepted candidate, so list
    // order decides the head.
    orderCandidatesFromTheTop(obj.headCenters);

    skeleton::Position head; // column and row -1, point (0, 0, 0)
    HeadClassifier::HeadType type = HeadClassifier::LargeView;
    // An accepted candidate skips the classifier altogether, so `type` keeps LargeView and the
    // other candidates keep their search scores.
    if (hasValidHeadShoulder(svm, depthMap, labelMap, obj)) {
        obj.headCenter.score = 1.0f;
        obj.isPerson = true;
        head.col = obj.headCenter.pos.x;
        head.line = obj.headCenter.pos.y;
        head.pos3d = obj.headCenter.pos3D;
    } else {
        // Both filters run before the classifier so that a dropped candidate cannot win on
        // probability. If they leave nothing, no skeleton is built.
        removeLowHeadCandidates(obj);
        keepHeadsOnABody(calibration, floor, obj);
        if (obj.headCenters.empty())
            return;
        recomputeCandidateScores(calibration, depthMap, labelMap, std::move(classifier), obj, head, type);
    }
    // These start values stay in place when the object has no pixels. The axis is fitted here for
    // both branches, since the one in recomputeCandidateScores is local to it.
    Pos upper(-1, -1);
    Line_2 axis(0, 0, 0);
    computeUpperAxe(mmInPixels(calibration, obj, 100), obj, upper, axis);
    shoulders::constructShoulders(calibration, depthMap, labelMap, obj, axis, model, head, type, obj.skeleton);
}

bool isSmallObj(const CalibrationParameter& calibration, const DepthObj& obj)
{
    const float zi = objectDepth(obj);
    if (!(zi > 0))
        return true;
    const float x = 200 * calibration.fy / zi;
    const int k = int(x);
    // With fy 500 and depth 2000, k is 50 and the limit 7500 pixels: 7499 is small, 7500 is not.
    return obj.count < 3 * k * k;
}

bool isCutByImageEdge(const DepthObj& obj, int width, int height)
{
    const Rect& b = obj.bbox;
    // In an image 640 wide, columns 0, 1, 638 and 639 count as the edge.
    return b.xTop <= 1 || b.yTop <= 1 || b.xBottom >= width - 2 || b.yBottom >= height - 2;
}

bool getInitialSeeds(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                     const TOMatrix<int>& labelMap, const DepthObj& obj, std::list<Pos>& seeds)
{
    if (isCutByImageEdge(obj, depthMap.width, depthMap.height)) {
        const float zi = objectDepth(obj);
        const int k = zi > 0 ? int(200 * calibration.fy / zi) : 0;
        // One square instead of three: in the example of fy 500 and depth 2000, 2500 pixels are
        // enough. An object without depth is refused here as it is in isSmallObj.
        if (zi <= 0 || obj.count < k * k)
            return false;
    } else if (isSmallObj(calibration, obj)) {
        return false;
    }
    int radius = 0, innerRadius = 0;
    headSearch::getHeadSeeds(obj, calibration.fy, depthMap, labelMap, seeds, radius, innerRadius);
    return !seeds.empty();
}

bool isReliableHeadCandidate(const HeadCenter& candidate, const DepthObj& obj)
{
    const float dx = float(candidate.pos.x) - obj.meanX;
    const float dy = float(candidate.pos.y) - obj.meanY;
    // Both distances are cut to whole pixels before the strict comparison, so 10.2 beside and 10.9
    // above compare as 10 and 10 and fail.
    return obj.meanY > float(candidate.pos.y) && int(std::fabs(dx)) < int(std::fabs(dy)) &&
           double(candidate.score) > kReliableScore;
}

void orderCandidatesFromTheTop(std::list<HeadCenter>& candidates)
{
    candidates.sort([](const HeadCenter& a, const HeadCenter& b) { return a.pos.y < b.pos.y; });
}

bool hasValidHeadShoulder(const cv::ml::SVM& svm, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                          DepthObj& obj)
{
    // The cheap position and score test comes first, so the descriptor is computed only for
    // candidates that pass it. On failure headCenter is left untouched.
    for (const HeadCenter& c : obj.headCenters)
        if (isReliableHeadCandidate(c, obj) && HeadShoulder::isValidHeadShoulder(svm, depthMap, labelMap, obj, c)) {
            obj.headCenter = c;
            return true;
        }
    return false;
}

void removeLowHeadCandidates(DepthObj& obj)
{
    if (liesAcrossTheView(obj))
        return;
    // A candidate exactly on the mean row is dropped too.
    obj.headCenters.remove_if([&obj](const HeadCenter& c) { return !(obj.meanY > float(c.pos.y)); });
}

void keepHeadsOnABody(const CalibrationParameter& calibration, const std::vector<double>& floor, DepthObj& obj)
{
    if (!bodySummits::isUsablePlane(floor))
        return;
    std::vector<bool> onABody;
    // A candidate without depth is marked as having no body and hasBodyBelow is not called for it.
    // One flag is stored per candidate, in list order.
    for (const HeadCenter& c : obj.headCenters)
        onABody.push_back(c.pos3D.z > 0 && bodySummits::hasBodyBelow(calibration, floor, obj, c.pos3D));
    if (std::find(onABody.begin(), onABody.end(), true) == onABody.end())
        return;
    // The flags are matched to the candidates by position, so the list must not be reordered or
    // changed between the two passes. The counter is captured by reference so that it keeps
    // advancing across calls.
    std::size_t i = 0;
    obj.headCenters.remove_if([&](const HeadCenter&) { return !onABody[i++]; });
}

void recomputeCandidateScores(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                              const TOMatrix<int>& labelMap, std::shared_ptr<HeadClassifier> classifier,
                              DepthObj& obj, skeleton::Position& head, HeadClassifier::HeadType& type)
{
    HeadCenter best = zeroHeadCenter();
    skeleton::Position bestPos;
    bestPos.col = bestPos.line = -1;
    bestPos.pos3d = Geometry::Pos3D(0, 0, 0);
    float bestProb = 0;

    const int c = mmInPixels(calibration, obj, 100);
    Pos upper(-1, -1);
    Line_2 axis(0, 0, 0);
    computeUpperAxe(c, obj, upper, axis);
    // This distance depends on the object alone, so either all candidates get the axis adjustment
    // or none does.
    const int dx = int(obj.meanX) - upper.x, dy = int(obj.meanY) - upper.y;
    const float d = std::sqrt(float(dx * dx + dy * dy));

    for (HeadCenter& h : obj.headCenters) {
        constructHeadPosition(calibration, depthMap, h, head);
        // Without a classifier the probability stays 0, and a candidate can then score only
        // through the axis, at most 0.2.
        float prob = 0;
        if (classifier)
            classifier->computeHeadProbability(calibration, obj, depthMap, labelMap, head, prob, type);
        if (d > float(c))
            adjustHeadProbWithUpperAxe(obj, axis, upper, Pos(head.col, head.line), prob);
        h.score = prob;
        // The strict comparison keeps the first of equals, which is the highest in the image once
        // the list has been sorted. The score is stored before the copy so that the chosen head
        // carries its probability.
        if (prob > bestProb) {
            best = h;
            bestPos = head;
            bestProb = prob;
        }
    }
    obj.headCenter = best;
    // The loop reuses `head` for each candidate, so at this point it holds the last one tried and
    // has to be set back to the best.
    head = bestPos;
}

void constructHeadPosition(const CalibrationParameter&, const TOMatrix<int>&, const HeadCenter& candidate,
                           skeleton::Position& head)
{
    head.col = candidate.pos.x;
    head.line = candidate.pos.y;
    head.pos3d = candidate.pos3D;
}

void getUpperPoints(int a, const DepthObj& obj, Pos& upper, std::vector<Point_2>& points)
{
    const float limit = obj.meanY + float(a);
    long sumX = 0, sumY = 0, n = 0;
    points.reserve(points.size() + obj.pixels.size());
    for (const DepthPix& p : obj.pixels) {
        points.emplace_back(p.x, p.y);
        // Rows grow downwards, so the limit lies `a` rows below the mean row. For an even column
        // of rows 0 to 199 with a = 20, the limit is 119.5, rows 0 to 119 count, and their mean
        // row 59.5 is cut to 59.
        if (limit > float(p.y)) {
            sumX += p.x;
            sumY += p.y;
            ++n;
        }
    }
    if (n > 0)
        upper = Pos(int(sumX / n), int(sumY / n));
}

void computeUpperAxe(int a, const DepthObj& obj, Pos& upper, Line_2& axis)
{
    std::vector<Point_2> points;
    getUpperPoints(a, obj, upper, points);
    if (points.empty())
        return;
    // The line is fitted to all pixels, not just the upper ones; only `upper` is limited to the
    // upper part.
    CGAL::linear_least_squares_fitting_2(points.begin(), points.end(), axis, CGAL::Dimension_tag<0>());
}

void computeAxeScore(const DepthObj&, const Line_2& axis, Pos upper, Pos head, float& score)
{
    const double vx = double(head.x - upper.x), vy = double(head.y - upper.y);
    const double vn = std::sqrt(vx * vx + vy * vy);
    const double a = axis.a(), b = axis.b();
    const double un = std::sqrt(a * a + b * b);
    // Stays 0, for a score of 1, when the head coincides with `upper` or the axis is the
    // degenerate line (0, 0, 0).
    double angle = 0;
    if (vn > 0 && un > 0) {
        // The line ax + by + c = 0 runs along (b, -a), which gives this dot product. Rounding can
        // push the quotient just past 1, where acos would return NaN, hence the clamp.
        const double cosine = std::max(-1.0, std::min(1.0, (vx * b - vy * a) / vn / un));
        angle = std::acos(cosine) * 180 / 3.141592653589793;
        // A line has no forward end, so 170 degrees means the same as 10. A head at 45 degrees to
        // the axis scores exp(-1.125), about 0.32.
        if (angle > 90)
            angle = 180 - angle;
    }
    score = computeExponentialScore(0, 30, float(angle));
}

void adjustHeadProbWithUpperAxe(const DepthObj& obj, const Line_2& axis, Pos upper, Pos head,
                                float& probability)
{
    float axisScore = 0;
    computeAxeScore(obj, axis, upper, head, axisScore);
    probability = float(double(probability) * (1 - double(0.2f)) + double(0.2f) * double(axisScore));
}

void computeShoulderScore(const cv::ml::SVM& svm, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                          DepthObj& obj, std::list<HeadCenter>& candidates)
{
    // The 0.7 outweighs the other two bonuses together (at most 0.17), so among candidates with
    // equal starting scores an accepted one wins.
    for (HeadCenter& h : candidates)
        if (HeadShoulder::isValidHeadShoulder(svm, depthMap, labelMap, obj, h))
            h.score += 0.7f;
}

void computeHighHeadCenterScore(DepthObj& obj)
{
    for (HeadCenter& h : obj.headCenters) {
        // Camera y grows downwards, so b is how far the head lies above the centre. The bonus is a
        // lopsided triangle with its peak at 800: it climbs over 1300 mm and falls over 200 mm, so
        // b = 150 and b = 900 both earn 0.035.
        const float b = obj.pos3D.y - h.pos3D.y;
        double bonus = 0;
        if (b > 800)
            bonus = b > 1000 ? 0.0 : (1 - (b - 800) / 200) * 0.07;
        else
            bonus = b < -500 ? 0.0 : (1 - (b - 800) / -1300) * 0.07;
        h.score = float(h.score + bonus);
    }
}

void computeCentroidHeadCenterDistanceScore(const Geometry::Pos3D& pos, std::list<HeadCenter>& candidates)
{
    for (HeadCenter& h : candidates)
        computeSingleCentroidHeadCenterDistanceScore(pos, h);
}

void computeSingleCentroidHeadCenterDistanceScore(const Geometry::Pos3D& pos, HeadCenter& candidate)
{
    std::cout << "\n headCenter's col, line: " << candidate.pos.x << " " << candidate.pos.y;
    const float ex = pos.x - candidate.pos3D.x, ey = pos.y - candidate.pos3D.y, ez = pos.z - candidate.pos3D.z;
    const float d = std::sqrt(ex * ex + ey * ey + ez * ez);
    const float r = candidate.radius;
    // At distance 750 and radius 150 the ratio is 5, diff is 1 and the bonus 0.05. Ratios outside
    // 4 to 8 still earn a token 0.00001.
    const float diff = std::fabs(d / r - 6);
    std::cout << "\n distance, radius, diff: " << d << " " << r << " " << diff;
    const double g = diff > 2 ? 0.0001 : std::max(1 - double(diff) * 0.5, 0.0001);
    candidate.score = float(candidate.score + 0.1 * g);
}

void selectFinalHeadCenter(DepthObj& obj)
{
    if (obj.headCenters.empty())
        return;
    float max = 0;
    const HeadCenter* best = nullptr;
    for (const HeadCenter& h : obj.headCenters)
        if (h.score > max) {
            max = h.score;
            best = &h;
        }
    obj.headCenter = best ? *best : zeroHeadCenter();
}

float personProbability(MOTION m, float appearance, float prior)
{
    // Each pair holds the likelihood of the observation for a person and for anything else.
    // Movement (0.6 against 0.8) lowers the probability and stillness (0.4 against 0.2) raises it.
    const float mp = m != 0 ? 0.6f : 0.4f;
    const float mn = m != 0 ? 0.8f : 0.2f;
    const float ap = appearance > 0.6f ? 0.6f : 1 - 0.6f;
    const float an = appearance > 0.6f ? 0.47f : 1 - 0.47f;
    const float lp = mp * ap, ln = mn * an;
    // From a prior of 0.5 and an appearance of 0.7, a still object rises to about 0.72 and a
    // moving one drops to about 0.49. Priors of exactly 0 or 1 never change.
    return lp * prior / (lp * prior + ln * (1 - prior));
}

void computeSinglePersonProb(DepthObj& obj)
{
    const MOTION m = obj.motionState ? STILL : MOVING;
    // The stored probability is both prior and result, so evidence builds up over calls; a second
    // call with the same observation counts it twice.
    obj.personProb = personProbability(m, obj.appearanceScore, obj.personProb);
}

void computePersonProb(std::list<DepthObj>& objs)
{
    for (DepthObj& o : objs)
        computeSinglePersonProb(o);
}

void computeHighHeadCenterScore(int, int maxRow, std::list<HeadCenter>& candidates)
{
    for (HeadCenter& h : candidates)
        if (h.pos.y <= maxRow)
            h.score += 0.07f;
}

void selectHighHeadCenter(int, int maxRow, const std::list<HeadCenter>& candidates, HeadCenter& out)
{
    std::list<HeadCenter> high;
    for (const HeadCenter& h : candidates)
        if (h.pos.y <= maxRow)
            high.push_back(h);
    contourHead::selectSingleHeadCenter(high.empty() ? candidates : high, out);
}

void selectHighestScoreHeadCenters(const std::list<HeadCenter>& in, std::list<HeadCenter>& out)
{
    float max = 0;
    for (const HeadCenter& h : in)
        max = std::max(max, h.score);
    // `in` and `out` must be different lists, since this would empty the input before it is
    // copied. The maximum starts at 0, so candidates that are all clearly negative give an empty
    // result.
    out.clear();
    for (const HeadCenter& h : in)
        if (!(double(h.score) < double(max) - 0.0001))
            out.push_back(h);
}

void selectClosestHeadCenter(Pos p, const std::list<HeadCenter>& candidates, HeadCenter& out)
{
    const HeadCenter* best = nullptr;
    int bestDist = 0;
    for (const HeadCenter& h : candidates) {
        const int dx = h.pos.x - p.x, dy = h.pos.y - p.y;
        // Squared distances order the candidates as true distances would, without a root.
        const int dist = dx * dx + dy * dy;
        if (!best || dist < bestDist) {
            best = &h;
            bestDist = dist;
        }
    }
    if (best)
        out = *best;
}

void computeNextVerticalSpeedStep(float omega, float dt, float theta, float half, float& nextOmega,
                                  float& nextTheta)
{
    nextOmega = std::sin(theta) * 9.8f * dt / half + omega;
    // The angle advances with the mean of the old and new angular speeds, so the new speed has to
    // be computed first.
    nextTheta = (omega + nextOmega) * dt * 0.5f + theta;
}

void computeModelSpeed(float length, float height, float dt, float& speed)
{
    speed = 0;
    if (!(dt > 0) || !(length > 0))
        return;
    // Angle from the vertical at which the top is at `height`: 0.9 m for a 1.8 m rod gives 60
    // degrees. The height must not exceed the length, or acos gives NaN, which also becomes the
    // speed.
    const float thetaEnd = std::acos(height / length);
    const float half = length / 2;
    // The rod needs a small tilt and speed to start: from exactly zero the sine stays 0, the angle
    // never grows and the loop would not end.
    float omega = 0.000001f, theta = 0.0001f;
    float nextOmega = omega, nextTheta = theta;
    do {
        computeNextVerticalSpeedStep(omega, dt, theta, half, nextOmega, nextTheta);
        omega = nextOmega;
        theta = nextTheta;
    } while (nextTheta < thetaEnd);
    // The last step may overshoot the end angle. This only prints a warning; the speed is still
    // computed from the overshot angular speed.
    if (std::fabs(nextTheta - thetaEnd) > 0.0001f)
        std::cout << "\n deltaT may be too large " << nextTheta << " " << thetaEnd;
    // The centre moves at half the length times the angular speed, and the sine takes the vertical
    // part of it.
    speed = half * nextOmega * std::sin(thetaEnd);
}

} // namespace headShoulderDetection
