/*
 * Builds the record of one person for one frame, either from nothing (createNewTPO) or by taking
 * over the father's record (updateData). The order of steps matters: inherited data first, then
 * the current node, which raises the observation counts, then the statistics, which use those
 * counts to choose between initialising a feature (count 1) and updating it (above 1). The static
 * scoring functions later blend a frame-to-frame comparison with these statistics, giving the
 * statistics more weight as observations accumulate.
 */
#include "ltt/CTPObject.h"

#include "f2f/CMobileObject.h"
#include "f2f/CMultiVectorsObjects.h"
#include "f2f/Common.h"
#include "ltt/CDominantColor.h"
#include "ltt/CommonLTT.h"
#include "TrajectoryWindow.h"

#include "vyrDataActor.h"
#include "vyrDataLinkedPhysicalObject.h"
#include "vyrDataLinkedPhysicalObjectLink.h"
#include "vyrDataPhysicalObject.h"
#include "vyrLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace ltt {

namespace {
// Selects the features that the initialising and updating loops act on. Feature 5 passes but gets
// no mean or deviation, only its update count; feature 3 keeps a histogram in place of a scalar
// mean.
bool hasStatistics(int i)
{
    return i == 1 || i == 3 || i == 5 || i == 8 || i == 9;
}
} // namespace

CTPObject::CTPObject(const double& frame, const Parameters& parameters)
{
    initProperties(frame);
    params = parameters;
}

CTPObject::CTPObject(QSharedPointer<vyrDataActor> a, const double& frame, const Parameters& parameters)
    : CTPObject(frame, parameters)
{
    actor = a;
}

CTPObject::~CTPObject()
{
    clearFeatureData(ftData);
    clearFeatureData(prevFtData);
}

int CTPObject::getLPOId() const
{
    if (!actor)
        return -1;
    const auto nodes = actor->getLinkedPhysicalObjectList();
    return nodes.empty() || !nodes.back() ? -1 : nodes.back()->id;
}

// A feature beyond the configured weights counts as weight 0, which switches it off in the
// counting and statistics loops. A negative index converts to a huge one and gives 0 too.
double CTPObject::weight(int i) const
{
    return std::size_t(i) < params.vtFtWeights.size() ? params.vtFtWeights[std::size_t(i)] : 0.0;
}

void CTPObject::initProperties(const double& frame)
{
    nbFrames = 0;
    lastFrame = frame;
    for (int i = 0; i < kFeatures; ++i) {
        ftMean[i] = ftStdDev[i] = ftSqDevSum[i] = prevFtMean[i] = prevFtStdDev[i] = 0.0f;
        nbMeanUpdates[i] = nbObservations[i] = prevNbObservations[i] = 0.0;
    }
    vtDirections.clear();
    lastDirection = kNoDirection;
    ftData.vtDCol.clear();
}

void CTPObject::clearFeatureData(type_TPO_feature_data& data)
{
    data.colHist.clear();
    data.vtDCol.clear();
}

// Expects a freshly constructed object: its counts are 0, setCurrentData raises those of the
// weighted features to 1, and exactly that value makes the initialisation act.
void CTPObject::createNewTPO(const Node& node, const type_feature_state_LPO& state, QSharedPointer<vyrDataActor>& a,
                             const CSynchronizer& stamp)
{
    setCurrentData(node, a, state, stamp);
    initFtMeanAndStdDev(state);
}

bool CTPObject::updateData(CMultiVectorsObjects& history, Ptr father, QSharedPointer<vyrDataActor>& a,
                           const Node& node, LinkMap::iterator link, const CSynchronizer& stamp)
{
    // Looked up before anything is taken from the father, because setFatherData empties the
    // father's trajectory and colour data and a later failure could not give them back.
    std::shared_ptr<CMobileObject> object = history.getMyObjAtT(node);
    if (!object) {
        VYR_LOG(17) << "Long-term stage: node" << node->id << "is not in the newest frame; skipped";
        return false;
    }
    setFatherData(father, a);
    const type_feature_state_LPO state = getExtFtState(object);
    setCurrentData(node, a, state, stamp);
    // Acts only on features whose count has just become 1; for those already observed in the
    // father it changes nothing and the update below takes over.
    initFtMeanAndStdDev(state);
    // A weak link still continues the person, but their appearance is left alone so that a
    // doubtful match does not shift the means. At 0.55 the observation counts grow while the means
    // and their update counts stay.
    if (double(link->second.score) >= 0.6) {
        updateFtMeanAndStdDev(state, link->second.vtFtCompare);
    } else if (params.displayDebug) {
        std::printf(" obj id = %d does not update appearance \n ", int(father->actor->getIdent()));
    }
    return true;
}

