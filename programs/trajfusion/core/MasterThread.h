#pragma once

#include "FusionHistory.h"
#include "MatchingRunner.h"
#include "TrajFusionTypes.h"
#include "vyrAbstractDataCalibrationWithDepth.h"
#include "vyrTrajectory.h"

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
#include <memory>
#include <vector>

class BipartiteMatching;

Q_DECLARE_METATYPE(cv::Point2d)
Q_DECLARE_METATYPE(std::vector<cv::Point2d>)
Q_DECLARE_METATYPE(SpTPOList)

// Meeting point of the two camera workers: once per frame both hand over
// their camera's frame, the master draws both on the display (through
// queued signals) and files each camera's actors and stamps under its
// frame number. The key-press operations read that history on a thread
// of their own (keyPressWork), so that the window stays live.
class MasterThread : public QObject
{
    Q_OBJECT
public:
    explicit MasterThread(int count, QObject* parent = nullptr);
    ~MasterThread() override;

    // Called by each worker on its own thread once per frame. Returns when
    // the frame was handed over, or at once when the master has stopped.
    void wait(const int& camera, const QImage& grey, const QImage& depth, const QImage& colour,
              const std::vector<cv::Point2d>& groundPoints, const SpTPOList& actors,
              const QVector<double>& calibrationVector, const int& frameIndex,
              CSynchronizer& stamp, vyrAbstractDataCalibrationWithDepth& calibration);

    void drawTrajectories(SpTPOList& actors, cv::Mat& homography, cv::Point2d& offset,
                          const int& camera);
    void drawTrajectoryProjection(const vyrTrajectory& trajectory,
                                  int colour, cv::Mat& homography, cv::Point2d& offset,
                                  const int& camera);
    void drawTrajectoryCentralPoint(const vyrTrajectory& trajectory,
                                    const int& colour, cv::Mat& homography, cv::Point2d& offset,
                                    const int& camera);
    void drawBoundingBox2D(const vyrDataActor& actor, const int& colour, const int& camera);
    void drawText(const vyrDataActor& actor, int colour, const int& camera);
    std::vector<QColor> initVectorColor();
    void printTPOFusionList(SpTPOList& fused);

    // The history filed so far, whole (its spilled frames read back), taken
    // under the history lock.
    FusionHistory historySnapshot();
    // Frames filed so far for a camera, without reading the history back.
    std::size_t framesFiled(int camera);

    // Frames of each camera the history keeps in memory, ten seconds of
    // video at 30 frames per second: nothing but the key-press operations,
    // which read the history whole, reads it; older frames go to a spill
    // on disk.
    static constexpr std::size_t framesKeptInMemory = 300;
    void setRootPath(const std::string& root);

    // The matching over the history filed so far on a matching object the
    // caller keeps, without a report; `fused` is the caller's list of fused
    // actors, of which the latest are kept. Runs on the caller's thread.
    SpTPOList performOnlineMatching(int, BipartiteMatching& matching, SpTPOList fused);

    // Where the key-press operations run; its progress is for the window.
    MatchingRunner& keyPressWork() { return *keyPressRunner; }
    // Waits for the key-press work asked for so far to end.
    void waitForKeyPressWork();
    // Stops the key-press work at its next step and waits for its thread.
    void stopKeyPressWork();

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
    // The key-press operations: the graphs and the matching are started on
    // the key-press work's thread and these return at once.
    void computeGraphs();
    void performOfflineMatching();
    void gnuPlot();

private:
    // The history the key-press operations read, filed under historyMutex.
    // Of each actor only what they read is filed; depth images and
    // calibrations are not filed at all: the matching does not read them,
    // and per frame they would grow without bound. The matching reads every
    // frame since the start, so the frames beyond framesKeptInMemory are
    // spilled to disk (HistorySpill.h) and read back for it.
    FusionHistory history;
    QMutex historyMutex;
    std::unique_ptr<MatchingRunner> keyPressRunner;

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
    unsigned int meetingsToTake = 0; // meetings made whose frames the master has not taken
    bool masterStarted = false;
    bool masterEnded = false;
    QVector<double> calibrationVectors[2];
    int frameIndices[2] = {0, 0};
    cv::Point2d displayOffset;
};
