/*
 * Drives a vyrViewRGBD with frames, overlays and key presses, then checks the items left in its
 * scene and the pixels of its capture. Setters hand over data, updateDisplay rebuilds the scene
 * and takes the picture, and getDisplay returns that picture as a shared pointer, so the usual
 * order is set, draw, look. The drawing switches are flags of MyQGraphicsScene that key events
 * flip, so they outlast a redraw. Colours go in as OpenCV blue, green, red and are read back as
 * QColor red, green, blue. The last test builds its own views instead of using the fixture.
 */
#include "rgbdTestSupport.h"

#include "vyrDataBlob.h"
#include "vyrDataPhysicalObject.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QKeyEvent>

#include <functional>

using namespace viewsTest;

namespace {

using Switch = bool MyQGraphicsScene::*;

// Ties a key to the scene flag it flips through a pointer to member, so one loop can check them
// all. The initial value is the flag's state in a newly built view.
struct KeyCase
{
    int key;
    Switch field;
    bool initial;
};

TEST_F(RGBDViewTest, EachKeyTogglesItsSwitch)
{
    const KeyCase cases[] = {
        {Qt::Key_Escape, &MyQGraphicsScene::displayOn, true},
        {Qt::Key_B, &MyQGraphicsScene::showBlobs, true},
        {Qt::Key_Z, &MyQGraphicsScene::showZones, false},
        {Qt::Key_G, &MyQGraphicsScene::showGround, false},
        {Qt::Key_D, &MyQGraphicsScene::showDepth, false},
        {Qt::Key_A, &MyQGraphicsScene::showActors, false},
        {Qt::Key_T, &MyQGraphicsScene::showTrajectories, true},
        {Qt::Key_E, &MyQGraphicsScene::showEvents, true},
        {Qt::Key_I, &MyQGraphicsScene::showInfos, false},
        {Qt::Key_F, &MyQGraphicsScene::showFeet, true},
        {Qt::Key_W, &MyQGraphicsScene::showFrameRate, true},
        {Qt::Key_L, &MyQGraphicsScene::showDebugPoints, false},
        {Qt::Key_P, &MyQGraphicsScene::showGroundPoints, false},
    };
    MyQGraphicsScene* s = scene();
    ASSERT_NE(s, nullptr);
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(s->*c.field, c.initial);
        // The letter key codes equal the capital's character code, so Key_B gives "B" and here
        // "b". Plain and shifted presses must both flip the flag, whatever the modifier and text.
        press(c.key, Qt::NoModifier, QString(QChar(c.key)).toLower());
        EXPECT_EQ(s->*c.field, !c.initial);
        press(c.key, Qt::ShiftModifier, QString(QChar(c.key)));
        EXPECT_EQ(s->*c.field, c.initial);
    }
    // Keys without a switch change nothing.
    press(Qt::Key_Q);
    press(Qt::Key_Space);
    // Two presses per key have brought the flags back to their initial values, so the table serves
    // again as the expected state after the unassigned keys.
    for (const KeyCase& c : cases)
        EXPECT_EQ(s->*c.field, c.initial);
    // The starting length, untouched by any key above; the next test counts from it.
    EXPECT_EQ(s->trajectoryLength, 30);
}

TEST_F(RGBDViewTest, PlusAndMinusKeepTheTrajectoryLengthWithinZeroToHundred)
{
    MyQGraphicsScene* s = scene();
    press(Qt::Key_Plus);
    EXPECT_EQ(s->trajectoryLength, 35);
    // One press went from 30 to 35, a step of 5. Twenty more would reach 135, so the result must
    // stop at 100.
    for (int i = 0; i < 20; ++i)
        press(Qt::Key_Plus);
    EXPECT_EQ(s->trajectoryLength, 100);
    // More presses than needed: at 5 a press, twenty bring 100 down to 0 and the other ten check
    // that the length does not go negative.
    for (int i = 0; i < 30; ++i)
        press(Qt::Key_Minus);
    EXPECT_EQ(s->trajectoryLength, 0);
}

TEST_F(RGBDViewTest, ClicksSelectAndGrabNothing)
{
    QSharedPointer<vyrDataBlob> blob(new vyrDataBlob);
    blob->setBoundingBox2D(cv::Rect(10, 10, 100, 100));
    view.setBlobs({blob});
    QGraphicsItem* rect = items<QGraphicsRectItem>().front();
    // Without this flag the item could not be selected by any click, and the check below would
    // pass without proving anything.
    rect->setFlag(QGraphicsItem::ItemIsSelectable);
    QGraphicsSceneMouseEvent click(QEvent::GraphicsSceneMousePress);
    click.setButton(Qt::LeftButton);
    click.setButtons(Qt::LeftButton);
    // A point on the left edge of the box, which spans 10 to 110 both ways. The event goes
    // straight to the scene, with no view to map a position, so the scene position is set by hand.
    click.setScenePos(QPointF(10, 50));
    QCoreApplication::sendEvent(scene(), &click);
    EXPECT_FALSE(rect->isSelected());
    EXPECT_EQ(scene()->mouseGrabberItem(), nullptr);
}

