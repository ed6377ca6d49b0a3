/*
 * Tests how tracklets are extracted from a camera's history of actors and then copied, filled,
 * interpolated and smoothed. Actors are placed by inverting the projection, so a test can name
 * image points and expect them back. A tracklet keeps positions twice, by index in its points and
 * by frame in timeSpace, with the actors by frame in timeTPO. Several tests let these disagree on
 * purpose to show which one a method reads or changes. Most methods work on the tracklets passed
 * to them, so the object they are called on is often just a handle.
 */
#include "Tracklet.h"
#include "TrackletExtraction.h"
#include "vyrDataActor.h"

#include <gtest/gtest.h>

namespace {

using Point = Tracklet::Point;

// Read as rows of four, this holds the focal length 500 at 0 and 5 and the image centre (320, 240)
// at 2 and 6.
QVector<double> calibration()
{
    QVector<double> v(16, 0.0);
    v[0] = v[5] = 500.0;
    v[2] = 320.0;
    v[6] = 240.0;
    return v;
}

// Time and frame number advance together, 100 ms per frame, so stamps of different frames differ
// in both.
CSynchronizer stamp(int frame)
{
    CSynchronizer s;
    s.setDateTime(QDateTime(QDate(2026, 1, 1), QTime(10, 0)).addMSecs(frame * 100));
    s.setFrameNumber(static_cast<unsigned int>(frame));
    return s;
}

// An actor at own frame `frame` that projects to the image point (u, v) at
// 1 m depth with the calibration above.
QSharedPointer<vyrDataActor> actorAt(unsigned int id, int frame, double u, double v)
{
    QSharedPointer<vyrDataActor> a(new vyrDataActor());
    a->setIdent(id);
    a->setSync(stamp(frame));
    // Inverse of u = 500 * X / Z + 320. For u = 305, X is -30 and 500 * -30 / 1000 + 320 gives 305
    // again. Positions are floats, which is why the extraction test compares with a tolerance.
    a->setCurrentPosition(cv::Point3f(float((u - 320) * 2), float((v - 240) * 2), 1000.0f));
    return a;
}

// One camera's history and frame correspondence: own frame f is reference
// frame f + 100.
struct History {
    std::map<unsigned int, SpTPOList> byFrame;
    multiSync own[2];
    // Files the frame's stamp even when the actor is null, so an empty slot still has a frame
    // correspondence. Both camera maps get the same entries, so the camera index does not change
    // which reference frame is found.
    void add(int frame, QSharedPointer<vyrDataActor> actor)
    {
        byFrame[static_cast<unsigned int>(frame)].push_back(actor);
        for (multiSync& m : own)
            m[frame] = stamp(frame + 100);
    }
};

TEST(TrackletTest, ExtractionFromHistory)
{
    History h;
    for (int f = 3; f <= 9; ++f)
        h.add(f, actorAt(7, f, 300 + f, 200));
    h.add(5, actorAt(250, 5, 10, 10)); // identifiers are not bounded
    h.add(11, actorAt(4, 11, -50, -20));  // a reference projection is never range-tested
    h.add(12, QSharedPointer<vyrDataActor>()); // an empty slot is skipped
    cv::Mat homography = cv::Mat::eye(3, 3, CV_64F);
    QVector<double> v = calibration();

    std::vector<Tracklet> tracklets;
    // The camera is passed as a zero-based index: 1 here becomes camera 2 in the tracklets.
    getTrackletsPerFrame(h.byFrame, tracklets, 1, v, h.own, homography, false);
    ASSERT_EQ(tracklets.size(), 3u);
    // The last own frames are 11 for actor 4, 9 for actor 7 and 5 for actor 250, which gives this
    // order.
    EXPECT_EQ(tracklets[0].id, 4); // latest last frame first
    EXPECT_EQ(tracklets[1].id, 7);
    EXPECT_EQ(tracklets[2].id, 250);
    const Tracklet& t = tracklets[1];
    EXPECT_EQ(t.camera, 2);
    // Own frames 3 to 9 are turned into reference frames by the offset of 100.
    EXPECT_EQ(t.frames, (std::vector<int>{103, 104, 105, 106, 107, 108, 109}));
    // Index 2 is own frame 5, where the actor was placed at u = 300 + 5.
    EXPECT_NEAR(t.points[2].first, 305.0, 1e-4);
    EXPECT_NEAR(t.timeSpace.at(109).first, 309.0, 1e-4);
    // The helper sets no camera on its actors, so the extraction has to write it.
    EXPECT_EQ(t.timeTPO.at(103)->getCameraId(), 2u);
    EXPECT_NEAR(tracklets[0].points[0].first, -50.0, 1e-4);

    // One frame's list: only identifiers not yet seen make a tracklet, filled
    // from the whole history.
    std::set<unsigned int> seen{250};
    std::vector<Tracklet> listed;
    SpTPOList frame5 = h.byFrame.at(5);
    getTrackletList(h.byFrame, frame5, listed, seen, 1, v, h.own, homography);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, 7);
    EXPECT_EQ(listed[0].frames, t.frames);
    EXPECT_EQ(seen, (std::set<unsigned int>{7, 250}));
    getTrackletList(h.byFrame, frame5, listed, seen, 1, v, h.own, homography);
    EXPECT_EQ(listed.size(), 1u);
}

