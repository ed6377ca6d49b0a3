/*
 * Supplies the steps around feature selection: grey bytes become a float image, which can be
 * smoothed and differentiated, and scored candidates become a spaced feature list. Smoothing and
 * gradients share one kernel builder, run anew on each call, and apply its results as separable
 * filters. The distance pass is greedy, so candidates must go through _sortCandidates before
 * _enforceMinimumDistance, or weaker points could block stronger ones. The only state kept between
 * calls is the verbosity; everything else lives in the arguments.
 */
#include "f2f/KltKit.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fstream>

int KLT_verbose = 1;

void KLTSetVerbosity(int verbosity)
{
    KLT_verbose = verbosity;
}

// Prints whatever the verbosity is, since KLT_verbose is not consulted here.
void KLTWarning(const char* format, ...)
{
    std::fprintf(stderr, "KLT Warning: ");
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fprintf(stderr, "\n");
    std::fflush(stderr);
}

// The loop runs to nFeatures, not to the vector's size, so the two must agree.
int KLTCountRemainingFeatures(const KLT_FeatureListRec& fl)
{
    int count = 0;
    for (int i = 0; i < fl.nFeatures; ++i)
        if (fl.feature[i].val >= 0)
            ++count;
    return count;
}

// Scales with the longer window side: the default 7 x 7 window and factor 0.1 give a sigma of 0.7.
float _KLTComputeSmoothSigma(const KLT_TrackingContextRec& tc)
{
    return tc.smooth_sigma_fact * static_cast<float>(std::max(tc.window_width, tc.window_height));
}

cv::Mat _KLTCreateFloatImage(int ncols, int nrows)
{
    // cv::Mat takes rows first, the reverse of this function's parameter order.
    return cv::Mat(nrows, ncols, CV_32FC1, cv::Scalar(0));
}

void _KLTToFloatImage(const KLT_PixelType* img, int ncols, int nrows, cv::Mat& floatimg)
{
    // The temporary Mat only wraps the caller's bytes, which must be tightly packed rows;
    // convertTo reads them and writes into floatimg's own storage, so the const_cast leads to no
    // write.
    cv::Mat(nrows, ncols, CV_8UC1, const_cast<KLT_PixelType*>(img)).convertTo(floatimg, CV_32F);
}

namespace {

// Gaussian and Gaussian-derivative kernels of one sigma, each cut where its
// values fall below 1 % of its largest one (at most 71 taps); the Gaussian
// sums to 1, the derivative answers 1 to a ramp of slope 1.
struct Kernels
{
    cv::Mat gauss;
    cv::Mat gaussderiv;
};

Kernels makeKernels(float sigma)
{
    const int maxHalfWidth = 35;
    const float factor = 0.01f;
    std::vector<float> g(2 * maxHalfWidth + 1), d(2 * maxHalfWidth + 1);
    float maxGauss = 1.0f, maxDeriv = 0.0f;
    for (int i = -maxHalfWidth; i <= maxHalfWidth; ++i) {
        g[i + maxHalfWidth] = std::exp(-i * i / (2 * sigma * sigma));
        d[i + maxHalfWidth] = i * g[i + maxHalfWidth];
        maxDeriv = std::max(maxDeriv, std::fabs(d[i + maxHalfWidth]));
    }
    // Walks inwards from the left end until a tap reaches 1 % of the maximum; the left half is
    // enough because both kernels have symmetric magnitudes. For sigma 1, g(4) is about 0.0003 and
    // g(3) about 0.011, so the half width is 3 and the kernel has 7 taps.
    auto halfWidth = [&](const std::vector<float>& k, float max) {
        int hw = maxHalfWidth;
        while (hw > 0 && std::fabs(k[maxHalfWidth - hw]) / max < factor)
            --hw;
        return hw;
    };
    const int hg = halfWidth(g, maxGauss);
    const int hd = maxDeriv > 0 ? halfWidth(d, maxDeriv) : 1;
    Kernels k;
    k.gauss.create(2 * hg + 1, 1, CV_32F);
    k.gaussderiv.create(2 * hd + 1, 1, CV_32F);
    float sum = 0.0f;
    for (int i = -hg; i <= hg; ++i)
        sum += g[i + maxHalfWidth];
    for (int i = -hg; i <= hg; ++i)
        k.gauss.at<float>(i + hg) = g[i + maxHalfWidth] / sum;
    // A ramp of slope 1 has the value i at offset i, so its raw response is the sum of i * d(i);
    // dividing by that makes the response 1 despite the cut tails.
    float den = 0.0f;
    for (int i = -hd; i <= hd; ++i)
        den += i * d[i + maxHalfWidth];
    for (int i = -hd; i <= hd; ++i)
        k.gaussderiv.at<float>(i + hd) = d[i + maxHalfWidth] / den;
    return k;
}

} // namespace

