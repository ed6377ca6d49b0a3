#pragma once

#include "Converter.h"
#include "classification.hxx"

#include <QList>
#include <QSharedPointer>

#include <map>
#include <memory>
#include <string>
#include <utility>

class vyrDataPhysicalObject;

// Types physical objects by comparing the width and height of their 3-D boxes
// with the object templates of a description file, and merges pairs of
// objects while the merged object scores better as a person ("PERSON" /
// "DEFAULT") than both of its parts. Each classifier process holds its own.
class Classify
{
public:
    using Scored = std::pair<QSharedPointer<vyrDataPhysicalObject>, float>;

    Classify() = default;
    // A deep copy of the description; the scores and calibration are shared
    // objects, copied by reference.
    Classify(const Classify& other);
    Classify& operator=(const Classify&) = delete;

    // Stores the settings, empties the scores and reads and checks the
    // description (checkClassificationXML).
    bool init(std::string xml, std::string xsd, bool forceMerge, float forceMergeDistance);
    // Empties the score map.
    void clear();

    // Reads m_Xml against m_Xsd and checks that every "threshold" function
    // has a min or a max and every "gaussian" one a mean and a sigma; traces
    // the description at level 1 and reports failures at level 256.
    bool checkClassificationXML();

    // Scores one object against the templates whose object and configuration
    // names match (an empty name matches all) and types it after the best
    // one; returns the object with that score, 0 when nothing matched.
    Scored setClassification(QSharedPointer<vyrDataPhysicalObject> object, std::string objectName,
                             std::string configurationName);
    // The merge candidate of two objects when it scores as a person above
    // both parts (or above 0 when merging is forced); else (null, 0).
    Scored setClassification(QSharedPointer<vyrDataPhysicalObject> first,
                             QSharedPointer<vyrDataPhysicalObject> second);
    // Scores every object of the list and merges in the list itself. The
    // scores of earlier frames are dropped first.
    void setClassification(QList<QSharedPointer<vyrDataPhysicalObject> >& list);

    // Traces the type and score of every scored object.
    void readMapPhysicalObjectClassified() const;

    Converter& converter() { return m_Converter; }
    const classification* description() const { return m_ClassificationTemplates.get(); }
    std::size_t scoreCount() const { return m_MapPhysicalObjectClassified.size(); }
    // The recorded score of an object; -1 when it has none.
    float scoreOf(const QSharedPointer<vyrDataPhysicalObject>& object) const;

private:
    struct ByAddress
    {
        bool operator()(const QSharedPointer<vyrDataPhysicalObject>& a,
                        const QSharedPointer<vyrDataPhysicalObject>& b) const
        {
            return a.data() < b.data();
        }
    };

    std::string m_Xml;
    std::string m_Xsd;
    std::unique_ptr<classification> m_ClassificationTemplates;
    bool m_ForceMerge = false;
    float m_ForceMergeDistance = 0.0f;
    std::map<QSharedPointer<vyrDataPhysicalObject>, float, ByAddress> m_MapPhysicalObjectClassified;
    Converter m_Converter;
};
