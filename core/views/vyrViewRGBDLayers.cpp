// The layers of the RGB-D display, its palette, its world-to-image projection
// and the convex envelope of the ground points.

#include "counterclockwise.h"
#include "TrajectoryWindow.h"
#include "vyrDataActor.h"
#include "vyrDataEvent.h"
#include "vyrViewRGBD.h"
#include "vyrViewRGBDPrivate.h"

#include <QFont>
#include <QGraphicsTextItem>
#include <QImage>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// Image coordinates are rounded half to even; values that no image can hold
// (not finite, beyond the int range) are bounded first.
int roundCoordinate(double v)
{
    // A NaN would pass through std::clamp unchanged, and converting it to int is undefined, so it
    // takes the lower bound and lands far outside the picture.
    if (std::isnan(v))
        v = -1e9;
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4. The bound of 1e9 leaves headroom
    // below the int limit, so callers can still add or subtract a few pixels without overflow.
    return static_cast<int>(std::nearbyint(std::clamp(v, -1e9, 1e9)));
}

// Truncation toward zero, bounded to the int range.
int truncateToInt(double v)
{
    if (std::isnan(v))
        return 0;
    // Both bounds are exact as doubles, so the conversion is defined for infinities too: 1789.6
    // gives 1789 and -0.5 gives 0.
    return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// The scene owns the new item. The returned pointer lets a caller recognise it later, as
// drawFrameRate() does; the other callers drop it.
QGraphicsTextItem* addText(QGraphicsScene& scene, const QString& text, const QFont& font,
                           const QColor& colour, qreal x, qreal y)
{
    QGraphicsTextItem* item = scene.addText(text, font);
    item->setDefaultTextColor(colour);
    item->setPos(x, y);
    return item;
}

QString speedText(double speed)
{
    QString text = QString::asprintf("%f", std::floor(speed * 100.0) / 100.0);
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    // An infinite or NaN speed prints without a dot and is returned as it is. Otherwise the dot
    // and two digits after it are kept.
    if (dot >= 0)
        text.truncate(dot + 3);
    return text;
}

} // namespace

// Compares rows alone, and image rows grow downwards, so the "lower" point is the one nearer the
// top. Points on one row count as equal, which is why computeConvexEnvelope() still has to look
// for the leftmost of them.
bool point2i_is_lower(const cv::Point& a, const cv::Point& b)
{
    return a.y < b.y;
}

// Sorts by falling angle around the pivot, which on screen runs from the lower left, through
// straight below, to the right. No point may lie above the pivot, or the cross product stops
// giving a consistent order and the sort loses its precondition.
bool counterclockwise::operator()(const cv::Point& a, const cv::Point& b) const
{
    // The differences are taken in 64 bits. With coordinates within 1e9 of zero, as
    // roundCoordinate() delivers them, they reach 2e9 and the sums of two products below 8e18,
    // which still fits.
    const long long ax = static_cast<long long>(a.x) - pivot.x;
    const long long ay = static_cast<long long>(a.y) - pivot.y;
    const long long bx = static_cast<long long>(b.x) - pivot.x;
    const long long by = static_cast<long long>(b.y) - pivot.y;
    // Angle 0: on the pivot's row to its right, or the pivot itself; every
    // other point lies in (0, pi].
    const bool aAtZero = ay == 0 && ax >= 0;
    const bool bAtZero = by == 0 && bx >= 0;
    // Angle 0 is the smallest, so such a point comes after the others. It needs this separate test
    // because the pivot itself has a zero vector, whose cross product with anything is 0.
    if (aAtZero != bAtZero)
        return bAtZero;
    if (!aAtZero) {
        // Positive when a has the larger angle. With the pivot at (0, 0), a = (-1, 1) and b = (1,
        // 1) give 1 * 1 - 1 * (-1) = 2, so a comes first.
        const long long cross = bx * ay - by * ax;
        if (cross != 0)
            return cross > 0;
    }
    // Same ray: the farther point first.
    return ax * ax + ay * ay > bx * bx + by * by;
}

