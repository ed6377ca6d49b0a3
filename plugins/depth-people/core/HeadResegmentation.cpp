#include "HeadResegmentation.h"

#include "BodySummits.h"
#include "DepthSegmentation.h"
#include "Geometry.h"
#include "HeadSearch.h"
#include "HeadShoulderDescriptor.h"
#include "HeadShoulderDetection.h"
#include "ObjectMerging.h"
#include "Resegmentation.h"
#include "ShoulderConstruction.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace headResegmentation {

namespace {

// k millimetres in pixels at the object's depth.
int mmInPixels(const CalibrationParameter& cal, const DepthObj& obj, int mm)
{
    const float zi = float(int(obj.pos3D.z));
    return zi > 0 ? int(float(mm) * cal.fy / zi) : 0;
}

double floorDistance(const Geometry::Pos3D& a, const Geometry::Pos3D& b)
{
    return std::hypot(double(a.x - b.x), double(a.z - b.z));
}

// Length of the offset (dx, dy, dz) without its part along the unit normal
// `up`: how far apart two points lie when both are dropped onto the floor.
double alongFloor(const double up[3], double dx, double dy, double dz)
{
    const double u = up[0] * dx + up[1] * dy + up[2] * dz;
    return std::sqrt(std::max(0.0, dx * dx + dy * dy + dz * dz - u * u));
}

// Distance of two positions on the floor plane when it is usable, in camera
// x and z otherwise.
double apartOnFloor(const Geometry::Pos3D& a, const Geometry::Pos3D& b, const std::vector<double>& floor)
{
    bodySummits::FloorAxes axes;
    if (!bodySummits::floorAxes(floor, axes))
        return floorDistance(a, b);
    return alongFloor(axes.up, double(a.x - b.x), double(a.y - b.y), double(a.z - b.z));
}

// The pixel in camera space, millimetres.
void cameraPoint(const CalibrationParameter& cal, const DepthPix& p, double& x, double& y, double& z)
{
    z = double(p.depth);
    x = (double(p.x) - double(cal.cx)) * z / double(cal.fx);
    y = (double(p.y) - double(cal.cy)) * z / double(cal.fy);
}

// The 5th and 95th percentiles of a body's values (`v` is reordered, not
// empty): its extent without the stray pixels mixed from both sides of a
// depth step.
std::pair<double, double> middleRange(std::vector<double>& v)
{
    const auto near = v.begin() + std::ptrdiff_t(v.size() / 20);
    const auto far = v.begin() + std::ptrdiff_t(v.size() - 1 - v.size() / 20);
    std::nth_element(v.begin(), near, v.end());
    const double low = *near;
    std::nth_element(v.begin(), far, v.end());
    return {low, *far};
}

// The piece that holds the head's pixel; without one (a head pixel without
// depth), the largest piece whose image box holds the head's position; when
// none does and `reach` (pixels) is given, the piece with a pixel nearest to
// the head's position within `reach` of it: a held head is the top of last
// frame's outline, which may lie a pixel or two above the piece now. The
// list's end when none does. Where one person stands partly behind another,
// the box of the nearer one's piece holds the other's head too.
template <class Pieces>
auto pieceOf(const HeadCenter& head, Pieces& pieces, long reach = 0) -> decltype(pieces.begin())
{
    for (auto p = pieces.begin(); p != pieces.end(); ++p)
        if (std::any_of(p->pixels.begin(), p->pixels.end(),
                        [&head](const DepthPix& q) { return q.x == head.pos.x && q.y == head.pos.y; }))
            return p;
    auto found = pieces.end();
    for (auto p = pieces.begin(); p != pieces.end(); ++p)
        if (head.pos.x >= p->bbox.xTop && head.pos.x <= p->bbox.xBottom && head.pos.y >= p->bbox.yTop &&
            head.pos.y <= p->bbox.yBottom && (found == pieces.end() || p->count > found->count))
            found = p;
    if (found != pieces.end() || reach <= 0)
        return found;
    long nearest = reach * reach;
    for (auto p = pieces.begin(); p != pieces.end(); ++p)
        for (const DepthPix& q : p->pixels) {
            const long dx = q.x - head.pos.x, dy = q.y - head.pos.y;
            if (dx * dx + dy * dy <= nearest) {
                nearest = dx * dx + dy * dy;
                found = p;
            }
        }
    return found;
}

// The mean of the object's points in camera space; false when no pixel has
// a depth.
bool meanPoint(const CalibrationParameter& cal, const DepthObj& obj, Geometry::Pos3D& mean)
{
    double sx = 0, sy = 0, sz = 0;
    long n = 0;
    for (const DepthPix& p : obj.pixels) {
        if (p.depth <= 0)
            continue;
        double x, y, z;
        cameraPoint(cal, p, x, y, z);
        sx += x;
        sy += y;
        sz += z;
        ++n;
    }
    if (n == 0)
        return false;
    mean = Geometry::Pos3D(float(sx / double(n)), float(sy / double(n)), float(sz / double(n)));
    return true;
}

// The piece stands in the body's column: its points' mean lies less than
// kMinHeadDistance from the body's top on the floor plane `floor` (a leg
// hangs under its own head, within a stride of it, wherever the camera
// sees it from). False without a usable plane.
bool isInColumnOf(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& body,
                  const DepthObj& piece)
{
    bodySummits::FloorAxes axes;
    Geometry::Pos3D top, mean;
    double height = 0;
    if (!bodySummits::floorAxes(floor, axes) || !bodySummits::highestPoint(cal, floor, body, top, height) ||
        !meanPoint(cal, piece, mean))
        return false;
    return alongFloor(axes.up, double(top.x - mean.x), double(top.y - mean.y), double(top.z - mean.z)) <
           double(kMinHeadDistance);
}

// The head's radius in pixels at its depth; 0 without a depth.
long headReach(const CalibrationParameter& cal, const HeadCenter& head)
{
    return head.pos3D.z > 0 ? long(float(kHeadRadius) * cal.fy / head.pos3D.z) : 0;
}

} // namespace

