#pragma once

// The generated two-camera room in tests and benchmarks: its cameras laid out
// as the fusion program's folders, and fused trajectories against its ground
// truth in the reference camera's image. `scene` is the generator's output
// folder (cam0/, cam1/).

#include "FusionHistory.h"
#include "Geometry.h"
#include "SavedHistory.h"
#include "vyrDataActor.h"

#include <QDir>
#include <QFile>
#include <QSharedPointer>
#include <QString>

#include <opencv2/core.hpp>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace twoCameraRun {

inline QString cameraFolder(const QString& scene, int camera)
{
    return scene + "/cam" + QString::number(camera) + "/";
}

// Copies the named files of each camera into root + "initVideo1/" (camera 0)
// and "initVideo2/" (camera 1). False when a file could not be copied.
inline bool copyCameraFiles(const QString& scene, const QString& root, std::initializer_list<const char*> files)
{
    bool copied = true;
    for (int c = 0; c < 2; ++c) {
        const QString folder = root + "initVideo" + QString::number(c + 1) + "/";
        QDir().mkpath(folder);
        for (const char* file : files)
            copied = QFile::copy(cameraFolder(scene, c) + file, folder + file) && copied;
    }
    return copied;
}

// The scene as a saved history under `root` (ends with a separator): each
// camera's context and ground-truth actors.
inline bool makeSavedHistory(const QString& scene, const QString& root)
{
    return copyCameraFiles(scene, root, {"vyr_context.xml", "mobiles.xml"});
}

// The fusion program's root under `root` (ends with a separator): each
// camera's context, the tracker's parameters and the results folder.
inline bool makeProgramRoot(const QString& scene, const QString& root, const QString& trackerParameters)
{
    bool made = copyCameraFiles(scene, root, {"vyr_context.xml"});
    for (int c = 0; c < 2; ++c)
        made = QFile::copy(trackerParameters, root + "initVideo" + QString::number(c + 1) + "/paramTracking.txt") &&
               made;
    return QDir().mkpath(root + "results") && made;
}

