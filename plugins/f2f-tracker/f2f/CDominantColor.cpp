#include "f2f/CDominantColor.h"

#include "f2f/LuvConversion.h"
#include "f2f/RGBImageInterface.h"
#include "f2f/SumRange.h"
#include "f2f/VectorWidth.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include <immintrin.h>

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

double CDominantColor::Cluster(const float* luv, int n, const unsigned char* mask, std::vector<int>& labels) const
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
    Sums sums{};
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

CDominantColor::Sums CDominantColor::deviationSums(const float* luv, int n, const unsigned char* mask,
                                                   const std::vector<int>& labels) const
{
    Sums sums{};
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

namespace {

bool sameFloat(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

bool CDominantColor::computeVariances(const Sums& low, const Sums& high)
{
    Colour settled[maxColors];
    for (int k = 0; k < nbColors; ++k)
        for (int c = 0; c < 3; ++c) {
            settled[k][c] = static_cast<float>(low[k][c] / weights[k]);
            if (!sameFloat(settled[k][c], static_cast<float>(high[k][c] / weights[k])))
                return false;
        }
    std::copy_n(settled, nbColors, variances.begin());
    return true;
}

bool CDominantColor::split(const Sums& low, const Sums& high, double factor)
{
    const auto total = [](const Sums& sums, int k) { return sums[k][0] + sums[k][1] + sums[k][2]; };
    // The colour of largest squared error, the first of equals.
    int chosen = 0;
    double largest = std::max(total(low, 0), 0.0);
    for (int k = 1; k < nbColors; ++k)
        if (total(low, k) > largest) {
            largest = total(low, k);
            chosen = k;
        }
    // Sums anywhere in their ranges choose it too.
    for (int k = 0; k < nbColors; ++k)
        if (k < chosen ? total(high, k) >= largest : k > chosen && total(high, k) > largest)
            return false;
    // Its two halves, each a deviation away from its centre; the centres
    // grow with the sums of squares or shrink, one way over the whole range.
    Colour& centre = centroids[chosen];
    Colour kept{};
    Colour added{};
    for (int c = 0; c < 3; ++c) {
        const double deviation = std::sqrt(low[chosen][c] / weights[chosen]);
        const double deviationHigh = std::sqrt(high[chosen][c] / weights[chosen]);
        added[c] = static_cast<float>(centre[c] + factor * deviation);
        kept[c] = static_cast<float>(centre[c] - factor * deviation);
        if (!sameFloat(added[c], static_cast<float>(centre[c] + factor * deviationHigh)) ||
            !sameFloat(kept[c], static_cast<float>(centre[c] - factor * deviationHigh)))
            return false;
    }
    centre = kept;
    centroids[nbColors] = added;
    weights[nbColors] = 0.0f;
    variances[nbColors] = Colour{};
    ++nbColors;
    return true;
}

void CDominantColor::removeColour(int k, std::array<int, maxColors>* owner)
{
    for (int m = k + 1; m < nbColors; ++m) {
        weights[m - 1] = weights[m];
        centroids[m - 1] = centroids[m];
        variances[m - 1] = variances[m];
    }
    --nbColors;
    if (owner)
        for (int& o : *owner)
            o = o == k ? -1 : o > k ? o - 1 : o;
}

void CDominantColor::Agglom(double threshold, int n, std::array<int, maxColors>* owner)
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
        if (owner)
            for (int& o : *owner)
                o = o == bestI ? bestJ : o;
        removeColour(bestI, owner);
        if (!(smallest < threshold))
            break;
    }
    const double smallWeight = static_cast<double>(n) * minWeightRatio;
    for (int k = 0; k < nbColors;) {
        if (weights[k] <= smallWeight)
            removeColour(k, owner);
        else
            ++k;
    }
}

void CDominantColor::ExtractStepByStep(const float* luv, int width, int height, const unsigned char* mask)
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

    Cluster(luv, n, mask, labels);
    if (stopThrld < 1) {
        double previous = largestFloat;
        for (int iteration = 0;; ++iteration) {
            computeCentroids(luv, n, mask, labels);
            const double distortion = Cluster(luv, n, mask, labels);
            double decrease = previous > 0 ? (previous - distortion) / previous : 0.0;
            if (iteration == 0 || (decrease < splitThrld && nbColors < nbMaxColors)) {
                {
                const Sums sums = deviationSums(luv, n, mask, labels);
                split(sums, sums, 0.1f);
            }
                Cluster(luv, n, mask, labels);
                decrease = 1.0;
            }
            if (!(decrease > stopThrld))
                break;
            previous = distortion;
        }
    }
    Agglom(colDistThrld, n);
    Cluster(luv, n, mask, labels);
    computeCentroids(luv, n, mask, labels);
    if (withVariances) {
        Cluster(luv, n, mask, labels);
        const Sums sums = deviationSums(luv, n, mask, labels);
        computeVariances(sums, sums);
    }

    long countedPixels = 0;
    for (int p = 0; p < n; ++p)
        countedPixels += counted(mask, p) ? 1 : 0;
    for (int k = 0; k < nbColors; ++k)
        weights[k] = weights[k] / static_cast<float>(countedPixels);
}

// --- the same extraction on gathered pixels ---------------------------------
//
// The step-by-step extraction visits the counted pixels once per step; most
// of its time goes into the nearest-centroid labels and the centroid sums.
// Here the counted pixels are gathered component by component, and the same
// steps give the same bits, faster:
// - labels: the squared distances are first taken in single precision,
//   sixteen or eight pixels at a time as the processor allows. They lie
//   within 2.5e-7 of the double ones, so where the nearest centroid is
//   nearer than the second by more than twice that, it is the nearest in
//   double precision too; elsewhere (near ties, tiny distances) the pixel is
//   labelled in double precision as above;
// - centroid sums add floats in double precision. When every value of a
//   component is a multiple of 2^q and their magnitudes sum to less than
//   2^(q + 53), every sum of some of them is a multiple of 2^q below
//   2^(q + 53): every addition and subtraction is exact, and any order gives
//   the bits of the pixel-by-pixel sum. When that holds for the three
//   components the sums follow the pixels that change colour from one
//   labelling to the next; otherwise they are taken in another order,
//   sixteen pixels at a time, beside the sums of the magnitudes, which bound
//   how far any two orders can differ: each centroid is the float that both
//   ends of that range round to, and where the ends round apart the sums are
//   taken pixel by pixel as above;
// - a labelling with the centres of the previous one is not run again;
// - the distortion (the mean squared distance) only steers the loop by its
//   comparisons with splitThrld and stopThrld. Taken here it differs from
//   the pixel-by-pixel one by less than a known fraction; a comparison
//   closer than that hands the extraction over to the step-by-step one;
// - the sums of squared deviations (split and variances) are taken in
//   another order too, as many pixels at a time as the labels. Each term is
//   the same double, so two orders differ by less than 2 (n - 1) 2^-53 of
//   the sum; the results read from a sum (the colour split, its new
//   centres, the variances: floats rounded from functions that grow or
//   shrink with the sums) are taken at both ends of that range, and where
//   they differ the sums are taken pixel by pixel as above;
// - the one-colour labelling before the first split is not run: every
//   pixel keeps colour 0, and the deviation sums give its distortion;
// - when the sums of the components are followed, a labelling updates those
//   of the pixels that change colour sixteen or eight at a time, for every
//   colour but the last, whose count and sums follow from the totals.

