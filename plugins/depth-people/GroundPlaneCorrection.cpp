#include "GroundPlaneCorrection.h"

#include "vyrAbstractDataCalibrationWithDepth.h"
#include "vyrDataPhysicalObject.h"

#include <cmath>

namespace {

cv::Point3f toFloat(const cv::Point3d& p)
{
    return cv::Point3f(float(p.x), float(p.y), float(p.z));
}

cv::Point3d toDouble(const cv::Point3f& p)
{
    return cv::Point3d(p.x, p.y, p.z);
}

} // namespace

void adjustSingleHeight(vyrAbstractDataCalibrationWithDepth* calibration, const std::vector<double>& plane,
                        vyrDataPhysicalObject& object)
{
    Information3D info = object.getInformation3D();
    const cv::Point3f p = toFloat(calibration->pointProjectionOntoPlane(toDouble(object.getCentroidPosition()), plane));
    object.setPosition(p);
    info.setPosition(p);
    const cv::Point3d q = calibration->pointProjectionOntoPlane(toDouble(object.getHighestPosition()), plane);
    const cv::Point3f h = info.getHighestPosition();
    const double dx = q.x - h.x, dy = q.y - h.y, dz = q.z - h.z;
    info.setHeight(float(std::sqrt(dx * dx + dy * dy + dz * dz)));
    object.setInformation3D(info);
}

void adjustHeightFunc(vyrAbstractDataCalibrationWithDepth* calibration, const std::vector<double>& plane,
                      PhysicalObjs& objects)
{
    for (vyrDataPhysicalObject& object : objects)
        adjustSingleHeight(calibration, plane, object);
}

void adjustBoundingBox3dFunc(vyrAbstractDataCalibrationWithDepth* calibration, const std::vector<double>& plane,
                             vyrDataPhysicalObject& object)
{
    object.setPosition(toFloat(calibration->pointProjectionOntoPlane(toDouble(object.getCentroidPosition()), plane)));
}
