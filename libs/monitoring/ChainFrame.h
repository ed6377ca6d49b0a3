#pragma once

#include "CSynchronizer.h"
#include "vyrDataImage.h"

#include <opencv2/core/mat.hpp>

#include <cstddef>

// A frame of a replay loop: its stamp, its images and its place in the run;
// `shown`, for a program that displays the colour image as read, a copy of
// it taken before the chain works on the frame.
struct ChainFrame
{
    CSynchronizer stamp;
    vyrDataImage colour;
    vyrDataImage depth;
    std::size_t index = 0;
    cv::Mat shown;
};
