#include "MasterThread.h"

#include "Geometry.h"
#include "HistorySpill.h"
#include "OfflineMatching.h"
#include "SavedHistory.h"
#include "TrajectoryWindow.h"
#include "vyrDataActor.h"
#include "vyrDataLinkedPhysicalObject.h"

#include <QDebug>
#include <QMutexLocker>

namespace {

constexpr int paletteSize = 14;
constexpr double rightHalf = 640.0;
constexpr int recentPoints = 9; // the window the display draws of a trajectory
static_assert(recentPoints <= int(trajectoryKeptPoints), "a trajectory keeps the points drawn");

// What the history keeps of an actor as it was handed over: what the
// drawing, the graphs and the matching read (identity, type, camera,
// position, box, reliability, stamp, the id of its first linked object and
// the trajectory's latest points). Pixels, voxels, the whole trajectory and
// the tracker's graph stay with the tracker, which may still change them.
QSharedPointer<vyrDataActor> filedCopy(const vyrDataActor& actor)
{
    QSharedPointer<vyrDataActor> copy(new vyrDataActor());
    copy->setIdent(actor.getIdent());
    copy->setType(actor.getType());
    copy->setCameraId(actor.getCameraId());
    copy->setCurrentPosition(actor.getCurrentPosition());
    copy->setBoundingBox2D(actor.getBoundingBox2D());
    copy->setReliability(actor.getReliability());
    copy->setSync(actor.getSync());
    const auto& trajectory = actor.getTrajectory();
    auto recent = trajectory.end();
    for (int k = 0; k < recentPoints && recent != trajectory.begin(); ++k)
        --recent;
    copy->setTrajectory(vyrTrajectory(recent, trajectory.end()));
    const auto linked = actor.getLinkedPhysicalObjectList();
    if (!linked.empty() && linked.front()) {
        QSharedPointer<vyrDataLinkedPhysicalObject> node(new vyrDataLinkedPhysicalObject());
        node->id = linked.front()->id;
        copy->addLinkedPhysicalObject(node);
    }
    return copy;
}

SpTPOList filedCopies(const SpTPOList& actors)
{
    SpTPOList copies;
    for (const auto& actor : actors)
        if (actor)
            copies.push_back(filedCopy(*actor));
    return copies;
}

} // namespace

MasterThread::MasterThread(int count, QObject* parent) : QObject(parent), barrierCount(count)
{
    qRegisterMetaType<cv::Point2d>("cv::Point2d");
    qRegisterMetaType<std::vector<cv::Point2d>>("std::vector<cv::Point2d>");
    qRegisterMetaType<SpTPOList>("SpTPOList");
    qRegisterMetaType<QVector<double>>("QVector<double>");
    history.spill = std::make_shared<HistorySpill>();
    history.keptFrames = framesKeptInMemory;
    if (!history.spill->ok())
        qDebug().noquote() << "MasterThread: no spill file, the history stays in memory";
    keyPressRunner = std::make_unique<MatchingRunner>([this] { return historySnapshot(); });
    qDebug().noquote() << "Master thread init done.";
}

MasterThread::~MasterThread()
{
    stopKeyPressWork();
}

void MasterThread::waitForKeyPressWork()
{
    keyPressRunner->waitUntilIdle();
}

void MasterThread::stopKeyPressWork()
{
    keyPressRunner->stop();
}

void MasterThread::setRootPath(const std::string& root)
{
    QMutexLocker lock(&historyMutex);
    history.rootPath = root;
}