int floorExtent(const DepthObj& obj)
{
    const int width = obj.worldBbox.xBottom - obj.worldBbox.xTop;
    if (width >= kMinWidth || obj.pixels.empty())
        return width;
    // The nearest and farthest twentieth of the readings left out.
    return std::max(width, depthSpan(obj, 5));
}

int planeExtent(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& obj)
{
    bodySummits::FloorAxes axes;
    if (!bodySummits::floorAxes(floor, axes) || obj.pixels.empty())
        return 0;
    const double* a = axes.along;
    const double* b = axes.across;
    // The points on the plane, then their spread along the direction in
    // which they spread most (the pair's line, whatever its angle to the
    // view), from the 5th to the 95th percentile so that stray pixels mixed
    // from both sides of a depth step do not count.
    std::vector<double> u, v;
    u.reserve(obj.pixels.size());
    v.reserve(obj.pixels.size());
    double mu = 0, mv = 0;
    for (const DepthPix& p : obj.pixels) {
        if (p.depth <= 0)
            continue;
        double x, y, z;
        cameraPoint(cal, p, x, y, z);
        u.push_back(a[0] * x + a[1] * y + a[2] * z);
        v.push_back(b[0] * x + b[1] * y + b[2] * z);
        mu += u.back();
        mv += v.back();
    }
    if (u.empty())
        return 0;
    const double n = double(u.size());
    mu /= n;
    mv /= n;
    double suu = 0, svv = 0, suv = 0;
    for (std::size_t i = 0; i < u.size(); ++i) {
        suu += (u[i] - mu) * (u[i] - mu);
        svv += (v[i] - mv) * (v[i] - mv);
        suv += (u[i] - mu) * (v[i] - mv);
    }
    const double angle = 0.5 * std::atan2(2.0 * suv, suu - svv);
    const double cu = std::cos(angle), cv = std::sin(angle);
    // Each point's place along that direction, in place of its first axis.
    for (std::size_t i = 0; i < u.size(); ++i)
        u[i] = cu * u[i] + cv * v[i];
    const std::pair<double, double> range = middleRange(u);
    return int(range.second - range.first);
}

