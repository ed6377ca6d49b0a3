/*
 * Holds the description of a frame source in a private block reached through d(): a URL, a device
 * string, a stream name and a camera calibration. The setters for URL and device filter what they
 * are given, while the copy constructor, assignment and copy() carry the four values across
 * without those checks. Assignment goes through copy(), clone() through the copy constructor.
 * Frame rate and resolution have no storage here, so their bodies log a notice and the getters
 * return placeholder values.
 */
#include "vyrAbstractDataStream.h"

#include "vyrLog.h"

// The notice of an operation that only has its default body.
#define VYR_STREAM_NOTICE(signature)                                                               \
    VYR_LOG(1) << "Using default implementation of" << signature << "for"                          \
               << metaObject()->className()

vyrAbstractDataStream::vyrAbstractDataStream()
    : mroAbstractData(new vyrAbstractDataStreamPrivate, nullptr)
{
}

// The new object gets a private block of its own, but the same parent as the source.
vyrAbstractDataStream::vyrAbstractDataStream(const vyrAbstractDataStream& other)
    : mroAbstractData(new vyrAbstractDataStreamPrivate(*other.d()), other.parent())
{
}

vyrAbstractDataStream::~vyrAbstractDataStream()
{
    VYR_LOG(0) << "virtual vyrAbstractDataStream::~vyrAbstractDataStream()";
}

vyrAbstractDataStream& vyrAbstractDataStream::operator=(const vyrAbstractDataStream& other)
{
    VYR_LOG(0) << "vyrAbstractDataStream& vyrAbstractDataStream::operator=(const "
                  "vyrAbstractDataStream&)";
    // The cast selects the overload that takes mroAbstractData. It is virtual, so a subclass that
    // overrides it decides what assignment copies.
    copy(static_cast<const mroAbstractData&>(other));
    return *this;
}

vyrAbstractDataStream* vyrAbstractDataStream::clone() const
{
    VYR_LOG(0) << "virtual vyrAbstractDataStream* vyrAbstractDataStream::clone()";
    return new vyrAbstractDataStream(*this);
}

void vyrAbstractDataStream::copy(const mroAbstractData& other)
{
    VYR_LOG(0) << "virtual void vyrAbstractDataStream::copy(const mroAbstractData&)";
    if (&other == this)
        return;
    mroAbstractData::copy(other);
    const vyrAbstractDataStream* source = qobject_cast<const vyrAbstractDataStream*>(&other);
    // Both the class and the identifier must match; otherwise only what mroAbstractData::copy()
    // took over has changed.
    if (source && other.identifier() == identifier()) {
        // Read through the virtual getters, so a source that overrides one supplies its own
        // answer, but written straight to the fields, so an empty URL is copied where url() would
        // refuse it.
        const QUrl url = source->url();
        const QString device = source->device();
        const QString name = source->streamName();
        const vyrAbstractDataCalibration calibration = source->getCameraCalibration();
        d()->url = url;
        d()->device = device;
        d()->streamName = name;
        d()->cameraCalibration = calibration;
    } else {
        VYR_LOG(17) << "Copy can't be done at the vyrAbstractDataStream level.";
    }
}

const QUrl& vyrAbstractDataStream::url() const
{
    return d()->url;
}

void vyrAbstractDataStream::url(const QUrl& url)
{
    if (!url.isValid()) {
        VYR_LOG(256) << "You have provided a wrong url.";
    } else if (url == d()->url) {
        VYR_LOG(17) << "You have already provided this url.";
    } else {
        d()->url = url;
    }
}

QString vyrAbstractDataStream::device() const
{
    return d()->device;
}

void vyrAbstractDataStream::device(QString device)
{
    // A new object holds "Default": passing "Default" to it ends in the second branch, and passing
    // "" leaves "Default" in place.
    if (device.isEmpty()) {
        VYR_LOG(256) << "You have provided a wrong device string.";
    } else if (device == d()->device) {
        VYR_LOG(17) << "You have already provided this device string.";
    } else {
        d()->device = device;
    }
}

QString vyrAbstractDataStream::streamName() const
{
    return d()->streamName;
}

void vyrAbstractDataStream::streamName(QString name)
{
    d()->streamName = name;
}

vyrAbstractDataCalibration vyrAbstractDataStream::getCameraCalibration() const
{
    return d()->cameraCalibration;
}

void vyrAbstractDataStream::setCameraCalibration(vyrAbstractDataCalibration& calibration)
{
    d()->cameraCalibration = calibration;
}

int vyrAbstractDataStream::fps() const
{
    VYR_STREAM_NOTICE("virtual int vyrAbstractDataStream::fps() const");
    // No real rate is negative, so -1 tells the caller that none is known.
    return -1;
}

void vyrAbstractDataStream::fps(int)
{
    VYR_STREAM_NOTICE("virtual void vyrAbstractDataStream::fps(int)");
}

QString vyrAbstractDataStream::resolution() const
{
    VYR_STREAM_NOTICE("virtual QString vyrAbstractDataStream::resolution() const");
    return QString();
}

void vyrAbstractDataStream::resolution(QString)
{
    VYR_STREAM_NOTICE("virtual void vyrAbstractDataStream::resolution(QString)");
}