void _KLTComputeSmoothedImage(const cv::Mat& img, float sigma, cv::Mat& smooth)
{
    const Kernels k = makeKernels(sigma);
    cv::sepFilter2D(img, smooth, CV_32F, k.gauss, k.gauss, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
}

void _KLTComputeGradients(const cv::Mat& img, float sigma, cv::Mat& gradx, cv::Mat& grady)
{
    // Correlation with i * g(i): the value at x + i weighs i, so a rising
    // ramp gives a positive gradient.
    const Kernels k = makeKernels(sigma);
    // The first kernel runs along x and the second along y, so each gradient is differentiated in
    // its own direction and smoothed across it. Repeating the edge pixels avoids a false step at
    // the border.
    cv::sepFilter2D(img, gradx, CV_32F, k.gaussderiv, k.gauss, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    cv::sepFilter2D(img, grady, CV_32F, k.gauss, k.gaussderiv, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
}

bool _KLTWriteFloatImageToPGM(const cv::Mat& img, const std::string& filename)
{
    double low = 0, high = 0;
    cv::minMaxLoc(img, &low, &high);
    cv::Mat bytes;
    // A flat image gets scale 0 and comes out black instead of dividing by zero. For values from
    // -20 to 30 the scale is 5.1 and the offset 102, giving 0 and 255.
    const double scale = high > low ? 255.0 / (high - low) : 0.0;
    img.convertTo(bytes, CV_8U, scale, -low * scale);
    std::ofstream out(filename, std::ios::binary);
    if (!out)
        return false;
    out << "P5\n" << img.cols << " " << img.rows << "\n255\n";
    for (int r = 0; r < bytes.rows; ++r)
        out.write(reinterpret_cast<const char*>(bytes.ptr(r)), bytes.cols);
    return static_cast<bool>(out);
}

void _sortCandidates(std::vector<KLT_Candidate>& points)
{
    // Stable, so candidates of equal value keep their incoming order and the selection stays
    // repeatable.
    std::stable_sort(points.begin(), points.end(),
                     [](const KLT_Candidate& a, const KLT_Candidate& b) { return a.val > b.val; });
}

namespace {

void fillFeaturemap(int x, int y, std::vector<unsigned char>& featuremap, int mindist, int ncols, int nrows)
{
    // Clipping to the image keeps the writes inside the map even when the centre lies near or
    // beyond the border.
    for (int iy = std::max(y - mindist, 0); iy <= std::min(y + mindist, nrows - 1); ++iy)
        for (int ix = std::max(x - mindist, 0); ix <= std::min(x + mindist, ncols - 1); ++ix)
            featuremap[static_cast<std::size_t>(iy) * ncols + ix] = 1;
}

} // namespace

void _enforceMinimumDistance(const std::vector<KLT_Candidate>& points, KLT_FeatureListRec& fl, int ncols,
                             int nrows, int mindist, int min_eigenvalue, bool overwriteAll)
{
    std::vector<unsigned char> featuremap(static_cast<std::size_t>(ncols) * nrows, 0);
    // The map marks the squares of half size mindist - 1 around the features.
    --mindist;
    // Features being kept claim their surroundings first, so that replacements cannot land beside
    // them; fractional positions are cut to whole pixels. With mindist 10, a feature at column 50
    // blocks columns 41 to 59, and 60 is free again.
    if (!overwriteAll)
        for (int i = 0; i < fl.nFeatures; ++i)
            if (fl.feature[i].val >= 0)
                fillFeaturemap(static_cast<int>(fl.feature[i].x), static_cast<int>(fl.feature[i].y), featuremap,
                               mindist, ncols, nrows);

    int indx = 0;
    for (const KLT_Candidate& p : points) {
        if (p.x < 0 || p.x >= ncols || p.y < 0 || p.y >= nrows)
            continue;
        // In replace mode, steps over live entries so that their positions and values survive.
        while (!overwriteAll && indx < fl.nFeatures && fl.feature[indx].val >= 0)
            ++indx;
        // The list is full, so no entry is left to clear.
        if (indx >= fl.nFeatures)
            return;
        // A rejected candidate leaves indx where it is, and the next one competes for the same
        // entry.
        if (!featuremap[static_cast<std::size_t>(p.y) * ncols + p.x] && p.val >= min_eigenvalue) {
            fl.feature[indx].x = static_cast<float>(p.x);
            fl.feature[indx].y = static_cast<float>(p.y);
            fl.feature[indx].val = p.val;
            fillFeaturemap(p.x, p.y, featuremap, mindist, ncols, nrows);
            ++indx;
        }
    }
    // No candidate left: the remaining entries (in replace mode the empty
    // ones) become empty.
    for (; indx < fl.nFeatures; ++indx)
        if (overwriteAll || fl.feature[indx].val < 0)
            fl.feature[indx] = KLT_FeatureRec{};
}

bool ppmWriteFileRGB(const std::string& filename, const unsigned char* redimg, const unsigned char* greenimg,
                     const unsigned char* blueimg, int ncols, int nrows)
{
    std::ofstream out(filename, std::ios::binary);
    if (!out)
        return false;
    out << "P6\n" << ncols << " " << nrows << "\n255\n";
    // Holds one interleaved row, so each row needs a single write; the planes are read as packed
    // rows of ncols bytes.
    std::vector<char> row(static_cast<std::size_t>(ncols) * 3);
    for (int r = 0; r < nrows; ++r) {
        for (int c = 0; c < ncols; ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * ncols + c;
            row[3 * c] = static_cast<char>(redimg[i]);
            row[3 * c + 1] = static_cast<char>(greenimg[i]);
            row[3 * c + 2] = static_cast<char>(blueimg[i]);
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    return static_cast<bool>(out);
}