bool isOneLyingBody(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& obj)
{
    bodySummits::FloorAxes axes;
    if (!bodySummits::floorAxes(floor, axes) || obj.pixels.empty() || !(cal.fx > 0) || !(cal.fy > 0))
        return false;
    std::vector<double> heights;
    heights.reserve(obj.pixels.size());
    for (const DepthPix& p : obj.pixels) {
        if (p.depth <= 0)
            continue;
        double x, y, z;
        cameraPoint(cal, p, x, y, z);
        heights.push_back(axes.up[0] * x + axes.up[1] * y + axes.up[2] * z);
    }
    if (heights.empty())
        return false;
    const std::pair<double, double> range = middleRange(heights);
    const double top = range.second + axes.offset;
    return range.second - range.first <= kLyingThickness && top < bodySummits::kMinHeadHeight &&
           planeExtent(cal, floor, obj) <= kLyingLength;
}

bool isWide(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& obj)
{
    return floorExtent(obj) >= kMinWidth || planeExtent(cal, floor, obj) >= kMinWidth;
}

void findHeads(const CalibrationParameter& cal, const cv::ml::SVM& svm, const TOMatrix<int>& depthMap,
               const TOMatrix<int>& labelMap, const DepthObj& obj, const std::list<DepthObj>& previous,
               std::vector<HeadCenter>& heads, std::vector<HeadCenter>* others, const std::vector<double>& floor)
{
    heads.clear();
    if (others)
        others->clear();
    std::vector<HeadCenter> accepted;
    auto keep = [&](const HeadCenter& c) {
        if (isSecondPerson(cal, floor, obj, c, heads))
            heads.push_back(c);
    };
    std::list<Pos> seeds;
    if (headShoulderDetection::getInitialSeeds(cal, depthMap, labelMap, obj, seeds)) {
        DepthObj search = obj;
        headSearch::getHeadCenterPatternSearch(seeds, mmInPixels(cal, obj, 150), mmInPixels(cal, obj, 60),
                                               depthMap, obj.curObjId, labelMap, 0.35f, search);
        segmentation::update3dPosHeadCenters(cal, depthMap, search);
        for (const HeadCenter& c : search.headCenters) {
            if (!(c.pos3D.z > 0 && headShoulderDetection::isReliableHeadCandidate(c, search)))
                continue;
            if (HeadShoulder::isValidHeadShoulder(svm, depthMap, labelMap, search, c))
                accepted.push_back(atOwnDepth(cal, obj, c));
            else if (others)
                others->push_back(atOwnDepth(cal, obj, c));
        }
    }
    const auto byScore = [](const HeadCenter& a, const HeadCenter& b) { return a.score > b.score; };
    std::stable_sort(accepted.begin(), accepted.end(), byScore);
    if (others)
        std::stable_sort(others->begin(), others->end(), byScore);
    for (const HeadCenter& c : accepted)
        keep(c);
    addPreviousPeople(obj, previous, heads, floor);
}

bool isOnePersonsColumn(const HeadCenter& a, const HeadCenter& b)
{
    if (std::fabs(double(a.pos3D.x - b.pos3D.x)) >= kMinHeadDistance)
        return false;
    const HeadCenter& lower = a.pos.y >= b.pos.y ? a : b;
    const HeadCenter& upper = a.pos.y >= b.pos.y ? b : a;
    return lower.pos3D.z >= upper.pos3D.z;
}

bool isOnePersonsColumn(const HeadCenter& a, const HeadCenter& b, const std::vector<double>& floor)
{
    if (!bodySummits::isUsablePlane(floor))
        return isOnePersonsColumn(a, b);
    return apartOnFloor(a.pos3D, b.pos3D, floor) < double(kMinHeadDistance);
}

bool isApart(const HeadCenter& c, const std::vector<HeadCenter>& heads, const std::vector<double>& floor)
{
    return std::all_of(heads.begin(), heads.end(), [&c, &floor](const HeadCenter& h) {
        return apartOnFloor(h.pos3D, c.pos3D, floor) >= kMinHeadDistance;
    });
}

bool isSecondPerson(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& obj,
                    const HeadCenter& c, const std::vector<HeadCenter>& heads)
{
    return isApart(c, heads, floor) && std::none_of(heads.begin(), heads.end(), [&](const HeadCenter& h) {
               return risesBetween(cal, floor, obj, h.pos3D, c.pos3D);
           });
}

bool isNewPerson(const HeadCenter& c, const std::vector<HeadCenter>& heads, const std::vector<double>& floor)
{
    return isApart(c, heads, floor) && std::none_of(heads.begin(), heads.end(), [&c, &floor](const HeadCenter& h) {
               return isOnePersonsColumn(h, c, floor);
           });
}

