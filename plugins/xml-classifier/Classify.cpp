/*
 * Scores physical objects by the width and height of their 3D boxes against weighted templates
 * read from an XML file, and names each after the configuration that fits best. init() loads the
 * templates and has to succeed first; with none loaded, scores are 0 and types stay as they were.
 * For a frame, the list overload scores the objects one by one, then keeps replacing the best pair
 * by one merged object until no pair qualifies. The score map links these steps: it is emptied per
 * frame, filled by the single scores and consulted when a pair is judged.
 */
#include "Classify.h"

#include "ClassificationReader.h"
#include "vyrDataPhysicalObject.h"
#include "vyrLog.h"

#include <QString>

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace
{

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

const char* yesNo(bool b)
{
    return b ? "true" : "false";
}

} // namespace

// The templates are owned through a unique pointer and need a deep copy, or null when none are
// loaded. The score map is copied entry by entry, but its pointers still refer to the same
// physical objects.
Classify::Classify(const Classify& other)
    : m_Xml(other.m_Xml), m_Xsd(other.m_Xsd),
      m_ClassificationTemplates(other.m_ClassificationTemplates
                                    ? std::make_unique<classification>(*other.m_ClassificationTemplates)
                                    : nullptr),
      m_ForceMerge(other.m_ForceMerge), m_ForceMergeDistance(other.m_ForceMergeDistance),
      m_MapPhysicalObjectClassified(other.m_MapPhysicalObjectClassified), m_Converter(other.m_Converter)
{
}

bool Classify::init(std::string xml, std::string xsd, bool forceMerge, float forceMergeDistance)
{
    m_Xsd = std::move(xsd);
    m_Xml = std::move(xml);
    m_ForceMergeDistance = forceMergeDistance;
    m_ForceMerge = forceMerge;
    VYR_LOG(1) << "m_Xsd: " << text(m_Xsd);
    VYR_LOG(1) << "m_Xml: " << text(m_Xml);
    VYR_LOG(1) << "m_ForceMerge : " << yesNo(m_ForceMerge);
    VYR_LOG(1) << "m_ForceMergeDistance : " << m_ForceMergeDistance;
    // Scores made with earlier templates mean nothing under new ones, so they go before the new
    // file is read.
    clear();
    return checkClassificationXML();
}

void Classify::clear()
{
    m_MapPhysicalObjectClassified.clear();
}

// Gives -1 for an object not in the map, which keeps it apart from one that was scored and fitted
// nothing, whose score is 0.
float Classify::scoreOf(const QSharedPointer<vyrDataPhysicalObject>& object) const
{
    const auto it = m_MapPhysicalObjectClassified.find(object);
    return it == m_MapPhysicalObjectClassified.end() ? -1.0f : it->second;
}

bool Classify::checkClassificationXML()
{
    try {
        // Read into a local first: if the reader throws, the templates loaded earlier remain in
        // place.
        std::unique_ptr<classification> read = ClassificationReader::read(m_Xml, m_Xsd);
        m_ClassificationTemplates = std::move(read);
    } catch (const xsd::cxx::xml::properties<char>::argument&) {
        VYR_LOG(256) << "Invalid property argument (empty namespace or location)";
        return false;
    } catch (const xml_schema::exception& e) {
        VYR_LOG(256) << "xml_schema::exception";
        std::cerr << e << std::endl;
        return false;
    }
    for (const object& o : m_ClassificationTemplates->object()) {
        VYR_LOG(1) << "XML Object type name: " << text(o.name());
        for (const configuration& c : o.configuration()) {
            VYR_LOG(1) << "XML Configuration type name: " << text(c.name());
            for (const attribute& a : c.attribute()) {
                VYR_LOG(1) << "XML Attribute name: " << text(a.name());
                for (const function& f : a.function()) {
                    VYR_LOG(1) << "XML Function kind: " << text(f.kind());
                    // These rules tie optional attributes to the value of `kind`: a threshold
                    // needs at least one bound, a gaussian both parameters. A function of another
                    // kind is not checked here and adds nothing to a score.
                    if (f.kind() == "threshold") {
                        if (!f.min() && !f.max()) {
                            VYR_LOG(256) << "You should have at least the min or the max attribute for the "
                                            "threshold function.";
                            return false;
                        }
                        if (f.min())
                            VYR_LOG(1) << "\tXML Minimum: " << double(*f.min());
                        if (f.max())
                            VYR_LOG(1) << "\tXML Maximum: " << double(*f.max());
                    } else if (f.kind() == "gaussian") {
                        if (!f.mean() || !f.sigma()) {
                            VYR_LOG(256) << "You need both mean and sigma attributes for the gaussian function.";
                            return false;
                        }
                        VYR_LOG(1) << "\tXML Mean: " << double(*f.mean());
                        VYR_LOG(1) << "\tXML Sigma: " << double(*f.sigma());
                    }
                }
            }
        }
    }
    return true;
}

