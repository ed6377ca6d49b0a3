#include "viewsTestSupport.h"

#include "vyrDataEvent.h"
#include "vyrViewEventTimeline.h"

#include <QGraphicsView>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

using namespace viewsTest;

namespace {

// Gives the tests the rows that the timeline keeps.
class TimelineProbe : public vyrViewEventTimeline
{
public:
    using vyrViewEventTimeline::currentTime;
    using vyrViewEventTimeline::rows;

    std::vector<std::pair<qint64, qint64>> intervalsOf(size_t row) const
    {
        auto it = rows.begin();
        std::advance(it, row);
        std::vector<std::pair<qint64, qint64>> out;
        for (const auto& i : it->intervals)
            out.emplace_back(i.first.toMSecsSinceEpoch() - base(), i.second.toMSecsSinceEpoch() - base());
        return out;
    }

    static qint64 base() { return QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0)).toMSecsSinceEpoch(); }
};

// A stamp `ms` milliseconds after a fixed base time.
CSynchronizer at(qint64 ms)
{
    CSynchronizer s;
    s.setDateTime(QDateTime::fromMSecsSinceEpoch(TimelineProbe::base() + ms));
    return s;
}

QSharedPointer<vyrDataEvent> event(const std::string& name, int actor, qint64 begin, qint64 end,
                                   const std::string& level = "NOTURGENT")
{
    QSharedPointer<vyrDataEvent> e(new vyrDataEvent);
    e->setKIVName(name);
    e->setInvolvedActorId(actor);
    e->setKIVBegin(at(begin));
    e->setKIVEnd(at(end));
    e->setKIVAlarmLevel(level);
    return e;
}

class EventTimelineTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    void SetUp() override { timeline.init(); }

    // The font of the rows' labels and of the time axis.
    QFont rowFont()
    {
        QFont font = timeline.widget()->font();
        font.setPointSize(10);
        font.setWeight(QFont::Normal);
        return font;
    }

    QImage render()
    {
        timeline.updateDisplay();
        return timeline.widget()->grab().toImage();
    }

    TimelineProbe timeline;
};

TEST_F(EventTimelineTest, InitFixesSizeAndTitle)
{
    QWidget* w = timeline.widget();
    ASSERT_NE(qobject_cast<QGraphicsView*>(w), nullptr);
    EXPECT_EQ(w->minimumSize(), QSize(640, 480));
    EXPECT_EQ(w->maximumSize(), QSize(640, 480));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Event time line"));
    EXPECT_EQ(render().size(), QSize(640, 480));
    // Painting a shown window happens at once.
    timeline.show();
    timeline.setEvents({}, CSynchronizer());
    timeline.updateDisplay();
    EXPECT_TRUE(w->isVisible());
}

TEST_F(EventTimelineTest, EventsMergeIntoRowsByNameAndActor)
{
    // The same occurrence over three frames extends one interval.
    timeline.setEvents({event("sitting", 1, 0, 100)}, at(100));
    timeline.setEvents({event("sitting", 1, 0, 200)}, at(200));
    timeline.setEvents({event("sitting", 1, 0, 300)}, at(300));
    ASSERT_EQ(timeline.rows.size(), 1u);
    EXPECT_EQ(timeline.intervalsOf(0), (std::vector<std::pair<qint64, qint64>>{{0, 300}}));

    // Another begin opens a second interval in the same row; another actor or
    // another name opens a new row at the end.
    timeline.setEvents({event("sitting", 1, 500, 600), event("sitting", 2, 500, 600),
                        event("walking", 1, 550, 600, "URGENT"), QSharedPointer<vyrDataEvent>()},
                       at(600));
    ASSERT_EQ(timeline.rows.size(), 3u);
    EXPECT_EQ(timeline.intervalsOf(0), (std::vector<std::pair<qint64, qint64>>{{0, 300}, {500, 600}}));
    auto row = timeline.rows.begin();
    EXPECT_EQ(row->name, QStringLiteral("sitting"));
    EXPECT_EQ((++row)->actorId, 2);
    ++row;
    EXPECT_EQ(row->name, QStringLiteral("walking"));
    EXPECT_EQ(row->actorId, 1);
    EXPECT_EQ(row->alarmLevel, QStringLiteral("URGENT"));
    EXPECT_EQ(timeline.currentTime, at(600));
}

TEST_F(EventTimelineTest, WindowOfSixtyFourSecondsDropsOneIntervalPerRowAndCall)
{
    // At the stamp 65 000:
    // row "a" ended exactly 64 000 ms before: kept;
    // row "b" ended 64 001 ms before: its interval and the row go;
    // row "c" follows a dropped row and goes in the same call;
    // row "d" holds two old intervals and a recent one: it loses one per call.
    timeline.setEvents({event("a", 1, 0, 1000), event("b", 1, 0, 999), event("c", 1, 0, 500),
                        event("d", 1, 0, 100)},
                       at(1000));
    timeline.setEvents({event("d", 1, 200, 300)}, at(1000));
    timeline.setEvents({event("d", 1, 60000, 65000)}, at(1000));
    ASSERT_EQ(timeline.rows.size(), 4u);

    timeline.setEvents({}, at(65000));
    ASSERT_EQ(timeline.rows.size(), 2u);
    EXPECT_EQ(timeline.rows.front().name, QStringLiteral("a"));
    EXPECT_EQ(timeline.intervalsOf(1),
              (std::vector<std::pair<qint64, qint64>>{{200, 300}, {60000, 65000}}));

    timeline.setEvents({}, at(65001));
    ASSERT_EQ(timeline.rows.size(), 1u);
    EXPECT_EQ(timeline.rows.front().name, QStringLiteral("d"));
    EXPECT_EQ(timeline.intervalsOf(0), (std::vector<std::pair<qint64, qint64>>{{60000, 65000}}));
}

