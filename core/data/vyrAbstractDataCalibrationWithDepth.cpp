/*
 * Adds a per-pixel depth map to the camera model, so that one image point is enough to obtain a 3D
 * point in camera coordinates. The map comes from a matrix or a raw file, depthVal() reads it
 * whatever its element type, and imageToWorld() combines that depth with the focal lengths and
 * centre taken from the intrinsic matrix; worldToImage() goes the other way. Separately, a plane
 * is fitted to the vertices of the scene context, and its four coefficients are handed to the
 * caller, who passes them to the distance and projection helpers. The plane is not kept in the
 * object.
 */
#include "vyrAbstractDataCalibrationWithDepth.h"

#include "vyrDataContext.h"
#include "vyrLog.h"

#include "Pinhole.h"

#include <QFile>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>

namespace {

// fx, fy, cx, cy of a camera matrix of at least 2 x 3 floating-point values.
bool pinhole(const cv::Mat& K, double& fx, double& fy, double& cx, double& cy)
{
    // The output values are left unset on failure, so callers must test the result before using
    // them.
    if (K.dims != 2 || K.channels() != 1 || K.rows < 2 || K.cols < 3)
        return false;
    cv::Mat k;
    if (K.depth() == CV_64F)
        k = K;
    else if (K.depth() == CV_32F)
        K.convertTo(k, CV_64F);
    else
        return false;
    fx = k.at<double>(0, 0);
    fy = k.at<double>(1, 1);
    cx = k.at<double>(0, 2);
    cy = k.at<double>(1, 2);
    return true;
}

// A double narrowed to float, out-of-range values going to infinity.
float narrow(double v)
{
    // Converting a double beyond the float range is undefined in C++, hence the explicit limits. A
    // NaN fails both comparisons and is converted as NaN.
    if (v > double(FLT_MAX))
        return INFINITY;
    if (v < -double(FLT_MAX))
        return -INFINITY;
    return float(v);
}

std::vector<std::string> splitNames(const std::string& list)
{
    std::vector<std::string> names;
    std::string rest = list;
    for (;;) {
        // npos is the largest size_t value, so the minimum is the nearer separator, or npos when
        // neither is left. For "floor, door" the first cut yields "floor", the blank then found at
        // position 0 yields nothing, and the remainder is "door".
        const size_t cut = std::min(rest.find(','), rest.find(' '));
        if (cut == std::string::npos) {
            if (!rest.empty())
                names.push_back(rest);
            break;
        }
        if (cut > 0)
            names.push_back(rest.substr(0, cut));
        rest = rest.substr(cut + 1);
    }
    return names;
}

void reportDepthFileError(const char* reason)
{
    std::cout << "Depth RAW file not read: " << reason << std::endl;
}

} // namespace

vyrAbstractDataCalibrationWithDepth::vyrAbstractDataCalibrationWithDepth()
    : vyrAbstractDataCalibration(new vyrAbstractDataCalibrationWithDepthPrivate, nullptr)
{
}

vyrAbstractDataCalibrationWithDepth::vyrAbstractDataCalibrationWithDepth(
    const vyrAbstractDataCalibrationWithDepth& other)
    : vyrAbstractDataCalibration(new vyrAbstractDataCalibrationWithDepthPrivate(*other.d()),
                                 other.parent())
{
}

vyrAbstractDataCalibrationWithDepth::~vyrAbstractDataCalibrationWithDepth() = default;

vyrAbstractDataCalibrationWithDepth&
vyrAbstractDataCalibrationWithDepth::operator=(const vyrAbstractDataCalibrationWithDepth& other)
{
    // The cast selects the overload that also handles the depth map.
    copy(static_cast<const vyrAbstractDataCalibration&>(other));
    return *this;
}

vyrAbstractDataCalibrationWithDepth* vyrAbstractDataCalibrationWithDepth::clone() const
{
    return new vyrAbstractDataCalibrationWithDepth(*this);
}

QString vyrAbstractDataCalibrationWithDepth::identifier() const
{
    return QStringLiteral("vyrAbstractDataCalibrationWithDepth");
}

void vyrAbstractDataCalibrationWithDepth::copy(const vyrAbstractDataCalibration& other)
{
    // This step compares identifiers too, so when the source is a plain calibration neither its
    // matrices nor a depth map are taken over, and both levels warn.
    vyrAbstractDataCalibration::copy(static_cast<const mroAbstractObject&>(other));
    const vyrAbstractDataCalibrationWithDepth* source =
        qobject_cast<const vyrAbstractDataCalibrationWithDepth*>(&other);
    if (source && other.identifier() == identifier()) {
        d()->depthInformation = source->d()->depthInformation;
    } else {
        VYR_SLICING_WARNING();
    }
}

