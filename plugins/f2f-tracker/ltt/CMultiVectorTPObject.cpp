/*
 * Carries person identifiers from frame to frame by giving each node of the newest frame either a
 * known person or a new one. setLinkByHungarian drives a frame: it scores nodes against the
 * waiting persons, solves the assignment, lets the person memory swap or bring back identifiers,
 * and then builds one tracked object per node. The scores come from father links, which lead
 * through findTPObject to the stored frames in m_vtVtTPO, newest last. Three shared states tie the
 * steps together: the waiting map with an age per person, the pair scores of the current call, and
 * the cache from node to tracked object. Identifier 0 means no person throughout.
 */
#include "ltt/CMultiVectorTPObject.h"

#include "KuhnMunkres.h"
#include "assignment/Edge.h"
#include "f2f/CMobileObject.h"
#include "f2f/CMultiVectorsObjects.h"
#include "ltt/Constant.h"

#include "vyrDataActor.h"
#include "vyrDataLinkedPhysicalObject.h"
#include "vyrDataLinkedPhysicalObjectLink.h"
#include "vyrDataPhysicalObject.h"
#include "vyrLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ltt {

// An identifier already in the map keeps its age, because emplace does not overwrite. A continued
// person restarts at 1 only because updateMapIdWaiting has erased them just before.
void CMultiVectorTPObject::enterWaiting(const std::vector<Tpo>& tpos)
{
    for (const Tpo& t : tpos)
        m_mapIdWaiting.emplace(t->actor->getIdent(), 1u);
}

// Starts a tracked object without a father. A non-zero ident carries on a known person whose
// earlier object can't be linked to; 0 draws the next free number. Returns null when the node has
// no mobile object in the newest frame, so callers must check.
CMultiVectorTPObject::Tpo CMultiVectorTPObject::createNewMyTPO(CMultiVectorsObjects& objects, const Node& lpo,
                                                               const CSynchronizer& stamp, unsigned int ident)
{
    std::shared_ptr<CMobileObject> object = objects.getMyObjAtT(lpo);
    if (!object) {
        VYR_LOG(17) << "Long-term stage: node" << lpo->id << "is not in the newest frame; skipped";
        return nullptr;
    }
    Tpo tpo = std::make_shared<CTPObject>(double(stamp.getFrameNumber()), m_parameters);
    Actor actor(new vyrDataActor);
    actor->setReliability(0.0);
    if (ident != 0) {
        actor->setIdent(ident);
    } else {
        // The counter moves on only when a number is drawn from it, so reusing a known identifier
        // leaves no gap.
        actor->setIdent(static_cast<unsigned int>(m_nextTPOId));
        m_nextTPOId += 1;
    }
    tpo->createNewTPO(lpo, CTPObject::getExtFtState(object), actor, stamp);
    return tpo;
}

// Makes every node a new person without any linking. Nodes that are not in the newest frame are
// left out, so the output lists can be shorter than lpos.
void CMultiVectorTPObject::createTPOListFromLPO(const std::list<Node>& lpos, CMultiVectorsObjects& objects,
                                                std::list<Actor>& actors, std::vector<Tpo>& tpos,
                                                std::set<unsigned int>&, const CSynchronizer& stamp)
{
    for (const Node& lpo : lpos)
        if (Tpo tpo = createNewMyTPO(objects, lpo, stamp)) {
            actors.push_back(tpo->actor);
            tpos.push_back(tpo);
        }
}

// Takes the same path as later frames: while nobody is waiting the score matrix is skipped, and
// nodes become new persons unless the memory reclaims someone.
void CMultiVectorTPObject::createObjsFirstFrame(const std::list<Node>& lpos, CMultiVectorsObjects& objects,
                                                std::list<Actor>& actors, std::vector<Tpo>& tpos)
{
    setLinkByHungarian(lpos, objects, actors, tpos);
}

