/*
 * Samples the body model at the frame times to find when a person's pelvis point leaves one zone
 * and reaches the other, then measures the walk between. attempts() works in two passes: the first
 * finds the frame pairs with inZone(), the second fills in times, distance, steps and strides.
 * tasks() needs only the finished attempts, in time order, because it pairs neighbours in the
 * list.
 */
#include "WalkingTruth.h"

#include "BodyModel.h"

#include <map>

bool WalkingTruth::inZone(const SceneDescription::Zone& zone, double x, double y)
{
    // Even-odd crossings, a point on an edge counting as inside.
    const std::vector<Vec3>& p = zone.points;
    bool inside = false;
    // j starts at the last point, so the closing edge is tested too. Without points the loop does
    // not run and the result is false.
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const Vec3& a = p[j];
        const Vec3& b = p[i];
        const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        const bool between = std::min(a.x, b.x) <= x && x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= y
                             && y <= std::max(a.y, b.y);
        // A zero cross product puts the point on the edge's infinite line, and the bounding box
        // limits that to the edge itself. This must come before the crossing count, which treats
        // opposite borders differently.
        if (std::abs(cross) < 1e-12 && between)
            return true;
        // The strict comparison on both ends counts a vertex at height y once for the two edges
        // that pass through it, and it skips horizontal edges, so b.y - a.y is never 0 in the
        // division.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

std::vector<WalkingTruth::Attempt> WalkingTruth::attempts(const SceneDescription& scene, int person,
                                                          const QString& startZone, const QString& endZone)
{
    std::vector<Attempt> out;
    const SceneDescription::Zone* zones[2] = {nullptr, nullptr};
    for (const SceneDescription::Zone& z : scene.zones) {
        if (z.name == startZone)
            zones[0] = &z;
        if (z.name == endZone)
            zones[1] = &z;
    }
    if (!zones[0] || !zones[1] || person < 0 || person >= int(scene.people.size()))
        return out;

    const BodyModel body(scene, scene.people[size_t(person)], person);
    const auto seconds = [&scene](int frame) { return scene.start.msecsTo(scene.frameTime(frame)) / 1000.0; };
    int lastIn[2] = {-1, -1};
    int side = -1; // the zone the person was last in
    for (int n = 0; n < scene.frameCount(); ++n) {
        const BodyModel::Pose pose = body.poseAt(n / scene.fps);
        if (!pose.present)
            continue;
        for (int z = 0; z < 2; ++z) {
            if (!inZone(*zones[z], pose.pelvis.x, pose.pelvis.y))
                continue;
            // Only a change of zone makes an attempt; going out and back into the same zone just
            // moves lastIn forward. In the start zone up to frame 40 and first in the end zone at
            // frame 100 gives exit 40, entry 100.
            if (side == 1 - z) {
                Attempt a;
                a.first = z == 1;
                a.exitFrame = lastIn[1 - z];
                a.entryFrame = n;
                out.push_back(a);
            }
            side = z;
            lastIn[z] = n;
        }
    }

    for (Attempt& a : out) {
        a.exitSeconds = seconds(a.exitFrame);
        a.entrySeconds = seconds(a.entryFrame);
        a.seconds = a.entrySeconds - a.exitSeconds;
        Vec3 previous;
        for (int n = a.exitFrame; n <= a.entryFrame; ++n) {
            const BodyModel::Pose pose = body.poseAt(n / scene.fps);
            // The height is dropped so that the pelvis moving up and down adds no distance.
            const Vec3 floor(pose.pelvis.x, pose.pelvis.y, 0);
            if (n > a.exitFrame)
                a.distance += (floor - previous).norm();
            previous = floor;
        }
        std::map<int, Vec3> lastStrike;
        for (const BodyModel::HeelStrike& s : body.heelStrikes()) {
            // At 20 frames per second, exit 40 and entry 100 take the strikes after 2.0 s up to
            // and including 5.0 s.
            if (s.time <= a.exitFrame / scene.fps || s.time > a.entryFrame / scene.fps)
                continue;
            ++a.steps;
            const BodyModel::Joints joints = body.joints(body.poseAt(s.time));
            a.stepLengths.push_back((joints.ankle[0] - joints.ankle[1]).norm());
            // The map starts empty for each attempt, so a foot's first strike gives a step length
            // but no stride, and no stride spans two attempts.
            const auto before = lastStrike.find(s.foot);
            if (before != lastStrike.end())
                a.strides.push_back((s.position - before->second).norm());
            lastStrike[s.foot] = s.position;
        }
    }
    return out;
}

std::vector<WalkingTruth::Task> WalkingTruth::tasks(const std::vector<Attempt>& attempts)
{
    std::vector<Task> out;
    for (std::size_t i = 0; i + 1 < attempts.size(); ++i) {
        // An unpaired attempt is passed over: the order second, first, second, first gives one
        // task, from the middle two.
        if (!attempts[i].first || attempts[i + 1].first)
            continue;
        Task t;
        std::vector<double> steps, footStrides;
        for (const Attempt* a : {&attempts[i], &attempts[i + 1]}) {
            t.distance += a->distance;
            t.seconds += a->seconds;
            t.steps += a->steps;
            steps.insert(steps.end(), a->stepLengths.begin(), a->stepLengths.end());
            footStrides.insert(footStrides.end(), a->strides.begin(), a->strides.end());
        }
        // Integer division leaves out an odd last step. Steps of 0.6, 0.7, 0.6, 0.9 and 0.8 make
        // two strides, 1.3 and 1.5, with mean 1.4. A pair may join the last step of one attempt to
        // the first of the next.
        const std::size_t strides = steps.size() / 2;
        for (std::size_t j = 0; j < strides; ++j)
            t.strideLength += (steps[2 * j] + steps[2 * j + 1]) / double(strides);
        for (double s : footStrides)
            t.footStrideLength += s / double(footStrides.size());
        out.push_back(t);
        // Together with the loop's own increment this moves past both attempts of the task.
        ++i;
    }
    return out;
}