void MasterThread::wait(const int& camera, const QImage&, const QImage&, const QImage& colour,
                        const std::vector<cv::Point2d>& points, const SpTPOList& actors,
                        const QVector<double>& calibrationVector, const int& frameIndex,
                        CSynchronizer& stamp, vyrAbstractDataCalibrationWithDepth&)
{
    if (camera < 0 || camera > 1)
        return;
    barrierMutex.lock();
    bool met = false;
    if (--barrierCount > 0) {
        qDebug().noquote() << "Thread " << camera << " is sleeping, waiting for other thread";
        // Woken by the meeting's completion (its generation moves on), or
        // by the stop: a partner that has ended never comes.
        const unsigned int meeting = barrierGeneration;
        while (meeting == barrierGeneration && isRunning)
            barrierCondition.wait(&barrierMutex);
        met = meeting != barrierGeneration;
    } else {
        // After the stop the first arrival has been let go: no meeting.
        met = isRunning;
        ++barrierGeneration;
        barrierCondition.wakeAll();
        barrierCount = 2;
        if (met) {
            // Both frames of a meeting are handed over and filed, also
            // when the stop comes in between (the partner's worker may end
            // as soon as its own frame is stored).
            QMutexLocker slotLock(&slotMutex);
            ++meetingsToTake;
        }
    }
    barrierMutex.unlock();
    if (!met)
        return;

    QMutexLocker lock(&slotMutex);
    // The master takes the previous frame unless it has ended, or was
    // stopped before it ever ran.
    while (readyFlags[camera] && !masterEnded && (isRunning || masterStarted))
        slotCondition.wait(&slotMutex);
    if (readyFlags[camera]) {
        // Nobody will take this meeting: a master that starts later must
        // not wait for it.
        if (meetingsToTake > 0)
            --meetingsToTake;
        return;
    }
    colourImages[camera] = colour;
    groundPoints[camera] = points;
    currentActors[camera] = filedCopies(actors);
    calibrationVectors[camera] = calibrationVector;
    frameIndices[camera] = frameIndex;
    currentStamps[camera] = stamp;
    readyFlags[camera] = true;
    slotCondition.wakeAll();
    qDebug() << "Thread" << camera << "ready";
}

void MasterThread::run()
{
    qDebug().noquote() << "MasterThread running!";
    {
        QMutexLocker lock(&slotMutex);
        masterStarted = true;
    }
    while (true) {
        QImage colour[2];
        std::vector<cv::Point2d> points[2];
        SpTPOList actors[2];
        CSynchronizer stamps[2];
        QVector<double> calibration[2];
        {
            QMutexLocker lock(&slotMutex);
            // After the stop, the meetings already made are still taken.
            while (!(readyFlags[0] && readyFlags[1]) && (isRunning || meetingsToTake > 0))
                slotCondition.wait(&slotMutex);
            if (!(readyFlags[0] && readyFlags[1]))
                break;
            if (meetingsToTake > 0)
                --meetingsToTake;
            for (int c = 0; c < 2; ++c) {
                colour[c] = colourImages[c];
                points[c] = groundPoints[c];
                actors[c] = currentActors[c];
                stamps[c] = currentStamps[c];
                calibration[c] = calibrationVectors[c];
                readyFlags[c] = false;
            }
            slotCondition.wakeAll();
        }
        displayOffset = cv::Point2d(colour[1].width(), 0);
        cv::Mat homography;
        QString error;
        {
            QMutexLocker lock(&historyMutex);
            homography = history.homography;
        }
        // Without a usable set of ground points the previous homography
        // stays (none before the first usable one: no projection lines).
        SavedHistory::groundHomography(points[0], points[1], homography, error);
        emit setImage(colour[0], 0);
        emit setImage(colour[1], 1);
        for (int c = 0; c < 2; ++c) {
            {
                QMutexLocker lock(&historyMutex);
                history.calibrationVectors[c] = calibration[c];
            }
            drawTrajectories(actors[c], homography, displayOffset, c);
            // The trajectory's points were for the drawing only.
            for (const auto& actor : actors[c])
                actor->setTrajectory({});
            QMutexLocker lock(&historyMutex);
            if (!homography.empty())
                history.homography = homography;
            // Filed under the frame numbers the stamps carry, the numbers
            // under which the tracklets and the fusion look them up.
            history.file(c, stamps[c].getFrameNumber(), actors[c], stamps[c],
                         stamps[1].getFrameNumber(), stamps[1]);
        }
    }
    {
        QMutexLocker lock(&slotMutex);
        masterEnded = true;
        slotCondition.wakeAll();
    }
    qDebug().noquote() << QString(133, QLatin1Char('=')) + " MasterThread ends";
    emit finished();
}

void MasterThread::killMaster()
{
    {
        QMutexLocker lock(&barrierMutex);
        isRunning = false;
        barrierCondition.wakeAll();
    }
    QMutexLocker lock(&slotMutex);
    slotCondition.wakeAll();
}

FusionHistory MasterThread::historySnapshot()
{
    QMutexLocker lock(&historyMutex);
    bool complete = true;
    FusionHistory whole = history.whole(&complete);
    if (!complete)
        qDebug().noquote() << "MasterThread: the spilled history could not be read back whole";
    return whole;
}

