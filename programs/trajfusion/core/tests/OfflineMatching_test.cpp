#include "BipartiteMatching.h"
#include "Geometry.h"
#include "MatchingRunner.h"
#include "OfflineMatching.h"
#include "SavedHistory.h"
#include "TwoCameraRun.h"
#include "vyrDataActor.h"

#include "ConsoleOutput.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <future>
#include <mutex>
#include <fstream>
#include <map>
#include <set>

namespace {

// The two-camera scene rendered once for the whole test program: its
// context files and ground-truth actors laid out as a saved history.
class TwoCameraScene : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        scene = QString::fromStdString(::testing::TempDir()) + "/two-camera-scene";
        QDir(scene).removeRecursively();
        QProcess generator;
        generator.start(QStringLiteral(VYR_SCENEGEN),
                        {QStringLiteral(VYR_SOURCE_DIR "/testdata/scenes/two-camera-room.json"),
                         "-o", scene, "--context", "--mobiles", "--last", "60", "-q"});
        ASSERT_TRUE(generator.waitForFinished(120000));
        ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
    }

    // A root folder holding the scene as a saved history.
    static std::string makeRoot(const QString& name, bool withResults)
    {
        const QString folder = QString::fromStdString(::testing::TempDir()) + "/" + name + "/";
        QDir(folder).removeRecursively();
        EXPECT_TRUE(twoCameraRun::makeSavedHistory(scene, folder));
        if (withResults)
            QDir().mkpath(folder + "results");
        return folder.toStdString();
    }

    static QString scene;
};

QString TwoCameraScene::scene;


TEST_F(TwoCameraScene, FusedTrajectoriesFollowTheTruePeople)
{
    const std::string root = makeRoot("run", true);
    FusionHistory history;
    QString error;
    ASSERT_TRUE(SavedHistory::load(root, history, error)) << error.toStdString();
    ASSERT_EQ(history.actorsByFrame[0].size(), 61u);

    bool graphs = false;
    vyrTest::ConsoleOutput::of([&] { graphs = OfflineMatching::computeGraphs(history); });
    EXPECT_TRUE(graphs);

    bool written = false;
    std::vector<std::vector<QSharedPointer<vyrDataActor>>> trajectories;
    const auto printed = vyrTest::ConsoleOutput::of(
        [&] { OfflineMatching::performOfflineMatching(history, &written, &trajectories); });
    EXPECT_TRUE(written);
    EXPECT_NE(printed.out.find("Results saved: " + root + "results/results_"), std::string::npos);

    // One fused trajectory per true person, each following its person to
    // within 20 pixels of the reference image (about 12 cm at 3 m).
    const double tolerance = 20.0;
    const auto truth = twoCameraRun::inReference(history);
    ASSERT_EQ(truth.size(), 2u);
    ASSERT_EQ(trajectories.size(), 2u);
    std::set<unsigned int> followed;
    for (const auto& trajectory : trajectories) {
        ASSERT_GT(trajectory.size(), 50u);
        const twoCameraRun::Followed f = twoCameraRun::follow(trajectory, truth);
        followed.insert(f.person);
        EXPECT_EQ(f.unmatched, 0u);
        EXPECT_LT(f.worst, tolerance) << "person " << f.person;
        // Every fused position names the two trajectories it was fused
        // from: the person's own in each camera.
        for (const auto& actor : trajectory)
            EXPECT_EQ(actor->getVtRefIds(), (std::vector<unsigned int>{f.person, f.person})) << "person " << f.person;
        std::cout << "person " << f.person << ": " << trajectory.size() << " fused positions, worst " << f.worst
                  << " px" << std::endl;
    }
    EXPECT_EQ(followed.size(), 2u);

    // The report, the time-warping pictures and the rendered graphs.
    const QDir results(QString::fromStdString(root + "results"));
    EXPECT_EQ(results.entryList({"results_*.txt"}).size(), 1);
    EXPECT_GE(results.entryList({"Trajectory*.ps"}).size(), 4);
    EXPECT_GE(results.entryList({"graph1_*.ps"}).size(), 1);
    EXPECT_GE(results.entryList({"graph2_*.ps"}).size(), 1);
}

// The key-press work over the scene's saved history, with the steps it
// tells, the threads it tells them from, and a hook on each step.
struct KeyPressWork
{
    explicit KeyPressWork(const std::string& root)
    {
        loaded = SavedHistory::load(root, history, error);
        QObject::connect(&runner, &MatchingRunner::progress, &runner, [this](QString step) {
            {
                std::lock_guard<std::mutex> hold(lock);
                steps.push_back(step);
                threads.insert(QThread::currentThread());
            }
            if (onStep)
                onStep(step);
        }, Qt::DirectConnection);
    }