namespace {

// The counted pixels of the extraction running on this thread, component
// by component, their labels (-1: none yet), and per colour the number of
// pixels and, when sums in any order are exact, the sums of their
// components; kept from one extraction to the next.
struct Gathered
{
    std::vector<float> component[3];
    std::vector<int> labels;
    int count = 0;
    // Per component: the exponent field of the smallest non-zero magnitude,
    // the sum of the magnitudes, and the sum of the values (exact when sums
    // in any order are).
    std::uint32_t smallestExponent[3];
    double magnitude[3];
    double total[3];
    bool exactSums = false;
    // The centres the labels were last taken with (no colour: none), and
    // the distortion then: labelling again with the same centres gives the
    // same labels and distortion.
    int labelledColours = 0;
    float labelledCentres[CDominantColor::maxColors][3];
    double labelledDistortion = 0.0;
    double pixels[CDominantColor::maxColors];
    double sums[CDominantColor::maxColors][3];

    void take(int p, int colour)
    {
        const int from = labels[std::size_t(p)];
        if (from == colour)
            return;
        labels[std::size_t(p)] = colour;
        if (from >= 0)
            pixels[from] -= 1.0;
        pixels[colour] += 1.0;
        if (!exactSums)
            return;
        for (int c = 0; c < 3; ++c) {
            const double x = component[c][std::size_t(p)];
            if (from >= 0)
                sums[from][c] -= x;
            sums[colour][c] += x;
        }
    }

    // Once every counted pixel has one of the first `colours` colours: the
    // count and the sums of the last colour from those of the others. The
    // sums are exact when they are followed at all: so are the differences.
    void followLastColour(int colours)
    {
        const int last = colours - 1;
        double rest = count;
        for (int k = 0; k < last; ++k)
            rest -= pixels[k];
        pixels[last] = rest;
        if (!exactSums)
            return;
        for (int c = 0; c < 3; ++c) {
            double sum = total[c];
            for (int k = 0; k < last; ++k)
                sum -= sums[k][c];
            sums[last][c] = sum;
        }
    }
};

// Per colour, a sum of three terms per pixel of that colour, pixel after
// pixel in their order, as the step-by-step extraction takes it: the terms
// of pixel p are term(p, c) for c = 0, 1, 2. The K colours' sums stay in
// registers.
template <int K, typename Term>
void sumByColour(const Gathered& g, const Term& term, double (*out)[3])
{
    double s[K][3] = {};
    const int* labels = g.labels.data();
    for (int p = 0; p < g.count; ++p) {
        const int k = labels[p];
        const double a = term(p, k, 0);
        const double b = term(p, k, 1);
        const double c = term(p, k, 2);
#pragma GCC unroll 8
        for (int j = 0; j < K; ++j)
            if (j == k) {
                s[j][0] += a;
                s[j][1] += b;
                s[j][2] += c;
            }
    }
    for (int j = 0; j < K; ++j)
        for (int c = 0; c < 3; ++c)
            out[j][c] = s[j][c];
}

// work(std::integral_constant<int, K>()) with K the number of colours, 1 to
// maxColors (more are taken as maxColors).
template <typename Work>
auto withColourCount(int colours, const Work& work)
{
    switch (colours) {
    case 1: return work(std::integral_constant<int, 1>());
    case 2: return work(std::integral_constant<int, 2>());
    case 3: return work(std::integral_constant<int, 3>());
    case 4: return work(std::integral_constant<int, 4>());
    case 5: return work(std::integral_constant<int, 5>());
    case 6: return work(std::integral_constant<int, 6>());
    case 7: return work(std::integral_constant<int, 7>());
    default: return work(std::integral_constant<int, CDominantColor::maxColors>());
    }
}

template <typename Term>
void sumByColour(const Gathered& g, int colours, const Term& term, double (*out)[3])
{
    withColourCount(colours, [&](auto k) { sumByColour<decltype(k)::value>(g, term, out); });
}

// Not inlined: the thread's object is looked up once per call, not at
// every use.
__attribute__((noinline)) Gathered& gathered()
{
    thread_local Gathered g;
    return g;
}

// The exponent of the lowest set bit of x: x is an odd multiple of 2^e. A
// large value for 0.
int lowestBitExponent(float x)
{
    if (x == 0.0f)
        return 1 << 12;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const int biased = int((bits >> 23) & 0xff);
    const std::uint32_t mantissa = bits & 0x7fffff;
    if (biased == 0)
        return -149 + __builtin_ctz(mantissa);
    return biased - 150 + __builtin_ctz(mantissa | 0x800000);
}

// Whether every sum of values of the component, in any order, is exact,
// given the exponent field of the smallest non-zero magnitude and the sum of
// the magnitudes: first from that exponent (every float is a multiple of
// its last place), then, if that is not enough, from the values' lowest set
// bits. No partial sum is larger than the sum of the magnitudes.
// The smallest lowestBitExponent of values [0, return), sixteen at a time
// (AVX-512 with its leading-zero count) in `lowest`.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
__attribute__((target("avx512f,avx512cd"))) int lowestBitExponentsSixteenBySixteen(const float* values, int n,
                                                                                  int& lowest)
{
    const __m512i exponentField = _mm512_set1_epi32(0xff);
    const __m512i mantissaField = _mm512_set1_epi32(0x7fffff);
    const __m512i hidden = _mm512_set1_epi32(0x800000);
    const __m512i magnitudeField = _mm512_set1_epi32(0x7fffffff);
    __m512i smallest = _mm512_set1_epi32(1 << 12);
    int p = 0;
    for (; p + 16 <= n; p += 16) {
        const __m512i bits = _mm512_loadu_si512(values + p);
        const __m512i biased = _mm512_and_si512(_mm512_srli_epi32(bits, 23), exponentField);
        const __m512i mantissa = _mm512_and_si512(bits, mantissaField);
        const __mmask16 normal = _mm512_test_epi32_mask(biased, biased);
        const __m512i m = _mm512_mask_or_epi32(mantissa, normal, mantissa, hidden);
        // The count of trailing zeros: 31 less the leading zeros of the
        // lowest set bit alone.
        const __m512i trailing = _mm512_sub_epi32(
            _mm512_set1_epi32(31), _mm512_lzcnt_epi32(_mm512_and_si512(m, _mm512_sub_epi32(_mm512_setzero_si512(), m))));
        // -149 for subnormals, the exponent field less 150 otherwise.
        const __m512i base = _mm512_mask_sub_epi32(_mm512_set1_epi32(-149), normal, biased, _mm512_set1_epi32(150));
        const __mmask16 nonZero = _mm512_test_epi32_mask(bits, magnitudeField);
        smallest = _mm512_mask_min_epi32(smallest, nonZero, smallest, _mm512_add_epi32(base, trailing));
    }
    lowest = std::min(lowest, _mm512_reduce_min_epi32(smallest));
    return p;
}
#pragma GCC diagnostic pop

bool sumsAreExact(const float* values, int n, std::uint32_t smallestExponent, double magnitude)
{
    if (smallestExponent == 0xff)
        return true; // all zero
    // The magnitudes summed in double are low by at most n ulps of their sum.
    const double bound = magnitude * (1.0 + 0x1p-30);
    const int place = std::max(int(smallestExponent), 1) - 150;
    if (bound < std::ldexp(1.0, place + 53))
        return true;
    int lowest = 1 << 12;
    static const bool sixteen = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512cd");
    const int done = sixteen ? lowestBitExponentsSixteenBySixteen(values, n, lowest) : 0;
    for (int p = done; p < n; ++p)
        lowest = std::min(lowest, lowestBitExponent(values[p]));
    return bound < std::ldexp(1.0, lowest + 53);
}

// The nearest of the centres in double precision, as the step-by-step
// labelling finds it; its squared distance in `distance`.
int nearestCentre(const float* value, const float (*centres)[3], int colours, double& distance)
{
    int best = 0;
    distance = largestFloat;
    for (int k = 0; k < colours; ++k) {
        const double d = squaredDistance(value, centres[k]);
        if (d < distance) {
            distance = d;
            best = k;
        }
    }
    return best;
}

// Labels pixels [from, n) one by one; the sum of their squared distances.
double labelOneByOne(Gathered& g, int from, const float (*centres)[3], int colours)
{
    double distortion = 0.0;
    for (int p = from; p < g.count; ++p) {
        const float value[3] = {g.component[0][std::size_t(p)], g.component[1][std::size_t(p)],
                                g.component[2][std::size_t(p)]};
        double d = 0.0;
        g.take(p, nearestCentre(value, centres, colours, d));
        distortion += d;
    }
    return distortion;
}

// Squared distances in single precision lie within this factor of the
// double ones (three squares and two sums, each rounded at most once: the
// compiler may fuse a square with its sum where the processor can), and a
// nearest centre is taken from them only when the second is farther by more
// than twice that; below the smallest distance the factor does not hold.
constexpr float singleTolerance = 1.0000007f;
constexpr float singleSmallest = 1e-30f;
constexpr double singleError = 2.5e-7;

// Labels eight pixels at a time (AVX2) with K colours; the sum of the
// squared distances, within singleError of the double ones. Pixels
// [0, return) are done.
template <int K>
__attribute__((target("avx2"))) int labelEightByEight(Gathered& g, const float (*centres)[3], double& distortion)
{
    constexpr int colours = K;
    const float* L = g.component[0].data();
    const float* U = g.component[1].data();
    const float* V = g.component[2].data();
    int* labels = g.labels.data();
    __m256d total = _mm256_setzero_pd();
    double nearTies = 0.0;
    const bool exact = g.exactSums;
    int moved[colours] = {};
    __m256d sums[colours][3];
    for (int k = 0; k < colours; ++k)
        for (int c = 0; c < 3; ++c)
            sums[k][c] = _mm256_setzero_pd();
    const __m256 tolerance = _mm256_set1_ps(singleTolerance);
    const __m256 smallest = _mm256_set1_ps(singleSmallest);
    const __m256 infinity = _mm256_set1_ps(std::numeric_limits<float>::infinity());
    int p = 0;
    for (; p + 8 <= g.count; p += 8) {
        const __m256 l = _mm256_loadu_ps(L + p);
        const __m256 u = _mm256_loadu_ps(U + p);
        const __m256 v = _mm256_loadu_ps(V + p);
        __m256 best = infinity;
        __m256 second = infinity;
        __m256i label = _mm256_setzero_si256();
#pragma GCC unroll 8
        for (int k = 0; k < colours; ++k) {
            const __m256 a = _mm256_sub_ps(l, _mm256_set1_ps(centres[k][0]));
            const __m256 b = _mm256_sub_ps(u, _mm256_set1_ps(centres[k][1]));
            const __m256 c = _mm256_sub_ps(v, _mm256_set1_ps(centres[k][2]));
            const __m256 d =
                _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(a, a), _mm256_mul_ps(b, b)), _mm256_mul_ps(c, c));
            const __m256 nearer = _mm256_cmp_ps(d, best, _CMP_LT_OQ);
            if (k == 0) {
                // best and second start infinite: max(d, best) is then
                // infinite whatever d (a maximum with a not-a-number gives
                // its second operand), so second stays infinite and the
                // label 0; best takes d unless d is not a number.
                best = _mm256_blendv_ps(best, d, nearer);
                continue;
            }
            // With second still infinite (k = 1) the minimum is its other
            // operand, not-a-number included.
            second = k == 1 ? _mm256_max_ps(d, best) : _mm256_min_ps(second, _mm256_max_ps(d, best));
            best = _mm256_blendv_ps(best, d, nearer);
            label = _mm256_blendv_epi8(label, _mm256_set1_epi32(k), _mm256_castps_si256(nearer));
        }
        const __m256 unsure = _mm256_or_ps(_mm256_cmp_ps(second, _mm256_mul_ps(best, tolerance), _CMP_LE_OQ),
                                           _mm256_cmp_ps(best, smallest, _CMP_LT_OQ));
        const int unsureLanes = _mm256_movemask_ps(unsure);
        if (unsureLanes != 0) {
            alignas(32) int lane[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(lane), label);
            for (int i = 0; i < 8; ++i)
                if (unsureLanes & (1 << i)) {
                    const float value[3] = {L[p + i], U[p + i], V[p + i]};
                    double d = 0.0;
                    lane[i] = nearestCentre(value, centres, colours, d);
                    nearTies += d;
                }
            label = _mm256_load_si256(reinterpret_cast<const __m256i*>(lane));
            best = _mm256_andnot_ps(unsure, best);
        }
        total = _mm256_add_pd(total, _mm256_cvtps_pd(_mm256_castps256_ps128(best)));
        total = _mm256_add_pd(total, _mm256_cvtps_pd(_mm256_extractf128_ps(best, 1)));
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(labels + p));
        const __m256i same = _mm256_cmpeq_epi32(before, label);
        if (_mm256_movemask_ps(_mm256_castsi256_ps(same)) == 0xff)
            continue;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(labels + p), label);
        // Pixels that change colour, as in labelSixteenBySixteen; a lane
        // that does not take part adds 0.
        __m256d value[3][2];
        if (exact)
