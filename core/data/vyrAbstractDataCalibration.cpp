/*
 * Models a camera by an intrinsic matrix K and a world-to-camera transform E, and converts between
 * image and world points through their product P. read() gathers a file's values in local
 * variables, checks them and only then stores them, with E reordered and inverted; the setters
 * store what they are given. Shapes are therefore tested again at use: getCalibration() returns an
 * empty matrix for an unsuitable pair, on which imageToWorld() throws and worldToImage() returns
 * NaN. The distortion matrix is stored but takes no part in the projections.
 */
#include "vyrAbstractDataCalibration.h"

#include "vyrLog.h"
#include "vyrStorageNodes.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

using namespace vyrStorageNodes;

namespace {

// A one-channel numeric matrix of at least minRows x minCols, as 64-bit
// floats (the data is shared when it already is).
bool asDoubles(const cv::Mat& source, int minRows, int minCols, cv::Mat& result)
{
    if (source.dims != 2 || source.channels() != 1 || source.rows < minRows
        || source.cols < minCols)
        return false;
    // Both at<double>() and the product K * E rely on 64-bit elements, so other depths are
    // converted to a new matrix.
    if (source.depth() == CV_64F)
        result = source;
    else
        source.convertTo(result, CV_64F);
    return true;
}

// A camera matrix (64-bit floats, at least 2 x 3) that projections can use:
// every entry finite and its focal block (the top-left 3 x 3, or 2 x 2 for a
// two-row matrix) invertible. All zeros or a NaN would give (0, 0) or NaN
// projections.
bool usableCameraMatrix(const cv::Mat& K)
{
    if (!cv::checkRange(K))
        return false;
    const int n = std::min(K.rows, 3);
    const double det = cv::determinant(K(cv::Rect(0, 0, n, n)));
    return std::isfinite(det) && det != 0.0;
}

void reportReadError(const QString& fileName, const char* message)
{
    std::cout << fileName.toStdString() << std::endl;
    std::cout << message << std::endl;
}

} // namespace

vyrAbstractDataCalibration::vyrAbstractDataCalibration()
    : vyrAbstractData(new vyrAbstractDataCalibrationPrivate, nullptr)
{
}

vyrAbstractDataCalibration::vyrAbstractDataCalibration(const vyrAbstractDataCalibration& other)
    : vyrAbstractData(new vyrAbstractDataCalibrationPrivate(*other.d()), other.parent())
{
}

// A subclass must pass a private part derived from this class's own, because d() is a static_cast
// that checks nothing at run time.
vyrAbstractDataCalibration::vyrAbstractDataCalibration(vyrAbstractDataCalibrationPrivate* dd,
                                                       QObject* parent)
    : vyrAbstractData(dd, parent)
{
}

vyrAbstractDataCalibration::~vyrAbstractDataCalibration() = default;

vyrAbstractDataCalibration&
vyrAbstractDataCalibration::operator=(const vyrAbstractDataCalibration& other)
{
    copy(other);
    return *this;
}

vyrAbstractDataCalibration* vyrAbstractDataCalibration::clone() const
{
    return new vyrAbstractDataCalibration(*this);
}

void vyrAbstractDataCalibration::copy(const mroAbstractObject& other)
{
    // Calls the toolkit's copy directly: vyrAbstractData::copy() makes the same identifier
    // comparison and would warn a second time on a mismatch.
    mroAbstractData::copy(other);
    const vyrAbstractDataCalibration* source =
        qobject_cast<const vyrAbstractDataCalibration*>(&other);
    // An object of a subclass passes the cast but not the identifier test, so the matrices are
    // copied only between objects that report the same identifier.
    if (source && other.identifier() == identifier()) {
        d()->referentialName = source->d()->referentialName;
        d()->extrinsicMatrix = source->d()->extrinsicMatrix;
        d()->intrinsicMatrix = source->d()->intrinsicMatrix;
        d()->distortionMatrix = source->d()->distortionMatrix;
    } else {
        VYR_SLICING_WARNING();
    }
}

QString vyrAbstractDataCalibration::identifier() const
{
    return QStringLiteral("vyrAbstractDataCalibration");
}

