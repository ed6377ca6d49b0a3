/*
 * Turns a depth frame and its foreground labels into a list of measured objects. The cleaning
 * functions change the maps in place, so they have to run before segmentDepthImg, which copies the
 * foreground map into the label map and grows regions there. Growing passes its pixels through
 * addPixel, which builds up the count, depth sum, image box and mean position of the object. The
 * world box, the centroid and the contour are worked out from those figures afterwards, and the
 * contour also depends on personProb being set by then.
 */
#include "DepthSegmentation.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace segmentation {

// Samples one pixel in a hundred instead of scanning the map. The ratio is written whatever the
// answer, and prevRatio is taken by value, so one variable may serve as both arguments.
bool isWholeSceneChanged(const TOMatrix<int>& fgMap, float prevRatio, float& ratio)
{
    int count = 0;
    for (int r = 10; r <= 460 && r < fgMap.height; r += 10)
        for (int c = 10; c <= 620 && c < fgMap.width; c += 10)
            if (fgMap.get(c, r) != 2)
                ++count;
    // With the full grid, 2073 samples not labelled 2 give 0.7001 and report a change, while 2072
    // give 0.6998 and do not, unless the jump from prevRatio decides it.
    ratio = float(count) / 2961.0f;
    return double(ratio) > 0.7 || double(ratio) > double(prevRatio) + 0.5;
}

void eliminateZeroDepth(const TOMatrix<int>& depthMap, TOMatrix<int>& fgMap)
{
    // The fast path indexes both buffers with one counter and no bounds checks, so both maps must
    // match in size. Otherwise the loop at the end compares by coordinates, and pixels outside the
    // depth map keep their label.
    if (depthMap.sameSize(fgMap.width, fgMap.height) && fgMap.sameSize(fgMap.width, fgMap.height)) {
        // The same pixels in both, in the same order.
        // Written as a select, so that the loop vectorises.
        const int* depth = depthMap.data.data();
        int* fg = fgMap.data.data();
        for (std::size_t i = 0, n = fgMap.data.size(); i < n; ++i)
            fg[i] = depth[i] == 0 ? 2 : fg[i];
        return;
    }
    for (int r = 0; r < fgMap.height; ++r)
        for (int c = 0; c < fgMap.width; ++c)
            if (depthMap.contains(c, r) && depthMap.get(c, r) == 0)
                fgMap.set(c, r, 2);
}

// Works in two passes: the first looks for holes and notes their values, the second writes them.
// The outer band of kGapRadius pixels is not filled, because its window would reach outside the
// map.
void fillReadingGaps(TOMatrix<int>& fgMap, TOMatrix<int>& depthMap)
{
    if (!depthMap.sameSize(fgMap.width, fgMap.height))
        return;
    const int w = depthMap.width, h = depthMap.height, r = kGapRadius;
    const int* depth = depthMap.data.data();
    int* fg = fgMap.data.data();
    // Fills wait here until the scan is over. Written at once, a filled value would count as a
    // reading for the next pixel, and a fill could creep outward from its own results.
    std::vector<std::pair<std::size_t, int>> fills;
    std::vector<int> readings;
    for (int y = r; y < h - r; ++y)
        for (int x = r; x < w - r; ++x) {
            const std::size_t k = std::size_t(y) * std::size_t(w) + std::size_t(x);
            if (depth[k] != 0)
                continue;
            readings.clear();
            // A reading off both axes counts for two sides: one at dx = -1, dy = -1 sets left and
            // above. Readings straight above or below set neither left nor right.
            bool left = false, right = false, above = false, below = false;
            int lo = 0, hi = 0;
            for (int dy = -r; dy <= r; ++dy) {
                const std::size_t row = std::size_t(y + dy) * std::size_t(w);
                for (int dx = -r; dx <= r; ++dx) {
                    const std::size_t n = row + std::size_t(x + dx);
                    const int d = depth[n];
                    // This also skips the centre pixel, whose depth is 0, so the readings come
                    // from its neighbours alone.
                    if (d <= 0 || !isForeground(fg[n]))
                        continue;
                    lo = readings.empty() ? d : std::min(lo, d);
                    hi = readings.empty() ? d : std::max(hi, d);
                    readings.push_back(d);
                    left |= dx < 0;
                    right |= dx > 0;
                    above |= dy < 0;
                    below |= dy > 0;
                }
            }
            if (int(readings.size()) < kGapReadings || !(left && right && above && below) || hi - lo > kGapSpread)
                continue;
            // Partial sorting is enough to put the middle element in place. For an even number it
            // is the upper of the two middle ones: 2000, 2010, 2020, 2030, 2040, 2050 gives index
            // 3, so 2030, a depth that was really measured.
            std::nth_element(readings.begin(), readings.begin() + readings.size() / 2, readings.end());
            fills.emplace_back(k, readings[readings.size() / 2]);
        }
    for (const auto& [k, d] : fills) {
        depthMap.data[k] = d;
        // Pixels already labelled 1, 4 or 5 keep that label; the others become 1, so that region
        // growing can pass through the filled hole.
        if (!isForeground(fg[k]))
            fg[k] = 1;
    }
}

