/*
 * Holds the stream an acquisition reads and the two images it fills; the reading itself is left to
 * an override of acquire().
 */
#include "vyrAbstractProcessAcquisition.h"

#include "vyrDataImage.h"
#include "vyrLog.h"

#include <opencv2/core.hpp>

vyrAbstractProcessAcquisition::vyrAbstractProcessAcquisition()
    : vyrAbstractProcess(new vyrAbstractProcessAcquisitionPrivate, nullptr)
{
}

vyrAbstractProcessAcquisition::vyrAbstractProcessAcquisition(const vyrAbstractProcessAcquisition& other)
    : vyrAbstractProcess(new vyrAbstractProcessAcquisitionPrivate(*other.d_func()), other.parent())
{
}

vyrAbstractProcessAcquisition::~vyrAbstractProcessAcquisition() = default;

void vyrAbstractProcessAcquisition::setStream(QSharedPointer<vyrAbstractDataStream>& stream)
{
    d_func()->stream = stream;
}

// Without an override no frame is ever reported.
bool vyrAbstractProcessAcquisition::acquire()
{
    VYR_DEFAULT_NOTICE();
    return false;
}

// Gives the stored pointer itself, so assigning to the result replaces the process's image; it is
// null until an image object has been created.
QSharedPointer<vyrDataImage>& vyrAbstractProcessAcquisition::getImage()
{
    return d_func()->image;
}

QSharedPointer<vyrDataImage>& vyrAbstractProcessAcquisition::getDepth()
{
    return d_func()->depth;
}

void vyrAbstractProcessAcquisition::setImage(cv::Mat& image)
{
    // A copied process shares this image object, so the new matrix shows up in both.
    if (d_func()->image)
        d_func()->image->setImage(image);
}

void vyrAbstractProcessAcquisition::setDepth(cv::Mat& depth)
{
    if (d_func()->depth)
        d_func()->depth->setImage(depth);
}
