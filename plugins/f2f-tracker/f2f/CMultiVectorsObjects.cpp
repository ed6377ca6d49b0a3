/*
 * Links each new frame's objects to those of earlier frames and keeps a sliding history for that
 * purpose. Frames, images and continued identifiers are separate lists read with the same index,
 * so storing and dropping have to keep them in step. computeF2FLinks takes the last stored frame
 * as the previous one and so must run before appendFrame; it then hands over to setLinkBackTPO for
 * the older frames. Nodes are cut out with releaseLPO before their frame is let go.
 */
#include "f2f/CMultiVectorsObjects.h"

#include "f2f/CMobileObject.h"
#include "f2f/Common.h"
#include "f2f/RGBImageInterface.h"
#include "mroLogger.h"
#include "vyrDataLinkedPhysicalObject.h"

#include <algorithm>
#include <cstdio>

CMultiVectorsObjects::~CMultiVectorsObjects()
{
    std::printf(" Destructor of CMultiVectorsObjects is called \n ");
    std::fflush(stdout);
    releaseFrames();
}

void CMultiVectorsObjects::resetImageHistory()
{
    m_images = std::make_shared<std::vector<Image>>();
}

int CMultiVectorsObjects::windowLimit() const
{
    // Below 2 the first frame would be dropped before it could be linked.
    return std::max(static_cast<int>(m_parameters.timeWd) + 5, 2);
}

void CMultiVectorsObjects::computeF2FLinks(const Image& image, const Frame& sons)
{
    if (!sons || sons->empty()) {
        std::puts(" The list of sons is empty ");
        return;
    }
    if (m_frames.empty())
        return;
    const std::size_t k = m_frames.size() - 1;
    // The image list can be shorter than the frame list, for instance after resetImageHistory; a
    // frame without an image then gets a null pointer instead of a read past the end.
    const Image fatherImage = m_images && k < m_images->size() ? (*m_images)[k] : Image();
    for (const std::shared_ptr<CMobileObject>& father : *m_frames[k])
        father->computeF2FLinks(sons, fatherImage, image);
    setLinkBackTPO(sons, image);
}

std::size_t CMultiVectorsObjects::setLinkBackTPO(const Frame& sons, const Image& image)
{
    if (!sons || sons->empty())
        return 0;
    const int window = static_cast<int>(m_parameters.timeWd);
    const int n = static_cast<int>(m_frames.size());
    // A window of 1 covers only the previous frame, which computeF2FLinks has handled already. A
    // window of 0 or less does no work either, because depth then comes out negative.
    if (window == 1 || n < 2)
        return sons->size();
    const int depth = std::min(window - 1, n - 1);
    for (const std::shared_ptr<CMobileObject>& son : *sons)
        for (int j = 1; j <= depth; ++j) {
            // Index n - 1 is the previous frame, so the look-back starts one before it. With
            // timeWd 4 and 10 stored frames, depth is 3 and k takes 8, 7 and 6, which lie 2, 3 and
            // 4 frames before the new one.
            const int k = n - 1 - j;
            const Image fatherImage =
                m_images && static_cast<std::size_t>(k) < m_images->size() ? (*m_images)[std::size_t(k)] : Image();
            for (const std::shared_ptr<CMobileObject>& father : *m_frames[std::size_t(k)])
                if (!father->hasSon(m_continued, k))
                    father->computeF2FLinksToASon(son, fatherImage, image, j + 1);
        }
    return sons->size();
}

void CMultiVectorsObjects::appendFrame(const Frame& frame, const Image& image)
{
    // A null frame is stored as an empty list, because the other methods dereference the entries
    // unchecked. A null image is stored as well, so that it still takes up its position.
    m_frames.push_back(frame ? frame : std::make_shared<std::vector<std::shared_ptr<CMobileObject>>>());
    if (!m_images)
        resetImageHistory();
    m_images->push_back(image);
}

