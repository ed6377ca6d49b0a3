#pragma once

#include "assignment/Edge.h"
#include "f2f/Parameters.h"
#include "f2f/type_feature_state_LPO.h"
#include "ltt/CTPObject.h"
#include "ltt/PersonMemory.h"

#include "CSynchronizer.h"

#include <QSharedPointer>

#include <list>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class CMultiVectorsObjects;
class vyrDataActor;
class vyrDataLinkedPhysicalObject;
class vyrDataLinkedPhysicalObjectLink;

namespace ltt {

// The long-term stage of one tracker: per frame it gives every node an actor,
// either continuing a person seen in the last frames (maximum-weight
// assignment of the nodes to the waiting persons, scored through the
// frame-to-frame links), bringing back a remembered person where one is
// expected (PersonMemory: out from behind another person, out of a merged
// detection, after a fast change of posture), or starting a new person.
// Where a person's node splits in two, the node that fits them better (place,
// height, colours) goes on with them; where two nodes split from one person
// who carried a hidden one, the two go to the two persons the way that fits
// what each did before. Person
// numbers start at 1 per manager; a new person never takes a used one.
class CMultiVectorTPObject
{
public:
    using Node = QSharedPointer<vyrDataLinkedPhysicalObject>;
    using Link = QSharedPointer<vyrDataLinkedPhysicalObjectLink>;
    using Actor = QSharedPointer<vyrDataActor>;
    using Tpo = std::shared_ptr<CTPObject>;
    using Waiting = std::map<unsigned int, unsigned int>;

    void setSync(const CSynchronizer& stamp) { m_sync = stamp; }
    const CSynchronizer& getSync() const { return m_sync; }
    void setParameters(const Parameters& parameters) { m_parameters = parameters; }
    const Parameters& parameters() const { return m_parameters; }

    void createObjsFirstFrame(const std::list<Node>& lpos, CMultiVectorsObjects& objects, std::list<Actor>& actors,
                              std::vector<Tpo>& tpos);
    void setLinkByHungarian(const std::list<Node>& lpos, CMultiVectorsObjects& objects, std::list<Actor>& actors,
                            std::vector<Tpo>& tpos);
    void addVtTPO(std::vector<Tpo> tpos) { m_vtVtTPO.push_back(std::move(tpos)); }
    void removeOldTPO();

    void createTPOListFromLPO(const std::list<Node>& lpos, CMultiVectorsObjects& objects, std::list<Actor>& actors,
                              std::vector<Tpo>& tpos, std::set<unsigned int>& unused, const CSynchronizer& stamp);
    // Null (and a log entry) when the window's newest frame lacks the node.
    // `ident` 0: a new person number; else the person of that number starts
    // over (one remembered longer than the window holds their last frame).
    Tpo createNewMyTPO(CMultiVectorsObjects& objects, const Node& lpo, const CSynchronizer& stamp,
                       unsigned int ident = 0);
    // Person `ident` continued by the node, from their newest frame in the
    // window (through the frame-to-frame link when there is one), or started
    // over under their number when the window no longer holds them.
    Tpo continuePerson(CMultiVectorsObjects& objects, const Node& lpo, unsigned int ident, double score);
    // Null when the column's person or its link cannot be found.
    Tpo createMyTPO(CMultiVectorsObjects& objects, const Node& lpo, const Waiting& waiting, unsigned int column,
                    double score, std::map<unsigned int, type_link_to_son> links, const CSynchronizer& stamp);
    Link getBestFatherLink(const Node& lpo, const Waiting& waiting, unsigned int column, Tpo& father, int& back);
    std::vector<std::vector<Edge>> computeScoreMatrix(const std::list<Node>& lpos, CMultiVectorsObjects& objects,
                                                      const Waiting& idToColumn, const Waiting& waiting);
    // The score matrix's weights as the assignment weighs them: cells below
    // f2fThrld (and cells that are not finite) count 0, as cells that no link
    // reaches.
    std::vector<std::vector<double>> acceptableOnly(const std::vector<std::vector<Edge>>& matrix) const;
    void computeCostAtRow(std::vector<std::vector<Edge>>& matrix, unsigned int row, const std::list<Link>& fatherLinks,
                          const type_feature_state_LPO& state, const Waiting& idToColumn);
    float computeLinkScore(const Tpo& track, const type_feature_state_LPO& state, const std::vector<type_feature_compare>& comparisons);
    double findPairScore(int fatherId, int sonId) const;
    void insertPairScore(int fatherId, int sonId, double score);
    bool findTPObject(int lpoId, unsigned int depth, Tpo& out);
    bool findTPObjectWithTPOId(unsigned int actorId, Tpo& out, int& back) const;
    void removeInMapLPOIdToLTTTPO(Tpo tpo);
    void updateMapIdWaiting(const std::set<unsigned int>& matched, Waiting& waiting) const;

