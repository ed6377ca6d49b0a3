#pragma once

#include "FusionHistory.h"

#include <QString>

#include <opencv2/core.hpp>

#include <string>
#include <vector>

// A two-camera history saved on disk, read back for the offline matching:
// under the root, "initVideo1/" (camera 0) and "initVideo2/" (camera 1,
// the time reference) each hold the camera's scene-context file
// "vyr_context.xml" (intrinsic matrix and ground zones) and its tracked
// people as mobile-object XML, "mobiles.xml". Frames of the same number
// are taken as simultaneous. The ground-plane homography is estimated from
// the zone vertices of both cameras, projected with each file's intrinsics.
class SavedHistory
{
public:
    struct Context
    {
        QVector<double> calibration;                 // the 16 values of the intrinsic matrix
        std::vector<std::vector<cv::Point3d>> zones; // vertices, camera millimetres
    };

    static bool load(const std::string& rootPath, FusionHistory& history, QString& error);

    // All 16 numbers of the intrinsic matrix are required.
    static bool readContext(const std::string& path, Context& context, QString& error);
    static std::vector<cv::Point2d> projectedZoneVertices(const Context& context);
    // Refuses fewer than 4 pairs and a homography that is empty or singular.
    static bool groundHomography(const std::vector<cv::Point2d>& source,
                                 const std::vector<cv::Point2d>& destination, cv::Mat& homography,
                                 QString& error);
};
