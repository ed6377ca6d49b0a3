/*
 * Maintains the graph nodes: their lists of neighbours and links, and the way they let go of them.
 * A node with a son link that names it as father is held by that link while it holds the link
 * itself, so its reference count cannot reach zero unaided. The destructor calls releaseLPO(), but
 * it cannot run while such a cycle stands, so the cycle has to be cut first.
 */
#include "vyrDataLinkedPhysicalObject.h"

#include "vyrDataPhysicalObject.h"
#include "vyrLog.h"

#include <algorithm>

vyrDataLinkedPhysicalObject::vyrDataLinkedPhysicalObject()
    : vyrAbstractData(new vyrDataLinkedPhysicalObjectPrivate, nullptr)
{
}

vyrDataLinkedPhysicalObject::vyrDataLinkedPhysicalObject(const vyrDataLinkedPhysicalObject& other)
    : vyrAbstractData(new vyrDataLinkedPhysicalObjectPrivate(
                          *static_cast<const vyrDataLinkedPhysicalObjectPrivate*>(other.d_ptr)),
                      other.parent())
{
}

vyrDataLinkedPhysicalObject::~vyrDataLinkedPhysicalObject()
{
    releaseLPO();
}

vyrDataLinkedPhysicalObject& vyrDataLinkedPhysicalObject::operator=(
    const vyrDataLinkedPhysicalObject& other)
{
    copy(other);
    return *this;
}

QString vyrDataLinkedPhysicalObject::identifier() const
{
    return QStringLiteral("vyrDataLinkedPhysicalObject");
}

// Goes through the copy constructor, so the result has id -1, no physical object and empty lists;
// assignment is what carries those over.
vyrDataLinkedPhysicalObject* vyrDataLinkedPhysicalObject::clone() const
{
    return new vyrDataLinkedPhysicalObject(*this);
}

void vyrDataLinkedPhysicalObject::copy(const mroAbstractObject& other)
{
    mroAbstractData::copy(other);
    const auto* source = qobject_cast<const vyrDataLinkedPhysicalObject*>(&other);
    if (!source || other.identifier() != identifier()) {
        VYR_SLICING_WARNING();
        return;
    }
    if (source == this)
        return;
    id = source->id;
    physicalObject = source->physicalObject;
    // The entries are shared pointers, so both nodes now hold the same links. The ends stored in
    // those links are not changed.
    m_fathers = source->m_fathers;
    m_sons = source->m_sons;
    m_fatherLinks = source->m_fatherLinks;
    m_sonLinks = source->m_sonLinks;
}

void vyrDataLinkedPhysicalObject::addFatherLink(LinkPtr link)
{
    m_fatherLinks.push_back(std::move(link));
}

void vyrDataLinkedPhysicalObject::addSonLink(LinkPtr& link)
{
    m_sonLinks.push_back(link);
}

namespace {
void removeFirst(std::list<vyrDataLinkedPhysicalObject::LinkPtr>& links,
                 const vyrDataLinkedPhysicalObject::LinkPtr& link)
{
    // Links are compared by address, not by content. If the same link is listed twice, one call
    // removes one entry and the other stays.
    auto it = std::find_if(links.begin(), links.end(),
                           [&link](const auto& entry) { return entry.data() == link.data(); });
    if (it == links.end())
        return;
    // The entry may hold the last reference to the link, whose release can
    // reach back into this node: take it out of the list before it goes.
    vyrDataLinkedPhysicalObject::LinkPtr keep = *it;
    links.erase(it);
}
} // namespace

void vyrDataLinkedPhysicalObject::removeFatherLink(LinkPtr link)
{
    removeFirst(m_fatherLinks, link);
}

void vyrDataLinkedPhysicalObject::removeSonLink(LinkPtr link)
{
    removeFirst(m_sonLinks, link);
}

void vyrDataLinkedPhysicalObject::removeAllSonLinks()
{
    // The member list is already empty when the links are freed at the end of the function. The
    // sons are not told: their father links stay.
    std::list<LinkPtr> released;
    released.swap(m_sonLinks);
}

std::list<vyrDataLinkedPhysicalObject::NodePtr> vyrDataLinkedPhysicalObject::getFathers() const
{
    return m_fathers;
}

std::list<vyrDataLinkedPhysicalObject::NodePtr> vyrDataLinkedPhysicalObject::getSons() const
{
    return m_sons;
}

std::list<vyrDataLinkedPhysicalObject::LinkPtr> vyrDataLinkedPhysicalObject::getFatherLinks() const
{
    return m_fatherLinks;
}

std::list<vyrDataLinkedPhysicalObject::LinkPtr> vyrDataLinkedPhysicalObject::getSonLinks() const
{
    return m_sonLinks;
}

// Makes a link with reliability 1.0 and enters it both here and in the father's son links. The
// link's son stays null until the caller sets it. A null father is still listed and still gets a
// link.
vyrDataLinkedPhysicalObject::LinkPtr vyrDataLinkedPhysicalObject::addFather(NodePtr father)
{
    m_fathers.push_back(father);
    LinkPtr link(new vyrDataLinkedPhysicalObjectLink);
    link->setFather(father);
    link->setReliability(1.0);
    addFatherLink(link);
    if (father)
        father->addSonLink(link);
    return link;
}

// Sets only the son end and enters the link with the son; the lists of this node do not change.
vyrDataLinkedPhysicalObject::LinkPtr vyrDataLinkedPhysicalObject::addSon(NodePtr son)
{
    LinkPtr link(new vyrDataLinkedPhysicalObjectLink);
    link->setSon(son);
    if (son)
        son->addFatherLink(link);
    return link;
}

// The caller should hold its own pointer to the node during the call, because dropping the links
// can give up the other references to it. A second call finds empty lists and does nothing.
void vyrDataLinkedPhysicalObject::releaseLPO()
{
    // Everything this node drops is first moved to locals, so that links and
    // nodes freed on the way never see half-emptied lists of this node.
    std::list<LinkPtr> fatherLinks;
    fatherLinks.swap(m_fatherLinks);
    fatherLinks.clear();

    std::list<LinkPtr> sonLinks;
    sonLinks.swap(m_sonLinks);
    for (const LinkPtr& link : sonLinks) {
        if (!link)
            continue;
        // This local pointer keeps the son alive while its list is changed.
        NodePtr son = link->getSon();
        if (son)
            son->removeFatherLink(link);
    }
    sonLinks.clear();

    std::list<NodePtr> fathers;
    fathers.swap(m_fathers);
    std::list<NodePtr> sons;
    sons.swap(m_sons);
}
