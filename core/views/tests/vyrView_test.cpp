/*
 * Checks vyrView, which shows a frame, a mask above it and rectangles for blobs and objects,
 * without keys or switches. The setters act on the scene at once, so items can be examined right
 * after them, while pixels are seen through capture(), which draws and then fetches the picture.
 * The fixture tells overlays apart by item type, stacking order and pen colour. Other tests cover
 * copying a view and creating one by name through the factory.
 */
#include "viewsTestSupport.h"

#include "mroAbstractViewFactory.h"
#include "vyrDataBlob.h"
#include "vyrDataImage.h"
#include "vyrDataPhysicalObject.h"
#include "vyrView.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPen>

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

using namespace viewsTest;

namespace {

class PlainViewTest : public ::testing::Test
{
protected:
    // Runs once before the first fixture object exists. The view member builds widgets in its
    // constructor, and Qt needs the application before that.
    static void SetUpTestSuite() { ensureApplication(); }

    // The static_cast relies on the view's widget being a QGraphicsView; the factory test at the
    // end checks this with qobject_cast.
    QGraphicsScene* scene() { return static_cast<QGraphicsView*>(view.widget())->scene(); }

    // Pixmap items bottom to top: the frame first, the mask above it.
    QList<QGraphicsPixmapItem*> pixmapItems()
    {
        QList<QGraphicsPixmapItem*> out;
        for (QGraphicsItem* item : scene()->items(Qt::AscendingOrder))
            if (auto* p = qgraphicsitem_cast<QGraphicsPixmapItem*>(item))
                out.append(p);
        return out;
    }

    // Pen colour is the sole mark that separates the two kinds: magenta for blobs, cyan for
    // objects. The list runs bottom to top, which the tests use to index it.
    QList<QGraphicsRectItem*> rectItems(const QColor& colour)
    {
        QList<QGraphicsRectItem*> out;
        for (QGraphicsItem* item : scene()->items(Qt::AscendingOrder))
            if (auto* r = qgraphicsitem_cast<QGraphicsRectItem*>(item))
                if (r->pen().color() == colour)
                    out.append(r);
        return out;
    }

    cv::Mat capture()
    {
        // The draw must come first: before any draw getDisplay() is null, and later it would
        // return the previous picture.
        view.updateDisplay();
        return view.getDisplay()->getImage();
    }

    static QSharedPointer<vyrDataBlob> blob(const cv::Rect& r)
    {
        QSharedPointer<vyrDataBlob> b(new vyrDataBlob);
        b->setBoundingBox2D(r);
        return b;
    }

    static QSharedPointer<vyrDataPhysicalObject> object(const cv::Rect& r)
    {
        QSharedPointer<vyrDataPhysicalObject> o(new vyrDataPhysicalObject);
        o->setBoundingBox2D(r);
        return o;
    }

