/*
 * Runs the description-based classifier as a process: settings live in the specificParameters map,
 * init() hands them to the Classify member once, and classify() turns the frame's blobs into typed
 * objects. The setters write to the map alone, so a value changed after a successful init() shows
 * in the getters and the trace but does not reach the classifier. Converter and Classify are used
 * in that order for each frame, because typing compares the 3-D boxes that the conversion writes.
 */
#include "XMLBasedProcessClassifier.h"

#include "mroAbstractProcessFactory.h"
#include "vyrAbstractDataCalibration.h"
#include "vyrDataBlob.h"
#include "vyrDataPhysicalObject.h"
#include "vyrLog.h"

namespace
{

const QString XMLFileKey = QStringLiteral("XMLFile");
const QString XSDFileKey = QStringLiteral("XSDFile");
const QString ForceMergeKey = QStringLiteral("ForceMerge");
const QString ForceMergeDistanceKey = QStringLiteral("ForceMergeDistance");

const char* yesNo(bool b)
{
    return b ? "true" : "false";
}

} // namespace

mroAbstractProcess* createXMLBasedProcessClassifier()
{
    return new XMLBasedProcessClassifier;
}

XMLBasedProcessClassifier::XMLBasedProcessClassifier()
    : vyrAbstractProcessClassifier(new XMLBasedProcessClassifierPrivate)
{
    // The cast in d_func() relies on the base having been given an
    // XMLBasedProcessClassifierPrivate, as both constructors do.
    QVariantMap& p = d_func()->specificParameters;
    p.insert(XMLFileKey, QStringLiteral("classification.xml"));
    p.insert(XSDFileKey, QStringLiteral("classification.xsd"));
    p.insert(ForceMergeKey, false);
    p.insert(ForceMergeDistanceKey, 50);
}

// The copy gets its own private object and the same parent. As the initialized flag is copied
// together with the classifier, a copy of an initialised process does not read the files again.
XMLBasedProcessClassifier::XMLBasedProcessClassifier(const XMLBasedProcessClassifier& other)
    : vyrAbstractProcessClassifier(new XMLBasedProcessClassifierPrivate(*other.d_func()), other.parent())
{
}

XMLBasedProcessClassifier::~XMLBasedProcessClassifier() = default;

bool XMLBasedProcessClassifier::registered()
{
    return mroAbstractProcessFactory::instance()->registerProcessType(
        QStringLiteral("XMLBasedProcessClassifier"), createXMLBasedProcessClassifier,
        QStringLiteral("vyrAbstractProcessClassifier"));
}

std::string XMLBasedProcessClassifier::getXMLFile() const
{
    // Latin-1 maps each byte to one character and back, so a path stored by setXMLFile returns
    // with the same bytes.
    return d_func()->specificParameters.value(XMLFileKey).toString().toLatin1().toStdString();
}

std::string XMLBasedProcessClassifier::getXSDFile() const
{
    return d_func()->specificParameters.value(XSDFileKey).toString().toLatin1().toStdString();
}

bool XMLBasedProcessClassifier::getForceMerge() const
{
    return d_func()->specificParameters.value(ForceMergeKey).toBool();
}

int XMLBasedProcessClassifier::getForceMergeDistance() const
{
    return d_func()->specificParameters.value(ForceMergeDistanceKey).toInt();
}

void XMLBasedProcessClassifier::setXMLFile(const std::string& file)
{
    d_func()->specificParameters.insert(XMLFileKey, QString::fromLatin1(file.c_str()));
}

void XMLBasedProcessClassifier::setXSDFile(const std::string& file)
{
    d_func()->specificParameters.insert(XSDFileKey, QString::fromLatin1(file.c_str()));
}

void XMLBasedProcessClassifier::setForceMerge(bool forceMerge)
{
    d_func()->specificParameters.insert(ForceMergeKey, forceMerge);
}

void XMLBasedProcessClassifier::setForceMergeDistance(int distance)
{
    d_func()->specificParameters.insert(ForceMergeDistanceKey, distance);
}

bool XMLBasedProcessClassifier::init()
{
    XMLBasedProcessClassifierPrivate* d = d_func();
    if (d->initialized)
        return true;
    const int distance = getForceMergeDistance();
    const bool forceMerge = getForceMerge();
    const std::string xsd = getXSDFile();
    const std::string xml = getXMLFile();
    // The flag ends up true when both steps succeed. With a good description but no calibration it
    // falls back to false, and the next call reads the description again.
    d->initialized = d->classifier.init(xml, xsd, forceMerge, float(distance));
    if (d->initialized) {
        d->initialized = d->classifier.converter().init(d->calibration);
        if (!d->initialized)
            VYR_LOG(256) << "No calibration is set: the blobs cannot be placed in 3-D.";
    }
    return d->initialized;
}

bool XMLBasedProcessClassifier::classify()
{
    XMLBasedProcessClassifierPrivate* d = d_func();
    // Cleared before anything can fail, so the objects of the previous frame never outlast a
    // failed call.
    d->physicalObjects.clear();
    if (!d->initialized)
        init();
    if (!d->initialized) {
        VYR_LOG(256) << "The initialization failed!";
        return false;
    }
    VYR_LOG(1) << "Check Inputs:";
    VYR_LOG(1) << "Calibration - " << yesNo(!d->calibration.isNull());
    VYR_LOG(1) << "Number of Blobs - " << d->blobs.size();
    VYR_LOG(1) << "Check Parameters:";
    VYR_LOG(1) << "XMLFile - " << QString::fromStdString(getXMLFile());
    VYR_LOG(1) << "XSDFile - " << QString::fromStdString(getXSDFile());
    VYR_LOG(1) << "ForceMerge - " << yesNo(getForceMerge());
    VYR_LOG(1) << "ForceMergeDistance - " << getForceMergeDistance();

    try {
        for (const QSharedPointer<vyrDataBlob>& blob : d->blobs) {
            QSharedPointer<vyrDataPhysicalObject> object(new vyrDataPhysicalObject);
            object->setBoundingBox2D(blob->getBoundingBox2D());
            // add3D reads the image box, which therefore has to be set first; the object joins the
            // list once its 3-D box exists.
            d->classifier.converter().add3D(object);
            d->physicalObjects.append(object);
        }
        // Merging works on pairs, so it needs the complete list. It edits that list in place,
        // which can leave fewer objects than blobs.
        d->classifier.setClassification(d->physicalObjects);
    } catch (int) {
        // A throw in the middle of the loop leaves a partly filled list and the scores of the
        // frame before, so both are dropped. The initialised state stays, and the next frame is
        // tried without reading the files again.
        d->physicalObjects.clear();
        d->classifier.clear();
        VYR_LOG(256) << "The calibration cannot project the blobs onto the ground: the frame is not classified.";
        return false;
    }

    VYR_LOG(1) << "Check Output:";
    VYR_LOG(1) << "Number of PhysicalObjects - " << d->physicalObjects.size();
    return true;
}
