/*
 * Describes the colours of a square image window as a normalised RGB histogram and compares it
 * with a model's stored ones. extractHistogram counts and normalises, and the model then finds the
 * stored unit with the largest overlap; the distance is one minus that overlap. evaluatePixelColor
 * only measures, while updateColorModel also adds the window's histogram when nothing similar is
 * stored.
 */
#include "HeadColour.h"
#include "HistogramModel.h"

#include <algorithm>

namespace ColorModel {

void Histogram::increaseBin(int i)
{
    if (i < 0)
        throw std::out_of_range("Histogram: negative bin");
    bins.at(static_cast<std::size_t>(i)) += 1.0f;
}

void Histogram::normalize()
{
    // The total is cut to a whole number after each addition, which is exact for raw counts.
    int total = 0;
    for (float b : bins)
        total = static_cast<int>(static_cast<float>(total) + b);
    if (total == 0)
        return;
    for (float& b : bins)
        b /= static_cast<float>(total);
}

float Histogram::computeSimilarity(const Histogram& other) const
{
    float s = 0;
    // The sum of the smaller bin values is 1 for equal normalised histograms and 0 for disjoint
    // ones; at() throws when other has fewer bins.
    for (std::size_t i = 0; i < bins.size(); ++i)
        s += std::min(bins[i], other.bins.at(i));
    return s;
}

int convert2BinIdx(const Pix& p, int binSize)
{
    const float s = static_cast<float>(binSize);
    // The quotients keep their fractions until the final cast: with binSize 32, a pixel of 255,
    // 255, 255 gives 7.97 * 73, so bin 581.
    return static_cast<int>(p.r / s * 64.0f + p.g / s * 8.0f + p.b / s);
}

void HistogramModel::findClosestHistogram(const Histogram& h, float& distance, int& index) const
{
    index = -1;
    float best = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const float s = units[i].computeSimilarity(h);
        // Strictly greater, so the first of equal units wins and zero overlap leaves index at -1.
        if (s > best) {
            best = s;
            index = static_cast<int>(i);
        }
    }
    distance = index < 0 ? 1.0f : 1.0f - best;
}

float HistogramModel::computeDistance(const Histogram& h) const
{
    float d = 1;
    int index = -1;
    findClosestHistogram(h, d, index);
    return d;
}

void HistogramModel::updateModel(const Histogram& h)
{
    float d = 1;
    int index = -1;
    findClosestHistogram(h, d, index);
    if (index >= 0)
        units[static_cast<std::size_t>(index)].increaseWeight();
    else
        units.emplace_back(h);
}

} // namespace ColorModel

void extractHistogram(const Pos& centre, int size, const CIntImg& image, ColorModel::Histogram& h)
{
    const int half = size / 2;
    // The upper ends are exclusive: centre 50 and size 10 read columns 45 to 54.
    const int c0 = std::max(0, centre.x - half), c1 = std::min(centre.x + half, image.width - 1);
    const int r0 = std::max(0, centre.y - half), r1 = std::min(centre.y + half, image.height - 1);
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c) {
            Pix p;
            image.getPix(c, r, p);
            h.increaseBin(ColorModel::convert2BinIdx(p, 32));
        }
    h.normalize();
}

void evaluatePixelColor(const Pos& centre, int size, const ColorModel::HistogramModel& model, const CIntImg& image,
                        ColorModel::Histogram& h, float& distance)
{
    if (model.units.empty()) {
        distance = 1;
        return;
    }
    extractHistogram(centre, size, image, h);
    distance = model.computeDistance(h);
}

void updateColorModel(const Pos& centre, int size, const CIntImg& image, ColorModel::HistogramModel& model)
{
    ColorModel::Histogram h(584);
    extractHistogram(centre, size, image, h);
    // A distance of 0.25 means an overlap of 0.75; closer windows leave the model unchanged.
    if (model.computeDistance(h) >= 0.25f)
        model.insertHistogramUnit(ColorModel::HistogramUnit(h));
}