    // GoogleTest builds a new fixture for each test, so no frame or overlay carries over between
    // them.
    vyrView view;
};

TEST_F(PlainViewTest, FrameSetsTheSceneAndIsCapturedInItsColours)
{
    EXPECT_TRUE(view.getDisplay().isNull());

    view.setAcquisitionImage(bgrFrame(320, 240, cv::Scalar(200, 100, 50)));
    // Two items although no mask was set: the mask's item is there from the start, so index 1 can
    // be relied on.
    ASSERT_EQ(pixmapItems().size(), 2);
    EXPECT_EQ(pixmapItems()[0]->pixmap().size(), QSize(320, 240));
    EXPECT_EQ(scene()->sceneRect(), QRectF(0, 0, 320, 240));

    cv::Mat shot = capture();
    EXPECT_EQ(shot.rows, 240);
    EXPECT_EQ(shot.cols, 320);
    EXPECT_EQ(shot.type(), CV_8UC4);
    // BGR (200, 100, 50) seen as red 50, green 100, blue 200, opaque.
    EXPECT_EQ(capturedColour(shot, 10, 10), QColor(50, 100, 200, 255));
    EXPECT_EQ(capturedColour(shot, 319, 239), QColor(50, 100, 200, 255));

    // A larger frame enlarges the scene; the capture follows.
    view.setAcquisitionImage(bgrFrame(640, 480, cv::Scalar(0, 255, 0)));
    EXPECT_EQ(scene()->sceneRect(), QRectF(0, 0, 640, 480));
    shot = capture();
    EXPECT_EQ(shot.rows, 480);
    EXPECT_EQ(shot.cols, 640);
    EXPECT_EQ(capturedColour(shot, 600, 400), QColor(0, 255, 0));
}

TEST_F(PlainViewTest, NullAndEmptyFramesKeepThePreviousOne)
{
    view.setAcquisitionImage(bgrFrame(64, 48, cv::Scalar(0, 0, 255)));
    view.setAcquisitionImage(QSharedPointer<vyrDataImage>());
    view.setAcquisitionImage(QSharedPointer<vyrDataImage>(new vyrDataImage));
    EXPECT_EQ(scene()->sceneRect(), QRectF(0, 0, 64, 48));
    EXPECT_EQ(capturedColour(capture(), 5, 5), QColor(255, 0, 0));
}

TEST_F(PlainViewTest, FrameStoredWithPaddedRowsIsReadRowByRow)
{
    // A region of a larger matrix: its rows are longer than its width.
    cv::Mat big(100, 100, CV_8UC3, cv::Scalar(0, 0, 0));
    // Shares big's memory: a row holds 90 bytes of pixels, but rows start 300 bytes apart. Reading
    // it as one packed block would mix in the black surroundings.
    cv::Mat region = big(cv::Rect(10, 10, 30, 20));
    region.setTo(cv::Scalar(255, 255, 255));
    // A red last row makes a shift between rows visible: row 18 must still end in white and row 19
    // begin in red.
    region.row(19).setTo(cv::Scalar(0, 0, 255));
    view.setAcquisitionImage(imageOf(region));
    const cv::Mat shot = capture();
    ASSERT_EQ(shot.cols, 30);
    ASSERT_EQ(shot.rows, 20);
    EXPECT_EQ(capturedColour(shot, 29, 18), QColor(255, 255, 255));
    EXPECT_EQ(capturedColour(shot, 0, 19), QColor(255, 0, 0));
}

TEST_F(PlainViewTest, MaskShowsBlackOnlyWhereItHolds255)
{
    view.setAcquisitionImage(bgrFrame(640, 480, cv::Scalar(255, 255, 255)));
    cv::Mat mask(480, 640, CV_8UC1, cv::Scalar(0));
    mask(cv::Rect(100, 100, 50, 50)).setTo(255);
    // One below the value that counts, to show that the mask is not a threshold or a blend.
    mask(cv::Rect(300, 100, 50, 50)).setTo(254);
    view.setSegmentationImage(imageOf(mask));
    ASSERT_TRUE(pixmapItems()[1]->isVisible());

    cv::Mat shot = capture();
    EXPECT_EQ(capturedColour(shot, 120, 120), QColor(0, 0, 0));
    EXPECT_EQ(capturedColour(shot, 320, 120), QColor(255, 255, 255));
    EXPECT_EQ(capturedColour(shot, 10, 10), QColor(255, 255, 255));

    // An empty mask hides the overlay, a null one changes nothing, a new mask
    // shows it again.
    view.setSegmentationImage(QSharedPointer<vyrDataImage>(new vyrDataImage));
    EXPECT_FALSE(pixmapItems()[1]->isVisible());
    EXPECT_EQ(capturedColour(capture(), 120, 120), QColor(255, 255, 255));
    view.setSegmentationImage(QSharedPointer<vyrDataImage>());
    EXPECT_FALSE(pixmapItems()[1]->isVisible());
    view.setSegmentationImage(imageOf(mask));
    EXPECT_TRUE(pixmapItems()[1]->isVisible());
    EXPECT_EQ(capturedColour(capture(), 120, 120), QColor(0, 0, 0));
}

TEST_F(PlainViewTest, MaskWhoseWidthIsNoMultipleOfFourStaysInPlace)
{
    // 322 is 4 * 80 + 2. QImage pads its 8-bit rows to 324 bytes while this matrix packs them at
    // 322, so confusing the two would shift the image by 2 bytes a row, 18 by row 9.
    view.setAcquisitionImage(bgrFrame(322, 10, cv::Scalar(255, 255, 255)));
    cv::Mat mask(10, 322, CV_8UC1, cv::Scalar(0));
    mask.at<uchar>(9, 321) = 255; // last pixel of the last row
    view.setSegmentationImage(imageOf(mask));
    const cv::Mat shot = capture();
    EXPECT_EQ(capturedColour(shot, 321, 9), QColor(0, 0, 0));
    // The left neighbour and the start of the row catch a pixel that has slipped sideways or
    // wrapped.
    EXPECT_EQ(capturedColour(shot, 320, 9), QColor(255, 255, 255));
    EXPECT_EQ(capturedColour(shot, 0, 9), QColor(255, 255, 255));
}

TEST_F(PlainViewTest, BlobAndObjectRectanglesAreReplacedIndependently)
{
    view.setAcquisitionImage(bgrFrame(640, 480, cv::Scalar(0, 0, 0)));
    view.setBlobs({blob(cv::Rect(10, 20, 100, 50)), QSharedPointer<vyrDataBlob>(),
                   blob(cv::Rect(200, 200, 40, 40))});
    view.setPhysicalObjects({object(cv::Rect(300, 50, 60, 120))});

    const auto blobs = rectItems(Qt::magenta);
    // Three entries yield two rectangles, as the null one is skipped. ASSERT guards the indexing
    // below.
    ASSERT_EQ(blobs.size(), 2);
    EXPECT_EQ(blobs[0]->rect(), QRectF(10, 20, 100, 50));
    EXPECT_EQ(blobs[1]->rect(), QRectF(200, 200, 40, 40));
    // A pen 2 wide is centred on the outline, so the left edge at x 10 paints from 9 to 11 and the
    // probe at (10, 40) hits it.
    EXPECT_EQ(blobs[0]->pen().widthF(), 2.0);
    EXPECT_EQ(blobs[0]->brush().style(), Qt::NoBrush);
    const auto objects = rectItems(Qt::cyan);
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(objects[0]->rect(), QRectF(300, 50, 60, 120));

    cv::Mat shot = capture();
    EXPECT_EQ(capturedColour(shot, 10, 40), QColor(Qt::magenta));  // left edge
    EXPECT_EQ(capturedColour(shot, 50, 45), QColor(0, 0, 0));      // inside: no brush
    EXPECT_EQ(capturedColour(shot, 330, 50), QColor(Qt::cyan));    // top edge

    // An empty blob list removes the blob rectangles only.
    view.setBlobs({});
    EXPECT_TRUE(rectItems(Qt::magenta).isEmpty());
    EXPECT_EQ(rectItems(Qt::cyan).size(), 1);
    shot = capture();
    EXPECT_EQ(capturedColour(shot, 10, 40), QColor(0, 0, 0));
    EXPECT_EQ(capturedColour(shot, 330, 50), QColor(Qt::cyan));
}

TEST_F(PlainViewTest, ComposedPictureIsSavedForInspection)
{
    cv::Mat frame(480, 640, CV_8UC3);
    // Blue falls and red rises by one every three columns. At x 30 that is blue 245, green 120,
    // red 10, the colour expected at the end.
    for (int x = 0; x < 640; ++x)
        frame.col(x).setTo(cv::Scalar(255 - x / 3, 120, x / 3));
    cv::Mat mask(480, 640, CV_8UC1, cv::Scalar(0));
    // Reaches from 260 to 380 across and 110 to 410 down, just inside the blob box, which in turn
    // lies inside the object box, so none hides another's probe point.
    cv::ellipse(mask, cv::Point(320, 260), cv::Size(60, 150), 0, 0, 360, cv::Scalar(255), cv::FILLED);
    view.setAcquisitionImage(imageOf(frame));
    view.setSegmentationImage(imageOf(mask));
    view.setBlobs({blob(cv::Rect(255, 105, 130, 310))});
    view.setPhysicalObjects({object(cv::Rect(245, 95, 150, 330))});
    const cv::Mat shot = capture();
    EXPECT_TRUE(savePicture(toQImage(shot), QStringLiteral("vyrView.png")));
    EXPECT_EQ(capturedColour(shot, 320, 260), QColor(0, 0, 0));
    EXPECT_EQ(capturedColour(shot, 255, 200), QColor(Qt::magenta));
    EXPECT_EQ(capturedColour(shot, 245, 200), QColor(Qt::cyan));
    EXPECT_EQ(capturedColour(shot, 30, 30), QColor(10, 120, 245));
}

TEST_F(PlainViewTest, DisplayBeforeAnyFrameIsEmptyAndCopiesShareTheCapture)
{
    view.updateDisplay();
    // Drawing without a frame still creates a capture, but one with an empty image, so callers
    // must check both the pointer and the image.
    ASSERT_FALSE(view.getDisplay().isNull());
    EXPECT_TRUE(view.getDisplay()->getImage().empty());

    view.setAcquisitionImage(bgrFrame(40, 30, cv::Scalar(1, 2, 3)));
    view.updateDisplay();
    vyrView copy(view);
    EXPECT_EQ(copy.getDisplay(), view.getDisplay());
    EXPECT_NE(copy.widget(), view.widget());
    // The copy shares the picture but not the frame: its own scene has no size until it is given
    // one.
    EXPECT_TRUE(static_cast<QGraphicsView*>(copy.widget())->scene()->sceneRect().isEmpty());
}

TEST_F(PlainViewTest, CreatorWorksThroughTheViewFactory)
{
    // Registration has to come before create(), which looks the creator up by the same name.
    mroAbstractViewFactory::instance()->registerViewType(QStringLiteral("vyrView"), &createVyrView);
    std::unique_ptr<mroAbstractView> created(
        mroAbstractViewFactory::instance()->create(QStringLiteral("vyrView")));
    auto* plain = qobject_cast<vyrView*>(created.get());
    // qobject_cast gives null for another type, so this must stop the test before plain is
    // dereferenced.
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(qobject_cast<QGraphicsView*>(plain->widget()), nullptr);
}

} // namespace
