#include "FeetFinder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct Floor
{
    cv::Vec3d n; // unit normal, pointing up
    double d = 0;
    cv::Vec3d e1, e2; // orthonormal basis of the floor

    double height(const cv::Vec3d& p) const { return n.dot(p) + d; }
    cv::Vec2d onFloor(const cv::Vec3d& p) const { return cv::Vec2d(e1.dot(p), e2.dot(p)); }
};

bool makeFloor(const std::vector<double>& plane, const std::vector<cv::Point3f>& points, Floor& floor)
{
    if (plane.size() < 4)
        return false;
    cv::Vec3d n(plane[0], plane[1], plane[2]);
    const double norm = cv::norm(n);
    if (!(norm > 1e-12) || !std::isfinite(plane[3]))
        return false;
    n /= norm;
    double d = plane[3] / norm;
    // Up is the side where most of the person is.
    std::vector<double> heights;
    heights.reserve(points.size());
    for (const cv::Point3f& p : points)
        heights.push_back(n.dot(cv::Vec3d(p.x, p.y, p.z)) + d);
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    if (heights[heights.size() / 2] < 0) {
        n = -n;
        d = -d;
    }
    floor.n = n;
    floor.d = d;
    const cv::Vec3d helper = std::fabs(n[2]) < 0.9 ? cv::Vec3d(0, 0, 1) : cv::Vec3d(1, 0, 0);
    floor.e1 = cv::normalize(n.cross(helper));
    floor.e2 = n.cross(floor.e1);
    return true;
}

cv::Vec3d toVec(const cv::Point3f& p)
{
    return cv::Vec3d(p.x, p.y, p.z);
}

cv::Point3f toPoint(const cv::Vec3d& v)
{
    return cv::Point3f(float(v[0]), float(v[1]), float(v[2]));
}

// 2-means on the floor positions, started from the two centres; labels 0/1.
void twoMeans(const std::vector<cv::Vec2d>& xy, cv::Vec2d centre[2], std::vector<int>& label)
{
    label.assign(xy.size(), 0);
    for (int iteration = 0; iteration < 15; ++iteration) {
        cv::Vec2d sum[2] = {cv::Vec2d(0, 0), cv::Vec2d(0, 0)};
        int count[2] = {0, 0};
        bool changed = false;
        for (std::size_t i = 0; i < xy.size(); ++i) {
            const int l = cv::norm(xy[i] - centre[0]) <= cv::norm(xy[i] - centre[1]) ? 0 : 1;
            changed = changed || l != label[i];
            label[i] = l;
            sum[l] += xy[i];
            ++count[l];
        }
        for (int k = 0; k < 2; ++k)
            if (count[k] > 0)
                centre[k] = sum[k] / count[k];
        if (!changed && iteration > 0)
            break;
    }
}

// Starting centres for a person seen for the first time: the two halves of
// the points along their main axis on the floor.
void splitAlongMainAxis(const std::vector<cv::Vec2d>& xy, cv::Vec2d centre[2])
{
    cv::Vec2d mean(0, 0);
    for (const cv::Vec2d& p : xy)
        mean += p;
    mean /= double(xy.size());
    double sxx = 0, sxy = 0, syy = 0;
    for (const cv::Vec2d& p : xy) {
        const cv::Vec2d q = p - mean;
        sxx += q[0] * q[0];
        sxy += q[0] * q[1];
        syy += q[1] * q[1];
    }
    const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
    const cv::Vec2d axis(std::cos(angle), std::sin(angle));
    cv::Vec2d sum[2] = {cv::Vec2d(0, 0), cv::Vec2d(0, 0)};
    int count[2] = {0, 0};
    for (const cv::Vec2d& p : xy) {
        const int k = (p - mean).dot(axis) < 0 ? 0 : 1;
        sum[k] += p;
        ++count[k];
    }
    for (int k = 0; k < 2; ++k)
        centre[k] = count[k] ? sum[k] / count[k] : mean;
}

// A leg's axis: its floor position as a line in the height, by least
// squares, with the slope bounded by maxLegTilt.
struct LegLine
{
    double meanH = 0;
    cv::Vec2d meanXY, slope;

    cv::Vec2d at(double h) const { return meanXY + slope * (h - meanH); }
};

