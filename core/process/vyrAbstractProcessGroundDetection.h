#pragma once

#include "vyrAbstractProcess.h"

#include <list>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

class vyrAbstractDataCalibrationWithDepth;

// The ground-detection family keeps no fields of its own.
class vyrAbstractProcessGroundDetectionPrivate : public vyrAbstractProcessPrivate
{
public:
    vyrAbstractProcessGroundDetectionPrivate() = default;
    explicit vyrAbstractProcessGroundDetectionPrivate(const vyrAbstractProcessPrivate& base)
        : vyrAbstractProcessPrivate(base)
    {
    }
    ~vyrAbstractProcessGroundDetectionPrivate() override = default;
};

// Ground plane from a depth map. Every operation's default only writes its
// notice and gives an empty result.
class vyrAbstractProcessGroundDetection : public vyrAbstractProcess
{
    Q_OBJECT
public:
    vyrAbstractProcessGroundDetection();
    vyrAbstractProcessGroundDetection(const vyrAbstractProcessGroundDetection& other);
    ~vyrAbstractProcessGroundDetection() override;

    // "vyrAbstractProcessGroundDetection".
    QString identifier() const override;
    // A new family instance made by the copy constructor, whatever the
    // actual class of this object.
    vyrAbstractProcessGroundDetection* clone() const override;
    // The toolkit's copy; warns when the other object is of another type.
    void copy(const mroAbstractObject& other) override;
    vyrAbstractProcessGroundDetection& operator=(const vyrAbstractProcessGroundDetection& other);

    virtual void setParameterFile(std::string path);
    virtual void computeGroundPlaneFromDepthMap(cv::Mat depthMap);
    virtual void setCalibrationWithDepth(vyrAbstractDataCalibrationWithDepth calibration);
    virtual std::vector<double> getGroundPlaneEquationCoef();
    virtual std::list<cv::Point3_<float> > getGroundPlanePoints();
    virtual std::vector<double> getShiftedGroundPlaneEquationCoef(float shift);
    virtual std::list<cv::Point3_<float> > getShiftedGroundPlanePoints(float shift);

protected:
    explicit vyrAbstractProcessGroundDetection(vyrAbstractProcessGroundDetectionPrivate* dd,
                                               QObject* parent = nullptr)
        : vyrAbstractProcess(dd, parent)
    {
    }
};