void vyrViewRGBD::initColors()
{
    static const Qt::GlobalColor palette[16] = {
        Qt::cyan,     Qt::magenta,     Qt::yellow,     Qt::green,     Qt::blue,     Qt::red,
        Qt::black,    Qt::darkGray,    Qt::darkCyan,   Qt::darkMagenta, Qt::darkYellow,
        Qt::white,    Qt::darkGreen,   Qt::darkBlue,   Qt::darkRed,   Qt::lightGray};
    std::vector<QColor>& colors = d()->colors;
    colors.resize(16);
    for (int i = 0; i < 16; ++i)
        colors[i] = QColor(palette[i]);
}

// Fills the palette on first use, so painters need no prior call of initColors(). The reference
// points into the colour vector and holds as long as that vector is not resized.
const QColor& vyrViewRGBD::paletteColour(long long index)
{
    std::vector<QColor>& colors = d()->colors;
    if (colors.empty())
        initColors();
    const long long n = static_cast<long long>(colors.size());
    // The remainder of a negative number is negative in C++, hence the second step: -1 gives -1,
    // then 15, then entry 15, while 17 gives entry 1.
    return colors[static_cast<size_t>(((index % n) + n) % n)];
}

cv::Point vyrViewRGBD::convertWorld2ImageFixed(cv::Point3f point)
{
    // The depth calibration's own pinhole projection, whatever the base class
    // declares under the same name.
    cv::Point2d (vyrAbstractDataCalibrationWithDepth::*project)(const cv::Point3d&) const =
        &vyrAbstractDataCalibrationWithDepth::worldToImage;
    // The result is rounded and bounded by roundCoordinate(), so a point the projection sends to
    // infinity still becomes a valid int pair, far off the picture.
    const cv::Point2d image = (d()->calibration.*project)(cv::Point3d(point.x, point.y, point.z));
    return cv::Point(roundCoordinate(image.x), roundCoordinate(image.y));
}

// Graham scan: sort the points around a sure corner, then walk them and drop those that do not
// turn outwards. The list is taken by value because it is reordered and shortened here. A single
// point, or repeats of one, gives that point twice; an empty list gives an empty envelope.
std::vector<cv::Point> vyrViewRGBD::computeConvexEnvelope(std::list<cv::Point> points)
{
    std::vector<cv::Point> envelope;
    if (points.empty())
        return envelope;

    // The pivot: the topmost point, and of several on that row the leftmost,
    // so that it is a corner of the envelope. Its repeats add nothing.
    points.sort(point2i_is_lower);
    auto pivotAt = points.begin();
    for (auto it = points.begin(); it != points.end() && it->y == points.front().y; ++it)
        if (it->x < pivotAt->x)
            pivotAt = it;
    // Copied before the erase, which destroys the list node the iterator refers to.
    const cv::Point pivot = *pivotAt;
    points.erase(pivotAt);
    points.remove(pivot);
    points.sort(counterclockwise(pivot));
    // Returning to the pivot closes the outline and also puts the last corners through the test
    // below.
    points.push_back(pivot);

    // s(V): on which side of the line through X and Y the point V lies.
    auto side = [](const cv::Point& v, const cv::Point& x, const cv::Point& y) {
        // The products are formed in 64 bits, since two int coordinates multiplied would overflow
        // int, and only then turned into double.
        const double constant =
            static_cast<double>(static_cast<long long>(y.x) * x.y - static_cast<long long>(x.x) * y.y);
        return static_cast<double>(v.x) * (static_cast<double>(y.y) - x.y) +
               static_cast<double>(v.y) * (static_cast<double>(x.x) - y.x) + constant;
    };

    envelope.push_back(pivot);
    for (const cv::Point& q : points) {
        envelope.push_back(q);
        // For (0,0), (10,0), (10,10), (0,10) and (5,5) the order after the pivot is (0,10),
        // (10,10), (5,5), (10,0), (0,0). When (10,0) arrives, the line from (10,10) to (5,5) has
        // (0,10) at 50 and (10,0) at -50, so (5,5) is dropped; the four corners stay.
        while (envelope.size() >= 4) {
            const size_t n = envelope.size();
            const cv::Point& w = envelope[n - 4];
            const cv::Point& x = envelope[n - 3];
            const cv::Point& y = envelope[n - 2];
            const cv::Point& z = envelope[n - 1];
            // W and Z strictly on one side of XY: Y is a corner of the envelope.
            if (side(w, x, y) * side(z, x, y) > 0)
                break;
            // Drops Y, also when the product is 0, so points along a straight edge disappear. The
            // loop then tests the previous point again, because it may have stopped being a
            // corner; the references must be taken anew after the erase.
            envelope.erase(envelope.end() - 2);
        }
    }
    return envelope;
}

