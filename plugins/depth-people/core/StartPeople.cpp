/*
 * Finds people by their height above a known floor plane while no background is available yet, and
 * judges whether a region has a person's shape. Readings are labelled by height, regions are
 * measured in floor-aligned directions, and the measurements are tested against upright or lying
 * limits. Votes per pixel gather over frames and are summed up per region by their median. The
 * start depths recorded for accepted people later tell which pixels may be turned back into floor.
 * All state lives in the caller's maps and vectors.
 */
#include "StartPeople.h"

#include "CDepthPix.h"
#include "Geometry.h"
#include "GhostRemoval.h"

#include <algorithm>
#include <cmath>

namespace startPeople {

namespace {

// The height above the floor `plane` of the reading `d` at pixel (x, y).
double heightOf(const CalibrationParameter& cal, const std::vector<double>& plane, int x, int y, int d)
{
    // A focal length of 0 or less is replaced by 1 to keep the divisions defined.
    const float fx = cal.fx > 0 ? cal.fx : 1.0f, fy = cal.fy > 0 ? cal.fy : 1.0f;
    // Back-projection to camera millimetres: 100 columns right of cx at depth 2000 with fx 500 is
    // x = 400.
    return Geometry::heightAbovePlane(plane, (x - cal.cx) * d / fx, (y - cal.cy) * d / fy, d);
}

} // namespace

// Every pixel is rewritten, so earlier labels do not matter: 1 for a reading within the height
// limits, both included, and 2 for everything else, missing readings too.
void markAboveFloor(const CalibrationParameter& cal, const std::vector<double>& plane, const TOMatrix<int>& depth,
                    TOMatrix<int>& labels)
{
    if (!labels.sameSize(depth.width, depth.height))
        labels.init(depth.width, depth.height, 2);
    for (int y = 0; y < depth.height; ++y)
        for (int x = 0; x < depth.width; ++x) {
            const int d = depth.get(x, y);
            int label = 2;
            if (d > 0) {
                const double h = heightOf(cal, plane, x, y, d);
                if (h >= kLowestMm && h <= kHighestMm)
                    label = 1;
            }
            labels.set(x, y, label);
        }
}

void unmarkUncoveredFloor(const CalibrationParameter& cal, const std::vector<double>& plane,
                          const TOMatrix<int>& depth, const std::vector<int>& startDepth, TOMatrix<int>& labels)
{
    // `startDepth` runs row by row like the depth data; a plane or size that does not fit leaves
    // the labels alone.
    if (plane.size() != 4 || !labels.sameSize(depth.width, depth.height) ||
        startDepth.size() != depth.data.size())
        return;
    for (int y = 0; y < depth.height; ++y)
        for (int x = 0; x < depth.width; ++x) {
            const std::size_t k = std::size_t(x) + std::size_t(y) * std::size_t(depth.width);
            const int d = depth.data[k];
            // Only pixels that a person covered at the start are candidates. Once such a pixel
            // reads floor height the person has moved off it; a pixel without a reading keeps its
            // label.
            if (startDepth[k] != 0 && d > 0 && heightOf(cal, plane, x, y, d) < kLowestMm)
                labels.data[k] = 2;
        }
}

bool isPersonSized(const DepthObj& obj)
{
    return obj.worldBbox.xBottom - obj.worldBbox.xTop <= kWidestMm;
}

void keepPersonSized(std::list<DepthObj>& objs)
{
    objs.remove_if([](const DepthObj& o) { return !isPersonSized(o); });
}

// Each reading becomes a height and two floor coordinates. Widths come from horizontal slices
// across the view, length and breadth from the main axis of the footprint, and the level of the
// top from pieces along that length. A plane or region that cannot be measured returns the default
// shape.
BodyShape shapeOf(const CalibrationParameter& cal, const std::vector<double>& plane, const DepthObj& obj)
{
    BodyShape s;
    if (plane.size() != 4 || obj.pixels.empty())
        return s;
    const double norm = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    if (!(norm > 0))
        return s;
    const float fx = cal.fx > 0 ? cal.fx : 1.0f, fy = cal.fy > 0 ? cal.fy : 1.0f;
    // The floor's upward normal, and two directions on the floor: across the
    // view (the camera's x axis laid on the floor) and along it.
    const double up = plane[3] < 0 ? -1.0 : 1.0;
    // The plane's value at the camera is its fourth number, so turning the normal by that sign
    // makes heights positive on the camera's side, whichever way the plane was given.
    const double n[3] = {up * plane[0] / norm, up * plane[1] / norm, up * plane[2] / norm};
    // The camera's x axis minus its part along the normal. Nothing remains when the two are
    // parallel, and the length test below then gives up.
    double a[3] = {1 - n[0] * n[0], -n[0] * n[1], -n[0] * n[2]};
    const double an = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    if (!(an > 0))
        return s;
    for (double& c : a)
        c /= an;
    // The cross product of two perpendicular unit vectors is already of unit length.
    const double b[3] = {n[1] * a[2] - n[2] * a[1], n[2] * a[0] - n[0] * a[2], n[0] * a[1] - n[1] * a[0]};
    struct P
    {
        double h, u, v;
    };
    std::vector<P> pts;
    pts.reserve(obj.pixels.size());
    for (const DepthPix& p : obj.pixels) {
        if (p.depth <= 0)
            continue;
        const double x = (p.x - cal.cx) * p.depth / fx, y = (p.y - cal.cy) * p.depth / fy, z = p.depth;
        pts.push_back(P{up * (plane[0] * x + plane[1] * y + plane[2] * z + plane[3]) / norm,
                        a[0] * x + a[1] * y + a[2] * z, b[0] * x + b[1] * y + b[2] * z});
    }
    if (pts.empty())
        return s;
    // Starting at 0 keeps the top, and with it the slice count, from going negative when every
    // reading lies below the floor.
    double top = 0;
    for (const P& p : pts)
        top = std::max(top, p.h);
    s.top = int(top);
    // Extent and middle, the stray readings at either end left out.
    auto spread = [](std::vector<double>& v, double* middle = nullptr) {
        // With fewer than two values `middle` is not written, so callers must initialise it.
        if (v.size() < 2)
            return 0;
        // Sorts the caller's vector in place, which loses the link between values and points.
        std::sort(v.begin(), v.end());
        // Rounded down, so small sets lose nothing: at 5 percent, 40 values would drop 2 at each
        // end and 19 none.
        const std::size_t cut = v.size() * kStrayPercent / 100;
        if (middle)
            *middle = (v[v.size() - 1 - cut] + v[cut]) / 2;
        return int(v[v.size() - 1 - cut] - v[cut]);
    };
    // Widths are those of the widest slice kSliceMm high: over a whole band,
    // the narrow dome of a round top would make a post's top look narrower
    // than the post.
    const int slices = int(top) / kSliceMm + 1;
    std::vector<std::vector<double>> slice(static_cast<std::size_t>(slices)); // down from the top
    std::vector<double> head, body, along, across;
    double mu = 0, mv = 0;
    for (const P& p : pts) {
        if (p.h >= top - kHeadMm)
            head.push_back(p.u);
        if (p.h >= top - kChestMm && p.h <= top - kShouldersMm)
            body.push_back(p.u);
        if (p.h >= 0)
            slice[std::size_t(std::min(int(top - p.h) / kSliceMm, slices - 1))].push_back(p.u);
        mu += p.u;
        mv += p.v;
    }
    // The widest slice between `below` and `above` millimetres under the top.
    auto widest = [&](int above, int below) {
        int w = 0;
        // A slice counts only if its lower edge is within `below`. With 50 mm slices, 300 to 620
        // would take the slices covering 300 to 600.
        for (int k = above / kSliceMm; k < slices && (k + 1) * kSliceMm <= below; ++k)
            w = std::max(w, spread(slice[std::size_t(k)]));
        return w;
    };
    double headMiddle = 0, bodyMiddle = 0;
    spread(head, &headMiddle);
    spread(body, &bodyMiddle);
    s.headWidth = widest(0, kHeadMm);
    s.bodyWidth = widest(kShouldersMm, kChestMm);
    // Both bands need two readings, the least for which spread sets a middle; otherwise a 0 would
    // be taken for a position.
    s.headOffset = head.size() >= 2 && body.size() >= 2 ? int(std::abs(headMiddle - bodyMiddle)) : 0;
    mu /= double(pts.size());
    mv /= double(pts.size());
    double suu = 0, suv = 0, svv = 0;
    for (const P& p : pts) {
        suu += (p.u - mu) * (p.u - mu);
        suv += (p.u - mu) * (p.v - mv);
        svv += (p.v - mv) * (p.v - mv);
    }
    // Direction of greatest variance on the floor. Points along the diagonal have suu equal to svv
    // and a positive suv, giving half of 90 degrees, so 45.
    const double angle = 0.5 * std::atan2(2 * suv, suu - svv);
    const double c = std::cos(angle), sn = std::sin(angle);
    for (const P& p : pts) {
        along.push_back(c * p.u + sn * p.v);
        across.push_back(-sn * p.u + c * p.v);
    }
    // Copied before spread sorts the originals, because the profile below pairs entry k with the
    // height of point k.
    std::vector<double> lengthwise = along, crosswise = across; // in the points' order
    s.length = spread(along);
    s.breadth = spread(across);
    // The axis of greatest variance need not have the larger trimmed extent, so the two are
    // exchanged together with their coordinates to keep length at least breadth.
    if (s.breadth > s.length) {
        std::swap(s.length, s.breadth);
        lengthwise.swap(crosswise);
    }
    // The top along the length: per kProfileMm of it, the height under
    // which kProfilePercent % of its readings lie.
    std::vector<double> ends = lengthwise;
    double lengthMiddle = 0;
    spread(ends, &lengthMiddle);
    const double from = lengthMiddle - s.length / 2.0;
    const int pieces = s.length / kProfileMm + 1;
    std::vector<std::vector<double>> piece(static_cast<std::size_t>(pieces));
    for (std::size_t k = 0; k < pts.size(); ++k) {
        // Rounding down matters just before the start: -0.3 becomes -1 and is dropped, where plain
        // truncation would put it into piece 0.
        const int i = int(std::floor((lengthwise[k] - from) / kProfileMm));
        if (i >= 0 && i < pieces)
            piece[std::size_t(i)].push_back(pts[k].h);
    }
    std::vector<double> tops;
    for (std::vector<double>& heights : piece) {
        if (heights.size() < kProfileReadings)
            continue;
        // Taking a percentile instead of the maximum keeps a few high stray readings from setting
        // a piece's top.
        const auto at = heights.begin() + std::ptrdiff_t((heights.size() - 1) * kProfilePercent / 100);
        std::nth_element(heights.begin(), at, heights.end());
        tops.push_back(*at);
    }
    if (!tops.empty()) {
        std::vector<double> sorted = tops;
        const auto mid = sorted.begin() + std::ptrdiff_t(sorted.size() / 2);
        std::nth_element(sorted.begin(), mid, sorted.end());
        const double middle = *mid;
        // The tolerance grows with the height of the middle level but never falls below kLevelMm.
        const double band = std::max(double(kLevelMm), kLevelPercent / 100.0 * middle);
        const auto level = std::count_if(tops.begin(), tops.end(), [&](double t) { return std::abs(t - middle) <= band; });
        s.levelShare = float(level) / float(tops.size());
        s.topLevel = int(middle);
    }
    return s;
}

bool shapedAsPerson(const BodyShape& shape, const DepthObj& obj, int imageWidth)
{
    return shapedAsPerson(shape, obj, ViewColumns{0, imageWidth - 1}, obj.headCenter.score);
}

ViewColumns readColumns(const TOMatrix<int>& depth)
{
    auto reads = [&depth](int x) {
        int n = 0;
        for (int y = 0; y < depth.height; ++y)
            n += depth.get(x, y) > 0;
        // Multiplied out to stay in integers: at 10 percent, a height of 480 would need 48
        // readings.
        return 100 * n >= kReadColumnPercent * depth.height;
    };
    ViewColumns view{0, depth.width - 1};
    // Only the edges are trimmed, so a poor column further in stays. At least one column remains;
    // if none reads enough, it is the last one.
    while (view.first < view.last && !reads(view.first))
        ++view.first;
    while (view.last > view.first && !reads(view.last))
        --view.last;
    return view;
}

bool cutBySide(const DepthObj& obj, const ViewColumns& view)
{
    return obj.bbox.xTop <= view.first + kCutColumns || obj.bbox.xBottom >= view.last - kCutColumns;
}

// The height of the top selects the upright or the lying rules. Under both, a region touching the
// first row or a side of the view is refused, since its full extent is not seen.
bool shapedAsPerson(const BodyShape& shape, const DepthObj& obj, const ViewColumns& view, float headScore)
{
    if (obj.bbox.yTop <= 0)
        return false;
    // The qualifier is needed because the local variable hides the function of the same name.
    const bool cutBySide = startPeople::cutBySide(obj, view);
    if (shape.top >= kLowestUprightTopMm) {
        if (cutBySide)
            return false;
        // A head width of 0 would let a body width of 0 pass the ratio tests, hence the minimum of
        // 1.
        const float head = float(std::max(shape.headWidth, 1)), body = float(shape.bodyWidth);
        // Clearly wider shoulders pass on shape alone; the weaker ratio also needs a good head
        // score.
        return shape.top <= kHighestTopMm && shape.length >= kShortestUprightMm &&
               float(shape.headOffset) <= kHeadOffMiddle * body &&
               (body >= kShouldersOverHead * head ||
                (body >= kLostHeadShoulders * head && headScore >= kUprightHeadScore));
    }
    if (cutBySide)
        return false;
    const bool footprint = shape.length >= kShortestLyingMm && shape.breadth <= kBroadestLyingMm &&
                           float(shape.length) >= kLengthOverBreadth * float(shape.breadth);
    // A top that is largely level and too high for a lying person is taken for furniture, whatever
    // the head score.
    const bool furnitureTop = shape.levelShare >= kLevelShare && shape.topLevel > kHighestLyingLevelMm;
    return footprint && !furnitureTop && (shape.top <= kHighestLyingTopMm || headScore >= kLyingHeadScore);
}

bool seenInPart(const TOMatrix<int>& depth, float focalLength, const DepthObj& obj)
{
    // The topmost pixel of each column of the region.
    std::vector<const DepthPix*> topmost(static_cast<std::size_t>(std::max(depth.width, 0)), nullptr);
    for (const DepthPix& p : obj.pixels)
        if (p.depth > 0 && p.x >= 0 && p.x < depth.width) {
            const DepthPix*& t = topmost[std::size_t(p.x)];
            if (!t || p.y < t->y)
                t = &p;
        }
    int judged = 0, hidden = 0;
    for (const DepthPix* t : topmost) {
        if (!t)
            continue;
        // Walks upward from the region's edge; the first valid reading decides the column, and a
        // column without one is not judged.
        for (int y = t->y - 1; y >= std::max(0, t->y - kAboveRows); --y) {
            const int d = depth.get(t->x, y);
            if (d <= 0)
                continue;
            ++judged;
            const int margin = std::max(ghosts::behindMargin(t->depth), ghosts::sensorDepthSpread(focalLength, t->depth));
            // Something clearly nearer than the region hides it: at depth 3000 and margin 150,
            // 2800 counts and 2900 does not.
            hidden += d < t->depth - margin;
            break;
        }
    }
    // Without a judged column the comparison would be 0 against 0 and hold, so that case is
    // excluded first.
    return judged > 0 && float(hidden) >= kHiddenShare * float(judged);
}

void addVotes(const DepthObj& obj, int width, std::vector<std::uint8_t>& votes)
{
    for (const DepthPix& p : obj.pixels) {
        const std::size_t k = std::size_t(p.x) + std::size_t(p.y) * std::size_t(width);
        // The x test keeps a pixel beyond the right edge from voting in the next row, and stopping
        // at 255 keeps the byte from wrapping to 0.
        if (p.x >= 0 && p.x < width && p.y >= 0 && k < votes.size() && votes[k] < 255)
            ++votes[k];
    }
}

Evidence evidenceOf(const DepthObj& obj, int width, const std::vector<std::uint8_t>& votes, int frames)
{
    std::vector<std::uint8_t> v;
    v.reserve(obj.pixels.size());
    for (const DepthPix& p : obj.pixels) {
        const std::size_t k = std::size_t(p.x) + std::size_t(p.y) * std::size_t(width);
        if (p.x >= 0 && p.x < width && p.y >= 0 && k < votes.size())
            v.push_back(votes[k]);
    }
    if (v.empty())
        return Evidence{frames, 0};
    // For an even count this is the upper of the two middle values: the third lowest of four.
    const auto middle = v.begin() + std::ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), middle, v.end());
    return Evidence{frames, int(*middle)};
}

void setWarmUpUpdate(const std::list<DepthObj>& people, TOMatrix<int>& m, std::vector<int>& startDepth)
{
    std::fill(m.data.begin(), m.data.end(), int(DepthBgSub::CodeLearn));
    // 0 means that nobody stood there, which is what unmarkUncoveredFloor tests.
    startDepth.assign(m.data.size(), 0);
    for (const DepthObj& obj : people)
        for (const DepthPix& p : obj.pixels)
            if (m.contains(p.x, p.y) && p.depth > 0) {
                // A person's pixels get the reset code instead of the learn code given to the
                // rest; where two regions share a pixel, the later one's depth stays.
                m.set(p.x, p.y, DepthBgSub::CodeReset);
                startDepth[std::size_t(p.x) + std::size_t(p.y) * std::size_t(m.width)] = p.depth;
            }
}

} // namespace startPeople
