/*
 * Turns a stream description into an open video source and delivers its frames one at a time with
 * a date and a frame number. setStream() chooses between the URL branch and the camera branch and
 * records the choice in flags that acquire() reads later. acquire() grabs, takes the start date on
 * its first run, stamps the synchronizer, then refills the image objects. Failures to open are not
 * reported by setStream(); they appear as failed grabs. Setting another stream resets neither the
 * start date nor the frame counter.
 */
#include "opencvProcessAcquisition.h"

#include "mroAbstractProcessFactory.h"
#include "openNICameraIndex.h"
#include "vyrAbstractDataStream.h"
#include "vyrDataImage.h"
#include "vyrLog.h"
#include "vyrOpenNICapture.h"

#include <opencv2/core.hpp>

#include <cmath>
#include <limits>

namespace {

// Truncation toward zero, 0 for a value the target type cannot hold.
template <typename T>
T truncated(double value)
{
    // The bounds are checked before the cast because converting an out-of-range double to an
    // integer is undefined behaviour. For unsigned int, 4294967295.9 still gives 4294967295, while
    // 4294967296.0 gives 0.
    if (!std::isfinite(value) || value <= double(std::numeric_limits<T>::min()) - 1.0 ||
        value >= double(std::numeric_limits<T>::max()) + 1.0)
        return 0;
    return static_cast<T>(value);
}

QSharedPointer<vyrDataImage>& ensureImage(QSharedPointer<vyrDataImage>& image)
{
    // The object is created once and refilled afterwards, so whoever holds the pointer sees the
    // newest frame.
    if (!image)
        image = QSharedPointer<vyrDataImage>(new vyrDataImage);
    return image;
}

} // namespace

opencvProcessAcquisitionPrivate::opencvProcessAcquisitionPrivate(const opencvProcessAcquisitionPrivate& other)
    : vyrAbstractProcessAcquisitionPrivate(other),
      capture(other.capture),
      acquired(other.acquired),
      openNI(other.openNI),
      microsecondClock(other.microsecondClock),
      dateInitialised(other.dateInitialised)
{
}

opencvProcessAcquisitionPrivate::~opencvProcessAcquisitionPrivate() = default;

opencvProcessAcquisition::opencvProcessAcquisition()
    : vyrAbstractProcessAcquisition(new opencvProcessAcquisitionPrivate, nullptr)
{
}

opencvProcessAcquisition::opencvProcessAcquisition(const opencvProcessAcquisition& other)
    : vyrAbstractProcessAcquisition(new opencvProcessAcquisitionPrivate(*other.d_func()), other.parent())
{
}

opencvProcessAcquisition::~opencvProcessAcquisition() = default;

bool opencvProcessAcquisition::registered()
{
    return mroAbstractProcessFactory::instance()->registerProcessType(
        QStringLiteral("opencvProcessAcquisition"), createOpencvProcessAcquisition,
        QStringLiteral("vyrAbstractProcessAcquisition"));
}

void opencvProcessAcquisition::setStream(QSharedPointer<vyrAbstractDataStream>& stream)
{
    if (!stream)
        return;
    opencvProcessAcquisitionPrivate* d = d_func();

    // The URL is tested first, so a stream with both a URL and a device string opens the URL.
    if (!stream->url().isEmpty()) {
        const QString url = stream->url().toString();
        VYR_LOG(1) << "Opening url or directory..." << url;
        d->capture.open(std::string(url.toLocal8Bit().constData()));
        d->openNI = false;
        d->microsecondClock = false;
        d->stream = stream;
        return;
    }

    const QString device = stream->device();
    const int index = openNICameraIndex(device);
    // Returning before any member changes is what keeps the previous stream and its open source
    // usable.
    if (index < 0) {
        VYR_LOG(17) << "Not supported stream yet.";
        return;
    }
    // ASUS indices start above the Kinect ones: KINECT_3 is 903, ASUS_9 is 919.
    if (index >= vyrOpenNICapture::AsusDomain) {
        VYR_LOG(1) << "Opening the Asus OpenNI device..." << device;
    } else {
        VYR_LOG(1) << "Opening the Kinect OpenNI device..." << device;
    }
    // A camera that is not there shows as failed grabs in acquire().
    d->capture.open(index);
    d->openNI = true;
    d->microsecondClock = true;
    d->stream = stream;
}

bool opencvProcessAcquisition::acquire()
{
    opencvProcessAcquisitionPrivate* d = d_func();
    // A failure below clears this flag but does not return, so a failed frame is still stamped and
    // its images are emptied. Without a stream, both messages are logged.
    d->acquired = true;

    if (!d->stream) {
        VYR_LOG(17) << "No stream provided.";
        d->acquired = false;
    }
    if (!d->capture.grab()) {
        VYR_LOG(16) << "Image not grabbed.";
        d->acquired = false;
    }
    // This must come before the stamping below: the camera branch adds to the start date and the
    // other branch counts up from frame 0.
    if (!d->dateInitialised) {
        init();
        d->dateInitialised = true;
    }
    VYR_LOG(1) << "Videocapture retrieve";

    cv::Mat colour;
    if (d->openNI) {
        // A position of 2500000 microseconds becomes 2500 ms, so the stamp is the start date plus
        // 2.5 seconds.
        double position = d->capture.get(vyrOpenNICapture::ImageGenerator + vyrOpenNICapture::PropPosMsec);
        if (d->microsecondClock)
            position /= 1000.0;
        d->synchronizer.setDateTime(d->startDate.addMSecs(truncated<qint64>(position)));
        d->synchronizer.setFrameNumber(
            truncated<unsigned int>(d->capture.get(vyrOpenNICapture::ImageGenerator + vyrOpenNICapture::PropPosFrames)));

        d->capture.retrieve(colour, vyrOpenNICapture::BgrImage);
        cv::Mat depth;
        d->capture.retrieve(depth, vyrOpenNICapture::DepthMap);
        ensureImage(d->depth)->setImage(depth);
    } else {
        d->synchronizer.setDateTime(QDateTime::currentDateTime());
        // Failed grabs are counted too.
        d->synchronizer.setFrameNumber(d->synchronizer.getFrameNumber() + 1);
        d->capture.retrieve(colour, 0);
    }
    ensureImage(d->image)->setImage(colour);
    return d->acquired;
}

void opencvProcessAcquisition::init()
{
    opencvProcessAcquisitionPrivate* d = d_func();
    d->startDate = QDateTime::currentDateTime();
    d->synchronizer.setDateTime(d->startDate);
    d->synchronizer.setFrameNumber(0);
    VYR_LOG(16) << "Init DateTime:" << d->synchronizer.getDateTime().toString(Qt::ISODateWithMs);
}

mroAbstractProcess* createOpencvProcessAcquisition()
{
    return new opencvProcessAcquisition;
}
