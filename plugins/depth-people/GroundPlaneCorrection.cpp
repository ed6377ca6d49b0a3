#include "GroundPlaneCorrection.h"

#include "Geometry.h"

#include "vyrAbstractDataCalibrationWithDepth.h"
#include "vyrDataPhysicalObject.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

cv::Point3f toFloat(const cv::Point3d& p)
{
    return cv::Point3f(float(p.x), float(p.y), float(p.z));
}

cv::Point3d toDouble(const cv::Point3f& p)
{
    return cv::Point3d(p.x, p.y, p.z);
}

// The value at share q (0 ... 1) of the sorted values; `v` is reordered.
double quantile(std::vector<double>& v, double q)
{
    const auto k = std::ptrdiff_t(std::floor(q * double(v.size() - 1)));
    std::nth_element(v.begin(), v.begin() + k, v.end());
    return v[size_t(k)];
}

// The share of a body's points its extents leave out: single stray
// measurements at the outline.
const double kExtentStray = 0.02;

// A body's highest point is the highest of its points with company: at
// least kCompany others of its points within kCompanyMm (3-D). A single
// stray measurement (a flying pixel at the outline) lies apart from the
// body's surface, while the top of a head keeps readings next to each
// other even where hair reads only here and there. A share of the points
// left out as strays instead would cut the head's top, whose readings are
// few: the more so, the nearer the body and the more points it has.
const double kCompanyMm = 50.0;
const int kCompany = 2;
// The highest points searched for company (the rest lie lower).
const std::size_t kHighestSearched = 256;

} // namespace

cv::Point3d bodyPositionOnPlane(vyrAbstractDataCalibrationWithDepth* calibration, const std::vector<double>& plane,
                                const cv::Point3d& centroid)
{
    const cv::Point3d p = calibration->pointProjectionOntoPlane(centroid, plane);
    if (plane.size() < 4)
        return p;
    // The horizontal viewing direction: from the camera's foot on the floor
    // (the camera is the origin) to the dropped centroid.
    cv::Point3d away = p - calibration->pointProjectionOntoPlane(cv::Point3d(0, 0, 0), plane);
    const double length = std::sqrt(away.dot(away));
    // A body right under the camera shows its top: nothing to move.
    if (!(length > 1.0))
        return p;
    away *= kVisibleSurfaceOffset / length;
    return p + away;
}

double heightAbovePlane(const std::vector<double>& plane, const cv::Point3f& p)
{
    return Geometry::heightAbovePlane(plane, p.x, p.y, p.z);
}

bool measureOnPlane(const std::vector<double>& plane, const PointList<cv::Point3f>& points, BodyMeasure& out)
{
    if (plane.size() < 4 || points.empty())
        return false;
    const double n = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    if (!(n > 0))
        return false;
    const cv::Point3d normal(plane[0] / n, plane[1] / n, plane[2] / n);
    // The optical axis laid on the floor.
    cv::Point3d along = cv::Point3d(0, 0, 1) - normal * normal.z;
    const double length = std::sqrt(along.dot(along));
    if (!(length > 1e-6))
        along = cv::Point3d(0, 1, 0) - normal * normal.y; // a camera looking straight down
    along *= 1.0 / std::sqrt(along.dot(along));

    // The thread's buffers, kept from object to object and frame to frame.
    thread_local std::vector<double> heights, b;
    heights.clear();
    b.clear();
    for (const cv::Point3f& p : points) {
        heights.push_back(heightAbovePlane(plane, p));
        b.push_back(toDouble(p).dot(along));
    }
    // The highest point with company, stray ones aside.
    thread_local std::vector<std::pair<double, const cv::Point3f*>> top;
    top.clear();
    {
        size_t i = 0;
        for (const cv::Point3f& p : points)
            top.emplace_back(heights[i++], &p);
    }
    const std::size_t searched = std::min(kHighestSearched, top.size());
    std::partial_sort(top.begin(), top.begin() + std::ptrdiff_t(searched), top.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    const double reach = kCompanyMm * kCompanyMm;
    std::size_t highest = 0;
    for (std::size_t k = 0; k < searched; ++k) {
        int company = 0;
        for (std::size_t j = 0; j < searched && company < kCompany; ++j) {
            const cv::Point3f d = *top[k].second - *top[j].second;
            company += j != k && double(d.dot(d)) <= reach;
        }
        if (company >= kCompany) {
            highest = k;
            break;
        }
    }
    out.height = top[highest].first;
    out.highest = *top[highest].second;
    out.depth = quantile(b, 1.0 - kExtentStray) - quantile(b, kExtentStray);
    return true;
}

void adjustSingleHeight(vyrAbstractDataCalibrationWithDepth* calibration, const std::vector<double>& plane,
                        vyrDataPhysicalObject& object)
{
    Information3D info = object.getInformation3D();
    const cv::Point3f p = toFloat(bodyPositionOnPlane(calibration, plane, toDouble(object.getCentroidPosition())));
    object.setPosition(p);
    info.setPosition(p);

    // The object's own voxels, read where they are stored.
    BodyMeasure body;
    if (measureOnPlane(plane, object.sharedVoxels().get(), body)) {
        // The person's own measures on the floor: the height of the highest
        // point, the horizontal extent along the view, and the box standing
        // on the floor at the position.
        object.setHighestPosition(body.highest);
        info.setHighestPosition(body.highest);
        info.setHeight(float(std::max(0.0, body.height)));
        info.setDepth(float(body.depth));
        BoundingBox3D box;
        box.x1 = p.x;
        box.y1 = p.y;
        box.z1 = p.z;
        box.x2 = p.x + info.getWidth();
        box.y2 = p.y + info.getDepth();
        box.z2 = p.z + info.getHeight();
        object.setBoundingBox3D(box);
        object.setInformation3D(info);
        return;
    }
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
    object.setPosition(toFloat(bodyPositionOnPlane(calibration, plane, toDouble(object.getCentroidPosition()))));
}
