#pragma once

#include "vyrAbstractProcess.h"
#include "vyrDataImage.h"

// The image to look for people in.
class vyrAbstractProcessPeopleDetectorPrivate : public vyrAbstractProcessPrivate
{
public:
    vyrAbstractProcessPeopleDetectorPrivate() = default;
    // A copy keeps the base part and starts with a default image.
    explicit vyrAbstractProcessPeopleDetectorPrivate(const vyrAbstractProcessPrivate& base)
        : vyrAbstractProcessPrivate(base)
    {
    }
    ~vyrAbstractProcessPeopleDetectorPrivate() override = default;

    vyrDataImage image;
};

// People detection in one image; both operations are the implementation's.
class vyrAbstractProcessPeopleDetector : public vyrAbstractProcess
{
    Q_OBJECT
public:
    vyrAbstractProcessPeopleDetector();
    vyrAbstractProcessPeopleDetector(const vyrAbstractProcessPeopleDetector& other);
    ~vyrAbstractProcessPeopleDetector() override;

    virtual void setImage(const vyrDataImage& image) = 0;
    // True when the detection ran.
    virtual bool detect() = 0;

protected:
    explicit vyrAbstractProcessPeopleDetector(vyrAbstractProcessPeopleDetectorPrivate* dd,
                                              QObject* parent = nullptr)
        : vyrAbstractProcess(dd, parent)
    {
    }
};