std::size_t MasterThread::framesFiled(int camera)
{
    QMutexLocker lock(&historyMutex);
    return history.framesFiled(camera);
}

void MasterThread::computeGraphs()
{
    keyPressRunner->requestGraphs();
}

void MasterThread::performOfflineMatching()
{
    // The work copies the history when it starts, so the master goes on
    // filing meanwhile.
    keyPressRunner->requestMatching();
}

SpTPOList MasterThread::performOnlineMatching(int, BipartiteMatching& matching, SpTPOList fused)
{
    FusionHistory copy = historySnapshot();
    return OfflineMatching::performOnlineMatching(copy, matching, std::move(fused));
}

void MasterThread::gnuPlot() {}

void MasterThread::printTPOFusionList(SpTPOList& fused)
{
    OfflineMatching::printTPOFusionList(fused);
}

std::vector<QColor> MasterThread::initVectorColor()
{
    return {Qt::green,  Qt::blue,     Qt::yellow,   Qt::cyan,  Qt::red,
            Qt::magenta, Qt::white,   Qt::darkBlue, QColor(144, 238, 144), QColor(128, 0, 0),
            QColor(0, 128, 128), QColor(128, 128, 0), QColor(128, 0, 128), Qt::gray};
}

void MasterThread::drawTrajectories(SpTPOList& actors, cv::Mat& homography, cv::Point2d& offset,
                                    const int& camera)
{
    for (const auto& shared : actors) {
        const vyrDataActor actor(*shared);
        const int colour = static_cast<int>(actor.getIdent() % paletteSize);
        if (camera == 0)
            drawTrajectoryProjection(actor.getTrajectory(), colour, homography, offset, camera);
        drawTrajectoryCentralPoint(actor.getTrajectory(), colour, homography, offset, camera);
        drawBoundingBox2D(actor, colour, camera);
        drawText(actor, colour, camera);
    }
}

void MasterThread::drawTrajectoryProjection(const vyrTrajectory& trajectory,
                                            int, cv::Mat& homography, cv::Point2d& offset,
                                            const int& camera)
{
    // The history's calibrations are written on this thread only.
    const QVector<double> calibration = history.calibrationVectors[camera == 1 ? 1 : 0];
    if (calibration.size() < 7 || homography.empty())
        return;
    int count = 0;
    for (auto point = trajectory.rbegin(); point != trajectory.rend() && count < recentPoints;
         ++point, ++count) {
        cv::Point3d position(point->second.x, point->second.y, point->second.z);
        const cv::Point2d p = Geometry::point3Dto2D(position, calibration, false);
        const cv::Point2d q = Geometry::getHTransformation(p.x, p.y, homography) + offset;
        emit setThinLine(p, q, 0);
    }
}

void MasterThread::drawTrajectoryCentralPoint(
    const vyrTrajectory& trajectory, const int& colour, cv::Mat&,
    cv::Point2d&, const int& camera)
{
    if (camera != 0 && camera != 1)
        return;
    const QVector<double> calibration = history.calibrationVectors[camera];
    if (calibration.size() < 7)
        return;
    const cv::Point2d shift(camera == 1 ? rightHalf : 0.0, 0.0);
    int count = 0;
    cv::Point2d previous;
    for (auto point = trajectory.rbegin(); point != trajectory.rend() && count < recentPoints;
         ++point, ++count) {
        cv::Point3d position(point->second.x, point->second.y, point->second.z);
        const cv::Point2d p = Geometry::point3Dto2D(position, calibration, false) + shift;
        if (count > 0)
            emit setLine(previous, p, colour);
        previous = p;
    }
}

void MasterThread::drawBoundingBox2D(const vyrDataActor& actor, const int& colour,
                                     const int& camera)
{
    const cv::Rect box = actor.getBoundingBox2D();
    const double x = box.x + (camera != 0 ? rightHalf : 0.0);
    emit setRectangle(QRectF(x, box.y, box.width, box.height), colour);
}

void MasterThread::drawText(const vyrDataActor& actor, int colour, const int& camera)
{
    const cv::Rect box = actor.getBoundingBox2D();
    const int x = box.x + (camera != 0 ? static_cast<int>(rightHalf) : 0);
    emit setText(QStringLiteral("ID:%1").arg(actor.getIdent()), x, box.y, colour);
}
