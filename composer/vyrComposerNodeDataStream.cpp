/*
 * Turns a URL or a device string into a stream object for the nodes downstream. The constructor
 * attaches the ports, and run() settles which stream object to use, checks that exactly one source
 * input is connected, configures the stream and publishes the address of the node's shared
 * pointer. The stream object is kept between runs and changed in place, so a later run can alter
 * the URL or device behind an unchanged pointer.
 */
#include "vyrComposerNodeDataStream.h"

#include "mroComposerTransmitterEmitter.h"
#include "mroComposerTransmitterReceiver.h"
#include "vyrAbstractDataStream.h"
#include "vyrComposerMetaTypes.h"
#include "vyrLog.h"

#include <QUrl>

class vyrComposerNodeDataStreamPrivate
{
public:
    // A member and not a local of run(), because the output carries its address, which has to stay
    // valid after run() returns.
    QSharedPointer<vyrAbstractDataStream> stream;
    mroComposerTransmitterReceiver<QString> url;
    mroComposerTransmitterReceiver<QString> device;
    mroComposerTransmitterReceiver<qlonglong> fps;
    mroComposerTransmitterReceiver<QString> resolution;
    mroComposerTransmitterEmitter<QSharedPointer<vyrAbstractDataStream>> output;
};

vyrComposerNodeDataStream::vyrComposerNodeDataStream() : d(new vyrComposerNodeDataStreamPrivate)
{
    vyrComposerRegisterMetaTypes();
    // The order of these calls has to agree with the indices used in inputLabelHint(): url 0,
    // device 1, fps 2, resolution 3.
    appendReceiver(&d->url);
    appendReceiver(&d->device);
    appendReceiver(&d->fps);
    appendReceiver(&d->resolution);
    appendEmitter(&d->output);
}

vyrComposerNodeDataStream::~vyrComposerNodeDataStream()
{
    delete d;
}

QString vyrComposerNodeDataStream::type() const
{
    return QStringLiteral("vyrDataStream");
}

QString vyrComposerNodeDataStream::titleHint() const
{
    return QStringLiteral("Stream");
}

bool vyrComposerNodeDataStream::isAbstractData() const
{
    return true;
}

QString vyrComposerNodeDataStream::abstractDataType() const
{
    return QStringLiteral("vyrAbstractDataStream");
}

QString vyrComposerNodeDataStream::inputLabelHint(int index) const
{
    switch (index) {
    case 0:
        return QStringLiteral("url");
    case 1:
        return QStringLiteral("device");
    case 2:
        return QStringLiteral("fps");
    case 3:
        return QStringLiteral("resolution");
    default:
        return mroComposerNodeLeafData::inputLabelHint(index);
    }
}

QString vyrComposerNodeDataStream::outputLabelHint(int index) const
{
    if (index == 0)
        return QStringLiteral("stream");
    return mroComposerNodeLeafData::outputLabelHint(index);
}

void vyrComposerNodeDataStream::run()
{
    if (implementationHasChanged()) {
        mroAbstractData* picked = data();
        auto* stream = dynamic_cast<vyrAbstractDataStream*>(picked);
        // An object of another type is not taken over by the shared pointer, so it is deleted
        // here; with nothing picked, this deletes null, which does nothing. Either way the pointer
        // ends up null and the default below steps in.
        if (!stream)
            delete picked;
        d->stream = QSharedPointer<vyrAbstractDataStream>(stream);
    }
    if (!d->stream)
        d->stream = QSharedPointer<vyrAbstractDataStream>(new vyrAbstractDataStream);

    const bool url = d->url.isConnected();
    const bool device = d->device.isConnected();
    // Connection decides, not content: a connected but empty url still counts as the source. Both
    // early returns come before setData(), so the output is left as it was.
    if (url && device) {
        VYR_LOG(17) << "You can't assign an url AND a device number to the stream.";
        return;
    }
    if (!url && !device) {
        VYR_LOG(17) << "You need to assign an url OR a device number to the stream.";
        return;
    }
    if (url)
        d->stream->url(QUrl(d->url.data()));
    else
        d->stream->device(d->device.data());
    d->output.setData(&d->stream);
}
