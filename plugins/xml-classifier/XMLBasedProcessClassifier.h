#pragma once

#include "Classify.h"
#include "vyrAbstractProcessClassifier.h"

#include <string>

class XMLBasedProcessClassifierPrivate : public vyrAbstractProcessClassifierPrivate
{
public:
    XMLBasedProcessClassifierPrivate() = default;
    XMLBasedProcessClassifierPrivate(const XMLBasedProcessClassifierPrivate&) = default;
    ~XMLBasedProcessClassifierPrivate() override = default;

    // True once the description was read and checked and a calibration was
    // taken for the conversion; never false again.
    bool initialized = false;
    // This instance's description, settings, scores and conversion
    // calibration.
    Classify classifier;
};

// Classification of a frame's blobs: one physical object per blob with its
// image box, a 3-D box and ground position through the calibration and a
// type from the description file ("XMLFile", validated against "XSDFile"),
// then pairs merged while the merged object scores better as a person.
//
// The parameters and the calibration are taken at the first classify() that
// succeeds in reading the description with a calibration set; a failed
// initialisation is tried again at the next call.
class XMLBasedProcessClassifier : public vyrAbstractProcessClassifier
{
    Q_OBJECT
public:
    XMLBasedProcessClassifier();
    // Copies the parameters, the calibration, the blobs, the state of
    // initialisation and the description; the object list starts empty.
    XMLBasedProcessClassifier(const XMLBasedProcessClassifier& other);
    ~XMLBasedProcessClassifier() override;

    // Registers the process type with the process factory.
    static bool registered();

    std::string getXMLFile() const;
    std::string getXSDFile() const;
    bool getForceMerge() const;
    int getForceMergeDistance() const;
    void setXMLFile(const std::string& file);
    void setXSDFile(const std::string& file);
    void setForceMerge(bool forceMerge);
    void setForceMergeDistance(int distance);

    bool init();
    // One frame. False, with an empty object list, when the initialisation
    // failed (no readable, valid description or no calibration) or when the
    // calibration cannot project an object onto the ground.
    bool classify() override;

private:
    XMLBasedProcessClassifierPrivate* d_func() { return static_cast<XMLBasedProcessClassifierPrivate*>(d_ptr); }
    const XMLBasedProcessClassifierPrivate* d_func() const
    {
        return static_cast<const XMLBasedProcessClassifierPrivate*>(d_ptr);
    }
};

mroAbstractProcess* createXMLBasedProcessClassifier();
