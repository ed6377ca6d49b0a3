#include "MasterThread.h"
#include "vyrDataActor.h"
#include "vyrDataLinkedPhysicalObject.h"
#include "vyrDataPhysicalObject.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace {

QSharedPointer<vyrDataActor> actor(unsigned int ident, int x)
{
    QSharedPointer<vyrDataActor> a(new vyrDataActor());
    a->setIdent(ident);
    a->setBoundingBox2D(cv::Rect(x, 20, 30, 60));
    return a;
}

CSynchronizer stamp(int frame)
{
    CSynchronizer s;
    s.setFrameNumber(static_cast<unsigned int>(frame));
    return s;
}

// Feeds `frames` frames of one camera to the master, as a worker does:
// frame f is the f-th of the worker's list, numbered `step` x f.
void feed(MasterThread& master, int camera, int frames, int step = 1,
          const std::function<QSharedPointer<vyrDataActor>(int)>& make = {})
{
    const QImage image(640, 480, QImage::Format_RGB888);
    const std::vector<cv::Point2d> ground = {{100, 300}, {500, 300}, {520, 450}, {80, 450}};
    const QVector<double> calibration = {525, 0, 320, 0, 0, 525, 240, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    vyrAbstractDataCalibrationWithDepth depthCalibration;
    for (int f = 0; f < frames; ++f) {
        SpTPOList actors = {make ? make(f) : actor(static_cast<unsigned int>(camera + 1), 10 * f)};
        CSynchronizer s = stamp(step * f);
        master.wait(camera, image, image, image, ground, actors, calibration, f, s,
                    depthCalibration);
    }
}

bool runUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 20000)
        QThread::msleep(10);
    return done();
}

// A master on a thread of its own, as the program runs it.
class MasterThreadTest : public ::testing::Test
{
protected:
    MasterThreadTest()
    {
        master.moveToThread(&thread);
        QObject::connect(&thread, &QThread::started, &master, &MasterThread::run);
        QObject::connect(&master, &MasterThread::finished, &thread, &QThread::quit,
                         Qt::DirectConnection);
    }

    QThread thread;
    MasterThread master{2};
};

TEST_F(MasterThreadTest, WorkersMeetAndEveryCycleIsDrawnAndFiled)
{
    // Counted on the master's thread as the requests leave it.
    std::atomic<int> images{0};
    std::atomic<int> boxes{0};
    std::atomic<int> ended{0};
    std::mutex textLock;
    std::vector<std::pair<QString, int>> texts;
    QObject::connect(&master, &MasterThread::setImage, [&](QImage, int) { ++images; });
    QObject::connect(&master, &MasterThread::setRectangle, [&](QRectF, int) { ++boxes; });
    QObject::connect(&master, &MasterThread::finished, [&] { ++ended; });
    QObject::connect(&master, &MasterThread::setText, [&](QString text, int x, int, int) {
        std::lock_guard<std::mutex> lock(textLock);
        texts.emplace_back(text, x);
    });
    thread.start();

    std::thread first([&] { feed(master, 0, 5); });
    std::thread second([&] { feed(master, 1, 5); });
    first.join();
    second.join();
    ASSERT_TRUE(runUntil([&] { return images == 10; }));
    master.killMaster();
    ASSERT_TRUE(runUntil([&] { return ended == 1; }));
    thread.wait();

    EXPECT_EQ(boxes, 10);
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts.back().first, "ID:2");
    EXPECT_EQ(texts.back().second, 640 + 40);
    const FusionHistory history = master.historySnapshot();
    for (int c = 0; c < 2; ++c) {
        ASSERT_EQ(history.actorsByFrame[c].size(), 5u);
        EXPECT_EQ(history.actorsByFrame[c].at(4).front()->getIdent(), static_cast<unsigned int>(c + 1));
        EXPECT_EQ(history.syncByReferenceFrame[c].size(), 5u);
        EXPECT_EQ(history.syncByOwnFrame[c].at(3).getFrameNumber(), 3u);
    }
    EXPECT_NEAR(cv::norm(history.homography - cv::Mat::eye(3, 3, CV_64F)), 0.0, 1e-6);
}

