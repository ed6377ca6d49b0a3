#pragma once

#include "TrajFusionTypes.h"

#include <QVector>

#include <opencv2/core.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <string>

class HistorySpill;

// What the master files per frame and the offline operations read: each
// camera's actors and stamps under its frame numbers (camera index 1 is the
// time reference), the calibrations and the ground-plane homography from
// camera 0's image to camera 1's.
//
// The matching reads every frame filed since the start, so a history that
// the master fills for as long as the program runs would grow without end.
// With a spill, each camera keeps its latest `keptFrames` frames (and stamps)
// in memory and the older ones go to the spill on disk; whole() reads them
// back. Without one (the default) everything stays in memory.
struct FusionHistory
{
    std::map<unsigned int, SpTPOList> actorsByFrame[2];
    multiSync syncByReferenceFrame[2]; // [c][reference frame] = stamp of camera c
    multiSync syncByOwnFrame[2];       // [c][own frame of c] = stamp of the reference camera
    QVector<double> calibrationVectors[2];
    cv::Mat homography = cv::Mat::eye(3, 3, CV_64F);
    std::string rootPath; // ends with a path separator

    std::shared_ptr<HistorySpill> spill;
    std::size_t keptFrames = 0;

    // Files one cycle, as the master does once both cameras met; with a
    // spill, the camera's frames beyond keptFrames then go to it, oldest
    // first (they stay in memory when the spill cannot be written).
    void file(int camera, unsigned int ownFrame, const SpTPOList& actors,
              const CSynchronizer& ownStamp, unsigned int referenceFrame,
              const CSynchronizer& referenceStamp);

    // The history as filed since the start, without a spill: the spilled
    // frames read back, then those in memory over them. False in `complete`
    // when the spill could not be read back (the frames in memory are there).
    FusionHistory whole(bool* complete = nullptr) const;

    // Frames filed for a camera, in memory and spilled.
    std::size_t framesFiled(int camera) const;

private:
    void spillBeyondKept(int camera);
};