// A depth of 0 is compared like any other value: a missing reading opposite one of 2000 mm is a
// jump of 2000 and makes an edge.
bool isEdgePos(const TOMatrix<int>& depthMap, int col1, int row1, int col2, int row2, int threshold)
{
    if (!depthMap.contains(col1, row1) || !depthMap.contains(col2, row2))
        return false;
    return std::abs(depthMap.get(col1, row1) - depthMap.get(col2, row2)) > threshold;
}

bool isForegroundEdge(const TOMatrix<int>& depthMap, int col, int row)
{
    // The distance test has to come before the frame test: a pixel beyond 6500 mm is no edge even
    // in the outer two columns or rows.
    const int d = depthMap.get(col, row);
    if (d > 6500)
        return false;
    // For a width of 640 the columns 2 to 637 pass, so the pairs compared below lie inside the
    // map.
    if (col < 2 || col > depthMap.width - 3 || row < 2 || row > depthMap.height - 3)
        return true;
    // The pixel's own depth selects the threshold, but the jump is measured between the two pixels
    // on either side of it. Sides of 2000 and 2250 mm around a pixel at 2100 make an edge (250 >
    // 200); sides of 5600 and 5850 around one at 5700 do not (250 < 300).
    const int t = d < 5501 ? 200 : 300;
    return isEdgePos(depthMap, col - 2, row, col + 2, row, t) || isEdgePos(depthMap, col, row - 2, col, row + 2, t) ||
           isEdgePos(depthMap, col - 2, row - 2, col + 2, row + 2, t) ||
           isEdgePos(depthMap, col - 2, row + 2, col + 2, row - 2, t);
}

// Appends to edge without clearing it, column by column. The positions follow from depth alone, so
// background pixels are listed too.
void getForgroundEdge(const TOMatrix<int>& depthMap, const TOMatrix<int>&, std::vector<Pos>& edge)
{
    edge.reserve(500);
    for (int c = 0; c < depthMap.width; ++c)
        for (int r = 0; r < depthMap.height; ++r)
            if (isForegroundEdge(depthMap, c, r))
                edge.emplace_back(c, r);
}

void removeEdgePoints(const std::vector<Pos>& edge, TOMatrix<int>& fgMap)
{
    for (const Pos& p : edge)
        if (fgMap.contains(p.x, p.y))
            fgMap.set(p.x, p.y, 2);
}

void removeForegroundEdge(const TOMatrix<int>& depthMap, TOMatrix<int>& fgMap)
{
    std::vector<Pos> edge;
    getForgroundEdge(depthMap, fgMap, edge);
    removeEdgePoints(edge, fgMap);
}

// Shortens the list only. The count, box and means of an object owning these pixels are not
// brought up to date.
void removeEdgePixels(const TOMatrix<int>& depthMap, DepthPixList& pixels)
{
    pixels.remove_if([&](const DepthPix& p) { return isForegroundEdge(depthMap, p.x, p.y); });
}

// Both ends of the box are inclusive. Coordinates must not be negative, since -1 marks an empty
// side: (5, 7) and then (3, 9) give columns 3 to 5 and rows 7 to 9.
void addToBox(int x, int y, Rect& b)
{
    if (b.xTop == -1 || b.xTop > x)
        b.xTop = x;
    if (b.xBottom < x)
        b.xBottom = x;
    if (b.yTop == -1 || b.yTop > y)
        b.yTop = y;
    if (b.yBottom < y)
        b.yBottom = y;
}