TEST(TrackletTest, FirstCameraPointsAreRangeTestedAfterTheHomography)
{
    struct Case {
        double u, v;
        bool filed;
    };
    // The limits are inclusive here: (0, 0) and (1280, 480) are filed, while half a pixel beyond
    // the right edge is not. The identity homography leaves the projected point as it is.
    const Case cases[] = {{1280, 480, true}, {0, 0, true}, {1280.5, 100, false}, {100, -0.1, false}};
    for (const Case& c : cases) {
        History h;
        h.add(1, actorAt(3, 1, c.u, c.v));
        cv::Mat homography = cv::Mat::eye(3, 3, CV_64F);
        QVector<double> v = calibration();
        Tracklet t;
        t.camera = 1;
        t.id = 3;
        t.getTPOList(h.byFrame, v, h.own, 3, 0, homography);
        EXPECT_EQ(t.frames.size(), c.filed ? 1u : 0u) << c.u << "," << c.v;
        EXPECT_EQ(t.timeSpace.size(), c.filed ? 1u : 0u);
        EXPECT_EQ(t.timeTPO.size(), 1u); // the actor is filed either way
        // Camera index 0 is filed as camera 1, under reference frame 1 + 100.
        EXPECT_EQ(t.timeTPO.at(101)->getCameraId(), 1u);
    }
}

TEST(TrackletTest, RangeCopyAndActors)
{
    Tracklet t;
    struct Range {
        Point p;
        bool in;
    };
    // These limits are exclusive, unlike those of the extraction: 0, 1280 and 480 are all outside.
    // Comparisons with NaN are false, so a NaN coordinate must end up outside as well.
    for (const Range& r : {Range{{0.01, 0.01}, true}, Range{{0.0, 100}, false},
                           Range{{1279.99, 479.99}, true}, Range{{1280, 100}, false},
                           Range{{100, 480}, false}, Range{{std::nan(""), 10}, false}}) {
        Point p = r.p;
        EXPECT_EQ(t.isInRange(p), r.in) << p.first << "," << p.second;
    }

    const auto empty = t.createEmptyTPO(2);
    EXPECT_EQ(empty->getType(), "EMPTY");
    EXPECT_EQ(empty->getIdent(), 0u);
    EXPECT_EQ(empty->getCameraId(), 2u);

    Tracklet source;
    source.camera = 1;
    source.id = 9;
    source.frames = {4, 5};
    source.points = {{1, 2}, {3, 4}};
    source.timeSpace = {{4, {0, 0}}, {5, {0, 0}}}; // differs from `points` on purpose
    source.setTPO(4, empty);
    // The two placeholders differ in their camera, 2 and then 1, so the copy shows which of them
    // was kept.
    source.setTPO(4, t.createEmptyTPO(1)); // replaces
    source.merge = true;
    Tracklet copy;
    t.copy(source, copy);
    EXPECT_EQ(copy.camera, 1);
    EXPECT_EQ(copy.id, 9);
    EXPECT_EQ(copy.frames, source.frames);
    EXPECT_EQ(copy.timeSpace.at(5), Point(3, 4)); // built from `points`
    EXPECT_EQ(copy.timeTPO.at(4)->getCameraId(), 1u);
    // The merge flag belongs to the source alone and is not carried over.
    EXPECT_FALSE(copy.merge);

    Tracklet untouched;
    untouched.camera = 2;
    untouched.id = 5;
    Tracklet nothing;
    // A source without frames leaves the target's camera and identifier as they were, instead of
    // resetting them.
    t.copy(nothing, untouched);
    EXPECT_EQ(untouched.camera, 2);
    EXPECT_EQ(untouched.id, 5);
}

