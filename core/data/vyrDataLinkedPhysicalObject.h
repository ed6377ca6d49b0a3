#pragma once

#include "vyrAbstractData.h"

#include <QSharedPointer>

#include <list>
#include <memory>

class vyrDataPhysicalObject;
class vyrDataLinkedPhysicalObjectLink;

// The node's fields are members of the node itself; its private part adds
// nothing to the base's.
class vyrDataLinkedPhysicalObjectPrivate : public vyrAbstractDataPrivate
{
public:
    vyrDataLinkedPhysicalObjectPrivate() = default;
    vyrDataLinkedPhysicalObjectPrivate(const vyrDataLinkedPhysicalObjectPrivate&) = default;
    ~vyrDataLinkedPhysicalObjectPrivate() override = default;
};

// Node of the tracker's hypothesis graph: one detected object of one frame
// with the links to nodes of earlier (fathers) and later (sons) frames.
// Nodes and links hold each other by shared pointers; releaseLPO() cuts a
// node out of those cycles so the graph can be freed.
class vyrDataLinkedPhysicalObject : public vyrAbstractData
{
    Q_OBJECT
public:
    using LinkPtr = QSharedPointer<vyrDataLinkedPhysicalObjectLink>;
    using NodePtr = QSharedPointer<vyrDataLinkedPhysicalObject>;

    vyrDataLinkedPhysicalObject();
    // Copies the base part only: the new node is empty.
    vyrDataLinkedPhysicalObject(const vyrDataLinkedPhysicalObject& other);
    ~vyrDataLinkedPhysicalObject() override;

    vyrDataLinkedPhysicalObject& operator=(const vyrDataLinkedPhysicalObject& other);

    QString identifier() const override;
    vyrDataLinkedPhysicalObject* clone() const override;
    void copy(const mroAbstractObject& other) override;

    void addFatherLink(LinkPtr link);
    void addSonLink(LinkPtr& link);
    // Remove the first entry holding the same link; no entry, no change.
    void removeFatherLink(LinkPtr link);
    void removeSonLink(LinkPtr link);
    void removeAllSonLinks();

    std::list<NodePtr> getFathers() const;
    std::list<NodePtr> getSons() const;
    std::list<LinkPtr> getFatherLinks() const;
    std::list<LinkPtr> getSonLinks() const;

    LinkPtr addFather(NodePtr father);
    LinkPtr addSon(NodePtr son);

    // Drops every link and node this node holds, and takes its son links out
    // of their sons. The physical object and the id stay.
    void releaseLPO();

    // Set directly by the tracker.
    std::shared_ptr<vyrDataPhysicalObject> physicalObject;
    int id = -1;

private:
    std::list<NodePtr> m_fathers;
    std::list<NodePtr> m_sons;
    std::list<LinkPtr> m_fatherLinks;
    std::list<LinkPtr> m_sonLinks;
};

#include "vyrDataLinkedPhysicalObjectLink.h"
