#pragma once

// Labelled scenes for the depth people detection: generated rooms with one
// to three people, and the matching of detected objects and head candidates
// against the generator's ground truth. The training tool and the accuracy
// benchmark share them; a scene is fully given by its number (fixed seeds).

#include "CalibrationParameter.h"
#include "DepthObj.h"
#include "PersonTruth.h"
#include "SceneDescription.h"
#include "TOMatrix.h"

#include <opencv2/core.hpp>

#include <QByteArray>

#include <vector>

namespace trainingScenes {

// Scenes 0 ... 999 are for training, 1000 and above are held out.
const int kHeldOutFirst = 1000;

struct Options
{
    int people = -1;          // 1 ... 3; -1: drawn from the seed
    double duration = 8.0;    // seconds
    bool postures = true;     // some people sit down and stand up again
    bool distractors = true;  // furniture with head-like tops
};

// The scene's JSON text (one camera "cam0", 640 x 480, 30 frames a second;
// people walk in after the first second).
QByteArray sceneJson(int number, const Options& options = Options());

// The person of the truth list whose measured pixels make up most of the
// object (at least `minShare` of its pixels), or -1.
int ownerOf(const DepthObj& obj, const cv::Mat& measured, const std::vector<PersonTruth>& truth,
            double minShare = 0.3);

// Distance band of a camera point: 0 for 1-2 m, 1 for 2-3 m, 2 for 3-4 m,
// 3 for 4-5 m, -1 outside 1-5 m (horizontal distance from the camera).
int distanceBand(const cv::Point3d& camera);
const char* distanceBandName(int band);

} // namespace trainingScenes