LegLine fitLeg(const std::vector<cv::Vec3d>& points, const Floor& floor, const FeetSettings& s)
{
    double sh = 0, shh = 0;
    cv::Vec2d sp(0, 0), shp(0, 0);
    for (const cv::Vec3d& p : points) {
        const double h = floor.height(p);
        const cv::Vec2d xy = floor.onFloor(p);
        sh += h;
        shh += h * h;
        sp += xy;
        shp += h * xy;
    }
    const double n = double(points.size());
    LegLine line;
    line.meanH = sh / n;
    line.meanXY = sp / n;
    line.slope = cv::Vec2d(0, 0);
    const double varH = shh / n - line.meanH * line.meanH;
    if (varH > 1.0) {
        line.slope = (shp / n - line.meanH * line.meanXY) / varH;
        const double maxSlope = std::tan(s.maxLegTilt * CV_PI / 180.0);
        const double length = cv::norm(line.slope);
        if (length > maxSlope)
            line.slope *= maxSlope / length;
    }
    return line;
}

// The ankle of one leg from its band points (already moved by the surface
// offset): the leg's axis, fitted again to the points within legRadius of a
// first fit (so that what clings to the leg counts no more), followed down to
// the ankle height.
cv::Vec3d ankleOf(const std::vector<cv::Vec3d>& points, const Floor& floor, const FeetSettings& s)
{
    LegLine line = fitLeg(points, floor, s);
    std::vector<cv::Vec3d> near;
    for (const cv::Vec3d& p : points)
        if (cv::norm(floor.onFloor(p) - line.at(floor.height(p))) <= s.legRadius)
            near.push_back(p);
    if (int(near.size()) >= s.minLegPoints && near.size() < points.size())
        line = fitLeg(near, floor, s);
    const cv::Vec2d xy = line.at(s.ankleHeight);
    // Back to camera coordinates: floor position plus the ankle height.
    return floor.e1 * xy[0] + floor.e2 * xy[1] + floor.n * (s.ankleHeight - floor.d);
}

// Whether the band points are those of one leg: at least oneLegShare of them
// lie within legRadius of one axis. Two legs apart leave the points of each
// about half their distance from an axis between them.
bool isOneLeg(const std::vector<cv::Vec3d>& band, const Floor& floor, const FeetSettings& s)
{
    const LegLine line = fitLeg(band, floor, s);
    std::size_t near = 0;
    for (const cv::Vec3d& p : band)
        near += cv::norm(floor.onFloor(p) - line.at(floor.height(p))) <= s.legRadius;
    return double(near) >= s.oneLegShare * double(band.size());
}

// How far a foot can have gone since its leg was last seen: a swinging foot
// no faster than maxFootSpeed, a planted one starting from rest no faster
// than maxFootAcceleration allows (plus the stillDistance a planted foot's
// position wavers by).
double footReach(const FeetSettings& s, const FeetTrack& track, int k, double seconds)
{
    const double t = track.unseenSeconds[k] + seconds;
    const double swinging = s.maxFootSpeed * t;
    if (!track.planted[k])
        return swinging;
    return std::min(swinging, s.stillDistance + 0.5 * s.maxFootAcceleration * t * t);
}

} // namespace