#pragma GCC unroll 3
            for (int c = 0; c < 3; ++c) {
                const __m256 x = c == 0 ? l : c == 1 ? u : v;
                value[c][0] = _mm256_cvtps_pd(_mm256_castps256_ps128(x));
                value[c][1] = _mm256_cvtps_pd(_mm256_extractf128_ps(x, 1));
            }
#pragma GCC unroll 8
        for (int k = 0; k + 1 < colours; ++k) {
            const __m256i colour = _mm256_set1_epi32(k);
            const __m256i in = _mm256_andnot_si256(same, _mm256_cmpeq_epi32(label, colour));
            const __m256i out = _mm256_andnot_si256(same, _mm256_cmpeq_epi32(before, colour));
            const int inLanes = _mm256_movemask_ps(_mm256_castsi256_ps(in));
            const int outLanes = _mm256_movemask_ps(_mm256_castsi256_ps(out));
            moved[k] += __builtin_popcount(unsigned(inLanes)) - __builtin_popcount(unsigned(outLanes));
            if (!exact || (inLanes | outLanes) == 0)
                continue;
#pragma GCC unroll 2
            for (int h = 0; h < 2; ++h) {
                const __m128i inHalf = h == 0 ? _mm256_castsi256_si128(in) : _mm256_extracti128_si256(in, 1);
                const __m128i outHalf = h == 0 ? _mm256_castsi256_si128(out) : _mm256_extracti128_si256(out, 1);
                const __m256d inMask = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(inHalf));
                const __m256d outMask = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(outHalf));
#pragma GCC unroll 3
                for (int c = 0; c < 3; ++c) {
                    sums[k][c] = _mm256_add_pd(sums[k][c], _mm256_and_pd(value[c][h], inMask));
                    sums[k][c] = _mm256_sub_pd(sums[k][c], _mm256_and_pd(value[c][h], outMask));
                }
            }
        }
    }
    for (int k = 0; k + 1 < colours; ++k) {
        g.pixels[k] += moved[k];
        if (exact)
            for (int c = 0; c < 3; ++c) {
                alignas(32) double lanes[4];
                _mm256_store_pd(lanes, sums[k][c]);
                g.sums[k][c] += (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
            }
    }
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, total);
    distortion = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]) + nearTies;
    return p;
}