// The constant reference in the parameter makes this a separate virtual method, not an override of
// the version with a height. compute_3d_height() therefore keeps using the projections through K x
// E, even on an object of this class.
cv::Point3d vyrAbstractDataCalibrationWithDepth::imageToWorld(const cv::Point2d& p) const
{
    const double depth = depthVal(p.x, p.y);
    double fx, fy, cx, cy;
    // A depth of 0 stands for no depth, whether the map holds it or the point lies outside.
    // Otherwise, with fx = 500, cx = 320, p.x = 420 and depth 2, the x result is 100 * (2 / 500) =
    // 0.4.
    if (depth == 0.0 || !pinhole(getIntrinsicMatrix(), fx, fy, cx, cy))
        return cv::Point3d(0.0, 0.0, 0.0);
    return cv::Point3d((p.x - cx) * (depth / fx), (p.y - cy) * (depth / fy), depth);
}

cv::Point2d vyrAbstractDataCalibrationWithDepth::worldToImage(const cv::Point3d& w) const
{
    double fx, fy, cx, cy;
    if (!pinhole(getIntrinsicMatrix(), fx, fy, cx, cy))
        return cv::Point2d(0.0, 0.0);
    // A point with Z = 0 has no finite projection, so the principal point is returned in place of
    // a division by zero.
    if (w.z == 0.0)
        return cv::Point2d(cx, cy);
    cv::Point2d image;
    pinholeCamera::project(fx, fy, cx, cy, w.x, w.y, w.z, image.x, image.y);
    return image;
}

void vyrAbstractDataCalibrationWithDepth::setDepthInformation(const cv::Mat& depth)
{
    d()->depthInformation = depth;
}

void vyrAbstractDataCalibrationWithDepth::setDepthInformation(const QString& fileName)
{
    QFile file(fileName);
    // A file that cannot be opened leaves the map as it was, without a message.
    if (!file.open(QIODevice::ReadOnly))
        return;

    int32_t counts[2];
    if (file.read(reinterpret_cast<char*>(counts), sizeof counts) != qint64(sizeof counts)) {
        reportDepthFileError("the header is incomplete.");
        return;
    }
    const int32_t rows = counts[0];
    const int32_t cols = counts[1];
    if (rows < 0 || cols < 0) {
        reportDepthFileError("the header announces a negative size.");
        return;
    }
    // rows x rowBytes may exceed 64 bits: compare by division.
    const qint64 rowBytes = qint64(cols) * qint64(sizeof(float));
    // For 480 rows of 640 columns, rowBytes is 2560 and 1228800 bytes must follow the header. One
    // byte fewer makes the quotient 479 and the file is refused; extra bytes at the end are
    // accepted. Zero columns skip the test, which also avoids dividing by zero.
    const qint64 available = file.size() - qint64(sizeof counts);
    if (rowBytes > 0 && qint64(rows) > available / rowBytes) {
        reportDepthFileError("the file is shorter than its header announces.");
        return;
    }

    cv::Mat& map = d()->depthInformation;
    // create() keeps the current buffer when size and type already match, so matrices sharing it
    // see the new frame as well.
    map.create(rows, cols, CV_32F);
    // Rows that an interrupted read never reaches hold -1 and not depths from an earlier frame.
    if (!map.empty())
        map.setTo(cv::Scalar(-1.0));
    for (int r = 0; r < rows && rowBytes > 0; ++r) {
        if (file.read(reinterpret_cast<char*>(map.ptr<float>(r)), rowBytes) != rowBytes) {
            reportDepthFileError("the file could not be read to its end.");
            return;
        }
    }
    std::cout << "Depth RAW file read successfully" << std::endl;
}

const cv::Mat& vyrAbstractDataCalibrationWithDepth::getDepthInformation() const
{
    return d()->depthInformation;
}

