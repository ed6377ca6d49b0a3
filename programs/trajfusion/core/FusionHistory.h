#pragma once

#include "TrajFusionTypes.h"

#include <QVector>

#include <opencv2/core.hpp>

#include <map>
#include <string>

// What the master files per frame and the offline operations read: each
// camera's actors and stamps under its frame numbers (camera index 1 is the
// time reference), the calibrations and the ground-plane homography from
// camera 0's image to camera 1's.
struct FusionHistory
{
    std::map<unsigned int, SpTPOList> actorsByFrame[2];
    multiSync syncByReferenceFrame[2]; // [c][reference frame] = stamp of camera c
    multiSync syncByOwnFrame[2];       // [c][own frame of c] = stamp of the reference camera
    QVector<double> calibrationVectors[2];
    cv::Mat homography = cv::Mat::eye(3, 3, CV_64F);
    std::string rootPath; // ends with a path separator

    // Files one cycle, as the master does once both cameras met.
    void file(int camera, unsigned int ownFrame, const SpTPOList& actors,
              const CSynchronizer& ownStamp, unsigned int referenceFrame,
              const CSynchronizer& referenceStamp);
};