// The same sixteen pixels at a time (AVX-512). GCC's AVX-512 headers start
// some vectors undefined, which its uninitialised-use warning reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
template <int K>
__attribute__((target("avx512f"))) int labelSixteenBySixteen(Gathered& g, const float (*centres)[3],
                                                              double& distortion)
{
    constexpr int colours = K;
    const float* L = g.component[0].data();
    const float* U = g.component[1].data();
    const float* V = g.component[2].data();
    int* labels = g.labels.data();
    __m512d total = _mm512_setzero_pd();
    double nearTies = 0.0;
    const bool exact = g.exactSums;
    int moved[colours] = {};
    __m512d sums[colours][3];
    for (int k = 0; k < colours; ++k)
        for (int c = 0; c < 3; ++c)
            sums[k][c] = _mm512_setzero_pd();
    const __m512 tolerance = _mm512_set1_ps(singleTolerance);
    const __m512 smallest = _mm512_set1_ps(singleSmallest);
    const __m512 infinity = _mm512_set1_ps(std::numeric_limits<float>::infinity());
    int p = 0;
    for (; p + 16 <= g.count; p += 16) {
        const __m512 l = _mm512_loadu_ps(L + p);
        const __m512 u = _mm512_loadu_ps(U + p);
        const __m512 v = _mm512_loadu_ps(V + p);
        __m512 best = infinity;
        __m512 second = infinity;
        __m512i label = _mm512_setzero_si512();
#pragma GCC unroll 8
        for (int k = 0; k < colours; ++k) {
            const __m512 a = _mm512_sub_ps(l, _mm512_set1_ps(centres[k][0]));
            const __m512 b = _mm512_sub_ps(u, _mm512_set1_ps(centres[k][1]));
            const __m512 c = _mm512_sub_ps(v, _mm512_set1_ps(centres[k][2]));
            const __m512 d =
                _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(a, a), _mm512_mul_ps(b, b)), _mm512_mul_ps(c, c));
            const __mmask16 nearer = _mm512_cmp_ps_mask(d, best, _CMP_LT_OQ);
            if (k == 0) {
                // As in labelEightByEight.
                best = _mm512_mask_blend_ps(nearer, best, d);
                continue;
            }
            second = k == 1 ? _mm512_max_ps(d, best) : _mm512_min_ps(second, _mm512_max_ps(d, best));
            best = _mm512_mask_blend_ps(nearer, best, d);
            label = _mm512_mask_blend_epi32(nearer, label, _mm512_set1_epi32(k));
        }
        const __mmask16 unsure = _mm512_cmp_ps_mask(second, _mm512_mul_ps(best, tolerance), _CMP_LE_OQ) |
                                 _mm512_cmp_ps_mask(best, smallest, _CMP_LT_OQ);
        if (unsure != 0) {
            alignas(64) int lane[16];
            _mm512_store_si512(lane, label);
            for (int i = 0; i < 16; ++i)
                if (unsure & (1 << i)) {
                    const float value[3] = {L[p + i], U[p + i], V[p + i]};
                    double d = 0.0;
                    lane[i] = nearestCentre(value, centres, colours, d);
                    nearTies += d;
                }
            label = _mm512_load_si512(lane);
            best = _mm512_maskz_mov_ps(__mmask16(~unsure), best);
        }
        total = _mm512_add_pd(total, _mm512_cvtps_pd(_mm512_castps512_ps256(best)));
        total = _mm512_add_pd(
            total, _mm512_cvtps_pd(_mm512_castps512_ps256(_mm512_shuffle_f32x4(best, best, _MM_SHUFFLE(3, 2, 3, 2)))));
        const __m512i before = _mm512_loadu_si512(labels + p);
        const __mmask16 changed = _mm512_cmpneq_epi32_mask(before, label);
        if (changed == 0)
            continue;
        _mm512_storeu_si512(labels + p, label);
        // Pixels that change colour: counts, and sums of the first K - 1
        // colours (the last one's follow from the totals).
        __m512d value[3][2];
        if (exact)
#pragma GCC unroll 3
            for (int c = 0; c < 3; ++c) {
                const __m512 x = c == 0 ? l : c == 1 ? u : v;
                value[c][0] = _mm512_cvtps_pd(_mm512_castps512_ps256(x));
                value[c][1] = _mm512_cvtps_pd(_mm512_castps512_ps256(_mm512_shuffle_f32x4(x, x, _MM_SHUFFLE(3, 2, 3, 2))));
            }
#pragma GCC unroll 8
        for (int k = 0; k + 1 < colours; ++k) {
            const __m512i colour = _mm512_set1_epi32(k);
            const __mmask16 in = _mm512_mask_cmpeq_epi32_mask(changed, label, colour);
            const __mmask16 out = _mm512_mask_cmpeq_epi32_mask(changed, before, colour);
            moved[k] += __builtin_popcount(in) - __builtin_popcount(out);
            if (!exact || (in | out) == 0)
                continue;
#pragma GCC unroll 3
            for (int c = 0; c < 3; ++c)
#pragma GCC unroll 2
                for (int h = 0; h < 2; ++h) {
                    const __mmask8 inHalf = __mmask8(in >> (8 * h));
                    const __mmask8 outHalf = __mmask8(out >> (8 * h));
                    sums[k][c] = _mm512_mask_add_pd(sums[k][c], inHalf, sums[k][c], value[c][h]);
                    sums[k][c] = _mm512_mask_sub_pd(sums[k][c], outHalf, sums[k][c], value[c][h]);
                }
        }
    }
    for (int k = 0; k + 1 < colours; ++k) {
        g.pixels[k] += moved[k];
        if (exact)
            for (int c = 0; c < 3; ++c)
                g.sums[k][c] += _mm512_reduce_add_pd(sums[k][c]);
    }
    alignas(64) double lanes[8];
    _mm512_store_pd(lanes, total);
    distortion = ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7])) +
                 nearTies;
    return p;
}

// Per colour, the sums of a double term per pixel and component, eight
// pixels at a time (AVX2; a lane of another colour adds 0), the rest one by
// one: term(c, h, value, label) gives the terms of component c of the four
// pixels of half h (0: the first four) of the eight, whose values and labels
// are given, and term.one(c, k, value) that of one pixel of colour k. Each
// term is rounded before it is added, in a lane of its own.
template <int K, typename Term>
__attribute__((target("avx2"))) void sumsByColourEightByEight(const Gathered& g, const Term& term, double (*out)[3])
{
    __m256d sums[K][3];
    for (int k = 0; k < K; ++k)
        for (int c = 0; c < 3; ++c)
            sums[k][c] = _mm256_setzero_pd();
    const float* component[3] = {g.component[0].data(), g.component[1].data(), g.component[2].data()};
    const int* labels = g.labels.data();
    int p = 0;
    for (; p + 8 <= g.count; p += 8) {
        const __m256i label = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(labels + p));
        __m256d of[K][2];
        for (int k = 0; k < K; ++k) {
            const __m256i mask = _mm256_cmpeq_epi32(label, _mm256_set1_epi32(k));
            of[k][0] = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm256_castsi256_si128(mask)));
            of[k][1] = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm256_extracti128_si256(mask, 1)));
        }
#pragma GCC unroll 3
        for (int c = 0; c < 3; ++c) {
            const __m256 x = _mm256_loadu_ps(component[c] + p);
#pragma GCC unroll 2
            for (int h = 0; h < 2; ++h) {
                const __m128 xHalf = h == 0 ? _mm256_castps256_ps128(x) : _mm256_extractf128_ps(x, 1);
                const __m256d t = term(c, h, _mm256_cvtps_pd(xHalf), label);
                for (int k = 0; k < K; ++k)
                    sums[k][c] = _mm256_add_pd(sums[k][c], _mm256_and_pd(t, of[k][h]));
            }
        }
    }
    for (int k = 0; k < K; ++k)
        for (int c = 0; c < 3; ++c) {
            alignas(32) double lanes[4];
            _mm256_store_pd(lanes, sums[k][c]);
            out[k][c] = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
        }
    for (; p < g.count; ++p) {
        const int k = labels[p];
        for (int c = 0; c < 3; ++c)
            out[k][c] += term.one(c, k, component[c][p]);
    }
}