bool vyrAbstractDataCalibration::read(const QString& fileName)
{
    std::string referential;
    cv::Mat intrinsic, extrinsic, distortion;
    MatrixRead intrinsicRead, extrinsicRead, distortionRead;
    try {
        cv::FileStorage storage;
        const OpenResult opened = vyrStorageNodes::open(storage, fileName);
        if (opened == OpenResult::CannotOpen) {
            reportReadError(fileName, "Error Opening the file.");
            return false;
        }
        if (opened == OpenResult::Malformed) {
            reportReadError(fileName, "Error Parsing the file.");
            return false;
        }
        const cv::FileNode root = storage.root();
        referential = toText(child(root, "referentialName"));
        intrinsicRead = toMatrix(child(root, "intrinsicMatrix"), intrinsic);
        extrinsicRead = toMatrix(child(root, "extrinsicMatrix"), extrinsic);
        distortionRead = toMatrix(child(root, "distortion"), distortion);
    } catch (const std::exception&) {
        reportReadError(fileName, "Error Parsing the file.");
        return false;
    }

    // The projections need K with at least 2 x 3 entries; the row exchange
    // and the inversion need a 4 x 4 E. Nothing is stored unless the whole
    // calibration is usable.
    if (intrinsicRead == MatrixRead::Invalid
        || (intrinsicRead == MatrixRead::Valid && !intrinsic.empty()
            && (!asDoubles(intrinsic, 2, 3, intrinsic) || !usableCameraMatrix(intrinsic)))) {
        reportReadError(fileName, "Invalid calibration matrix \"intrinsicMatrix\".");
        return false;
    }
    // K may come through empty, which leaves the projections unavailable, but E must be present
    // because it is inverted below.
    if (extrinsicRead != MatrixRead::Valid || extrinsic.rows != 4 || extrinsic.cols != 4
        || !asDoubles(extrinsic, 4, 4, extrinsic)) {
        reportReadError(fileName, "Invalid calibration matrix \"extrinsicMatrix\".");
        return false;
    }
    if (distortionRead == MatrixRead::Invalid) {
        reportReadError(fileName, "Invalid calibration matrix \"distortion\".");
        return false;
    }

    // The file gives the transform with the y and z axes exchanged; E is
    // kept as the world-to-camera transform.
    extrinsic = extrinsic.clone();
    // The swap exchanges the whole rows, translation included. For example, a last column of (1,
    // 2, 3, 1) in the file becomes (1, 3, 2, 1); since the inverse is what gets stored,
    // getPosition() inverts it back and returns (1, 3, 2).
    for (int col = 0; col < 4; ++col)
        std::swap(extrinsic.at<double>(1, col), extrinsic.at<double>(2, col));
    cv::Mat inverse;
    cv::invert(extrinsic, inverse, cv::DECOMP_LU);

    d()->referentialName = QString::fromStdString(referential);
    d()->intrinsicMatrix = intrinsic;
    d()->extrinsicMatrix = inverse;
    d()->distortionMatrix = distortion;
    return true;
}

double vyrAbstractDataCalibration::compute_3d_height(cv::Point p, double h, double* dir) const
{
    if (!dir)
        return 0.0;
    // Finds the world point behind p, moves 180 units from it along dir and projects the result
    // back. Dividing by n means dir need not have unit length, but it must not be zero. Only the
    // vertical image distance counts: with h = 2, p.y = 400 and the moved point at row 310, the
    // result is 180 * 2 / 90 = 4. The int thrown by imageToWorld() passes through to the caller.
    const cv::Point3d w = imageToWorld(cv::Point2d(p.x, p.y), h);
    const double n = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    const cv::Point3d q(w.x + 180.0 * dir[0] / n, w.y + 180.0 * dir[1] / n,
                        w.z + 180.0 * dir[2] / n);
    const cv::Point2d image = worldToImage(q);
    return 180.0 * h / std::fabs(p.y - image.y);
}

