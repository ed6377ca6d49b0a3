/*
 * Sorts the pixels of each mask into running counts and works the ratios out from them on demand.
 * Scores of several frames can be summed first, so a ratio weighs pixels, not frames.
 */
#include "MaskScore.h"

void MaskScore::add(const cv::Mat& mask, const cv::Mat& owner, const cv::Mat& castShadow)
{
    if (mask.size() != owner.size() || mask.size() != castShadow.size() || mask.type() != CV_8UC1 ||
        owner.type() != CV_8UC1 || castShadow.type() != CV_8UC1)
        return;
    for (int y = 0; y < mask.rows; ++y) {
        const uchar* m = mask.ptr<uchar>(y);
        const uchar* o = owner.ptr<uchar>(y);
        const uchar* s = castShadow.ptr<uchar>(y);
        for (int x = 0; x < mask.cols; ++x) {
            const bool fg = m[x] != 0;
            if (o[x]) {
                (fg ? truePositives : falseNegatives) += 1;
                // A person's pixel is never counted as shadow, even where castShadow is set too.
                continue;
            }
            falsePositives += fg;
            if (s[x]) {
                ++shadowPixels;
                shadowMarked += fg;
            }
        }
    }
}

void MaskScore::add(const MaskScore& o)
{
    truePositives += o.truePositives;
    falsePositives += o.falsePositives;
    falseNegatives += o.falseNegatives;
    shadowPixels += o.shadowPixels;
    shadowMarked += o.shadowMarked;
}

double MaskScore::precision() const
{
    const long long m = marked();
    // Nothing marked means nothing marked wrongly, hence 1 instead of a division by zero.
    return m ? double(truePositives) / double(m) : 1.0;
}

double MaskScore::recall() const
{
    const long long p = truePositives + falseNegatives;
    return p ? double(truePositives) / double(p) : 1.0;
}

double MaskScore::f1() const
{
    const double p = precision(), r = recall();
    // An empty mask over a visible person has precision 1 and recall 0, so F1 is 0; both at 0
    // would divide by zero.
    return p + r > 0 ? 2 * p * r / (p + r) : 0.0;
}

double MaskScore::shadowSuppression() const
{
    return shadowPixels ? 1.0 - double(shadowMarked) / double(shadowPixels) : 1.0;
}