// Must run before setCurrentData, which appends the new node after the inherited ones, measures
// speed from the inherited trajectory and adds one to the inherited counts.
void CTPObject::setFatherData(Ptr father, QSharedPointer<vyrDataActor>& a)
{
    const std::list<Node> linked = father->actor->getLinkedPhysicalObjectList();
    // Keeps the newest 20 nodes of the father: with 21 linked, the first is skipped. The current
    // node is added afterwards, so an actor holds at most 21 and the list does not grow with the
    // age of the track.
    std::size_t skip = linked.size() > kMaxLinkedObjects ? linked.size() - kMaxLinkedObjects : 0;
    for (const Node& n : linked) {
        if (skip > 0) {
            --skip;
            continue;
        }
        a->addLinkedPhysicalObject(n);
    }
    a->setIdent(father->actor->getIdent());
    // The father is superseded: nothing reads its trajectory or statistics
    // again, so the track's whole history moves to the son instead of being
    // copied (its cost would grow with the track's age).
    a->setTrajectory(father->actor->takeTrajectory());
    ftData = std::move(father->ftData);
    // Gives the father a defined empty state after the move. A father passed here can therefore be
    // continued only once with their appearance intact.
    father->ftData = type_TPO_feature_data();
    std::copy(father->ftMean, father->ftMean + kFeatures, ftMean);
    std::copy(father->ftStdDev, father->ftStdDev + kFeatures, ftStdDev);
    std::copy(father->nbMeanUpdates, father->nbMeanUpdates + kFeatures, nbMeanUpdates);
    std::copy(father->nbObservations, father->nbObservations + kFeatures, nbObservations);
    std::copy(father->ftSqDevSum, father->ftSqDevSum + kFeatures, ftSqDevSum);
    nbFrames = father->nbFrames;
}

// The speed reads the trajectory's latest point, and only once it holds two.
static_assert(trajectoryKeptPoints >= 2, "a trajectory keeps the points the speed reads");

void CTPObject::setCurrentData(const Node& node, QSharedPointer<vyrDataActor>& a, const type_feature_state_LPO& state,
                               const CSynchronizer& stamp)
{
    const vyrDataPhysicalObject& o = *node->physicalObject;
    a->addLinkedPhysicalObject(node);
    a->setType(o.getType());
    a->setBoundingBox3D(o.getBoundingBox3D());
    a->setBoundingBox2D(o.getBoundingBox2D());
    const auto& trajectory = a->getTrajectory();
    double speed = 0.0;
    // Read before updateTrajectory runs below, so the last point still belongs to an earlier
    // frame. With fewer than two points the speed stays 0.
    if (trajectory.size() >= 2) {
        const auto& last = *trajectory.rbegin();
        const double d = f2f::Common::calculateDistance3D(o.getPosition(), last.second);
        // Speed is distance per millisecond: a move of 50 units in 100 ms gives 0.5.
        const qint64 ms = last.first.msecsTo(stamp);
        // A step of no time (or backwards) gives no speed.
        speed = ms > 0 ? d / double(ms) : 0.0;
    }
    a->setSpeed(speed);
    a->setCurrentPosition(o.getPosition());
    a->updateTrajectory(stamp);
    // Copies of the object's pixels and voxels, sharing the points.
    a->sharePixels(o.sharedPixels());
    a->shareVoxels(o.sharedVoxels());
    a->setInformation3D(o.getInformation3D());
    actor = a;
    nbFrames += 1;
    // Observations are counted for each weighted feature, whether or not its mean is updated
    // later; computeFeatureScore uses this count as the maturity of the track.
    for (int i = 0; i < kFeatures; ++i)
        if (weight(i) != 0.0)
            nbObservations[i] += 1;
    insertDCol(state);
    lastFrame = double(stamp.getFrameNumber());
}