// Asking for a full 5 x 5 window keeps specks and thin strips from starting an object. Such pixels
// can still be joined to a region that reaches them.
bool isStartingPoint(int col, int row, const TOMatrix<int>& fgMap)
{
    if (col < 2 || row < 2 || col + 2 >= fgMap.width || row + 2 >= fgMap.height)
        return false;
    for (int r = row - 2; r <= row + 2; ++r)
        for (int c = col - 2; c <= col + 2; ++c)
            if (!isForeground(fgMap.get(c, r)))
                return false;
    return true;
}

void addPixel(const DepthPix& p, DepthObj& obj)
{
    // The count goes up first because the running means divide by it. Columns 4 and 8 give 4 + (4
    // - 0) / 1 style steps: the mean is 4 after the first pixel and 4 + (8 - 4) / 2 = 6 after the
    // second.
    obj.count += 1;
    addToBox(p.x, p.y, obj.bbox);
    obj.pixels.push_back(p);
    obj.totalDepth += p.depth;
    obj.meanX += (float(p.x) - obj.meanX) / float(obj.count);
    obj.meanY += (float(p.y) - obj.meanY) / float(obj.count);
}

namespace {

// The neighbour (col, row) of a pixel of depth refDepth, in a label map
// `width` wide, joins region id when it is foreground and less than maxStep
// from that depth: it is labelled and queued. `Whole` as for grow().
template <bool Whole>
inline void addAdjascent(int maxStep, const TOMatrix<int>& depthMap, int width, int col, int row, int refDepth, int id,
                         TOMatrix<int>& labelMap, std::vector<DepthPix>& queue)
{
    const std::size_t at = std::size_t(col) + std::size_t(row) * std::size_t(width);
    if (!Whole && !depthMap.contains(col, row))
        return;
    // A pixel already taken carries an identifier from kFirstObjId up, which is not a foreground
    // label, so this test also keeps pixels from being taken twice.
    if (!isForeground(Whole ? labelMap.data.data()[at] : labelMap.get(col, row)))
        return;
    const int d = Whole ? depthMap.data.data()[at] : depthMap.get(col, row);
    // The comparison is with the pixel it is reached from, not with the seed, so a sloping surface
    // stays whole. With maxStep 50, a chain of 2000, 2040, 2080 joins, while a direct step from
    // 2000 to 2050 does not.
    if (std::abs(d - refDepth) < maxStep) {
        // The label is written together with the queueing, not when the pixel is taken out.
        // Otherwise two neighbours could both queue the same pixel and it would be counted twice.
        queue.emplace_back(col, row, d);
        if (Whole)
            labelMap.data.data()[at] = id;
        else
            labelMap.set(col, row, id);
    }
}

// Breadth-first growing of the region of (col, row), the queue a buffer of
// the thread's kept from region to region and frame to frame. `Whole`: the
// maps are known to hold width x height values each (the label map the size
// of the depth map), so no access is checked; otherwise every access goes
// through the maps' checks (and their exceptions). The pixels come in the
// same order either way.
template <bool Whole>
void grow(int maxStep, const TOMatrix<int>& depthMap, TOMatrix<int>& labelMap, int col, int row, DepthObj& obj)
{
    thread_local std::vector<DepthPix> queue;
    queue.clear();
    const int id = obj.curObjId;
    const int w = labelMap.width, h = labelMap.height;
    const int* depth = depthMap.data.data();
    int* labels = labelMap.data.data();
    const auto at = [w](int c, int r) { return std::size_t(c) + std::size_t(r) * std::size_t(w); };
    const auto depthAt = [&](int c, int r) { return Whole ? depth[at(c, r)] : depthMap.get(c, r); };
    const auto setLabel = [&](int c, int r) {
        if (Whole)
            labels[at(c, r)] = id;
        else
            labelMap.set(c, r, id);
    };
    // The seed is labelled before the loop, or its first neighbour would find it still foreground
    // and queue it again.
    queue.emplace_back(col, row, depthAt(col, row));
    setLabel(col, row);
    const auto visit = [&](int c, int r, int ref) {
        addAdjascent<Whole>(maxStep, depthMap, w, c, r, ref, id, labelMap, queue);
    };
    for (std::size_t next = 0; next < queue.size(); ++next) {
        // A copy, not a reference: visit appends to the queue, which may move its storage.
        const DepthPix p = queue[next];
        addPixel(p, obj);
        if (p.x >= 1)
            visit(p.x - 1, p.y, p.depth);
        if (p.x < w - 1)
            visit(p.x + 1, p.y, p.depth);
        if (p.y > 0)
            visit(p.x, p.y - 1, p.depth);
        if (p.y < h - 1)
            visit(p.x, p.y + 1, p.depth);
    }
}

// isStartingPoint on a map known to hold width x height values.
bool isStartingPointWhole(int col, int row, const int* fg, int width, int height)
{
    if (col < 2 || row < 2 || col + 2 >= width || row + 2 >= height)
        return false;
    for (int r = row - 2; r <= row + 2; ++r) {
        const int* line = fg + std::size_t(r) * std::size_t(width);
        for (int c = col - 2; c <= col + 2; ++c)
            if (!isForeground(line[c]))
                return false;
    }
    return true;
}

} // namespace