// Works on arrays indexed by row, the node's position in lpos: person, score and sightings.
// Decisions only move identifiers between rows until the last loop creates the objects, so the
// swaps need nothing undone. tpos must be empty on entry, since the closing loop matches its
// entries from index 0 against the rows.
void CMultiVectorTPObject::setLinkByHungarian(const std::list<Node>& lpos, CMultiVectorsObjects& objects,
                                              std::list<Actor>& actors, std::vector<Tpo>& tpos)
{
    // Pair scores hold for one call only; scoreFatherLink fills the map again as links are scored.
    m_mapPairScore.clear();
    const std::vector<Node> rows(lpos.begin(), lpos.end());
    // The person each node continues (0: a new person), and how.
    std::vector<unsigned int> person(rows.size(), 0u);
    std::vector<double> score(rows.size(), 0.0);
    // Identifiers given to some row. The swaps below only move an identifier to another row, so
    // the set stays right without an update.
    std::set<unsigned int> continued;
    if (!rows.empty() && !m_mapIdWaiting.empty()) {
        Waiting idToColumn;
        unsigned int column = 0;
        // Columns follow the ascending order of the identifiers in m_mapIdWaiting. The map must
        // not change before std::next turns a column back into an identifier below.
        for (const auto& entry : m_mapIdWaiting)
            idToColumn[entry.first] = column++;
        const std::vector<std::vector<Edge>> matrix = computeScoreMatrix(lpos, objects, idToColumn, m_mapIdWaiting);
        const std::vector<int> assigned = kuhnMunkres::assign(acceptableOnly(matrix));
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const int c = assigned[row];
            // The matrix is square, so a column at or past the number of waiting persons is
            // padding: with 3 nodes and 2 persons, column 2 stands for nobody. The negated
            // comparison also turns away a score that is not a number.
            if (c < 0 || std::size_t(c) >= m_mapIdWaiting.size() || !(matrix[row][std::size_t(c)].weight >= m_parameters.f2fThrld))
                continue;
            person[row] = std::next(m_mapIdWaiting.begin(), c)->first;
            score[row] = matrix[row][std::size_t(c)].weight;
            continued.insert(person[row]);
        }
    }
    const std::vector<PersonMemory::Sighting> sightings = sightingsOf(rows, objects);
    const std::int64_t ms = m_sync.toMSecsSinceEpoch();
    // A person's last node split in two (two people detected as one come
    // apart): the node that fits the person better goes on with them.
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (person[row] == 0)
            continue;
        Tpo last;
        int back = 0;
        // Only a person whose last object lies in the newest stored frame (back 1) is looked at;
        // after a gap the rows are left as assigned.
        if (!findTPObjectWithTPOId(person[row], last, back) || back != 1)
            continue;
        // The rival must be unclaimed and have that same last node among its fathers. After a swap
        // this row holds 0, so the search stops.
        for (std::size_t other = 0; other < rows.size(); ++other)
            if (person[other] == 0 && hasFather(rows[other], last->getLPOId()) &&
                m_memory.fitsBetter(person[row], sightings[row], sightings[other], ms)) {
                std::swap(person[row], person[other]);
                std::swap(score[row], score[other]);
                break;
            }
    }
    // Nodes that continue nobody bring back a remembered person where one is
    // expected.
    std::vector<std::size_t> unclaimed;
    // Entry k of open belongs to row unclaimed[k], and the answer of reclaim is read with the same
    // index.
    std::vector<PersonMemory::Sighting> open;
    for (std::size_t row = 0; row < rows.size(); ++row)
        if (person[row] == 0) {
            unclaimed.push_back(row);
            open.push_back(sightings[row]);
        }
    if (!open.empty()) {
        const std::vector<unsigned int> back = m_memory.reclaim(open, ms, continued);
        for (std::size_t k = 0; k < unclaimed.size(); ++k)
            if (back[k] != 0) {
                person[unclaimed[k]] = back[k];
                // A reclaimed person has no link score, so the lowest score that would have been
                // accepted stands in as the reliability.
                score[unclaimed[k]] = m_parameters.f2fThrld;
                continued.insert(back[k]);
            }
    }
    // A person back in sight beside the person who carried them (a split of
    // two who were detected as one, or who hid one another): the two nodes go
    // to the two persons the way that fits what each did before.
    for (std::size_t row = 0; row < rows.size(); ++row) {
        // Read afresh for each row, because an earlier swap may have changed who is here. A
        // carrier of 0 means there is no pair to check.
        const unsigned int returning = person[row];
        const unsigned int carrier = returning != 0 ? m_memory.carrierOf(returning) : 0u;
        if (carrier == 0)
            continue;
        for (std::size_t other = 0; other < rows.size(); ++other)
            if (other != row && person[other] == carrier &&
                m_memory.pairedTheOtherWay(returning, carrier, sightings[row], sightings[other], ms)) {
                std::swap(person[row], person[other]);
                std::swap(score[row], score[other]);
                break;
            }
    }
    for (std::size_t row = 0; row < rows.size(); ++row) {
        // If the person can't be continued, the node still gets an object, under a new identifier.
        // Only a node missing from the newest frame ends up without one.
        Tpo tpo = person[row] != 0 ? continuePerson(objects, rows[row], person[row], score[row]) : nullptr;
        if (!tpo)
            tpo = createNewMyTPO(objects, rows[row], m_sync);
        if (tpo) {
            actors.push_back(tpo->actor);
            tpos.push_back(tpo);
        }
    }
    // A frame without nodes leaves the waiting persons as they are.
    if (!rows.empty())
        updateMapIdWaiting(continued, m_mapIdWaiting);
    // Must follow the ageing step: entered earlier, this frame's persons would be erased or aged
    // at once instead of waiting with age 1 for the next frame.
    enterWaiting(tpos);
    std::vector<PersonMemory::Sighting> frame;
    // tpos has no entry for a row whose object could not be made, so t advances only when the node
    // identifiers agree. With rows 5, 6, 7 and objects for 5 and 7, row 6 is passed over and t
    // stays at 1 until row 7.
    for (std::size_t row = 0, t = 0; row < rows.size() && t < tpos.size(); ++row) {
        if (tpos[t]->getLPOId() != rows[row]->id)
            continue;
        PersonMemory::Sighting s = sightings[row];
        s.ident = tpos[t]->actor->getIdent();
        frame.push_back(s);
        ++t;
    }
    // Called for a frame without nodes too, with an empty list, so the memory is given the time of
    // every call.
    m_memory.seen(frame, ms);
}