// Works on the newest node only. The node is held by a handle of its own, and the links are
// fetched again after each removal instead of iterating over a list that is being changed.
void CTPObject::removeAllSonLinks()
{
    if (!actor)
        return;
    const std::list<Node> linked = actor->getRefLPOList();
    if (linked.empty())
        return;
    const Node last = linked.back();
    for (auto links = last->getSonLinks(); !links.empty(); links = last->getSonLinks())
        last->removeSonLink(links.front());
}

void CTPObject::updateLink(unsigned int fatherId, unsigned int sonId, float score,
                           std::vector<type_feature_compare> comparisons, LinkMap& links)
{
    auto it = links.find(fatherId);
    // Keeps one son per father, the best. A tie leaves the earlier son in place: after 0.7,
    // another 0.7 is ignored and 0.8 replaces it.
    if (it != links.end() && !(score > it->second.score))
        return;
    if (it != links.end())
        links.erase(it);
    type_link_to_son entry;
    entry.lpoId = sonId;
    entry.score = score;
    entry.vtFtCompare = std::move(comparisons);
    links.emplace(fatherId, std::move(entry));
}

type_feature_state_LPO CTPObject::getExtFtState(std::shared_ptr<CMobileObject>& object)
{
    return object->getFeatureExt();
}

void CTPObject::initFtMeanAndStdDev(const type_feature_state_LPO& state)
{
    for (int i = 0; i < kFeatures; ++i) {
        // The count test makes this a one-time step per feature, so calling it on each
        // continuation does not reset an established mean.
        if (weight(i) == 0.0 || !hasStatistics(i) || nbObservations[i] != 1.0)
            continue;
        nbMeanUpdates[i] += 1;
        initFeatureMean(state, i);
        // Feature 3 keeps a mean histogram without a deviation here, and feature 5 keeps neither.
        if (i != 3 && i != 5)
            initFeatureStdDev(i);
    }
}

// Sets the starting value of one feature. Called through initFtMeanAndStdDev it sees only the
// features with statistics; the remaining cases apply to direct calls.
void CTPObject::initFeatureMean(const type_feature_state_LPO& state, int i)
{
    switch (i) {
    case 1: case 2: case 8: case 9: case 11:
        ftMean[i] = state.ftValues[i];
        break;
    case 3:
        ftData.colHist = state.colHist;
        break;
    case 4: case 6:
        ftMean[i] = 0.5f;
        break;
    case 0: case 7:
        // Reads the newest linked node, so setCurrentData must have attached it first. The start
        // value is half the object's height, in 3D for feature 0 and in image pixels for feature
        // 7, where an odd height is rounded down.
        if (actor && !actor->getLinkedPhysicalObjectList().empty()) {
            const auto& o = *actor->getLinkedPhysicalObjectList().back()->physicalObject;
            ftMean[i] = i == 0 ? o.getInformation3D().getHeight() / 2.0f : float(o.getBoundingBox2D().height / 2);
        }
        break;
    case 10:
        vtDirections.clear();
        lastDirection = kNoDirection;
        break;
    default:
        break;
    }
}

void CTPObject::initFeatureStdDev(int i)
{
    ftStdDev[i] = 0.0f;
    ftSqDevSum[i] = 0.0f;
}

void CTPObject::updateFtMeanAndStdDev(const type_feature_state_LPO& state, const std::vector<type_feature_compare>& comparisons)
{
    for (int i = 0; i < kFeatures; ++i) {
        if (weight(i) == 0.0 || !hasStatistics(i) || !(nbObservations[i] > 1))
            continue;
        // Raised before the two updates because both divide by the new count. Initialisation left
        // it at 1, so it is at least 2 here and the deviation's divisor is at least 1.
        nbMeanUpdates[i] += 1;
        updateFeatureMean(state, comparisons, i);
        // The mean has to be updated first: the deviation needs the mean from before this value
        // and the one after it.
        if (i == 1 || i == 8 || i == 9)
            updateFeatureStdDev(state, comparisons, i);
    }
}

