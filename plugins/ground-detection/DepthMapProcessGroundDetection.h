#pragma once

#include "GroundPlaneFit.h"
#include "vyrAbstractProcessGroundDetection.h"

class DepthMapProcessGroundDetectionPrivate : public vyrAbstractProcessGroundDetectionPrivate
{
public:
    DepthMapProcessGroundDetectionPrivate() = default;
    explicit DepthMapProcessGroundDetectionPrivate(const vyrAbstractProcessPrivate& base)
        : vyrAbstractProcessGroundDetectionPrivate(base)
    {
    }
    ~DepthMapProcessGroundDetectionPrivate() override = default;

    GroundPlaneSettings settings;
    GroundPlaneResult ground;
};

// The floor plane fitted to a depth map (see GroundPlaneFit.h), in the
// camera's millimetres. Set-up: setCalibrationWithDepth (the intrinsic
// matrix; without it a 640 x 480 camera of focal length 525 is assumed) and
// setParameterFile; then computeGroundPlaneFromDepthMap once per depth map
// and the getters. Until a plane is found the getters give empty results.
//
// Parameter file, one "name value" per line: sampleStep, minDepth,
// maxDepth, iterations, inlierDistance, depthNoise, maxTilt, minInliers,
// refinements, seed.
class DepthMapProcessGroundDetection : public vyrAbstractProcessGroundDetection
{
    Q_OBJECT
public:
    DepthMapProcessGroundDetection();
    DepthMapProcessGroundDetection(const DepthMapProcessGroundDetection& other);
    ~DepthMapProcessGroundDetection() override;

    static bool registered();

    QString identifier() const override;
    DepthMapProcessGroundDetection* clone() const override;

    void setParameterFile(std::string path) override;
    // 16-bit millimetres or 32-bit float metres.
    void computeGroundPlaneFromDepthMap(cv::Mat depthMap) override;
    void setCalibrationWithDepth(vyrAbstractDataCalibrationWithDepth calibration) override;
    // {a, b, c, d}: unit normal towards the camera, d the camera's height.
    std::vector<double> getGroundPlaneEquationCoef() override;
    // The depth points that support the plane.
    std::list<cv::Point3_<float> > getGroundPlanePoints() override;
    // The plane and its points moved by shift millimetres towards the camera.
    std::vector<double> getShiftedGroundPlaneEquationCoef(float shift) override;
    std::list<cv::Point3_<float> > getShiftedGroundPlanePoints(float shift) override;

private:
    DepthMapProcessGroundDetectionPrivate* d_func()
    {
        return static_cast<DepthMapProcessGroundDetectionPrivate*>(d_ptr);
    }
};

mroAbstractProcess* createDepthMapProcessGroundDetection();
