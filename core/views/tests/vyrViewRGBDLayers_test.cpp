/*
 * Checks the layers that the RGB-D view draws over its frame, both as scene items (geometry, pens,
 * texts) and as pixels of the captured picture. A test hands data to the view, flips layer
 * switches through key presses, updates the display and only then reads the items back by type or
 * colour. The pinhole calibration makes the expected positions computable by hand: 1 m away, 100
 * mm are 50 pixels. The convex envelope is also tested directly, against known sets and OpenCV's
 * hull. gtest builds a new fixture per test, so switches start from their defaults.
 */
#include "rgbdTestSupport.h"

#include "ContextElement.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGraphicsTextItem>

#include <opencv2/imgproc.hpp>

#include <limits>
#include <random>
#include <set>

using namespace viewsTest;

namespace {

// Nothing is closed here: an outline expected to end on its first point must repeat that point in
// the list.
QPolygonF polygonOf(const std::vector<QPointF>& points)
{
    return QPolygonF(QVector<QPointF>(points.begin(), points.end()));
}

// Adds a calibrated view over a black frame, so that a coloured pixel in a capture comes from a
// layer and blended colours are easy to predict.
class RGBDLayersTest : public RGBDViewTest
{
protected:
    void SetUp() override
    {
        view.setCalibrationWithDepth(pinholeCalibration());
        view.setAcquisitionImage(bgrFrame(640, 480, cv::Scalar(0, 0, 0)));
    }

    // Also serves as the failure message of the text tests, to show which texts were there
    // instead.
    QStringList texts()
    {
        QStringList out;
        for (QGraphicsTextItem* t : items<QGraphicsTextItem>())
            out << t->toPlainText();
        return out;
    }