// Links whose father is gone are passed over rather than taken as a match.
bool CMultiVectorTPObject::hasFather(const Node& lpo, int fatherId)
{
    for (const Link& link : lpo->getFatherLinks())
        if (link->getFather() && link->getFather()->id == fatherId)
            return true;
    return false;
}

// Returns one sighting per row, in row order. A node without a physical object keeps a default
// sighting so the indices still fit, and colour is filled only when the mobile object is found.
std::vector<PersonMemory::Sighting> CMultiVectorTPObject::sightingsOf(const std::vector<Node>& rows,
                                                                      CMultiVectorsObjects& objects) const
{
    std::vector<PersonMemory::Sighting> sightings(rows.size());
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const Node& lpo = rows[row];
        if (!lpo || !lpo->physicalObject)
            continue;
        const Information3D info = lpo->physicalObject->getInformation3D();
        sightings[row].position = info.getCentroidPosition();
        sightings[row].height = info.getHeight();
        if (std::shared_ptr<CMobileObject> object = objects.getMyObjAtT(lpo))
            sightings[row].colour = CTPObject::getExtFtState(object).colHist;
    }
    return sightings;
}

// Links the node to the person's newest object in the window. When there is none, or it already
// has a son, a fatherless object takes over the identifier instead, so one object never gets two
// sons here.
CMultiVectorTPObject::Tpo CMultiVectorTPObject::continuePerson(CMultiVectorsObjects& objects, const Node& lpo,
                                                               unsigned int ident, double score)
{
    Tpo father;
    int back = 0;
    if (!findTPObjectWithTPOId(ident, father, back) || father->actor->hasSon())
        return createNewMyTPO(objects, lpo, m_sync, ident); // out of the window: the identifier alone goes on
    Link link;
    // A person who was reclaimed or swapped to this row may have no link from their last node. The
    // link then stays empty and an empty list of comparisons is passed on.
    const int last = father->getLPOId();
    for (const Link& candidate : lpo->getFatherLinks())
        if (candidate->getFather() && candidate->getFather()->id == last)
            link = candidate;
    // This map serves this one node; the entry is stored under the person's identifier and
    // supplies both the reliability and the data for updateData.
    CTPObject::LinkMap links;
    CTPObject::updateLink(ident, unsigned(lpo->id), float(score),
                          link ? link->featureComparisons : std::vector<type_feature_compare>(), links);
    const auto entry = links.find(ident);
    Actor actor(new vyrDataActor);
    actor->setReliability(double(entry->second.score));
    Tpo tpo = std::make_shared<CTPObject>(double(m_sync.getFrameNumber()), m_parameters);
    // The father is changed only after this succeeds, so a failure leaves it free and the caller
    // can start a new person.
    if (!tpo->updateData(objects, father, actor, lpo, entry, m_sync))
        return nullptr;
    father->actor->setHasSon(true);
    // The father's node is continued: the frame-to-frame look-back must not
    // link it again.
    update_m_vtLPOFatherIds(objects, last, back);
    father->removeAllSonLinks();
    // Drops the cached way from the father's node to its object. A later scan can still find the
    // object, but scoreFatherLink then rejects it because it has a son.
    removeInMapLPOIdToLTTTPO(father);
    return tpo;
}