// Tries each configuration the two names admit, an empty name admitting all, and returns the
// object with its best score. The object's type is changed as a side effect, and only when a
// configuration scores above 0.
Classify::Scored Classify::setClassification(QSharedPointer<vyrDataPhysicalObject> physicalObject,
                                             std::string objectName, std::string configurationName)
{
    Scored result(physicalObject, 0.0f);
    if (!m_ClassificationTemplates)
        return result;
    float best = 0.0f;
    const BoundingBox3D box = physicalObject->getBoundingBox3D();
    for (const object& o : m_ClassificationTemplates->object()) {
        if (!objectName.empty() && o.name() != objectName)
            continue;
        for (const configuration& c : o.configuration()) {
            if (!configurationName.empty() && c.name() != configurationName)
                continue;
            float sum = 0.0f;
            // Kept in floating point: fractional weights count in full.
            float total = 0.0f;
            for (const attribute& a : c.attribute()) {
                const float w = float(a.weight());
                VYR_LOG(1) << "Attribute:";
                VYR_LOG(1) << "\tWeight: " << w;
                // Skipped before its functions are looked at, so the thresholds of an attribute
                // with weight 0 cannot reject anything.
                if (w == 0.0f)
                    continue;
                VYR_LOG(1) << "\tName: " << text(a.name());
                float v;
                if (a.name() == "width") {
                    // The absolute difference makes the order of the two corners irrelevant. Width
                    // is measured along x and height along z; the y extent plays no part.
                    v = std::fabs(box.x1 - box.x2);
                    VYR_LOG(1) << "\tWidth: " << v;
                } else if (a.name() == "height") {
                    v = std::fabs(box.z1 - box.z2);
                    VYR_LOG(1) << "\tHeight: " << v;
                } else {
                    // An attribute of another name leaves `total` alone too, so it does not pull
                    // the average down.
                    continue;
                }
                float g = 0.0f;
                bool rejected = false;
                for (const function& f : a.function()) {
                    if (f.kind() == "threshold") {
                        // Both bounds are inclusive: with min 50 and max 100, a value of 100
                        // passes and 100.5 is rejected.
                        if ((f.min() && *f.min() > v) || (f.max() && v > *f.max()))
                            rejected = true;
                    } else if (f.kind() == "gaussian" && f.mean() && f.sigma()) {
                        const float mean = float(*f.mean());
                        const float sigma = float(*f.sigma());
                        const float diff = v - mean;
                        // Gives 1 at the mean and falls towards 0 on both sides. With mean 170 and
                        // sigma 10, a value of 180 gives exp(-100 / 200), about 0.61.
                        g = float(std::exp(-(double(diff) * diff) / (2.0 * double(sigma) * sigma)));
                    }
                }
                // One failed threshold rules out the whole configuration, whatever the other
                // attributes gave; the search goes on with the next configuration.
                if (rejected) {
                    sum = 0.0f;
                    break;
                }
                sum += w * g;
                total += w;
            }
            // Turns the sum into a weighted mean, so configurations with different weights can be
            // compared: weights 2 and 1 with values 0.5 and 1 give (1 + 1) / 3, about 0.67. The
            // test avoids 0 / 0 when no attribute counted.
            if (total != 0.0f)
                sum /= total;
            // Strictly greater, so of equal scores the first in file order wins, and a score of 0
            // never sets a type.
            if (sum > best) {
                result.second = sum;
                physicalObject->setType(o.name() + "_" + c.name());
                best = sum;
            }
        }
    }
    return result;
}