// The caller sets obj.curObjId first, because it is the value written into the label map. It must
// not be a foreground label (1, 4 or 5), or grown pixels would still look free and be queued again
// without end.
void segmentObj(int maxStep, const TOMatrix<int>& depthMap, TOMatrix<int>& labelMap, int col, int row, DepthObj& obj)
{
    grow<false>(maxStep, depthMap, labelMap, col, row, obj);
}

// Scans row by row and numbers objects in the order they are met: 101, 102 and so on. Foreground
// that no region reaches keeps its original label in labelMap.
int segmentDepthImg(const TOMatrix<int>& depthMap, const TOMatrix<int>& fgMap, TOMatrix<int>& labelMap,
                    std::list<DepthObj>& objs, int maxStep)
{
    objs.clear();
    labelMap = fgMap;
    int next = kFirstObjId;
    if (fgMap.sameSize(fgMap.width, fgMap.height) && depthMap.sameSize(fgMap.width, fgMap.height)) {
        const int w = fgMap.width;
        const int* fg = fgMap.data.data();
        const int* labels = labelMap.data.data();
        for (int r = 0; r < fgMap.height; ++r)
            for (int c = 0; c < w; ++c) {
                // Two maps are consulted on purpose: labelMap tells whether the pixel is still
                // free, fgMap whether its window is foreground. Identifiers written by an earlier
                // object would make the window test fail beside that object if it read labelMap.
                if (!isForeground(labels[std::size_t(c) + std::size_t(r) * std::size_t(w)]) ||
                    !isStartingPointWhole(c, r, fg, w, fgMap.height))
                    continue;
                objs.emplace_back();
                DepthObj& obj = objs.back();
                obj.curObjId = next++;
                grow<true>(maxStep, depthMap, labelMap, c, r, obj);
            }
        return fgMap.height;
    }
    // Same scan for maps whose sizes do not match, going through the checked accessors.
    for (int r = 0; r < fgMap.height; ++r)
        for (int c = 0; c < fgMap.width; ++c) {
            if (!isForeground(labelMap.get(c, r)) || !isStartingPoint(c, r, fgMap))
                continue;
            objs.emplace_back();
            DepthObj& obj = objs.back();
            obj.curObjId = next++;
            segmentObj(maxStep, depthMap, labelMap, c, r, obj);
        }
    return fgMap.height;
}

// Only the list shrinks; the identifiers of removed objects stay in the label map.
void eliminateSmallRegion(int maxCount, std::list<DepthObj>& objs)
{
    objs.remove_if([&](const DepthObj& o) { return o.count <= maxCount; });
}

// Pinhole projection in whole numbers: calibration values lose their fraction first, so a focal
// length below 1 becomes 0 and yields a zero box instead of a division by zero.
void convertImg2WorldRect(const Rect& r, const CalibrationParameter& cal, int d, Rect& out)
{
    const int ix = int(cal.cx), iy = int(cal.cy), ifx = int(cal.fx), ify = int(cal.fy);
    if (ifx == 0 || ify == 0) {
        out = Rect(0, 0, 0, 0);
        return;
    }
    // Multiplying before dividing keeps the precision: column 420 with cx 320, depth 2000 and fx
    // 500 gives 100 * 2000 / 500 = 400 mm.
    out.xTop = (r.xTop - ix) * d / ifx;
    out.yTop = (r.yTop - iy) * d / ify;
    out.xBottom = (r.xBottom - ix) * d / ifx;
    out.yBottom = (r.yBottom - iy) * d / ify;
}

