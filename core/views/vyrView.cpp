/*
 * Shows a frame, a mask and two sets of rectangles as items of one graphics scene. The setters
 * convert their input to pixmaps or boxes and change the items right away, so the window needs no
 * call to updateDisplay(); that call renders the scene into the display image that getDisplay()
 * returns. A frame also sets the scene rectangle, and with it the size of the next capture.
 */
#include "vyrView.h"

#include "vyrDataBlob.h"
#include "vyrDataImage.h"
#include "vyrDataPhysicalObject.h"
#include "vyrViewHelpers.h"
#include "vyrViewPrivate.h"

#include <QPen>

#include <opencv2/core.hpp>

vyrViewPrivate::vyrViewPrivate()
{
    build();
}

vyrViewPrivate::vyrViewPrivate(const mroAbstractViewPrivate& toolkitPart)
    : mroAbstractViewPrivate(toolkitPart)
{
    build();
}

void vyrViewPrivate::build()
{
    view.setScene(&scene);
    view.setRenderHint(QPainter::Antialiasing, true);
    imageItem = new QGraphicsPixmapItem;
    scene.addItem(imageItem);
    // Both items have the same depth value, so insertion order puts the mask above the frame;
    // rectangles are added later and lie above both.
    maskItem = new QGraphicsPixmapItem;
    scene.addItem(maskItem);
}

vyrViewPrivate::~vyrViewPrivate()
{
    // The items go with the scene, before the widget that shows it.
    scene.clear();
    // clear() has deleted the items, so the pointers are only dropped.
    imageItem = nullptr;
    maskItem = nullptr;
    blobItems.clear();
    objectItems.clear();
}

namespace {

void replaceRectangles(QGraphicsScene& scene, QList<QGraphicsItem*>& items,
                       const QList<QRect>& boxes, const QColor& colour)
{
    for (QGraphicsItem* item : qAsConst(items)) {
        // removeItem() hands the item back to the caller, which is why the delete follows.
        scene.removeItem(item);
        delete item;
    }
    items.clear();
    const QPen pen(colour, 2);
    for (const QRect& box : boxes)
        items.append(scene.addRect(box, pen, Qt::NoBrush));
}

QRect toQRect(const cv::Rect& r)
{
    return QRect(r.x, r.y, r.width, r.height);
}

} // namespace

vyrView::vyrView() : mroAbstractView(new vyrViewPrivate, nullptr) {}

vyrView::vyrView(const vyrView& other)
    : mroAbstractView(new vyrViewPrivate(static_cast<const mroAbstractViewPrivate&>(*other.d())),
                      other.parent())
{
    // Once the source has a display image, both views capture into that one object; if it is still
    // null, each creates its own in updateDisplay().
    d()->displayImage = other.d()->displayImage;
}

vyrView::~vyrView() = default;

vyrViewPrivate* vyrView::d()
{
    return static_cast<vyrViewPrivate*>(d_ptr);
}

const vyrViewPrivate* vyrView::d() const
{
    return static_cast<const vyrViewPrivate*>(d_ptr);
}

QWidget* vyrView::widget()
{
    return &d()->view;
}

void vyrView::setAcquisitionImage(QSharedPointer<vyrDataImage> image)
{
    if (!image || image->getImage().empty())
        return;
    vyrViewPrivate* p = d();
    const QPixmap pixmap = vyrViewHelpers::pixmapFromBgr(image->getImage());
    if (pixmap.isNull())
        return;
    p->imageItem->setPixmap(pixmap);
    // Fixes the scene to the frame, so a rectangle reaching past a 640 x 480 frame does not
    // enlarge the capture.
    p->scene.setSceneRect(p->imageItem->boundingRect());
    p->view.adjustSize();
}

void vyrView::setSegmentationImage(QSharedPointer<vyrDataImage> mask)
{
    if (!mask)
        return;
    vyrViewPrivate* p = d();
    if (mask->getImage().empty()) {
        p->maskItem->hide();
        return;
    }
    p->maskItem->setPixmap(vyrViewHelpers::pixmapFromMask(mask->getImage()));
    p->maskItem->show();
}

void vyrView::setBlobs(QList<QSharedPointer<vyrDataBlob>> blobs)
{
    QList<QRect> boxes;
    for (const QSharedPointer<vyrDataBlob>& blob : qAsConst(blobs))
        if (blob)
            boxes.append(toQRect(blob->getBoundingBox2D()));
    vyrViewPrivate* p = d();
    replaceRectangles(p->scene, p->blobItems, boxes, Qt::magenta);
}

void vyrView::setPhysicalObjects(QList<QSharedPointer<vyrDataPhysicalObject>> objects)
{
    QList<QRect> boxes;
    for (const QSharedPointer<vyrDataPhysicalObject>& object : qAsConst(objects))
        if (object)
            boxes.append(toQRect(object->getBoundingBox2D()));
    vyrViewPrivate* p = d();
    replaceRectangles(p->scene, p->objectItems, boxes, Qt::cyan);
}

void vyrView::updateDisplay()
{
    vyrViewPrivate* p = d();
    // Created once and then refilled, so a caller holding the pointer from getDisplay() gets the
    // later captures too.
    if (!p->displayImage)
        p->displayImage = QSharedPointer<vyrDataImage>(new vyrDataImage);
    vyrViewHelpers::captureScene(p->scene, *p->displayImage);
}

QSharedPointer<vyrDataImage> vyrView::getDisplay() const
{
    return d()->displayImage;
}

mroAbstractView* createVyrView()
{
    return new vyrView;
}
