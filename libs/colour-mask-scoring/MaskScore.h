#pragma once

// Quality of foreground masks against the rendered ground truth: pixel
// precision, recall and F1 of the people's silhouettes, and how much of the
// people's cast shadows the masks leave out.

#include <opencv2/core/mat.hpp>

struct MaskScore
{
    long long truePositives = 0;  // person pixels marked
    long long falsePositives = 0; // other pixels marked
    long long falseNegatives = 0; // person pixels missed
    long long shadowPixels = 0;   // room pixels in a person's cast shadow
    long long shadowMarked = 0;   // ... of them marked foreground

    // mask: non-zero = foreground; owner: non-zero where a person is seen;
    // castShadow: non-zero where a person's shadow darkens the room. All of
    // one size (the mask is skipped otherwise).
    void add(const cv::Mat& mask, const cv::Mat& owner, const cv::Mat& castShadow);
    void add(const MaskScore& other);

    double precision() const;
    double recall() const;
    double f1() const;
    // Share of the cast-shadow pixels left out of the masks (1 when there
    // were none).
    double shadowSuppression() const;
    long long marked() const { return truePositives + falsePositives; }
};
