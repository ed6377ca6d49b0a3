#pragma once

#include "f2f/Parameters.h"

#include <QString>

#include <opencv2/core/types.hpp>

#include <map>
#include <ostream>
#include <set>
#include <vector>

namespace f2fTest {

// Feeds the frame-to-frame stage with detections made from the ground truth
// of a generated scene: each visible person's image box and 3-D size, with
// box and position noise, on the rendered colour image; chosen detections and
// whole frames can be left out as a detector would miss them.
struct SceneLinkingRun
{
    struct Options
    {
        QString scene; // scene description file
        int camera = 0;
        int firstFrame = 0;
        int frames = 30;
        int boxNoise = 3;        // pixels, each edge, uniform
        float positionNoise = 30; // millimetres, each axis, uniform
        unsigned seed = 7;
        std::set<int> emptyFrames;                // frames without any detection
        std::set<std::pair<int, int>> missed;     // (frame, person) detections left out
        int minVisiblePixels = 1500;              // smaller views are not detected
    };

    struct NodeInfo
    {
        int frame = 0;  // frame index in the run, from 0
        int person = 0; // ground-truth identifier
        cv::Rect box;   // as linked (clipped by the filter)
        // Father links as made in the node's frame (the window cuts them
        // when it drops the father's frame): father identifier, reliability.
        std::vector<std::pair<int, double>> fathers;
    };

    // Runs the stage over the frames; its trace lines go to standard output.
    bool run(const Options& options, const Parameters& parameters, QString* error);

    // The graph as text: per frame its nodes with person and box, and per
    // node its father links with the father's frame, person and reliability.
    void dump(std::ostream& out) const;

    std::map<int, NodeInfo> nodes;              // by node identifier
    std::vector<std::vector<int>> nodesOfFrame; // node identifiers per frame
    std::vector<std::set<int>> peopleOfFrame;   // persons detected per frame
};

} // namespace f2fTest
