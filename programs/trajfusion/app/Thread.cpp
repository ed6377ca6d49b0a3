/*
 * Runs one camera's side of the fusion: it reads recorded frames, detects and tracks the people in
 * them and hands each result to the master. The loop in run() counts reference frames in
 * currentFrame[1]; camera 0 looks up its own matching frame by time stamp, while camera 1 uses the
 * count directly. Folders come first: setVideoPath() before loadVideo(), and setContextPath()
 * before setXmlFile() and initTracking(), then run(). Workers share one static mutex around
 * reading, detection and tracking, and release it before they meet at the master.
 */
#include "Thread.h"

#include "monitoring/DepthChain.h"
#include "tools-common/DepthGrey.h"
#include "monitoring/FrameFolders.h"
#include "Geometry.h"
#include "MasterThread.h"
#include "monitoring/ProcessCreation.h"
#include "SavedHistory.h"
#include "cvQtCompatible.h"
#include "vyrDataContext.h"
#include "vyrDataPhysicalObject.h"
#include "vyrFolderPath.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMutexLocker>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdlib>

// Static, so one lock serves all workers: their reading and their detection and tracking take
// turns.
QMutex Thread::mutex;
// Separate from `mutex`, so that print() need not wait for another worker's detection to end.
QMutex Thread::mutex_printer;

namespace {

// The largest accepted distance between the stamps of a camera 0 frame and
// its reference frame.
constexpr qint64 TIME_ERROR = 600;

const QString endLine = QString(133, QLatin1Char('=')) + QStringLiteral(" Worker Id:");

} // namespace

Thread::Thread(MasterThread* master, QObject* parent) : QObject(parent), master(master) {}

Thread::~Thread() = default;

void Thread::setVideoPath(const std::string& folder)
{
    // The ending separator is needed because frame paths are built by plain joining, folder +
    // name.
    videoPath = vyrFolderWithSeparator(folder);
}

// ---------------------------------------------------------------- set-up

void Thread::setContextPath(std::string root)
{
    // Any other index leaves contextFolder as it was.
    if (cameraIndex != 0 && cameraIndex != 1) {
        qDebug().noquote() << "Error: cannot find xml file for the current thread";
        return;
    }
    // `root` is joined as it stands and must end with a separator. Folders are numbered from 1:
    // camera 0 uses initVideo1 and camera 1 uses initVideo2.
    contextFolder = root + "initVideo" + std::to_string(cameraIndex + 1) + "/";
}

void Thread::setXmlFile()
{
    // Uses contextFolder as it is now; a later setContextPath() does not change contextFile.
    contextFile = contextFolder + "vyr_context.xml";
}

bool Thread::initSegmentation(std::string folder)
{
    qDebug().noquote() << "void Thread::initSegmentation(std::string)"
                       << "Creating depthProcessSegmentation";
    segmentation = createProcess<vyrAbstractProcessDepthSegmentation>(DepthChain::DetectionType);
    // On false `segmentation` is null, and run() needs it for each frame it reads.
    if (!segmentation)
        return false;
    segmentation->setCalibrationWithDepth(&calibration);
    // The detection names its model files relative to the folder.
    segmentation->setParameterFile("/paramsNew.txt", vyrFolderWithSeparator(folder));
    return true;
}

bool Thread::initTracking()
{
    qDebug().noquote() << "void Thread::initTracking()"
                       << "Creating FrameToFrameTrackerProcessFrameToFrameTracker";
    tracker = createProcess<vyrAbstractProcessFrameToFrameTracker>(DepthChain::TrackerType);
    if (!tracker)
        return false;
    // The tracker's parameters lie beside the camera's context file, so contextFolder must be set
    // by now.
    tracker->setParameterFile("paramTracking.txt", contextFolder);
    return true;
}

std::string Thread::configurationError() const
{
    // The detection's message comes first; the tracker's is looked at only when the detection has
    // none. An empty result means that no created process reports an error.
    if (segmentation && !segmentation->configurationError().empty())
        return segmentation->configurationError();
    if (tracker)
        return tracker->configurationError();
    return {};
}

// ----------------------------------------------------------- frame input