// The square of the difference from the pixel's centre (component c of
// colour k in entry k of table[c]), as gatheredDeviationSums takes it.
struct DeviationTermEightByEight
{
    const __m256* table;
    const float (*centres)[3];
    __attribute__((target("avx2"))) __m256d operator()(int c, int h, __m256d value, __m256i label) const
    {
        const __m256 centre = _mm256_permutevar8x32_ps(table[c], label);
        const __m128 centreHalf = h == 0 ? _mm256_castps256_ps128(centre) : _mm256_extractf128_ps(centre, 1);
        const __m256d d = _mm256_sub_pd(value, _mm256_cvtps_pd(centreHalf));
        return _mm256_mul_pd(d, d);
    }
    double one(int c, int k, float value) const
    {
        const double d = static_cast<double>(value) - centres[k][c];
        return d * d;
    }
};

// The component itself.
struct ComponentTermEightByEight
{
    __attribute__((target("avx2"))) __m256d operator()(int, int, __m256d value, __m256i) const { return value; }
    double one(int, int, float value) const { return value; }
};

// Per colour, the sums of squared deviations of the components from the
// colour's centre, as gatheredDeviationSums takes them but in another
// order, eight pixels at a time (AVX2): each term is the same double, the
// sums differ by their rounding only.
template <int K>
__attribute__((target("avx2"))) void deviationSumsEightByEight(const Gathered& g, const float (*centres)[3],
                                                               double (*out)[3])
{
    __m256 table[3];
    for (int c = 0; c < 3; ++c) {
        alignas(32) float entries[8] = {};
        for (int k = 0; k < K; ++k)
            entries[k] = centres[k][c];
        table[c] = _mm256_load_ps(entries);
    }
    sumsByColourEightByEight<K>(g, DeviationTermEightByEight{table, centres}, out);
}

// Per colour, the sums of the components of its pixels, eight pixels at a
// time (AVX2), in another order than pixel by pixel.
template <int K>
__attribute__((target("avx2"))) void componentSumsEightByEight(const Gathered& g, double (*sums)[3])
{
    sumsByColourEightByEight<K>(g, ComponentTermEightByEight{}, sums);
}

// The sixteen floats of x with the upper eight moved down when h is 1.
__attribute__((target("avx512f"))) inline __m512 upperHalf(__m512 x, int h)
{
    return h == 0 ? x : _mm512_shuffle_f32x4(x, x, _MM_SHUFFLE(3, 2, 3, 2));
}

// Per colour, the sums of a double term per pixel and component, sixteen
// pixels at a time (AVX-512), the last ones masked: term(c, h, value,
// label) gives the terms of component c of the eight pixels of half h (0:
// the first eight) of the sixteen, whose values and labels are given. Each
// term is rounded before it is added, in a lane of its own.
template <int K, typename Term>
__attribute__((target("avx512f"))) void sumsByColourSixteenBySixteen(const Gathered& g, const Term& term,
                                                                    double (*out)[3])
{
    __m512d sums[K][3];
    for (int k = 0; k < K; ++k)
        for (int c = 0; c < 3; ++c)
            sums[k][c] = _mm512_setzero_pd();
    const float* component[3] = {g.component[0].data(), g.component[1].data(), g.component[2].data()};
    const int* labels = g.labels.data();
    for (int p = 0; p < g.count; p += 16) {
        const __mmask16 live = g.count - p >= 16 ? __mmask16(0xffff) : __mmask16((1u << (g.count - p)) - 1);
        // One colour owns every pixel: the labels, all 0, are not read.
        const __m512i label = K == 1 ? _mm512_setzero_si512() : _mm512_maskz_loadu_epi32(live, labels + p);
        __mmask16 of[K];
        for (int k = 0; k < K; ++k)
            of[k] = K == 1 ? live : _mm512_mask_cmpeq_epi32_mask(live, label, _mm512_set1_epi32(k));
#pragma GCC unroll 3
        for (int c = 0; c < 3; ++c) {
            const __m512 x = _mm512_maskz_loadu_ps(live, component[c] + p);
#pragma GCC unroll 2
            for (int h = 0; h < 2; ++h) {
                const __m512d value = _mm512_cvtps_pd(_mm512_castps512_ps256(upperHalf(x, h)));
                const __m512d t = term(c, h, value, label);
                for (int k = 0; k < K; ++k)
                    sums[k][c] = _mm512_mask_add_pd(sums[k][c], __mmask8(of[k] >> (8 * h)), sums[k][c], t);
            }
        }
    }
    for (int k = 0; k < K; ++k)
        for (int c = 0; c < 3; ++c)
            out[k][c] = _mm512_reduce_add_pd(sums[k][c]);
}

// The square of the difference from the pixel's centre (table: component c
// of colour k in entry k of table[c]), as the step-by-step deviation sums
// take it.
struct DeviationTerm
{
    const __m512* table;
    __attribute__((target("avx512f"))) __m512d operator()(int c, int h, __m512d value, __m512i label) const
    {
        const __m512 centre = upperHalf(_mm512_permutexvar_ps(label, table[c]), h);
        const __m512d d = _mm512_sub_pd(value, _mm512_cvtps_pd(_mm512_castps512_ps256(centre)));
        return _mm512_mul_pd(d, d);
    }
};

// The component itself.
struct ComponentTerm
{
    __attribute__((target("avx512f"))) __m512d operator()(int, int, __m512d value, __m512i) const { return value; }
};

// The same sixteen pixels at a time (AVX-512), the last ones masked.
template <int K>
__attribute__((target("avx512f"))) void deviationSumsSixteenBySixteen(const Gathered& g, const float (*centres)[3],
                                                                     double (*out)[3])
{
    __m512 table[3];
    for (int c = 0; c < 3; ++c) {
        alignas(64) float entries[16] = {};
        for (int k = 0; k < K; ++k)
            entries[k] = centres[k][c];
        table[c] = _mm512_load_ps(entries);
    }
    sumsByColourSixteenBySixteen<K>(g, DeviationTerm{table}, out);
}

// Per colour, the sums of the components of its pixels, sixteen pixels at
// a time (AVX-512), in another order than pixel by pixel.
template <int K>
__attribute__((target("avx512f"))) void componentSumsSixteenBySixteen(const Gathered& g, double (*sums)[3])
{
    sumsByColourSixteenBySixteen<K>(g, ComponentTerm{}, sums);
}
// Every label l of the gathered pixels (one of the maxColors colours)
// replaced by owner[l], sixteen at a time (AVX-512); pixels [0, return) are
// done.
__attribute__((target("avx512f"))) int relabelSixteenBySixteen(Gathered& g, const int* owner)
{
    alignas(64) int entries[16];
    for (int k = 0; k < 16; ++k)
        entries[k] = k < CDominantColor::maxColors ? owner[k] : -1;
    const __m512i table = _mm512_load_si512(entries);
    int* labels = g.labels.data();
    int p = 0;
    for (; p + 16 <= g.count; p += 16)
        _mm512_storeu_si512(labels + p, _mm512_permutexvar_epi32(_mm512_loadu_si512(labels + p), table));
    return p;
}
#pragma GCC diagnostic pop

VectorWidth& labelling()
{
    static VectorWidth width(16, 8);
    return width;
}

// Labels as many pixels as the chosen vectors allow, from the first on;
// pixels [0, return) are done.
int labelVectorised(Gathered& g, const float (*centres)[3], int colours, double& distortion)
{
    const int width = CDominantColor::labellingWidth();
    if (colours < 1 || width == 1)
        return 0;
    return withColourCount(colours, [&](auto k) {
        return width == 16 ? labelSixteenBySixteen<decltype(k)::value>(g, centres, distortion)
                           : labelEightByEight<decltype(k)::value>(g, centres, distortion);
    });
}


} // namespace

