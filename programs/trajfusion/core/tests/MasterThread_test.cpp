#include "MasterThread.h"
#include "vyrDataActor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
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

// Feeds `frames` frames of one camera to the master, as a worker does.
void feed(MasterThread& master, int camera, int frames)
{
    const QImage image(640, 480, QImage::Format_RGB888);
    const std::vector<cv::Point2d> ground = {{100, 300}, {500, 300}, {520, 450}, {80, 450}};
    const QVector<double> calibration = {525, 0, 320, 0, 0, 525, 240, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    vyrAbstractDataCalibrationWithDepth depthCalibration;
    for (int f = 0; f < frames; ++f) {
        SpTPOList actors = {actor(static_cast<unsigned int>(camera + 1), 10 * f)};
        CSynchronizer s = stamp(f);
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

} // namespace