    // Gives the lowest item with exactly this text, or null when it is not shown. The tests look
    // items up again after each update instead of keeping the pointers.
    QGraphicsTextItem* text(const QString& plain)
    {
        for (QGraphicsTextItem* t : items<QGraphicsTextItem>())
            if (t->toPlainText() == plain)
                return t;
        return nullptr;
    }
};

TEST_F(RGBDLayersTest, PaletteHasSixteenColoursAndWrapsByIdentifier)
{
    // The other tests get their colours without this call, so here it comes on top; the palette
    // must give the same colours after it.
    view.initColors();
    // 4294967295 is the largest 32-bit unsigned value: taken as a signed number it would be -1,
    // whose remainder by 16 is negative in C++ and no valid index.
    setActors({actor(17, cv::Rect(100, 100, 50, 80)), actor(4294967295u, cv::Rect(300, 100, 50, 80)),
               actor(6, cv::Rect(400, 100, 50, 80))});
    const cv::Mat shot = draw();
    // 17 mod 16 = 1: magenta; 4294967295 mod 16 = 15: light grey; 6: black.
    const auto magenta = itemsInColour<QGraphicsRectItem>(QColor(Qt::magenta));
    ASSERT_EQ(magenta.size(), 1);
    EXPECT_EQ(magenta.front()->rect(), QRectF(100, 100, 50, 80));
    EXPECT_EQ(magenta.front()->pen().widthF(), 2.0);
    EXPECT_EQ(magenta.front()->brush().style(), Qt::NoBrush);
    EXPECT_EQ(itemsInColour<QGraphicsRectItem>(QColor(Qt::lightGray)).size(), 1);
    EXPECT_EQ(itemsInColour<QGraphicsRectItem>(QColor(Qt::black)).size(), 1);
    // The 2-wide pen is centred on the outline, so the left side covers x = 99 to 101 and the
    // right side 149 to 151. Columns 125 and 147 lie inside the unfilled box and keep the black of
    // the frame.
    EXPECT_EQ(capturedColour(shot, 100, 140), QColor(Qt::magenta));
    EXPECT_EQ(capturedColour(shot, 125, 140), QColor(0, 0, 0));
    EXPECT_EQ(capturedColour(shot, 147, 140), QColor(0, 0, 0));
    EXPECT_EQ(capturedColour(shot, 150, 140), QColor(Qt::magenta));
}

TEST_F(RGBDLayersTest, ActorPixelsAreOneImagePerActorInItsColour)
{
    // An L shape: a full column at x = 100, then a row at y = 300 holding only the even x from 100
    // to 148.
    std::list<cv::Point> pixels;
    for (int y = 200; y < 300; ++y)
        pixels.emplace_back(100, y);
    for (int x = 100; x < 150; x += 2)
        pixels.emplace_back(x, 300);
    auto a = actor(3, cv::Rect(100, 200, 50, 101));
    a->setPixels(pixels);
    std::list<cv::Point> far{{630, 470}, {639, 479}}; // at the frame's corner
    auto b = actor(4, cv::Rect(630, 470, 10, 10));
    b->setPixels(far);
    // Actor 5 has no pixels and must add no image, which keeps the count below at 1 + 1 + 2 = 4.
    setActors({a, b, actor(5, cv::Rect(0, 0, 1, 1))});

    press(Qt::Key_A);
    const cv::Mat shot = draw();
    // Background, the mask overlay and one image per actor with pixels.
    EXPECT_EQ(items<QGraphicsPixmapItem>().size(), 4);
    // (101, 250) and (149, 301) are not in the list: they are green only if a pixel's colour also
    // reaches one step right and down, here from (100, 250) and (148, 300). The black samples
    // further on bound that spread.
    for (const QPoint& p : {QPoint(100, 200), QPoint(101, 250), QPoint(100, 299), QPoint(149, 301),
                            QPoint(120, 300)})
        EXPECT_EQ(capturedColour(shot, p.x(), p.y()), QColor(Qt::green)) << p.x() << "," << p.y();
    EXPECT_EQ(capturedColour(shot, 105, 250), QColor(0, 0, 0));
    EXPECT_EQ(capturedColour(shot, 639, 479), QColor(Qt::blue));
    EXPECT_EQ(capturedColour(shot, 631, 471), QColor(Qt::blue));
    EXPECT_EQ(capturedColour(shot, 635, 475), QColor(0, 0, 0));
}

// A trajectory length and the segments expected for it, in drawing order: newest first, each
// running from its newer to its older end.
struct TrajectoryCase
{
    int length;
    std::vector<QLineF> segments;
};

TEST_F(RGBDLayersTest, TrajectoryDrawsAtMostLengthMinusTwoSegmentsFromTheNewest)
{
    // Five points at x = 0, 100, ..., 400 mm, 1 m away: image x = 320 ... 520.
    vyrTrajectory trajectory;
    // The stamps grow with i, so the newest point is i = 4, seen at 500 * 400 / 1000 + 320 = 520.
    for (int i = 0; i < 5; ++i)
        trajectory[stampAt(i * 40)] = cv::Point3f(100.0f * i, 0.0f, 1000.0f);
    auto a = actor(2, cv::Rect(0, 0, 1, 1));
    a->setTrajectory(trajectory);
    // Actor 3 has no trajectory, a case the layer must get through as well.
    setActors({a, actor(3, cv::Rect(0, 0, 1, 1))});

    // With five points the count is the smaller of length - 2 and 4, never below zero: length 30
    // gives 4 segments, 3 gives 1, and 2, 1 and 0 give none.
    const TrajectoryCase cases[] = {
        {30, {{520, 240, 470, 240}, {470, 240, 420, 240}, {420, 240, 370, 240}, {370, 240, 320, 240}}},
        {3, {{520, 240, 470, 240}}},
        {2, {}},
        {1, {}},
        {0, {}},
    };
    for (const TrajectoryCase& c : cases) {
        SCOPED_TRACE(c.length);
        while (scene()->trajectoryLength < c.length)
            press(Qt::Key_Plus);
        while (scene()->trajectoryLength > c.length)
            press(Qt::Key_Minus);
        // The keys move in steps of 5 and cannot stop at 3: from 30, six presses of Minus end at
        // 0. The exact length is therefore set directly.
        scene()->trajectoryLength = c.length;
        view.updateDisplay();
        std::vector<QLineF> lines;
        for (QGraphicsLineItem* line : itemsInColour<QGraphicsLineItem>(QColor(Qt::yellow))) {
            EXPECT_EQ(line->pen().widthF(), 2.0);
            lines.push_back(line->line());
        }
        EXPECT_EQ(lines, c.segments);
    }
}

TEST_F(RGBDLayersTest, EventListHasATitleAndOneLinePerEvent)
{
    std::list<QSharedPointer<vyrDataEvent>> events;
    // The actor numbers are deliberately out of order: the lines must follow the order of the
    // list, and -1 is printed like any other number.
    const std::pair<int, const char*> named[] = {{3, "fall"}, {-1, "door_open"}, {12, "sitting"}};
    for (const auto& n : named) {
        QSharedPointer<vyrDataEvent> e(new vyrDataEvent);
        e->setInvolvedActorId(n.first);
        e->setKIVName(n.second);
        e->setKIVConfidence(0.5);
        events.push_back(e);
    }
    view.setEvents(events);
    view.updateDisplay();
    QGraphicsTextItem* title = text(QStringLiteral("EVENT LIST : "));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->pos(), QPointF(3, 3));
    EXPECT_EQ(title->font().pointSize(), 16);
    EXPECT_EQ(title->font().family(), QStringLiteral("Verdana"));
    EXPECT_EQ(title->defaultTextColor(), QColor(Qt::red));
    // Lines are 22 pixels apart, starting at y = 30; the confidence is printed with six decimals.
    const std::pair<QString, qreal> lines[] = {{"3 / fall [0.500000]", 30},
                                               {"-1 / door_open [0.500000]", 52},
                                               {"12 / sitting [0.500000]", 74}};
    for (const auto& line : lines) {
        QGraphicsTextItem* t = text(line.first);
        ASSERT_NE(t, nullptr) << line.first.toStdString();
        EXPECT_EQ(t->pos(), QPointF(5, line.second));
    }

