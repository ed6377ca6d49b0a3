#pragma once

// The parts of a KLT feature tracker that the box-restricted feature
// selection builds on: tracking context, feature list and table, the
// process-wide verbosity, warnings, float images with Gaussian smoothing and
// gradients, the minimum-distance pass and PPM/PGM writing. Names and
// defaults follow the published KLT tracker; images are cv::Mat.

#include <opencv2/core/mat.hpp>

#include <memory>
#include <string>
#include <vector>

using KLT_PixelType = unsigned char;

// Loss code of an empty feature entry.
constexpr int KLT_NOT_FOUND = -1;

// The three images of one pyramid; level 0 is the full-size float image.
struct KLT_PyramidRec
{
    std::vector<cv::Mat> img;
};

struct KLT_TrackingContextRec
{
    int mindist = 10;
    int window_width = 7;
    int window_height = 7;
    bool sequentialMode = false;
    bool smoothBeforeSelecting = true;
    bool writeInternalImages = false;
    int min_eigenvalue = 1;
    float grad_sigma = 1.0f;
    float smooth_sigma_fact = 0.1f;
    int nSkippedPixels = 0;
    int borderx = 24;
    int bordery = 24;
    // Pyramids of the previous image (sequential mode); null when none.
    std::shared_ptr<KLT_PyramidRec> pyramid_last;
    std::shared_ptr<KLT_PyramidRec> pyramid_last_gradx;
    std::shared_ptr<KLT_PyramidRec> pyramid_last_grady;
};
using KLT_TrackingContext = KLT_TrackingContextRec*;

// val 0: followed by tracking; > 0: just selected, its trackability;
// < 0: no feature.
struct KLT_FeatureRec
{
    float x = -1.0f;
    float y = -1.0f;
    int val = KLT_NOT_FOUND;
};

struct KLT_FeatureListRec
{
    explicit KLT_FeatureListRec(int n = 0) : nFeatures(n), feature(static_cast<std::size_t>(n)) {}
    int nFeatures;
    std::vector<KLT_FeatureRec> feature;
};
using KLT_FeatureList = KLT_FeatureListRec*;

// feature[j][i]: feature j in frame i.
struct KLT_FeatureTableRec
{
    int nFrames = 0;
    int nFeatures = 0;
    std::vector<std::vector<KLT_FeatureRec>> feature;
};
using KLT_FeatureTable = KLT_FeatureTableRec*;

// Console reports are written while this is above 0 (1 at start).
extern int KLT_verbose;
void KLTSetVerbosity(int verbosity);

// "KLT Warning: ", the message and a line break on standard error.
void KLTWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Entries with val >= 0.
int KLTCountRemainingFeatures(const KLT_FeatureListRec& fl);

// --- images -----------------------------------------------------------------

float _KLTComputeSmoothSigma(const KLT_TrackingContextRec& tc);
cv::Mat _KLTCreateFloatImage(int ncols, int nrows);
// The grey bytes as float values 0 ... 255.
void _KLTToFloatImage(const KLT_PixelType* img, int ncols, int nrows, cv::Mat& floatimg);
// Gaussian smoothing of the given sigma.
void _KLTComputeSmoothedImage(const cv::Mat& img, float sigma, cv::Mat& smooth);
// Gaussian derivative filters: a ramp of slope 1 gives 1.
void _KLTComputeGradients(const cv::Mat& img, float sigma, cv::Mat& gradx, cv::Mat& grady);
// Scaled from its smallest to its largest value onto 0 ... 255; false when
// the file cannot be written.
bool _KLTWriteFloatImageToPGM(const cv::Mat& img, const std::string& filename);

// --- selection --------------------------------------------------------------

// A candidate of the selection: column, row and trackability.
struct KLT_Candidate
{
    int x = 0;
    int y = 0;
    int val = 0;
};

// Largest value first.
void _sortCandidates(std::vector<KLT_Candidate>& points);
// Fills the list from the sorted candidates, keeping every new feature
// farther than mindist - 1 pixels (in both directions) from the features
// already chosen and kept. With overwriteAll every entry is written anew;
// otherwise only the entries with val < 0, around the features present.
// Entries left without a candidate become empty (-1, -1, KLT_NOT_FOUND).
void _enforceMinimumDistance(const std::vector<KLT_Candidate>& points, KLT_FeatureListRec& fl, int ncols,
                             int nrows, int mindist, int min_eigenvalue, bool overwriteAll);

// Binary PPM ("P6", 255) from three planes; false when the file cannot be
// written.
bool ppmWriteFileRGB(const std::string& filename, const unsigned char* redimg, const unsigned char* greenimg,
                     const unsigned char* blueimg, int ncols, int nrows);