TEST_F(EventTimelineTest, PaintsHeaderBarsByLevelAndLabels)
{
    const qint64 now = 100000;
    // Rows at y = 50, 70, 90, 110, 130; bars are drawn at y - 5, 18 pixels wide.
    timeline.setEvents({event("calm", 3, now - 10000, now, "NOTURGENT"),
                        event("fall", 4, now - 10000, now, "URGENT"),
                        event("run", 5, now - 10000, now, "VERYURGENT"),
                        event("help", 6, now - 10000, now, "SUPERURGENT"),
                        event("point", 7, now - 20000, now - 20000, "SUPERURGENT")},
                       at(now));
    const QImage picture = render();
    savePicture(picture, QStringLiteral("vyrViewEventTimeline.png"));

    // White ground, header rule at y = 30, column rule at x = 200.
    EXPECT_EQ(picture.pixelColor(320, 300), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(320, 30), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(200, 10), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(300, 10), QColor(Qt::white));

    struct Bar { int y; QColor colour; };
    const Bar bars[] = {{45, Qt::cyan}, {65, Qt::green}, {85, Qt::darkGreen}, {105, Qt::red}};
    for (const Bar& bar : bars) {
        SCOPED_TRACE(bar.y);
        // From x = 540 (10 s ago) to x = 640 (now), plus the square cap.
        EXPECT_EQ(picture.pixelColor(639, bar.y), bar.colour);
        EXPECT_EQ(picture.pixelColor(540, bar.y), bar.colour);
        EXPECT_EQ(picture.pixelColor(532, bar.y), bar.colour);
        EXPECT_EQ(picture.pixelColor(529, bar.y), QColor(Qt::white));
        EXPECT_EQ(picture.pixelColor(600, bar.y - 8), bar.colour);
        EXPECT_EQ(picture.pixelColor(600, bar.y + 8), bar.colour);
    }
    // A zero-length interval 20 s ago: an 18-pixel square around x = 440.
    EXPECT_EQ(picture.pixelColor(440, 125), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(432, 118), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(448, 132), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(428, 125), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(452, 125), QColor(Qt::white));

    // Labels "<actor>/<name>" in black, 10-point text at (2, y): the label
    // column looks exactly like the same texts drawn on white.
    QImage expected(picture.size(), picture.format());
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        painter.setFont(rowFont());
        painter.setPen(QPen(Qt::black));
        const char* labels[] = {"3/calm", "4/fall", "5/run", "6/help", "7/point"};
        for (int k = 0; k < 5; ++k)
            painter.drawText(2, 50 + 20 * k, QString::fromLatin1(labels[k]));
    }
    const QRect labelColumn(0, 32, 199, 448);
    EXPECT_EQ(picture.copy(labelColumn), expected.copy(labelColumn));
}

TEST_F(EventTimelineTest, TimeAxisLabelsTheTicksWithTheClockTime)
{
    // Ticks every 10 s (100 pixels) from the present at x = 640, labelled
    // with the clock time they stand for; 10:01:40 is the present here.
    timeline.setEvents({event("calm", 3, 90000, 100000)}, at(100000));
    const QImage picture = render();
    const int axisY = picture.height() - 20;
    for (int x : {240, 340, 440, 540, 639})
        EXPECT_NE(picture.pixelColor(x, axisY), QColor(Qt::white)) << x;
    EXPECT_EQ(picture.pixelColor(150, axisY), QColor(Qt::white)) << "the label column has no axis";

    // The label under a tick is the clock time drawn there.
    auto labelArea = [&](int x) { return QRect(x - 35, axisY + 5, 70, 18); };
    auto drawn = [&](const QString& text, int x) {
        QImage expected(picture.size(), picture.format());
        expected.fill(Qt::white);
        QPainter painter(&expected);
        painter.setFont(rowFont());
        painter.setPen(QPen(Qt::darkGray));
        const QFontMetrics metrics(rowFont());
        painter.drawText(x - metrics.horizontalAdvance(text) / 2, axisY + 4 + metrics.ascent(), text);
        painter.end();
        return expected.copy(labelArea(x));
    };
    EXPECT_EQ(picture.copy(labelArea(540)), drawn(QStringLiteral("10:01:30"), 540));
    EXPECT_EQ(picture.copy(labelArea(340)), drawn(QStringLiteral("10:01:10"), 340));
}

TEST_F(EventTimelineTest, UnknownLevelKeepsThePenInUse)
{
    // First row: the header pen (black, 2 wide); second row: the black label pen
    // of the row above, 1 wide.
    timeline.setEvents({event("odd", 1, 40000, 50000, "LOW"), event("calm", 2, 40000, 50000),
                        event("odd2", 3, 40000, 50000, "")},
                       at(50000));
    const QImage picture = render();
    EXPECT_EQ(picture.pixelColor(600, 45), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(600, 40), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(600, 65), QColor(Qt::cyan));
    EXPECT_EQ(picture.pixelColor(600, 85), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(600, 87), QColor(Qt::white));
}

TEST_F(EventTimelineTest, CopyIsAFreshTimeline)
{
    timeline.setEvents({event("sitting", 1, 0, 100)}, at(100));
    vyrViewEventTimeline copy(timeline);
    EXPECT_NE(copy.widget(), timeline.widget());
    std::unique_ptr<mroAbstractView> created(createvyrViewEventTimeline());
    EXPECT_NE(qobject_cast<vyrViewEventTimeline*>(created.get()), nullptr);
}

} // namespace