cv::Point3d vyrAbstractDataCalibration::imageToWorld(cv::Point2d p, double z) const
{
    const cv::Mat P = getCalibration();
    if (P.rows < 3 || P.cols < 4 || P.type() != CV_64F)
        throw int(-1);
    auto at = [&P](int i, int j) { return P.at<double>(i, j); };
    const double u = p.x;
    const double v = p.y;
    // With z fixed, the projection equations for u and v become two linear equations in x and y; w
    // is their determinant, m and o are their constant terms, and x and y follow by Cramer's rule.
    // For P with rows (100, 0, 0, 0), (0, 100, 0, 0), (0, 0, 1, 0) and u = 50, v = 20, z = 4: w =
    // 10000, m = -200, o = -80, giving x = 2 and y = 0.8.
    const double w = (at(2, 1) * at(1, 0) - at(2, 0) * at(1, 1)) * u
                     + (at(0, 1) * at(2, 0) - at(0, 0) * at(2, 1)) * v + at(0, 0) * at(1, 1)
                     - at(0, 1) * at(1, 0);
    if (w == 0.0)
        throw int(-1);
    const double m = at(0, 2) * z + at(0, 3) - (at(2, 2) * z + at(2, 3)) * u;
    const double o = at(1, 2) * z + at(1, 3) - (at(2, 2) * z + at(2, 3)) * v;
    const double x = ((v * at(2, 1) - at(1, 1)) * m - (u * at(2, 1) - at(0, 1)) * o) / w;
    const double y = ((u * at(2, 0) - at(0, 0)) * o - (v * at(2, 0) - at(1, 0)) * m) / w;
    return cv::Point3d(x, y, z);
}

cv::Point2d vyrAbstractDataCalibration::worldToImage(cv::Point3d w) const
{
    const cv::Mat P = getCalibration();
    // The product with a 4 x 1 column needs exactly four columns. Unlike imageToWorld(), this
    // method reports an unusable P by NaN coordinates, so callers must test the result instead of
    // catching an exception.
    if (P.rows < 3 || P.cols != 4 || P.type() != CV_64F) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return cv::Point2d(nan, nan);
    }
    const cv::Mat column = (cv::Mat_<double>(4, 1) << w.x, w.y, w.z, 1.0);
    const cv::Mat r = P * column;
    const double r2 = r.at<double>(2, 0);
    return cv::Point2d(r.at<double>(0, 0) / r2, r.at<double>(1, 0) / r2);
}

void vyrAbstractDataCalibration::setReferentialName(const QString& name)
{
    d()->referentialName = name;
}

const QString& vyrAbstractDataCalibration::getReferentialName() const
{
    return d()->referentialName;
}

void vyrAbstractDataCalibration::setIntrinsicMatrix(const cv::Mat& matrix)
{
    d()->intrinsicMatrix = matrix;
}

const cv::Mat& vyrAbstractDataCalibration::getIntrinsicMatrix() const
{
    return d()->intrinsicMatrix;
}

void vyrAbstractDataCalibration::setExtrinsicMatrix(const cv::Mat& matrix)
{
    d()->extrinsicMatrix = matrix;
}

const cv::Mat& vyrAbstractDataCalibration::getExtrinsicMatrix() const
{
    return d()->extrinsicMatrix;
}

void vyrAbstractDataCalibration::setDistortionMatrix(const cv::Mat& matrix)
{
    d()->distortionMatrix = matrix;
}

const cv::Mat& vyrAbstractDataCalibration::getDistortionMatrix() const
{
    return d()->distortionMatrix;
}

cv::Mat vyrAbstractDataCalibration::getCalibration() const
{
    cv::Mat K, E;
    // The lower limit of 1 x 1 only rules out empty or multi-channel matrices; whether the sizes
    // fit is decided below. A newly constructed object passes with its zero matrices and yields a
    // zero P, for which imageToWorld() throws and worldToImage() divides zero by zero.
    if (!asDoubles(d()->intrinsicMatrix, 1, 1, K) || !asDoubles(d()->extrinsicMatrix, 1, 1, E))
        return cv::Mat();
    if (K.cols == E.rows)
        return K * E;
    // A 3 x 3 camera matrix with a 4 x 4 transform: the transform's first
    // three rows.
    if (K.cols == 3 && E.rows == 4)
        return K * E.rowRange(0, 3);
    return cv::Mat();
}

cv::Point3d vyrAbstractDataCalibration::getPosition() const
{
    cv::Mat E;
    // The origin returned for an E of the wrong shape cannot be told apart from a camera that
    // really stands there.
    if (!asDoubles(d()->extrinsicMatrix, 4, 4, E) || E.rows != E.cols)
        return cv::Point3d(0.0, 0.0, 0.0);
    cv::Mat M;
    // E takes world points to camera coordinates, so its inverse takes the camera's own origin (0,
    // 0, 0, 1) to the world, and that image is the last column.
    cv::invert(E, M, cv::DECOMP_LU);
    return cv::Point3d(M.at<double>(0, 3), M.at<double>(1, 3), M.at<double>(2, 3));
}