TEST_F(RGBDViewTest, ColourFrameIsCapturedWithoutTheFrameRate)
{
    // There is no capture until the first draw; callers must expect a null pointer here.
    EXPECT_TRUE(view.getDisplay().isNull());
    view.setAcquisitionImage(bgrFrame(640, 480, cv::Scalar(30, 60, 90)));
    const cv::Mat shot = draw();
    EXPECT_EQ(shot.rows, 480);
    EXPECT_EQ(shot.cols, 640);
    EXPECT_EQ(shot.type(), CV_8UC4);
    EXPECT_EQ(scene()->sceneRect(), QRectF(0, 0, 640, 480));
    EXPECT_EQ(capturedColour(shot, 320, 240), QColor(90, 60, 30));

    // The frame rate is in the window (after the capture), not in the capture.
    const auto texts = items<QGraphicsTextItem>();
    // No rate has been set yet, hence the 0 in the text searched for.
    const auto fps = std::find_if(texts.begin(), texts.end(), [](QGraphicsTextItem* t) {
        return t->toPlainText() == QStringLiteral("FPS : 0");
    });
    ASSERT_NE(fps, texts.end());
    EXPECT_EQ((*fps)->pos(), QPointF(565, 3));
    EXPECT_EQ((*fps)->defaultTextColor(), QColor(Qt::red));
    EXPECT_EQ((*fps)->font().pointSize(), 12);
    // Covers 75 by 22 pixels from the text's position, where any written digit would change the
    // colour. ASSERT stops at the first wrong pixel instead of reporting up to 1650 of them.
    for (int x = 565; x < 640; ++x)
        for (int y = 3; y < 25; ++y)
            ASSERT_EQ(capturedColour(shot, x, y), QColor(90, 60, 30)) << x << "," << y;

    view.setFrameRate(25);
    view.updateDisplay();
    int found = 0;
    // Adds 1 per matching text. A total of exactly 1 shows that the new rate is written and not
    // stacked twice by the redraw.
    for (QGraphicsTextItem* t : items<QGraphicsTextItem>())
        found += t->toPlainText() == QStringLiteral("FPS : 25");
    EXPECT_EQ(found, 1);
}

TEST_F(RGBDViewTest, EachRedrawReplacesTheScene)
{
    view.setAcquisitionImage(bgrFrame(640, 480, cv::Scalar(0, 0, 0)));
    setActors({actor(1, cv::Rect(10, 10, 50, 50))});
    view.updateDisplay();
    // Counted after a first draw, so that the later draws are compared with a complete scene and
    // not with an unfinished one.
    const int count = scene()->items().size();
    view.updateDisplay();
    view.updateDisplay();
    EXPECT_EQ(scene()->items().size(), count);

    // A null or empty frame keeps the stored one.
    view.setAcquisitionImage(QSharedPointer<vyrDataImage>());
    view.setAcquisitionImage(QSharedPointer<vyrDataImage>(new vyrDataImage));
    EXPECT_EQ(capturedColour(draw(), 300, 300), QColor(0, 0, 0));
}

TEST_F(RGBDViewTest, DepthBackgroundIsTheNormalisedDepthInGrey)
{
    // A pure red frame, so that a background still taken from the colour image could not pass for
    // grey.
    view.setAcquisitionImage(bgrFrame(640, 480, cv::Scalar(0, 0, 255)));
    // 16-bit millimetres from 1000 (left) to 4000 (right column 639) and one
    // far pixel.
    cv::Mat depth(480, 640, CV_16UC1);
    // Integer arithmetic gives 1000 at column 0, 2502 at column 320 and 4000 at column 639, so the
    // ends of the range are exact.
    for (int x = 0; x < 640; ++x)
        depth.col(x).setTo(1000 + x * 3000 / 639);
    depth.at<ushort>(0, 0) = 1000;
    view.setAcquisitionDepth(imageOf(depth));
    // A deep copy is needed: a plain cv::Mat assignment shares the pixels, and the comparison at
    // the end would then be of the data with itself.
    const cv::Mat before = depth.clone();

    press(Qt::Key_D);
    const cv::Mat shot = draw();
    EXPECT_EQ(capturedColour(shot, 0, 400), QColor(0, 0, 0));
    EXPECT_EQ(capturedColour(shot, 639, 400), QColor(255, 255, 255));
    const QColor middle = capturedColour(shot, 320, 400);
    EXPECT_EQ(middle.red(), middle.green());
    EXPECT_EQ(middle.green(), middle.blue());
    // Column 320 holds 2502, and (2502 - 1000) / 3000 * 255 is about 127.7; the tolerance of 2
    // leaves room for rounding.
    EXPECT_NEAR(middle.red(), 128, 2);
    EXPECT_TRUE(scene()->showDepth);
    // The stored depth frame is not changed.
    EXPECT_EQ(cv::norm(before, depth, cv::NORM_INF), 0.0);
    savePicture(toQImage(shot), QStringLiteral("vyrViewRGBD_depth.png"));
}