void addPreviousPeople(const DepthObj& obj, const std::list<DepthObj>& previous, std::vector<HeadCenter>& heads,
                       const std::vector<double>& floor)
{
    const Rect& b = obj.bbox;
    for (const DepthObj& p : previous) {
        if (!p.isPerson && !(p.headCenter.score >= 0.5f))
            continue;
        HeadCenter h = p.headCenter;
        const bool centre = !(h.score > 0 && h.pos3D.z > 0);
        if (centre) {
            h.pos = Pos(int(p.meanX), int(p.meanY));
            h.pos3D = p.pos3D;
        }
        if (!(h.pos3D.z > 0 && h.pos.x >= b.xTop && h.pos.x <= b.xBottom && h.pos.y >= b.yTop &&
              h.pos.y <= b.yBottom))
            continue;
        // A head that lay on the body last frame: this frame's head is in
        // that person's box and above it.
        const Rect& was = p.bbox;
        std::vector<HeadCenter> inside;
        for (const HeadCenter& k : heads)
            if (k.pos.x >= was.xTop && k.pos.x <= was.xBottom && k.pos.y >= was.yTop && k.pos.y <= was.yBottom)
                inside.push_back(k);
        // A body's centre lies under its head only while the person stands
        // upright (seated or bent, it lies ahead of the head on the floor):
        // a centre is told apart from the heads in camera x and z.
        const bool apart = centre ? isApart(h, heads) : isApart(h, heads, floor);
        if (apart && (centre || isNewPerson(h, inside, floor)))
            heads.push_back(h);
    }
}

bool risesBetween(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& obj,
                  const Geometry::Pos3D& a, const Geometry::Pos3D& b)
{
    bodySummits::FloorAxes axes;
    if (!bodySummits::floorAxes(floor, axes))
        return false;
    // A camera point on the floor's axes: along, across, height.
    const auto onFloor = [&axes](double x, double y, double z, double& u, double& v, double& h) {
        u = axes.along[0] * x + axes.along[1] * y + axes.along[2] * z;
        v = axes.across[0] * x + axes.across[1] * y + axes.across[2] * z;
        h = axes.up[0] * x + axes.up[1] * y + axes.up[2] * z + axes.offset;
    };
    double ua, va, ha, ub, vb, hb;
    onFloor(a.x, a.y, a.z, ua, va, ha);
    onFloor(b.x, b.y, b.z, ub, vb, hb);
    const double du = ub - ua, dv = vb - va, length = std::hypot(du, dv);
    if (!(length > 0))
        return false;
    const double above = std::max(ha, hb) + bodySummits::kMinRise;
    int rising = 0;
    for (const DepthPix& p : obj.pixels) {
        if (p.depth <= 0)
            continue;
        double x, y, z, u, v, h;
        cameraPoint(cal, p, x, y, z);
        onFloor(x, y, z, u, v, h);
        if (h < above)
            continue;
        const double t = ((u - ua) * du + (v - va) * dv) / (length * length);
        const double aside = std::fabs((u - ua) * dv - (v - va) * du) / length;
        if (t >= 0.25 && t <= 0.75 && aside <= bodySummits::kColumnRadius && ++rising >= kRisingPoints)
            return true;
    }
    return false;
}