    // With the event switch off only the frame rate remains.
    press(Qt::Key_E);
    view.updateDisplay();
    // The whole list is compared, so a leftover title or event line would fail. The rate is 0
    // because this test sets none.
    EXPECT_EQ(texts(), QStringList{"FPS : 0"});
}

// An actor's box and the expected position of its height text; the identifier stands 15 pixels
// above that, the speed 15 below.
struct InfoCase
{
    cv::Rect box;
    QPointF anchor;
};

TEST_F(RGBDLayersTest, ActorInformationIsPlacedWhereThereIsRoom)
{
    // The four places in turn. Above the box: 60 - 40 = 20. Below it when the top is too near the
    // edge: 10 + 300 + 15 = 325. To the right when the box is also too tall: 100 + 50 + 5 = 155.
    // To the left when the right has no room either: 400 - 140 = 260. Beside the box the text
    // starts 10 below its top.
    const InfoCase cases[] = {
        {{100, 60, 50, 200}, {100, 20}},
        {{100, 10, 50, 300}, {100, 325}},
        {{100, 10, 50, 430}, {155, 20}},
        {{400, 10, 200, 430}, {260, 20}},
    };
    press(Qt::Key_I);
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.box.x * 1000 + c.box.height);
        auto a = actor(7, c.box);
        Information3D info;
        // Millimetres, shown in whole centimetres: 1754.6 becomes 175.
        info.setHeight(1754.6f);
        a->setInformation3D(info);
        a->setSpeed(1.239);
        setActors({a});
        view.updateDisplay();
        QGraphicsTextItem* id = text(QStringLiteral("Id    : 7"));
        QGraphicsTextItem* height = text(QStringLiteral("HeightA:175cm"));
        QGraphicsTextItem* speed = text(QStringLiteral("Speed : 1.23m/s"));
        // Stops the test before a missing text is dereferenced below.
        ASSERT_TRUE(id && height && speed) << texts().join('|').toStdString();
        EXPECT_EQ(id->pos(), c.anchor + QPointF(0, -15));
        EXPECT_EQ(height->pos(), c.anchor);
        EXPECT_EQ(speed->pos(), c.anchor + QPointF(0, 15));
        EXPECT_EQ(height->defaultTextColor(), QColor(Qt::darkGray));
        EXPECT_EQ(height->font().pointSize(), 12);
        EXPECT_TRUE(height->font().bold());
    }
}

TEST_F(RGBDLayersTest, SpeedAndHeightTexts)
{
    // Speeds are rounded down to hundredths, not to the nearest: 1.239 gives 1.23, and -0.001
    // gives -0.01 rather than zero.
    const std::pair<double, QString> speeds[] = {
        {1.239, "Speed : 1.23m/s"}, {-0.001, "Speed : -0.01m/s"}, {0.0, "Speed : 0.00m/s"}, {12.5, "Speed : 12.50m/s"}};
    press(Qt::Key_I);
    for (const auto& s : speeds) {
        auto a = actor(1, cv::Rect(100, 100, 10, 10));
        a->setSpeed(s.first);
        setActors({a});
        view.updateDisplay();
        EXPECT_NE(text(s.second), nullptr) << texts().join('|').toStdString();
        // No 3D information was given to this actor, so its height shows as 0.
        EXPECT_NE(text(QStringLiteral("HeightA:0cm")), nullptr);
    }
}