bool Thread::retrieveFileList(const std::string& folder, std::vector<std::string>& names)
{
    const bool listed = ::getFileList(folder, names);
    // A short recording only gets this message; the return value tells whether the folder could be
    // listed, not whether it holds enough frames.
    if (names.size() < 5)
        qDebug().noquote()
            << "ERROR: The specified video path have less than 5 frames. Try with another path";
    return listed;
}

bool Thread::getFrameNumber(const std::string& name, int& number)
{
    // The leading :: picks the free function. Without it the member would find its own name and
    // call itself without end; the same holds for the other wrappers below that share a name with
    // what they call.
    return ::getFrameNumber(name, number);
}

bool Thread::convertToNumber(const std::string& text, int& number)
{
    return ::convertToNumber(text, number);
}

bool Thread::computeTimestamp(const std::string& folder, const std::string& name,
                              QDateTime& stamp, std::string& colourPath)
{
    return ::getTimestamp(folder, name, stamp, colourPath);
}

void Thread::createSync(const QDateTime& stamp, unsigned int number, CSynchronizer& sync)
{
    ::createSync(stamp, number, sync);
}

void Thread::getColorImg(const std::string& path, vyrDataImage& image)
{
    ::getColorImg(path, image);
}

bool Thread::getDepthImg(const std::string& folder, const std::string& name, vyrDataImage& image)
{
    const std::string path = folder + name + "/raw/depth.raw";
    // Tested here so that the message names the missing file and the reader is not called for it.
    if (!QFileInfo(QString::fromStdString(path)).isReadable()) {
        qDebug().noquote() << "could not open depth image file " << QString::fromStdString(path);
        return false;
    }
    return ::getDepthImg(folder, name, image);
}

bool Thread::getImages(int& index, vyrDataImage& depth, vyrDataImage& colour, CSynchronizer& sync)
{
    // `index` may come from the search, which gives the list's size when there is no matching
    // frame; that value is refused here.
    if (index < 0 || index >= static_cast<int>(fileList.size()))
        return false;
    const std::string& name = fileList[static_cast<size_t>(index)];
    // A stray folder is refused but keeps its place in the list, so indexes count list entries and
    // not frames.
    if (name.compare(0, 4, "view") != 0)
        return false;
    int number = 0;
    getFrameNumber(name, number);
    QDateTime stamp;
    std::string colourPath;
    // The stamp comes first because this call also yields the path of the colour image.
    if (!computeTimestamp(videoPath, name, stamp, colourPath))
        return false;
    qDebug() << "[ Camera: " << cameraIndex << " Frame: " << number << " Timestamp: "
             << stamp.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss z")) << "]";
    createSync(stamp, static_cast<unsigned int>(number), sync);
    getColorImg(colourPath, colour);
    // Only the depth image decides the result from here on. On false, the stamp and colour image
    // may already have been replaced, so the caller must not use them.
    return getDepthImg(videoPath, name, depth);
}

int Thread::loadVideo(std::string referenceFolder)
{
    retrieveFileList(videoPath, fileList);
    frameCount = static_cast<int>(fileList.size());
    // Both arrays run parallel to fileList and start out blank; getVideoFunction() fills only the
    // two entries it measures.
    frameStamps.assign(fileList.size(), QDateTime());
    frameNumbers.assign(fileList.size(), 0);
    referenceVideoPath = vyrFolderWithSeparator(referenceFolder);
    retrieveFileList(referenceVideoPath, referenceFileList);
    return frameCount;
}

// Gives frames per millisecond between the start frame and the last one: numbers 10 and 310 taken
// 10000 ms apart give 300 / 10000 = 0.03. A result of 0.0 means that the rate could not be
// measured.
double Thread::getVideoFunction()
{
    const int s = startFrame;
    const int l = frameCount - 1;
    // Also catches an empty recording, where `l` is -1, so the two list accesses below stay in
    // range.
    if (s < 0 || s >= l) {
        qDebug().noquote() << "ERROR: thread" << cameraIndex
                           << "has no frames after the start frame to measure its frame rate";
        return 0.0;
    }
    const size_t first = static_cast<size_t>(s);
    const size_t last = static_cast<size_t>(l);
    for (size_t i : {first, last}) {
        std::string colourPath;
        getFrameNumber(fileList[i], frameNumbers[i]);
        computeTimestamp(videoPath, fileList[i], frameStamps[i], colourPath);
    }
    const qint64 span = frameStamps[first].msecsTo(frameStamps[last]);
    // Keeps the division below from a zero or negative span. A stamp left invalid ends here too,
    // as msecsTo() then returns 0.
    if (span <= 0) {
        qDebug().noquote() << "ERROR: thread" << cameraIndex
                           << "cannot measure its frame rate: the stamps of its start and last frames do not grow";
        return 0.0;
    }
    return double(frameNumbers[last] - frameNumbers[first]) / double(span);
}

