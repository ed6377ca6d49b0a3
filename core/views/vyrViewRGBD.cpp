/*
 * Redraws a whole scene from stored data on updateDisplay(). Most setters just store their input
 * for the next redraw, while the mask, blob and object setters change scene items at once. A
 * redraw clears the scene, so those overlays are read before the clear and rebuilt after it. The
 * picture for getDisplay() is rendered late: a redraw with the display on marks it pending, and
 * getDisplay(), an overlay setter or a redraw with the display off carries it out through
 * capturePendingScene().
 */
#include "vyrViewRGBD.h"

#include "vyrDataActor.h"
#include "vyrDataBlob.h"
#include "vyrDataEvent.h"
#include "vyrDataImage.h"
#include "vyrDataPhysicalObject.h"
#include "vyrViewHelpers.h"
#include "vyrViewRGBDPrivate.h"

#include <QFont>
#include <QGraphicsRectItem>
#include <QGraphicsTextItem>
#include <QImage>
#include <QPen>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

vyrViewRGBDPrivate::vyrViewRGBDPrivate()
{
    build();
}

vyrViewRGBDPrivate::vyrViewRGBDPrivate(const mroAbstractViewPrivate& toolkitPart)
    : mroAbstractViewPrivate(toolkitPart)
{
    build();
}

void vyrViewRGBDPrivate::build()
{
    view.setScene(&scene);
    view.setRenderHint(QPainter::Antialiasing, true);
    // Created here because setSegmentationImage() uses the item unchecked, possibly before the
    // first redraw; restoreOverlays() puts a new one in its place after a clear.
    maskItem = new QGraphicsPixmapItem;
    scene.addItem(maskItem);
}

vyrViewRGBDPrivate::~vyrViewRGBDPrivate()
{
    // The items go with the scene, before the widget that shows it.
    scene.clear();
    maskItem = nullptr;
    blobItems.clear();
    objectItems.clear();
}

namespace {

// What the overlays of setSegmentationImage, setBlobs and setPhysicalObjects
// show. A redraw clears the scene, which deletes their items; the view reads
// them first and puts new items with the same look back afterwards.
// Item data key of the mask's own visibility (set by setSegmentationImage),
// kept apart from the item's visibility, which a display turned off hides.
constexpr int kMaskShown = 0;

// Holds copies, not item pointers, because the clear between reading and restoring deletes the
// items.
struct Overlays
{
    QPixmap mask;
    bool maskVisible = true;
    QList<QRectF> blobs;
    QList<QRectF> objects;
};

Overlays readOverlays(const vyrViewRGBDPrivate& p)
{
    Overlays o;
    if (p.maskItem) {
        o.mask = p.maskItem->pixmap();
        const QVariant shown = p.maskItem->data(kMaskShown);
        // Until setSegmentationImage() or a redraw sets the key, the item's own visibility is
        // used.
        o.maskVisible = shown.isValid() ? shown.toBool() : p.maskItem->isVisible();
    }
    for (QGraphicsItem* item : p.blobItems)
        o.blobs.append(static_cast<QGraphicsRectItem*>(item)->rect());
    for (QGraphicsItem* item : p.objectItems)
        o.objects.append(static_cast<QGraphicsRectItem*>(item)->rect());
    return o;
}

QList<QGraphicsItem*> addRectangles(QGraphicsScene& scene, const QList<QRectF>& boxes,
                                    const QColor& colour, bool visible)
{
    QList<QGraphicsItem*> items;
    const QPen pen(colour, 2);
    for (const QRectF& box : boxes) {
        QGraphicsItem* item = scene.addRect(box, pen, Qt::NoBrush);
        item->setVisible(visible);
        items.append(item);
    }
    return items;
}

// New overlay items after a clear; with the display off they stay hidden so
// that only the prompt shows.
void restoreOverlays(vyrViewRGBDPrivate& p, const Overlays& o, bool visible)
{
    // The order of adding is the stacking order: mask, then blobs, then objects.
    p.maskItem = p.scene.addPixmap(o.mask);
    // Carries the mask's own state through a redraw with the display off, where the item is
    // hidden, so that a later one with the display on shows it again.
    p.maskItem->setData(kMaskShown, o.maskVisible);
    p.maskItem->setVisible(visible && o.maskVisible);
    p.blobItems = addRectangles(p.scene, o.blobs, Qt::magenta, visible);
    p.objectItems = addRectangles(p.scene, o.objects, Qt::cyan, visible);
}

// New rectangles of an overlay; while the display is off (prompt only) they
// stay hidden until the next drawing with the display on.
void replaceRectangles(MyQGraphicsScene& scene, QList<QGraphicsItem*>& items,
                       const QList<QRectF>& boxes, const QColor& colour)
{
    for (QGraphicsItem* item : qAsConst(items)) {
        scene.removeItem(item);
        delete item;
    }
    items = addRectangles(scene, boxes, colour, scene.displayOn);
}

// The depth frame in grey: min-max normalised to 0..255, written row by row
// into a 32-bit RGB image.
QImage depthToGrey(const cv::Mat& depth)
{
    // This header shares the caller's pixels. The conversions below yield one channel, another
    // type, so OpenCV allocates a new buffer and the input stays unchanged.
    cv::Mat single = depth;
    if (depth.channels() == 3 || depth.channels() == 4)
        cv::cvtColor(depth, single, depth.channels() == 3 ? cv::COLOR_BGR2GRAY : cv::COLOR_BGRA2GRAY);
    else if (depth.channels() != 1)
        cv::extractChannel(depth, single, 0);
    cv::Mat grey;
    // The range is the frame's own: with depths from 500 to 4500, 500 becomes 0 and 4500 becomes
    // 255, so a grey level is not comparable between frames.
    cv::normalize(single, grey, 0, 255, cv::NORM_MINMAX, CV_8U);

    QImage image(grey.cols, grey.rows, QImage::Format_RGB32);
    for (int y = 0; y < grey.rows; ++y) {
        const uchar* in = grey.ptr<uchar>(y);
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Copies the grey value into red, green and blue with full alpha: 0x80 gives 0xff808080.
        for (int x = 0; x < grey.cols; ++x)
            out[x] = 0xff000000u | (static_cast<QRgb>(in[x]) * 0x010101u);
    }
    return image;
}

bool hasPixels(const QSharedPointer<vyrDataImage>& image)
{
    return image && !image->getImage().empty();
}

} // namespace

