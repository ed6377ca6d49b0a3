/*
 * Runs the picked blob generation on a segmentation image and publishes the resulting list. Each
 * run() refreshes the process through the holder, hands over the mask and whichever minima are
 * connected, then generates. The output receives the address of the process's own list, not a
 * copy, so what it points to belongs to that process.
 */
#include "vyrComposerNodeProcessBlobsGeneration.h"

#include "mroComposerTransmitterEmitter.h"
#include "mroComposerTransmitterReceiver.h"
#include "vyrAbstractProcessBlobsGeneration.h"
#include "vyrComposerMetaTypes.h"
#include "vyrComposerProcessHolder.h"

class vyrComposerNodeProcessBlobsGenerationPrivate
{
public:
    vyrComposerProcessHolder<vyrAbstractProcessBlobsGeneration> process;
    mroComposerTransmitterReceiver<QSharedPointer<vyrDataImage>> segmentation;
    mroComposerTransmitterReceiver<qlonglong> minArea;
    mroComposerTransmitterReceiver<qlonglong> minDimension;
    mroComposerTransmitterEmitter<QList<QSharedPointer<vyrDataBlob>>> blobs;
};

namespace {

// The low 32 bits of the composer's 64-bit integer.
int narrowed(qlonglong value)
{
    // Values that fit in an int pass unchanged, negative ones included; others wrap instead of
    // being clamped. For example, 4294967301 (2^32 + 5) becomes 5, and 3000000000 becomes
    // -1294967296.
    return static_cast<int>(static_cast<quint32>(value));
}

} // namespace

vyrComposerNodeProcessBlobsGeneration::vyrComposerNodeProcessBlobsGeneration()
    : d(new vyrComposerNodeProcessBlobsGenerationPrivate)
{
    vyrComposerRegisterMetaTypes();
    // The order of these calls has to agree with the indices in inputLabelHint(): segmentation 0,
    // minArea 1, minDimension 2.
    appendReceiver(&d->segmentation);
    appendReceiver(&d->minArea);
    appendReceiver(&d->minDimension);
    appendEmitter(&d->blobs);
}

vyrComposerNodeProcessBlobsGeneration::~vyrComposerNodeProcessBlobsGeneration()
{
    delete d;
}

QString vyrComposerNodeProcessBlobsGeneration::type() const
{
    return QStringLiteral("vyrProcessBlobsGeneration");
}

QString vyrComposerNodeProcessBlobsGeneration::titleHint() const
{
    return QStringLiteral("BlobsGeneration");
}

bool vyrComposerNodeProcessBlobsGeneration::isAbstractProcess() const
{
    return true;
}

QString vyrComposerNodeProcessBlobsGeneration::abstractProcessType() const
{
    return QStringLiteral("vyrAbstractProcessBlobsGeneration");
}

QString vyrComposerNodeProcessBlobsGeneration::inputLabelHint(int index) const
{
    switch (index) {
    case 0:
        return QStringLiteral("segmentation");
    case 1:
        return QStringLiteral("minArea");
    case 2:
        return QStringLiteral("minDimension");
    default:
        return mroComposerNodeLeafProcess::inputLabelHint(index);
    }
}

QString vyrComposerNodeProcessBlobsGeneration::outputLabelHint(int index) const
{
    if (index == 0)
        return QStringLiteral("blobs");
    return mroComposerNodeLeafProcess::outputLabelHint(index);
}

void vyrComposerNodeProcessBlobsGeneration::run()
{
    vyrAbstractProcessBlobsGeneration* process = d->process.refresh(*this, "No blobs_generation available.");
    // The mask is required, the minima are optional. The refresh comes before this test, so a
    // changed implementation is dealt with even while no mask is connected.
    if (!process || !d->segmentation.isConnected())
        return;
    process->setSegmentationImage(d->segmentation.data());
    // Set again at every run while connected. After a disconnection the node restores no default,
    // so a value from an earlier run is not undone here.
    if (d->minArea.isConnected())
        process->setMinArea(narrowed(d->minArea.data()));
    if (d->minDimension.isConnected())
        process->setMinDimension(narrowed(d->minDimension.data()));
    // When generation fails, setData() is skipped and this run publishes nothing.
    if (process->generate())
        d->blobs.setData(&process->getBlobs());
}