void Thread::convertGray(const cv::Mat& depth, cv::Mat& grey)
{
    ::convertGray(depth, grey);
}

// ------------------------------------------------------- synchronisation

bool Thread::stampOf(const std::string& folder, const std::vector<std::string>& list, int index,
                     QDateTime& stamp)
{
    // False covers an index outside the list as well as a stamp that cannot be read; callers treat
    // the two alike.
    if (index < 0 || index >= static_cast<int>(list.size()))
        return false;
    std::string colourPath;
    return computeTimestamp(folder, list[static_cast<size_t>(index)], stamp, colourPath);
}

void Thread::computeCorrespondingFrame(double ratio, int& referenceFrame, int& frame)
{
    // Adding 0.5 before floor() rounds to the nearest frame: reference 30 at ratio 0.96 gives 28.8
    // and so frame 29. This is only where the search starts, so a poor ratio costs extra stamp
    // readings, not a wrong match.
    frame = static_cast<int>(std::floor(referenceFrame * ratio + 0.5));
    fineSynchronization(referenceFrame, frame);
}

void Thread::fineSynchronization(int& referenceFrame, int& frame)
{
    qDebug().noquote() << "Fine synchronization running, if takes time change TIME_ERROR variable";
    QDateTime r;
    // With no reference stamp there is nothing to compare with, and `frame` keeps the estimate.
    if (!stampOf(referenceVideoPath, referenceFileList, referenceFrame, r))
        return;
    const int size = static_cast<int>(fileList.size());
    if (size == 0) {
        // For an empty list 0 equals the size, which recordingExhausted() takes as the end.
        frame = 0;
        return;
    }
    // The frame taken with the reference frame is the first one whose stamp
    // is not earlier than the reference stamp: it is found by the stamps,
    // whatever the frame numbers and the rate estimate say. Stamps grow with
    // the sorted list; an unreadable stamp counts as not earlier, so that
    // the frame is reached and reported when read.
    const auto notEarlier = [&](int index) {
        QDateTime t;
        return !stampOf(videoPath, fileList, index, t) || t >= r;
    };
    // From the estimate, steps doubling away from it until the answer is
    // enclosed, then halving: a few readings per frame however far off the
    // estimate is. `below` is an index known earlier (or -1), `above` one
    // known not earlier (or the list's size).
    int below = -1;
    int above = size;
    // The estimate may lie outside the list, for example when camera 0 stopped earlier, so it is
    // brought to the nearest valid index.
    const int start = std::max(0, std::min(frame, size - 1));
    if (notEarlier(start)) {
        above = start;
        // Say the estimate is 20 and the answer 13: 19, 17 and 13 are not earlier, then 5 is, so
        // the answer is enclosed between 5 and 13. If a step would pass index 0, `below` stays -1
        // and the halving covers the rest.
        for (int step = 1; above - step >= 0; step *= 2) {
            if (!notEarlier(above - step)) {
                below = above - step;
                break;
            }
            above -= step;
        }
    } else {
        below = start;
        // The same walk towards the end of the list. When a step would pass the end, `above` keeps
        // the list's size, meaning that a match may not exist.
        for (int step = 1; below + step < size; step *= 2) {
            if (notEarlier(below + step)) {
                above = below + step;
                break;
            }
            below += step;
        }
    }
    // `below` stays earlier and `above` not earlier throughout. With a gap above 1, `middle` lies
    // strictly between them, so neither -1 nor the list's size is ever read. From 5 and 13 it
    // tries 9, 11 and 12, all earlier, and ends with `above` at 13.
    while (above - below > 1) {
        const int middle = below + (above - below) / 2;
        if (notEarlier(middle))
            above = middle;
        else
            below = middle;
    }
    frame = above; // the list's size when the recording holds no such frame
    QDateTime t;
    // The limit affects only the message: a gap of 600 ms passes silently and 601 ms is reported,
    // but the frame is kept either way.
    if (frame < size && stampOf(videoPath, fileList, frame, t) && r.msecsTo(t) > TIME_ERROR)
        qDebug().noquote() << "No frame of camera" << cameraIndex << "within" << TIME_ERROR
                           << "ms of the reference frame; the next one," << r.msecsTo(t)
                           << "ms later, is taken";
}