void vyrViewRGBD::drawGroundPlane()
{
    const std::vector<double>& plane = d()->groundPlaneCoef;
    // Without a complete plane, or with one that gives no height (b = 0), the
    // layer draws nothing.
    if (plane.size() < 4)
        return;
    const double a = plane[0], b = plane[1], c = plane[2], dd = plane[3];
    if (b == 0.0 || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(dd))
        return;
    // World x and z of the patch that is drawn. The corners go round the rectangle, since another
    // order would make the polygon cross itself.
    static const double corners[4][2] = {{-3000, 8000}, {3000, 8000}, {3000, 2000}, {-3000, 2000}};
    QPolygonF polygon;
    for (const auto& corner : corners) {
        const double x = corner[0], z = corner[1];
        // The plane equation solved for y: the plane (0, 1, 0, -1500) gives y = 1500 at all four
        // corners. This division is why b = 0 is turned away above.
        const float y = static_cast<float>((-a * x - c * z - dd) / b);
        const cv::Point p = convertWorld2ImageFixed(cv::Point3f(static_cast<float>(x), y, static_cast<float>(z)));
        polygon << QPointF(p.x, p.y);
    }
    d()->scene.addPolygon(polygon, QPen(Qt::green, 2), QBrush(QColor(0, 255, 0, 90)));
}

// The envelope is taken after projection, in image coordinates, so it surrounds the points as they
// appear in the picture and not on the ground.
void vyrViewRGBD::drawListOfGroundPoints()
{
    const std::list<cv::Point3f>& ground = d()->groundPoints;
    if (ground.empty())
        return;
    std::list<cv::Point> projected;
    for (const cv::Point3f& point : ground)
        projected.push_back(convertWorld2ImageFixed(point));
    QPolygonF polygon;
    for (const cv::Point& p : computeConvexEnvelope(projected))
        polygon << QPointF(p.x, p.y);
    d()->scene.addPolygon(polygon, QPen(QColor(255, 215, 0, 255), 2), QBrush(QColor(255, 215, 0, 90)));
}

void vyrViewRGBD::drawZones()
{
    const QPen pen(Qt::red, 2);
    const QBrush brush(QColor(255, 0, 0, 90));
    for (const ContextElement& element : d()->contextElements) {
        QPolygonF polygon;
        // The vertices keep their stored order, which therefore has to follow the outline of the
        // zone. The last one need not repeat the first, as Qt closes a polygon when painting it.
        for (const cv::Point3d& vertex : element.points) {
            const cv::Point p = convertWorld2ImageFixed(cv::Point3f(
                static_cast<float>(vertex.x), static_cast<float>(vertex.y), static_cast<float>(vertex.z)));
            polygon << QPointF(p.x, p.y);
        }
        d()->scene.addPolygon(polygon, pen, brush);
    }
}