    FusionHistory history;
    QString error;
    bool loaded = false;
    std::function<void(const QString&)> onStep;
    std::mutex lock;
    std::vector<QString> steps;
    std::set<QThread*> threads;
    // Last, so that it stops before what its steps are told to goes.
    MatchingRunner runner{[this] { return history; }};
};

// The key-press work on a thread of its own, telling its progress; the
// graphs rendered once each, with no complaint about a graph not yet
// written.
TEST_F(TwoCameraScene, KeyPressWorkRunsOnItsOwnThreadAndTellsItsProgress)
{
    const std::string root = makeRoot("key-press", true);
    KeyPressWork work(root);
    ASSERT_TRUE(work.loaded) << work.error.toStdString();
    const auto printed = vyrTest::ConsoleOutput::of([&] {
        work.runner.requestGraphs();
        work.runner.requestMatching();
        work.runner.waitUntilIdle();
    });
    EXPECT_EQ(work.threads.size(), 1u);
    EXPECT_EQ(work.threads.count(QThread::currentThread()), 0u);
    const std::vector<QString>& steps = work.steps;
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), "graph of camera 0");
    EXPECT_EQ(steps.back(), "done");
    EXPECT_NE(std::find(steps.begin(), steps.end(), "comparing trajectories 4 of 4"), steps.end());
    EXPECT_NE(std::find(steps.begin(), steps.end(), "fusing pair 2 of 2"), steps.end());
    EXPECT_EQ(printed.err.find("ERROR"), std::string::npos);
    const QDir results(QString::fromStdString(root + "results"));
    EXPECT_EQ(results.entryList({"results_*.txt"}).size(), 1);
    EXPECT_GE(results.entryList({"graph1_*.ps"}).size(), 1);
    EXPECT_GE(results.entryList({"graph2_*.ps"}).size(), 1);
}

TEST_F(TwoCameraScene, StoppedKeyPressWorkWritesNoReport)
{
    const std::string root = makeRoot("key-press-stopped", true);
    KeyPressWork work(root);
    ASSERT_TRUE(work.loaded) << work.error.toStdString();
    std::promise<void> comparing;
    std::atomic<bool> told{false};
    work.onStep = [&](const QString& step) {
        if (step.startsWith("comparing") && !told.exchange(true))
            comparing.set_value();
    };
    vyrTest::ConsoleOutput::of([&] {
        work.runner.requestMatching();
        comparing.get_future().wait();
        work.runner.stop();
        work.runner.requestMatching(); // ignored once stopped
        work.runner.waitUntilIdle();
    });
    ASSERT_FALSE(work.steps.empty());
    EXPECT_EQ(work.steps.back(), "stopped");
    EXPECT_TRUE(QDir(QString::fromStdString(root + "results")).entryList({"results_*.txt"}).isEmpty());
}

// The matching on a matching object kept from one call to the next: no
// report, the caller's list of fused actors kept to its latest ten as each
// assigned pair is fused, and the second call updating the first's edges.
TEST_F(TwoCameraScene, OnlineMatching)
{
    const std::string root = makeRoot("online", true);
    FusionHistory history;
    QString error;
    ASSERT_TRUE(SavedHistory::load(root, history, error)) << error.toStdString();
    SpTPOList earlier;
    for (unsigned int id = 101; id <= 110; ++id) {
        QSharedPointer<vyrDataActor> a(new vyrDataActor());
        a->setIdent(id);
        earlier.push_back(a);
    }
    BipartiteMatching matching(root);
    SpTPOList fused;
    auto printed = vyrTest::ConsoleOutput::of(
        [&] { fused = OfflineMatching::performOnlineMatching(history, matching, earlier); });
    // Both people are seen by both cameras: two pairs, nothing left alone.
    // Their fusions are the first and the fourth of the four edges.
    std::vector<unsigned int> identifiers;
    for (const auto& actor : fused)
        identifiers.push_back(actor->getIdent());
    EXPECT_EQ(identifiers, (std::vector<unsigned int>{103, 104, 105, 106, 107, 108, 109, 110, 1, 4}));
    EXPECT_EQ(earlier.size(), 10u);
    EXPECT_EQ(matching.fusionCount, 4);
    const size_t listing = printed.err.find("MasterThread: 2D position of merged trajectory");
    ASSERT_NE(listing, std::string::npos);
    EXPECT_EQ(std::count(printed.err.begin() + long(listing), printed.err.end(), '\n'), 11);
    EXPECT_TRUE(QDir(QString::fromStdString(root + "results")).entryList({"results_*.txt"}).isEmpty());

    printed = vyrTest::ConsoleOutput::of([&] { OfflineMatching::performOnlineMatching(history, matching, fused); });
    EXPECT_NE(printed.err.find("Updating old fusion (edge): "), std::string::npos);
    EXPECT_EQ(printed.err.find("Creating new fusion (edge): "), std::string::npos);
    EXPECT_EQ(matching.fusionCount, 4);
}

