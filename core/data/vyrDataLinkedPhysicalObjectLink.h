#pragma once

#include "mroAbstractData.h"
#include "type_feature_compare.h"

#include <QSharedPointer>

#include <vector>

class vyrDataLinkedPhysicalObject;

// The link's fields are members of the link itself; its private part adds
// nothing to the toolkit's.
class vyrDataLinkedPhysicalObjectLinkPrivate : public mroAbstractDataPrivate
{
public:
    vyrDataLinkedPhysicalObjectLinkPrivate() = default;
    vyrDataLinkedPhysicalObjectLinkPrivate(const vyrDataLinkedPhysicalObjectLinkPrivate&) = default;
    ~vyrDataLinkedPhysicalObjectLinkPrivate() override = default;
};

// Edge of the tracker's hypothesis graph, from a node of an earlier frame
// (father) to a node of a later frame (son), with a reliability and the
// tracker's per-feature comparisons.
class vyrDataLinkedPhysicalObjectLink : public mroAbstractData
{
    Q_OBJECT
public:
    using NodePtr = QSharedPointer<vyrDataLinkedPhysicalObject>;

    vyrDataLinkedPhysicalObjectLink();
    vyrDataLinkedPhysicalObjectLink(NodePtr father, NodePtr son, double reliability);
    // Shares father and son with the source; the comparisons start empty.
    vyrDataLinkedPhysicalObjectLink(const vyrDataLinkedPhysicalObjectLink& other);
    ~vyrDataLinkedPhysicalObjectLink() override;

    vyrDataLinkedPhysicalObjectLink& operator=(const vyrDataLinkedPhysicalObjectLink& other);

    QString identifier() const override;
    vyrDataLinkedPhysicalObjectLink* clone() const override;
    void copy(const mroAbstractObject& other) override;

    NodePtr getFather() const;
    void setFather(NodePtr father);
    NodePtr getSon() const;
    void setSon(NodePtr son);
    double getReliability() const;
    void setReliability(double reliability);

    // Filled and read by the tracker; never copied with the link.
    std::vector<type_feature_compare> featureComparisons;

private:
    NodePtr m_son;
    double m_reliability = 1.0;
    NodePtr m_father;
};

#include "vyrDataLinkedPhysicalObject.h"
