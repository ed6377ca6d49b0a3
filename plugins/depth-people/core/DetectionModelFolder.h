#pragma once

// Writes a complete model folder of the detection: the parameter file
// "paramsNew.txt" and every file it names, in the forms their loaders read.
// Used by the training tool and by tests that need a folder of models.

#include "CalibrationParameter.h"
#include "HeadFeatureModels.h"
#include "HeadFeaturePos.h"
#include "SkeletonModel.h"

#include <opencv2/core.hpp>

#include <string>

namespace cv { namespace ml { class SVM; } }

struct DetectionModelFolder
{
    cv::Ptr<cv::ml::SVM> svm;          // head-shoulder machine (896 inputs)
    HeadFeatureModels goodModel;       // head features of true heads
    HeadFeatureModels noiseModel;      // head features of false candidates
    std::string headProbabilityModel;  // the head classifier's model, dlib's binary form
    HeadFeaturePos headTemplate;       // 28 positions
    skeleton::SkeletonModel skeletonModel;
    CalibrationParameter camera;
    int areaThreshold = 50000;
    std::string backgroundFile = "none";
    bool removeObjEdge = false;
    std::string backgroundSubAlgo = "default";

    // File names inside the folder.
    static const char* const svmFile;            // "headShoulderSvm.yml.gz"
    static const char* const headModelsFile;     // "headModels.txt"
    static const char* const headShoulderFile;   // "headShoulderModel.txt"
    static const char* const classifierFile;     // "headClassifier.txt"
    static const char* const probabilityFile;    // "headProbability.dat"
    static const char* const templateFile;       // "headTemplate.txt"
    static const char* const skeletonFile;       // "skeletonModel.txt"
    static const char* const cameraFile;         // "cameraParams.txt"
    static const char* const parameterFile;      // "paramsNew.txt"

    // Writes every file into `directory` (which must exist); false with the
    // file named in `error` when one cannot be written.
    bool write(const std::string& directory, std::string& error) const;
};

void writeGaussian(std::ostream& out, const GaussianParams& g);
void writeHeadFeatureModels(std::ostream& out, const HeadFeatureModels& m);
// A position list in the form loadListPos reads: label, "size:" n, "col:" "line:" pairs.
void writePositionList(std::ostream& out, const char* label, const std::list<Pos>& list);
void writeSkeletonModel(std::ostream& out, const skeleton::SkeletonModel& m);
