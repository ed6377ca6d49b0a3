#pragma once

// Fused trajectories against a generated scene's ground truth, in the
// reference camera's image.

#include "FusionHistory.h"
#include "Geometry.h"
#include "vyrDataActor.h"

#include <QSharedPointer>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace fusedTruth {

// True person -> frame number -> where the person stands in the reference
// camera's image: the ground-truth floor point, projected.
using Paths = std::map<unsigned int, std::map<unsigned int, cv::Point2d>>;

// The paths of the ground-truth actors of a history (camera 1).
inline Paths inReference(const FusionHistory& truth)
{
    Paths paths;
    for (const auto& frame : truth.actorsByFrame[1])
        for (const auto& actor : frame.second) {
            const cv::Point3f p = actor->getCurrentPosition();
            cv::Point3d position(p.x, p.y, p.z);
            paths[actor->getIdent()][frame.first] = Geometry::point3Dto2D(position, truth.calibrationVectors[1], false);
        }
    return paths;
}

struct Followed
{
    unsigned int person = 0; // the true person the trajectory keeps closest to
    double worst = 0.0;      // its largest distance to that person, pixels
    size_t unmatched = 0;    // fused positions at frames the person is not in
};

inline Followed follow(const std::vector<QSharedPointer<vyrDataActor>>& trajectory, const Paths& truth)
{
    Followed best;
    double bestSum = std::numeric_limits<double>::infinity();
    for (const auto& candidate : truth) {
        Followed f;
        f.person = candidate.first;
        double sum = 0.0;
        for (const auto& actor : trajectory) {
            const auto at = candidate.second.find(actor->getSync().getFrameNumber());
            if (at == candidate.second.end()) {
                ++f.unmatched;
                continue;
            }
            const cv::Point3f p = actor->getCurrentPosition();
            const double error = std::hypot(p.x - at->second.x, p.y - at->second.y);
            sum += error;
            f.worst = std::max(f.worst, error);
        }
        if (sum < bestSum) {
            bestSum = sum;
            best = f;
        }
    }
    return best;
}

} // namespace fusedTruth