bool splitByHeads(const CalibrationParameter& cal, const std::vector<HeadCenter>& heads, const DepthObj& obj,
                  std::list<DepthObj>& pieces, const std::vector<double>& floor)
{
    pieces.clear();
    if (heads.size() < 2)
        return false;
    std::vector<DepthPixList> groups(heads.size());
    const int cx = int(cal.cx), ifx = int(cal.fx);
    bodySummits::FloorAxes axes;
    const bool onFloor = bodySummits::floorAxes(floor, axes);
    for (const DepthPix& p : obj.pixels) {
        // A body stands under its head: with the floor plane a pixel goes to
        // the head whose vertical passes nearest to it. Camera x and z alone
        // put the lower body of someone seen from above further along the
        // view than the head, towards a person standing behind.
        double x, y = 0, z = double(p.depth);
        if (onFloor)
            cameraPoint(cal, p, x, y, z);
        else
            x = ifx ? double((p.x - cx) * p.depth / ifx) : 0.0;
        std::size_t nearest = 0;
        double best = 0;
        for (std::size_t h = 0; h < heads.size(); ++h) {
            const double d =
                onFloor ? alongFloor(axes.up, x - heads[h].pos3D.x, y - heads[h].pos3D.y, z - heads[h].pos3D.z)
                        : std::hypot(x - heads[h].pos3D.x, z - heads[h].pos3D.z);
            if (h == 0 || d < best) {
                best = d;
                nearest = h;
            }
        }
        groups[nearest].push_back(p);
    }
    // A group may come apart again: a leg nearer on the floor to the other
    // person's head than to its own is cut off from both bodies. Only the
    // part that holds the group's head is a person; a part without it joins
    // the person it touches most across a depth step the segmentation would
    // not have parted, and stays a piece of its own when it touches none.
    std::vector<DepthObj> people;
    std::list<DepthObj> rest;
    std::list<int> restOwn; // per part of `rest`, its group's person (1 on), 0 for none
    for (std::size_t h = 0; h < groups.size(); ++h) {
        std::list<DepthObj> parts;
        resegmentation::extractAllObjs(cal, groups[h], parts);
        for (DepthObj& part : parts)
            part.timestamp = obj.timestamp;
        // The head's part among the parts of a piece's size, as segmenting
        // the group would leave them; only when none holds the head, the
        // fragment that does.
        std::list<DepthObj> small;
        for (auto q = parts.begin(); q != parts.end();) {
            const auto next = std::next(q);
            if (resegmentation::isSmallObj(cal, *q))
                small.splice(small.end(), parts, q);
            q = next;
        }
        auto withHead = pieceOf(heads[h], parts, headReach(cal, heads[h]));
        int own = 0;
        if (withHead != parts.end()) {
            people.push_back(*withHead), parts.erase(withHead);
            own = int(people.size());
        } else if ((withHead = pieceOf(heads[h], small, headReach(cal, heads[h]))) != small.end()) {
            people.push_back(*withHead), small.erase(withHead);
            own = int(people.size());
        }
        parts.splice(parts.end(), small);
        restOwn.insert(restOwn.end(), parts.size(), own);
        rest.splice(rest.end(), parts);
    }
    Rect box;
    resegmentation::getRect2d(obj.pixels, box);
    const int w = box.xBottom - box.xTop + 1, h = box.yBottom - box.yTop + 1;
    TOMatrix<int> owner, depth;
    owner.init(w, h, 0);
    depth.init(w, h, 0);
    auto mark = [&](const DepthObj& part, int who) {
        for (const DepthPix& p : part.pixels)
            if (owner.contains(p.x - box.xTop, p.y - box.yTop)) {
                owner.set(p.x - box.xTop, p.y - box.yTop, who);
                depth.set(p.x - box.xTop, p.y - box.yTop, p.depth);
            }
    };
    for (std::size_t i = 0; i < people.size(); ++i)
        mark(people[i], int(i) + 1);
    for (bool joined = true; joined;) {
        joined = false;
        auto own = restOwn.begin();
        for (auto part = rest.begin(); part != rest.end();) {
            std::vector<int> contacts(people.size() + 1, 0);
            // Beside each person (left or right in the image): how often and
            // how much farther than them.
            std::vector<int> sides(people.size() + 1, 0);
            std::vector<long> steps(people.size() + 1, 0);
            for (const DepthPix& p : part->pixels)
                for (const Pos d : {Pos(-1, 0), Pos(1, 0), Pos(0, -1), Pos(0, 1)}) {
                    const int x = p.x + d.x - box.xTop, y = p.y + d.y - box.yTop;
                    if (owner.contains(x, y) && owner.get(x, y) > 0 &&
                        std::abs(depth.get(x, y) - p.depth) < resegmentation::kObjStep) {
                        const std::size_t k = std::size_t(owner.get(x, y));
                        ++contacts[k];
                        if (d.y == 0)
                            ++sides[k], steps[k] += p.depth - depth.get(x, y);
                    }
                }
            const auto most = std::max_element(contacts.begin() + 1, contacts.end());
            if (most == contacts.end() || *most == 0) {
                ++part, ++own;
                continue;
            }
            int who = int(most - contacts.begin());
            // Where two bodies meet in the image the nearer hides the farther:
            // a part seen beside the person it touches and behind them goes
            // on behind them (the leg of someone standing behind, seen beside
            // or between the nearer one's), and belongs to the person above
            // whom it stands on the floor. A limb hangs from its own body
            // above it, where it may step back from the hip. A head without
            // a part of its own shows no body to join.
            const std::size_t k = std::size_t(who);
            if (*own != 0 && who != *own && sides[k] > 0 && steps[k] > long(kBehindStep) * sides[k])
                who = *own;
            merging::addPixelsOf(cal, *part, people[std::size_t(who - 1)]);
            mark(*part, who);
            part = rest.erase(part);
            own = restOwn.erase(own);
            joined = true;
        }
    }
    // A person far off, half hidden behind another, may come apart in
    // fragments each smaller than a piece may be (a head at 5.5 m is under
    // 400 pixels): their size is judged once they are joined.
    pieces.assign(people.begin(), people.end());
    pieces.splice(pieces.end(), rest);
    resegmentation::removeSmallObjs(cal, pieces);
    if (pieces.size() < 2) {
        pieces.clear();
        return false;
    }
    return true;
}

