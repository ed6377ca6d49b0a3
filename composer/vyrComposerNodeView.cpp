/*
 * Feeds a display with up to three inputs of a composer graph: an image, its mask and its blobs.
 * The constructor registers the receivers, and run() creates the display when there is none yet,
 * shows its widget and then forwards the connected data. The image is the gate: without it,
 * neither mask nor blobs are passed on.
 */
#include "vyrComposerNodeView.h"

#include "mroComposerTransmitterReceiver.h"
#include "vyrComposerMetaTypes.h"
#include "vyrView.h"

#include <QWidget>

class vyrComposerNodeViewPrivate
{
public:
    mroComposerTransmitterReceiver<QSharedPointer<vyrDataImage>> image;
    mroComposerTransmitterReceiver<QSharedPointer<vyrDataImage>> segmentation;
    mroComposerTransmitterReceiver<QList<QSharedPointer<vyrDataBlob>>> blobs;
};

vyrComposerNodeView::vyrComposerNodeView() : d(new vyrComposerNodeViewPrivate)
{
    vyrComposerRegisterMetaTypes();
    // The order of these calls has to match the indices in inputLabelHint(): 0 image, 1
    // segmentation, 2 blobs.
    appendReceiver(&d->image);
    appendReceiver(&d->segmentation);
    appendReceiver(&d->blobs);
}

vyrComposerNodeView::~vyrComposerNodeView()
{
    delete d;
}

QString vyrComposerNodeView::type() const
{
    return QStringLiteral("vyrView");
}

QString vyrComposerNodeView::titleHint() const
{
    return QStringLiteral("View");
}

bool vyrComposerNodeView::isAbstractView() const
{
    return false;
}

QString vyrComposerNodeView::abstractViewType() const
{
    return QStringLiteral("vyrView");
}

QString vyrComposerNodeView::inputLabelHint(int index) const
{
    switch (index) {
    case 0:
        return QStringLiteral("image");
    case 1:
        return QStringLiteral("segmentation");
    case 2:
        return QStringLiteral("blobs");
    default:
        return mroComposerNodeLeafView::inputLabelHint(index);
    }
}

void vyrComposerNodeView::run()
{
    if (!view())
        createView(QStringLiteral("vyrView"));
    auto* display = qobject_cast<vyrView*>(view());
    // Null when no view could be created or when it is not a vyrView.
    if (!display)
        return;
    QWidget* widget = display->widget();
    if (widget && !widget->isVisible())
        widget->setVisible(true);
    // Tested after the widget is shown, so the window appears even with no image connected.
    if (!d->image.isConnected())
        return;
    display->setAcquisitionImage(d->image.data());
    if (d->segmentation.isConnected())
        display->setSegmentationImage(d->segmentation.data());
    if (d->blobs.isConnected())
        display->setBlobs(d->blobs.data());
}