int CDominantColor::labellingWidth(int width)
{
    return labelling()(width);
}

void CDominantColor::label(double& distortion) const
{
    Gathered& g = gathered();
    float centres[maxColors][3];
    bool same = g.labelledColours == nbColors;
    for (int k = 0; k < nbColors; ++k)
        for (int c = 0; c < 3; ++c) {
            centres[k][c] = centroids[k][c];
            same = same && std::memcmp(&centres[k][c], &g.labelledCentres[k][c], sizeof(float)) == 0;
        }
    if (same) {
        distortion = g.labelledDistortion;
        return;
    }
    double sum = 0.0;
    const int done = labelVectorised(g, centres, nbColors, sum);
    sum += labelOneByOne(g, done, centres, nbColors);
    g.followLastColour(nbColors);
    distortion = sum / static_cast<double>(g.count);
    g.labelledColours = nbColors;
    std::memcpy(g.labelledCentres, centres, sizeof centres);
    g.labelledDistortion = distortion;
}

bool CDominantColor::centroidsFromSumRanges()
{
    Gathered& g = gathered();
    const int width = labellingWidth();
    if (width < 8 || nbColors < 1 || g.count > (1 << 22))
        return false;
    double sums[maxColors][3];
    withColourCount(nbColors, [&](auto k) {
        if (width == 16)
            componentSumsSixteenBySixteen<decltype(k)::value>(g, sums);
        else
            componentSumsEightByEight<decltype(k)::value>(g, sums);
    });
    // Any two orders of summing m terms differ by at most 2 (m - 1) 2^-53 /
    // (1 - (m - 1) 2^-53) of the sum of their magnitudes, at most that of
    // every pixel's, itself taken low by at most that fraction of it (m is
    // far below 2^20): the room is rounded well up. The ends are widened by
    // a few units in the last place of the sum, so that their own rounding
    // cannot narrow them.
    const double room = 2.0 * double(g.count) * 0x1p-53 * (1.0 + 0x1p-30);
    Colour settled[maxColors];
    for (int k = 0; k < nbColors; ++k) {
        const float pixels = static_cast<float>(g.pixels[k]);
        settled[k] = Colour{};
        if (pixels == 0.0f)
            continue;
        for (int c = 0; c < 3; ++c) {
            const double base = g.magnitude[c] * room;
            const double spread = base + (std::fabs(sums[k][c]) + base) * 0x1p-50;
            const float low = static_cast<float>((sums[k][c] - spread) / pixels);
            const float high = static_cast<float>((sums[k][c] + spread) / pixels);
            if (!std::isfinite(sums[k][c] + spread) || !sameFloat(low, high))
                return false;
            settled[k][c] = low;
        }
    }
    for (int k = 0; k < nbColors; ++k) {
        weights[k] = static_cast<float>(g.pixels[k]);
        centroids[k] = settled[k];
    }
    return true;
}

void CDominantColor::centroidsFromLabels()
{
    Gathered& g = gathered();
    if (!g.exactSums) {
        if (centroidsFromSumRanges())
            return;
        const std::vector<float>* component = g.component;
        sumByColour(
            g, nbColors, [component](int p, int, int c) { return double(component[c][std::size_t(p)]); }, g.sums);
    }
    for (int k = 0; k < nbColors; ++k) {
        weights[k] = static_cast<float>(g.pixels[k]);
        centroids[k] = Colour{};
        if (weights[k] != 0.0f)
            for (int c = 0; c < 3; ++c)
                centroids[k][c] = static_cast<float>(g.sums[k][c] / weights[k]);
    }
}

CDominantColor::Sums CDominantColor::gatheredDeviationSums() const
{
    const Gathered& g = gathered();
    const std::vector<float>* component = g.component;
    const Colour* centres = centroids.data();
    double sums[maxColors][3] = {};
    sumByColour(
        g, nbColors,
        [component, centres](int p, int k, int c) {
            const double d = static_cast<double>(component[c][std::size_t(p)]) - centres[k][c];
            return d * d;
        },
        sums);
    Sums out{};
    for (int k = 0; k < nbColors; ++k)
        for (int c = 0; c < 3; ++c)
            out[std::size_t(k)][std::size_t(c)] = sums[k][c];
    return out;
}

bool CDominantColor::gatheredDeviationRange(Sums& low, Sums& high, Sums* approximate) const
{
    const Gathered& g = gathered();
    double sums[maxColors][3] = {};
    const int width = labellingWidth();
    if (width > 1) {
        float centres[maxColors][3];
        for (int k = 0; k < nbColors; ++k)
            for (int c = 0; c < 3; ++c)
                centres[k][c] = centroids[k][c];
        withColourCount(nbColors, [&](auto k) {
            if (width == 16)
                deviationSumsSixteenBySixteen<decltype(k)::value>(g, centres, sums);
            else
                deviationSumsEightByEight<decltype(k)::value>(g, centres, sums);
        });
    } else {
        low = high = gatheredDeviationSums();
        if (approximate)
            *approximate = low;
        return true;
    }
    if (approximate) {
        *approximate = Sums{};
        for (int k = 0; k < nbColors; ++k)
            for (int c = 0; c < 3; ++c)
                (*approximate)[std::size_t(k)][std::size_t(c)] = sums[k][c];
    }
    low = high = Sums{};
    for (int k = 0; k < nbColors; ++k)
        for (int c = 0; c < 3; ++c) {
            if (!std::isfinite(sums[k][c]))
                return false;
            const SumRange range = reorderedSumRange(sums[k][c], g.count);
            low[k][c] = range.low;
            high[k][c] = range.high;
        }
    return true;
}