void vyrViewRGBD::drawActors()
{
    // Each actor pixel shows as a 2 x 2 dot of the actor's colour; the dots of
    // one actor make one image item, built row by row.
    vyrViewRGBDPrivate* p = d();
    // Limits the size of each actor's image, so that one stray pixel far away cannot ask for a
    // huge allocation. An empty scene rectangle falls back to 640 x 480.
    QRect bounds = p->scene.sceneRect().toAlignedRect();
    if (bounds.isEmpty())
        bounds = QRect(0, 0, 640, 480);
    std::list<cv::Point> pixels;
    for (const QSharedPointer<const vyrDataActor>& actor : p->actors) {
        if (!actor)
            continue;
        actor->getPixels(pixels);
        if (pixels.empty())
            continue;
        int left = pixels.front().x, right = left, top = pixels.front().y, bottom = top;
        for (const cv::Point& px : pixels) {
            left = std::min(left, px.x);
            right = std::max(right, px.x);
            top = std::min(top, px.y);
            bottom = std::max(bottom, px.y);
        }
        // Dots cover (x, y) to (x + 1, y + 1); nothing outside the scene shows.
        const QRect area = QRect(QPoint(left, top), QPoint(right + 1, bottom + 1)).intersected(bounds);
        if (area.isEmpty())
            continue;
        // Starts fully transparent, so the layers underneath show between the dots.
        QImage dots(area.size(), QImage::Format_ARGB32_Premultiplied);
        dots.fill(Qt::transparent);
        // rgba() is not premultiplied, unlike the image format, but the palette colours are opaque
        // and for those both forms are equal.
        const QRgb colour = paletteColour(actor->getIdent()).rgba();
        for (const cv::Point& px : pixels) {
            for (int dy = 0; dy < 2; ++dy) {
                const int y = px.y + dy - area.top();
                // A dot may straddle the edge of the area, so its rows and columns are tested one
                // by one: the part inside is still painted.
                if (y < 0 || y >= area.height())
                    continue;
                QRgb* row = reinterpret_cast<QRgb*>(dots.scanLine(y));
                for (int dx = 0; dx < 2; ++dx) {
                    const int x = px.x + dx - area.left();
                    if (x >= 0 && x < area.width())
                        row[x] = colour;
                }
            }
        }
        QGraphicsPixmapItem* item = p->scene.addPixmap(QPixmap::fromImage(dots));
        // Dot coordinates were made relative to the area's corner, so the item has to be placed
        // there.
        item->setPos(area.topLeft());
    }
}

void vyrViewRGBD::drawListOfPointsDEBUG()
{
    const QPen pen(QColor(255, 0, 0, 255), 1);
    for (const cv::Point3f& point : d()->debugPoints) {
        const cv::Point p = convertWorld2ImageFixed(point);
        // A line of zero length still paints a dot, because QPen's default cap is square.
        d()->scene.addLine(p.x, p.y, p.x, p.y, pen);
    }
}

// Draws the 2D boxes of the actors, not the blobs given to setBlobs(). They are already in image
// coordinates and need no projection.
void vyrViewRGBD::drawBlobs()
{
    for (const QSharedPointer<const vyrDataActor>& actor : d()->actors) {
        if (!actor)
            continue;
        const cv::Rect box = actor->getBoundingBox2D();
        d()->scene.addRect(QRectF(box.x, box.y, box.width, box.height),
                           QPen(paletteColour(actor->getIdent()), 2), Qt::NoBrush);
    }
}

// The layer reads at most the longest length's latest points of a trajectory.
static_assert(MyQGraphicsScene::longestTrajectoryLength <= int(trajectoryKeptPoints),
              "a trajectory keeps the points its layer draws");

// A length of 5 visits four points and draws three segments; a length of 2 visits one point and
// draws nothing. The stored points are world positions projected at each drawing, so a new
// calibration moves the whole trail.
void vyrViewRGBD::drawTraj(int length)
{
    for (const QSharedPointer<const vyrDataActor>& actor : d()->actors) {
        if (!actor)
            continue;
        const auto& trajectory = actor->getTrajectory();
        if (trajectory.empty() || length <= 1)
            continue;
        const QPen pen(paletteColour(actor->getIdent()), 2);
        // From the newest point backwards, at most length - 1 points.
        int visited = 0;
        cv::Point newer;
        for (auto it = trajectory.rbegin(); it != trajectory.rend(); ++it) {
            const cv::Point current = convertWorld2ImageFixed(it->second);
            if (++visited >= 2)
                d()->scene.addLine(newer.x, newer.y, current.x, current.y, pen);
            newer = current;
            if (visited >= length - 1)
                break;
        }
    }
}

