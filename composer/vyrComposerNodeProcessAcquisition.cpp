/*
 * Acquires one frame per run() from the picked process and publishes its colour and depth images.
 * The holder supplies the process, while the private class remembers which stream that process was
 * given, so that run() calls setStream() only on a change. Forgetting the stream after an
 * implementation change has to come before the isNew() test, or the new process would never
 * receive an unchanged stream.
 */
#include "vyrComposerNodeProcessAcquisition.h"

#include "mroComposerTransmitterEmitter.h"
#include "mroComposerTransmitterReceiver.h"
#include "vyrAbstractProcessAcquisition.h"
#include "vyrComposerMetaTypes.h"
#include "vyrComposerProcessHolder.h"

#include <QUrl>

class vyrComposerNodeProcessAcquisitionPrivate
{
public:
    vyrComposerProcessHolder<vyrAbstractProcessAcquisition> process;
    mroComposerTransmitterReceiver<QSharedPointer<vyrAbstractDataStream>> stream;
    mroComposerTransmitterEmitter<QSharedPointer<vyrDataImage>> image;
    mroComposerTransmitterEmitter<QSharedPointer<vyrDataImage>> depth;

    // The stream last handed to the process, with its URL and device then:
    // the acquisition opens its source anew at every setStream, so the same
    // stream is handed once, not at every frame.
    QSharedPointer<vyrAbstractDataStream> handed;
    // Copies of the values, since the stream object can be modified in place: comparing it with
    // itself would show no change.
    QUrl handedUrl;
    QString handedDevice;

    // True for another pointer, or for the same stream with other settings. For example, a stream
    // handed with device "0" and now set to "1" is new although the pointer is equal. A null
    // stream after a null one is not new, and the check on s keeps it from being dereferenced.
    bool isNew(const QSharedPointer<vyrAbstractDataStream>& s) const
    {
        return s != handed || (s && (s->url() != handedUrl || s->device() != handedDevice));
    }
    void remember(const QSharedPointer<vyrAbstractDataStream>& s)
    {
        handed = s;
        handedUrl = s ? s->url() : QUrl();
        handedDevice = s ? s->device() : QString();
    }
};

vyrComposerNodeProcessAcquisition::vyrComposerNodeProcessAcquisition()
    : d(new vyrComposerNodeProcessAcquisitionPrivate)
{
    vyrComposerRegisterMetaTypes();
    appendReceiver(&d->stream);
    appendEmitter(&d->image);
    appendEmitter(&d->depth);
}

vyrComposerNodeProcessAcquisition::~vyrComposerNodeProcessAcquisition()
{
    delete d;
}

QString vyrComposerNodeProcessAcquisition::type() const
{
    return QStringLiteral("vyrProcessAcquisition");
}

QString vyrComposerNodeProcessAcquisition::titleHint() const
{
    return QStringLiteral("Acquisition");
}

bool vyrComposerNodeProcessAcquisition::isAbstractProcess() const
{
    return true;
}

QString vyrComposerNodeProcessAcquisition::abstractProcessType() const
{
    return QStringLiteral("vyrAbstractProcessAcquisition");
}

QString vyrComposerNodeProcessAcquisition::inputLabelHint(int index) const
{
    if (index == 0)
        return QStringLiteral("stream");
    return mroComposerNodeLeafProcess::inputLabelHint(index);
}

QString vyrComposerNodeProcessAcquisition::outputLabelHint(int index) const
{
    switch (index) {
    case 0:
        return QStringLiteral("image");
    case 1:
        return QStringLiteral("depth");
    default:
        return mroComposerNodeLeafProcess::outputLabelHint(index);
    }
}

void vyrComposerNodeProcessAcquisition::run()
{
    // With null remembered, any non-null stream counts as new below.
    if (implementationHasChanged())
        d->remember(QSharedPointer<vyrAbstractDataStream>());
    vyrAbstractProcessAcquisition* process = d->process.refresh(*this, "No acquisitor available.");
    if (!process)
        return;
    // Without a connection the process keeps the stream it has, and acquisition is still
    // attempted.
    if (d->stream.isConnected() && d->isNew(d->stream.data())) {
        process->setStream(d->stream.data());
        d->remember(d->stream.data());
    }
    // On failure neither output is touched, so image and depth are set together or not at all.
    if (!process->acquire())
        return;
    d->image.setData(&process->getImage());
    d->depth.setData(&process->getDepth());
}
