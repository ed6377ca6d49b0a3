#include "f2f/CDominantColor.h"

#include "f2f/LuvConversion.h"
#include "f2f/RGBImageInterface.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

const double largestFloat = FLT_MAX;

// Squared L*u*v* distance: differences in single precision, sum in double.
double squaredDistance(const float* a, const float* b)
{
    const float d0 = a[0] - b[0];
    const float d1 = a[1] - b[1];
    const float d2 = a[2] - b[2];
    return static_cast<double>(d0) * d0 + static_cast<double>(d1) * d1 + static_cast<double>(d2) * d2;
}

bool counted(const unsigned char* mask, int p)
{
    return mask == nullptr || mask[p] != 0;
}

// The colours of two dominant-colour vectors: the vector with fewer colours
// is the small one, b when both hold as many. Weights and centroids are read
// as floats.
class ColourPair
{
public:
    ColourPair(const double* a, const double* b)
    {
        const int na = static_cast<int>(a[0]);
        const int nb = static_cast<int>(b[0]);
        small = na < nb ? a : b;
        large = na < nb ? b : a;
        nSmall = std::max(std::min(na, nb), 0);
        nLarge = std::max(std::max(na, nb), 0);
    }

    static float weight(const double* vector, int k) { return static_cast<float>(vector[1 + 7 * k]); }
    // Distance between colour j of the small set and colour k of the large.
    double distance(int j, int k) const
    {
        const double* cj = small + 2 + 7 * j;
        const double* ck = large + 2 + 7 * k;
        const float colourJ[3] = {float(cj[0]), float(cj[1]), float(cj[2])};
        const float colourK[3] = {float(ck[0]), float(ck[1]), float(ck[2])};
        return std::sqrt(squaredDistance(colourJ, colourK));
    }

    const double* small;
    const double* large;
    int nSmall;
    int nLarge;
};

} // namespace

double Sij(double wa, double wb)
{
    return std::min(wa, wb) * (1.0 - std::fabs(wa - wb));
}

double dominantColorDistance(const double* a, const double* b, double colDistThrld)
{
    const ColourPair pair(a, b);
    double sum = 0.0;
    for (int k = 0; k < pair.nLarge; ++k)
        for (int j = 0; j < pair.nSmall; ++j) {
            const double d = pair.distance(j, k);
            if (d <= colDistThrld)
                sum += (1.0 - d / (2.0 * colDistThrld)) *
                       Sij(ColourPair::weight(pair.small, j), ColourPair::weight(pair.large, k));
        }
    return std::max(0.0, 1.0 - sum);
}

double CDominantColor::ReturnDist(const double* a, const double* b, int) const
{
    const ColourPair pair(a, b);
    double sum = 0.0;
    for (int k = 0; k < pair.nLarge; ++k) {
        double nearest = 1.0;
        if (pair.nSmall > 0) {
            double smallest = largestFloat;
            for (int j = 0; j < pair.nSmall; ++j)
                smallest = std::min(smallest, pair.distance(j, k));
            nearest = smallest / 256.0;
            if (nearest >= 0.2)
                nearest = 1.0;
        }
        sum += ColourPair::weight(pair.large, k) * nearest;
    }
    return sum;
}

double CDominantColor::ReturnDist1(const double* a, const double* b) const
{
    const ColourPair pair(a, b);
    double sum = 0.0;
    for (int j = 0; j < pair.nSmall; ++j)
        sum += double(ColourPair::weight(pair.small, j)) * ColourPair::weight(pair.small, j);
    for (int k = 0; k < pair.nLarge; ++k)
        sum += double(ColourPair::weight(pair.large, k)) * ColourPair::weight(pair.large, k);
    for (int k = 0; k < pair.nLarge; ++k)
        for (int j = 0; j < pair.nSmall; ++j) {
            const double d = pair.distance(j, k);
            if (d <= colDistThrld)
                sum -= 2.0 * (1.0 - d / (1.2 * colDistThrld)) * ColourPair::weight(pair.small, j) *
                       ColourPair::weight(pair.large, k);
        }
    return std::max(0.0, sum);
}

CDominantColor::CDominantColor() : nbMaxColors(-1), stopThrld(-1), splitThrld(-1), minWeightRatio(-1) {}

CDominantColor::CDominantColor(const std::vector<double>& params)
{
    if (params.size() != 5)
        throw std::invalid_argument("CDominantColor: five parameters expected");
    nbMaxColors = static_cast<int>(params[0]);
    if (nbMaxColors < minColors || nbMaxColors > maxColors)
        throw std::invalid_argument("CDominantColor: the number of colours must lie in [2, 8]");
    colDistThrld = params[1];
    splitThrld = params[2];
    stopThrld = params[3];
    minWeightRatio = params[4];
    weights.assign(nbMaxColors, 0.0f);
    centroids.assign(nbMaxColors, Colour{});
    variances.assign(nbMaxColors, Colour{});
}

