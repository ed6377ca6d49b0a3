#pragma once

#include "FusionHistory.h"
#include "TrajFusionTypes.h"
#include "vyrAbstractDataCalibrationWithDepth.h"

#include <QColor>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QVector>
#include <QWaitCondition>

#include <opencv2/core.hpp>

#include <atomic>
#include <map>
#include <vector>

Q_DECLARE_METATYPE(cv::Point2d)
Q_DECLARE_METATYPE(std::vector<cv::Point2d>)
Q_DECLARE_METATYPE(SpTPOList)

// Meeting point of the two camera workers: once per frame both hand over
// their camera's frame, the master draws both on the display (through
// queued signals) and files each camera's actors and stamps under its
// frame index. The key-press operations read that history.
class MasterThread : public QObject
{
    Q_OBJECT
public:
    explicit MasterThread(int count, QObject* parent = nullptr);

    // Called by each worker on its own thread once per frame. Returns when
    // the frame was handed over, or at once when the master has stopped.
    void wait(const int& camera, const QImage& grey, const QImage& depth, const QImage& colour,
              const std::vector<cv::Point2d>& groundPoints, const SpTPOList& actors,
              const QVector<double>& calibrationVector, const int& frameIndex,
              CSynchronizer& stamp, vyrAbstractDataCalibrationWithDepth& calibration);

    void drawTrajectories(SpTPOList& actors, cv::Mat& homography, cv::Point2d& offset,
                          const int& camera);
    void drawTrajectoryProjection(const std::map<CSynchronizer, cv::Point3f>& trajectory,
                                  int colour, cv::Mat& homography, cv::Point2d& offset,
                                  const int& camera);
    void drawTrajectoryCentralPoint(const std::map<CSynchronizer, cv::Point3f>& trajectory,
                                    const int& colour, cv::Mat& homography, cv::Point2d& offset,
                                    const int& camera);
    void drawBoundingBox2D(const vyrDataActor& actor, const int& colour, const int& camera);
    void drawText(const vyrDataActor& actor, int colour, const int& camera);
    std::vector<QColor> initVectorColor();
    void printTPOFusionList(SpTPOList& fused);

    // A copy of the history filed so far, taken under the history lock.
    FusionHistory historySnapshot();
    void setRootPath(const std::string& root);

signals:
    void started();
    void finished();
    void setImage(QImage image, int thread_id);
    void setLine(cv::Point2d pt1, cv::Point2d pt2, int index);
    void setThinLine(cv::Point2d pt1, cv::Point2d pt2, int index);
    void setRectangle(QRectF rectangle, int index);
    void setText(QString text, int x, int y, int index);

public slots:
    void run();
    void killMaster();
    void computeGraphs();
    void performOfflineMatching();
    void gnuPlot();

private:
    // The history the key-press operations read, filed under historyMutex.
    // Depth images and calibrations are not filed: the matching does not
    // read them, and a depth image per frame would grow without bound.
    FusionHistory history;
    QMutex historyMutex;

    std::atomic<bool> isRunning{true};
    int barrierCount = 2;
    unsigned int barrierGeneration = 0;
    QMutex barrierMutex;
    QWaitCondition barrierCondition;

    // The hand-over slots: a worker stores its frame when its flag is
    // clear; the master takes both when both flags are set.
    QMutex slotMutex;
    QWaitCondition slotCondition;
    QImage colourImages[2];
    std::vector<cv::Point2d> groundPoints[2];
    SpTPOList currentActors[2];
    CSynchronizer currentStamps[2];
    bool readyFlags[2] = {false, false};
    QVector<double> calibrationVectors[2];
    int frameIndices[2] = {0, 0};
    cv::Point2d displayOffset;
};
