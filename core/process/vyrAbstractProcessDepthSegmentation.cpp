/*
 * Gives the depth-segmentation family its do-nothing behaviour: each operation ignores its
 * arguments and only writes a notice, so a subclass overrides those it supports. The constructors
 * give the base class a family-specific private part, and no state passes from one call to
 * another.
 */
#include "vyrAbstractProcessDepthSegmentation.h"

#include "vyrLog.h"

vyrAbstractProcessDepthSegmentation::vyrAbstractProcessDepthSegmentation()
    : vyrAbstractProcess(new vyrAbstractProcessDepthSegmentationPrivate, nullptr)
{
}

// The cast to the base private type selects the constructor that copies the base part, which is
// enough because the family adds no fields. The source's parent is passed on too.
vyrAbstractProcessDepthSegmentation::vyrAbstractProcessDepthSegmentation(
    const vyrAbstractProcessDepthSegmentation& other)
    : vyrAbstractProcess(new vyrAbstractProcessDepthSegmentationPrivate(
                             *static_cast<const vyrAbstractProcessPrivate*>(other.d_ptr)),
                         other.parent())
{
}

vyrAbstractProcessDepthSegmentation::~vyrAbstractProcessDepthSegmentation() = default;

void vyrAbstractProcessDepthSegmentation::setColorImg(const vyrDataImage&)
{
    VYR_DEFAULT_NOTICE();
}

void vyrAbstractProcessDepthSegmentation::setDepthImg(const vyrDataImage&)
{
    VYR_DEFAULT_NOTICE();
}

void vyrAbstractProcessDepthSegmentation::setParameterFile(const std::string&, std::string)
{
    VYR_DEFAULT_NOTICE();
}

void vyrAbstractProcessDepthSegmentation::setCalibrationWithDepth(vyrAbstractDataCalibrationWithDepth*)
{
    VYR_DEFAULT_NOTICE();
}

void vyrAbstractProcessDepthSegmentation::computeEquationPlan(const vyrDataContext*)
{
    VYR_DEFAULT_NOTICE();
}

// The list is left untouched here, so objects already in it are still there after the call.
void vyrAbstractProcessDepthSegmentation::getPhysicalObjs(PhysicalObjs&)
{
    VYR_DEFAULT_NOTICE();
}

void vyrAbstractProcessDepthSegmentation::getBackgroundDepthMap(cv::Mat&)
{
    VYR_DEFAULT_NOTICE();
}

void vyrAbstractProcessDepthSegmentation::adjustBoundingBox3d(PhysicalObjs&)
{
    VYR_DEFAULT_NOTICE();
}

void vyrAbstractProcessDepthSegmentation::saveBackground(const std::string&)
{
    VYR_DEFAULT_NOTICE();
}