// The entry is (identifier + 1) mod 16: 18 mod 16 = 2 and 16 mod 16 = 0. It differs from the
// colour of the actor's own box, which uses the identifier itself.
TEST_F(RGBDLayersTest, FeetAreCirclesInTheLightenedColourOfTheNextEntry)
{
    // Identifier 17 uses entry 2 (yellow), 15 wraps to entry 0 (cyan).
    view.setActorsFeetPositions({{17, {cv::Point3f(0, 0, 1000), cv::Point3f(100, 0, 1000)}},
                                 {15, {cv::Point3f(0, 100, 1000), cv::Point3f(-100, 0, 1000)}}});
    const cv::Mat shot = draw();
    const auto ellipses = items<QGraphicsEllipseItem>();
    ASSERT_EQ(ellipses.size(), 4);
    // Increasing identifier: 15 first.
    const QColor cyan = QColor(Qt::cyan).lighter(150);
    const QColor yellow = QColor(Qt::yellow).lighter(150);
    EXPECT_EQ(ellipses[0]->pen().color(), cyan);
    // A circle is 10 wide and centred on the projected foot: (0, 100, 1000) is seen at (320, 290),
    // so its rectangle starts at (315, 285).
    EXPECT_EQ(ellipses[0]->rect(), QRectF(315, 285, 10, 10));
    EXPECT_EQ(ellipses[1]->rect(), QRectF(265, 235, 10, 10));
    EXPECT_EQ(ellipses[2]->pen().color(), yellow);
    EXPECT_EQ(ellipses[2]->pen().widthF(), 5.0);
    EXPECT_EQ(ellipses[2]->rect(), QRectF(315, 235, 10, 10));
    EXPECT_EQ(ellipses[3]->rect(), QRectF(365, 235, 10, 10));
    EXPECT_EQ(ellipses[3]->brush().style(), Qt::NoBrush);
    // (370, 235) is the top of the last circle, under its 5-wide pen; the centre, (370, 240),
    // stays open because the pen reaches only 2.5 pixels inwards from the radius of 5.
    EXPECT_TRUE(near(capturedColour(shot, 370, 235), yellow, 40));
    EXPECT_EQ(capturedColour(shot, 370, 240), QColor(0, 0, 0));
}

TEST_F(RGBDLayersTest, AFootNotSeenIsNotDrawn)
{
    // The feet detection gives a foot it could not see (a leg beyond the
    // image's edge) as not a number; the other foot is still drawn.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The unseen foot comes first, so skipping it must not end the actor's loop. Ordered
    // comparisons with not-a-number are false, so a check for "outside the image" alone would not
    // catch it.
    view.setActorsFeetPositions({{4, {cv::Point3f(nan, nan, nan), cv::Point3f(100, 0, 1000)}}});
    draw();
    const auto ellipses = items<QGraphicsEllipseItem>();
    ASSERT_EQ(ellipses.size(), 1);
    EXPECT_EQ(ellipses[0]->rect(), QRectF(365, 235, 10, 10));
}

TEST_F(RGBDLayersTest, ZonesAreProjectedPolygonsOfEveryElement)
{
    ContextElement zone;
    zone.semantic = "zone";
    zone.shape = "polygon";
    // Seen at (220, 240), (420, 240) and (420, 340).
    zone.points = {{-200, 0, 1000}, {200, 0, 1000}, {200, 200, 1000}};
    ContextElement wall = zone;
    wall.semantic = "wall";
    // Twice as far away, so 100 mm are 25 pixels: y = 240 - 25 = 215. Two points make no area but
    // still give an item.
    wall.points = {{0, -100, 2000}, {400, -100, 2000}};
    // The circle has no points; it is expected as an item with an empty polygon, which makes the
    // count three.
    ContextElement circle;
    circle.semantic = "object";
    circle.shape = "circle";
    circle.radius = 300;
    view.setContextInfo({zone, wall, circle});

    view.updateDisplay();
    EXPECT_TRUE(items<QGraphicsPolygonItem>().isEmpty()); // zones are off by default
    press(Qt::Key_Z);
    const cv::Mat shot = draw();
    const auto polygons = items<QGraphicsPolygonItem>();
    ASSERT_EQ(polygons.size(), 3);
    EXPECT_EQ(polygons[0]->polygon(), polygonOf({{220, 240}, {420, 240}, {420, 340}}));
    EXPECT_EQ(polygons[1]->polygon(), polygonOf({{320, 215}, {420, 215}}));
    EXPECT_TRUE(polygons[2]->polygon().isEmpty());
    EXPECT_EQ(polygons[0]->pen().color(), QColor(Qt::red));
    EXPECT_EQ(polygons[0]->brush().color(), QColor(255, 0, 0, 90));
    // Inside the triangle: red at alpha 90 over black.
    const QColor inside = capturedColour(shot, 400, 300);
    EXPECT_NEAR(inside.red(), 90, 2);
    EXPECT_EQ(inside.green(), 0);
}