TEST_F(RGBDViewTest, DepthSwitchWithoutDepthFrameDrawsNoBackgroundAndTurnsOff)
{
    view.setAcquisitionImage(bgrFrame(640, 480, cv::Scalar(0, 255, 0)));
    press(Qt::Key_D);
    // The switch is on after the key press; it is this draw, finding no depth frame, that turns it
    // off again.
    view.updateDisplay();
    EXPECT_FALSE(scene()->showDepth);
    EXPECT_TRUE(items<QGraphicsPixmapItem>().size() == 1); // the mask overlay only
    // The next frame shows the colour frame again.
    EXPECT_EQ(capturedColour(draw(), 100, 100), QColor(0, 255, 0));
}

TEST_F(RGBDViewTest, EscapeShowsOnlyThePromptAndKeepsTheLastCapture)
{
    view.setAcquisitionImage(bgrFrame(640, 480, cv::Scalar(255, 0, 0)));
    setActors({actor(1, cv::Rect(10, 10, 50, 50))});
    view.updateDisplay();
    const QSharedPointer<vyrDataImage> capture = view.getDisplay();
    // The pointer alone would not reveal a capture overwritten in place, so its pixels are cloned
    // and both identity and content are checked below.
    const cv::Mat pixels = capture->getImage().clone();

    press(Qt::Key_Escape);
    // Handed over while the display is off: it must not reach the capture now, but must be the
    // frame drawn once the display is back.
    view.setAcquisitionImage(bgrFrame(640, 480, cv::Scalar(0, 0, 255)));
    view.updateDisplay();
    QStringList texts;
    for (QGraphicsTextItem* t : items<QGraphicsTextItem>())
        texts << t->toPlainText();
    EXPECT_EQ(texts, (QStringList{"PRESS ESC TO ACTIVATE DISPLAY", "FPS : 0"}));
    int visible = 0;
    // Counts visible items rather than all items, since others may stay in the scene as long as
    // they are hidden.
    for (QGraphicsItem* item : scene()->items())
        visible += item->isVisible();
    EXPECT_EQ(visible, 2);
    const auto prompt = items<QGraphicsTextItem>().front();
    EXPECT_EQ(prompt->pos(), QPointF(100, 220));
    EXPECT_EQ(prompt->font().pointSize(), 20);
    EXPECT_EQ(prompt->defaultTextColor(), QColor(Qt::red));
    EXPECT_EQ(scene()->sceneRect(), QRectF(0, 0, 640, 480));
    EXPECT_EQ(view.getDisplay(), capture);
    EXPECT_EQ(cv::norm(pixels, capture->getImage(), cv::NORM_INF), 0.0);

    // Esc again: the full drawing, with the new frame.
    press(Qt::Key_Escape);
    EXPECT_EQ(capturedColour(draw(), 300, 300), QColor(255, 0, 0));
    EXPECT_EQ(itemsInColour<QGraphicsRectItem>(QColor(Qt::magenta)).size(), 1); // actor 1's box
}