std::vector<std::vector<double>> CMultiVectorTPObject::acceptableOnly(const std::vector<std::vector<Edge>>& matrix) const
{
    // A pair scored below the threshold is never continued (a new person
    // starts instead), so it must not count in the assignment either: worth
    // as much as no pair, it cannot take a person away from a node whose
    // score would have been accepted. A score that is not finite would stall
    // the solver's label steps: it counts as no pair too.
    std::vector<std::vector<double>> weights(matrix.size());
    // With a threshold of 0.6, a row of 0.55, 0.70 and NaN becomes 0, 0.70 and 0. The caller
    // checks the assignment against the unfiltered matrix, so a pair chosen at weight 0 is still
    // refused.
    for (std::size_t row = 0; row < matrix.size(); ++row)
        for (const Edge& cell : matrix[row])
            weights[row].push_back(cell.weight >= m_parameters.f2fThrld && std::isfinite(cell.weight) ? cell.weight
                                                                                                      : 0.0);
    return weights;
}

// Builds a square matrix, as large as the greater of the node and person counts; cells that are
// never scored keep the default weight of Edge. waiting only sets the size, while idToColumn
// places the scores.
std::vector<std::vector<Edge>> CMultiVectorTPObject::computeScoreMatrix(const std::list<Node>& lpos,
                                                                        CMultiVectorsObjects& objects,
                                                                        const Waiting& idToColumn, const Waiting& waiting)
{
    const std::size_t size = std::max(lpos.size(), waiting.size());
    std::vector<std::vector<Edge>> matrix(size, std::vector<Edge>(size));
    unsigned int row = 0;
    for (const Node& lpo : lpos) {
        std::shared_ptr<CMobileObject> object = objects.getMyObjAtT(lpo);
        if (object)
            computeCostAtRow(matrix, row, lpo->getFatherLinks(), CTPObject::getExtFtState(object), idToColumn);
        else
            VYR_LOG(17) << "Long-term stage: node" << lpo->id << "is not in the newest frame; no score";
        // Counts up even when the node had no object, so that row numbers keep matching the
        // positions in lpos.
        ++row;
    }
    return matrix;
}

// Fills the cells of one node, one per father link that leads to a waiting person without a son.
// Should two links lead to the same person, the later one in the list stays.
void CMultiVectorTPObject::computeCostAtRow(std::vector<std::vector<Edge>>& matrix, unsigned int row,
                                            const std::list<Link>& fatherLinks, const type_feature_state_LPO& state,
                                            const Waiting& idToColumn)
{
    for (const Link& link : fatherLinks) {
        Tpo candidate;
        double score = 0.0;
        if (!scoreFatherLink(link, state, m_parameters.displayDebug, candidate, score))
            continue;
        const auto column = idToColumn.find(candidate->actor->getIdent());
        if (column == idToColumn.end())
            continue;
        matrix[row][column->second].weight = score;
    }
}

// Weighted mean of the feature scores, in which a single feature below its threshold brings the
// whole score to 0. Weights 1 and 3 with scores 0.9 and 0.5 give (0.9 + 1.5) / 4 = 0.6, provided
// both reach their thresholds.
float CMultiVectorTPObject::computeLinkScore(const Tpo& track, const type_feature_state_LPO& state,
                                             const std::vector<type_feature_compare>& comparisons)
{
    // Comes first because the thresholds in Constant are read in the loop.
    Constant::init();
    float sumW = 0.0f, sumWS = 0.0f;
    const std::vector<double>& weights = m_parameters.vtFtWeights;
    for (unsigned int f = 0; f < 12 && f < weights.size(); ++f) {
        const double w = weights[f];
        // Features 7, 10 and 11 take no part here whatever their weight, so they don't thin out
        // the mean either.
        if (w == 0.0 || f == 7 || f == 10 || f == 11)
            continue;
        // Until the track has an observation for feature 4, it is left out of both sums and
        // neither raises nor lowers the score.
        if (f == 4 && !(track->nbObservations[4] > 0))
            continue;
        const double s = CTPObject::computeFeatureScore(track, state, comparisons, f, m_parameters.displayDebug);
        // A score that is not a number passes this test and carries into the mean; acceptableOnly
        // later counts such a pair as none.
        if (Constant::vtFtThrld[f] > s) {
            std::printf(" return 0 with ft = %d \n", int(f));
            return 0.0f;
        }
        sumW = float(sumW + w);
        sumWS = float(sumWS + s * w);
    }
    // With no feature counted there is no mean, and the pair scores 0 instead of dividing by zero.
    const float score = sumW > 0.0f ? sumWS / sumW : 0.0f;
    if (m_parameters.displayDebug)
        std::printf("total score = %.2f \n\n", score);
    return score;
}