struct PlaneCase
{
    std::vector<double> coefficients;
    bool drawn;
};

// The plane is a x + b y + c z + d = 0, so its height is y = -d / b, here 1000. Fewer than four
// coefficients draw nothing, and a fifth is ignored.
TEST_F(RGBDLayersTest, GroundPlaneNeedsFourCoefficientsAndAHeight)
{
    press(Qt::Key_G);
    // The expected corners are those of a ground rectangle with X from -3000 to 3000 and Z from
    // 2000 to 8000. Far edge: 500 * 1000 / 8000 + 240 = 302.5 and 320 ± 187.5. Near edge: 500 *
    // 1000 / 2000 + 240 = 490 and 320 ± 750, beyond the frame and not clipped.
    const PlaneCase cases[] = {
        {{}, false},
        {{0, 1, 0}, false},
        {{0, 0, 1, -1000}, false}, // b = 0: the plane gives no height
        {{0, 1, 0, -1000}, true},
        {{0, 1, 0, -1000, 7}, true},
    };
    for (const PlaneCase& c : cases) {
        SCOPED_TRACE(c.coefficients.size());
        view.setGroundPlaneCoef(c.coefficients);
        view.updateDisplay();
        const auto polygons = items<QGraphicsPolygonItem>();
        ASSERT_EQ(polygons.size(), c.drawn ? 1 : 0);
        if (!c.drawn)
            continue;
        // y = 1000 everywhere; halves round to even: 132.5 -> 132, 507.5 -> 508,
        // 302.5 -> 302.
        EXPECT_EQ(polygons[0]->polygon(), polygonOf({{132, 302}, {508, 302}, {1070, 490}, {-430, 490}}));
        EXPECT_EQ(polygons[0]->pen().color(), QColor(Qt::green));
        EXPECT_EQ(polygons[0]->pen().widthF(), 2.0);
        EXPECT_EQ(polygons[0]->brush().color(), QColor(0, 255, 0, 90));
    }
}

// No calibration is set on this view, and the point projected directly has Z = 0, which the
// pinhole formula would divide by. No position is checked, only that the calls return and a
// display exists.
TEST_F(RGBDLayersTest, ProjectionOfTheDefaultCalibrationDoesNotFail)
{
    vyrViewRGBD fresh;
    fresh.setAcquisitionImage(bgrFrame(64, 48, cv::Scalar(0, 0, 0)));
    fresh.setGroundPlaneCoef({0, 1, 0, -1000});
    fresh.setListOfGroundPoints({{1, 2, 3}});
    fresh.setListOfPointsDEBUG({{1, 2, 3}});
    fresh.convertWorld2ImageFixed(cv::Point3f(1, 2, 0));
    // These three layers are off by default, so the update alone would not reach them; they are
    // called directly.
    fresh.drawGroundPlane();
    fresh.drawListOfGroundPoints();
    fresh.drawListOfPointsDEBUG();
    fresh.updateDisplay();
    EXPECT_FALSE(fresh.getDisplay().isNull());
}