bool CDominantColor::extractGathered(int n)
{
    Gathered& g = gathered();
    const int counted = g.count;
    if (counted == 0)
        return false;
    g.exactSums = true;
    for (int c = 0; c < 3; ++c)
        g.exactSums = g.exactSums &&
                      sumsAreExact(g.component[c].data(), counted, g.smallestExponent[c], g.magnitude[c]);
    // A distortion taken here and one taken pixel by pixel differ by less
    // than this fraction of either.
    const double error = singleError + (2.1 * counted + 8.0) * 0x1p-53;
    // Whether `decrease` lies on the same side of `threshold` for every
    // pair of distortions within the error.
    const auto clear = [error](double decrease, double threshold, double distortion, double previous) {
        if (!(previous > 0) || previous == largestFloat)
            return true; // decrease is 0, or the first iteration, which always splits
        const double margin =
            distortion / previous * 2.0 * error * 1.01 + 6.0 * 0x1p-53 * (std::fabs(decrease) + 1.0);
        return std::fabs(decrease - threshold) > margin;
    };
    // One colour: the first labelling gives every pixel colour 0.
    g.labelledColours = 0;
    std::fill(g.labels.begin(), g.labels.begin() + counted, 0);
    std::fill(&g.pixels[0], &g.pixels[0] + maxColors, 0.0);
    std::fill(&g.sums[0][0], &g.sums[0][0] + 3 * maxColors, 0.0);
    g.pixels[0] = counted;
    if (g.exactSums)
        for (int c = 0; c < 3; ++c)
            g.sums[0][c] = g.total[c];

    nbColors = 1;
    std::fill(weights.begin(), weights.end(), 0.0f);
    std::fill(centroids.begin(), centroids.end(), Colour{});
    std::fill(variances.begin(), variances.end(), Colour{});
    double distortion = 0.0;
    if (stopThrld < 1) {
        double previous = largestFloat;
        for (int iteration = 0;; ++iteration) {
            centroidsFromLabels();
            Sums low, high, approximate;
            bool ranged = false;
            if (iteration == 0) {
                // One colour, every pixel's: a labelling would change
                // nothing, and the sums of squared deviations the split
                // reads give the distortion within the error above.
                ranged = gatheredDeviationRange(low, high, &approximate);
                if (ranged)
                    distortion = (approximate[0][0] + approximate[0][1] + approximate[0][2]) / counted;
                else
                    label(distortion);
            } else {
                label(distortion);
            }
            double decrease = previous > 0 ? (previous - distortion) / previous : 0.0;
            bool splitting = iteration == 0;
            if (!splitting && nbColors < nbMaxColors) {
                if (!clear(decrease, splitThrld, distortion, previous))
                    return false;
                splitting = decrease < splitThrld;
            }
            if (splitting) {
                if (!(ranged || gatheredDeviationRange(low, high)) || !split(low, high, 0.1f)) {
                    const Sums sums = gatheredDeviationSums();
                    split(sums, sums, 0.1f);
                }
                g.pixels[nbColors - 1] = 0.0;
                g.sums[nbColors - 1][0] = g.sums[nbColors - 1][1] = g.sums[nbColors - 1][2] = 0.0;
                double unused = 0.0;
                label(unused);
                decrease = 1.0;
            } else if (!clear(decrease, stopThrld, distortion, previous)) {
                return false;
            }
            if (!(decrease > stopThrld))
                break;
            previous = distortion;
        }
    }
    std::array<int, maxColors> owner;
    for (int k = 0; k < maxColors; ++k)
        owner[std::size_t(k)] = k < nbColors ? k : -1;
    Agglom(colDistThrld, n, &owner);
    if (nbColors == 0)
        return false;
    // Pixels of merged colours go with them, those of dropped colours wait
    // for the next labelling.
    double pixels[maxColors] = {};
    double sums[maxColors][3] = {};
    for (int k = 0; k < maxColors; ++k)
        if (owner[std::size_t(k)] >= 0) {
            pixels[owner[std::size_t(k)]] += g.pixels[k];
            for (int c = 0; c < 3; ++c)
                sums[owner[std::size_t(k)]][c] += g.sums[k][c];
        }
    std::copy(&pixels[0], &pixels[0] + maxColors, &g.pixels[0]);
    std::copy(&sums[0][0], &sums[0][0] + 3 * maxColors, &g.sums[0][0]);
    bool merged = false;
    for (int k = 0; k < maxColors; ++k)
        merged = merged || owner[std::size_t(k)] != (k < g.labelledColours ? k : -1);
    if (merged) {
        g.labelledColours = 0;
        const int done = labellingWidth() == 16 ? relabelSixteenBySixteen(g, owner.data()) : 0;
        for (int p = done; p < counted; ++p)
            g.labels[std::size_t(p)] = owner[std::size_t(g.labels[std::size_t(p)])];
    }
    label(distortion);
    centroidsFromLabels();
    if (withVariances) {
        // The last labelling serves the variances alone.
        label(distortion);
        Sums low, high;
        if (!gatheredDeviationRange(low, high) || !computeVariances(low, high)) {
            const Sums sums = gatheredDeviationSums();
            computeVariances(sums, sums);
        }
    }
    for (int k = 0; k < nbColors; ++k)
        weights[k] = weights[k] / static_cast<float>(counted);
    return true;
}

namespace {

// Gathers the counted pixels of a region: rows of `width` pixels of three
// floats, `rowStride` floats apart; the mask, if any, holds a byte per pixel
// of the region, row by row.
// The exponent field of the smallest non-zero magnitude of the values, the
// sum of their magnitudes and their sum; the sums are taken in no
// particular order.
void summariseOneByOne(const float* values, int from, int n, std::uint32_t& smallest, double& magnitude,
                       double& total)
{
    for (int p = from; p < n; ++p) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &values[p], sizeof bits);
        bits &= 0x7fffffff;
        smallest = std::min(smallest, bits != 0 ? bits >> 23 : 0xffu);
        magnitude += std::fabs(double(values[p]));
        total += double(values[p]);
    }
}

__attribute__((target("avx2"))) int summariseEightByEight(const float* values, int n, std::uint32_t& smallest,
                                                          double& magnitude, double& total)
{
    const __m256i absolute = _mm256_set1_epi32(0x7fffffff);
    const __m256i none = _mm256_set1_epi32(0xff);
    __m256i exponent = none;
    __m256d magnitudes[2] = {_mm256_setzero_pd(), _mm256_setzero_pd()};
    __m256d totals[2] = {_mm256_setzero_pd(), _mm256_setzero_pd()};
    int p = 0;
    for (; p + 8 <= n; p += 8) {
        const __m256 x = _mm256_loadu_ps(values + p);
        const __m256i bits = _mm256_and_si256(_mm256_castps_si256(x), absolute);
        const __m256i zero = _mm256_cmpeq_epi32(bits, _mm256_setzero_si256());
        exponent = _mm256_min_epu32(exponent, _mm256_blendv_epi8(_mm256_srli_epi32(bits, 23), none, zero));
        const __m256 magnitudeOf = _mm256_castsi256_ps(bits);
        magnitudes[0] = _mm256_add_pd(magnitudes[0], _mm256_cvtps_pd(_mm256_castps256_ps128(magnitudeOf)));
        magnitudes[1] = _mm256_add_pd(magnitudes[1], _mm256_cvtps_pd(_mm256_extractf128_ps(magnitudeOf, 1)));
        totals[0] = _mm256_add_pd(totals[0], _mm256_cvtps_pd(_mm256_castps256_ps128(x)));
        totals[1] = _mm256_add_pd(totals[1], _mm256_cvtps_pd(_mm256_extractf128_ps(x, 1)));
    }
    alignas(32) std::uint32_t exponents[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(exponents), exponent);
    for (const std::uint32_t e : exponents)
        smallest = std::min(smallest, e);
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, _mm256_add_pd(magnitudes[0], magnitudes[1]));
    magnitude += (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    _mm256_store_pd(lanes, _mm256_add_pd(totals[0], totals[1]));
    total += (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    return p;
}

void summarise(const float* values, int n, std::uint32_t& smallest, double& magnitude, double& total)
{
    smallest = 0xff;
    magnitude = 0.0;
    total = 0.0;
    const int done = CDominantColor::labellingWidth() >= 8 ? summariseEightByEight(values, n, smallest, magnitude, total)
                                                           : 0;
    summariseOneByOne(values, done, n, smallest, magnitude, total);
}

// gather for a region without mask, sixteen pixels at a time (AVX-512),
// with the summaries of the components taken on the way.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
__attribute__((target("avx512f"))) void gatherSixteenBySixteen(Gathered& g, const float* luv, int rowStride, int width,
                                                               int height)
{
    // Positions of L, u and v among 48 floats, first among the first 32,
    // then the rest among those and the last 16.
    const __m512i fromFirst[3] = {
        _mm512_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 0, 0, 0, 0, 0),
        _mm512_setr_epi32(1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 0, 0, 0, 0, 0),
        _mm512_setr_epi32(2, 5, 8, 11, 14, 17, 20, 23, 26, 29, 0, 0, 0, 0, 0, 0)};
    const __m512i fromLast[3] = {
        _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17, 20, 23, 26, 29),
        _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 18, 21, 24, 27, 30),
        _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 19, 22, 25, 28, 31)};
    const __m512i absolute = _mm512_set1_epi32(0x7fffffff);
    const __m512i none = _mm512_set1_epi32(0xff);
    __m512i exponent[3];
    __m512d magnitude[3];
    __m512d total[3];
    for (int c = 0; c < 3; ++c) {
        exponent[c] = none;
        magnitude[c] = _mm512_setzero_pd();
        total[c] = _mm512_setzero_pd();
    }
    float* out[3] = {g.component[0].data(), g.component[1].data(), g.component[2].data()};
    int counted = 0;
    for (int r = 0; r < height; ++r) {
        const float* row = luv + std::ptrdiff_t(r) * rowStride;
        for (int x = 0; x < width; x += 16) {
            const int pixels = std::min(width - x, 16);
            const int floats = 3 * pixels;
            const auto upTo = [](int k) { return __mmask16(k >= 16 ? 0xffff : k <= 0 ? 0 : (1u << k) - 1); };
            const float* at = row + 3 * std::ptrdiff_t(x);
            const __m512 a = _mm512_maskz_loadu_ps(upTo(floats), at);
            const __m512 b = _mm512_maskz_loadu_ps(upTo(floats - 16), at + 16);
            const __m512 d = _mm512_maskz_loadu_ps(upTo(floats - 32), at + 32);
            const __mmask16 live = upTo(pixels);
            for (int c = 0; c < 3; ++c) {
                const __m512 value = _mm512_permutex2var_ps(_mm512_permutex2var_ps(a, fromFirst[c], b), fromLast[c], d);
                _mm512_mask_storeu_ps(out[c] + counted, live, value);
                const __m512i bits = _mm512_and_si512(_mm512_castps_si512(value), absolute);
                const __mmask16 zero = _mm512_cmpeq_epi32_mask(bits, _mm512_setzero_si512());
                exponent[c] = _mm512_min_epu32(exponent[c], _mm512_mask_blend_epi32(zero, _mm512_srli_epi32(bits, 23), none));
                const __m512 magnitudeOf = _mm512_castsi512_ps(bits);
                const __m512 upper = _mm512_shuffle_f32x4(value, value, _MM_SHUFFLE(3, 2, 3, 2));
                const __m512 upperMagnitude = _mm512_shuffle_f32x4(magnitudeOf, magnitudeOf, _MM_SHUFFLE(3, 2, 3, 2));
                magnitude[c] = _mm512_add_pd(magnitude[c], _mm512_cvtps_pd(_mm512_castps512_ps256(magnitudeOf)));
                magnitude[c] = _mm512_add_pd(magnitude[c], _mm512_cvtps_pd(_mm512_castps512_ps256(upperMagnitude)));
                total[c] = _mm512_add_pd(total[c], _mm512_cvtps_pd(_mm512_castps512_ps256(value)));
                total[c] = _mm512_add_pd(total[c], _mm512_cvtps_pd(_mm512_castps512_ps256(upper)));
            }
            counted += pixels;
        }
    }
    g.count = counted;
    for (int c = 0; c < 3; ++c) {
        g.smallestExponent[c] = _mm512_reduce_min_epu32(exponent[c]);
        g.magnitude[c] = _mm512_reduce_add_pd(magnitude[c]);
        g.total[c] = _mm512_reduce_add_pd(total[c]);
    }
}
#pragma GCC diagnostic pop

