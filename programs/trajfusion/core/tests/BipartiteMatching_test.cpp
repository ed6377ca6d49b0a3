#include "BipartiteMatching.h"
#include "HungarianAlgorithm.h"
#include "vyrDataActor.h"

#include "ConsoleOutput.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

using Point = Tracklet::Point;

std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A trajectory over consecutive frames; a point (0, 0) is a missing one.
Tracklet track(int camera, int id, int first, const std::vector<Point>& points)
{
    Tracklet t;
    t.camera = camera;
    t.id = id;
    for (size_t k = 0; k < points.size(); ++k) {
        const int frame = first + static_cast<int>(k);
        if (points[k].first == 0.0 && points[k].second == 0.0)
            continue;
        t.frames.push_back(frame);
        t.points.push_back(points[k]);
        t.timeSpace[frame] = points[k];
    }
    return t;
}

std::vector<Point> line(int count, double x0, double y0, double dx, double dy)
{
    std::vector<Point> points;
    for (int k = 0; k < count; ++k)
        points.emplace_back(x0 + dx * k, y0 + dy * k);
    return points;
}

// A root folder laid out as the program expects, with the frame stamps of
// both cameras filed for frames 0 .. 99.
class BipartiteMatchingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString folder = QString::fromStdString(::testing::TempDir()) + "/fusion/";
        QDir(folder).removeRecursively();
        for (const char* sub : {"results", "initVideo1", "initVideo2"})
            QDir().mkpath(folder + sub);
        root = folder.toStdString();
        for (int f = 0; f < 100; ++f) {
            CSynchronizer s;
            s.setFrameNumber(static_cast<unsigned int>(f));
            for (int c = 0; c < 2; ++c) {
                reference[c][f] = s;
                own[c][f] = s;
            }
        }
    }

    int build(BipartiteMatching& matching, std::vector<Tracklet> a, std::vector<Tracklet> b)
    {
        setA = std::move(a);
        setB = std::move(b);
        return matching.buildGraph(setA, setB, reference, own);
    }

    std::string root;
    multiSync reference[2];
    multiSync own[2];
    std::vector<Tracklet> setA;
    std::vector<Tracklet> setB;
};

