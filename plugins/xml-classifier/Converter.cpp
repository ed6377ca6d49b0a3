/*
 * Projects the bottom edge of an object's image box onto the ground through the shared calibration
 * and derives a position and a 3-D box from the projected points. add3D dereferences the
 * calibration without a check, so init has to have returned true before it is called.
 */
#include "Converter.h"

#include "vyrAbstractDataCalibration.h"
#include "vyrDataPhysicalObject.h"
#include "vyrLog.h"

#include <cmath>

bool Converter::init(QSharedPointer<vyrAbstractDataCalibration> calibration)
{
    m_calibration = calibration;
    return !m_calibration.isNull();
}

void Converter::add3D(const QSharedPointer<vyrDataPhysicalObject>& object) const
{
    VYR_LOG(0) << "AAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    const cv::Rect rect = object->getBoundingBox2D();
    const vyrAbstractDataCalibration& calibration = *m_calibration;
    // Integer halves round down: x = 10 and width = 5 give cx = 12. by is the row just below the
    // box, since y + height is exclusive.
    const int cx = rect.x + rect.width / 2;
    const int by = rect.y + rect.height;
    const cv::Point3d centre = calibration.imageToWorld(cv::Point2d(cx, by), 0.0);
    double up[3] = {0.0, 0.0, 1.0};
    const double height = calibration.compute_3d_height(cv::Point(cx, by), double(rect.height), up);
    const cv::Point3d left = calibration.imageToWorld(cv::Point2d(rect.x, by), 0.0);
    VYR_LOG(0) << "bottom_left_3d.x = " << left.x;
    VYR_LOG(0) << "bottom_left_3d.y = " << left.y;
    VYR_LOG(0) << "bottom_left_3d.z = " << left.z;
    const cv::Point3d right = calibration.imageToWorld(cv::Point2d(rect.x + rect.width, by), 0.0);
    VYR_LOG(0) << "bottom_right_3d.x = " << right.x;
    VYR_LOG(0) << "bottom_right_3d.y = " << right.y;
    VYR_LOG(0) << "bottom_right_3d.z = " << right.z;
    VYR_LOG(0) << "rect.width = " << rect.width;
    VYR_LOG(0) << "rect.height = " << rect.height;
    const cv::Point3d d = left - right;
    const double width = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    VYR_LOG(0) << "width_3d = " << width;

    // Setting starts after the last projection, so a throw cannot leave a half-written object.
    // With C = (100, 3000), W = 500 and H = 1700 the position is (100, 3250, 0) and the first
    // corner (350, 3500, 1700).
    object->setPosition(cv::Point3f(float(centre.x), float(centre.y + 0.5 * width), 0.0f));
    BoundingBox3D box;
    box.x1 = float(centre.x + 0.5 * width);
    box.y1 = float(centre.y + width);
    box.z1 = float(height);
    box.x2 = float(left.x);
    box.y2 = float(left.y);
    box.z2 = float(left.z);
    object->setBoundingBox3D(box);
}
