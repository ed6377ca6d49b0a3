/*
 * Tests whether a head candidate sits on a head-and-shoulder outline. A window of 8 by 5 cells
 * around the candidate, turned so that its lower side faces the object's mean point, collects the
 * directions of the border points inside it. extractFeatures runs the steps in order: place the
 * window, fill the cells, lay them out as one row for the SVM. Smaller windows turned in the same
 * way locate the shoulders as means of border points. The loader checks a model's text and counts
 * before OpenCV builds it, and accepts only a model whose input width is that of the row.
 */
#include "HeadShoulderDescriptor.h"

#include "vyrNestingDepth.h"
#include "vyrStorageText.h"

#include <boost/geometry/algorithms/within.hpp>
#include <opencv2/ml.hpp>
#include <zlib.h>

#include <cmath>
#include <iostream>
#include <list>
#include <string>

namespace HeadShoulder {

// Direction bin of a contour step, indexed by qx + 5 * qy + 12 with qx and qy from -2 to 2.
// Entries t and 24 - t are equal, so a step and its reverse share a bin and the walking direction
// along the contour does not matter. The centre, a step of zero, has no direction; computeBinIdx
// turns it away before the lookup.
const int HogDirection[25] = {
    4, 5, 6,  7, 0, //
    3, 4, 6,  0, 1, //
    2, 2, -1, 2, 2, //
    1, 0, 6,  4, 3, //
    0, 7, 6,  5, 4,
};

namespace {

// The index follows the order in which getPolygon adds the corners: 0 and 1 are the ends of the
// top edge, 2 and 3 the bottom right and bottom left, as seen before the rotation.
const point_xy& corner(const polygon& window, int i)
{
    return window.outer().at(static_cast<std::size_t>(i));
}

float distance(const point_xy& a, const point_xy& b)
{
    const double dx = double(a.x()) - b.x();
    const double dy = double(a.y()) - b.y();
    return float(std::sqrt(dx * dx + dy * dy));
}

// Euclidean distance from p to the segment a-b.
float segmentDistance(const point_xy& p, const point_xy& a, const point_xy& b)
{
    const double vx = double(b.x()) - a.x(), vy = double(b.y()) - a.y();
    const double wx = double(p.x()) - a.x(), wy = double(p.y()) - a.y();
    const double len2 = vx * vx + vy * vy;
    // The projection is clamped to the segment, and a segment of zero length counts as its point
    // a. With a = (0, 0), b = (10, 0) and p = (13, 4), t is 1.3, clamped to 1, and the distance is
    // 5.
    double t = len2 > 0 ? (wx * vx + wy * vy) / len2 : 0.0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double dx = wx - t * vx, dy = wy - t * vy;
    return float(std::sqrt(dx * dx + dy * dy));
}

} // namespace

// Gives the rotation that turns the window's downward axis (0, 1) toward the target. From (50, 40)
// to (80, 80) the length is 50, s = -0.6 and c = 0.8, so convertCoOrdinate maps (0, 1) to (0.6,
// 0.8). A target straight below gives s = 0 and c = 1, no rotation.
void computeRotatingAngleSinCos(int cx, int cy, int tx, int ty, float& s, float& c)
{
    const float dx = float(cx) - float(tx);
    const float dy = float(cy) - float(ty);
    const float h = std::sqrt(dx * dx + dy * dy);
    if (h == 0) { // no direction: keep the image frame
        s = 0;
        c = 1;
        return;
    }
    s = dx / h;
    c = (float(ty) - float(cy)) / h;
}

void convertCoOrdinate(float s, float c, point_xy& p)
{
    // Both coordinates are read first, since the new x would otherwise enter the computation of y.
    const float x = p.x(), y = p.y();
    p.x(x * c - y * s);
    p.y(x * s + y * c);
}

void translate(int cx, int cy, point_xy& p)
{
    p.x(p.x() + float(cx));
    p.y(p.y() + float(cy));
}

// The limits are offsets from (cx, cy) in the unrotated frame, so the rotation must come before
// the translation. The corner order is fixed, as corner() and its callers rely on it.
void getPolygon(int x1, int x2, int y1, int y2, int cx, int cy, int tx, int ty, polygon& out)
{
    float s = 0, c = 1;
    computeRotatingAngleSinCos(cx, cy, tx, ty, s, c);
    out.clear();
    const point_xy corners[4] = {point_xy(float(x1), float(y1)), point_xy(float(x2), float(y1)),
                                 point_xy(float(x2), float(y2)), point_xy(float(x1), float(y2))};
    for (point_xy p : corners) {
        convertCoOrdinate(s, c, p);
        translate(cx, cy, p);
        out.outer().push_back(p);
    }
    // The ring is closed by repeating its first point, which leaves the indices 0 to 3 as they
    // are.
    out.outer().push_back(out.outer().front());
}

void getHeadShoulderPolygon(int a, int col, int line, float meanX, float meanY, polygon& out)
{
    // The top is written as 5a/2 - 5a so that the height stays exactly five cells when a is odd: a
    // = 7 gives -18 to 17, which is 35.
    getPolygon(-4 * a, 4 * a, 5 * a / 2 - 5 * a, 5 * a / 2, col, line, int(meanX), int(meanY), out);
}

void getLeftShoulderPolygon(int a, int col, int line, float meanX, float meanY, polygon& out)
{
    out.clear();
    getPolygon(-3 * a, -a, a, 3 * a, col, line, int(meanX), int(meanY), out);
}

void getRightShoulderPolygon(int a, int col, int line, float meanX, float meanY, polygon& out)
{
    out.clear();
    getPolygon(a, 3 * a, a, 3 * a, col, line, int(meanX), int(meanY), out);
}

void getOneShoulderPolygon(int a, int col, int line, float meanX, float meanY, polygon& out)
{
    out.clear();
    getPolygon((-3 * a) / 2, (3 * a) / 2, a, 3 * a, col, line, int(meanX), int(meanY), out);
}

bool isValidHeadShoulder(const cv::ml::SVM& svm, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                         const DepthObj& obj, const HeadCenter& candidate)
{
    cv::Mat row(1, descriptorSize, CV_32F, cv::Scalar(0));
    // Without usable cells the candidate is rejected before the model is asked.
    if (!extractFeatures(depthMap, labelMap, obj, candidate, row))
        return false;
    return svm.predict(row) == 1.0f;
}

bool extractFeatures(const TOMatrix<int>&, const TOMatrix<int>&, const DepthObj& obj, const HeadCenter& candidate,
                     cv::Mat& row)
{
    polygon window;
    int cellSize = 0;
    getFocusWindow(obj, candidate, window, cellSize);
    // Cells of 7 pixels or more keep the sampling step in updateCellFeatures at 1 or above, which
    // computeBinIdx needs to stay inside its table. The test also stops the 0 of a degenerate box
    // before anything divides by it.
    if (cellSize < 7)
        return false;
    CellFeatures f;
    // The cells are accumulated into, so they have to start at zero.
    f.fill(0.0f);
    updateCellFeatures(cellSize, obj.border, window, f);
    convertCellFeatures(f, row);
    return true;
}

// Sizes a cell as 150 mm at the object's scale: a box 600 mm and 120 pixels wide has 5 mm per
// pixel, so cells of 30 pixels and a window of 240 by 150. The result is true even for a
// degenerate box; callers have to look at cellSize.
bool getFocusWindow(const DepthObj& obj, const HeadCenter& candidate, polygon& out, int& cellSize)
{
    const float mmPerPixel = float(obj.worldBbox.xBottom - obj.worldBbox.xTop) / float(obj.bbox.xBottom - obj.bbox.xTop);
    const float cells = 150.0f / mmPerPixel;
    // A degenerate box (zero or infinite scale) gives no usable cell size.
    cellSize = std::isfinite(cells) && std::fabs(cells) < 1e6f ? int(cells) : 0;
    getHeadShoulderPolygon(cellSize, candidate.pos.x, candidate.pos.y, obj.meanX, obj.meanY, out);
    return true;
}

void updateCellFeatures(int cellSize, const std::vector<Pos>& border, const polygon& window, CellFeatures& f)
{
    const float step = float(cellSize) / 7.0f;
    // For cells of 30 pixels the step is about 4.29 and the reach 9. The reach is at least two
    // steps and, with a step of 1 or more, less than three, so a move that just attains it
    // truncates to 2.
    const int reach = int(std::ceil(2.0f * step));
    // The contour is sampled every `step` points. With 200 points and a step of 4.29, n is 46 and
    // the last index 192, inside the border.
    const int n = int(float(border.size()) / step);
    for (int i = 0; i < n; ++i) {
        const int index = int(float(i) * step);
        const point_xy p(float(border.at(std::size_t(index)).x), float(border.at(std::size_t(index)).y));
        // Points on the window's edge do not count as within.
        if (!boost::geometry::within(p, window))
            continue;
        int cellStart = 0;
        computeCellIdx(cellSize, window, p, cellStart);
        updateSingleCellFeatures(step, index, border, cellStart, reach, f);
    }
}

void updateSingleCellFeatures(float step, int index, const std::vector<Pos>& border, int cellStart, int reach,
                              CellFeatures& f)
{
    int bin = 0;
    float weight = 0;
    if (!computeBinIdx(step, index, border, reach, bin, weight))
        return;
    // The neighbouring bins get half the weight, so a small turn of the contour changes the
    // features gradually. Bins are circular: bin 0 has the neighbours 7 and 1.
    const int previous = bin == 0 ? 7 : bin - 1;
    const int next = bin == 7 ? 0 : bin + 1;
    f.at(std::size_t(cellStart + bin)) += weight;
    f.at(std::size_t(cellStart + previous)) += 0.5f * weight;
    f.at(std::size_t(cellStart + next)) += 0.5f * weight;
}

void computeCellIdx(int cellSize, const polygon& window, const point_xy& p, int& cellStart)
{
    const point_xy& a = corner(window, 0);
    const point_xy& b = corner(window, 1);
    const point_xy& d = corner(window, 3);
    // The window may be rotated, so the column and row come from the distances to its left and top
    // edges, not from image coordinates.
    const float leftDist = segmentDistance(p, d, a);
    const float topDist = segmentDistance(p, a, b);
    int column = int(leftDist / float(cellSize));
    int row = int(topDist / float(cellSize));
    // Rounding can put a point next to the far edge exactly on 5 or 8 cells; it belongs to the
    // last row or column.
    if (row == 5)
        row = 4;
    if (column == 8)
        column = 7;
    if (column > 7 || row > 4) {
        // Not reached for points strictly inside the window; the point is
        // kept in the nearest cell.
        std::cout << "\n Error computeCellIdx: leftEdgeDistance, topEdgeDistance, radius, col, line: " << leftDist
                  << ' ' << topDist << ' ' << cellSize << ' ' << column << ' ' << row;
        column = column > 7 ? 7 : column;
        row = row > 4 ? 4 : row;
    }
    // Cells are stored row by row with eight bins each: row 2, column 3 starts at (16 + 3) * 8 =
    // 152.
    cellStart = (8 * row + column) * 8;
}

// Takes the direction from the first earlier contour point that is at least `reach` away in x or
// y, wrapping around the start of the border. False when the whole contour lies closer than that;
// bin and weight are then unchanged.
bool computeBinIdx(float step, int index, const std::vector<Pos>& border, int reach, int& bin, float& weight)
{
    const int size = int(border.size());
    if (size == 0)
        return false;
    const Pos& here = border.at(std::size_t(index));
    int j = index;
    for (int visited = 0; visited < size; ++visited) {
        j = j == 0 ? size - 1 : j - 1;
        const Pos& q = border[std::size_t(j)];
        const int dx = here.x - q.x;
        const int dy = here.y - q.y;
        if (std::abs(dx) < reach && std::abs(dy) < reach)
            continue;
        // The divisions truncate toward zero. With a step of 4.29, dx = 9 and dy = -3 give 2 and
        // 0, so t = 14 and the bin is 2.
        const int t = int(float(dx) / step) + 5 * int(float(dy) / step) + 12;
        if (t < 0 || t > 24 || t == 12) {
            // Not reached on a contour of 8-neighbours with cells of 7
            // pixels or more; such a point adds nothing.
            std::cout << "\n computeBinIdx error " << t;
            return false;
        }
        bin = HogDirection[t];
        weight = 1;
        return true;
    }
    return false;
}

// Writes 28 blocks of 32 values, 896 in all, so the row must be at least that wide. The SVM weighs
// values by position: another order here needs a model trained on it.
void convertCellFeatures(const CellFeatures& f, cv::Mat& row)
{
    int next = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 7; ++j)
            convertSingleBlock(j, i, f, row, next);
}