// ---------------------------------------------------------- scene context

bool Thread::getGroundZones(cv::Mat&, cv::Mat&, std::vector<std::vector<cv::Point2d>>& zones)
{
    qDebug().noquote() << "======================================READING XML INFORMATION FROM "
                          "ZONE-TOOL======================================";
    SavedHistory::Context context;
    QString error;
    if (!SavedHistory::readContext(contextFile, context, error)) {
        qDebug().noquote() << "Error loading xml file.";
        qDebug().noquote() << error;
        return false;
    }
    // Kept in the member as well, because run() passes these values to the master with every
    // frame.
    for (int i = 0; i < 16; ++i)
        intrinsicValues[i] = context.calibration[i];
    // The vertices are projected with the file's own intrinsics, which the
    // people detection is then given too.
    cv::Mat intrinsic = (cv::Mat_<double>(3, 3) << intrinsicValues[0], 0.0, intrinsicValues[2], 0.0,
                         intrinsicValues[5], intrinsicValues[6], 0.0, 0.0, 1.0);
    // Has to be in place before the vertices are projected below, as worldToImage() is called on
    // this same calibration.
    calibration.setIntrinsicMatrix(intrinsic);
    if (segmentation) {
        segmentation->setCalibrationWithDepth(&calibration);
        // The detection stands each person on the floor of the zones: the
        // plane the ground homography between the two cameras maps, and the
        // one the monitoring chain gives its detection.
        vyrDataContext sceneContext;
        // The same file is read a second time, in the form the detection takes. Without context
        // elements the floor plane is not computed.
        if (sceneContext.read(QString::fromStdString(contextFile)) && !sceneContext.getContext().empty())
            segmentation->computeEquationPlan(&sceneContext);
    }
    // Vertices keep the order of the file, on which showGroundPoints() relies to join neighbours
    // into an outline.
    for (const auto& zone : context.zones) {
        std::vector<cv::Point2d> points;
        for (const cv::Point3d& vertex : zone)
            points.push_back(calibration.worldToImage(
                cv::Point3d(float(vertex.x), float(vertex.y), float(vertex.z))));
        zones.push_back(points);
    }
    return true;
}

void Thread::getGroundPoints(const std::vector<std::vector<cv::Point2d>>& zones,
                             std::vector<cv::Point2d>& points, cv::Mat&)
{
    qDebug() << zones.size() << " zones from Zone-tool ";
    // Flattens the zones into one list in zone order; where one zone ends and the next begins can
    // no longer be told from `points`.
    for (const auto& zone : zones) {
        qDebug() << zone.size() << " points in the zone";
        for (const cv::Point2d& point : zone) {
            qDebug() << "(" << point.x << " , " << point.y << ")";
            points.push_back(point);
        }
    }
    qDebug().noquote()
        << "---------------------------------------------------------------->XML reader done ";
}

void Thread::showGroundPoints(const std::vector<std::vector<cv::Point2d>>& zones, cv::Mat& image)
{
    if (image.empty())
        return;
    const auto pixel = [](const cv::Point2d& p) {
        return cv::Point(cvRound(p.x), cvRound(p.y));
    };
    // The remainder closes each outline: with four vertices the lines are 0-1, 1-2, 2-3 and 3-0.
    // An empty zone draws nothing, and the inner loop never takes a remainder by zero.
    for (const auto& zone : zones)
        for (size_t i = 0; i < zone.size(); ++i)
            cv::line(image, pixel(zone[i]), pixel(zone[(i + 1) % zone.size()]),
                     cv::Scalar(0, 0, 255), 1, cv::LINE_8);
}

