#pragma once

#include "Tracklet.h"
#include "TrajFusionTypes.h"

#include <QVector>

#include <opencv2/core.hpp>

#include <map>
#include <set>
#include <vector>

// Cuts one camera's history (own frame number to actors) into one tracklet
// per actor identifier, in order of each actor's last frame, latest first.
// Any identifier is accepted.
void getTrackletsPerFrame(std::map<unsigned int, SpTPOList>& history,
                          std::vector<Tracklet>& tracklets, int cameraIndex,
                          QVector<double>& calibrationVector, multiSync (&syncByOwnFrame)[2],
                          cv::Mat& homography, bool verbose);

// One frame's part of the extraction: a tracklet for each actor of `actors`
// whose identifier is not yet in `seen` (which then holds it), filled from
// the whole history.
void getTrackletList(std::map<unsigned int, SpTPOList>& history, SpTPOList& actors,
                     std::vector<Tracklet>& tracklets, std::set<unsigned int>& seen, int cameraIndex,
                     QVector<double>& calibrationVector, multiSync (&syncByOwnFrame)[2],
                     cv::Mat& homography);
