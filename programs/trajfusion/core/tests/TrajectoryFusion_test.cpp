/*
 * Tests the record that joins the tracks of two cameras into one trajectory. Segments and frame
 * stamps are filed first; the metrics are then computed from the segments, while the merge turns
 * them into a list of fused actors, smooths it and plots it. A segment cost of 99999.9 goes with a
 * stretch seen by one camera, and a stretch seen by both is filed as two neighbouring segments.
 * The merge tests share a fixture with stamps for both cameras, an assignment and an identity
 * homography. Later tests call the steps of the merge directly, on boxes, stamps, identifiers and
 * smoothing.
 */
#include "HungarianAlgorithm.h"
#include "Tracklet.h"
#include "TrajectoryFusion.h"
#include "vyrDataActor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>

namespace {

using Point = Tracklet::Point;

// The offset moves only the time, not the frame number, so a test can tell which of two stamps for
// the same frame was used.
CSynchronizer stamp(int frame, int offsetMs = 0)
{
    CSynchronizer s;
    s.setDateTime(QDateTime(QDate(2026, 1, 1), QTime(10, 0)).addMSecs(frame * 100 + offsetMs));
    s.setFrameNumber(static_cast<unsigned int>(frame));
    return s;
}

// Both ends are included, so 7 to 9 gives three frames. Only frames and points are filled, which
// is enough for filing segments and computing metrics but not for a merge, which also needs the
// actors.
Tracklet segmentOver(int from, int to)
{
    Tracklet t;
    for (int f = from; f <= to; ++f) {
        t.frames.push_back(f);
        t.points.emplace_back(f, f);
    }
    return t;
}

TEST(TrajectoryFusionTest, SegmentsAndCorrespondences)
{
    TrajectoryFusion fusion;
    Tracklet t = segmentOver(7, 9);
    t.camera = 1;
    t.hasBeenProcessed = true;
    std::vector<int> none;
    // The camera argument goes into the stored segment, while the caller's tracklet keeps camera
    // 1. The processed flag is cleared in both, so a tracklet used before can be merged again.
    fusion.setTrackletSegmentInformation(fusion, t, 99999.9, none, 2, false);
    Tracklet single = segmentOver(7, 7);
    std::vector<int> shape{7};
    fusion.setTrackletSegmentInformation(fusion, single, 100, shape, 1, true);
    // A duration is the last frame minus the first, 9 - 7 = 2, but at least 1, so a segment of one
    // frame does not count as nothing.
    EXPECT_EQ(fusion.durations, (std::vector<int>{2, 1}));
    EXPECT_EQ(fusion.segments[0].camera, 2);
    EXPECT_EQ(t.camera, 1);
    EXPECT_FALSE(t.merge);
    EXPECT_FALSE(t.hasBeenProcessed);
    EXPECT_FALSE(fusion.segments[0].hasBeenProcessed);
    EXPECT_TRUE(fusion.segments[1].merge);
    EXPECT_EQ(fusion.costs, (std::vector<double>{99999.9, 100}));
    EXPECT_EQ(fusion.shapeFrames[1], shape);

    multiSync first[2], second[2];
    first[0][5] = stamp(5);
    // Same frame as the first stamp but 40 ms later. If the second call replaced the entry, the
    // comparison with stamp(5) would fail, while the new frame 6 still has to be added.
    second[0][5] = stamp(5, 40);
    second[1][6] = stamp(6);
    fusion.setFrameCorrespondances(first, first);
    fusion.setFrameCorrespondances(second, second);
    EXPECT_EQ(fusion.syncByReferenceFrame[0].at(5), stamp(5)); // never replaced
    EXPECT_EQ(fusion.syncByOwnFrame[1].size(), 1u);

    // A copied record has its own segments.
    TrajectoryFusion copy = fusion;
    copy.segments[0].points[0] = Point(-1, -1);
    EXPECT_EQ(fusion.segments[0].points[0], Point(7, 7));
}

TEST(TrajectoryFusionTest, Metrics)
{
    struct Segment {
        int from, to;
        double cost;
        int shapeFrames;
    };
    struct Case {
        const char* name;
        std::vector<Segment> segments;
        int totalTime;
        std::vector<double> percentages;
        double time, space, shape; // NaN: no two-camera segment
    };
    const double nan = std::nan("");
    // Total time counts frames with both ends included, but durations are last minus first. In the
    // first case 100 to 199 is 100 frames and each segment lasts 49, so each share is 49 percent.
    // The pair counts once in the time score, and its 10 shape frames over 49 give the shape
    // score. With two pairs the space score is the mean of 20 and 40, and the shape score the mean
    // of 10 frames... per-pair ratios 50 and 200 / 19.
    const Case cases[] = {
        {"pair then single",
         {{100, 149, 60, 10}, {100, 149, 60, 10}, {150, 199, 99999.9, 0}},
         100, {49, 49, 49}, 49, 60, 10 * 100.0 / 49},
        {"singles only", {{0, 9, 99999.9, 0}, {10, 19, 99999.9, 0}}, 20, {45, 45}, 0, nan, nan},
        {"short pair", {{5, 5, 100, 1}, {5, 5, 100, 1}}, 1, {100, 100}, 100, 100, 100},
        {"two pairs", {{0, 10, 20, 5}, {0, 10, 20, 5}, {11, 30, 40, 2}, {11, 30, 40, 2}},
         31, {1000.0 / 31, 1000.0 / 31, 1900.0 / 31, 1900.0 / 31}, 2900.0 / 31, 30,
         (500.0 / 10 + 200.0 / 19) / 2},
        {"no segment", {}, 0, {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TrajectoryFusion fusion;
        for (const Segment& s : c.segments) {
            Tracklet t = segmentOver(s.from, s.to);
            // The same frame is repeated, as the expected shape scores depend only on how many
            // frames there are.
            std::vector<int> frames(s.shapeFrames, s.from);
            // A cost below 99999.9 also sets the merge flag, which marks the segment as part of a
            // pair.
            fusion.setTrackletSegmentInformation(fusion, t, s.cost, frames, 1, s.cost < 99999.9);
        }
        fusion.computeMetrics();
        EXPECT_EQ(fusion.totalTime, c.totalTime) << c.name;
        ASSERT_EQ(fusion.percentages.size(), c.percentages.size()) << c.name;
        for (size_t i = 0; i < c.percentages.size(); ++i)
            EXPECT_DOUBLE_EQ(fusion.percentages[i], c.percentages[i]) << c.name;
        EXPECT_DOUBLE_EQ(fusion.timeScore, c.time) << c.name;
        for (auto figure : {std::make_pair(fusion.spaceScore, c.space),
                            std::make_pair(fusion.shapeScore, c.shape)}) {
            // NaN is not equal to itself, so an equality check could not confirm it. It is
            // expected when there are segments but no pair to average over; without any segment
            // the scores are 0.
            if (std::isnan(figure.second))
                EXPECT_TRUE(std::isnan(figure.first)) << c.name;
            else
                EXPECT_DOUBLE_EQ(figure.first, figure.second) << c.name;
        }
    }
}

// A record over reference frames 10..19 where each camera's own frame f is
// reference frame f (the usual case), with a real or placeholder actor per
// frame.
class MergeTest : public ::testing::Test
{
protected:
    // Also called by hand from the plotting test, so it has to bring the maps, the identifiers and
    // the folders back to a known state on every call.
    void SetUp() override
    {
        for (int c = 0; c < 2; ++c)
            for (int f = 0; f < 40; ++f) {
                // The reference stamps of camera 2 run 7 ms late while the own-frame stamps have
                // no offset. A time ending in 7 ms therefore shows that the reference camera's
                // stamp was taken.
                fusion.syncByReferenceFrame[c][f] = stamp(f, c * 7);
                fusion.syncByOwnFrame[c][f] = stamp(f);
            }
        fusion.fusionId = 1;
        fusion.idA = 4;
        fusion.idB = 9;
        fusion.camA = 1;
        fusion.camB = 2;
        // Matches idA and idB above; without this pair the fused actors would carry no reference
        // identifiers.
        assignment.assignment = {{4, 9}};
        homography = cv::Mat::eye(3, 3, CV_64F);
        const QString folder = QString::fromStdString(::testing::TempDir()) + "/merge/";
        QDir(folder).removeRecursively();
        for (const char* sub : {"initVideo1", "initVideo2"})
            QDir().mkpath(folder + sub);
        root = folder.toStdString();
    }

    // Gives the actor the identifier its camera has in the record, 4 or 9, and the same 7 ms
    // offset for camera 2 as the reference stamps.
    QSharedPointer<vyrDataActor> actor(int camera, int frame, double reliability,
                                       cv::Point3f position = cv::Point3f(1, 1, 1000),
                                       cv::Rect box = cv::Rect(10, 20, 30, 40))
    {
        QSharedPointer<vyrDataActor> a(new vyrDataActor());
        a->setIdent(camera == 1 ? 4 : 9);
        a->setType("PERSON");
        a->setCameraId(static_cast<unsigned int>(camera));
        a->setSync(stamp(frame, (camera - 1) * 7));
        a->setReliability(reliability);
        a->setCurrentPosition(position);
        a->setBoundingBox2D(box);
        return a;
    }

    // Hands the record its own stamps, so nothing new is filed by the call, and returns the last
    // fused actor.
    QSharedPointer<vyrDataActor> merge()
    {
        return fusion.merge(assignment, calibrations, homography, fusion.syncByReferenceFrame,
                            fusion.syncByOwnFrame, root, false);
    }

    std::string root;
    TrajectoryFusion fusion;
    HungarianAlgorithm assignment;
    QVector<double> calibrations[2];
    cv::Mat homography;
};

TEST_F(MergeTest, SingleCameraSegmentWithPlaceholder)
{
    Tracklet s;
    s.camera = 1;
    for (int f = 10; f <= 14; ++f) {
        s.frames.push_back(f);
        s.points.emplace_back(f * 10, 100);
        s.timeSpace[f] = s.points.back();
        // Frame 12 has a position but only a placeholder actor, as happens after a gap has been
        // filled.
        s.setTPO(f, f == 12 ? s.createEmptyTPO(1) : actor(1, f, 0.8));
    }
    std::vector<int> none;
    fusion.setTrackletSegmentInformation(fusion, s, 99999.9, none, 1, false);

    const QSharedPointer<vyrDataActor> last = merge();
    ASSERT_EQ(fusion.mergedActors.size(), 5u);
    EXPECT_EQ(last, fusion.mergedActors.back());
    const vyrDataActor& empty = *fusion.mergedActors[2];
    EXPECT_EQ(empty.getType(), "EMPTY");
    EXPECT_EQ(empty.getReliability(), 0.0);
    EXPECT_EQ(empty.getSync(), stamp(12, 7)); // the reference camera's time
    // The position comes from the track, (12 * 10, 100), although the actor is a placeholder. With
    // only five fused actors the smoothing, which begins at index 5, changes none of them.
    EXPECT_EQ(empty.getCurrentPosition(), cv::Point3f(120, 100, 0));
    // Placeholder or not, each fused actor takes the record's identifier and the reference camera
    // 2, even though the segment came from camera 1.
    for (const auto& fused : fusion.mergedActors) {
        EXPECT_EQ(fused->getIdent(), 1u);
        EXPECT_EQ(fused->getCameraId(), 2u);
        EXPECT_EQ(fused->getVtRefIds(), (std::vector<unsigned int>{4, 9}));
    }
    EXPECT_EQ(fusion.mergedActors[0]->getReliability(), 0.8);
    // Each fused actor carries the trail of its predecessors.
    EXPECT_EQ(last->getLinkedPhysicalObjectList().size(), 5u);
    EXPECT_EQ(fusion.mergedActors[0]->getLinkedPhysicalObjectList().size(), 1u);

    // Merging again processes nothing new and returns the same last actor.
    EXPECT_EQ(merge(), last);
    EXPECT_EQ(fusion.mergedActors.size(), 5u);
}

TEST_F(MergeTest, TwoCameraPairWeightsByReliability)
{
    struct Frame {
        const char* name;
        double rA, rB;
        bool emptyA, emptyB;
        cv::Point3f positionA;
        bool made;
        cv::Point2f fused;
        double reliability;
        const char* type; // a frame one camera placed is no placeholder
    };
    // Camera A sees (100, 200) and B sees (140, 240). In the first row x is (0.6 * 100 + 0.2 *
    // 140) / 0.8 = 110 and the reliability is the plain mean, 0.4. A placeholder weighs nothing
    // but still halves the reliability, 0.5 to 0.25. When both weights are 0 there is no weighted
    // mean: A's point is taken whole if its actor has a position, and (-1, -1, 1) counts as having
    // none, which gives (0, 0).
    const Frame frames[] = {
        {"weighted mean", 0.6, 0.2, false, false, {1, 1, 1000}, true, {110, 210}, 0.4, "PERSON"},
        {"placeholder in B", 0.5, 0, false, true, {1, 1, 1000}, true, {100, 200}, 0.25, "PERSON"},
        {"placeholder in A", 0, 0.5, true, false, {0, 0, 0}, true, {140, 240}, 0.25, "PERSON"},
        {"both placeholders", 0, 0, true, true, {0, 0, 0}, false, {}, 0, ""},
        {"zero reliability, present", 0, 0, false, true, {0.5f, -2, 3}, true, {100, 200}, 0, "PERSON"},
        {"zero reliability, no position", 0, 0, false, true, {-1, -1, 1}, true, {0, 0}, 0, "PERSON"},
    };
    Tracklet a, b;
    a.camera = 1;
    b.camera = 2;
    int f = 20;
    for (const Frame& fr : frames) {
        for (Tracklet* t : {&a, &b}) {
            t->frames.push_back(f);
            // The two cameras give different points for the same frame, so the fused point reveals
            // the weights used.
            const Point p = t == &a ? Point(100, 200) : Point(140, 240);
            t->points.push_back(p);
            t->timeSpace[f] = p;
        }
        a.setTPO(f, fr.emptyA ? a.createEmptyTPO(1) : actor(1, f, fr.rA, fr.positionA));
        b.setTPO(f, fr.emptyB ? b.createEmptyTPO(2) : actor(2, f, fr.rB));
        ++f;
    }
    std::vector<int> shape{20};
    // The two halves of the pair are filed one after the other, over the same frames and with the
    // same cost.
    fusion.setTrackletSegmentInformation(fusion, a, 60, shape, 1, true);
    fusion.setTrackletSegmentInformation(fusion, b, 60, shape, 2, true);
    merge();

    size_t k = 0;
    for (const Frame& fr : frames) {
        // A frame where both cameras hold placeholders yields no fused actor, so k moves on only
        // for frames that were made. The check after the loop rules out extra actors.
        if (!fr.made)
            continue;
        ASSERT_LT(k, fusion.mergedActors.size()) << fr.name;
        const vyrDataActor& fused = *fusion.mergedActors[k++];
        EXPECT_FLOAT_EQ(fused.getCurrentPosition().x, fr.fused.x) << fr.name;
        EXPECT_FLOAT_EQ(fused.getCurrentPosition().y, fr.fused.y) << fr.name;
        EXPECT_DOUBLE_EQ(fused.getReliability(), fr.reliability) << fr.name;
        EXPECT_EQ(fused.getType(), fr.type) << fr.name;
    }
    EXPECT_EQ(k, fusion.mergedActors.size());
    EXPECT_TRUE(fusion.segments[0].hasBeenProcessed);
    EXPECT_TRUE(fusion.segments[1].hasBeenProcessed);
}

// The merge plots the smoothed fused trajectory beside the camera
// trajectories it was made from; a lone trajectory has one camera only.
TEST_F(MergeTest, PlotsTheFusedTrajectory)
{
    struct Case {
        const char* name;
        int camA;
        bool firstCameraPlotted;
    };
    // The segment is the same in both cases. Only camA differs, and -1 means that the record has
    // no trajectory from camera 1.
    for (const Case& c : {Case{"pair", 1, true}, Case{"lone trajectory of camera 2", -1, false}}) {
        SCOPED_TRACE(c.name);
        // A fresh record is needed for each case; otherwise the segments and fused actors of the
        // first would still be there. The fixture values must be set again afterwards, as they
        // live in the record.
        fusion = TrajectoryFusion();
        SetUp();
        fusion.camA = c.camA;
        Tracklet s;
        s.camera = 2;
        // Twelve frames are enough for smoothing to change something: the actors at index 5, 6 and
        // 7 get a new position.
        for (int f = 10; f <= 21; ++f) {
            s.frames.push_back(f);
            // The height alternates between 100 for even frames and 110 for odd ones, so a
            // smoothed value differs from both.
            s.points.emplace_back(f * 10, 100 + (f % 2) * 10);
            s.timeSpace[f] = s.points.back();
            s.setTPO(f, actor(2, f, 0.8));
        }
        std::vector<int> none;
        fusion.setTrackletSegmentInformation(fusion, s, 99999.9, none, 2, false);
        merge();
        EXPECT_TRUE(fusion.plotWritten);

        // One line per fused actor: reference frame, x and y after smoothing.
        QFile data(QString::fromStdString(root + "mergedTrajectory1.dat"));
        ASSERT_TRUE(data.open(QIODevice::ReadOnly));
        const QStringList lines = QString(data.readAll()).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 12);
        const QStringList smoothed = lines[5].split(' ', Qt::SkipEmptyParts);
        ASSERT_EQ(smoothed.size(), 3);
        EXPECT_EQ(smoothed[0].toInt(), 15);
        EXPECT_FLOAT_EQ(smoothed[1].toFloat(), fusion.mergedActors[5]->getCurrentPosition().x);
        EXPECT_FLOAT_EQ(smoothed[2].toFloat(), 106.0f); // mean of 110, 100, 110, 100, 110

        QFile script(QString::fromStdString(root + "trajectories.gp"));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        const QString text = script.readAll();
        // The idA of the record is still 4 in the lone case, so the file must be left out because
        // of camA and not for want of an identifier.
        EXPECT_EQ(text.contains("initVideo1/trajectory4.dat"), c.firstCameraPlotted);
        EXPECT_TRUE(text.contains("initVideo2/trajectory9.dat"));
        EXPECT_TRUE(text.contains("mergedTrajectory1.dat"));
    }

    // A root that cannot be written into a script is refused.
    fusion.mergedActors.clear();
    // The flag is still true from the last merge, so the check after this call shows that a
    // refused plot resets it.
    EXPECT_FALSE(fusion.plotResults(root + "it's/", fusion.syncByOwnFrame, fusion.syncByReferenceFrame));
    EXPECT_FALSE(fusion.plotWritten);
}

TEST_F(MergeTest, BoxesStampsAndAssociation)
{
    const cv::Rect box(10, 20, 30, 40);
    EXPECT_EQ(fusion.updateBoundingBox2D(2, box, homography), box);
    // Doubles the scale and shifts by (5, -5). The corner (10, 20) moves to (25, 35) and the size
    // 30 by 40 becomes 60 by 80.
    cv::Mat shift = (cv::Mat_<double>(3, 3) << 2, 0, 5, 0, 2, -5, 0, 0, 1);
    EXPECT_EQ(fusion.updateBoundingBox2D(1, box, shift),
              cv::Rect(25, 35, 60, 80));

    auto a = actor(1, 5, 0.75, {1, 1, 1}, cv::Rect(0, 0, 100, 100));
    auto b = actor(2, 5, 0.25, {1, 1, 1}, cv::Rect(100, 100, 20, 20));
    // Corner and size are weighted by reliability: x is 0.75 * 0 + 0.25 * 100 = 25 and the width
    // is 0.75 * 100 + 0.25 * 20 = 80.
    EXPECT_EQ(fusion.updateMergedBoundingBox2D(a, b, homography), cv::Rect(25, 25, 80, 80));
    auto placeholder = Tracklet().createEmptyTPO(2);
    // Now neither side has any weight, and the box of the real actor has to be used whole instead
    // of dividing by zero.
    a->setReliability(0);
    EXPECT_EQ(fusion.updateMergedBoundingBox2D(a, placeholder, homography), cv::Rect(0, 0, 100, 100));

    // The actor's own stamp has no offset, so the 7 ms show that the time was looked up for the
    // reference camera.
    EXPECT_EQ(fusion.updateSync(a), stamp(5, 7));
    fusion.fillEmptyTPO(6, placeholder);
    EXPECT_EQ(placeholder->getSync(), stamp(6, 7));
    EXPECT_EQ(placeholder->getReliability(), 0.0);

    // Every fused actor names the pair of trajectories its record was made
    // from, wherever that pair stands in the assignment and whatever the
    // record's rank among the records made.
    struct Association {
        const char* name;
        int fusionId, idA, idB;
        std::vector<std::pair<int, int>> pairs;
        std::vector<unsigned int> ids;
    };
    // Only an exact match of both identifiers counts. 4 and 7 are each assigned, but to other
    // partners, so that record gets no identifiers, and neither does a lone trajectory with -1 on
    // one side. Identifier 0 is an ordinary value and must not be read as missing.
    for (const Association& c : {
             Association{"own pair first", 1, 4, 9, {{4, 9}, {5, 7}}, {4, 9}},
             Association{"own pair second, first record", 1, 5, 7, {{4, 9}, {5, 7}}, {5, 7}},
             Association{"own pair first, third record", 3, 4, 9, {{4, 9}, {5, 7}, {6, 8}}, {4, 9}},
             Association{"record beyond the assignment", 4, 6, 8, {{4, 9}, {5, 7}, {6, 8}}, {6, 8}},
             Association{"identifier 0", 2, 0, 0, {{3, 1}, {0, 0}}, {0, 0}},
             Association{"lone trajectory of camera 1", 1, 4, -1, {{4, 9}}, {}},
             Association{"lone trajectory of camera 2", 2, -1, 9, {{4, 9}}, {}},
             Association{"pair not assigned", 1, 4, 7, {{4, 9}, {5, 7}}, {}},
         }) {
        HungarianAlgorithm h;
        h.assignment = c.pairs;
        fusion.idA = c.idA;
        fusion.idB = c.idB;
        int id = c.fusionId;
        EXPECT_EQ(fusion.setCamerasAssociation(id, h), c.ids) << c.name;
    }
}

// Actors 5 .. n - 5 take the mean of the window starting at them, over the
// window's placed actors; a placeholder ("EMPTY", no position) is neither
// counted nor smoothed.
TEST_F(MergeTest, MovingAverage)
{
    struct Case {
        int actors;
        std::vector<int> placeholders;
        std::vector<int> changed;
    };
    // The last smoothed index is the number of actors minus 5, where the window just fits: 10
    // actors change only index 5, and 12 change 5 to 7. Six actors leave no room for a window that
    // starts at 5.
    for (const Case& c : {Case{6, {}, {}}, Case{10, {}, {5}}, Case{12, {}, {5, 6, 7}}, Case{3, {}, {}},
                          Case{12, {7}, {5, 6}}, Case{12, {5, 9}, {6, 7}}}) {
        fusion.mergedActors.clear();
        const auto placeholder = [&](int i) {
            return std::find(c.placeholders.begin(), c.placeholders.end(), i) != c.placeholders.end();
        };
        for (int i = 0; i < c.actors; ++i) {
            QSharedPointer<vyrDataActor> a =
                placeholder(i) ? Tracklet().createEmptyTPO(2) : QSharedPointer<vyrDataActor>(new vyrDataActor());
            // Squares make the window mean easy to tell from the old value: actor 5 goes from 25
            // to (25 + 36 + 49 + 64 + 81) / 5 = 51.
            a->setCurrentPosition(placeholder(i) ? cv::Point3f(0, 0, 0) : cv::Point3f(float(i * i), float(2 * i), 0));
            fusion.mergedActors.push_back(a);
        }
        fusion.movingAverageFilter(5);
        for (int i = 0; i < c.actors; ++i) {
            float x = placeholder(i) ? 0.0f : float(i * i);
            if (std::find(c.changed.begin(), c.changed.end(), i) != c.changed.end()) {
                x = 0;
                int placed = 0;
                // The expected mean uses the unsmoothed positions. With a placeholder at 7, actor
                // 5 becomes (25 + 36 + 64 + 81) / 4 = 51.5, divided by the four placed actors and
                // not by the window length.
                for (int k = i; k < i + 5; ++k)
                    if (!placeholder(k)) {
                        x += float(k * k);
                        ++placed;
                    }
                x /= float(placed);
            }
            EXPECT_FLOAT_EQ(fusion.mergedActors[i]->getCurrentPosition().x, x)
                << c.actors << " actors, actor " << i;
        }
    }
}

} // namespace