QVector<double> Thread::arrayToQVector(double (&values)[16])
{
    // The parameter is a reference to an array of 16, not a pointer, which is what lets std::end()
    // find its end. The vector is a copy, independent of the member.
    return QVector<double>(std::begin(values), std::end(values));
}

void Thread::drawReferenceCoordinateSystem(cv::Mat& image, std::vector<cv::Point2d>& points)
{
    // The outline needs four corners; points after the fourth are ignored.
    if (points.size() < 4)
        return;
    for (size_t i = 0; i < 4; ++i)
        cv::line(image, points[i], points[(i + 1) % 4], cv::Scalar(0, 255, 0), 1);
    // OpenCV colours are in blue, green, red order: the x axis is red and the y axis blue, each 50
    // pixels long.
    cv::line(image, cv::Point(0, 0), cv::Point(50, 0), cv::Scalar(0, 0, 255), 2);
    cv::line(image, cv::Point(0, 0), cv::Point(0, 50), cv::Scalar(255, 0, 0), 2);
}

void Thread::drawTransformedCoordinateSystem(cv::Mat& image, std::vector<cv::Point2d>& points,
                                             cv::Point2d& offset, cv::Mat& homography)
{
    if (points.size() < 4 || homography.empty())
        return;
    // The corners are only shifted by `offset`, so they must already be in the target image's
    // coordinates; the homography is applied to the axes alone.
    for (size_t i = 0; i < 4; ++i)
        cv::line(image, points[i] + offset, points[(i + 1) % 4] + offset, cv::Scalar(0, 255, 0), 1);
    // The offset is added after the mapping; added before, it would itself be transformed by the
    // homography.
    const auto mapped = [&](double x, double y) {
        return Geometry::getHTransformation(x, y, homography) + offset;
    };
    cv::line(image, mapped(0, 0), mapped(50, 0), cv::Scalar(0, 0, 255), 2);
    cv::line(image, mapped(0, 0), mapped(0, 50), cv::Scalar(255, 0, 0), 2);
}

// ------------------------------------------------ detection and tracking

void Thread::computeDepthSegmentation(vyrAbstractProcessDepthSegmentation* detection,
                                      std::list<vyrDataPhysicalObject>& objects,
                                      vyrDataImage& colour, vyrDataImage& depth,
                                      CSynchronizer& stamp)
{
    // Emptied first, so that people of the previous frame cannot linger. The stamp and both images
    // are then handed over before the result is asked for.
    objects.clear();
    detection->setSynchronizer(stamp);
    detection->setColorImg(colour);
    detection->setDepthImg(depth);
    detection->getPhysicalObjs(objects);
}

void Thread::computeTracking(vyrAbstractProcessFrameToFrameTracker* frameTracker,
                             vyrAbstractProcessDepthSegmentation* detection,
                             std::list<vyrDataPhysicalObject>& objects,
                             std::list<QSharedPointer<vyrDataActor>>& trackedActors,
                             std::list<QSharedPointer<vyrDataLinkedPhysicalObject>>& links,
                             vyrDataImage& colour)
{
    // The stamp is read back from the detection, so computeDepthSegmentation() must already have
    // run for this frame. The links that apply() works out are what applyLTT() turns into actors.
    frameTracker->setSynchronizer(detection->getSynchronizer());
    frameTracker->apply(colour, objects, links);
    frameTracker->applyLTT(links, trackedActors);
}

// ------------------------------------------------------------- run loop

bool Thread::recordingExhausted(int index) const
{
    // The search gives the list's size when no frame of camera 0 was taken
    // at or after the reference frame; every frame of the list, the last
    // ones included, is processed.
    return index < 0 || index >= static_cast<int>(fileList.size());
}