// Judges whether two objects would be better as one: builds an object around both and scores it as
// PERSON, DEFAULT only. Returns a null object with score 0 when the merge is not worthwhile.
// Neither the inputs nor the list are changed.
Classify::Scored Classify::setClassification(QSharedPointer<vyrDataPhysicalObject> first,
                                             QSharedPointer<vyrDataPhysicalObject> second)
{
    const cv::Rect& a = first->getBoundingBox2D();
    const cv::Rect& b = second->getBoundingBox2D();
    // The smallest box around both. For (10, 20, 30 x 40) and (30, 10, 40 x 20), the edges are 10,
    // 10, 70 and 60, which gives (10, 10, 60 x 50).
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    QSharedPointer<vyrDataPhysicalObject> merged(new vyrDataPhysicalObject);
    merged->setBoundingBox2D(cv::Rect(left, top, right - left, bottom - top));
    // Has to come before the scoring, which reads the 3D box while only the 2D box has been set so
    // far.
    m_Converter.add3D(merged);
    const Scored scored = setClassification(merged, "PERSON", "DEFAULT");
    if (scored.second > 0.0f)
        merged->setType("PERSON_DEFAULT");
    // emplace returns the stored score if there is one and otherwise enters 0, so an object never
    // scored counts as fitting nothing.
    const float firstScore = m_MapPhysicalObjectClassified.emplace(first, 0.0f).first->second;
    const float secondScore = m_MapPhysicalObjectClassified.emplace(second, 0.0f).first->second;
    // The merged object has to beat both parts, not just the weaker one. m_ForceMerge waives that
    // comparison, but the list overload still takes only a score above 0.
    if ((scored.second > firstScore && scored.second > secondScore) || m_ForceMerge)
        return scored;
    return Scored(QSharedPointer<vyrDataPhysicalObject>(), 0.0f);
}

void Classify::setClassification(QList<QSharedPointer<vyrDataPhysicalObject> >& list)
{
    // Only the current frame's objects are ever looked up.
    clear();
    for (const QSharedPointer<vyrDataPhysicalObject>& e : list)
        m_MapPhysicalObjectClassified.insert(setClassification(e, std::string(), std::string()));

    VYR_LOG(1) << "Merge Begin: Looking for interesting merge to do.";
    int merges = 0;
    bool merged = false;
    // Greedy: each pass tries all pairs and carries out just the best merge, then starts again,
    // since the new object may merge further. A merge shortens the list by one, so the loop ends;
    // 4 objects take at most 6, 3 and 1 attempts.
    do {
        VYR_LOG(1) << "Merge Inside: Full loop Begin.";
        VYR_LOG(1) << "Merge Inside: Checking stop condition: " << yesNo(merged);
        Scored best(QSharedPointer<vyrDataPhysicalObject>(), 0.0f);
        int bestI = -1;
        int bestJ = -1;
        VYR_LOG(1) << "Merge Inside: Size of the current SpPhysicalObjectList: " << list.size();
        int attempts = 0;
        for (int i = 0; i < list.size(); ++i) {
            for (int j = i + 1; j < list.size(); ++j) {
                ++attempts;
                Scored candidate = setClassification(list[i], list[j]);
                // `best` starts at 0, so the null object of a refused pair can never be chosen.
                if (candidate.second > best.second) {
                    VYR_LOG(1) << "Merge Inside: " << "Found a better merge.";
                    best = candidate;
                    bestI = i;
                    bestJ = j;
                }
            }
        }
        VYR_LOG(1) << "Merge Inside: " << attempts << " merge(s) has been attempted.";
        merged = bestI >= 0;
        if (merged) {
            // The old entries are erased while the list still holds their pointers, which are the
            // keys. The merged object then takes the place of the first, and removing the second
            // leaves that place valid because bestJ is always greater than bestI.
            m_MapPhysicalObjectClassified.erase(list[bestI]);
            m_MapPhysicalObjectClassified.erase(list[bestJ]);
            list[bestI] = best.first;
            list.removeAt(bestJ);
            // The merged object's score must be in the map before the next pass, where it becomes
            // the mark that a further merge has to beat.
            m_MapPhysicalObjectClassified.insert(best);
            ++merges;
            VYR_LOG(1) << "Merge inside: Interesting merge found!";
            VYR_LOG(1) << "Merge inside: Id created for this PhysicalObject: " << best.first->getId();
        }
        VYR_LOG(1) << "Merge Inside: Checking stop condition: " << yesNo(merged);
        VYR_LOG(1) << "Merge Inside: Full loop End.";
    } while (merged);
    VYR_LOG(1) << "Merge End:" << merges << " merges has been done for this frame.";
    VYR_LOG(1) << "Merge End: No more interesting merge to do.";
}

// Logs the scores as the last classification left them; after a merge that means the merged object
// and not its parts. Each key is dereferenced, so the map must hold no null object.
void Classify::readMapPhysicalObjectClassified() const
{
    for (const auto& entry : m_MapPhysicalObjectClassified) {
        VYR_LOG(1) << "PhysicalObject Type: " << text(entry.first->getType());
        VYR_LOG(1) << "PhysicalObject Score: " << entry.second;
    }
}