namespace {

bool isAcceptedOnPiece(const cv::ml::SVM& svm, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                       const HeadCenter& head, const std::list<DepthObj>& pieces)
{
    const auto piece = pieceOf(head, pieces);
    return piece != pieces.end() && headShoulderDetection::isReliableHeadCandidate(head, *piece) &&
           HeadShoulder::isValidHeadShoulder(svm, depthMap, labelMap, *piece, head);
}

} // namespace

bool splitBySecondHead(const CalibrationParameter& cal, const cv::ml::SVM& svm, const TOMatrix<int>& depthMap,
                       const TOMatrix<int>& labelMap, const std::vector<HeadCenter>& others, const DepthObj& obj,
                       std::vector<HeadCenter>& heads, std::list<DepthObj>& pieces, const std::vector<double>& floor)
{
    pieces.clear();
    if (heads.size() != 1)
        return false;
    int tried = 0;
    for (const HeadCenter& c : others) {
        if (tried == kMaxSecondHeads)
            break;
        if (!isApart(c, heads, floor))
            continue;
        ++tried;
        const std::vector<HeadCenter> pair{heads[0], c};
        if (!splitByHeads(cal, pair, obj, pieces, floor))
            continue;
        segmentation::constructBorder(pieces);
        if (isAcceptedOnPiece(svm, depthMap, labelMap, pair[0], pieces) &&
            isAcceptedOnPiece(svm, depthMap, labelMap, pair[1], pieces)) {
            heads = pair;
            return true;
        }
    }
    pieces.clear();
    return false;
}

bool splitBySummits(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& obj,
                    std::vector<HeadCenter>& heads, std::list<DepthObj>& pieces)
{
    pieces.clear();
    if (heads.size() >= 2)
        return false;
    std::vector<bodySummits::Summit> summits;
    bodySummits::findSummits(cal, floor, obj, summits);
    std::vector<HeadCenter> people = heads;
    for (const bodySummits::Summit& s : summits) {
        HeadCenter c;
        c.pos = s.pos;
        c.pos3D = s.pos3D;
        // A summit is a shape, not a head the machine accepted: it stands for
        // a new person only when it is apart from the people found both in
        // camera x and z and on the floor. The shoulder of a broad person
        // turning may rise as a summit of its own, near the limit on the floor.
        if (isApart(c, people) && isNewPerson(c, people, floor))
            people.push_back(c);
    }
    if (people.size() < 2 || !splitByHeads(cal, people, obj, pieces, floor))
        return false;
    segmentation::constructBorder(pieces);
    heads = people;
    return true;
}

bool isCutByBorder(const DepthObj& obj, int width, int height)
{
    return obj.bbox.xTop <= 0 || obj.bbox.yTop <= 0 || obj.bbox.xBottom >= width - 1 || obj.bbox.yBottom >= height - 1;
}

void splitTops(const CalibrationParameter& cal, const std::vector<double>& floor, const std::list<DepthObj>& pieces,
               std::vector<HeadCenter>& tops)
{
    std::vector<bodySummits::Summit> summits;
    for (const DepthObj& piece : pieces) {
        bodySummits::findSummits(cal, floor, piece, summits);
        if (summits.empty())
            continue;
        HeadCenter top;
        top.pos = summits.front().pos;
        top.pos3D = summits.front().pos3D;
        tops.push_back(top);
    }
}