// A parameter folder for the tests' ground-truth detection: one line per
// camera, in camera order.
inline bool makeTruthDetection(const QString& scene, const QString& folder)
{
    QDir().mkpath(folder);
    QFile parameters(folder + "/paramsNew.txt");
    if (!parameters.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (int c = 0; c < 2; ++c)
        parameters.write(("groundTruthMobiles " + cameraFolder(scene, c) + "mobiles.xml\n").toUtf8());
    return true;
}

// True person -> frame number -> where the person stands in the reference
// camera's image: the ground-truth floor point, projected.
using Paths = std::map<unsigned int, std::map<unsigned int, cv::Point2d>>;

// The paths of the ground-truth actors of a history (camera 1).
inline Paths inReference(const FusionHistory& truth)
{
    Paths paths;
    for (const auto& frame : truth.actorsByFrame[1])
        for (const auto& actor : frame.second) {
            const cv::Point3f p = actor->getCurrentPosition();
            cv::Point3d position(p.x, p.y, p.z);
            paths[actor->getIdent()][frame.first] = Geometry::point3Dto2D(position, truth.calibrationVectors[1], false);
        }
    return paths;
}

// The scene's ground-truth paths, read back through a saved history laid
// out under `scratch` (ends with a separator). Empty, with `error`, when it
// cannot be read.
inline Paths truthOf(const QString& scene, const QString& scratch, QString& error)
{
    FusionHistory truth;
    QDir(scratch).removeRecursively();
    if (!makeSavedHistory(scene, scratch)) {
        error = "the scene's files could not be copied to " + scratch;
        return {};
    }
    if (!SavedHistory::load(scratch.toStdString(), truth, error))
        return {};
    return inReference(truth);
}

// A camera's floor: the plane through its scene context's zone vertices
// (camera millimetres), and image points carried onto it.
struct Floor
{
    QVector<double> calibration;
    cv::Vec4d plane; // n . X + d = 0, |n| = 1
    bool ok = false;

    explicit Floor(const QString& contextFile)
    {
        SavedHistory::Context context;
        QString error;
        if (!SavedHistory::readContext(contextFile.toStdString(), context, error))
            return;
        calibration = context.calibration;
        std::vector<cv::Point3d> vertices;
        for (const auto& zone : context.zones)
            vertices.insert(vertices.end(), zone.begin(), zone.end());
        if (vertices.size() < 3)
            return;
        cv::Mat points(int(vertices.size()), 3, CV_64F);
        cv::Point3d centre(0, 0, 0);
        for (const auto& v : vertices)
            centre += v;
        centre *= 1.0 / double(vertices.size());
        for (int i = 0; i < points.rows; ++i) {
            points.at<double>(i, 0) = vertices[size_t(i)].x - centre.x;
            points.at<double>(i, 1) = vertices[size_t(i)].y - centre.y;
            points.at<double>(i, 2) = vertices[size_t(i)].z - centre.z;
        }
        cv::SVD svd(points, cv::SVD::FULL_UV);
        const cv::Vec3d n(svd.vt.at<double>(2, 0), svd.vt.at<double>(2, 1), svd.vt.at<double>(2, 2));
        plane = cv::Vec4d(n[0], n[1], n[2], -n.dot(cv::Vec3d(centre.x, centre.y, centre.z)));
        ok = true;
    }

    // Signed distance of a point (camera millimetres) from the floor plane.
    double distance(const cv::Point3d& p) const
    {
        return plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
    }

    // The floor point seen at image point p; false when its ray misses.
    bool at(const cv::Point2d& p, cv::Point3d& floor) const
    {
        const cv::Vec3d ray((p.x - calibration[2]) / calibration[0], (p.y - calibration[6]) / calibration[5], 1.0);
        const double along = plane[0] * ray[0] + plane[1] * ray[1] + plane[2] * ray[2];
        if (!ok || std::abs(along) < 1e-12)
            return false;
        const double t = -plane[3] / along;
        if (t <= 0)
            return false;
        floor = cv::Point3d(ray[0] * t, ray[1] * t, ray[2] * t);
        return true;
    }

    // Distance on the floor in centimetres between two image points.
    bool centimetres(const cv::Point2d& a, const cv::Point2d& b, double& distance) const
    {
        cv::Point3d fa;
        cv::Point3d fb;
        if (!at(a, fa) || !at(b, fb))
            return false;
        distance = cv::norm(fa - fb) / 10.0;
        return true;
    }
};

struct Followed
{
    unsigned int person = 0;          // the true person the trajectory keeps closest to
    double worst = 0.0;               // its largest distance to that person, pixels
    double sum = 0.0;                 // the sum of those distances
    std::vector<unsigned int> frames; // frame numbers of the positions compared
    size_t unmatched = 0;             // fused positions at frames the person is not in
};

// Whether a fused actor stands for a place: a placeholder ("EMPTY") marks
// a frame at which its trajectory had no position.
inline bool placed(const vyrDataActor& actor)
{
    return actor.getType() != "EMPTY";
}

// The true person a fused trajectory keeps closest to, over its placed
// actors.
inline Followed follow(const std::vector<QSharedPointer<vyrDataActor>>& trajectory, const Paths& truth)
{
    Followed best;
    double bestSum = std::numeric_limits<double>::infinity();
    for (const auto& candidate : truth) {
        Followed f;
        f.person = candidate.first;
        for (const auto& actor : trajectory) {
            if (!placed(*actor))
                continue;
            const auto at = candidate.second.find(actor->getSync().getFrameNumber());
            if (at == candidate.second.end()) {
                ++f.unmatched;
                continue;
            }
            const cv::Point3f p = actor->getCurrentPosition();
            const double error = std::hypot(p.x - at->second.x, p.y - at->second.y);
            f.sum += error;
            f.worst = std::max(f.worst, error);
            f.frames.push_back(at->first);
        }
        if (f.sum < bestSum) {
            bestSum = f.sum;
            best = f;
        }
    }
    return best;
}

} // namespace twoCameraRun
