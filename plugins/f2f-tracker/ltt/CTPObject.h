#pragma once

#include "f2f/Parameters.h"
#include "f2f/type_feature_state_LPO.h"
#include "ltt/type_TPO_feature_data.h"
#include "ltt/type_link_to_son.h"

#include "CSynchronizer.h"
#include "type_feature_compare.h"

#include <QSharedPointer>

#include <map>
#include <memory>
#include <vector>

class CMobileObject;
class CMultiVectorsObjects;
class vyrDataActor;
class vyrDataLinkedPhysicalObject;

namespace ltt {

// One frame of one tracked person: writes the person's actor from the node
// the frame gave it and carries the person's appearance statistics (running
// mean and deviation of the scalar features, mean colour histogram, recent
// dominant colours) from father to son.
class CTPObject
{
public:
    using Node = QSharedPointer<vyrDataLinkedPhysicalObject>;
    using Ptr = std::shared_ptr<CTPObject>;
    using LinkMap = std::map<unsigned int, type_link_to_son>;

    static constexpr int kFeatures = 12;
    static constexpr std::size_t kMaxLinkedObjects = 20;
    static constexpr double kNoDirection = 7.283185307178;

    CTPObject(const double& frame, const Parameters& parameters);
    // The same, holding `actor` from the start.
    CTPObject(QSharedPointer<vyrDataActor> actor, const double& frame, const Parameters& parameters);
    ~CTPObject();

    // Id of the newest node of the actor's linked objects; -1 when there is
    // no actor or no node.
    int getLPOId() const;

    void initProperties(const double& frame);
    static void clearFeatureData(type_TPO_feature_data& data);

    void createNewTPO(const Node& node, type_feature_state_LPO state, QSharedPointer<vyrDataActor>& actor,
                      const CSynchronizer& stamp);
    // False (and a log entry) when the window's newest frame lacks the node.
    bool updateData(CMultiVectorsObjects& history, Ptr father, QSharedPointer<vyrDataActor>& actor,
                    const Node& node, LinkMap::iterator link, const CSynchronizer& stamp);
    void setFatherData(Ptr father, QSharedPointer<vyrDataActor>& actor);
    void setCurrentData(const Node& node, QSharedPointer<vyrDataActor>& actor, type_feature_state_LPO state,
                        const CSynchronizer& stamp);
    void removeAllSonLinks();

    static void updateLink(unsigned int fatherId, unsigned int sonId, float score,
                           std::vector<type_feature_compare> comparisons, LinkMap& links);
    static type_feature_state_LPO getExtFtState(std::shared_ptr<CMobileObject>& object);

    void initFtMeanAndStdDev(type_feature_state_LPO state);
    void initFeatureMean(type_feature_state_LPO state, int i);
    void initFeatureStdDev(int i);
    void updateFtMeanAndStdDev(type_feature_state_LPO state, std::vector<type_feature_compare> comparisons);
    void updateFeatureMean(type_feature_state_LPO state, std::vector<type_feature_compare> comparisons, int i);
    void updateFeatureStdDev(type_feature_state_LPO state, std::vector<type_feature_compare> comparisons, int i);
    void updateMeanColHst(std::vector<double> histogram);
    void updateStdDevColHst(type_feature_state_LPO state);
    void insertDCol(type_feature_state_LPO state);

    // Current value of feature i; `valid` false (value 0) for a feature
    // without a scalar value.
    static double getCurrValOfStandFt(const type_feature_state_LPO& state,
                                      const std::vector<type_feature_compare>& comparisons, unsigned int i,
                                      bool* valid = nullptr);
    static double computeFeatureScore(Ptr track, type_feature_state_LPO state,
                                      std::vector<type_feature_compare> comparisons, unsigned int i, bool trace);
    static double computeLTDColScore(Ptr track, type_feature_state_LPO state,
                                     std::vector<type_feature_compare> comparisons);

    int nbFrames = 0;
    Parameters params;
    QSharedPointer<vyrDataActor> actor;
    type_TPO_feature_data ftData;
    float ftMean[kFeatures] = {};
    float ftStdDev[kFeatures] = {};
    double nbMeanUpdates[kFeatures] = {};
    double nbObservations[kFeatures] = {};
    type_TPO_feature_data prevFtData;
    float prevFtMean[kFeatures] = {};
    float prevFtStdDev[kFeatures] = {};
    double prevNbMeanUpdates[kFeatures] = {};
    double prevNbObservations[kFeatures] = {};
    float ftSqDevSum[kFeatures] = {};
    std::vector<double> vtDirections;
    double lastDirection = kNoDirection;
    double lastFrame = 0.0;

private:
    double weight(int i) const;
};

} // namespace ltt