double CDominantColor::cluster(const float* luv, int n, const unsigned char* mask, std::vector<int>& labels) const
{
    double sum = 0.0;
    long count = 0;
    for (int p = 0; p < n; ++p) {
        if (!counted(mask, p))
            continue;
        int best = 0;
        double bestDistance = largestFloat;
        for (int k = 0; k < nbColors; ++k) {
            const double d = squaredDistance(luv + 3L * p, centroids[k].data());
            if (d < bestDistance) {
                bestDistance = d;
                best = k;
            }
        }
        labels[p] = best;
        sum += bestDistance;
        ++count;
    }
    return sum / static_cast<double>(count);
}

void CDominantColor::computeCentroids(const float* luv, int n, const unsigned char* mask,
                                      const std::vector<int>& labels)
{
    std::vector<std::array<double, 3>> sums(nbMaxColors, std::array<double, 3>{});
    for (int k = 0; k < nbColors; ++k) {
        weights[k] = 0.0f;
        centroids[k] = Colour{};
    }
    for (int p = 0; p < n; ++p) {
        if (!counted(mask, p))
            continue;
        const int k = labels[p];
        weights[k] += 1.0f;
        for (int c = 0; c < 3; ++c)
            sums[k][c] += luv[3L * p + c];
    }
    for (int k = 0; k < nbColors; ++k)
        if (weights[k] != 0.0f)
            for (int c = 0; c < 3; ++c)
                centroids[k][c] = static_cast<float>(sums[k][c] / weights[k]);
}

std::vector<std::array<double, 3>> CDominantColor::deviationSums(const float* luv, int n, const unsigned char* mask,
                                                                  const std::vector<int>& labels) const
{
    std::vector<std::array<double, 3>> sums(nbMaxColors, std::array<double, 3>{});
    for (int p = 0; p < n; ++p) {
        if (!counted(mask, p))
            continue;
        const int k = labels[p];
        for (int c = 0; c < 3; ++c) {
            const double d = static_cast<double>(luv[3L * p + c]) - centroids[k][c];
            sums[k][c] += d * d;
        }
    }
    return sums;
}

void CDominantColor::computeVariances(const float* luv, int n, const unsigned char* mask,
                                      const std::vector<int>& labels)
{
    const std::vector<std::array<double, 3>> sums = deviationSums(luv, n, mask, labels);
    for (int k = 0; k < nbColors; ++k)
        for (int c = 0; c < 3; ++c)
            variances[k][c] = static_cast<float>(sums[k][c] / weights[k]);
}

void CDominantColor::split(const float* luv, int n, const unsigned char* mask, const std::vector<int>& labels,
                           double factor)
{
    const std::vector<std::array<double, 3>> sums = deviationSums(luv, n, mask, labels);
    int chosen = 0;
    double largest = std::max(sums[0][0] + sums[0][1] + sums[0][2], 0.0);
    for (int k = 1; k < nbColors; ++k) {
        const double total = sums[k][0] + sums[k][1] + sums[k][2];
        if (total > largest) {
            largest = total;
            chosen = k;
        }
    }
    Colour& centre = centroids[chosen];
    Colour added{};
    for (int c = 0; c < 3; ++c) {
        const double deviation = std::sqrt(sums[chosen][c] / weights[chosen]);
        added[c] = static_cast<float>(centre[c] + factor * deviation);
        centre[c] = static_cast<float>(centre[c] - factor * deviation);
    }
    centroids[nbColors] = added;
    weights[nbColors] = 0.0f;
    variances[nbColors] = Colour{};
    ++nbColors;
}

void CDominantColor::removeColour(int k)
{
    for (int m = k + 1; m < nbColors; ++m) {
        weights[m - 1] = weights[m];
        centroids[m - 1] = centroids[m];
        variances[m - 1] = variances[m];
    }
    --nbColors;
}

void CDominantColor::agglomerate(double threshold, int n)
{
    while (nbColors >= 2) {
        double smallest = largestFloat;
        int bestI = 0;
        int bestJ = 0;
        for (int i = 1; i < nbColors; ++i)
            for (int j = 0; j < i; ++j) {
                const double d = std::sqrt(squaredDistance(centroids[i].data(), centroids[j].data()));
                if (d < smallest) {
                    smallest = d;
                    bestI = i;
                    bestJ = j;
                }
            }
        if (smallest > threshold)
            break;
        const double wi = weights[bestI];
        const double wj = weights[bestJ];
        for (int c = 0; c < 3; ++c)
            centroids[bestJ][c] =
                static_cast<float>((centroids[bestI][c] * wi + centroids[bestJ][c] * wj) / (wi + wj));
        weights[bestJ] = static_cast<float>(wi + wj);
        removeColour(bestI);
        if (!(smallest < threshold))
            break;
    }
    const double smallWeight = static_cast<double>(n) * minWeightRatio;
    for (int k = 0; k < nbColors;) {
        if (weights[k] <= smallWeight)
            removeColour(k);
        else
            ++k;
    }
}

