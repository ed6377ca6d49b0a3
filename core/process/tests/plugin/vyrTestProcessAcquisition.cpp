/*
 * Produces synthetic colour and depth frames with a fixed time stamp, and registers a creator
 * function so that the process factory can build the type by name.
 */
#include "vyrTestProcessAcquisition.h"

#include "mroAbstractProcessFactory.h"
#include "vyrDataImage.h"

#include <opencv2/core.hpp>

namespace {
mroAbstractProcess* createVyrTestProcessAcquisition()
{
    return new vyrTestProcessAcquisition;
}
} // namespace

vyrTestProcessAcquisition::vyrTestProcessAcquisition()
    : vyrAbstractProcessAcquisition(new vyrTestProcessAcquisitionPrivate)
{
}

bool vyrTestProcessAcquisition::acquire()
{
    auto* d = static_cast<vyrTestProcessAcquisitionPrivate*>(d_ptr);
    // An image object is made only when missing and then reused, so a pointer taken earlier sees
    // the next frame too.
    if (!d->image)
        d->image = QSharedPointer<vyrDataImage>(new vyrDataImage);
    if (!d->depth)
        d->depth = QSharedPointer<vyrDataImage>(new vyrDataImage);
    d->image->setImage(cv::Mat(3, 4, CV_8UC3, cv::Scalar(1, 2, 3)));
    d->depth->setImage(cv::Mat(3, 4, CV_16UC1, cv::Scalar(1500)));
    CSynchronizer stamp;
    stamp.setDateTime(QDateTime(QDate(2014, 3, 2), QTime(10, 20, 30, 400)));
    // Incrementing before use numbers the first frame 1.
    stamp.setFrameNumber(++d->frames);
    setSynchronizer(stamp);
    return true;
}

bool vyrTestProcessAcquisition::registered()
{
    return mroAbstractProcessFactory::instance()->registerProcessType(
        QStringLiteral("vyrTestProcessAcquisition"), createVyrTestProcessAcquisition,
        QStringLiteral("vyrAbstractProcessAcquisition"));
}