    // Whether weight k is the only positive weight (and is not 0).
    bool isUniqueFeature(int k) const;
    // Greedy linking, an alternative to setLinkByHungarian with the same
    // inputs and outputs: each node takes its best-scoring father (at least
    // f2fThrld), each father keeps only its best-scoring son, the pairs are
    // fixed and the rest searched again; a node without a father starts a
    // new person.
    void setLink(const std::list<Node>& lpos, CMultiVectorsObjects& objects, std::list<Actor>& actors,
                 std::vector<Tpo>& tpos);
    // The father link of the node whose person scores best (strictly above
    // the others and 0, and at least f2fThrld); false when there is none.
    bool searchBestFather(const Node& lpo, const type_feature_state_LPO& state, Tpo& father, Link& link,
                          float& score);
    // Continues the person of every father of `links` with its son, when the
    // son is still pending, and takes the son off `pending`.
    void convertToFixedLink(const std::map<unsigned int, type_link_to_son>& links, const std::list<Node>& lpos,
                            std::list<Node>& pending, CMultiVectorsObjects& objects, std::list<Actor>& actors,
                            std::vector<Tpo>& tpos);
    // Records node `id` as continued in the frame `back` frames before the
    // newest of the window's continued identifiers; false when the window
    // holds no such frame.
    static bool update_m_vtLPOFatherIds(CMultiVectorsObjects& objects, int id, int back);

    const std::vector<std::vector<Tpo>>& history() const { return m_vtVtTPO; }
    const Waiting& waiting() const { return m_mapIdWaiting; }
    const PersonMemory& memory() const { return m_memory; }
    double nextTPOId() const { return m_nextTPOId; }
    std::size_t cachedLookups() const { return m_mapLPOIdToLTTTPO.size(); }

private:
    int window() const { return int(m_parameters.timeWd); }
    void enterWaiting(const std::vector<Tpo>& tpos);
    // Whether the node has a frame-to-frame link from node `fatherId`.
    static bool hasFather(const Node& lpo, int fatherId);
    // Position and colour of each node, in order (empty colour without one).
    std::vector<PersonMemory::Sighting> sightingsOf(const std::vector<Node>& rows, CMultiVectorsObjects& objects) const;
    // The tracked person a father link leads to and the link's score (cached
    // per father and son); false when the father's person is unknown or
    // already continued.
    bool scoreFatherLink(const Link& link, const type_feature_state_LPO& state, bool trace, Tpo& candidate,
                         double& score);

    std::vector<std::vector<Tpo>> m_vtVtTPO;
    std::map<int, std::pair<double, Tpo>> m_mapLPOIdToLTTTPO;
    CSynchronizer m_sync;
    std::map<std::pair<int, int>, double> m_mapPairScore;
    Waiting m_mapIdWaiting;
    double m_nextTPOId = 1.0;
    Parameters m_parameters;
    PersonMemory m_memory;
};

} // namespace ltt