// Pixels [0, n) of a row of interleaved L, u, v into the three components
// at out[c][at ...], eight at a time (AVX2); returns the pixels done, a
// multiple of 8. Of 24 floats a, b, c, component k of pixel j lies at 3 j +
// k: blending the three puts each of the eight in a lane of its own, which
// a permutation then orders.
__attribute__((target("avx2"))) int splitEightByEight(const float* pixel, int n, float* const* out, int at)
{
    const __m256i order[3] = {_mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5), _mm256_setr_epi32(1, 4, 7, 2, 5, 0, 3, 6),
                              _mm256_setr_epi32(2, 5, 0, 3, 6, 1, 4, 7)};
    int x = 0;
    for (; x + 8 <= n; x += 8, pixel += 24) {
        const __m256 a = _mm256_loadu_ps(pixel);
        const __m256 b = _mm256_loadu_ps(pixel + 8);
        const __m256 c = _mm256_loadu_ps(pixel + 16);
        // L from a at 0, 3, 6, b at 1, 4, 7, c at 2, 5; u and v one later.
        const __m256 l = _mm256_blend_ps(_mm256_blend_ps(a, b, 0x92), c, 0x24);
        const __m256 u = _mm256_blend_ps(_mm256_blend_ps(a, b, 0x24), c, 0x49);
        const __m256 v = _mm256_blend_ps(_mm256_blend_ps(a, b, 0x49), c, 0x92);
        _mm256_storeu_ps(out[0] + at + x, _mm256_permutevar8x32_ps(l, order[0]));
        _mm256_storeu_ps(out[1] + at + x, _mm256_permutevar8x32_ps(u, order[1]));
        _mm256_storeu_ps(out[2] + at + x, _mm256_permutevar8x32_ps(v, order[2]));
    }
    return x;
}

void gather(Gathered& g, const float* luv, int rowStride, int width, int height, const unsigned char* mask)
{
    // The buffers only grow: a cell smaller than the one before reads the
    // front of them, and no extraction pays for filling them.
    const std::size_t n = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
    if (g.labels.size() < n) {
        for (std::vector<float>& component : g.component)
            component.resize(n);
        g.labels.resize(n);
    }
    if (!mask && CDominantColor::labellingWidth() == 16) {
        gatherSixteenBySixteen(g, luv, rowStride, width, height);
        return;
    }
    float* out[3] = {g.component[0].data(), g.component[1].data(), g.component[2].data()};
    const bool eight = !mask && CDominantColor::labellingWidth() >= 8;
    int counted = 0;
    for (int r = 0; r < height; ++r) {
        const float* pixel = luv + std::ptrdiff_t(r) * rowStride;
        const unsigned char* rowMask = mask ? mask + std::size_t(r) * std::size_t(width) : nullptr;
        int x = 0;
        if (eight) {
            x = splitEightByEight(pixel, width, out, counted);
            pixel += 3 * std::ptrdiff_t(x);
            counted += x;
        }
        for (; x < width; ++x, pixel += 3) {
            if (rowMask && rowMask[x] == 0)
                continue;
            out[0][counted] = pixel[0];
            out[1][counted] = pixel[1];
            out[2][counted] = pixel[2];
            ++counted;
        }
    }
    g.count = counted;
    for (int c = 0; c < 3; ++c)
        summarise(out[c], counted, g.smallestExponent[c], g.magnitude[c], g.total[c]);
}

} // namespace

void CDominantColor::Extract(const float* luv, int width, int height, const unsigned char* mask)
{
    if (nbMaxColors >= minColors) {
        gather(gathered(), luv, 3 * std::max(width, 0), width, height, mask);
        if (extractGathered(std::max(width, 0) * std::max(height, 0)))
            return;
    }
    ExtractStepByStep(luv, width, height, mask);
}

void CDominantColor::ExtractRegion(const float* luv, int rowStride, int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (nbMaxColors >= minColors) {
        gather(gathered(), luv, rowStride, width, height, nullptr);
        if (extractGathered(width * height))
            return;
    }
    std::vector<float> region(std::size_t(width) * std::size_t(height) * 3);
    for (int r = 0; r < height; ++r)
        std::copy_n(luv + std::ptrdiff_t(r) * rowStride, std::size_t(width) * 3,
                    &region[std::size_t(r) * std::size_t(width) * 3]);
    ExtractStepByStep(region.data(), width, height, nullptr);
}

int CDominantColor::ExtractDCFromImage(const std::shared_ptr<vyr::RGBImageInterface>& image,
                                       const unsigned char* mask)
{
    const cv::Mat& m = image->img;
    thread_local std::vector<float> luv;
    luv.resize(static_cast<std::size_t>(m.rows) * m.cols * 3);
    convertBgrToLuv(m, luv.data());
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
