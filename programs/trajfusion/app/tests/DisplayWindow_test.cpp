/*
 * Checks the display window through its real graphics view and scene, with simulated key events
 * and direct calls to its drawing slots. The tests read the scene's items back and compare
 * position, colour, pen and stacking order. Each one calls `testApplication()` before making a
 * window, since widgets need an application object.
 */
#include "DisplayWindow.h"

#include "TestApplication.h"

#include <gtest/gtest.h>

#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsTextItem>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// Collects the scene's items of one type from the bottom of the stack to the top. Items of equal
// height come in the order they were added, so an index matches the order of the drawing calls and
// `back()` is the topmost item.
template <typename Item>
std::vector<Item*> itemsOf(QGraphicsScene& scene)
{
    std::vector<Item*> found;
    for (QGraphicsItem* item : scene.items(Qt::AscendingOrder))
        if (auto* typed = qgraphicsitem_cast<Item*>(item))
            found.push_back(typed);
    return found;
}

} // namespace

TEST(DisplayWindow, KeyPressesBecomeTheSignalAndGoNoFurther)
{
    testApplication();
    DisplayWindow window;
    QGraphicsView& view = window.graphicsView();
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.size(), QSize(1280, 480));
    view.horizontalScrollBar()->setValue(0);

    QSignalSpy pressed(&window, &DisplayWindow::keyPressed);
    // A click is a press and a release; the count of 1 shows that the release emits nothing.
    QTest::keyClick(&view, Qt::Key_Right); // a view would scroll on it
    EXPECT_EQ(pressed.count(), 1);
    QTest::keyPress(&view, Qt::Key_A, Qt::NoModifier);
    QTest::keyEvent(QTest::Press, &view, Qt::Key_A, Qt::NoModifier); // a repeat
    EXPECT_EQ(pressed.count(), 3);
    // Still at the value set above, so the right-arrow press did not reach the view's own
    // scrolling.
    EXPECT_EQ(view.horizontalScrollBar()->value(), 0);
}

TEST(DisplayWindow, DrawsImagesLinesBoxesAndLabelsWhereAsked)
{
    testApplication();
    DisplayWindow window;
    QImage image(640, 480, QImage::Format_ARGB32);
    image.fill(Qt::gray);
    window.showImage(image, 0);
    window.showImage(image, 1);
    window.showLine({10, 20}, {30, 40}, 1);
    window.showThinLine({10, 20}, {30, 40}, 1);
    window.showRectangle(QRectF(700, 50, 40, 90), 4);
    window.showText(QStringLiteral("ID:2"), 740, 20, 2);

    const auto pixmaps = itemsOf<QGraphicsPixmapItem>(window.graphicsScene());
    ASSERT_EQ(pixmaps.size(), 2u);
    EXPECT_EQ(pixmaps[0]->pos(), QPointF(0, 0));
    // Image 1 starts where the 640-pixel-wide image 0 ends, and the two fill the view's width of
    // 1280.
    EXPECT_EQ(pixmaps[1]->pos(), QPointF(640, 0));
    EXPECT_TRUE(pixmaps[1]->flags() & QGraphicsItem::ItemIsMovable);

    const auto lines = itemsOf<QGraphicsLineItem>(window.graphicsScene());
    ASSERT_EQ(lines.size(), 2u);
    // Both calls give the same geometry; only the pen width tells a normal line from a thin one.
    EXPECT_EQ(lines[0]->line(), lines[1]->line());
    EXPECT_EQ(lines[0]->pen().widthF(), 2.0);
    EXPECT_EQ(lines[1]->pen().widthF(), 1.0);
    EXPECT_EQ(lines[0]->pen().color(), QColor(0, 255, 0));

    const auto boxes = itemsOf<QGraphicsRectItem>(window.graphicsScene());
    ASSERT_EQ(boxes.size(), 1u);
    // The box keeps the coordinates it was given, so callers pass scene positions: x = 700 already
    // lies over the second image.
    EXPECT_EQ(boxes[0]->rect(), QRectF(700, 50, 40, 90));
    EXPECT_EQ(boxes[0]->pen().color(), QColor(255, 255, 0));
    EXPECT_EQ(boxes[0]->brush().style(), Qt::NoBrush);

    const auto texts = itemsOf<QGraphicsTextItem>(window.graphicsScene());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->pos(), QPointF(740, 20));
    EXPECT_EQ(texts[0]->defaultTextColor(), QColor(255, 0, 0));
    EXPECT_EQ(texts[0]->toPlainText(), QStringLiteral("ID:2"));
}

TEST(DisplayWindow, KeepsOnlyWhatTheLatestCyclesShow)
{
    testApplication();
    DisplayWindow window;
    QImage image(640, 480, QImage::Format_ARGB32);
    // A long run: cycles with drawings and cycles with nobody in view.
    for (int cycle = 0; cycle < 500; ++cycle) {
        image.fill(QColor(cycle % 256, 0, 0));
        window.showImage(image, 0);
        window.showImage(image, 1);
        // Two cycles in three draw a line and a label; every third shows images only, so old
        // drawings must also go when no new ones follow.
        if (cycle % 3 != 0) {
            window.showLine({1, 2}, {3, 4}, 0);
            window.showText(QStringLiteral("ID:1"), 700, 10, 0);
        }
    }
    // A cycle with drawings adds four items: two images, a line and a label. Eight therefore
    // allows two such cycles, whereas keeping everything would leave 1000 images and 666 drawings.
    EXPECT_LE(window.graphicsScene().items().size(), 8);
    // The newest images lie on top.
    const auto pixmaps = itemsOf<QGraphicsPixmapItem>(window.graphicsScene());
    ASSERT_FALSE(pixmaps.empty());
    // The fill colour carries the cycle number: the last cycle, 499, gives a red of 243.
    EXPECT_EQ(pixmaps.back()->pixmap().toImage().pixelColor(5, 5), QColor(499 % 256, 0, 0));
}