FeetResult findFeet(const std::vector<cv::Point3f>& points, const std::vector<double>& plane,
                    const FeetSettings& s, FeetTrack& track, double seconds, const std::vector<int>& rows,
                    int lowestRow)
{
    FeetResult result;
    Floor floor;
    if (points.empty() || !makeFloor(plane, points, floor)) {
        track = FeetTrack();
        return result;
    }

    // Band points, moved along their rays away from the camera, and whether
    // each lies on the image's lower edge.
    const bool knownRows = lowestRow >= 0 && rows.size() == points.size();
    std::vector<cv::Vec3d> band;
    std::vector<cv::Vec2d> xy;
    std::vector<char> edge;
    std::vector<cv::Point3f> legPoints;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const cv::Point3f& p = points[i];
        const cv::Vec3d v = toVec(p);
        const double h = floor.height(v);
        if (h < 0 || h > s.legHeight)
            continue;
        legPoints.push_back(p);
        if (h < s.bandLow || h > s.bandHigh)
            continue;
        const double length = cv::norm(v);
        const cv::Vec3d moved = length > 0 ? v * (1.0 + s.surfaceOffset / length) : v;
        band.push_back(moved);
        xy.push_back(floor.onFloor(moved));
        edge.push_back(knownRows && rows[i] >= lowestRow - s.edgeRows);
    }
    // Stray points (noise, a neighbour's pixels) far from the legs are left out.
    if (!band.empty()) {
        std::vector<double> us, vs;
        for (const cv::Vec2d& q : xy) {
            us.push_back(q[0]);
            vs.push_back(q[1]);
        }
        std::nth_element(us.begin(), us.begin() + us.size() / 2, us.end());
        std::nth_element(vs.begin(), vs.begin() + vs.size() / 2, vs.end());
        const cv::Vec2d median(us[us.size() / 2], vs[vs.size() / 2]);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < band.size(); ++i)
            if (cv::norm(xy[i] - median) <= s.legSpread) {
                band[kept] = band[i];
                xy[kept] = xy[i];
                edge[kept] = edge[i];
                ++kept;
            }
        band.resize(kept);
        xy.resize(kept);
        edge.resize(kept);
    }
    if (int(band.size()) < s.minLegPoints) {
        track = FeetTrack();
        return result;
    }

    cv::Vec2d centre[2];
    if (track.valid) {
        // Start from last frame's legs, placed at the band's mean height.
        for (int k = 0; k < 2; ++k)
            centre[k] = floor.onFloor(toVec(track.feet[k]));
        // A leg cut off by the image's edge moves on from the foot it keeps
        // (started from there, a leg on its way is left behind and its points
        // go to the other leg): it starts from where its points were.
        for (int k = 0; k < 2; ++k)
            if (track.partlySeen[k])
                centre[k] = track.partCentre[k];
        // A foot not known holds the other's place: its leg starts from the
        // band point farthest from the other foot.
        for (int k = 0; k < 2; ++k)
            if (track.unknown[k] && !track.unknown[1 - k] && !track.partlySeen[k]) {
                double farthest = -1;
                for (const cv::Vec2d& q : xy) {
                    const double distance = cv::norm(q - centre[1 - k]);
                    if (distance > farthest) {
                        farthest = distance;
                        centre[k] = q;
                    }
                }
            }
    } else {
        splitAlongMainAxis(xy, centre);
    }
    std::vector<int> label;
    twoMeans(xy, centre, label);

    std::vector<cv::Vec3d> leg[2];
    int onEdge[2] = {0, 0};
    for (std::size_t i = 0; i < band.size(); ++i) {
        leg[label[i]].push_back(band[i]);
        onEdge[label[i]] += edge[i];
    }

    cv::Vec3d ankle[2];
    bool seen[2];
    for (int k = 0; k < 2; ++k) {
        seen[k] = int(leg[k].size()) >= s.minLegPoints;
        if (seen[k])
            ankle[k] = ankleOf(leg[k], floor, s);
    }
    if (seen[0] && seen[1] && isOneLeg(band, floor, s)) {
        // The two parts are the halves of one leg: the other is hidden behind
        // it or missing from the points. The leg seen is the one whose foot
        // was nearer.
        const cv::Vec3d one = ankleOf(band, floor, s);
        const int k = track.valid && cv::norm(one - toVec(track.feet[1])) < cv::norm(one - toVec(track.feet[0])) ? 1 : 0;
        ankle[k] = one;
        seen[1 - k] = false;
        onEdge[k] += onEdge[1 - k];
        onEdge[1 - k] = 0;
    }
    // A leg running off the image's lower edge: its axis, fitted to the part
    // still in the image and followed down to the ankle, wanders with the
    // part cut off. Its foot is not seen, however many of its points are:
    // the leg is taken as hidden.
    bool cut[2], partly[2];
    for (int k = 0; k < 2; ++k) {
        cut[k] = onEdge[k] > 0;
        partly[k] = seen[k] && cut[k];
        seen[k] = seen[k] && !cut[k];
    }
    for (int k = 0; k < 2; ++k) {
        if (!seen[k])
            continue;
        // A leg mostly hidden behind the other (the swinging leg passing in
        // front of the planted one) keeps a few points of its own and takes
        // points of the other leg, which draw its foot towards the other
        // foot. No foot moves faster than maxFootSpeed: a foot that would has
        // followed the other leg's points, and its leg counts as hidden.
        if (track.valid && seconds > 0
            && cv::norm(ankle[k] - toVec(track.feet[k])) > footReach(s, track, k, seconds))
            seen[k] = false;
    }
    // A leg found again after it was hidden, away from its last foot and
    // right beside the other foot (nearer it than its own last foot): the
    // 2-means, short of points of the hidden leg, split the other leg's
    // points in two. The hidden leg (as a rule the planted one, behind the
    // swinging leg) stays where it was.
    for (int k = 0; k < 2; ++k) {
        if (!seen[k] || !seen[1 - k] || !track.valid || track.missing[k] == 0)
            continue;
        const double moved = cv::norm(ankle[k] - toVec(track.feet[k]));
        const double apart = cv::norm(ankle[k] - ankle[1 - k]);
        if (moved > s.stillDistance && apart < s.minFeetDistance && apart < moved)
            seen[k] = false;
    }
    // A foot seen stood still (FeetTrack::planted) when it stayed within
    // stillDistance of its last place or of the place before that. It is
    // smoothed only when it stayed within stillDistance of both: a foot that
    // moved little since the last frame but farther since the one before is
    // on its way (a swing whose moves come unevenly); held back, it would fall
    // behind its leg, and its next move, the lag included, would look like the
    // jump of a planted foot.
    bool stoodStill[2] = {false, false}, smoothed[2] = {false, false};
    for (int k = 0; k < 2; ++k) {
        if (!seen[k] || !track.valid)
            continue;
        const bool overOne = cv::norm(ankle[k] - toVec(track.feet[k])) < s.stillDistance;
        const bool overTwo = track.hasEarlier[k] && cv::norm(ankle[k] - toVec(track.earlier[k])) < s.stillDistance;
        stoodStill[k] = overOne || overTwo;
        smoothed[k] = overOne && (overTwo || !track.hasEarlier[k]);
    }
    bool have[2] = {seen[0], seen[1]};
    for (int k = 0; k < 2; ++k) {
        if (seen[k]) {
            track.unknown[k] = false;
            track.planted[k] = stoodStill[k];
            track.hasEarlier[k] = track.valid;
            track.earlier[k] = track.feet[k];
            track.missing[k] = 0;
            track.unseenSeconds[k] = 0;
            continue;
        }
        // A hidden leg: its last foot while it is recent, else the other one.
        track.unseenSeconds[k] += std::max(seconds, 0.0);
        if (track.valid && !track.unknown[k] && ++track.missing[k] <= s.maxMissing) {
            ankle[k] = toVec(track.feet[k]);
            have[k] = true;
        }
    }
    // A leg cut off by the image's edge with no foot of its own to keep is
    // not where the other foot is: its foot is given as not a number (the
    // track keeps the other foot in its place, not as a foot to keep).
    bool unknown[2] = {false, false};
    for (int k = 0; k < 2; ++k)
        if (!have[k] && have[1 - k]) {
            ankle[k] = ankle[1 - k];
            have[k] = true;
            unknown[k] = cut[k];
        }
    if (!have[0]) {
        // Neither leg seen nor remembered.
        track = FeetTrack();
        return result;
    }

    // Planted feet stay where they are: average their positions over frames.
    if (track.valid) {
        for (int k = 0; k < 2; ++k) {
            const cv::Vec3d previous = toVec(track.feet[k]);
            if (smoothed[k])
                ankle[k] = previous + s.smoothing * (ankle[k] - previous);
        }
    }

    // The leg points of each side: nearest leg on the floor.
    for (const cv::Point3f& p : legPoints) {
        const cv::Vec2d q = floor.onFloor(toVec(p));
        const int k = cv::norm(q - centre[0]) <= cv::norm(q - centre[1]) ? 0 : 1;
        result.legs[k].push_back(p);
    }
    result.found = true;
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    for (int k = 0; k < 2; ++k) {
        track.feet[k] = toPoint(ankle[k]);
        track.unknown[k] = unknown[k];
        track.partlySeen[k] = partly[k];
        track.partCentre[k] = centre[k];
        result.feet[k] = unknown[k] ? cv::Point3f(notANumber, notANumber, notANumber) : track.feet[k];
    }
    track.valid = true;
    return result;
}