void convertSingleBlock(int column, int row, const CellFeatures& f, cv::Mat& out, int& next)
{
    convertSingleLine(row, column, f, out, next);
    convertSingleLine(row, column + 1, f, out, next);
}

// Copies 16 consecutive values from the start of the given cell and moves `next` past them, so
// that successive calls fill the row without gaps.
void convertSingleLine(int row, int column, const CellFeatures& f, cv::Mat& out, int& next)
{
    const int start = (8 * row + column) * 8;
    for (int k = 0; k < 16; ++k)
        out.at<float>(0, next + k) = f.at(std::size_t(start + k));
    next += 16;
}

void normalizeCellFeatures(int n, CellFeatures& f)
{
    for (int cell = 0; cell < 40; ++cell)
        normalizeSingleCellFeatures(n, cell, f);
}

// n must not be 0, as the division would leave infinities or NaN in the cells.
void normalizeSingleCellFeatures(int n, int cell, CellFeatures& f)
{
    for (int k = 0; k < 8; ++k)
        f.at(std::size_t(cell * 8 + k)) /= float(n);
}

// Tries a window for each shoulder first and falls back to a single one below the head. The result
// is true in either case and does not tell whether a shoulder was found.
bool computeShoulderPos(float ratio, const DepthObj& obj, const TOMatrix<int>& labelMap, HeadCenter& c)
{
    const int a = int(c.radius / ratio);
    if (!computeTwoShoulderPos(a, obj, labelMap, c))
        computeOneShoulderPos(a, obj, labelMap, c);
    return true;
}