TEST_F(RGBDLayersTest, GroundPointsAndDebugPoints)
{
    // Square of ground points 1 m away with one point inside it.
    view.setListOfGroundPoints({{0, 0, 1000}, {200, 0, 1000}, {200, 200, 1000}, {0, 200, 1000}, {100, 100, 1000}});
    view.setListOfPointsDEBUG({{-200, -200, 1000}});
    view.updateDisplay();
    EXPECT_TRUE(items<QGraphicsPolygonItem>().isEmpty());
    EXPECT_TRUE(items<QGraphicsLineItem>().isEmpty());

    press(Qt::Key_P);
    press(Qt::Key_L);
    const cv::Mat shot = draw();
    const auto polygons = items<QGraphicsPolygonItem>();
    ASSERT_EQ(polygons.size(), 1);
    // The outline starts at the topmost, leftmost corner and returns to it. The fifth point, seen
    // at (370, 290), lies inside and is left out.
    EXPECT_EQ(polygons[0]->polygon(),
              polygonOf({{320, 240}, {320, 340}, {420, 340}, {420, 240}, {320, 240}}));
    EXPECT_EQ(polygons[0]->pen().color(), QColor(255, 215, 0));
    EXPECT_EQ(polygons[0]->brush().color(), QColor(255, 215, 0, 90));
    const auto lines = items<QGraphicsLineItem>();
    ASSERT_EQ(lines.size(), 1);
    // A debug point is a line of zero length, made visible by its pen: 320 - 100 = 220 and 240 -
    // 100 = 140.
    EXPECT_EQ(lines[0]->line(), QLineF(220, 140, 220, 140));
    EXPECT_EQ(lines[0]->pen().color(), QColor(255, 0, 0));
    const QColor inside = capturedColour(shot, 370, 290);
    // Alpha 90 over black: red 255 * 90 / 255 = 90, green 215 * 90 / 255 = 76.
    EXPECT_NEAR(inside.red(), 90, 2);
    EXPECT_NEAR(inside.green(), 76, 2);
}

// The envelope as a set of corners, without the closing repeat of the pivot.
std::set<std::pair<int, int>> corners(const std::vector<cv::Point>& polygon)
{
    // A set ignores starting corner and direction, in which the two hulls may differ.
    std::set<std::pair<int, int>> out;
    for (const cv::Point& p : polygon)
        out.insert({p.x, p.y});
    return out;
}

// Input points, whose order matters for the cases with ties, and the exact envelope: pivot first,
// then by falling angle, and the pivot again.
struct EnvelopeCase
{
    std::list<cv::Point> points;
    std::vector<cv::Point> envelope;
};

TEST_F(RGBDLayersTest, ConvexEnvelopeOfKnownSets)
{
    // In the second case the pivot is (0, 0). With y pointing down, (0, 10) lies at 90 degrees,
    // (10, 10) and (5, 5) at 45, (10, 0) at 0; the nearer point of the shared ray drops out. A
    // single point, or one repeated, gives the pivot twice.
    const EnvelopeCase cases[] = {
        {{{4, 7}}, {{4, 7}, {4, 7}}},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}}, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}},
        {{{0, 0}, {10, 0}, {5, 0}}, {{0, 0}, {10, 0}, {0, 0}}},
        // Points on one ray from the pivot, the nearer one given first: the
        // farther one is a corner and stays.
        {{{0, 0}, {0, 5}, {0, 10}, {10, 10}}, {{0, 0}, {0, 10}, {10, 10}, {0, 0}}},
        {{{0, 0}, {5, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 10}, {10, 0}, {0, 0}}},
        {{{3, 3}, {3, 3}, {3, 3}}, {{3, 3}, {3, 3}}},
        // The pivot is the leftmost of the topmost points, a corner.
        {{{5, 0}, {0, 0}, {10, 0}, {5, 5}}, {{0, 0}, {5, 5}, {10, 0}, {0, 0}}},
    };
    for (const EnvelopeCase& c : cases) {
        SCOPED_TRACE(c.points.size());
        EXPECT_EQ(view.computeConvexEnvelope(c.points), c.envelope);
    }
}