// Returns -1 for a pair not scored yet, which scoreFatherLink takes as the sign to compute it. The
// key is father first, then son.
double CMultiVectorTPObject::findPairScore(int fatherId, int sonId) const
{
    const auto it = m_mapPairScore.find({fatherId, sonId});
    return it == m_mapPairScore.end() ? -1.0 : it->second;
}

void CMultiVectorTPObject::insertPairScore(int fatherId, int sonId, double score)
{
    m_mapPairScore.emplace(std::make_pair(fatherId, sonId), score);
}

// Finds the tracked object behind a father node and scores it against the son's state. Returns
// false, with score untouched, when an end of the link is gone, no object is found or the object
// already has a son. candidate may still be set in the last case.
bool CMultiVectorTPObject::scoreFatherLink(const Link& link, const type_feature_state_LPO& state, bool trace,
                                           Tpo& candidate, double& score)
{
    const Node father = link->getFather(), son = link->getSon();
    if (!father || !son)
        return false;
    // A negative window is raised to 0 first, since the conversion to unsigned would make it a
    // huge depth.
    if (!findTPObject(father->id, unsigned(std::max(window(), 0)), candidate)) {
        VYR_LOG(17) << "Long-term stage: no tracked person for father node" << father->id << "; link skipped";
        return false;
    }
    if (candidate->actor->hasSon())
        return false;
    if (trace)
        std::printf(" lposon id = %d  candFatherTPOId = %d \n\n", son->id, int(candidate->actor->getIdent()));
    score = findPairScore(father->id, son->id);
    // A link met again within the same call takes its stored score, so the features are compared
    // once per pair.
    if (score == -1) {
        score = computeLinkScore(candidate, state, link->featureComparisons);
        insertPairScore(father->id, son->id, score);
    }
    return true;
}

// Turns a matrix column back into a person by map order, then looks for the link from that
// person's last node. father and back can be set even when the returned link is empty, so callers
// test the link.
CMultiVectorTPObject::Link CMultiVectorTPObject::getBestFatherLink(const Node& lpo, const Waiting& waiting,
                                                                   unsigned int column, Tpo& father, int& back)
{
    if (column >= waiting.size())
        return Link();
    const unsigned int id = std::next(waiting.begin(), column)->first;
    if (!findTPObjectWithTPOId(id, father, back))
        return Link();
    const int last = father->getLPOId();
    for (const Link& link : lpo->getFatherLinks())
        if (link->getFather() && link->getFather()->id == last)
            return link;
    return Link();
}

// Does the work of continuePerson starting from a matrix column, but insists on a real father link
// and returns null without one. links is a copy, so the entry added here does not reach the
// caller.
CMultiVectorTPObject::Tpo CMultiVectorTPObject::createMyTPO(CMultiVectorsObjects& objects, const Node& lpo,
                                                            const Waiting& waiting, unsigned int column, double score,
                                                            std::map<unsigned int, type_link_to_son> links,
                                                            const CSynchronizer& stamp)
{
    Tpo father;
    int back = 0;
    const Link link = getBestFatherLink(lpo, waiting, column, father, back);
    if (!link) {
        VYR_LOG(17) << "Long-term stage: no father link for node" << lpo->id << "; a new person starts";
        return nullptr;
    }
    Tpo tpo = std::make_shared<CTPObject>(double(stamp.getFrameNumber()), m_parameters);
    const unsigned int fatherIdent = father->actor->getIdent();
    CTPObject::updateLink(fatherIdent, unsigned(lpo->id), float(score), link->featureComparisons, links);
    const auto entry = links.find(fatherIdent);
    Actor actor(new vyrDataActor);
    actor->setReliability(double(entry->second.score));
    if (!tpo->updateData(objects, father, actor, lpo, entry, stamp))
        return nullptr;
    father->actor->setHasSon(true);
    // The father's node is continued: the frame-to-frame look-back must not
    // link it again.
    update_m_vtLPOFatherIds(objects, link->getFather()->id, back);
    father->removeAllSonLinks();
    removeInMapLPOIdToLTTTPO(father);
    return tpo;
}

