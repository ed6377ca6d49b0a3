#pragma once

#include "CSynchronizer.h"
#include "PhysicalObjs.h"
#include "vyrAbstractDataCalibrationWithDepth.h"
#include "vyrAbstractProcessDepthSegmentation.h"
#include "vyrAbstractProcessFrameToFrameTracker.h"
#include "vyrDataActor.h"
#include "vyrDataImage.h"
#include "vyrDataLinkedPhysicalObject.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <opencv2/core.hpp>

#include <atomic>
#include <list>
#include <memory>
#include <string>
#include <vector>

class MasterThread;

// One camera of the fusion program, run on a thread of its own: it reads
// the camera's recorded frames in step with the reference camera (camera 1),
// runs people detection and frame-to-frame tracking on each, draws the
// room's ground zones on the colour image and hands the frame to the master,
// where the two cameras meet once per frame.
class Thread : public QObject
{
    Q_OBJECT
public:
    explicit Thread(MasterThread* master, QObject* parent = nullptr);
    ~Thread() override;

    // Set-up, on the starting thread before the worker's thread runs.
    void setCameraIndex(int index) { cameraIndex = index; }
    int getCameraIndex() const { return cameraIndex; }
    // A missing trailing separator is added.
    void setVideoPath(const std::string& folder);
    void setStartFrame(int frame) { startFrame = frame; }
    void setDelta(double ratio) { delta = ratio; }
    void setFrameLimit(int limit) { frameLimit = limit; }
    int getFrameCount() const { return frameCount; }

    // The camera's context folder: root + "initVideo1/" for camera 0,
    // root + "initVideo2/" for camera 1.
    void setContextPath(std::string root);
    void setXmlFile();
    const std::string& getContextFolder() const { return contextFolder; }
    const std::string& getContextFile() const { return contextFile; }

    // Create the people detection (reading folder + "/paramsNew.txt") and
    // the tracker (reading the context folder's "paramTracking.txt"). False
    // when no loaded plug-in provides the process.
    bool initSegmentation(std::string folder);
    bool initTracking();
    // What the detection or the tracker refused of its parameter files;
    // empty when both took them.
    std::string configurationError() const;

    // Frame input: the recording's frame folders "view<number>/raw/" with
    // the stamped colour file and "depth.raw".
    bool retrieveFileList(const std::string& folder, std::vector<std::string>& names);
    bool getFrameNumber(const std::string& name, int& number);
    bool convertToNumber(const std::string& text, int& number);
    bool computeTimestamp(const std::string& folder, const std::string& name, QDateTime& stamp,
                          std::string& colourPath);
    void createSync(const QDateTime& stamp, unsigned int number, CSynchronizer& sync);
    void getColorImg(const std::string& path, vyrDataImage& image);
    bool getDepthImg(const std::string& folder, const std::string& name, vyrDataImage& image);
    // Frame `index` of the worker's own list.
    bool getImages(int& index, vyrDataImage& depth, vyrDataImage& colour, CSynchronizer& sync);
    // Lists the own and the reference recording; the own frame count.
    int loadVideo(std::string referenceFolder);
    // Frames per millisecond from the start frame to the last frame, by
    // the numbers and stamps of their folders; 0 (with a message) when
    // that span cannot be measured.
    double getVideoFunction();
    // Near depths bright, 10 m and beyond black; no depth stays black.
    static void convertGray(const cv::Mat& depth, cv::Mat& grey);

    // Synchronisation with the reference camera: the own frame taken at
    // the moment of reference frame `referenceFrame`. A recording that has
    // no such frame left gives the size of the own list.
    void computeCorrespondingFrame(double ratio, int& referenceFrame, int& frame);
    void fineSynchronization(int& referenceFrame, int& frame);

    // Scene context: the intrinsic matrix and the ground zones projected
    // into the image with it. False, leaving everything as it was, when the
    // file cannot be read or its matrix is not 16 numbers.
    bool getGroundZones(cv::Mat& colour, cv::Mat& depth,
                        std::vector<std::vector<cv::Point2d>>& zones);
    void getGroundPoints(const std::vector<std::vector<cv::Point2d>>& zones,
                         std::vector<cv::Point2d>& points, cv::Mat& image);
    void showGroundPoints(const std::vector<std::vector<cv::Point2d>>& zones, cv::Mat& image);
    QVector<double> arrayToQVector(double (&values)[16]);
    void drawReferenceCoordinateSystem(cv::Mat& image, std::vector<cv::Point2d>& points);
    void drawTransformedCoordinateSystem(cv::Mat& image, std::vector<cv::Point2d>& points,
                                         cv::Point2d& offset, cv::Mat& homography);

    // One frame through the detection and through the tracker.
    void computeDepthSegmentation(vyrAbstractProcessDepthSegmentation* detection,
                                  std::list<vyrDataPhysicalObject>& objects, vyrDataImage& colour,
                                  vyrDataImage& depth, CSynchronizer& stamp);
    void computeTracking(vyrAbstractProcessFrameToFrameTracker* frameTracker,
                         vyrAbstractProcessDepthSegmentation* detection,
                         std::list<vyrDataPhysicalObject>& objects,
                         std::list<QSharedPointer<vyrDataActor>>& trackedActors,
                         std::list<QSharedPointer<vyrDataLinkedPhysicalObject>>& links,
                         vyrDataImage& colour);

    void headerPrint(int referenceFrame);
    void print(QString text);
    void printTime(unsigned long msecs);

    // Asks the frame loop to end before its next frame; safe from any
    // thread. The program's end uses it before joining the threads.
    void stop() { stopRequested = true; }

    // Serialises frame reading, the first reading of the scene context and
    // the detection and tracking calls of both workers.
    static QMutex mutex;
    static QMutex mutex_printer;

signals:
    void finished();

public slots:
    void run();
    void killMe();

private:
    // The stamp of frame `index` of a list; false when it has none.
    bool stampOf(const std::string& folder, const std::vector<std::string>& list, int index,
                 QDateTime& stamp);
    bool recordingExhausted(int index) const;

    int currentFrame[2] = {0, 0};
    int cameraIndex = -1;
    int startFrame = 0;
    int frameCount = 0;
    std::string videoPath;
    std::string contextFile;
    std::string contextFolder;
    int frameLimit = 0;
    std::vector<std::string> fileList;
    std::vector<QDateTime> frameStamps;
    std::vector<int> frameNumbers;
    double delta = 1.0;
    std::vector<std::string> referenceFileList;
    std::string referenceVideoPath;
    MasterThread* master;
    std::unique_ptr<vyrAbstractProcessDepthSegmentation> segmentation;
    std::unique_ptr<vyrAbstractProcessFrameToFrameTracker> tracker;
    vyrAbstractDataCalibrationWithDepth calibration;
    std::list<vyrDataPhysicalObject> physicalObjects;
    std::list<QSharedPointer<vyrDataActor>> actors;
    std::list<QSharedPointer<vyrDataLinkedPhysicalObject>> linkedObjects;
    CSynchronizer synchronizer;
    double intrinsicValues[16] = {};
    std::vector<std::vector<cv::Point2d>> groundZones;
    std::vector<cv::Point2d> groundPoints;
    std::atomic<bool> stopRequested{false};
};
