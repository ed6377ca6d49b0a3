/*
 * Stores the two ends of a graph edge and its reliability. Both ends are owning pointers, so a
 * link keeps its nodes alive for as long as it exists. The link never enters itself in a node's
 * lists: setting an end here and adding the link to a node are separate steps, and the nodes do
 * the second.
 */
#include "vyrDataLinkedPhysicalObjectLink.h"

#include "vyrLog.h"

vyrDataLinkedPhysicalObjectLink::vyrDataLinkedPhysicalObjectLink()
    : mroAbstractData(new vyrDataLinkedPhysicalObjectLinkPrivate, nullptr)
{
}

// The pointers are taken by value and moved in, so each end costs no extra reference count. Null
// ends are accepted.
vyrDataLinkedPhysicalObjectLink::vyrDataLinkedPhysicalObjectLink(NodePtr father, NodePtr son,
                                                                 double reliability)
    : mroAbstractData(new vyrDataLinkedPhysicalObjectLinkPrivate, nullptr),
      m_son(std::move(son)),
      m_reliability(reliability),
      m_father(std::move(father))
{
}

// The new link points at the same nodes, but their lists still hold only the source link.
vyrDataLinkedPhysicalObjectLink::vyrDataLinkedPhysicalObjectLink(
    const vyrDataLinkedPhysicalObjectLink& other)
    : mroAbstractData(new vyrDataLinkedPhysicalObjectLinkPrivate(
                          *static_cast<const vyrDataLinkedPhysicalObjectLinkPrivate*>(other.d_ptr)),
                      other.parent()),
      m_son(other.m_son),
      m_reliability(other.m_reliability),
      m_father(other.m_father)
{
}

vyrDataLinkedPhysicalObjectLink::~vyrDataLinkedPhysicalObjectLink() = default;

vyrDataLinkedPhysicalObjectLink& vyrDataLinkedPhysicalObjectLink::operator=(
    const vyrDataLinkedPhysicalObjectLink& other)
{
    copy(other);
    return *this;
}

QString vyrDataLinkedPhysicalObjectLink::identifier() const
{
    return QStringLiteral("vyrDataLinkedPhysicalObjectLink");
}

vyrDataLinkedPhysicalObjectLink* vyrDataLinkedPhysicalObjectLink::clone() const
{
    return new vyrDataLinkedPhysicalObjectLink(*this);
}

void vyrDataLinkedPhysicalObjectLink::copy(const mroAbstractObject& other)
{
    mroAbstractData::copy(other);
    const auto* source = qobject_cast<const vyrDataLinkedPhysicalObjectLink*>(&other);
    if (source && other.identifier() == identifier()) {
        // The three fields are replaced, while the target's feature comparisons stay as they were
        // before the assignment.
        m_reliability = source->m_reliability;
        m_father = source->m_father;
        m_son = source->m_son;
    } else {
        VYR_SLICING_WARNING();
    }
}

vyrDataLinkedPhysicalObjectLink::NodePtr vyrDataLinkedPhysicalObjectLink::getFather() const
{
    return m_father;
}

// Gives up the reference to the previous father, which may free that node; passing null clears the
// end.
void vyrDataLinkedPhysicalObjectLink::setFather(NodePtr father)
{
    m_father = std::move(father);
}

vyrDataLinkedPhysicalObjectLink::NodePtr vyrDataLinkedPhysicalObjectLink::getSon() const
{
    return m_son;
}

void vyrDataLinkedPhysicalObjectLink::setSon(NodePtr son)
{
    m_son = std::move(son);
}

double vyrDataLinkedPhysicalObjectLink::getReliability() const
{
    return m_reliability;
}

void vyrDataLinkedPhysicalObjectLink::setReliability(double reliability)
{
    m_reliability = reliability;
}