void Thread::run()
{
    qDebug().noquote() << "Worker processing!";
    qDebug().noquote() << "Context path " << cameraIndex << " " << QString::fromStdString(contextFolder);
    // frameLimit itself is not processed, and stopRequested is looked at only between frames, so a
    // frame in progress is completed first.
    for (currentFrame[1] = startFrame; currentFrame[1] < frameLimit && !stopRequested; ++currentFrame[1]) {
        headerPrint(currentFrame[1]);
        vyrDataImage depth;
        vyrDataImage colour;
        if (cameraIndex == 0) {
            currentFrame[0] = 0;
            computeCorrespondingFrame(delta, currentFrame[1], currentFrame[0]);
            // Leaving the loop is right here, not skipping: stamps grow, so if no frame is late
            // enough for this reference, none will be for the later ones.
            if (recordingExhausted(currentFrame[0]))
                break;
        }
        bool read = false;
        {
            // The guard has its own block so that the other worker can read while this one copies
            // and converts its images.
            QMutexLocker lock(&mutex);
            read = getImages(currentFrame[cameraIndex], depth, colour, synchronizer);
        }
        if (!read) {
            qDebug() << "ERROR: thread " << cameraIndex << " cannot get image.";
            continue;
        }
        // A copy, because the zone outlines are drawn on it later and `colour` should keep its own
        // pixels.
        cv::Mat colourMatrix = colour.getImage().clone();
        cv::Mat depthMatrix = depth.getImage().clone();
        cv::Mat greyMatrix(480, 640, CV_8UC1, cv::Scalar(0));
        convertGray(depthMatrix, greyMatrix);

        // Done once, at the first reference frame: groundZones and groundPoints are appended to,
        // so loading them again would double them.
        if (currentFrame[1] == startFrame) {
            QMutexLocker lock(&mutex);
            calibration.setDepthInformation(depthMatrix);
            qDebug().noquote() << "Trying to get the zones from zonetool";
            getGroundZones(colourMatrix, depthMatrix, groundZones);
            getGroundPoints(groundZones, groundPoints, colourMatrix);
        }
        {
            // The guard above must be gone by now: a QMutex is not recursive by default, and
            // locking it twice on one thread would block for good.
            QMutexLocker lock(&mutex);
            calibration.setDepthInformation(depthMatrix);
            computeDepthSegmentation(segmentation.get(), physicalObjects, colour, depth, synchronizer);
            computeTracking(tracker.get(), segmentation.get(), physicalObjects, actors, linkedObjects,
                            colour);
        }
        showGroundPoints(groundZones, colourMatrix);
        qDebug().noquote() << "Waiting for other thread for visualization";
        const QVector<double> intrinsic = arrayToQVector(intrinsicValues);
        const QImage colourImage = cvQtCompatible::cvMatToQImage(colourMatrix);
        const QImage depthImage = cvQtCompatible::cvMatToQImage(depthMatrix);
        const QImage greyImage = cvQtCompatible::cvMatToQImage(greyMatrix);
        // Called without the mutex: the other worker needs that lock to read and detect its own
        // frame before it can arrive here.
        master->wait(cameraIndex, greyImage, depthImage, colourImage, groundPoints, actors, intrinsic,
                     currentFrame[cameraIndex], synchronizer, calibration);
    }
    qDebug().noquote() << endLine << cameraIndex << " ends ";
    // Reached in each way the loop can end: the frame limit, a stop request or the end of camera
    // 0's recording.
    emit finished();
}

void Thread::headerPrint(int referenceFrame)
{
    // The value after "Frames size" is the last valid index, not the count: 100 frames show as 99.
    qDebug() << "=================================================================Thread: "
             << cameraIndex << " Current Frame: " << referenceFrame << " Start Frame: " << startFrame
             << " Frames size: " << static_cast<int>(fileList.size()) - 1 << "MAX_FRAME: " << frameLimit;
}

void Thread::killMe()
{
    qDebug().noquote() << endLine << cameraIndex << " killed ";
    emit finished();
    // Queued: this runs on another worker's thread.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection);
}

void Thread::print(QString text)
{
    // Held for the whole statement so that texts printed by different workers do not mix.
    QMutexLocker lock(&mutex_printer);
    qDebug().noquote() << text.toUtf8() << "\n";
}

void Thread::printTime(unsigned long msecs)
{
    // `msecs` counts from the start of 1970 in UTC, and the text shows it in local time. print()
    // takes the lock itself, so none must be held here.
    print(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(msecs)).toString());
}