void CTPObject::updateFeatureMean(const type_feature_state_LPO& state, const std::vector<type_feature_compare>& comparisons, int i)
{
    // Of the previous statistics only the histogram is ever read.
    prevFtData.colHist = ftData.colHist;
    // The snapshot is taken anew for each feature, so the entry of feature i holds its value from
    // before this frame when updateFeatureStdDev reads it.
    std::copy(ftMean, ftMean + kFeatures, prevFtMean);
    std::copy(ftStdDev, ftStdDev + kFeatures, prevFtStdDev);
    std::copy(nbMeanUpdates, nbMeanUpdates + kFeatures, prevNbMeanUpdates);
    std::copy(nbObservations, nbObservations + kFeatures, prevNbObservations);
    if (i == 5 || i == 10)
        return;
    if (i == 3) {
        updateMeanColHst(state.colHist);
        return;
    }
    bool valid = true;
    const double v = getCurrValOfStandFt(state, comparisons, unsigned(i), &valid);
    if (!valid)
        return;
    const double n = nbMeanUpdates[i];
    // Running mean without stored samples: a mean of 10 over two values and a third value of 16
    // give (10 * 2 + 16) / 3 = 12.
    ftMean[i] = float((double(ftMean[i]) * (n - 1) + v) / n);
}

void CTPObject::updateFeatureStdDev(const type_feature_state_LPO& state, const std::vector<type_feature_compare>& comparisons,
                                    int i)
{
    if (i == 5 || i == 10)
        return;
    if (i == 3) {
        updateStdDevColHst(state);
        return;
    }
    bool valid = true;
    const double v = getCurrValOfStandFt(state, comparisons, unsigned(i), &valid);
    if (!valid)
        return;
    // Welford's running sum of squared deviations. Continuing 10, 10, 16, the mean goes from 10 to
    // 12, the sum grows by (16 - 10) * (16 - 12) = 24, and the sample deviation is sqrt(24 / 2),
    // about 3.46.
    ftSqDevSum[i] += float((v - prevFtMean[i]) * (v - ftMean[i]));
    ftStdDev[i] = float(std::sqrt(ftSqDevSum[i] / (nbMeanUpdates[i] - 1)));
}

void CTPObject::updateMeanColHst(const std::vector<double>& h)
{
    const double n = nbFrames;
    // A plain average at first, then a sliding one: frame 2 weighs old and new 0.5 each, frame 10
    // reaches 0.9 to 0.1, and later frames stay there so the histogram keeps adapting. The count
    // is of all frames, including those that skipped the update, and must be at least 1.
    const double b = n > 10 ? 0.9 : (n - 1) / n;
    if (ftData.colHist.size() < h.size())
        ftData.colHist.resize(h.size(), 0.0);
    for (std::size_t k = 0; k < h.size(); ++k)
        ftData.colHist[k] = b * ftData.colHist[k] + (1 - b) * h[k];
}

void CTPObject::updateStdDevColHst(const type_feature_state_LPO& state)
{
    const float a = CommonLTT::simiBwTwoHst(state.colHist, prevFtData.colHist);
    float b = CommonLTT::simiBwTwoHst(state.colHist, ftData.colHist);
    // If either comparison returns -1 the product becomes 0 and the sum stays as it was; without
    // this, two results of -1 would add 1.
    if (a == -1.0f || b == -1.0f)
        b = 0.0f;
    ftSqDevSum[3] += a * b;
    ftStdDev[3] = float(std::sqrt(ftSqDevSum[3] / (nbMeanUpdates[3] - 1)));
}

void CTPObject::insertDCol(const type_feature_state_LPO& state)
{
    if (!state.dCol)
        return;
    ftData.vtDCol.push_back(state.dCol);
    // Drops the oldest entry once the limit is passed, so the list stays short and ordered from
    // oldest to newest.
    if (ftData.vtDCol.size() > std::size_t(CommonLTT::nbFramesDC))
        ftData.vtDCol.erase(ftData.vtDCol.begin());
}