// Looks up a tracked object by node identifier, first in the cache, whatever depth says, then from
// the newest stored frame backwards.
bool CMultiVectorTPObject::findTPObject(int lpoId, unsigned int depth, Tpo& out)
{
    if (m_vtVtTPO.empty())
        return false;
    const auto cached = m_mapLPOIdToLTTTPO.find(lpoId);
    if (cached != m_mapLPOIdToLTTTPO.end()) {
        out = cached->second.second;
        return true;
    }
    // Covers the newest frame plus depth older ones: depth 3 reads 4 frames, or 2 if only 2 are
    // stored. The subtraction relies on the empty check above.
    const std::size_t scan = std::min<std::size_t>(depth, m_vtVtTPO.size() - 1) + 1;
    for (std::size_t k = 0; k < scan; ++k)
        for (const Tpo& t : m_vtVtTPO[m_vtVtTPO.size() - 1 - k])
            if (t->getLPOId() == lpoId) {
                out = t;
                // The frame number is stored so that removeOldTPO can age the entry. The newest
                // stored frame counts as one before the current: at frame 100, k = 0 gives 99 and
                // k = 2 gives 97.
                m_mapLPOIdToLTTTPO[lpoId] = {double(m_sync.getFrameNumber()) - double(k) - 1.0, t};
                return true;
            }
    return false;
}

// Gives the person's newest object, as the scan runs backwards and stops at the first match. back
// is 1 for the newest stored frame, 2 for the one before it, and out and back are untouched on
// failure.
bool CMultiVectorTPObject::findTPObjectWithTPOId(unsigned int actorId, Tpo& out, int& back) const
{
    if (m_vtVtTPO.empty())
        return false;
    // With timeWd 3 the depth is 4, so up to 5 frames are read, the newest included.
    const std::size_t depth = std::size_t(std::max(0, int(1.0 + m_parameters.timeWd)));
    const std::size_t scan = std::min(depth, m_vtVtTPO.size() - 1) + 1;
    for (std::size_t k = 0; k < scan; ++k)
        for (const Tpo& t : m_vtVtTPO[m_vtVtTPO.size() - 1 - k])
            if (t->actor->getIdent() == actorId) {
                out = t;
                back = int(k) + 1;
                return true;
            }
    return false;
}

void CMultiVectorTPObject::removeInMapLPOIdToLTTTPO(Tpo tpo)
{
    m_mapLPOIdToLTTTPO.erase(tpo->getLPOId());
}

// Removes the continued persons and ages the others, dropping those whose age has reached the
// window. With a window of 3, a person entered at age 1 goes to 2 and 3 on the first two misses
// and is erased on the third.
void CMultiVectorTPObject::updateMapIdWaiting(const std::set<unsigned int>& matched, Waiting& waiting) const
{
    for (unsigned int id : matched)
        waiting.erase(id);
    const unsigned int w = unsigned(std::max(window(), 0));
    for (auto it = waiting.begin(); it != waiting.end();) {
        if (it->second < w) {
            ++it->second;
            ++it;
        } else {
            it = waiting.erase(it);
        }
    }
}

// Drops at most one frame per call, so it keeps the history bounded only if called as often as
// frames are added. With timeWd 3, keep is 8: once 8 frames are stored, the oldest goes and 7
// remain.
void CMultiVectorTPObject::removeOldTPO()
{
    const int keep = int(5.0 + m_parameters.timeWd);
    if (keep <= 0 || m_vtVtTPO.size() < std::size_t(keep))
        return;
    // The actors are released while the frame still holds its objects; after the erase they could
    // no longer be reached from here.
    for (const Tpo& t : m_vtVtTPO.front())
        t->actor->releaseTPO();
    m_vtVtTPO.erase(m_vtVtTPO.begin());
    // Cache entries hold shared pointers and would keep dropped objects alive and findable. At
    // frame 100 with keep 8, entries from frame 92 or earlier are erased.
    const double limit = double(m_sync.getFrameNumber()) - keep;
    for (auto it = m_mapLPOIdToLTTTPO.begin(); it != m_mapLPOIdToLTTTPO.end();)
        it = it->second.first <= limit ? m_mapLPOIdToLTTTPO.erase(it) : std::next(it);
}

} // namespace ltt