bool holdsHead(const CalibrationParameter& cal, const DepthObj& obj, const HeadCenter& held)
{
    if (!(held.pos3D.z > 0))
        return false;
    // The held top lay on last frame's outline: it may lie just outside the
    // object's box now, within the head's radius of it.
    const long r = headReach(cal, held);
    const Rect& b = obj.bbox;
    if (!(held.pos.x >= b.xTop - r && held.pos.x <= b.xBottom + r && held.pos.y >= b.yTop - r &&
          held.pos.y <= b.yBottom + r))
        return false;
    return std::any_of(obj.pixels.begin(), obj.pixels.end(), [&held, r](const DepthPix& p) {
        const long dx = p.x - held.pos.x, dy = p.y - held.pos.y;
        return dx * dx + dy * dy <= r * r &&
               std::fabs(double(p.depth) - double(held.pos3D.z)) < resegmentation::kObjStep;
    });
}

HeadCenter atOwnDepth(const CalibrationParameter& cal, const DepthObj& obj, const HeadCenter& c)
{
    if (!(c.pos3D.z > 0) || !(cal.fy > 0))
        return c;
    const long r = headReach(cal, c);
    std::vector<int> depths;
    for (const DepthPix& p : obj.pixels) {
        const long dx = p.x - c.pos.x, dy = p.y - c.pos.y;
        if (p.depth > 0 && dx * dx + dy * dy <= r * r)
            depths.push_back(p.depth);
    }
    if (depths.empty())
        return c;
    const auto mid = depths.begin() + std::ptrdiff_t(depths.size() / 2);
    std::nth_element(depths.begin(), mid, depths.end());
    HeadCenter out = c;
    shoulders::backProject(cal, c.pos.x, c.pos.y, *mid, out.pos3D);
    return out;
}

void addHeldHeads(const CalibrationParameter& cal, const DepthObj& obj, const std::vector<HeadCenter>& held,
                  std::vector<HeadCenter>& heads, const std::vector<double>& floor)
{
    // Last frame's people still held, each a new person beside the ones
    // before it.
    std::vector<HeadCenter> people;
    for (const HeadCenter& h : held)
        if (holdsHead(cal, obj, h) && isNewPerson(h, people, floor))
            people.push_back(h);
    // A head that is no new person beside two of them lies between two
    // people apart from each other: it is neither's (a head point placed
    // on the neck of someone half hidden, at a depth mixed from both), and
    // they take its place.
    if (people.size() >= 2)
        heads.erase(std::remove_if(heads.begin(), heads.end(),
                                   [&people, &floor](const HeadCenter& c) {
                                       return std::count_if(people.begin(), people.end(),
                                                            [&c, &floor](const HeadCenter& p) {
                                                                return !isNewPerson(p, {c}, floor);
                                                            }) >= 2;
                                   }),
                    heads.end());
    for (const HeadCenter& h : held)
        if (holdsHead(cal, obj, h) && isNewPerson(h, heads, floor))
            heads.push_back(h);
}

bool holdsSplit(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& obj,
                const std::vector<HeadCenter>& held)
{
    std::vector<HeadCenter> people;
    addHeldHeads(cal, obj, held, people, floor);
    return people.size() >= 2;
}

void splitObjsByHeads(const CalibrationParameter& cal, const std::vector<double>& floor, const cv::ml::SVM& svm,
                      const TOMatrix<int>& depthMap, TOMatrix<int>& labelMap, const std::list<DepthObj>& previous,
                      std::list<DepthObj>& objs, std::vector<HeadCenter>* held)
{
    const std::vector<HeadCenter> lastHeld = held ? *held : std::vector<HeadCenter>();
    if (held)
        held->clear();
    std::list<DepthObj> pending;
    for (auto o = objs.begin(); o != objs.end();) {
        std::vector<HeadCenter> heads, others;
        std::list<DepthObj> pieces;
        if ((!isWide(cal, floor, *o) && !holdsSplit(cal, floor, *o, lastHeld)) || isOneLyingBody(cal, floor, *o)) {
            ++o;
            continue;
        }
        findHeads(cal, svm, depthMap, labelMap, *o, previous, heads, &others, floor);
        addHeldHeads(cal, *o, lastHeld, heads, floor);
        if (splitByHeads(cal, heads, *o, pieces, floor)) {
            segmentation::constructBorder(pieces);
        } else if (!splitBySecondHead(cal, svm, depthMap, labelMap, others, *o, heads, pieces, floor) &&
                   (isCutByBorder(*o, depthMap.width, depthMap.height) ||
                    !splitBySummits(cal, floor, *o, heads, pieces))) {
            ++o;
            continue;
        }
        if (held)
            splitTops(cal, floor, pieces, *held);
        pending.splice(pending.end(), pieces);
        segmentation::setObjResults(o->pixels, 2, labelMap);
        o = objs.erase(o);
    }
    if (!pending.empty())
        resegmentation::insertNewObjs(pending, objs, labelMap);
    joinHeadlessPieces(
        cal,
        [&](const DepthObj& piece) {
            std::vector<HeadCenter> heads;
            findHeads(cal, svm, depthMap, labelMap, piece, previous, heads, nullptr, floor);
            addHeldHeads(cal, piece, lastHeld, heads, floor);
            return !heads.empty();
        },
        labelMap, objs, &depthMap, &floor);
}

