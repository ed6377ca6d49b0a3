/*
 * Provides the ground-detection family's identity and copying, with placeholder operations in
 * place of plane fitting. The depth map, calibration and parameter path are discarded, and the
 * four getters return empty containers whatever was called before. A subclass overrides the inputs
 * and getters together to carry data between them.
 */
#include "vyrAbstractProcessGroundDetection.h"

#include "vyrAbstractDataCalibrationWithDepth.h"
#include "vyrLog.h"

vyrAbstractProcessGroundDetection::vyrAbstractProcessGroundDetection()
    : vyrAbstractProcess(new vyrAbstractProcessGroundDetectionPrivate, nullptr)
{
}

vyrAbstractProcessGroundDetection::vyrAbstractProcessGroundDetection(
    const vyrAbstractProcessGroundDetection& other)
    : vyrAbstractProcess(new vyrAbstractProcessGroundDetectionPrivate(
                             *static_cast<const vyrAbstractProcessPrivate*>(other.d_ptr)),
                         other.parent())
{
}

vyrAbstractProcessGroundDetection::~vyrAbstractProcessGroundDetection() = default;

QString vyrAbstractProcessGroundDetection::identifier() const
{
    return QStringLiteral("vyrAbstractProcessGroundDetection");
}

// Uses the copy constructor, so the clone is also given the source's parent.
vyrAbstractProcessGroundDetection* vyrAbstractProcessGroundDetection::clone() const
{
    return new vyrAbstractProcessGroundDetection(*this);
}

// The warning comes after the base copy has been made and does not cancel it.
void vyrAbstractProcessGroundDetection::copy(const mroAbstractObject& other)
{
    mroAbstractProcess::copy(other);
    if (other.identifier() != identifier()) {
        VYR_SLICING_WARNING();
    }
}

vyrAbstractProcessGroundDetection& vyrAbstractProcessGroundDetection::operator=(
    const vyrAbstractProcessGroundDetection& other)
{
    copy(other);
    return *this;
}

void vyrAbstractProcessGroundDetection::setParameterFile(std::string)
{
    VYR_DEFAULT_NOTICE();
}

void vyrAbstractProcessGroundDetection::computeGroundPlaneFromDepthMap(cv::Mat)
{
    VYR_DEFAULT_NOTICE();
}

// Passing the calibration by value needs its complete type, which is why its header is included
// here while the class header only forward-declares it.
void vyrAbstractProcessGroundDetection::setCalibrationWithDepth(vyrAbstractDataCalibrationWithDepth)
{
    VYR_DEFAULT_NOTICE();
}

// Check the size before reading coefficients, since the default vector has no elements.
std::vector<double> vyrAbstractProcessGroundDetection::getGroundPlaneEquationCoef()
{
    VYR_DEFAULT_NOTICE();
    return {};
}

std::list<cv::Point3_<float> > vyrAbstractProcessGroundDetection::getGroundPlanePoints()
{
    VYR_DEFAULT_NOTICE();
    return {};
}

// The shift is ignored: 0.5 gives the same empty vector as 0.
std::vector<double> vyrAbstractProcessGroundDetection::getShiftedGroundPlaneEquationCoef(float)
{
    VYR_DEFAULT_NOTICE();
    return {};
}

std::list<cv::Point3_<float> > vyrAbstractProcessGroundDetection::getShiftedGroundPlanePoints(float)
{
    VYR_DEFAULT_NOTICE();
    return {};
}