vyrViewRGBD::vyrViewRGBD() : mroAbstractView(new vyrViewRGBDPrivate, nullptr) {}

vyrViewRGBD::vyrViewRGBD(const vyrViewRGBD& other)
    : mroAbstractView(new vyrViewRGBDPrivate(static_cast<const mroAbstractViewPrivate&>(*other.d())),
                      other.parent())
{
    // A non-null pointer is shared, so captures of either view land in the same object. Frames,
    // actors and the other inputs are not copied.
    d()->displayImage = other.d()->displayImage;
}

vyrViewRGBD::~vyrViewRGBD() = default;

vyrViewRGBDPrivate* vyrViewRGBD::d()
{
    return static_cast<vyrViewRGBDPrivate*>(d_ptr);
}

const vyrViewRGBDPrivate* vyrViewRGBD::d() const
{
    return static_cast<const vyrViewRGBDPrivate*>(d_ptr);
}

QWidget* vyrViewRGBD::widget()
{
    return &d()->view;
}

void vyrViewRGBD::setAcquisitionImage(QSharedPointer<vyrDataImage> image)
{
    // A null or empty image keeps the previous frame. The pointer is stored, not the pixels, so
    // the image is read at redraw time.
    if (hasPixels(image))
        d()->colorImage = image;
}

void vyrViewRGBD::setAcquisitionDepth(QSharedPointer<vyrDataImage> depth)
{
    if (hasPixels(depth))
        d()->depthImage = depth;
}

// From here to setFrameRate() the setters leave the scene alone; their values can show from the
// next updateDisplay() on.
void vyrViewRGBD::setCalibrationWithDepth(const vyrAbstractDataCalibrationWithDepth& calibration)
{
    d()->calibration = calibration;
}

void vyrViewRGBD::setContextInfo(const std::list<ContextElement>& elements)
{
    d()->contextElements = elements;
}

void vyrViewRGBD::setGroundPlaneCoef(std::vector<double> coefficients)
{
    d()->groundPlaneCoef = std::move(coefficients);
}

void vyrViewRGBD::setActors(const std::list<QSharedPointer<const vyrDataActor>>& actors)
{
    d()->actors = actors;
}

void vyrViewRGBD::setEvents(std::list<QSharedPointer<vyrDataEvent>> events)
{
    d()->events = std::move(events);
}

void vyrViewRGBD::setActorsFeetPositions(std::map<int, std::pair<cv::Point3f, cv::Point3f>> feet)
{
    d()->feetPositions = std::move(feet);
}

void vyrViewRGBD::setListOfPointsDEBUG(std::list<cv::Point3f> points)
{
    d()->debugPoints = std::move(points);
}

void vyrViewRGBD::setListOfGroundPoints(std::list<cv::Point3f> points)
{
    d()->groundPoints = std::move(points);
}

void vyrViewRGBD::setFrameRate(int frameRate)
{
    d()->frameRate = frameRate;
}

QSharedPointer<vyrDataImage> vyrViewRGBD::getDisplay() const
{
    // The capture fills the display image that the view owns; it changes
    // what a caller sees only as the eager capture did.
    const_cast<vyrViewRGBD*>(this)->capturePendingScene();
    // Null until a redraw with the display on has created the image, unless the view was copied
    // from one that had it.
    return d()->displayImage;
}

void vyrViewRGBD::capturePendingScene()
{
    vyrViewRGBDPrivate* p = d();
    if (!p->capturePending)
        return;
    p->capturePending = false;
    // The frame rate shows in the window but is kept out of the captured picture; it comes back
    // only if it was visible.
    const bool frameRateShown = p->frameRateItem && p->frameRateItem->isVisible();
    if (frameRateShown)
        p->frameRateItem->setVisible(false);
    // The image exists here, since updateDisplay() creates it before it sets the flag.
    vyrViewHelpers::captureScene(p->scene, *p->displayImage);
    if (frameRateShown)
        p->frameRateItem->setVisible(true);
}

