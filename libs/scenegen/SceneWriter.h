#pragma once

#include "PersonTruth.h"
#include "SceneDescription.h"

#include <QDateTime>
#include <QFile>
#include <QString>

#include <opencv2/core.hpp>

#include <vector>

class SceneRenderer;

// The files that the generator writes, each in the format the system's
// readers expect.
class SceneWriter
{
public:
    // Raw depth frame: int32 rows, int32 columns, then float32 metres row by
    // row. Each value is chosen so that the readers' conversion back to
    // millimetres (metres x 1000 in single precision, truncated) gives the
    // millimetre value exactly.
    static bool writeDepthRaw(const QString& path, const cv::Mat& depthMm);
    static float metresFromMillimetres(int mm);

    // Monitoring programs' frame folder: root/view%08d/raw/depth.raw and
    // root/view%08d/raw/color<YYYYMMDDhhmmssmmm>.png; with a camera, also
    // its calibration.yml there (writeCalibration).
    static bool writeFrameFolder(const QString& root, int frame, const QDateTime& stamp, const cv::Mat& depthMm,
                                 const cv::Mat& colourBgr, const SceneDescription::Camera* camera = nullptr);
    // Recorder's frame folder: root/view%08d/colour.png (RGBA) and depth.raw;
    // with a camera, also its calibration.yml there.
    static bool writeRecorderFolder(const QString& root, int frame, const cv::Mat& depthMm, const cv::Mat& colourBgr,
                                    const SceneDescription::Camera* camera = nullptr);
    // The zone editor's camera file, folder + "/calibration.yml": the depth
    // camera's 3 x 3 intrinsic matrix "depth_intrinsics" (fx, fy, cx, cy in
    // pixels), which the editor needs beside an image to save its zones.
    static bool writeCalibration(const QString& folder, const SceneDescription::Camera& camera);
    static QString stampText(const QDateTime& t); // YYYYMMDDhhmmssmmm
    // Label images of a frame, 16-bit PNGs of person identifiers (0: no
    // person): root/label%08d.png where the depth measures the person,
    // root/silhouette%08d.png wherever the person is seen.
    static bool writeLabels(const QString& root, int frame, const cv::Mat& measuredIds, const cv::Mat& seenIds);

    // Scene-context file with the zones (closed floor polygons), the
    // furniture (object cubes) and the calibration keys of one camera.
    // Coordinates are the camera space in millimetres; the extrinsic matrix
    // is the identity, as the zone editor writes it.
    static bool writeContext(const QString& path, const SceneDescription& scene, const SceneRenderer& camera);

    // Ground truth of one camera as JSON (all frames) and CSV (one row per
    // person and frame).
    struct TruthFrame
    {
        int frame = 0;
        QDateTime time;
        std::vector<PersonTruth> persons;
    };
    struct TruthWalk
    {
        int id = 0;
        int firstFrame = 0, lastFrame = 0;
        double distance = 0, speed = 0, cadence = 0, stepLength = 0;
        int steps = 0;
        QString label;
    };
    static bool writeTruthJson(const QString& path, const SceneDescription& scene, const SceneRenderer& camera,
                               const std::vector<TruthFrame>& frames, const std::vector<TruthWalk>& walks = {});
    static bool writeTruthCsv(const QString& path, const std::vector<TruthFrame>& frames);
    // The skeletons, one row per frame, person and joint.
    static bool writeSkeletonCsv(const QString& path, const std::vector<TruthFrame>& frames);
};
