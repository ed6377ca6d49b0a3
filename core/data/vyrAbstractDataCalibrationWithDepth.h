#pragma once

#include "vyrAbstractDataCalibration.h"

#include <string>
#include <vector>

class vyrDataContext;

class vyrAbstractDataCalibrationWithDepthPrivate : public vyrAbstractDataCalibrationPrivate
{
public:
    vyrAbstractDataCalibrationWithDepthPrivate() = default;
    // The depth map is shared with the source; the list of left-out names
    // is not carried over.
    vyrAbstractDataCalibrationWithDepthPrivate(
        const vyrAbstractDataCalibrationWithDepthPrivate& other)
        : vyrAbstractDataCalibrationPrivate(other), depthInformation(other.depthInformation)
    {
    }
    ~vyrAbstractDataCalibrationWithDepthPrivate() override = default;

    cv::Mat depthInformation = cv::Mat::zeros(480, 640, CV_32F);
    std::string listContextObjectsForbiddenInPlanComputation;
};

// The calibration of a depth camera: the camera model plus a depth map with
// one value per pixel (row = image y, column = image x). It back-projects
// image points with the depth seen there, projects with the pinhole model of
// the intrinsic matrix, reads raw depth frame files ("depth.raw") and fits
// the room's ground plane {a, b, c, d} (a x + b y + c z + d = 0, unit
// normal) to the polygon vertices of the scene context.
class vyrAbstractDataCalibrationWithDepth : public vyrAbstractDataCalibration
{
    Q_OBJECT
public:
    vyrAbstractDataCalibrationWithDepth();
    vyrAbstractDataCalibrationWithDepth(const vyrAbstractDataCalibrationWithDepth& other);
    ~vyrAbstractDataCalibrationWithDepth() override;

    vyrAbstractDataCalibrationWithDepth& operator=(const vyrAbstractDataCalibrationWithDepth& other);

    vyrAbstractDataCalibrationWithDepth* clone() const override;
    QString identifier() const override;

    using vyrAbstractDataCalibration::copy;
    // The calibration's copy, then the depth map (header) when the source
    // is of this class. The list of left-out names is never copied.
    virtual void copy(const vyrAbstractDataCalibration& other);

    // Pinhole model: the calibration's projections through K x E stay
    // reachable with their own signatures.
    using vyrAbstractDataCalibration::imageToWorld;
    // (u, v) back-projected with the depth d found there:
    // ((u - cx) d / fx, (v - cy) d / fy, d); (0, 0, 0) without depth.
    virtual cv::Point3d imageToWorld(const cv::Point2d& p) const;
    // (fx X / Z + cx, fy Y / Z + cy); (cx, cy) for Z = 0.
    virtual cv::Point2d worldToImage(const cv::Point3d& w) const;

    // Stores the header: the depth data is shared, not copied.
    void setDepthInformation(const cv::Mat& depth);
    // Reads a raw depth frame file: int32 rows, int32 columns, then
    // rows x columns float32 values row by row, in the machine's byte
    // order. A file whose header does not match its size is refused with a
    // message and leaves the map unchanged.
    void setDepthInformation(const QString& fileName);
    const cv::Mat& getDepthInformation() const;

    // The depth at row (int) y, column (int) x; 0 outside the map.
    float depthVal(double x, double y) const;

    // Names of scene-context elements to leave out of the ground-plane fit,
    // separated by commas and/or blanks.
    void setListContextObjectsForbiddenInPlanComputation(std::string names);
    std::string getListContextObjectsForbiddenInPlanComputation() const;

    // Least-squares plane through the polygon vertices of the context's
    // elements that are not left out; each element used is written to
    // standard output. Empty when no vertex remains.
    std::vector<double> computePlaneEquationFromContextualObjects(const vyrDataContext* context);
    // 0 when the plane has fewer than four coefficients.
    double computePointDistanceToPlane(cv::Point3d point, const std::vector<double>& plane);
    double vectorMagnitude(cv::Point3d vector);
    // The point itself when the plane has fewer than four coefficients.
    cv::Point3d pointProjectionOntoPlane(cv::Point3d point, const std::vector<double>& plane);

private:
    vyrAbstractDataCalibrationWithDepthPrivate* d()
    {
        return static_cast<vyrAbstractDataCalibrationWithDepthPrivate*>(d_ptr);
    }
    const vyrAbstractDataCalibrationWithDepthPrivate* d() const
    {
        return static_cast<const vyrAbstractDataCalibrationWithDepthPrivate*>(d_ptr);
    }
};