// The left position is stored before the right one is looked for, so c may have changed even when
// the result is false.
bool computeTwoShoulderPos(int a, const DepthObj& obj, const TOMatrix<int>& labelMap, HeadCenter& c)
{
    polygon window;
    getLeftShoulderPolygon(a, c.pos.x, c.pos.y, obj.meanX, obj.meanY, window);
    if (!getMeanBorder(obj.border, window, c.leftShoulder))
        return false;
    getRightShoulderPolygon(a, c.pos.x, c.pos.y, obj.meanX, obj.meanY, window);
    if (!getMeanBorder(obj.border, window, c.rightShoulder))
        return false;
    return isSolidShoulder(obj.curObjId, labelMap, c.leftShoulder, c.rightShoulder);
}

bool computeOneShoulderPos(int a, const DepthObj& obj, const TOMatrix<int>&, HeadCenter& c)
{
    polygon window;
    getOneShoulderPolygon(a, c.pos.x, c.pos.y, obj.meanX, obj.meanY, window);
    const bool found = getMeanBorder(obj.border, window, c.leftShoulder);
    // With one visible shoulder both positions are the same point.
    if (found)
        c.rightShoulder = c.leftShoulder;
    return found;
}

// Averages the border points inside the window. `mean` is written only on success, and it need not
// lie on the contour itself.
bool getMeanBorder(const std::vector<Pos>& border, const polygon& window, Pos& mean)
{
    float sumX = 0, sumY = 0;
    int m = 0;
    for (const Pos& p : border) {
        if (!boost::geometry::within(point_xy(float(p.x), float(p.y)), window))
            continue;
        sumX += float(p.x);
        sumY += float(p.y);
        ++m;
    }
    if (m == 0)
        return false;
    const float edge = distance(corner(window, 0), corner(window, 1));
    const float diagonal = distance(corner(window, 0), corner(window, 2));
    // Too few points are taken for a stray piece of contour. The diagonal is the longer measure
    // and sets the bar: a window of 40 by 40 pixels has one of about 56.6, so 15 points are
    // needed.
    if (float(m) < 0.25f * edge || float(m) < 0.25f * diagonal)
        return false;
    mean = Pos(int(sumX / float(m)), int(sumY / float(m)));
    return true;
}