// A tracked person as the tracker hands it over, with the pixel and voxel
// lists of its object, its whole trajectory and its graph nodes: the
// history keeps only what the drawing, the graphs and the matching read,
// under the frame numbers the stamps carry.
TEST_F(MasterThreadTest, FilesWhatTheMatchingReadsUnderTheStampsFrameNumbers)
{
    std::atomic<int> lines{0};
    std::atomic<int> images{0};
    QObject::connect(&master, &MasterThread::setLine, [&](cv::Point2d, cv::Point2d, int) { ++lines; });
    QObject::connect(&master, &MasterThread::setImage, [&](QImage, int) { ++images; });
    const auto tracked = [](int f) {
        QSharedPointer<vyrDataActor> a = actor(3, 10 * f);
        a->setType("PERSON");
        a->setReliability(0.7);
        a->setCurrentPosition(cv::Point3f(100, 200, 3000));
        std::list<cv::Point> pixels(20000, cv::Point(1, 2));
        a->setPixels(pixels);
        std::list<cv::Point3f> voxels(20000, cv::Point3f(1, 2, 3));
        a->setVoxels(voxels);
        for (int k = 0; k <= 50 + f; ++k) {
            CSynchronizer s = stamp(2 * k);
            s.setDateTime(QDateTime(QDate(2014, 3, 12), QTime(10, 0)).addMSecs(66 * k));
            a->setCurrentPosition(cv::Point3f(100 + k, 200, 3000));
            a->updateTrajectory(s);
        }
        for (int id : {7, 8}) {
            QSharedPointer<vyrDataLinkedPhysicalObject> node(new vyrDataLinkedPhysicalObject());
            node->id = id + f;
            node->physicalObject = std::make_shared<vyrDataPhysicalObject>();
            a->addLinkedPhysicalObject(node);
        }
        return a;
    };
    thread.start();
    // Camera 0's folders step by 2; the reference's by 1.
    std::thread first([&] { feed(master, 0, 4, 2, tracked); });
    std::thread second([&] { feed(master, 1, 4); });
    first.join();
    second.join();
    ASSERT_TRUE(runUntil([&] { return images == 8; }));
    master.killMaster();
    thread.wait();

    const FusionHistory history = master.historySnapshot();
    std::vector<unsigned int> keys;
    for (const auto& frame : history.actorsByFrame[0])
        keys.push_back(frame.first);
    EXPECT_EQ(keys, (std::vector<unsigned int>{0, 2, 4, 6}));
    EXPECT_EQ(history.syncByOwnFrame[0].at(6).getFrameNumber(), 3u);
    EXPECT_EQ(history.syncByReferenceFrame[0].at(3).getFrameNumber(), 6u);
    const vyrDataActor& filed = *history.actorsByFrame[0].at(6).front();
    EXPECT_EQ(filed.getIdent(), 3u);
    EXPECT_EQ(filed.getType(), "PERSON");
    EXPECT_EQ(filed.getReliability(), 0.7);
    EXPECT_EQ(filed.getBoundingBox2D(), cv::Rect(30, 20, 30, 60));
    EXPECT_EQ(filed.getCurrentPosition(), cv::Point3f(153, 200, 3000));
    // The stamp of the trajectory's latest point, as the tracker's actor gives it.
    EXPECT_EQ(filed.getSync().getFrameNumber(), 2u * 53);
    std::list<cv::Point> pixels;
    filed.getPixels(pixels);
    std::list<cv::Point3f> voxels;
    filed.getVoxels(voxels);
    EXPECT_TRUE(pixels.empty());
    EXPECT_TRUE(voxels.empty());
    EXPECT_TRUE(filed.getTrajectory().empty());
    const auto nodes = filed.getLinkedPhysicalObjectList();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes.front()->id, 7 + 3);
    EXPECT_FALSE(nodes.front()->physicalObject);
    // Drawn from the trajectory's nine latest points: eight segments a frame.
    EXPECT_EQ(lines, 4 * 8);
}

TEST_F(MasterThreadTest, StoppingReleasesAWorkerWhosePartnerHasEnded)
{
    thread.start();

    // Camera 0 has two frames, the reference five: the reference waits at
    // its third meeting until the master stops.
    std::thread first([&] { feed(master, 0, 2); });
    std::thread second([&] { feed(master, 1, 5); });
    first.join();
    QThread::msleep(200);
    master.killMaster();
    second.join();
    ASSERT_TRUE(thread.wait(20000));
    EXPECT_EQ(master.historySnapshot().actorsByFrame[1].size(), 2u);
}


// A worker ends as soon as its last frame is stored, and its end stops the
// master (the program connects them directly): the partner's frame of that
// last meeting is still handed over and the cycle filed. Camera 0 comes
// last to its last meeting, so the reference worker is still waking up
// from the meeting when the stop comes.
TEST(MasterThreadEnd, TheLastMeetingIsFiledWhenAWorkerEndsRightAfterIt)
{
    for (int round = 0; round < 10; ++round) {
        QThread thread;
        MasterThread master{2};
        master.moveToThread(&thread);
        QObject::connect(&thread, &QThread::started, &master, &MasterThread::run);
        QObject::connect(&master, &MasterThread::finished, &thread, &QThread::quit, Qt::DirectConnection);
        thread.start();

        std::thread first([&] {
            feed(master, 0, 3, 1, [](int f) {
                if (f == 2)
                    QThread::msleep(50);
                return actor(1, 10 * f);
            });
            master.killMaster();
        });
        std::thread second([&] { feed(master, 1, 4); });
        first.join();
        second.join();
        ASSERT_TRUE(thread.wait(20000));
        const FusionHistory history = master.historySnapshot();
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(history.actorsByFrame[c].size(), 3u) << "camera " << c << ", round " << round;
    }
}

} // namespace