void vyrViewRGBD::drawEvents()
{
    const QFont font(QStringLiteral("Verdana"), 16);
    MyQGraphicsScene& scene = d()->scene;
    addText(scene, QStringLiteral("EVENT LIST : "), font, Qt::red, 3, 3);
    int k = 0;
    for (const QSharedPointer<vyrDataEvent>& event : d()->events) {
        if (!event)
            continue;
        const QString line = QString::asprintf("%d", event->getInvolvedActorId()) + QStringLiteral(" / ") +
                             QString::fromStdString(event->getKIVName()) + QStringLiteral(" [") +
                             QString::asprintf("%f", event->getKIVConfidence()) + QStringLiteral("]");
        // k counts the lines written, not the list entries, so a null event leaves no gap: lines
        // stand at 30, 52, 74 and so on.
        addText(scene, line, font, Qt::red, 5, 30 + 22 * k);
        ++k;
    }
}

void vyrViewRGBD::drawActorInfos()
{
    const QFont font(QStringLiteral("Verdana"), 12, QFont::Bold);
    MyQGraphicsScene& scene = d()->scene;
    for (const QSharedPointer<const vyrDataActor>& actor : d()->actors) {
        if (!actor)
            continue;
        const QColor colour = paletteColour(actor->getIdent());
        const cv::Rect box = actor->getBoundingBox2D();
        // Above the box when there is room, else below it, else beside it.
        int ax, ay;
        // (ax, ay) is the place of the middle of three lines, 15 pixels apart. The limits assume a
        // 640 x 480 picture: a box ending at row 429 puts the last line at 459.
        if (box.y > 50) {
            ax = box.x;
            ay = box.y - 40;
        } else if (box.y + box.height <= 429) {
            ax = box.x;
            ay = box.y + box.height + 15;
        } else if (box.x < 640 - (box.x + box.width)) {
            // Reached by boxes that fill the height. The text goes to the side with more room: x =
            // 100 and width 200 leave 340 on the right against 100, so ax = 305.
            ax = box.x + box.width + 5;
            ay = box.y + 10;
        } else {
            ax = box.x - 140;
            ay = box.y + 10;
        }
        addText(scene, QStringLiteral("Id    : ") + QString::asprintf("%u", actor->getIdent()), font, colour,
                ax, ay - 15);
        // Two truncations follow each other: 1789.6 becomes 1789 and is shown as 178 cm. A NaN
        // height shows as 0.
        const int height = truncateToInt(actor->getInformation3D().getHeight());
        addText(scene, QStringLiteral("HeightA:") + QString::asprintf("%d", height / 10) + QStringLiteral("cm"),
                font, colour, ax, ay);
        addText(scene, QStringLiteral("Speed : ") + speedText(actor->getSpeed()) + QStringLiteral("m/s"), font,
                colour, ax, ay + 15);
    }
}

void vyrViewRGBD::drawFeet()
{
    for (const auto& entry : d()->feetPositions) {
        // The next palette entry, lightened, sets the feet apart from the actor's own box.
        // Widening before the + 1 keeps the largest int identifier from overflowing.
        const QPen pen(paletteColour(static_cast<long long>(entry.first) + 1).lighter(150), 5);
        for (const cv::Point3f& foot : {entry.second.first, entry.second.second}) {
            // A foot the feet detection could not see is not a number.
            if (!std::isfinite(foot.x) || !std::isfinite(foot.y) || !std::isfinite(foot.z))
                continue;
            const cv::Point p = convertWorld2ImageFixed(foot);
            // addEllipse() takes the top left corner, so 5 is subtracted to centre the circle of
            // diameter 10 on the foot.
            d()->scene.addEllipse(p.x - 5, p.y - 5, 10, 10, pen, Qt::NoBrush);
        }
    }
}

void vyrViewRGBD::drawFrameRate()
{
    // The item is remembered so that the captured picture can leave it out. The scene owns it, so
    // the pointer is good only while the item stays in the scene.
    d()->frameRateItem = addText(d()->scene, QStringLiteral("FPS : ") + QString::number(d()->frameRate),
                                 QFont(QStringLiteral("Verdana"), 12), Qt::red, 565, 3);
}
