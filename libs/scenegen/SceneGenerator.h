#pragma once

#include "BodyModel.h"
#include "PersonTruth.h"
#include "SceneDescription.h"
#include "SceneRenderer.h"

#include <QString>

#include <memory>
#include <vector>

class vyrAbstractDataCalibrationWithDepth;

// Drives a scene frame by frame: poses every person, renders every camera
// and writes the chosen outputs under one folder per camera:
//   <out>/<camera>/frames/view%08d/raw/{depth.raw, color<stamp>.png}
//   <out>/<camera>/recorder/view%08d/{colour.png, depth.raw}
//   <out>/<camera>/recording/<day>/<hour>h/<minute>mn/...   (compressed)
//   <out>/<camera>/vyr_context.xml
//   <out>/<camera>/groundtruth.json, groundtruth.csv, skeleton.csv, mobiles.xml
//   <out>/<camera>/labels/label%08d.png, silhouette%08d.png
class SceneGenerator
{
public:
    struct Options
    {
        QString outDir;
        bool frames = true;
        bool recorder = false;
        bool compressed = false;
        bool context = true;
        bool truth = true;
        bool mobiles = true;
        bool labels = true;
        int firstFrame = 0;
        int lastFrame = -1; // -1: up to the end of the scene
        bool verbose = true;
    };

    explicit SceneGenerator(const SceneDescription& scene);
    ~SceneGenerator();

    bool run(const Options& options, QString* error);

    // One frame: the shapes of every person present and their ground truth
    // in the given camera, with the rendered images.
    void renderFrame(int frame, int camera, SceneRenderer::Frame& out, std::vector<PersonTruth>& truth);

    SceneRenderer& renderer(int camera) { return *m_renderers.at(size_t(camera)); }
    // A frame's person indices (index + 1) turned into person identifiers,
    // 16 bits: the label images.
    cv::Mat identifiers(const cv::Mat& owners) const;
    const std::vector<BodyModel>& bodies() const { return m_bodies; }
    // Seconds spent on posing and rendering (not writing) during run().
    double renderSeconds() const { return m_renderSeconds; }
    int renderedFrames() const { return m_renderedFrames; }

private:
    void collect(int frame);
    void truthFor(int frame, int camera, const SceneRenderer::Frame& image, std::vector<PersonTruth>& out);

    SceneDescription m_scene;
    std::vector<BodyModel> m_bodies;
    std::vector<std::unique_ptr<SceneRenderer>> m_renderers;
    // The system's calibration of each camera, for the image positions of the truth.
    std::vector<std::shared_ptr<vyrAbstractDataCalibrationWithDepth>> m_calibrations;
    // Current frame.
    int m_frame = -1;
    std::vector<Primitive> m_shapes;
    std::vector<BodyModel::Pose> m_poses;
    std::vector<BodyModel::Joints> m_joints;
    double m_renderSeconds = 0;
    int m_renderedFrames = 0;
};
