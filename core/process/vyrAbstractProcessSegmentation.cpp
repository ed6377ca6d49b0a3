/*
 * Holds the input and result images around segment(). Images are passed as shared pointers, so
 * pixels are not duplicated.
 */
#include "vyrAbstractProcessSegmentation.h"

vyrAbstractProcessSegmentation::vyrAbstractProcessSegmentation()
    : vyrAbstractProcess(new vyrAbstractProcessSegmentationPrivate, nullptr)
{
}

vyrAbstractProcessSegmentation::vyrAbstractProcessSegmentation(const vyrAbstractProcessSegmentation& other)
    : vyrAbstractProcess(new vyrAbstractProcessSegmentationPrivate(*other.d_func()), other.parent())
{
}

vyrAbstractProcessSegmentation::~vyrAbstractProcessSegmentation() = default;

void vyrAbstractProcessSegmentation::setAcquisitionImage(QSharedPointer<vyrDataImage>& image)
{
    d_func()->acquisitionImage = image;
}

QSharedPointer<vyrDataImage>& vyrAbstractProcessSegmentation::getSegmentationImage()
{
    // The reference is to the stored pointer itself, so assigning through it replaces this
    // object's result image.
    return d_func()->segmentationImage;
}
