/*
 * Adapts a plane-fitting routine to an abstract ground detection process that is created by name
 * through a factory. Set-up calls write into one settings struct, a depth map is then fitted with
 * those settings, and the result is stored for the getters to read. The parameter file and the
 * calibration fill different fields, so their order is free, but both must come before the fit:
 * changing settings later leaves the stored result as it was.
 */
#include "DepthMapProcessGroundDetection.h"

#include "PluginParameters.h"
#include "mroAbstractProcessFactory.h"
#include "vyrAbstractDataCalibrationWithDepth.h"

#include <iostream>

mroAbstractProcess* createDepthMapProcessGroundDetection()
{
    return new DepthMapProcessGroundDetection;
}

DepthMapProcessGroundDetection::DepthMapProcessGroundDetection()
    : vyrAbstractProcessGroundDetection(new DepthMapProcessGroundDetectionPrivate)
{
}

DepthMapProcessGroundDetection::DepthMapProcessGroundDetection(const DepthMapProcessGroundDetection& other)
    : vyrAbstractProcessGroundDetection(new DepthMapProcessGroundDetectionPrivate(
          *static_cast<const vyrAbstractProcessPrivate*>(other.d_ptr)))
{
    // The base part is copied through the private object's constructor, which knows nothing of
    // these two fields. A field added to the private class must be copied here too, or clones lose
    // it.
    const auto* o = static_cast<const DepthMapProcessGroundDetectionPrivate*>(other.d_ptr);
    d_func()->settings = o->settings;
    d_func()->ground = o->ground;
}

DepthMapProcessGroundDetection::~DepthMapProcessGroundDetection() = default;

bool DepthMapProcessGroundDetection::registered()
{
    return mroAbstractProcessFactory::instance()->registerProcessType(
        QStringLiteral("DepthMapProcessGroundDetection"), createDepthMapProcessGroundDetection,
        QStringLiteral("vyrAbstractProcessGroundDetection"));
}

QString DepthMapProcessGroundDetection::identifier() const
{
    return QStringLiteral("DepthMapProcessGroundDetection");
}

DepthMapProcessGroundDetection* DepthMapProcessGroundDetection::clone() const
{
    return new DepthMapProcessGroundDetection(*this);
}

void DepthMapProcessGroundDetection::setParameterFile(std::string path)
{
    GroundPlaneSettings& s = d_func()->settings;
    vyr::PluginParameters parameters("DepthMapProcessGroundDetection");
    parameters.add("sampleStep", s.sampleStep, 1, 64);
    parameters.add("minDepth", s.minDepth, 0.0, 20000.0);
    parameters.add("maxDepth", s.maxDepth, 1.0, 20000.0);
    parameters.add("iterations", s.iterations, 1, 100000);
    parameters.add("inlierDistance", s.inlierDistance, 0.1, 1000.0);
    parameters.add("depthNoise", s.depthNoise, 0.0, 1000.0);
    parameters.add("maxTilt", s.maxTilt, 0.0, 89.0);
    parameters.add("minInliers", s.minInliers, 3, 10000000);
    parameters.add("refinements", s.refinements, 0, 100);
    parameters.add("seed", s.seed, 0, 2147483647);
    parameters.read(path);
    // The ranges above bound each value alone, so minDepth 5000 with maxDepth 4000 passes them.
    // This only reports the clash; the values stay in force.
    if (s.maxDepth <= s.minDepth)
        std::cout << "DepthMapProcessGroundDetection: maxDepth " << s.maxDepth << " is not above minDepth "
                  << s.minDepth << ": no depth will be used" << std::endl;
}

void DepthMapProcessGroundDetection::computeGroundPlaneFromDepthMap(cv::Mat depthMap)
{
    DepthMapProcessGroundDetectionPrivate* d = d_func();
    // type() includes the channel count, so a three-channel float map is reported too. The map
    // still goes to the fit.
    if (!depthMap.empty() && depthMap.type() != CV_16U && depthMap.type() != CV_32F)
        std::cout << "DepthMapProcessGroundDetection: the depth map is neither 16-bit millimetres nor float "
                     "metres"
                  << std::endl;
    // Replaces the whole earlier result, so an old plane does not outlive a new call.
    d->ground = fitGroundPlane(depthMap, d->settings);
}

void DepthMapProcessGroundDetection::setCalibrationWithDepth(vyrAbstractDataCalibrationWithDepth calibration)
{
    const cv::Mat& k = calibration.getIntrinsicMatrix();
    if (k.rows < 3 || k.cols < 3 || (k.type() != CV_64F && k.type() != CV_32F)) {
        std::cout << "DepthMapProcessGroundDetection: the calibration has no intrinsic matrix, the default "
                     "camera is kept"
                  << std::endl;
        return;
    }
    // Converting first lets at<double> read a float matrix correctly.
    cv::Mat k64;
    k.convertTo(k64, CV_64F);
    // Written as a negated test so that NaN, which fails each comparison, is rejected as well.
    if (!(k64.at<double>(0, 0) > 0.0 && k64.at<double>(1, 1) > 0.0)) {
        std::cout << "DepthMapProcessGroundDetection: the intrinsic matrix has no focal length, the default camera "
                     "is kept"
                  << std::endl;
        return;
    }
    // Reached only after both checks, so a rejected calibration leaves all four values unchanged.
    GroundPlaneSettings& s = d_func()->settings;
    s.fx = k64.at<double>(0, 0);
    s.fy = k64.at<double>(1, 1);
    s.cx = k64.at<double>(0, 2);
    s.cy = k64.at<double>(1, 2);
}

std::vector<double> DepthMapProcessGroundDetection::getGroundPlaneEquationCoef()
{
    return d_func()->ground.plane;
}

std::list<cv::Point3_<float> > DepthMapProcessGroundDetection::getGroundPlanePoints()
{
    const auto& inliers = d_func()->ground.inliers;
    return std::list<cv::Point3f>(inliers.begin(), inliers.end());
}

std::vector<double> DepthMapProcessGroundDetection::getShiftedGroundPlaneEquationCoef(float shift)
{
    std::vector<double> plane = d_func()->ground.plane;
    // Moving a point by shift along the unit normal raises a*x + b*y + c*z by shift, so d drops by
    // the same amount. With normal (0, -1, 0), d = 1500 and shift 100, point (0, 1500, 0) becomes
    // (0, 1400, 0) and d becomes 1400.
    if (plane.size() == 4)
        plane[3] -= double(shift);
    return plane;
}

std::list<cv::Point3_<float> > DepthMapProcessGroundDetection::getShiftedGroundPlanePoints(float shift)
{
    const GroundPlaneResult& g = d_func()->ground;
    std::list<cv::Point3f> points;
    // Without four coefficients there is no normal to index below.
    if (g.plane.size() != 4)
        return points;
    const cv::Point3f offset(float(g.plane[0]) * shift, float(g.plane[1]) * shift, float(g.plane[2]) * shift);
    for (const cv::Point3f& p : g.inliers)
        points.push_back(p + offset);
    return points;
}
