/*
 * Keeps rows of event intervals and paints them as bars against a clock axis. setEvents() stores
 * the current time, merges the events into the rows and drops expired intervals; updateDisplay()
 * then repaints the viewport, where the widget calls the painter function that leads to
 * paintTimeline(). Bars and axis are both placed relative to the stored time, so the picture moves
 * on only when setEvents() brings a new one.
 */
#include "vyrViewEventTimeline.h"

#include "vyrDataEvent.h"
#include "vyrViewEventTimelinePrivate.h"

#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace {

// Width of the window in milliseconds: rows keep intervals that ended at
// most this long before the current time.
constexpr qint64 kWindowMs = 64000;
// Milliseconds per pixel and the x of the present.
constexpr qint64 kMsPerPixel = 100;
constexpr qint64 kPresentX = 640;

// Bars of intervals far in the past or future are painted outside the window;
// their ends are bounded so that painting never meets coordinates out of range.
int barX(qint64 now, qint64 stamp)
{
    // A stamp 5000 ms before now gives 640 - 50 = 590, one 5000 ms after it 690.
    const qint64 x = kPresentX - (now - stamp) / kMsPerPixel;
    return static_cast<int>(qBound<qint64>(-1000000, x, 1000000));
}

QPen barPen(const QColor& colour)
{
    // At 18 pixels a bar fits the row distance of 20 used in paintTimeline(); the square caps add
    // 9 pixels beyond both ends of the interval.
    return QPen(QBrush(colour), 18, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Time axis along the bottom of the time column: a tick every 10 s with the
// clock time it stands for, the present at the right edge.
void paintTimeAxis(QPainter& painter, const QRect& area, const QDateTime& now)
{
    constexpr qint64 kTickMs = 10000;
    constexpr int kColumnX = 200;
    const int y = area.height() - 20;
    painter.setPen(QPen(Qt::darkGray));
    painter.drawLine(kColumnX, y, area.width(), y);
    const QFontMetrics metrics(painter.font());
    // Ticks fall at x 640, 540, 440, 340 and 240; the next, 140, would lie in the name column and
    // ends the loop.
    for (qint64 ago = 0; kPresentX - ago / kMsPerPixel > kColumnX; ago += kTickMs) {
        const int x = static_cast<int>(kPresentX - ago / kMsPerPixel);
        painter.drawLine(x, y, x, y + 4);
        if (!now.isValid())
            continue;
        const QString label = now.addMSecs(-ago).toString(QStringLiteral("hh:mm:ss"));
        const int width = metrics.horizontalAdvance(label);
        // A label centred on the present would be cut at the right edge: 50 pixels wide in a 640
        // pixel area, it starts at 588 instead of 615.
        const int left = std::min(x - width / 2, area.width() - width - 2);
        painter.drawText(left, y + 4 + metrics.ascent(), label);
    }
}

} // namespace

vyrViewEventTimelinePrivate::vyrViewEventTimelinePrivate()
{
    build();
}

vyrViewEventTimelinePrivate::vyrViewEventTimelinePrivate(const mroAbstractViewPrivate& toolkitPart)
    : mroAbstractViewPrivate(toolkitPart)
{
    build();
}

void vyrViewEventTimelinePrivate::build()
{
    view.setScene(&scene);
    view.setRenderHint(QPainter::Antialiasing, true);
    pixmapItem = new QGraphicsPixmapItem;
    scene.addItem(pixmapItem);
}

vyrViewEventTimelinePrivate::~vyrViewEventTimelinePrivate()
{
    scene.clear();
    pixmapItem = nullptr;
    items.clear();
}

vyrViewEventTimeline::vyrViewEventTimeline() : mroAbstractView(new vyrViewEventTimelinePrivate, nullptr)
{
    d()->view.setPainter([this](QPainter& painter, const QRect& area) { paintTimeline(painter, area); });
}

vyrViewEventTimeline::vyrViewEventTimeline(const vyrViewEventTimeline& other)
    : mroAbstractView(
          new vyrViewEventTimelinePrivate(static_cast<const mroAbstractViewPrivate&>(*other.d())),
          other.parent())
{
    // The function must capture this view: the source's own would paint the source's rows. Rows
    // and current time are not copied.
    d()->view.setPainter([this](QPainter& painter, const QRect& area) { paintTimeline(painter, area); });
}

vyrViewEventTimeline::~vyrViewEventTimeline()
{
    // The widget may still be asked to paint while the base tears it down.
    d()->view.setPainter(nullptr);
}

vyrViewEventTimelinePrivate* vyrViewEventTimeline::d()
{
    return static_cast<vyrViewEventTimelinePrivate*>(d_ptr);
}

const vyrViewEventTimelinePrivate* vyrViewEventTimeline::d() const
{
    return static_cast<const vyrViewEventTimelinePrivate*>(d_ptr);
}

QWidget* vyrViewEventTimeline::widget()
{
    return &d()->view;
}

void vyrViewEventTimeline::init()
{
    QWidget& w = d()->view;
    // The width matches kPresentX, so that the present falls on the right edge.
    w.setFixedSize(640, 480);
    w.setWindowTitle(QStringLiteral("Event time line"));
}

void vyrViewEventTimeline::setEvents(std::list<QSharedPointer<vyrDataEvent>> events, CSynchronizer now)
{
    currentTime = now;
    for (const QSharedPointer<vyrDataEvent>& event : events) {
        if (!event)
            continue;
        const std::string eventName = event->getKIVName();
        const QByteArray nameBytes = QByteArray::fromStdString(eventName);
        const int actorId = event->getInvolvedActorId();
        auto row = std::find_if(rows.begin(), rows.end(), [&](const DataEvent& r) {
            // Names are stored through fromLatin1(), so toLatin1() gives back the same bytes and
            // the comparison is exact.
            return r.actorId == actorId && r.name.toLatin1() == nameBytes;
        });
        // Only the newest interval is compared: begin 10 s with end 12 s, reported again with end
        // 13 s, becomes (10, 13), while begin 20 s adds a second interval.
        if (row != rows.end()) {
            // The same occurrence extends its interval; another one opens a new
            // interval in the same row.
            if (!row->intervals.empty() && row->intervals.back().first == event->getKIVBegin())
                row->intervals.back().second = event->getKIVEnd();
            else
                row->intervals.emplace_back(event->getKIVBegin(), event->getKIVEnd());
        } else {
            DataEvent fresh;
            fresh.name = QString::fromLatin1(nameBytes);
            fresh.actorId = actorId;
            fresh.intervals.emplace_back(event->getKIVBegin(), event->getKIVEnd());
            fresh.alarmLevel = QString::fromLatin1(QByteArray::fromStdString(event->getKIVAlarmLevel()));
            rows.push_back(fresh);
        }
    }
    // Runs after the merge, so a new row whose only interval has already expired goes in the same
    // call and is not painted.
    removeOldEvents();
}

void vyrViewEventTimeline::removeOldEvents()
{
    const qint64 limit = currentTime.toMSecsSinceEpoch() - kWindowMs;
    for (auto row = rows.begin(); row != rows.end();) {
        // With now at 100000 ms the limit is 36000: an end of 35999 is dropped, 36000 stays. At
        // most one interval per row goes in a call.
        if (!row->intervals.empty() && row->intervals.front().second.toMSecsSinceEpoch() < limit)
            row->intervals.pop_front();
        if (row->intervals.empty())
            row = rows.erase(row);
        else
            ++row;
    }
}

void vyrViewEventTimeline::updateDisplay()
{
    d()->view.viewport()->repaint();
}

void vyrViewEventTimeline::paintTimeline(QPainter& painter, const QRect& area) const
{
    QFont rowFont = painter.font();
    rowFont.setPointSize(10);
    rowFont.setWeight(QFont::Normal);
    QFont headerFont = painter.font();
    headerFont.setPointSize(12);
    headerFont.setWeight(QFont::Bold);

    painter.fillRect(area, Qt::white);

    painter.setPen(QPen(QBrush(Qt::black), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setFont(headerFont);
    painter.drawText(2, 20, QStringLiteral("Actors/Events"));
    painter.drawText(400, 20, QStringLiteral("Time"));
    painter.drawLine(200, 0, 200, 30);
    painter.drawLine(0, 30, area.width(), 30);

    painter.setFont(rowFont);
    const qint64 now = currentTime.toMSecsSinceEpoch();
    // Text baseline of the first row; rows follow every 20 pixels, with bars centred 5 pixels
    // above the baseline.
    int y = 50;
    for (const DataEvent& row : rows) {
        // An unknown level keeps the pen in use.
        if (row.alarmLevel == QLatin1String("NOTURGENT"))
            painter.setPen(barPen(Qt::cyan));
        else if (row.alarmLevel == QLatin1String("URGENT"))
            painter.setPen(barPen(Qt::green));
        else if (row.alarmLevel == QLatin1String("VERYURGENT"))
            painter.setPen(barPen(Qt::darkGreen));
        else if (row.alarmLevel == QLatin1String("SUPERURGENT"))
            painter.setPen(barPen(Qt::red));
        // With an unknown level the first row draws with the 2 pixel black header pen, later rows
        // with the black text pen of the row before.
        for (const auto& interval : row.intervals)
            painter.drawLine(barX(now, interval.first.toMSecsSinceEpoch()), y - 5,
                             barX(now, interval.second.toMSecsSinceEpoch()), y - 5);
        // The name is written after the bars, in black, so it stays on top of a bar reaching into
        // the name column.
        painter.setPen(QPen(Qt::black));
        painter.drawText(2, y, QString::number(row.actorId) + QLatin1Char('/') + row.name);
        y += 20;
    }
    paintTimeAxis(painter, area, currentTime.getDateTime());
}

mroAbstractView* createvyrViewEventTimeline()
{
    return new vyrViewEventTimeline;
}
