// Greedy linking of the long-term stage, beside the assignment of
// setLinkByHungarian.
#include "ltt/CMultiVectorTPObject.h"

#include "f2f/CMobileObject.h"
#include "f2f/CMultiVectorsObjects.h"
#include "ltt/CommonLTT.h"

#include "vyrDataActor.h"
#include "vyrDataLinkedPhysicalObject.h"
#include "vyrDataLinkedPhysicalObjectLink.h"
#include "vyrLog.h"

#include <algorithm>
#include <cstdio>

namespace ltt {

// The answer depends on the configured weights alone. With weights 0, 0.7, 0 it holds for k = 1,
// and with 0.1, 0.7, 0 it does not; an index outside the list gives false before any lookup.
bool CMultiVectorTPObject::isUniqueFeature(int k) const
{
    const std::vector<double>& weights = m_parameters.vtFtWeights;
    if (k < 0 || std::size_t(k) >= weights.size() || weights[std::size_t(k)] == 0.0)
        return false;
    for (std::size_t i = 0; i < weights.size(); ++i)
        if (i != std::size_t(k) && weights[i] > 0.0)
            return false;
    return true;
}

bool CMultiVectorTPObject::update_m_vtLPOFatherIds(CMultiVectorsObjects& objects, int id, int back)
{
    std::vector<std::vector<int>>& continued = objects.continuedIds().m_vtLPOFatherIds;
    // Counts back from the newest entry: with five frames held, back 0 picks index 4, back 4 picks
    // index 0 and back 5 gives -1. The signed type keeps an empty list at -1 instead of wrapping
    // to a huge index.
    const long frame = long(continued.size()) - 1 - back;
    if (back < 0 || frame < 0)
        return false;
    continued[std::size_t(frame)].push_back(id);
    return true;
}

bool CMultiVectorTPObject::searchBestFather(const Node& lpo, const type_feature_state_LPO& state, Tpo& father,
                                            Link& link, float& score)
{
    // Starting from 0 with a strict comparison means a zero score loses even when the threshold is
    // 0, and of two equal fathers the first listed stays.
    double best = 0.0;
    bool found = false;
    for (const Link& candidateLink : lpo->getFatherLinks()) {
        Tpo candidate;
        double candidateScore = 0.0;
        if (!scoreFatherLink(candidateLink, state, false, candidate, candidateScore))
            continue;
        if (candidateScore > best && candidateScore >= m_parameters.f2fThrld) {
            best = candidateScore;
            father = candidate;
            link = candidateLink;
            found = true;
        }
    }
    // Written even when no father qualifies, in which case it is 0; father and link are then left
    // as the caller passed them.
    score = float(best);
    return found;
}

void CMultiVectorTPObject::convertToFixedLink(const std::map<unsigned int, type_link_to_son>& links,
                                              const std::list<Node>& lpos, std::list<Node>& pending,
                                              CMultiVectorsObjects& objects, std::list<Actor>& actors,
                                              std::vector<Tpo>& tpos)
{
    for (const auto& entry : links) {
        Node son;
        // Searches the full list of the frame, not the pending one, so an unknown id is reported
        // as an error while a son that is merely no longer pending is skipped quietly below.
        if (!CommonLTT::findLPOSon(lpos, entry.second.lpoId, son)) {
            std::printf(" Error: Cannot find LPO with id = %d in the current list \n ", int(entry.second.lpoId));
            continue;
        }
        // A son that another father of this round has already continued.
        const auto waiting =
            std::find_if(pending.begin(), pending.end(), [&](const Node& n) { return n->id == son->id; });
        if (waiting == pending.end())
            continue;
        // Taken off before the continuation is tried, so the son leaves the list whatever the
        // outcome and the loop in setLink moves forward. The search above dereferences each
        // pending entry; setLink has dropped null nodes by then.
        pending.erase(waiting);

        Tpo father;
        int back = 0;
        Tpo tpo;
        if (findTPObjectWithTPOId(entry.first, father, back)) {
            tpo = std::make_shared<CTPObject>(double(m_sync.getFrameNumber()), m_parameters);
            // updateData wants a mutable iterator into a link map, while this one is const, so the
            // pair is copied into a map of its own.
            CTPObject::LinkMap own{entry};
            Actor actor(new vyrDataActor);
            actor->setReliability(double(entry.second.score));
            // The father is marked as continued only after success. On failure updateData returns
            // before taking anything from the father, so their trajectory and statistics stay
            // whole.
            if (tpo->updateData(objects, father, actor, son, own.begin(), m_sync)) {
                update_m_vtLPOFatherIds(objects, father->getLPOId(), back);
                father->removeAllSonLinks();
                father->actor->setHasSon(true);
                removeInMapLPOIdToLTTTPO(father);
            } else {
                tpo.reset();
            }
        } else {
            std::printf(" Error: Cannot find TPO father with TPO id = %d \n ", int(entry.first));
        }
        // A son that cannot continue its father starts a person of its own.
        if (!tpo)
            tpo = createNewMyTPO(objects, son, m_sync);
        if (tpo) {
            actors.push_back(tpo->actor);
            tpos.push_back(tpo);
        }
    }
}

void CMultiVectorTPObject::setLink(const std::list<Node>& lpos, CMultiVectorsObjects& objects,
                                   std::list<Actor>& actors, std::vector<Tpo>& tpos)
{
    // Scores are cached per father and son, so those of the previous call must go; within this
    // call the later rounds reuse them.
    m_mapPairScore.clear();
    std::list<Node> pending(lpos);
    while (!pending.empty()) {
        // Each round: every pending node proposes to its best father, each
        // father keeps its best son, and the kept pairs are fixed. A round
        // fixes at least one node, so the rounds end.
        std::map<unsigned int, type_link_to_son> links;
        for (auto it = pending.begin(); it != pending.end();) {
            const Node lpo = *it;
            std::shared_ptr<CMobileObject> object = lpo ? objects.getMyObjAtT(lpo) : nullptr;
            Tpo father;
            Link link;
            float score = 0.0f;
            if (object && searchBestFather(lpo, CTPObject::getExtFtState(object), father, link, score)) {
                // Two nodes may propose to the same father, say with 0.7 and 0.8. Only the 0.8
                // entry survives in links; the other node stays pending and looks for another
                // father in the next round.
                CTPObject::updateLink(father->actor->getIdent(), unsigned(lpo->id), score, link->featureComparisons,
                                      links);
                ++it;
                continue;
            }
            std::puts(" create new actor ");
            if (object)
                if (Tpo tpo = createNewMyTPO(objects, lpo, m_sync)) {
                    actors.push_back(tpo->actor);
                    tpos.push_back(tpo);
                }
            // A node that is null or absent from the window is dropped here without a person,
            // otherwise it would come up again in each round.
            it = pending.erase(it);
        }
        convertToFixedLink(links, lpos, pending, objects, actors, tpos);
    }
}

} // namespace ltt
