#include "f2f/CMobileObject.h"

#include "f2f/CDominantColor.h"
#include "f2f/CFlexibleF2FTracking.h"
#include "f2f/Common.h"
#include "HistogramIntersection.h"
#include "f2f/DataPool.h"
#include "f2f/LuvConversion.h"
#include "f2f/RGBImageInterface.h"
#include "PassSharer.h"
#include "vyrDataLinkedPhysicalObject.h"
#include "vyrDataPhysicalObject.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Parameters of the dominant-colour descriptor of every pyramid cell:
// nbMaxColors, colDistThrld, splitThrld, stopThrld, minWeightRatio.
const std::vector<double> dominantColourParameters = {3, 10, 0.2, 0.01, 0.01};

// The deepest pyramid level a mobile object supports.
constexpr int deepestPyramidLevel = 2;

} // namespace

CMobileObject::CMobileObject(QSharedPointer<vyrDataLinkedPhysicalObject> node, Image image, const Parameters& p,
                             Colours colours)
    : params(p), lpo(std::move(node))
{
    setFeatures(image, colours);
    setFtStateExt();
    vtDiscWeights.assign(Parameters::nbFeatures, 0.0);
    ftStateExt.isSplit = false;
}

double CMobileObject::weight(int feature) const
{
    return feature >= 0 && static_cast<std::size_t>(feature) < params.vtFtWeights.size()
               ? params.vtFtWeights[static_cast<std::size_t>(feature)]
               : 0.0;
}

const cv::Rect& CMobileObject::box() const
{
    return lpo->physicalObject->getBoundingBox2D();
}

int CMobileObject::id() const
{
    return lpo->id;
}

void CMobileObject::setFeatures(const Image& image, Colours colours)
{
    if (usesFeature(3))
        setHistogram(image);
    if (usesFeature(6) && colours == Colours::Now)
        setDColor(image);
    const float w = static_cast<float>(box().width);
    const float h = static_cast<float>(box().height);
    if (weight(8) != 0.0)
        shapeRatio2D = h / w;
    if (weight(9) != 0.0)
        area2D = w * h;
}

std::vector<double> CMobileObject::setHistogram(const Image& image)
{
    if (!image || image->img.empty() || image->img.type() != CV_8UC3) {
        std::puts("Error: Image = NULL. Cannot compute histogram ");
        return histogram;
    }
    const int n = params.nbHistBins;
    if (n <= 0) {
        std::puts("Error: Number of bins equal to 0");
        return histogram;
    }
    const cv::Rect& b = box();
    if (b.x < 0 || b.y < 0) {
        std::puts(" The coordinates of bounding x or y are negative ");
        return histogram;
    }
    const int binWidth = std::max(256 / n, 1);
    // Only the part of the box inside the image counts. Bins count whole
    // pixels: the order of the pixels does not matter, so the pixels are
    // counted by byte value first (in whole numbers, four tables taking turns
    // so that neighbouring equal bytes do not wait on each other) and the
    // byte values then added into their bins.
    const int maxX = std::min(f2f::Common::getMaxX(b), image->img.cols - 1);
    const int maxY = std::min(f2f::Common::getMaxY(b), image->img.rows - 1);
    const int columns = maxX - b.x + 1;
    if (columns <= 0 || maxY < b.y)
        return histogram;
    // counts[k][channel][value]: channels in the image's order (blue, green, red).
    std::array<std::array<std::array<std::uint32_t, 256>, 3>, 4> counts{};
    // The box's rows are far apart in the image and seldom in the cache
    // yet: each row asks for one a few rows further down beforehand.
    constexpr int rowsAhead = 4;
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(columns);
    for (int r = b.y; r <= maxY; ++r) {
        if (r + rowsAhead <= maxY) {
            const unsigned char* ahead = image->img.ptr<unsigned char>(r + rowsAhead) + 3 * b.x;
            for (std::size_t at = 0; at < rowBytes; at += 64)
                __builtin_prefetch(ahead + at);
            __builtin_prefetch(ahead + rowBytes - 1);
        }
        const unsigned char* p = image->img.ptr<unsigned char>(r) + 3 * b.x;
        int c = 0;
        for (; c + 4 <= columns; c += 4, p += 12)
            for (int k = 0; k < 4; ++k) {
                ++counts[k][0][p[3 * k]];
                ++counts[k][1][p[3 * k + 1]];
                ++counts[k][2][p[3 * k + 2]];
            }
        for (; c < columns; ++c, p += 3) {
            ++counts[0][0][p[0]];
            ++counts[0][1][p[1]];
            ++counts[0][2][p[2]];
        }
    }
    // Red bins first, then green, then blue.
    std::vector<double> h(3 * static_cast<std::size_t>(n), 0.0);
    for (int channel = 0; channel < 3; ++channel) {
        double* third = h.data() + static_cast<std::size_t>(2 - channel) * static_cast<std::size_t>(n);
        for (int v = 0; v < 256; ++v) {
            const std::uint32_t pixels = counts[0][std::size_t(channel)][std::size_t(v)] +
                                         counts[1][std::size_t(channel)][std::size_t(v)] +
                                         counts[2][std::size_t(channel)][std::size_t(v)] +
                                         counts[3][std::size_t(channel)][std::size_t(v)];
            third[std::min(v / binWidth, n - 1)] += double(pixels);
        }
    }
    const double count = double(columns) * double(maxY - b.y + 1);
    for (double& v : h)
        v /= count;
    histogram = h;
    return histogram;
}

