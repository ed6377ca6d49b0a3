#pragma once

// Renders frames of a small scene in memory for the detection tests: depth
// as the detection reads it, the label images and the ground truth.

#include "CalibrationParameter.h"
#include "SceneGenerator.h"
#include "TDepthBgSub.h"
#include "bvCommon.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <vector>

class SceneFixture
{
public:
    struct Rendered
    {
        SceneRenderer::Frame frame;
        std::vector<PersonTruth> truth;
        TOMatrix<int> depth;
        // Box of the person's measured pixels (label image), person index.
        Rect measuredBox(int index) const;
    };

    // `scene` holds %1 where the people array goes.
    SceneFixture(const char* scene, const char* people);

    Rendered render(int frame);
    CalibrationParameter calibration() const;
    // The room's floor {a, b, c, d} in camera millimetres (a x + b y + c z +
    // d = 0), as the people detection is given it.
    std::vector<double> floorPlane() const;
    // Learns frames first, first + 2, ... (`count` of them) into the model,
    // each as often as the detection's start-up learning does in all.
    void learn(DepthBgSub::TDepthBgSub<DepthBgSub::CDepthPix>& bg, int first, int count);
    TOMatrix<int> foreground(DepthBgSub::TDepthBgSub<DepthBgSub::CDepthPix>& bg, const TOMatrix<int>& depth) const;

private:
    SceneDescription m_scene;
    std::unique_ptr<SceneGenerator> m_generator;
};