TEST_F(BipartiteMatchingTest, EdgesScoresAndCosts)
{
    struct Case
    {
        const char* name;
        std::vector<Point> a;
        int firstB;
        std::vector<Point> b;
        size_t segments;
        double timeScore;  // merged duration (last - first frame) over the span, both ends included
        double spaceScore; // 0 when not checked (a warped score)
    };
    const Point none(0, 0);
    const std::vector<Case> cases = {
        // Frames 1-8 merged, the trajectories' last frame included.
        {"identical", line(8, 100, 200, 10, 0), 1, line(8, 100, 200, 10, 0), 2, 700.0 / 8, 100.0},
        {"disjoint", line(4, 100, 200, 10, 0), 20, line(4, 100, 200, 10, 0), 2, 0.0, 0.0},
        // Too short to be warped: scored by its one pixel of distance.
        {"two frames in common",
         {{100, 200}, {110, 200}, none, none, none, none, {150, 200}, {160, 200}},
         1,
         {{101, 200}, {111, 200}, {120, 200}, {130, 200}, {140, 200}, none, none, none},
         4,
         100.0 / 8,
         100.0 - 1.0 / 8},
        // 80 pixels apart point by point would score 90; the warping finds
        // a closer alignment.
        {"offset by 80", line(9, 100, 200, 10, 0), 1, line(9, 180, 200, 10, 0), 2, 800.0 / 9, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BipartiteMatching matching(root);
        const int largest = build(matching, {track(1, 1, 1, c.a)}, {track(2, 2, c.firstB, c.b)});
        ASSERT_EQ(matching.fusions.size(), 1u);
        const TrajectoryFusion& fusion = matching.fusions.begin()->second;
        EXPECT_EQ(fusion.fusionId, 1);
        EXPECT_EQ(fusion.camA, 1);
        EXPECT_EQ(fusion.camB, 2);
        EXPECT_EQ(fusion.segments.size(), c.segments);
        EXPECT_NEAR(fusion.timeScore, c.timeScore, 1e-9);
        if (c.spaceScore > 0) {
            EXPECT_NEAR(fusion.spaceScore, c.spaceScore, 1e-9);
        } else if (c.timeScore > 0) {
            EXPECT_GT(fusion.spaceScore, 90.0);
        }
        // A pair counts for its space score over the share of time both
        // cameras see it; pairs that never meet get no cost.
        EXPECT_NEAR(matching.cost(1, 2), c.timeScore > 0 ? fusion.spaceScore * c.timeScore / 100 : 0.0, 1e-9);
        EXPECT_EQ(matching.costMatrix.size(), c.timeScore > 0 ? 1u : 0u);
        EXPECT_EQ(largest, c.timeScore > 0 ? 2 : 0);
    }
}

// Camera 0 sees person 1 (trajectory 1) for 95 frames and person 2
// (trajectory 2) afterwards; the reference camera's trajectory 1 follows
// person 1 for 130 frames and overlaps trajectory 2 for two frames only,
// 300 pixels away (or 5 pixels, where person 2 passes person 1's end
// point). The short overlap must never take person 1's trajectory away
// from its long, consistent partner.
TEST_F(BipartiteMatchingTest, AShortOverlapNeverOutranksALongConsistentOne)
{
    struct Case
    {
        const char* name;
        double longOffset;  // person 1 in camera 0 against the reference
        double shortOffset; // person 2 in camera 0 against person 1 in the reference
    };
    for (const Case& c : {Case{"far apart", 3, 300}, Case{"closer than the long pair", 20, 5}}) {
        SCOPED_TRACE(c.name);
        for (int f = 0; f < 200; ++f)
            for (int k = 0; k < 2; ++k) {
                CSynchronizer s;
                s.setFrameNumber(static_cast<unsigned int>(f));
                reference[k][f] = own[k][f] = s;
            }
        std::vector<Point> person2 = line(13, 100 + c.shortOffset, 100 + 0.5 * 128, 2, 0);
        BipartiteMatching matching(root);
        build(matching,
              {track(1, 1, 20, line(95, 100 + c.longOffset, 100 + 0.5 * 20, 0, 0.5)), track(1, 2, 128, person2)},
              {track(2, 1, 0, line(130, 100, 100, 0, 0.5))});
        HungarianAlgorithm h;
        matching.assign(h);
        EXPECT_EQ(h.assignment, (std::vector<std::pair<int, int>>{{1, 1}}));
        EXPECT_GT(matching.cost(1, 1), matching.cost(2, 1));
    }
}

// Identifiers index the cost table whatever their values: three people
// seen under identifiers from 0 to 1,000.
TEST_F(BipartiteMatchingTest, IdentifiersOfAnySizeAreMatched)
{
    BipartiteMatching matching(root);
    const int largest = build(matching,
                              {track(1, 1000, 1, line(20, 100, 100, 5, 0)), track(1, 0, 1, line(20, 100, 300, 5, 0)),
                               track(1, 25, 1, line(20, 500, 200, 0, 5))},
                              {track(2, 3, 1, line(20, 502, 201, 0, 5)), track(2, 999, 1, line(20, 101, 302, 5, 0)),
                               track(2, 500, 1, line(20, 99, 101, 5, 0))});
    EXPECT_EQ(largest, 1000);
    HungarianAlgorithm h;
    matching.assign(h);
    EXPECT_EQ(h.assignment, (std::vector<std::pair<int, int>>{{0, 999}, {25, 3}, {1000, 500}}));

    // The report's matrix reaches the largest identifier.
    const std::string report = root + "large-report.txt";
    ASSERT_TRUE(matching.writeAssociationResults(report, h, static_cast<int>(h.assignment.size())));
    const std::string text = readAll(report);
    const size_t matrix = text.find("COST MATRIX \n");
    ASSERT_NE(matrix, std::string::npos);
    std::istringstream rows(text.substr(matrix));
    std::string row;
    std::getline(rows, row);
    std::getline(rows, row);
    EXPECT_EQ(std::count(row.begin(), row.end(), ' '), 1001);
    EXPECT_NE(text.find("(1000 -> 500) cost " + std::to_string(int(matching.cost(1000, 500)))), std::string::npos);
}

TEST_F(BipartiteMatchingTest, ShortMergedRunsAreNotWarped)
{
    BipartiteMatching matching(root);
    const Point none(0, 0);
    // Frames 1-2 in common (two points), then 5-7 (three points), the
    // trajectories' last frame 7 among them.
    build(matching, {track(1, 1, 1, {{100, 200}, {110, 200}, none, none, {140, 200}, {150, 200}, {160, 200}})},
          {track(2, 1, 1, {{100, 200}, {110, 200}, none, none, {145, 200}, {155, 200}, {165, 200}})});
    const TrajectoryFusion& fusion = matching.fusions.at({1, 1});
    ASSERT_EQ(fusion.segments.size(), 4u);
    EXPECT_EQ(fusion.costs[0], 100.0);
    EXPECT_EQ(fusion.shapeFrames[0], std::vector<int>{0});
    EXPECT_LT(fusion.costs[2], 100.0);
    EXPECT_EQ(fusion.segments[2].frames, (std::vector<int>{5, 6, 7}));
    // Warped segment 0 of this comparison produced its data files.
    EXPECT_FALSE(readAll(root + "dtw0.dat").empty());
    EXPECT_EQ(readAll(root + "dtw_ideal0.dat"), "5 5 \n6 6 \n7 7 \n");
}

TEST_F(BipartiteMatchingTest, ATrajectoryOfOneFrameIsNoise)
{
    BipartiteMatching matching(root);
    const int largest = build(matching,
                              {track(1, 1, 1, line(1, 100, 200, 0, 0)),
                               track(1, 25, 1, line(5, 100, 200, 10, 0))},
                              {track(2, 3, 1, line(5, 100, 200, 10, 0))});
    EXPECT_EQ(matching.fusions.size(), 1u);
    EXPECT_EQ(matching.fusions.count({25, 3}), 1u);
    EXPECT_EQ(largest, 25);
    EXPECT_EQ(matching.costMatrix.size(), 1u);
}

TEST_F(BipartiteMatchingTest, SecondMeetingUpdatesTheFusion)
{
    BipartiteMatching matching(root);
    build(matching, {track(1, 1, 1, line(5, 100, 200, 10, 0)), track(1, 1, 1, line(5, 100, 200, 10, 0))},
          {track(2, 1, 1, line(5, 100, 200, 10, 0))});
    EXPECT_EQ(matching.fusionCount, 1);
    EXPECT_EQ(matching.fusions.at({1, 1}).segments.size(), 4u);
}

// Two people seen by both cameras, plus a trajectory only the reference
// camera sees: the report is compared with the stored one.
TEST_F(BipartiteMatchingTest, AssociationReportAndRemainingTrajectories)
{
    BipartiteMatching matching(root);
    const Point none(0, 0);
    std::vector<Point> b1 = line(12, 104, 203, 10, 0);
    b1[5] = none;
    const int n = build(matching,
                        {track(1, 1, 1, line(12, 100, 200, 10, 0)),
                         track(1, 2, 3, line(10, 400, 100, 0, 8))},
                        {track(2, 1, 4, line(10, 396, 106, 0, 8)), track(2, 2, 1, b1),
                         track(2, 4, 30, line(6, 600, 300, -5, 0))});
    EXPECT_EQ(n, 2);
    HungarianAlgorithm h;
    matching.assign(h);
    EXPECT_EQ(h.assignment, (std::vector<std::pair<int, int>>{{1, 2}, {2, 1}}));

    const std::string report = root + "report.txt";
    ASSERT_TRUE(matching.writeAssociationResults(report, h, n));
    EXPECT_EQ(readAll(report), readAll(VYR_TRAJFUSION_TESTDATA "/association-report.txt"));

    SpTPOList fused;
    cv::Mat homography = cv::Mat::eye(3, 3, CV_64F);
    QVector<double> calibrations[2];
    for (const auto& pair : h.assignment)
        if (matching.fusions.count(pair))
            fused.push_back(matching.fusions.at(pair).merge(h, calibrations, homography, reference,
                                                            own, root, false));
    matching.remainingNodes(setA, 1, n, reference, own, h, fused, homography, calibrations);
    matching.remainingNodes(setB, 2, n, reference, own, h, fused, homography, calibrations);
    // Trajectory 4 of the reference camera is fused alone.
    ASSERT_EQ(fused.size(), 3u);
    EXPECT_EQ(matching.fusionCount, 7);
    EXPECT_EQ(fused.back()->getIdent(), 7u);
    EXPECT_FALSE(readAll(root + "initVideo2/trajectory4.dat").empty());
    // Fused alone over every frame of its own, its last (35) included.
    EXPECT_EQ(fused.back()->getSync().getFrameNumber(), 35u);
    EXPECT_EQ(fused.back()->getLinkedPhysicalObjectList().size(), 6u);
}

TEST_F(BipartiteMatchingTest, ReportNamedByTimeAndNeverClaimedWhenUnwritten)
{
    BipartiteMatching matching(root);
    HungarianAlgorithm h;
    matching.assign(h);
    const auto saved = vyrTest::ConsoleOutput::of([&] { EXPECT_TRUE(matching.saveAssociationResults(h, 0)); });
    EXPECT_NE(saved.out.find("Results saved: " + root + "results/results_"), std::string::npos);
    const QStringList reports = QDir(QString::fromStdString(root + "results")).entryList({"results_*M.txt"});
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(QRegExp("results_\\d{4}_\\d{2}_\\d{2}_\\d{1,2}:\\d{2}:\\d{2}_(AM|PM)\\.txt").exactMatch(reports[0]));
    const std::string text = readAll(root + "results/" + reports[0].toStdString());
    EXPECT_EQ(text.rfind("\n\nHungarian maximum matching result: \n\n\nCOST MATRIX \n", 0), 0u);

    QDir(QString::fromStdString(root + "results")).removeRecursively();
    const auto failed = vyrTest::ConsoleOutput::of([&] { EXPECT_FALSE(matching.saveAssociationResults(h, 0)); });
    EXPECT_EQ(failed.out.find("Results saved"), std::string::npos);
    EXPECT_NE(failed.out.find("ERROR: cannot write the results to"), std::string::npos);
}

} // namespace