float CMobileObject::similarityOfHistogram(const std::vector<double>& other) const
{
    return histogram::threeChannelSimilarity<double>(other, histogram);
}

void CMobileObject::setArea2D()
{
    area2D = static_cast<float>(box().width) * static_cast<float>(box().height);
}

void CMobileObject::setShapeRatio2D()
{
    shapeRatio2D = static_cast<float>(box().height) / static_cast<float>(box().width);
}

void CMobileObject::setMaxLevel(const Image&)
{
    int level = std::min(std::max(params.pyramidLevel, 0), deepestPyramidLevel);
    const cv::Rect& b = box();
    while (level > 0 && (std::pow(2.0, level) > b.width || std::pow(2.0, level) > b.height))
        --level;
    maxLevel = level;
}

void CMobileObject::setArrBdb2D()
{
    const cv::Rect& b = box();
    if (maxLevel < 0 || maxLevel > deepestPyramidLevel)
        return;
    arrBdb2D.push_back(b);
    if (maxLevel >= 1)
        for (const cv::Rect& r : f2f::Common::get4Rect(b))
            arrBdb2D.push_back(r);
    if (maxLevel == 2)
        for (const cv::Rect& r : f2f::Common::get16Rect(b))
            arrBdb2D.push_back(r);
}

void CMobileObject::setVtHasMvPixel()
{
    vtHasMvPixel.assign(vtPyrImgROI.size(), true);
}

void CMobileObject::setDColor(const Image& image)
{
    setDColors({this}, image, nullptr);
}