// A comparison missing from a list that is too short gives 0 and still counts as valid; only a
// feature without a scalar value clears the flag.
double CTPObject::getCurrValOfStandFt(const type_feature_state_LPO& state,
                                      const std::vector<type_feature_compare>& c, unsigned int i, bool* valid)
{
    if (valid)
        *valid = true;
    const bool compared = i < c.size();
    switch (i) {
    case 0: case 7:
        return compared ? c[i].value : 0.0;
    case 4: case 6:
        return compared ? double(c[i].score) * double(c[i].reliability) : 0.0;
    case 1: case 8: case 9:
        return state.ftValues[i];
    default:
        VYR_LOG(17) << "Long-term stage: feature" << i << "has no current value";
        if (valid)
            *valid = false;
        return 0.0;
    }
}

double CTPObject::computeFeatureScore(const Ptr& track, const type_feature_state_LPO& state, const std::vector<type_feature_compare>& c,
                                      unsigned int i, bool trace)
{
    const double p = i < c.size() ? double(c[i].score) * double(c[i].reliability) : 0.0;
    // An index outside the feature arrays gets 0 observations; it then ends in the default case,
    // where the validity test stops it before the mean and deviation are read.
    const int observations = i < unsigned(kFeatures) ? int(track->nbObservations[i]) : 0;
    // Maturity of the track for this feature: 25 observations give 0.5, and from 50 on it is 1.
    const double r = std::min(double(observations) / 50.0, 1.0);
    // Starts as the frame-to-frame score, which stands in for features that have no long-term
    // value to compare with.
    double lt = p;
    switch (i) {
    case 0: case 2: case 4: case 7: case 11:
        break;
    case 3:
        if (track->nbObservations[3] > 0)
            lt = CommonLTT::simiBwTwoHst(state.colHist, track->ftData.colHist);
        break;
    case 5:
        lt = track->nbObservations[5] > 0 ? 0.0 : p;
        break;
    case 6:
        lt = computeLTDColScore(track, state, c);
        break;
    default: {
        bool valid = true;
        const double v = getCurrValOfStandFt(state, c, i, &valid);
        if (!valid)
            break;
        const double m = track->ftMean[i], s = track->ftStdDev[i];
        // With no spread yet, the difference is taken relative to the sum: 12 against 8 gives
        // exp(-4 / 20), about 0.82. A sum that is not positive would make this meaningless, so the
        // frame-to-frame score is used.
        if (s == 0)
            lt = v + m > 0 ? std::exp(-std::fabs(v - m) / (v + m)) : p;
        else
            lt = std::exp(-0.5 * std::pow((v - m) / (3 * s), 2));
    }
    }
    // The long-term share grows with the square of the maturity, from a floor of 0.2 up to 0.8.
    // The floor holds up to 25 observations; 30 give 0.8 * 0.36 = 0.288.
    double w = 0.8;
    if (r < 1) {
        w = 0.8 * r * r;
        if (w < 0.2)
            w = 0.2;
    }
    // The long-term part is scaled by maturity as well, so young tracks score lower: with 30
    // observations, p = 0.5 and lt = 0.9 the result is 0.712 * 0.5 + 0.288 * 0.54, about 0.51.
    const double score = (1 - w) * p + w * (lt * r);
    if (trace)
        std::printf(" idx = %d F2F score = %.2f LT score = %.2f ftScore = %.2f LTScoreWeight = %.2f \n", int(i), p,
                    lt * r, score, w);
    return score;
}

double CTPObject::computeLTDColScore(const Ptr& track, const type_feature_state_LPO& state, const std::vector<type_feature_compare>&)
{
    const auto& colours = track->ftData.vtDCol;
    // The newest stored colour is left out of the average below, so at least two are needed;
    // otherwise the result is 0, not the frame-to-frame score.
    if (colours.size() < 2 || !state.dCol)
        return 0.0;
    double sum = 0.0;
    for (std::size_t k = 0; k + 1 < colours.size(); ++k)
        sum += 1.0 - CDominantColor::ReturnDist2(state.dCol.get(), colours[k].get(), 10);
    // Averages one minus the distance over all but the newest entry: three stored colours, the
    // older two at distances 0.2 and 0.4, give 0.7.
    return sum / double(colours.size() - 1);
}

} // namespace ltt