bool isLowerPart(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& body,
                 const DepthObj& piece)
{
    if (!bodySummits::isUsablePlane(floor) || body.pixels.empty() || piece.pixels.empty())
        return false;
    const double bodyTop = bodySummits::highestAboveFloor(cal, floor, body);
    return bodyTop > 0 && bodySummits::highestAboveFloor(cal, floor, piece) <= 0.5 * bodyTop;
}

void joinHeadlessPieces(const CalibrationParameter& cal, const std::function<bool(const DepthObj&)>& hasHead,
                        TOMatrix<int>& labelMap, std::list<DepthObj>& objs, const TOMatrix<int>* depthMap,
                        const std::vector<double>* floor)
{
    const auto close = [&](const DepthObj& a, const DepthObj& b) {
        return merging::isCloseObj(cal, a, b) ||
               (depthMap && floor && merging::isTouchingPiece(cal, *depthMap, labelMap, objs, a, b) &&
                isLowerPart(cal, *floor, a, b));
    };
    // A leg seen below its own body, parted from it by what hides the thigh
    // (a seat or a table top in front) or by what was stripped near the room
    // behind it: a piece in the body's lower half above the floor, under the
    // body's image columns, its mean depth within the merging's reach or
    // the piece in the body's column on the floor (isInColumnOf: seen from
    // above, a head-and-shoulders piece and the leg under it lie far apart
    // in mean depth). The body need not be full size here: that test reads
    // the image box at the mean depth, which a camera looking down shortens,
    // and a short person or one cut by the image's edge never reaches it;
    // the heights above the floor tell the body from the leg.
    const auto under = [&](const DepthObj& body, const DepthObj& piece) {
        if (!floor || piece.bbox.xTop > body.bbox.xBottom || body.bbox.xTop > piece.bbox.xBottom ||
            !isLowerPart(cal, *floor, body, piece))
            return false;
        return merging::areMeanDepthsClose(body, piece) || isInColumnOf(cal, *floor, body, piece);
    };
    const auto joins = [&](const DepthObj& body, const DepthObj& piece) {
        return (merging::isNormalSizeObj(body) && close(body, piece)) || under(body, piece);
    };
    // A piece standing in a body's column on the floor is that body's,
    // though another it may join lies nearer in mean depth.
    const auto inColumn = [&](const DepthObj& body, const DepthObj& piece) {
        return floor && isLowerPart(cal, *floor, body, piece) && isInColumnOf(cal, *floor, body, piece);
    };
    for (auto piece = objs.begin(); piece != objs.end();) {
        auto body = objs.end();
        bool bodyInColumn = false;
        for (auto o = objs.begin(); o != objs.end(); ++o) {
            if (o == piece || !merging::isJoinable(*o, *piece, joins))
                continue;
            const bool column = inColumn(*o, *piece);
            if (body == objs.end() || (column && !bodyInColumn) ||
                (column == bodyInColumn &&
                 std::fabs(o->pos3D.z - piece->pos3D.z) < std::fabs(body->pos3D.z - piece->pos3D.z))) {
                body = o;
                bodyInColumn = column;
            }
        }
        if (body == objs.end() || hasHead(*piece)) {
            ++piece;
            continue;
        }
        merging::mergeObjs(cal, *body, *piece, labelMap);
        piece = objs.erase(piece);
    }
}

} // namespace headResegmentation