TEST_F(TwoCameraScene, OfflineProgramRunsHeadless)
{
    const auto run = [](const QStringList& arguments) {
        QProcess program;
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(VYR_TRAJFUSION_OFFLINE), arguments);
        program.closeWriteChannel();
        EXPECT_TRUE(program.waitForFinished(300000));
        return std::make_pair(program.exitCode(), program.readAll().toStdString());
    };
    const std::string root = makeRoot("program", true);
    auto result = run({QString::fromStdString(root)});
    EXPECT_EQ(result.first, 0) << result.second;
    EXPECT_NE(result.second.find("Results saved: "), std::string::npos);
    EXPECT_EQ(QDir(QString::fromStdString(root + "results")).entryList({"results_*.txt"}).size(), 1);

    // Without the results folder nothing can be saved, and the program
    // says so instead of claiming the results were saved.
    const std::string bare = makeRoot("program-without-results", false);
    result = run({QString::fromStdString(bare)});
    EXPECT_EQ(result.first, 1);
    EXPECT_EQ(result.second.find("Results saved"), std::string::npos);
    EXPECT_NE(result.second.find("ERROR: cannot write the results to " + bare + "results/results_"),
              std::string::npos);
    EXPECT_EQ(result.second.find("Graph saved"), std::string::npos);

    result = run({});
    EXPECT_EQ(result.first, 2);
    EXPECT_NE(result.second.find("Usage: trajfusion-offline"), std::string::npos);
}

TEST(SavedHistoryTest, ContextAndHomographyAreChecked)
{
    const std::string folder = ::testing::TempDir() + "/contexts/";
    QDir().mkpath(QString::fromStdString(folder));
    const auto context = [&](const std::string& name, const std::string& intrinsics) {
        std::ofstream(folder + name)
            << "<?xml version=\"1.0\"?>\n<opencv_storage><intrinsicMatrix><data>" << intrinsics
            << "</data></intrinsicMatrix><contextList><_><semantic>zone</semantic><points>"
               "<_><x>0</x><y>1000</y><z>2000</z></_><_><x>500</x><y>1000</y><z>2000</z></_>"
               "<_><x>500</x><y>1000</y><z>3000</z></_><_><x>0</x><y>1000</y><z>3000</z></_>"
               "</points></_></contextList></opencv_storage>\n";
        return folder + name;
    };
    SavedHistory::Context read;
    QString error;
    EXPECT_TRUE(SavedHistory::readContext(
        context("good.xml", "525. 0. 320. 0. 0. 525. 240. 0. 0. 0. 1. 0. 0. 0. 0. 1."), read, error));
    EXPECT_EQ(read.calibration.size(), 16);
    ASSERT_EQ(read.zones.size(), 1u);
    const auto projected = SavedHistory::projectedZoneVertices(read);
    ASSERT_EQ(projected.size(), 4u);
    EXPECT_NEAR(projected[1].x, 320 + 525 * 0.25, 1e-9);
    EXPECT_NEAR(projected[1].y, 240 + 525 * 0.5, 1e-9);

    for (const char* bad : {"525. 0. 320. 0. 0. 525. 240. 0. 0. 0. 1. 0. 0. 0. 0.",
                            "525. 0. 320. 0. 0. 525. 240. 0. 0. 0. 1. 0. 0. 0. 0. 1. 7.", ""}) {
        EXPECT_FALSE(SavedHistory::readContext(context("bad.xml", bad), read, error)) << bad;
        EXPECT_NE(error.indexOf("16 numbers"), -1);
    }

    cv::Mat homography;
    EXPECT_TRUE(SavedHistory::groundHomography(projected, projected, homography, error));
    EXPECT_NEAR(cv::norm(homography - cv::Mat::eye(3, 3, CV_64F)), 0.0, 1e-9);
    // All four vertices on one line, or too few of them: refused.
    const std::vector<cv::Point2d> line = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    homography = cv::Mat();
    EXPECT_FALSE(SavedHistory::groundHomography(line, projected, homography, error));
    EXPECT_TRUE(homography.empty());
    EXPECT_FALSE(SavedHistory::groundHomography({projected.begin(), projected.begin() + 3},
                                                {projected.begin(), projected.begin() + 3},
                                                homography, error));
}

} // namespace