float vyrAbstractDataCalibrationWithDepth::depthVal(double x, double y) const
{
    const cv::Mat& map = d()->depthInformation;
    // Truncation toward zero keeps (-1, 0) on the first row or column.
    if (map.dims != 2 || map.empty() || !(x > -1.0 && x < double(map.cols))
        || !(y > -1.0 && y < double(map.rows)))
        return 0.0f;
    // The negated range tests above also turn away NaN coordinates, so both conversions to int
    // stay in range. In a map 640 wide, x = 639.9 reads column 639 and x = 640 gives 0.
    const int col = int(x);
    const int row = int(y);
    // The offset is counted in bytes over whole elements, so a map with several channels yields
    // its first one. The values are then copied out with memcpy, which needs no aligned address.
    const uchar* p = map.ptr(row) + size_t(col) * map.elemSize();
    switch (map.depth()) {
    case CV_32F: {
        float v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case CV_64F: {
        double v;
        std::memcpy(&v, p, sizeof v);
        return narrow(v);
    }
    case CV_16U: {
        uint16_t v;
        std::memcpy(&v, p, sizeof v);
        return float(v);
    }
    case CV_16S: {
        int16_t v;
        std::memcpy(&v, p, sizeof v);
        return float(v);
    }
    case CV_32S: {
        int32_t v;
        std::memcpy(&v, p, sizeof v);
        return float(v);
    }
    case CV_8U:
        return float(*p);
    case CV_8S:
        return float(*reinterpret_cast<const schar*>(p));
    default:
        return 0.0f;
    }
}

void vyrAbstractDataCalibrationWithDepth::setListContextObjectsForbiddenInPlanComputation(
    std::string names)
{
    d()->listContextObjectsForbiddenInPlanComputation = std::move(names);
}

std::string vyrAbstractDataCalibrationWithDepth::getListContextObjectsForbiddenInPlanComputation() const
{
    return d()->listContextObjectsForbiddenInPlanComputation;
}

std::vector<double> vyrAbstractDataCalibrationWithDepth::computePlaneEquationFromContextualObjects(
    const vyrDataContext* context)
{
    if (!context)
        return std::vector<double>();

    const std::vector<std::string> names =
        splitNames(getListContextObjectsForbiddenInPlanComputation());
    // This list is a copy, so the removals below do not touch the context itself.
    std::list<ContextElement> elements = context->getContext();
    for (const std::string& name : names) {
        // Each listed name removes at most one element, the first that bears it; names without a
        // match are ignored.
        auto it = std::find_if(elements.begin(), elements.end(),
                               [&name](const ContextElement& e) { return e.name == name; });
        if (it != elements.end())
            elements.erase(it);
    }
    if (elements.empty())
        return std::vector<double>();

    std::vector<cv::Point3d> vertices;
    for (ContextElement& element : elements) {
        element.displayObject();
        vertices.insert(vertices.end(), element.points.begin(), element.points.end());
    }
    // Elements with no polygon vertex (circles, cubes) give no plane.
    if (vertices.empty())
        return std::vector<double>();

    // A least-squares plane passes through the mean of its points, so only the normal remains to
    // be found from the centred vertices.
    cv::Point3d mean(0.0, 0.0, 0.0);
    for (const cv::Point3d& v : vertices)
        mean += v;
    mean *= 1.0 / double(vertices.size());

    cv::Mat scatter = cv::Mat::zeros(3, 3, CV_32F);
    for (const cv::Point3d& v : vertices) {
        const float c[3] = {narrow(v.x - mean.x), narrow(v.y - mean.y), narrow(v.z - mean.z)};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                scatter.at<float>(i, j) += c[i] * c[j];
    }
    cv::Mat eigenvalues, eigenvectors;
    // cv::eigen() sorts the eigenvalues in descending order and returns the eigenvectors as rows,
    // so row 2 is the direction of least spread, which is the normal. Vertices (0, 3, 0), (2, 3,
    // 0), (0, 3, 2), (2, 3, 2) have mean (1, 3, 1) and scatter diag(4, 0, 4), giving {0, 1, 0, -3}
    // or the same plane with all signs reversed. The normal is determined only if the vertices do
    // not all lie on one line.
    cv::eigen(scatter, eigenvalues, eigenvectors);
    const double a = eigenvectors.at<float>(2, 0);
    const double b = eigenvectors.at<float>(2, 1);
    const double c = eigenvectors.at<float>(2, 2);
    const double dd = -((a * mean.x + b * mean.y) + c * mean.z);
    return std::vector<double>{a, b, c, dd};
}

double vyrAbstractDataCalibrationWithDepth::computePointDistanceToPlane(
    cv::Point3d point, const std::vector<double>& plane)
{
    if (plane.size() < 4)
        return 0.0;
    const double a = plane[0], b = plane[1], c = plane[2], dd = plane[3];
    // Dividing by the length of the normal allows planes whose normal is not a unit vector. For
    // {0, 2, 0, -6} and the point (5, 7, 1) this gives |14 - 6| / 2 = 4.
    return std::fabs(a * point.x + b * point.y + c * point.z + dd) / std::sqrt(a * a + b * b + c * c);
}

double vyrAbstractDataCalibrationWithDepth::vectorMagnitude(cv::Point3d vector)
{
    return std::sqrt(vector.x * vector.x + vector.y * vector.y + vector.z * vector.z);
}

cv::Point3d vyrAbstractDataCalibrationWithDepth::pointProjectionOntoPlane(
    cv::Point3d point, const std::vector<double>& plane)
{
    if (plane.size() < 4)
        return point;
    const double a = plane[0], b = plane[1], c = plane[2], dd = plane[3];
    // t is the signed step along the normal that brings the point onto the plane, with the squared
    // length covering normals of any non-zero size. For {0, 2, 0, -6} and (5, 7, 1), t = -8 / 4 =
    // -2 and the result is (5, 3, 1).
    const double t = -(a * point.x + b * point.y + c * point.z + dd) / (a * a + b * b + c * c);
    return cv::Point3d(point.x + a * t, point.y + b * t, point.z + c * t);
}