// Two people seen by both cameras: camera 0's track 1 follows one person
// for the whole run and the reference camera's track 3 the other, 100
// pixels away, for the whole run too; each person's other track is short
// (camera 0's track 2 on the reference's track 3, the reference's track 4
// on camera 0's track 1). The long overlap must not pair the two people
// once the pixels are known to span more than one person can.
TEST_F(BipartiteMatchingTest, TracksFartherApartThanOnePersonAreNotPaired)
{
    struct Case
    {
        const char* name;
        double depth; // of the reference camera's track 3, millimetres (0: none known)
        bool paired;  // (1, 3) entered with its score
    };
    const double focalLength = 525.0;
    const std::vector<Case> cases = {
        {"1 m apart", 5250.0, false},
        {"50 cm apart", 2625.0, true},
        {"depth unknown", 0.0, true},
    };
    const std::vector<Tracklet> camera0 = {track(1, 1, 0, line(60, 300, 300, 1, 0)),
                                           track(1, 2, 45, line(15, 345, 200, 1, 0))};
    const std::vector<Tracklet> referenceTracks = {track(2, 3, 0, line(60, 300, 200, 1, 0)),
                                             track(2, 4, 0, line(15, 300, 300, 1, 0))};
    BipartiteMatching unbounded(root);
    build(unbounded, camera0, referenceTracks);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<unsigned int, SpTPOList> referenceActors;
        for (unsigned int f = 0; f < 60; ++f) {
            auto actor = QSharedPointer<vyrDataActor>::create();
            actor->setIdent(3);
            actor->setCurrentPosition(cv::Point3f(0.0f, 0.0f, static_cast<float>(c.depth)));
            referenceActors[f].push_back(actor);
        }
        BipartiteMatching matching(root);
        matching.setReferenceScale(referenceActors, focalLength);
        build(matching, camera0, referenceTracks);
        HungarianAlgorithm h;
        matching.assign(h);
        if (c.paired) {
            EXPECT_DOUBLE_EQ(matching.cost(1, 3), unbounded.cost(1, 3));
            EXPECT_EQ(h.assignment, (std::vector<std::pair<int, int>>{{1, 3}}));
        } else {
            EXPECT_EQ(matching.costMatrix.count({1, 3}), 0u);
            EXPECT_EQ(h.assignment, (std::vector<std::pair<int, int>>{{1, 4}, {2, 3}}));
        }
        EXPECT_DOUBLE_EQ(matching.cost(1, 4), unbounded.cost(1, 4));
        EXPECT_DOUBLE_EQ(matching.cost(2, 3), unbounded.cost(2, 3));
    }
}