TEST_F(RGBDViewTest, OverlaysSurviveRedrawsAndCanStillBeReplaced)
{
    view.setAcquisitionImage(bgrFrame(640, 480, cv::Scalar(255, 255, 255)));
    QSharedPointer<vyrDataBlob> blob(new vyrDataBlob);
    blob->setBoundingBox2D(cv::Rect(100, 100, 40, 40));
    QSharedPointer<vyrDataPhysicalObject> object(new vyrDataPhysicalObject);
    object->setBoundingBox2D(cv::Rect(300, 300, 50, 50));
    cv::Mat mask(480, 640, CV_8UC1, cv::Scalar(0));
    mask(cv::Rect(500, 10, 20, 20)).setTo(255);

    // The null entry must be skipped without disturbing the valid blob beside it.
    view.setBlobs({blob, QSharedPointer<vyrDataBlob>()});
    view.setPhysicalObjects({object});
    view.setSegmentationImage(imageOf(mask));
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        const cv::Mat shot = draw();
        // Probes the left edges of the two boxes at x 100 and 300, then a point inside the mask,
        // which spans x 500 to 519, and one just to its right.
        EXPECT_EQ(capturedColour(shot, 100, 120), QColor(Qt::magenta));
        EXPECT_EQ(capturedColour(shot, 300, 320), QColor(Qt::cyan));
        EXPECT_EQ(capturedColour(shot, 510, 20), QColor(0, 0, 0));
        EXPECT_EQ(capturedColour(shot, 530, 20), QColor(255, 255, 255));
    }

    // After redraws the setters still replace the overlays (their items are
    // the live ones).
    view.setBlobs({});
    view.setPhysicalObjects({});
    view.setSegmentationImage(QSharedPointer<vyrDataImage>(new vyrDataImage));
    // The items are checked before any redraw, so the setters themselves must have removed the
    // rectangles; the pixels follow after a draw.
    EXPECT_TRUE(itemsInColour<QGraphicsRectItem>(QColor(Qt::magenta)).isEmpty());
    EXPECT_TRUE(itemsInColour<QGraphicsRectItem>(QColor(Qt::cyan)).isEmpty());
    const cv::Mat shot = draw();
    EXPECT_EQ(capturedColour(shot, 100, 120), QColor(255, 255, 255));
    EXPECT_EQ(capturedColour(shot, 510, 20), QColor(255, 255, 255));

    // Display off and on again: the mask comes back as it was.
    view.setSegmentationImage(imageOf(mask));
    press(Qt::Key_Escape);
    // This draw is needed between the two key presses, otherwise the scene would never pass
    // through its prompt state and the mask would have nothing to come back from.
    view.updateDisplay();
    press(Qt::Key_Escape);
    EXPECT_EQ(capturedColour(draw(), 510, 20), QColor(0, 0, 0));
}

TEST_F(RGBDViewTest, OverlaysSetWhileTheDisplayIsOffStayHiddenUntilItIsBack)
{
    view.setAcquisitionImage(bgrFrame(640, 480, cv::Scalar(255, 255, 255)));
    press(Qt::Key_Escape);
    // Puts the scene into its prompt state first, so that the setters below add to a scene already
    // drawn with the display off.
    view.updateDisplay();
    QSharedPointer<vyrDataBlob> blob(new vyrDataBlob);
    blob->setBoundingBox2D(cv::Rect(100, 100, 40, 40));
    QSharedPointer<vyrDataPhysicalObject> object(new vyrDataPhysicalObject);
    object->setBoundingBox2D(cv::Rect(300, 300, 50, 50));
    // Covers the whole picture, so the box colours found later also show that the boxes lie above
    // the mask.
    cv::Mat mask(480, 640, CV_8UC1, cv::Scalar(255));
    view.setBlobs({blob});
    view.setPhysicalObjects({object});
    view.setSegmentationImage(imageOf(mask));
    // Only the prompt and the frame rate are seen.
    QStringList visible;
    // Ascending order fixes the sequence of the joined text. An item that is not text is listed by
    // its type number, so a failure tells what was left visible.
    for (QGraphicsItem* item : scene()->items(Qt::AscendingOrder))
        if (item->isVisible())
            visible << (qgraphicsitem_cast<QGraphicsTextItem*>(item)
                            ? static_cast<QGraphicsTextItem*>(item)->toPlainText()
                            : QStringLiteral("item of type %1").arg(item->type()));
    EXPECT_EQ(visible.join(QLatin1Char('|')).toStdString(), "PRESS ESC TO ACTIVATE DISPLAY|FPS : 0");

    press(Qt::Key_Escape);
    const cv::Mat shot = draw();
    EXPECT_EQ(capturedColour(shot, 100, 120), QColor(Qt::magenta));
    EXPECT_EQ(capturedColour(shot, 300, 320), QColor(Qt::cyan));
    EXPECT_EQ(capturedColour(shot, 200, 200), QColor(0, 0, 0)); // the mask
}