bool isSolidShoulder(int label, const TOMatrix<int>& labelMap, Pos left, Pos right)
{
    std::list<Geometry::CoOrdinate2D> points;
    Geometry::getPoints(Geometry::CoOrdinate2D(left.x, left.y), Geometry::CoOrdinate2D(right.x, right.y), points);
    if (points.empty())
        return false;
    int off = 0;
    for (const Geometry::CoOrdinate2D& p : points)
        if (labelMap.at(p.x, p.y) != label)
            ++off;
    // Less than a tenth of the points on the line may lie off the object: of 50 points, 4 pass and
    // 5 do not. This rejects two shoulders with a gap between them.
    return 10 * off < int(points.size());
}

namespace {

// The number of elements a node holds: its own for a sequence, 1 for any
// other node that is not empty.
long long elementCount(const cv::FileNode& node)
{
    return node.isSeq() ? static_cast<long long>(node.size()) : (node.empty() || node.isNone() ? 0 : 1);
}

// OpenCV's reader sizes the model's arrays by the counts the file announces
// before it reads their elements: a damaged count would take all memory.
// Each count is held to the elements the file gives for it. Empty when they
// agree, else what does not.
std::string countsBeyondTheFile(const cv::FileNode& model)
{
    for (const char* name : {"class_labels", "var_idx", "class_weights"}) {
        const cv::FileNode matrix = model[name];
        if (matrix.empty() || !matrix.isMap())
            continue;
        // The counts are widened so that their product cannot overflow: 100000 by 100000 does not
        // fit an int. An absent count reads as 0.
        const long long rows = static_cast<int>(matrix["rows"]);
        const long long cols = static_cast<int>(matrix["cols"]);
        if (rows < 0 || cols < 0 || rows * cols > elementCount(matrix["data"]))
            return std::string("the matrix ") + name + " announces more values than it holds";
    }
    const struct
    {
        const char* count;
        const char* elements;
    } totals[] = {{"sv_total", "support_vectors"}, {"uncompressed_sv_total", "uncompressed_support_vectors"}};
    const long long values = static_cast<int>(model["var_count"]);
    for (const auto& total : totals) {
        const cv::FileNode vectors = model[total.elements];
        if (static_cast<int>(model[total.count]) > elementCount(vectors))
            return std::string(total.count) + " announces more vectors than the file holds";
        // Each vector is checked by itself, since one short vector among complete ones would
        // otherwise go unnoticed.
        for (cv::FileNodeIterator it = vectors.begin(); vectors.isSeq() && it != vectors.end(); ++it)
            if (values > elementCount(*it))
                return "var_count announces more values than a vector holds";
    }
    const long long classes = static_cast<int>(model["class_count"]);
    // Models with a class count of 0 or 1 are not required to carry labels.
    if (classes > 1 && classes > elementCount(model["class_labels"]["data"]))
        return "class_count announces more classes than the file labels";
    const cv::FileNode functions = model["decision_functions"];
    for (cv::FileNodeIterator it = functions.begin(); functions.isSeq() && it != functions.end(); ++it) {
        const long long count = static_cast<int>((*it)["sv_count"]);
        if (count < 0 || count > elementCount((*it)["alpha"]) || count > elementCount((*it)["index"]))
            return "a decision function's sv_count announces more weights than it holds";
    }
    return {};
}

// Largest model text accepted once decompressed; the committed model takes a
// few megabytes.
constexpr std::size_t MaxModelText = 64u << 20;

// The model file's text, decompressed when it is compressed (zlib reads
// plain files as they are). Empty `error` on success.
std::string modelText(const std::string& path, std::string& error)
{
    std::string text;
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot be opened";
        return text;
    }
    char buffer[65536];
    int n = 0;
    while ((n = gzread(file, buffer, sizeof buffer)) > 0) {
        // Tested before appending, so the text never exceeds the limit, however far a small
        // compressed file expands.
        if (text.size() + static_cast<std::size_t>(n) > MaxModelText) {
            error = "larger than " + std::to_string(MaxModelText >> 20) + " MB once decompressed";
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    // gzread gives 0 at the end of the file and a negative value on failure. After the break above
    // n is positive, so the size error is kept.
    if (n < 0)
        error = "cannot be read or decompressed";
    gzclose(file);
    return text;
}

} // namespace

// Returns the model, or an empty pointer with the reason in `error`; on success `error` is left as
// it was. The checks go from the raw text to the parsed counts to the finished model, each before
// the step that depends on it.
cv::Ptr<cv::ml::SVM> loadHeadShoulderSvm(const std::string& path, std::string& error)
{
    cv::Ptr<cv::ml::SVM> svm;
    std::string fault;
    const std::string text = modelText(path, fault);
    if (fault.empty() && vyrNestingDepth::storage(text) > vyrNestingDepth::maxDepth) {
        error = vyrNestingDepth::tooDeepMessage(path);
        return {};
    }
    if (fault.empty())
        fault = vyrStorageText::refusal(text);
    if (!fault.empty()) {
        error = "Unable to load the head-shoulder SVM model " + path + ": " + fault;
        return {};
    }
    try {
        // As cv::Algorithm::load does, with the counts checked in between.
        const cv::FileStorage storage(text, cv::FileStorage::READ | cv::FileStorage::MEMORY);
        // The node refers to data held by `storage`, which therefore has to outlive the read
        // below.
        const cv::FileNode model = storage.getFirstTopLevelNode();
        if (!model.empty()) {
            const std::string beyond = countsBeyondTheFile(model);
            if (!beyond.empty()) {
                error = "The head-shoulder SVM model " + path + " is damaged: " + beyond;
                return {};
            }
            svm = cv::ml::SVM::create();
            svm->read(model);
        }
    } catch (const std::exception&) {
        // OpenCV's own errors, and the standard ones its storage reader lets
        // out on some damaged files.
        svm.release();
    }
    // Also reached with no model at all, when the storage was empty or an exception released it.
    if (!svm || svm->empty() || !svm->isTrained()) {
        error = "Unable to load the head-shoulder SVM model " + path;
        return {};
    }
    // predict needs a row as wide as the model's input, and isValidHeadShoulder builds its row
    // with descriptorSize columns, so a mismatch is refused here rather than at the first
    // candidate.
    if (svm->getVarCount() != descriptorSize) {
        error = "The head-shoulder SVM model " + path + " takes " + std::to_string(svm->getVarCount()) +
                " values, not " + std::to_string(descriptorSize);
        return {};
    }
    return svm;
}

} // namespace HeadShoulder