TEST_F(RGBDLayersTest, ConvexEnvelopeMatchesOpenCvHull)
{
    // The fixed seed makes a failing trial number repeatable with the same standard library.
    std::mt19937 random(7);
    for (int trial = 0; trial < 400; ++trial) {
        // Small grids give many collinear and repeated points.
        const int range = trial % 2 ? 6 : 500;
        std::uniform_int_distribution<int> coordinate(-range, range);
        std::uniform_int_distribution<int> count(1, 40);
        std::list<cv::Point> points;
        // OpenCV's hull takes a vector, not a list, so the same points are kept in both forms.
        std::vector<cv::Point> asVector;
        const int n = count(random);
        for (int i = 0; i < n; ++i) {
            points.emplace_back(coordinate(random), coordinate(random));
            asVector.push_back(points.back());
        }
        const std::vector<cv::Point> envelope = view.computeConvexEnvelope(points);
        std::vector<cv::Point> hull;
        cv::convexHull(asVector, hull);
        // Must come first: front() and back() are undefined on an empty vector.
        ASSERT_FALSE(envelope.empty());
        ASSERT_EQ(envelope.front(), envelope.back()) << trial;
        ASSERT_EQ(corners(envelope), corners(hull)) << "trial " << trial;
        // The sets above would hide a corner listed twice; the count does not. The one extra entry
        // is the closing pivot.
        EXPECT_EQ(envelope.size(), hull.size() + 1) << "trial " << trial;
    }
}

// Puts many layers into one scene and saves the pictures; apart from the saving, a single pixel is
// checked.
TEST_F(RGBDLayersTest, FullDrawingIsSavedForInspection)
{
    auto person = actor(3, cv::Rect(260, 120, 120, 300));
    std::list<cv::Point> pixels;
    // Fills an upright ellipse around (320, 200), about 30 pixels to each side and 84 down to y =
    // 284; its top is cut off at y = 130 by the loop.
    for (int y = 130; y < 410; ++y)
        for (int x = 290; x < 350; x += 1)
            if ((x - 320) * (x - 320) + (y - 200) * (y - 200) / 8 < 900)
                pixels.emplace_back(x, y);
    person->setPixels(pixels);
    vyrTrajectory trajectory;
    // Seen as a path from about (187, 390) to (316, 371), coming from the left towards the actor.
    for (int i = 0; i < 12; ++i)
        trajectory[stampAt(i * 100)] = cv::Point3f(-800.0f + 70.0f * i, 900.0f, 3000.0f + 40.0f * i);
    person->setTrajectory(trajectory);
    Information3D info;
    info.setHeight(1712.0f);
    person->setInformation3D(info);
    person->setSpeed(0.84);
    setActors({person});

    ContextElement bed;
    bed.semantic = "object";
    bed.shape = "polygon";
    // Y = 1000 is the height of the ground plane set below, so the bed's outline lies on the
    // ground.
    bed.points = {{600, 1000, 3000}, {1400, 1000, 3000}, {1400, 1000, 5000}, {600, 1000, 5000}};
    view.setContextInfo({bed});
    view.setGroundPlaneCoef({0, 1, 0, -1000});
    std::list<QSharedPointer<vyrDataEvent>> events;
    QSharedPointer<vyrDataEvent> e(new vyrDataEvent);
    e->setInvolvedActorId(3);
    e->setKIVName("walking");
    e->setKIVConfidence(0.9);
    events.push_back(e);
    view.setEvents(events);
    view.setActorsFeetPositions({{3, {cv::Point3f(-30, 1000, 3400), cv::Point3f(60, 1000, 3300)}}});
    view.setFrameRate(30);

    // A grey gradient as frame.
    cv::Mat frame(480, 640, CV_8UC3);
    // Grey from 60 in the top row to 60 + 479 / 6 = 139 in the last.
    for (int y = 0; y < 480; ++y)
        frame.row(y).setTo(cv::Scalar(60 + y / 6, 60 + y / 6, 60 + y / 6));
    view.setAcquisitionImage(imageOf(frame));
    // Only layers that are off by default are switched: a key for boxes, trajectories, events,
    // feet or frame rate would hide them.
    press(Qt::Key_Z);
    press(Qt::Key_G);
    press(Qt::Key_A);
    press(Qt::Key_I);
    const cv::Mat shot = draw();
    EXPECT_TRUE(savePicture(toQImage(shot), QStringLiteral("vyrViewRGBD.png")));
    // The window as a person sees it, with the frame rate.
    QWidget* window = view.widget();
    window->resize(644, 484); // room for the whole frame and the view's border
    EXPECT_TRUE(savePicture(window->grab().toImage(), QStringLiteral("vyrViewRGBD_window.png")));
    // The ground begins at y = 302 and the bed at y = 340, so neither translucent fill tints this
    // pixel.
    EXPECT_EQ(capturedColour(shot, 320, 200), QColor(Qt::green)); // actor 3's pixels
}

} // namespace