TEST(TrackletTest, ZeroFillingAndContinuousCopy)
{
    Tracklet source;
    source.camera = 1;
    source.id = 2;
    // Kept as named pointers so that the checks below can compare identity and not just equal
    // content.
    const auto a10 = actorAt(2, 10, 1, 1);
    const auto a12 = actorAt(2, 12, 1, 1);
    // Frame 9 lies before the filled range, 12 has a (0, 0) position with a real actor, and 20 is
    // the excluded end.
    for (int f : {9, 10, 12, 20}) {
        source.frames.push_back(f);
        source.points.push_back(f == 12 ? Point(0, 0) : Point(f, f + 1));
        source.timeSpace[f] = source.points.back();
        source.setTPO(f, f == 10 ? a10 : f == 12 ? a12 : actorAt(2, f, 1, 1));
    }
    Tracklet filled;
    // Set before filling, because the placeholders take the camera of the target, not that of the
    // source, which is 1.
    filled.camera = 2;
    source.fillWithZeros(source, filled, 10, 20, false);
    ASSERT_EQ(filled.frames.size(), 10u);
    EXPECT_EQ(filled.frames.front(), 10);
    EXPECT_EQ(filled.frames.back(), 19);
    EXPECT_EQ(filled.points[0], Point(10, 11));
    EXPECT_EQ(filled.timeTPO.at(10), a10);
    EXPECT_EQ(filled.timeTPO.at(12), a12); // a (0, 0) source point keeps its actor
    for (int f : {11, 13, 19}) {
        EXPECT_EQ(filled.timeSpace.at(f), Point(0, 0));
        EXPECT_EQ(filled.timeTPO.at(f)->getType(), "EMPTY");
        EXPECT_EQ(filled.timeTPO.at(f)->getCameraId(), 2u);
    }
    EXPECT_EQ(filled.timeTPO.count(20), 0u);

    Tracklet none;
    source.fillWithZeros(source, none, 15, 15, true);
    EXPECT_TRUE(none.frames.empty());

    // Interpolation changes `points` only; the continuous copy carries both
    // as they are.
    filled.points[1] = Point(0, 0);
    filled.points[2] = Point(30, 40);
    source.linearInterpolation(filled);
    // Frame 11 lies between (10, 11) and (30, 40), so it becomes their mean.
    EXPECT_EQ(filled.points[1], Point(20, 25.5));
    Tracklet piece;
    source.getContinuousTracklet(0, 10, filled, piece, true);
    EXPECT_EQ(piece.points, filled.points);
    EXPECT_EQ(piece.timeSpace.at(11), Point(0, 0));
    EXPECT_EQ(piece.timeTPO, filled.timeTPO);

    Tracklet one;
    // The bounds are positions, not frame numbers, and the end is excluded: position 3 is frame
    // 13.
    source.getContinuousTracklet(3, 4, filled, one, false);
    EXPECT_EQ(one.frames, std::vector<int>{13});

    // Positions outside the source or an empty range copy nothing.
    Tracklet outside;
    // The tracklet has 10 entries, so 8 to 12 reaches past its end; nothing is copied, not even
    // the two entries that exist.
    source.getContinuousTracklet(8, 12, filled, outside, false);
    source.getContinuousTracklet(4, 4, filled, outside, false);
    EXPECT_TRUE(outside.frames.empty());

    // A gap in the frame numbers is copied by position, never beyond.
    Tracklet gapped;
    gapped.frames = {1, 2, 7, 8};
    gapped.points = {{1, 1}, {2, 2}, {7, 7}, {8, 8}};
    for (int f : gapped.frames) {
        gapped.timeSpace[f] = Point(f, f);
        gapped.setTPO(f, actorAt(1, f, 1, 1));
    }
    Tracklet cut;
    source.getContinuousTracklet(1, 3, gapped, cut, false);
    EXPECT_EQ(cut.frames, (std::vector<int>{2, 7}));
    EXPECT_EQ(cut.timeSpace.at(7), Point(7, 7));
}

