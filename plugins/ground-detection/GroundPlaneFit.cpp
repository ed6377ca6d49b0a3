/*
 * Finds the floor in a depth map by random sampling followed by least squares. fitGroundPlane()
 * turns grid pixels into samples that carry their own tolerance and weight, lets random triples
 * propose planes, and hands the best supported one to refine(). Planes are kept as (a, b, c, d)
 * with d not negative, which isFloorCandidate() relies on. An early return leaves the result with
 * found false and both vectors empty.
 */
#include "GroundPlaneFit.h"

#include <cmath>

namespace {

struct Sample
{
    cv::Point3d p;
    double tolerance; // mm
    double weight;    // inverse depth variance
};

double depthAt(const cv::Mat& depth, int r, int c)
{
    if (depth.type() == CV_16U)
        return depth.at<uint16_t>(r, c);
    const float m = depth.at<float>(r, c);
    // NaN and infinity become 0, the same value as a missing measurement, so the minimum depth
    // drops them.
    return std::isfinite(m) ? double(m) * 1000.0 : 0.0;
}

std::vector<Sample> backProject(const cv::Mat& depth, const GroundPlaneSettings& s)
{
    std::vector<Sample> samples;
    const int step = std::max(1, s.sampleStep);
    // Starting at half a step centres the grid: with step 4, columns 2, 6, 10 and so on are read,
    // 160 of them in a 640 pixel row.
    for (int r = step / 2; r < depth.rows; r += step)
        for (int c = step / 2; c < depth.cols; c += step) {
            const double z = depthAt(depth, r, c);
            // The negated form also rejects a sample when a comparison involves NaN.
            if (!(z >= s.minDepth && z <= s.maxDepth))
                continue;
            const double zm = z / 1000.0;
            // At 3000 mm the defaults give 15 + 4 * 9 = 51 mm, at 1000 mm only 19 mm, so far
            // samples get a wider band and a smaller weight.
            const double tol = s.inlierDistance + s.depthNoise * zm * zm;
            samples.push_back(Sample{cv::Point3d((c - s.cx) * z / s.fx, (r - s.cy) * z / s.fy, z), tol,
                                     1.0 / (tol * tol)});
        }
    return samples;
}

// The plane through three points, normal towards the camera; false when the
// points are (nearly) collinear.
bool planeThrough(const cv::Point3d& a, const cv::Point3d& b, const cv::Point3d& c, cv::Vec4d& plane)
{
    cv::Point3d n = (b - a).cross(c - a);
    const double norm = std::sqrt(n.dot(n));
    if (norm < 1e-6)
        return false;
    n *= 1.0 / norm;
    double d = -n.dot(a);
    // d is the plane's value at the origin, where the camera sits; flipping all four signs keeps
    // the plane and puts the camera on its positive side.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    plane = cv::Vec4d(n.x, n.y, n.z, d);
    return true;
}

bool isFloorCandidate(const cv::Vec4d& plane, double cosMaxTilt)
{
    // The up direction is (0, -1, 0), so -plane[1] is the cosine of the tilt; the default 75
    // degrees asks for at least 0.259.
    return plane[3] > 0 && -plane[1] >= cosMaxTilt;
}

double distance(const cv::Vec4d& plane, const cv::Point3d& p)
{
    return std::fabs(plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3]);
}

// Weighted least-squares plane through the samples within tolerance of the
// plane, each weighted by its depth variance and its distance to the plane;
// false when too few remain.
bool refine(const std::vector<Sample>& samples, cv::Vec4d& plane, int minInliers)
{
    double total = 0.0;
    cv::Point3d mean(0, 0, 0);
    int count = 0;
    std::vector<double> weights(samples.size(), 0.0);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        // r runs from 0 on the plane to 1 at the edge of the band; r = 0.5 keeps 0.75 * 0.75 =
        // 0.5625 of the sample's weight.
        const double r = distance(plane, s.p) / s.tolerance;
        if (r > 1.0)
            continue;
        // Bisquare weight: points near the edge of the band (a wall or an
        // object where it meets the floor) count little.
        weights[i] = s.weight * (1.0 - r * r) * (1.0 - r * r);
        total += weights[i];
        mean += weights[i] * s.p;
        ++count;
    }
    if (count < std::max(3, minInliers))
        return false;
    mean *= 1.0 / total;
    cv::Matx33d scatter = cv::Matx33d::zeros();
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (weights[i] > 0.0) {
            const cv::Point3d& p = samples[i].p;
            const cv::Vec3d q(p.x - mean.x, p.y - mean.y, p.z - mean.z);
            scatter += weights[i] * (q * q.t());
        }
    cv::Mat values, vectors;
    cv::eigen(cv::Mat(scatter), values, vectors);
    // cv::eigen sorts the eigenvalues in descending order, so row 2 is the direction of least
    // scatter, the normal. Its sign is arbitrary, hence the flip below.
    cv::Point3d n(vectors.at<double>(2, 0), vectors.at<double>(2, 1), vectors.at<double>(2, 2));
    n *= 1.0 / std::sqrt(n.dot(n));
    double d = -n.dot(mean);
    if (d < 0) {
        n = -n;
        d = -d;
    }
    plane = cv::Vec4d(n.x, n.y, n.z, d);
    return true;
}

} // namespace

GroundPlaneResult fitGroundPlane(const cv::Mat& depth, const GroundPlaneSettings& s)
{
    GroundPlaneResult result;
    if (depth.empty() || (depth.type() != CV_16U && depth.type() != CV_32F))
        return result;
    const std::vector<Sample> samples = backProject(depth, s);
    if (int(samples.size()) < std::max(3, s.minInliers))
        return result;

    const double cosMaxTilt = std::cos(s.maxTilt * CV_PI / 180.0);
    // The fixed seed makes the same map and settings give the same plane.
    cv::RNG rng(uint64(s.seed));
    cv::Vec4d best;
    int bestSupport = 0;
    const int n = int(samples.size());
    for (int i = 0; i < s.iterations; ++i) {
        const int a = rng.uniform(0, n), b = rng.uniform(0, n), c = rng.uniform(0, n);
        cv::Vec4d plane;
        if (a == b || b == c || a == c || !planeThrough(samples[a].p, samples[b].p, samples[c].p, plane) ||
            !isFloorCandidate(plane, cosMaxTilt))
            continue;
        int support = 0;
        for (const Sample& q : samples)
            support += distance(plane, q.p) <= q.tolerance;
        if (support > bestSupport) {
            bestSupport = support;
            best = plane;
        }
    }
    // Also covers the case where no triple passed and best was never set.
    if (bestSupport < std::max(3, s.minInliers))
        return result;

    for (int i = 0; i < s.refinements; ++i) {
        // Each pass selects its samples anew around the last plane; working on a copy keeps that
        // plane when a pass fails or tilts too far.
        cv::Vec4d refined = best;
        if (!refine(samples, refined, s.minInliers) || !isFloorCandidate(refined, cosMaxTilt))
            break;
        best = refined;
    }

    result.found = true;
    result.plane = {best[0], best[1], best[2], best[3]};
    for (const Sample& q : samples)
        if (distance(best, q.p) <= q.tolerance)
            result.inliers.emplace_back(float(q.p.x), float(q.p.y), float(q.p.z));
    return result;
}