void CMultiVectorsObjects::removeOldObjects()
{
    const std::size_t limit = static_cast<std::size_t>(windowLimit());
    // With timeWd 5 the limit is 10: a call that finds 10 frames drops one and leaves 9. One call
    // drops a single frame at most.
    if (m_frames.size() < limit)
        return;
    for (const std::shared_ptr<CMobileObject>& object : *m_frames.front())
        object->lpo->releaseLPO();
    // The list is shared, so clearing it also empties it for any other holder of this Frame. The
    // release loop has to come first, since it needs the objects.
    m_frames.front()->clear();
    m_frames.erase(m_frames.begin());
    // The frame indices have just moved down by one; the first entry goes too, so that index k
    // given to hasSon still means the same frame.
    std::vector<std::vector<int>>& continued = m_continued.m_vtLPOFatherIds;
    if (!continued.empty())
        continued.erase(continued.begin());
    if (m_images && m_images->size() >= limit)
        m_images->erase(m_images->begin());
}

std::shared_ptr<CMobileObject>
CMultiVectorsObjects::getMyObjAtT(const QSharedPointer<vyrDataLinkedPhysicalObject>& node) const
{
    if (node && !m_frames.empty())
        for (const std::shared_ptr<CMobileObject>& object : *m_frames.back())
            if (object->lpo->id == node->id)
                return object;
    mroLogger::instance()->write(
        17, QString("Node %1 is not in the newest frame of the history window; skipped").arg(node ? node->id : -1));
    return nullptr;
}

void CMultiVectorsObjects::releaseFrames()
{
    // Nodes and links hold each other: cut every stored node out of the
    // graph so that the nodes can be freed.
    for (const Frame& frame : m_frames)
        for (const std::shared_ptr<CMobileObject>& object : *frame)
            object->lpo->releaseLPO();
    m_vtFeatureReli.clear();
    m_frames.clear();
    if (m_images)
        m_images->clear();
    m_continued.m_vtLPOFatherIds.clear();
}

void CMultiVectorsObjects::release()
{
    std::printf(" Release of CMultiVectorsObjects is called \n ");
    std::fflush(stdout);
    releaseFrames();
}

void CMultiVectorsObjects::printData() const
{
    std::puts("Display multi-vectors of Objects: ");
    for (std::size_t k = 0; k < m_frames.size(); ++k) {
        std::printf("---------List %d---------\n", static_cast<int>(k));
        for (const std::shared_ptr<CMobileObject>& object : *m_frames[k])
            std::printf(" id = %d   ", object->lpo->id);
        std::printf("\n");
    }
    std::fflush(stdout);
}

bool CMultiVectorsObjects::analyseFeatures(const std::string& fileName)
{
    std::vector<float> means;
    if (m_frames.size() >= 2) {
        std::vector<double> sums;
        int objects = 0;
        // The newest frame's objects have no sons yet, so the frame before it is the latest that
        // can have links.
        for (const std::shared_ptr<CMobileObject>& object : *m_frames[m_frames.size() - 2]) {
            if (object->vtLinkSons.empty())
                continue;
            // The strict comparison below keeps the first record when several share the highest
            // probability.
            const type_link_son* best = &object->vtLinkSons.front();
            for (const type_link_son& record : object->vtLinkSons)
                if (record.probability > best->probability)
                    best = &record;
            // Grows to the longest feature list met, filling with zeros. An object with fewer
            // features therefore counts as 0 in the means of those it lacks.
            if (sums.size() < best->vtFtCompare.size() + 1)
                sums.resize(best->vtFtCompare.size() + 1, 0.0);
            sums[0] += best->probability;
            for (std::size_t i = 0; i < best->vtFtCompare.size(); ++i)
                sums[i + 1] += best->vtFtCompare[i].score * best->vtFtCompare[i].reliability;
            ++objects;
        }
        // Without a linked object sums is empty, so there is no division by zero. Best
        // probabilities of 0.8 and 0.6 give a first mean of 0.7.
        for (double sum : sums)
            means.push_back(static_cast<float>(sum / objects));
    }
    m_vtFeatureReli.push_back(means);
    return f2f::Common::writeFeatureReliability(fileName, means);
}