void CDominantColor::Extract(const float* luv, int width, int height, const unsigned char* mask)
{
    nbColors = 0;
    if (nbMaxColors < minColors)
        return; // made without parameters: no capacity
    const int n = std::max(width, 0) * std::max(height, 0);
    std::vector<int> labels(n, 0);
    nbColors = 1;
    std::fill(weights.begin(), weights.end(), 0.0f);
    std::fill(centroids.begin(), centroids.end(), Colour{});
    std::fill(variances.begin(), variances.end(), Colour{});

    cluster(luv, n, mask, labels);
    if (stopThrld < 1) {
        double previous = largestFloat;
        for (int iteration = 0;; ++iteration) {
            computeCentroids(luv, n, mask, labels);
            const double distortion = cluster(luv, n, mask, labels);
            double decrease = previous > 0 ? (previous - distortion) / previous : 0.0;
            if (iteration == 0 || (decrease < splitThrld && nbColors < nbMaxColors)) {
                split(luv, n, mask, labels, 0.1f);
                cluster(luv, n, mask, labels);
                decrease = 1.0;
            }
            if (!(decrease > stopThrld))
                break;
            previous = distortion;
        }
    }
    agglomerate(colDistThrld, n);
    cluster(luv, n, mask, labels);
    computeCentroids(luv, n, mask, labels);
    cluster(luv, n, mask, labels);
    computeVariances(luv, n, mask, labels);

    long countedPixels = 0;
    for (int p = 0; p < n; ++p)
        countedPixels += counted(mask, p) ? 1 : 0;
    for (int k = 0; k < nbColors; ++k)
        weights[k] = weights[k] / static_cast<float>(countedPixels);
}

int CDominantColor::ExtractDCFromImage(const std::shared_ptr<vyr::RGBImageInterface>& image,
                                       const unsigned char* mask)
{
    const cv::Mat& m = image->img;
    std::vector<float> luv(static_cast<std::size_t>(m.rows) * m.cols * 3);
    for (int row = 0; row < m.rows; ++row) {
        const unsigned char* pixel = m.ptr<unsigned char>(row);
        for (int col = 0; col < m.cols; ++col, pixel += 3)
            rgbPixelToLuv(pixel[2], pixel[1], pixel[0], &luv[(static_cast<std::size_t>(row) * m.cols + col) * 3]);
    }
    Extract(luv.data(), m.cols, m.rows, mask);
    return nbColors;
}

int CDominantColor::ExtractDC(const unsigned char* bgr, int width, int height)
{
    std::puts("Transform from RGB to LUV");
    const long n = static_cast<long>(std::max(width, 0)) * std::max(height, 0);
    std::vector<float> luv(n * 3);
    for (long p = 0; p < n; ++p)
        rgbPixelToLuv(bgr[3 * p + 2], bgr[3 * p + 1], bgr[3 * p], &luv[3 * p]);
    std::puts("Finish transform from RGB to LUV");
    std::puts("Start extract");
    std::fflush(stdout);
    Extract(luv.data(), width, height, nullptr);
    return nbColors;
}

void CDominantColor::rgb_to_luv(const unsigned char* rgb, float* luv)
{
    rgbPixelToLuv(rgb[0], rgb[1], rgb[2], luv);
}

std::shared_ptr<double[]> CDominantColor::Return_FeatVec(int& length) const
{
    length = 7 * std::max(nbMaxColors, 0) + 1;
    std::shared_ptr<double[]> vector(new double[length]());
    const int n = std::min(nbColors, std::max(nbMaxColors, 0));
    vector[0] = n;
    for (int k = 0; k < n; ++k) {
        double* colour = &vector[1 + 7 * k];
        colour[0] = weights[k];
        for (int c = 0; c < 3; ++c) {
            colour[1 + c] = centroids[k][c];
            colour[4 + c] = variances[k][c];
        }
    }
    return vector;
}

double CDominantColor::ReturnDist2(const double* a, const double* b) const
{
    return dominantColorDistance(a, b, colDistThrld);
}

double CDominantColor::getDistance(const double* other) const
{
    int length = 0;
    const std::shared_ptr<double[]> own = Return_FeatVec(length);
    return ReturnDist2(own.get(), other);
}

int CDominantColor::WriteResult(const std::string& path) const
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return EOF;
    std::fprintf(file, "Nbofcolor %d\n", nbColors);
    std::fprintf(file, "Idcolor w c(L) c(a) c(b) v(L) v(a) v(b)\n");
    for (int k = 0; k < nbColors; ++k)
        std::fprintf(file, "%d %f %f %f %f %f %f %f\n", k, weights[k], centroids[k][0], centroids[k][1],
                     centroids[k][2], variances[k][0], variances[k][1], variances[k][2]);
    return std::fclose(file);
}
