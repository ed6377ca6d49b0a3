#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vyr {
class RGBImageInterface;
}

// Weight similarity of two colours of two dominant-colour sets:
// min(wa, wb) * (1 - |wa - wb|).
double Sij(double wa, double wb);

// Dissimilarity, in [0, 1], of two dominant-colour vectors (layout below):
// pairs of colours closer than colDistThrld count, the closer and the more
// alike their weights the more. 1 when either set holds no colour.
double dominantColorDistance(const double* a, const double* b, double colDistThrld);

// Dominant colours of an image region: a few representative colours in
// L*u*v*, each with the fraction of the region's pixels it stands for.
//
// Extraction: a Lloyd clustering that starts with one cluster and grows by
// splitting the cluster of largest squared error, then merges clusters
// closer than colDistThrld and drops clusters holding too few pixels.
//
// Dominant-colour vector (Return_FeatVec): 7 * nbMaxColors + 1 doubles;
// element 0 holds the number of colours n, colour k < n occupies elements
// 1 + 7k ... 7 + 7k: weight, L, u, v, variance of L, of u, of v; the rest is 0.
class CDominantColor
{
public:
    using Colour = std::array<float, 3>;

    // Capacity of a descriptor, in colours.
    static constexpr int minColors = 2;
    static constexpr int maxColors = 8;

    CDominantColor();
    // params: nbMaxColors, colDistThrld, splitThrld, stopThrld, minWeightRatio.
    // Throws std::invalid_argument unless there are five values and
    // nbMaxColors lies in [minColors, maxColors].
    explicit CDominantColor(const std::vector<double>& params);
    CDominantColor(const CDominantColor&) = delete;
    CDominantColor& operator=(const CDominantColor&) = delete;

    // Colours of an 8-bit BGR image; mask: null or one byte per pixel,
    // row-major, pixels whose byte is 0 are ignored. Returns nbColors.
    int ExtractDCFromImage(const std::shared_ptr<vyr::RGBImageInterface>& image, const unsigned char* mask);
    // The same from packed bytes, blue, green, red per pixel, without mask.
    int ExtractDC(const unsigned char* bgr, int width, int height);
    // The extraction proper on L, u, v floats per pixel, row-major.
    void Extract(const float* luv, int width, int height, const unsigned char* mask);
    // The same, every step taken one pixel after the other as described
    // above; Extract gives the same colours to the last bit, faster.
    void ExtractStepByStep(const float* luv, int width, int height, const unsigned char* mask);
    // Extract, without a mask, on a region of a larger buffer: rows of
    // `width` pixels starting `rowStride` floats apart.
    void ExtractRegion(const float* luv, int rowStride, int width, int height);

    // How many pixels Extract labels at a time: 16, 8 or 1, at most what the
    // processor's vectors hold. A positive `width` chooses it (the nearest
    // not above, for every descriptor of the process from then on); the
    // widest by default. Returns the width in use.
    static int labellingWidth(int width = 0);

    std::shared_ptr<double[]> Return_FeatVec(int& length) const;
    // Dissimilarity of two vectors with this descriptor's colDistThrld.
    double ReturnDist2(const double* a, const double* b) const;
    // Dissimilarity between this descriptor's own colours and `other`.
    double getDistance(const double* other) const;
    // Two further dissimilarities of dominant-colour vectors. ReturnDist: per
    // colour of the larger set, its distance to the nearest colour of the
    // smaller set over 256 (1 from 0.2 on, or when the smaller set is empty),
    // weighted by the colour's weight; the third argument is not used.
    // ReturnDist1: the squared weights of both sets less twice the weighted
    // overlap of the colour pairs within colDistThrld, at least 0.
    double ReturnDist(const double* a, const double* b, int) const;
    double ReturnDist1(const double* a, const double* b) const;

    // Spatial coherency of the given colours (nColours pointers to L, u, v)
    // in an L*u*v* buffer whose pixels lie `step` floats apart, quantised to
    // 1 ... 31: how often the 3 x 3 neighbours of a pixel near a colour are
    // near it too, weighted by the share of pixels near it. Pixels whose mask
    // byte is 0 are left out; "near" is closer than the square root of
    // colDistThrld.
    int GetSpatialCoherency(const float* luv, int step, int nColours, const float* const* colours,
                            const unsigned char* mask, int width, int height) const;
    // Visits every unvisited pixel closer than `threshold` to (L, u, v),
    // marking it visited, and returns the mean share of its window of radius
    // r (linear indices inside the image) that is closer too; the number of
    // such pixels in `count`. 0 when there is none.
    double GetCoherencyWithColorAllow(const float* luv, int step, unsigned char* visited, float L, float u, float v,
                                      double threshold, int r, int* count, int width, int height) const;

    // One pixel, red, green, blue bytes, to L, u, v.
    static void rgb_to_luv(const unsigned char* rgb, float* luv);

    // Writes the colours as text; returns the result of closing the file
    // (0 on success).
    int WriteResult(const std::string& path) const;

    // Whether an extraction takes the colours' variances. Without them (the
    // last labelling and the sums of squared deviations serve nothing else)
    // the variances stay 0; colours, weights and centroids are the same.
    bool withVariances = true;
    int nbMaxColors;
    int nbColors = 0;
    double stopThrld;
    double splitThrld;
    double colDistThrld = 0.0;
    double minWeightRatio;
    std::vector<float> weights;
    std::vector<Colour> centroids;
    std::vector<Colour> variances;

private:
    // Per colour, a sum for each of L, u and v.
    using Sums = std::array<std::array<double, 3>, maxColors>;

    // Extract on the counted pixels gathered component by component. False,
    // leaving the result to ExtractStepByStep, when a sum taken in another
    // order than pixel by pixel could differ in its last bit or change a
    // decision.
    bool extractGathered(int n);
    // Labels the gathered pixels with the nearest of the current centroids;
    // the mean squared distance in `distortion`.
    void label(double& distortion) const;
    void centroidsFromLabels();
    // When the sums of the components are not followed: the centroids from
    // sums taken in another order, when every centroid rounds to the same
    // float at both ends of the range that holds the pixel-by-pixel sum;
    // false, changing nothing, otherwise.
    bool centroidsFromSumRanges();
    Sums gatheredDeviationSums() const;
    // Ranges that hold the sums gatheredDeviationSums gives, from sums
    // taken in another order (those in `approximate` if asked); false when
    // those are not finite.
    bool gatheredDeviationRange(Sums& low, Sums& high, Sums* approximate = nullptr) const;

    double Cluster(const float* luv, int n, const unsigned char* mask, std::vector<int>& labels) const;
    void computeCentroids(const float* luv, int n, const unsigned char* mask, const std::vector<int>& labels);
    // Per colour, the sums of squared differences of L, u and v of its
    // counted pixels from its centroid.
    Sums deviationSums(const float* luv, int n, const unsigned char* mask, const std::vector<int>& labels) const;
    // The steps on sums of squared deviations known to lie in [low, high]
    // (the same for sums known exactly): false, changing nothing, when
    // their result would depend on where in that range the sums lie.
    bool computeVariances(const Sums& low, const Sums& high);
    bool split(const Sums& low, const Sums& high, double factor);
    // With `owner`, entry k (k below the number of colours before) follows
    // colour k: the index of the colour it went into, or -1 once dropped.
    void Agglom(double threshold, int n, std::array<int, maxColors>* owner = nullptr);
    void removeColour(int k, std::array<int, maxColors>* owner = nullptr);
};