void CMobileObject::setDColors(const std::vector<CMobileObject*>& objects, const Image& image, PassSharer* sharer)
{
    if (!image || image->img.empty() || image->img.type() != CV_8UC3 || objects.empty())
        return;
    // One object's work: its box's pixels converted to L*u*v* once, each
    // cell (they lie in the box) reading its part, and the cells'
    // descriptors, stored from vtDColFeat[first] on.
    struct Work
    {
        CMobileObject* object;
        cv::Rect whole;
        std::size_t rowFloats;
        float* luv;
        std::size_t first;
    };
    // The conversion in stretches of rows (about an eighth of a box each),
    // then the cells one at a time, the largest first, so that the two
    // threads end together.
    struct Rows
    {
        std::size_t object;
        int first, count;
    };
    // The lists and buffers belong to the caller's thread and only grow: no
    // frame pays for making or filling them. The sharer's thread writes rows
    // into the buffers and reads cells from them while the caller waits for
    // it: the work below names them by the references, which are the
    // caller's (a thread-local name would be the sharer thread's own).
    thread_local std::vector<std::vector<float>> boxLuv;
    thread_local std::vector<Work> workOfThread;
    thread_local std::vector<Rows> rowsOfThread;
    thread_local std::vector<std::pair<std::size_t, std::size_t>> cellsOfThread; // (object, cell)
    std::vector<Work>& work = workOfThread;
    std::vector<Rows>& rows = rowsOfThread;
    std::vector<std::pair<std::size_t, std::size_t>>& cells = cellsOfThread;
    if (boxLuv.size() < objects.size())
        boxLuv.resize(objects.size());
    work.clear();
    rows.clear();
    cells.clear();
    for (CMobileObject* object : objects) {
        if (object->maxLevel == -1)
            object->setMaxLevel(image);
        if (object->vtPyrImgROI.empty())
            object->vtPyrImgROI =
                f2f::Common::computeVtPyrImgROI(image, object->box(), static_cast<unsigned char>(object->maxLevel));
        if (object->arrBdb2D.empty())
            object->setArrBdb2D();
        // Every cell's mask marks all its pixels: the cells are extracted
        // whole.
        if (object->params.useMask && object->vtHasMvPixel.empty())
            object->setVtHasMvPixel();
        const cv::Rect whole = object->box() & cv::Rect(0, 0, image->img.cols, image->img.rows);
        const std::size_t rowFloats = static_cast<std::size_t>(whole.width) * 3;
        const std::size_t o = work.size();
        std::vector<float>& buffer = boxLuv[o];
        if (buffer.size() < rowFloats * static_cast<std::size_t>(whole.height))
            buffer.resize(rowFloats * static_cast<std::size_t>(whole.height));
        work.push_back(Work{object, whole, rowFloats, buffer.data(), object->vtDColFeat.size()});
        object->vtDColFeat.resize(object->vtDColFeat.size() + object->vtPyrImgROI.size());
        const int stretch = std::max((whole.height + 7) / 8, 1);
        for (int first = 0; first < whole.height; first += stretch)
            rows.push_back(Rows{o, first, std::min(stretch, whole.height - first)});
        for (std::size_t i = 0; i < object->vtPyrImgROI.size(); ++i)
            cells.emplace_back(o, i);
    }
    const auto area = [&](const std::pair<std::size_t, std::size_t>& c) {
        return work[c.first].object->vtPyrImgROI[c.second]->img.size().area();
    };
    std::sort(cells.begin(), cells.end(), [&](const auto& a, const auto& b) {
        const int areaA = area(a), areaB = area(b);
        return areaA != areaB ? areaA > areaB : a < b;
    });
    const auto convertRows = [&](std::size_t first, std::size_t count) {
        for (std::size_t r = first; r < first + count; ++r) {
            const Work& w = work[rows[r].object];
            const cv::Rect stretch(w.whole.x, w.whole.y + rows[r].first, w.whole.width, rows[r].count);
            convertBgrToLuv(image->img(stretch), w.luv + static_cast<std::size_t>(rows[r].first) * w.rowFloats);
        }
    };
    // The link scores read the colours and their weights, never the
    // variances, which are therefore not taken.
    const auto extractCells = [&](std::size_t first, std::size_t count) {
        // Each extraction starts afresh: one descriptor per thread serves
        // every cell of every frame.
        thread_local std::vector<float> cellLuv;
        thread_local CDominantColor descriptor(dominantColourParameters);
        descriptor.withVariances = false;
        for (std::size_t c = first; c < first + count; ++c) {
            const Work& w = work[cells[c].first];
            const cv::Mat& cell = w.object->vtPyrImgROI[cells[c].second]->img;
            cv::Size frame;
            cv::Point origin;
            cell.locateROI(frame, origin);
            const cv::Rect inBox = cv::Rect(origin, cell.size()) - w.whole.tl();
            if (cell.data && frame == image->img.size() && inBox.area() > 0 &&
                (inBox & cv::Rect(0, 0, w.whole.width, w.whole.height)) == inBox) {
                descriptor.ExtractRegion(w.luv + static_cast<std::size_t>(inBox.y) * w.rowFloats +
                                             static_cast<std::size_t>(inBox.x) * 3,
                                         w.whole.width * 3, inBox.width, inBox.height);
            } else {
                if (cellLuv.size() < static_cast<std::size_t>(cell.rows) * cell.cols * 3)
                    cellLuv.resize(static_cast<std::size_t>(cell.rows) * cell.cols * 3);
                convertBgrToLuv(cell, cellLuv.data());
                descriptor.Extract(cellLuv.data(), cell.cols, cell.rows, nullptr);
            }
            int length = 0;
            w.object->vtDColFeat[w.first + cells[c].second] = descriptor.Return_FeatVec(length);
        }
    };
    if (sharer) {
        sharer->share(rows.size(), 1, convertRows);
        sharer->share(cells.size(), 1, extractCells);
    } else {
        convertRows(0, rows.size());
        extractCells(0, cells.size());
    }
    for (const Work& w : work)
        w.object->dominantColor = std::make_shared<CDominantColor>(dominantColourParameters);
}

void CMobileObject::setColHistExt()
{
    if (usesFeature(3))
        ftStateExt.colHist = histogram;
    else
        ftStateExt.colHist.clear();
}

void CMobileObject::setDColExt()
{
    ftStateExt.dCol = usesFeature(6) && !vtDColFeat.empty() ? vtDColFeat[0] : nullptr;
}

void CMobileObject::setShapeRatio2DExt()
{
    ftStateExt.ftValues[8] = weight(8) != 0.0 ? shapeRatio2D : 0.0f;
}

void CMobileObject::setArea2DExt()
{
    ftStateExt.ftValues[9] = weight(9) != 0.0 ? area2D : 0.0f;
}

void CMobileObject::setPosi2DExt()
{
    if (weight(10) == 0.0) {
        ftStateExt.posX = -1;
        ftStateExt.posY = -1;
    } else {
        ftStateExt.posX = f2f::Common::getCenterX(box());
        ftStateExt.posY = f2f::Common::getCenterY(box());
    }
}

void CMobileObject::setFtStateExt()
{
    setColHistExt();
    setDColExt();
    setShapeRatio2DExt();
    setArea2DExt();
    setPosi2DExt();
    const std::vector<cv::Rect>& split = CFlexibleF2FTracking::vtGlobalSplitObjs;
    ftStateExt.isSplit = std::find(split.begin(), split.end(), box()) != split.end();
}

bool CMobileObject::hasSon(const f2f::DataPool& continued, int frameIndex) const
{
    return continued.contains(frameIndex, lpo->id);
}

bool CMobileObject::isInsideObject(const cv::Point& p) const
{
    return f2f::Common::isInsideObject(p, box());
}

double CMobileObject::computeDistance2D(const cv::Point& a, const cv::Point& b)
{
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return std::sqrt(dy * dy + dx * dx);
}
