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

    std::shared_ptr<double[]> Return_FeatVec(int& length) const;
    // Dissimilarity of two vectors with this descriptor's colDistThrld.
    double ReturnDist2(const double* a, const double* b) const;
    // Dissimilarity between this descriptor's own colours and `other`.
    double getDistance(const double* other) const;

    // One pixel, red, green, blue bytes, to L, u, v.
    static void rgb_to_luv(const unsigned char* rgb, float* luv);

    // Writes the colours as text; returns the result of closing the file
    // (0 on success).
    int WriteResult(const std::string& path) const;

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
    double cluster(const float* luv, int n, const unsigned char* mask, std::vector<int>& labels) const;
    void computeCentroids(const float* luv, int n, const unsigned char* mask, const std::vector<int>& labels);
    // Per colour, the sums of squared differences of L, u and v of its
    // counted pixels from its centroid.
    std::vector<std::array<double, 3>> deviationSums(const float* luv, int n, const unsigned char* mask,
                                                     const std::vector<int>& labels) const;
    void computeVariances(const float* luv, int n, const unsigned char* mask, const std::vector<int>& labels);
    void split(const float* luv, int n, const unsigned char* mask, const std::vector<int>& labels, double factor);
    void agglomerate(double threshold, int n);
    void removeColour(int k);
};