// The whole box is projected at the object's mean depth, so this has to follow region growing. An
// object without pixels gets depth 0 and with it a box of zeros.
void computeWorldBBox(const CalibrationParameter& cal, std::list<DepthObj>& objs)
{
    for (DepthObj& o : objs) {
        const int d = o.count > 0 ? int(o.totalDepth / o.count) : 0;
        convertImg2WorldRect(o.bbox, cal, d, o.worldBbox);
    }
}

void constructOpenCvImg(const DepthObj& obj, cv::Mat& img)
{
    const Rect& b = obj.bbox;
    // The mask covers just the object's box. The box is inclusive, hence the + 1: columns 10 to 14
    // need 5.
    img = cv::Mat::zeros(b.yBottom - b.yTop + 1, b.xBottom - b.xTop + 1, CV_8UC1);
    for (const DepthPix& p : obj.pixels) {
        const int x = p.x - b.xTop, y = p.y - b.yTop;
        if (x >= 0 && y >= 0 && x < img.cols && y < img.rows)
            img.at<unsigned char>(y, x) = 255;
    }
}

void getBorder(const cv::Mat& img, DepthObj& obj)
{
    obj.border.clear();
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(img, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    // Points into contours, so it is good only as long as that vector lives.
    const std::vector<cv::Point>* longest = findLongestContour(contours);
    if (!longest)
        return;
    obj.border.reserve(longest->size());
    // Contour points are relative to the cropped mask; adding the box corner takes them back to
    // image coordinates, so 3 in a box starting at column 100 becomes 103.
    for (const cv::Point& p : *longest)
        obj.border.emplace_back(p.x + obj.bbox.xTop, p.y + obj.bbox.yTop);
}

const std::vector<cv::Point>* findLongestContour(const std::vector<std::vector<cv::Point>>& contours)
{
    const std::vector<cv::Point>* longest = nullptr;
    for (const auto& c : contours)
        if (!longest || c.size() > longest->size())
            longest = &c;
    return longest;
}

void constructBorder(DepthObj& obj)
{
    // Without pixels or with an unset box there is no mask to draw, and the old border stays.
    if (obj.count <= 0 || obj.bbox.xTop < 0)
        return;
    if (obj.personProb < 0.5f)
        return;
    cv::Mat img;
    constructOpenCvImg(obj, img);
    getBorder(img, obj);
}

void constructBorder(std::list<DepthObj>& objs)
{
    for (DepthObj& o : objs)
        constructBorder(o);
}

// Needs the figures gathered by addPixel. The mean position and depth are cut to whole numbers
// before projecting: meanX 370.8 with cx 320, depth 2500 and fx 500 gives 50 * 2500 / 500 = 250. A
// zero focal length zeroes its own axis and leaves z valid.
void update3dPosCentroid(const CalibrationParameter& cal, DepthObj& obj)
{
    if (obj.count <= 0)
        return;
    const int ix = int(cal.cx), iy = int(cal.cy), ifx = int(cal.fx), ify = int(cal.fy);
    const float z = float(obj.totalDepth / obj.count);
    const int zi = int(z);
    obj.pos3D.z = z;
    obj.pos3D.x = ifx ? float((int(obj.meanX) - ix) * zi / ifx) : 0.f;
    obj.pos3D.y = ify ? float((int(obj.meanY) - iy) * zi / ify) : 0.f;
}

// Rests on the single reading at (col, row), with no averaging; where that reading is 0 the result
// is the origin.
void computeWorldCordinate(const CalibrationParameter& cal, const TOMatrix<int>& depthMap, int col, int row,
                           Geometry::Pos3D& out)
{
    const int ix = int(cal.cx), iy = int(cal.cy), ifx = int(cal.fx), ify = int(cal.fy);
    const int d = depthMap.get(col, row);
    out.z = float(d);
    out.x = ifx ? float(d * (col - ix) / ifx) : 0.f;
    out.y = ify ? float(d * (row - iy) / ify) : 0.f;
}

// Converts the listed candidates and then the chosen headCenter, which is a separate member. With
// an empty list headCenter is left alone too.
void update3dPosHeadCenters(const CalibrationParameter& cal, const TOMatrix<int>& depthMap, DepthObj& obj)
{
    if (obj.headCenters.empty())
        return;
    for (HeadCenter& h : obj.headCenters)
        computeWorldCordinate(cal, depthMap, h.pos.x, h.pos.y, h.pos3D);
    computeWorldCordinate(cal, depthMap, obj.headCenter.pos.x, obj.headCenter.pos.y, obj.headCenter.pos3D);
}

void setObjResults(const DepthPixList& pixels, int value, TOMatrix<int>& map)
{
    for (const DepthPix& p : pixels)
        map.set(p.x, p.y, value);
}

void setObjId(int value, DepthPixList& pixels, TOMatrix<int>& map) { setObjResults(pixels, value, map); }

bool isGoodObjId(const TOMatrix<int>& labelMap, const DepthObj& obj)
{
    for (const DepthPix& p : obj.pixels)
        if (labelMap.get(p.x, p.y) != obj.curObjId)
            return false;
    return true;
}

bool isGoodObjIds(const TOMatrix<int>& labelMap, const std::list<DepthObj>& objs)
{
    for (const DepthObj& o : objs)
        if (!isGoodObjId(labelMap, o))
            return false;
    return true;
}

// Compares world boxes, so computeWorldBBox must have run on these objects before.
void eliminateSmallObj(int minWidth, int minHeight, std::list<DepthObj>& objs)
{
    objs.remove_if([&](const DepthObj& o) {
        return o.worldBbox.xBottom - o.worldBbox.xTop <= minWidth || o.worldBbox.yBottom - o.worldBbox.yTop <= minHeight;
    });
}

bool isSmallRegion(const CalibrationParameter& cal, int depth, int count)
{
    if (depth <= 0)
        return true;
    // With fy 500 and a depth of 2000 mm, s is 200 * 500 / 2000 = 50, so 49 pixels are small and
    // 50 are not.
    const float s = 200.0f * cal.fy / float(depth);
    return count < int(s);
}

bool compareSize(const DepthObj& a, const DepthObj& b) { return a.count < b.count; }

void computeInitialObjInfo(const DepthPixList& pixels, int& meanDepth, double& totalDepth, int& count,
                           int& meanX, int& meanY, Rect& box)
{
    box = Rect(-1, -1, -1, -1);
    totalDepth = 0;
    count = 0;
    long long sumX = 0, sumY = 0;
    for (const DepthPix& p : pixels) {
        ++count;
        totalDepth += p.depth;
        sumX += p.x;
        sumY += p.y;
        addToBox(p.x, p.y, box);
    }
    meanDepth = count ? int(totalDepth / count) : 0;
    meanX = count ? int(sumX / count) : 0;
    meanY = count ? int(sumY / count) : 0;
}

void adjustRect(int cx, int cy, Rect& box)
{
    // The nearer side sets the half width: a box from 10 to 50 around 20 gives min(30, 10) = 10,
    // so 10 to 30. The centre must lie inside the box, or the half width turns negative and the
    // bounds cross.
    const int h = std::min(box.xBottom - cx, cx - box.xTop);
    box.xTop = cx - h;
    box.xBottom = cx + h;
    const int v = std::min(box.yBottom - cy, cy - box.yTop);
    box.yTop = cy - v;
    box.yBottom = cy + v;
}

void removeOutsidePixels(const Rect& box, DepthPixList& pixels)
{
    pixels.remove_if([&](const DepthPix& p) {
        return p.x < box.xTop || p.x > box.xBottom || p.y < box.yTop || p.y > box.yBottom;
    });
}

void computeObjInfo(DepthPixList& pixels, int& meanDepth, double& totalDepth, int& count, int& meanX,
                    int& meanY, Rect& box)
{
    computeInitialObjInfo(pixels, meanDepth, totalDepth, count, meanX, meanY, box);
    if (pixels.empty())
        return;
    // When pixels survive the cut, the second pass replaces this symmetric box by a tight one
    // around them. When none do, the first pass's figures stay, together with the symmetric box.
    adjustRect(meanX, meanY, box);
    removeOutsidePixels(box, pixels);
    if (!pixels.empty())
        computeInitialObjInfo(pixels, meanDepth, totalDepth, count, meanX, meanY, box);
}

void computeMeanDepth(const DepthPixList& pixels, int& out)
{
    double sum = 0;
    for (const DepthPix& p : pixels)
        sum += p.depth;
    out = pixels.empty() ? 0 : int(sum / double(pixels.size()));
}

} // namespace segmentation
