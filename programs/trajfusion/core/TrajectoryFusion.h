#pragma once

#include "Tracklet.h"
#include "TrajFusionTypes.h"

#include <QSharedPointer>
#include <QVector>

#include <opencv2/core.hpp>

#include <string>
#include <vector>

class HungarianAlgorithm;
class vyrDataActor;

// Everything learnt about one fusion: a pair of trajectories (one per
// camera) that the matching associates, or a trajectory that stays alone.
// Segments are pieces of the trajectories: a two-camera part comes as two
// consecutive segments (first camera, then reference camera, same frames,
// both with `merge` set); a single-camera segment has `merge` clear.
class TrajectoryFusion
{
public:
    static constexpr double singleCameraCost = 99999.9;
    static constexpr int referenceCamera = 2;

    int fusionId = 0;
    int idA = 0;
    int idB = 0;
    int camA = 0;
    int camB = 0;
    std::vector<Tracklet> segments;
    std::vector<int> durations;
    std::vector<double> costs;
    std::vector<double> percentages;
    std::vector<std::vector<int>> shapeFrames;
    std::vector<QSharedPointer<vyrDataActor>> mergedActors;
    multiSync syncByReferenceFrame[2];
    multiSync syncByOwnFrame[2];
    int totalTime = 0;
    double timeScore = 0.0;
    double spaceScore = 0.0;
    double shapeScore = 0.0;

    // Appends a copy of `tracklet` to `fusion` as a segment of camera
    // `camera` (works on `fusion`, not on this object).
    void setTrackletSegmentInformation(TrajectoryFusion& fusion, Tracklet& tracklet, double cost,
                                       std::vector<int>& shapeFrames, int camera, bool merge);
    // Adds the master's frame correspondences; existing entries are kept.
    void setFrameCorrespondances(multiSync (&syncByReferenceFrame)[2],
                                 multiSync (&syncByOwnFrame)[2]);

    // TIME, SPACE and SHAPE figures of the segments.
    void computeMetrics();

    // Turns the segments not yet processed into fused actors (one per
    // frame, in the reference camera's image and time), links and smooths
    // the whole fused trajectory, plots it under rootPath (plotResults) and
    // returns its last actor (null when there is none).
    QSharedPointer<vyrDataActor> merge(HungarianAlgorithm& hungarianAlgorithm,
                                       QVector<double> (&calibrationVectors)[2],
                                       cv::Mat& homography,
                                       multiSync (&syncByReferenceFrame)[2],
                                       multiSync (&syncByOwnFrame)[2], std::string& rootPath,
                                       bool verbose);
    // The fused trajectory's data file and the plot of it beside the camera
    // trajectories it was made from. False (also kept in plotWritten) when a
    // file could not be written or gnuplot failed.
    bool plotResults(std::string rootPath, multiSync (&syncByOwnFrame)[2],
                     multiSync (&syncByReferenceFrame)[2]);
    bool plotWritten = true;

    void addTPO(int& fusionId, Tracklet& segment, QSharedPointer<vyrDataActor>& actor,
                cv::Mat& homography, HungarianAlgorithm& hungarianAlgorithm);
    void mergeTPO(int& fusionId, Tracklet& first, Tracklet& second,
                  QSharedPointer<vyrDataActor>& firstActor, QSharedPointer<vyrDataActor>& secondActor,
                  cv::Mat& homography, HungarianAlgorithm& hungarianAlgorithm);
    cv::Point3d updatePosition(Tracklet& segment, QSharedPointer<vyrDataActor>& actor);
    cv::Point3d updateMergedPosition(Tracklet& first, Tracklet& second,
                                     QSharedPointer<vyrDataActor>& firstActor,
                                     QSharedPointer<vyrDataActor>& secondActor);
    cv::Rect updateBoundingBox2D(int camera, cv::Rect box, cv::Mat& homography);
    cv::Rect updateMergedBoundingBox2D(QSharedPointer<vyrDataActor>& firstActor,
                                       QSharedPointer<vyrDataActor>& secondActor,
                                       cv::Mat& homography);
    CSynchronizer updateSync(QSharedPointer<vyrDataActor>& actor);
    bool TPOisEmpty(vyrDataActor& actor);
    void fillEmptyTPO(int frame, QSharedPointer<vyrDataActor>& actor);
    std::vector<unsigned int> setCamerasAssociation(int& fusionId,
                                                    HungarianAlgorithm& hungarianAlgorithm);
    void fillPOList();
    void movingAverageFilter(int window);

    void printOriginalTPO(int frame, QSharedPointer<vyrDataActor>& actor,
                          QVector<double> (&calibrationVectors)[2]);
    void printUpdatedTPO(QSharedPointer<vyrDataActor>& actor,
                         QVector<double> (&calibrationVectors)[2]);
    void printTPOList(std::vector<QSharedPointer<vyrDataActor>>& actors,
                      QVector<double> (&calibrationVectors)[2]);
    void print2DResult(std::vector<QSharedPointer<vyrDataActor>>& actors);

private:
    // Reference frame number of an actor: its own frame number looked up
    // in this record's correspondence of its camera; -1 when unknown.
    int referenceFrame(const vyrDataActor& actor) const;
};
