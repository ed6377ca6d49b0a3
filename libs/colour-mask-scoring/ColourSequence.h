#pragma once

// The colour frames of one camera of a generated scene with their ground
// truth (person pixels, people's cast shadows), rendered into memory.

#include <QString>

#include <opencv2/core/mat.hpp>

#include <vector>

struct ColourFrame
{
    cv::Mat colour;     // CV_8UC3, BGR
    cv::Mat owner;      // CV_8UC1, non-zero where a person is seen
    cv::Mat castShadow; // CV_8UC1, non-zero where a person's shadow darkens the room
};

// Renders frames [first, last] (last -1: to the scene's end) of camera
// `camera` of the scene in `json`; false with *error set when the scene is
// refused.
bool renderColourSequence(const QByteArray& json, int camera, int first, int last, std::vector<ColourFrame>& out,
                          QString* error);