TEST_F(RGBDViewTest, BlobSwitchOffRemovesOldRectanglesAndAddsNone)
{
    QSharedPointer<vyrDataBlob> blob(new vyrDataBlob);
    blob->setBoundingBox2D(cv::Rect(1, 2, 3, 4));
    view.setBlobs({blob});
    // ASSERT, because the next line calls front(), which must not be used on an empty list.
    ASSERT_EQ(itemsInColour<QGraphicsRectItem>(QColor(Qt::magenta)).size(), 1);
    EXPECT_EQ(itemsInColour<QGraphicsRectItem>(QColor(Qt::magenta)).front()->rect(), QRectF(1, 2, 3, 4));
    press(Qt::Key_B);
    // The same blob is given again with the switch off: the setter has to drop the old rectangle
    // and ignore the new one, without a redraw.
    view.setBlobs({blob});
    EXPECT_TRUE(itemsInColour<QGraphicsRectItem>(QColor(Qt::magenta)).isEmpty());
}

TEST_F(RGBDViewTest, CopyIsAFreshViewSharingTheCapture)
{
    view.setAcquisitionImage(bgrFrame(64, 48, cv::Scalar(1, 2, 3)));
    press(Qt::Key_Z);
    // Draws first so that there is a capture to share; two null pointers would compare equal too.
    view.updateDisplay();
    vyrViewRGBD copy(view);
    EXPECT_EQ(copy.getDisplay(), view.getDisplay());
    EXPECT_NE(copy.widget(), view.widget());
    auto* copyScene = dynamic_cast<MyQGraphicsScene*>(static_cast<QGraphicsView*>(copy.widget())->scene());
    ASSERT_NE(copyScene, nullptr);
    // The key press set this flag in the source view, so false here shows that the copy starts
    // with its own default switches.
    EXPECT_FALSE(copyScene->showZones);
    // The creator returns a raw pointer, which the test takes over and deletes through the
    // unique_ptr.
    std::unique_ptr<mroAbstractView> created(createvyrViewRGBD());
    EXPECT_NE(qobject_cast<vyrViewRGBD*>(created.get()), nullptr);
}

} // namespace

// A plain TEST has no fixture to prepare the application, so it is done here before any view, and
// thus any widget, is built.
TEST(RGBDViewPicture, PictureAskedForLaterIsThatOfTheLastDrawing)
{
    ensureApplication();
    // What may happen between a drawing and the moment its picture is asked
    // for; none of it may show in the picture.
    const struct
    {
        const char* what;
        std::function<void(vyrViewRGBD&)> change;
    } changes[] = {
        {"nothing", [](vyrViewRGBD&) {}},
        {"object boxes replaced",
         [](vyrViewRGBD& v) {
             QSharedPointer<vyrDataPhysicalObject> object(new vyrDataPhysicalObject);
             // Its left edge crosses the point (90, 100) probed below, so a late box in the
             // picture would show as a wrong colour.
             object->setBoundingBox2D(cv::Rect(90, 90, 20, 20));
             v.setPhysicalObjects({object});
         }},
        {"a mask set",
         [](vyrViewRGBD& v) {
             QSharedPointer<vyrDataImage> mask(new vyrDataImage);
             mask->setImage(cv::Mat(480, 640, CV_8UC1, cv::Scalar(255)));
             v.setSegmentationImage(mask);
         }},
        {"the display turned off and drawn again",
         [](vyrViewRGBD& v) {
             auto* scene = static_cast<QGraphicsView*>(v.widget())->scene();
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(scene, &escape);
             v.setAcquisitionImage(bgrFrame(640, 480, cv::Scalar(0, 0, 255)));
             v.updateDisplay();
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        // A new view for every case keeps one change from affecting the next.
        vyrViewRGBD view;
        view.setFrameRate(25);
        view.setAcquisitionImage(bgrFrame(640, 480, cv::Scalar(0, 255, 0)));
        view.updateDisplay();
        c.change(view);
        // The picture is first asked for here, after the change, which is the order under test.
        ASSERT_FALSE(view.getDisplay().isNull());
        const cv::Mat picture = view.getDisplay()->getImage();
        ASSERT_EQ(picture.size(), cv::Size(640, 480));
        // The frame's green where the later boxes and mask would show, and
        // where the frame rate is written: it is drawn after the picture is
        // taken.
        EXPECT_EQ(capturedColour(picture, 90, 100), QColor(0, 255, 0));
        EXPECT_EQ(capturedColour(picture, 300, 300), QColor(0, 255, 0));
        // Wrong pixels in the 80 by 30 corner around the frame rate are summed, giving one failure
        // with a count instead of one per pixel.
        int other = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 560; x < picture.cols; ++x)
                other += capturedColour(picture, x, y) != QColor(0, 255, 0);
        EXPECT_EQ(other, 0);
    }
}