TEST(TrackletTest, LinearInterpolation)
{
    struct Case {
        std::vector<Point> in;
        std::vector<Point> out;
    };
    // A (0, 0) point becomes the mean of its two neighbours only when neither neighbour has a zero
    // coordinate. The first case gives ((1 + 3) / 2, (1 + 5) / 2) = (2, 3). Runs of two gaps, gaps
    // at either end and points with a single zero coordinate stay as they are.
    const Case cases[] = {
        {{{1, 1}, {0, 0}, {3, 5}}, {{1, 1}, {2, 3}, {3, 5}}},
        {{{1, 1}, {0, 0}, {0, 0}, {4, 4}}, {{1, 1}, {0, 0}, {0, 0}, {4, 4}}},
        {{{1, 1}, {0, 0}, {3, 0}}, {{1, 1}, {0, 0}, {3, 0}}},
        {{{0, 5}, {0, 0}, {3, 3}}, {{0, 5}, {0, 0}, {3, 3}}},
        {{{1, 1}, {0, 2}, {3, 3}}, {{1, 1}, {0, 2}, {3, 3}}},
        {{{0, 0}, {2, 2}}, {{0, 0}, {2, 2}}},
        {{{0, 0}, {2, 2}, {0, 0}, {4, 6}, {0, 0}}, {{0, 0}, {2, 2}, {3, 4}, {4, 6}, {0, 0}}},
    };
    for (const Case& c : cases) {
        Tracklet t;
        t.points = c.in;
        for (size_t i = 0; i < c.in.size(); ++i)
            t.frames.push_back(int(i));
        t.linearInterpolation(t);
        EXPECT_EQ(t.points, c.out) << c.in.size() << " points";
    }
}

TEST(TrackletTest, Smoothing)
{
    const std::vector<Point> data{{0, 0}, {10, 0}, {0, 10}, {10, 10}, {5, 5}};
    Tracklet path;
    path.points = data;
    path.frames = {0, 1, 2, 3, 4};

    // The system's settings leave a copy unchanged.
    Tracklet copy;
    copy.points = data;
    path.smoothingPath(path, 0.0f, 0.0f, 1.0f, copy);
    EXPECT_EQ(copy.points, data);

    // Full weight on the data brings every inner point back to it at once.
    Tracklet moved;
    // The first and last points already equal the data, so only the inner ones have to move.
    moved.points = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {5, 5}};
    path.smoothingPath(path, 1.0f, 0.0f, 0.5f, moved);
    EXPECT_EQ(moved.points, data);

    // One sweep by hand on four points: the forward term stops at i = 1,
    // the backward term starts at i = 2.
    Tracklet four;
    four.points = {{0, 0}, {4, 0}, {0, 0}, {8, 0}};
    Tracklet q = four;
    // The huge tolerance ends the smoothing after one sweep, so the result can be worked out by
    // hand.
    path.smoothingPath(four, 0.0f, 0.5f, 1e9f, q);
    // i = 1: 4 + ((0+0) - 8)*0.5 = 0; forward: 0 + ((2*0 - 8) - 0)*0.25 = -2
    // i = 2: 0 + ((-2+8) - 0)*0.5 = 3; backward: 3 + ((2*-2 - 0) - 3)*0.25 = 1.25
    EXPECT_DOUBLE_EQ(q.points[1].first, -2.0);
    EXPECT_DOUBLE_EQ(q.points[2].first, 1.25);
    EXPECT_EQ(q.points[0], four.points[0]);
    EXPECT_EQ(q.points[3], four.points[3]);

    // Settings that never converge still end.
    Tracklet endless = path;
    // No amount of change is below a tolerance of -1, so the call can return only if something
    // else bounds the number of sweeps.
    path.smoothingPath(path, 0.5f, 0.5f, -1.0f, endless);
    EXPECT_EQ(endless.points.size(), data.size());
}

} // namespace
