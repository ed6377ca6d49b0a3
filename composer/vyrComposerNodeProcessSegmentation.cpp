/*
 * Connects a segmentation process to a composer graph: an image arrives on the single input, the
 * instance kept by the holder segments it, and the address of the resulting mask leaves on the
 * single output. The constructor registers the ports, the label hints name them by index, and
 * run() does the work. The mask stays inside the process instance, so the published address is
 * good only as long as the holder keeps that instance.
 */
#include "vyrComposerNodeProcessSegmentation.h"

#include "mroComposerTransmitterEmitter.h"
#include "mroComposerTransmitterReceiver.h"
#include "vyrAbstractProcessSegmentation.h"
#include "vyrComposerMetaTypes.h"
#include "vyrComposerProcessHolder.h"

class vyrComposerNodeProcessSegmentationPrivate
{
public:
    vyrComposerProcessHolder<vyrAbstractProcessSegmentation> process;
    mroComposerTransmitterReceiver<QSharedPointer<vyrDataImage>> image;
    mroComposerTransmitterEmitter<QSharedPointer<vyrDataImage>> segmentation;
};

vyrComposerNodeProcessSegmentation::vyrComposerNodeProcessSegmentation()
    : d(new vyrComposerNodeProcessSegmentationPrivate)
{
    vyrComposerRegisterMetaTypes();
    appendReceiver(&d->image);
    appendEmitter(&d->segmentation);
}

vyrComposerNodeProcessSegmentation::~vyrComposerNodeProcessSegmentation()
{
    delete d;
}

QString vyrComposerNodeProcessSegmentation::type() const
{
    return QStringLiteral("vyrProcessSegmentation");
}

QString vyrComposerNodeProcessSegmentation::titleHint() const
{
    return QStringLiteral("Segmentation");
}

bool vyrComposerNodeProcessSegmentation::isAbstractProcess() const
{
    return true;
}

QString vyrComposerNodeProcessSegmentation::abstractProcessType() const
{
    return QStringLiteral("vyrAbstractProcessSegmentation");
}

QString vyrComposerNodeProcessSegmentation::inputLabelHint(int index) const
{
    if (index == 0)
        return QStringLiteral("image");
    return mroComposerNodeLeafProcess::inputLabelHint(index);
}

QString vyrComposerNodeProcessSegmentation::outputLabelHint(int index) const
{
    if (index == 0)
        return QStringLiteral("segmentation");
    return mroComposerNodeLeafProcess::outputLabelHint(index);
}

void vyrComposerNodeProcessSegmentation::run()
{
    // This has to come before the connection test: after an implementation change it clears the
    // output before the old instance, and the mask inside it, is deleted.
    vyrAbstractProcessSegmentation* process = d->process.refresh(*this, "No segmentation available.");
    if (!process || !d->image.isConnected())
        return;
    process->setAcquisitionImage(d->image.data());
    // The output is set only after a successful segmentation; on failure this method leaves it
    // alone.
    if (process->segment())
        d->segmentation.setData(&process->getSegmentationImage());
}