void vyrViewRGBD::updateDisplay()
{
    vyrViewRGBDPrivate* p = d();
    MyQGraphicsScene& scene = p->scene;

    if (!scene.displayOn) {
        // The picture of the last scene drawn with the display on is kept.
        capturePendingScene();
        const Overlays overlays = readOverlays(*p);
        scene.clear();
        // clear() deleted the item; with the old pointer, capturePendingScene() would touch freed
        // memory.
        p->frameRateItem = nullptr;
        restoreOverlays(*p, overlays, false);
        QGraphicsTextItem* prompt = scene.addText(QStringLiteral("PRESS ESC TO ACTIVATE DISPLAY"),
                                                  QFont(QStringLiteral("Verdana"), 20));
        prompt->setDefaultTextColor(Qt::red);
        prompt->setPos(100, 220);
    } else {
        if (p->colors.empty())
            initColors();
        const Overlays overlays = readOverlays(*p);
        scene.clear();
        p->frameRateItem = nullptr;
        // A capture still pending was not requested through getDisplay(), and the new scene
        // replaces the old one, so the rendering is saved.
        p->capturePending = false;
        if (!p->displayImage)
            p->displayImage = QSharedPointer<vyrDataImage>(new vyrDataImage);

        // Background: the depth frame in grey or the colour frame.
        QPixmap background;
        // Without a depth frame the flag is reset, so this redraw has no background and the next
        // one turns to the colour frame.
        if (scene.showDepth) {
            if (hasPixels(p->depthImage))
                background = QPixmap::fromImage(depthToGrey(p->depthImage->getImage()));
            else
                scene.showDepth = false;
        } else if (hasPixels(p->colorImage)) {
            background = vyrViewHelpers::pixmapFromBgr(p->colorImage->getImage());
        }
        // With no background the scene rectangle, which gives the capture its size, is not set
        // anew.
        if (!background.isNull()) {
            scene.addPixmap(background);
            scene.setSceneRect(background.rect());
            p->view.adjustSize();
        }
        restoreOverlays(*p, overlays, true);

        // Items of equal depth stack in the order they are added, so the order of these calls
        // decides what covers what.
        if (scene.showGround)
            drawGroundPlane();
        if (scene.showGroundPoints)
            drawListOfGroundPoints();
        if (scene.showZones)
            drawZones();
        if (scene.showActors)
            drawActors();
        if (scene.showDebugPoints)
            drawListOfPointsDEBUG();
        if (scene.showBlobs)
            drawBlobs();
        if (scene.showTrajectories)
            drawTraj(scene.trajectoryLength);
        if (scene.showEvents)
            drawEvents();
        if (scene.showInfos)
            drawActorInfos();
        if (scene.showFeet)
            drawFeet();

        p->capturePending = true;
    }
    if (scene.showFrameRate)
        drawFrameRate();
}

void vyrViewRGBD::setSegmentationImage(QSharedPointer<vyrDataImage> mask)
{
    if (!mask)
        return;
    // Must come before the mask changes: after updateDisplay(), a new mask and getDisplay(), the
    // picture still shows the mask of that redraw.
    capturePendingScene();
    vyrViewRGBDPrivate* p = d();
    const bool shown = !mask->getImage().empty();
    if (shown)
        p->maskItem->setPixmap(vyrViewHelpers::pixmapFromMask(mask->getImage()));
    p->maskItem->setData(kMaskShown, shown);
    p->maskItem->setVisible(shown && p->scene.displayOn);
}

void vyrViewRGBD::setBlobs(QList<QSharedPointer<vyrDataBlob>> blobs)
{
    capturePendingScene();
    vyrViewRGBDPrivate* p = d();
    QList<QRectF> boxes;
    // With blobs turned off the empty list still goes to replaceRectangles(), which removes the
    // old rectangles.
    if (p->scene.showBlobs) {
        for (const QSharedPointer<vyrDataBlob>& blob : qAsConst(blobs)) {
            if (!blob)
                continue;
            const cv::Rect& r = blob->getBoundingBox2D();
            boxes.append(QRectF(r.x, r.y, r.width, r.height));
        }
    }
    replaceRectangles(p->scene, p->blobItems, boxes, Qt::magenta);
}

void vyrViewRGBD::setPhysicalObjects(QList<QSharedPointer<vyrDataPhysicalObject>> objects)
{
    // Same order as in setBlobs(): capture first, since the old rectangles belong to the pending
    // picture.
    capturePendingScene();
    vyrViewRGBDPrivate* p = d();
    QList<QRectF> boxes;
    for (const QSharedPointer<vyrDataPhysicalObject>& object : qAsConst(objects)) {
        if (!object)
            continue;
        const cv::Rect& r = object->getBoundingBox2D();
        boxes.append(QRectF(r.x, r.y, r.width, r.height));
    }
    replaceRectangles(p->scene, p->objectItems, boxes, Qt::cyan);
}

mroAbstractView* createvyrViewRGBD()
{
    return new vyrViewRGBD;
}
