/*
 * Turns a person's list of actions into a moving body that can be asked for at any time. The
 * constructor derives the limb lengths from the person's height and lays the actions out as timed
 * segments, each starting in the state the one before ended in, with the footfalls of walks worked
 * out in advance. poseAt() finds the segment for a time and blends or walks between its end poses,
 * joints() makes a skeleton of that pose, and primitives() puts solid shapes around the skeleton.
 * The model is not changed after construction, so times may be asked for in any order. Angles are
 * in radians once read from the scene, and z points up from the floor at 0.
 */
#include "BodyModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Cosine ease from 0 to 1 with no slope at either end, so that movements start and stop gently:
// 0.25 gives about 0.146, 0.5 gives 0.5. Input outside 0 to 1 is held at the ends.
double smooth(double u)
{
    u = std::clamp(u, 0.0, 1.0);
    return 0.5 - 0.5 * std::cos(kPi * u);
}

// Brings an angle difference into -pi to pi, so that blend() turns the shorter way: from 170 to
// -170 degrees the difference of -340 becomes 20.
double wrapAngle(double a)
{
    while (a > kPi)
        a -= 2 * kPi;
    while (a < -kPi)
        a += 2 * kPi;
    return a;
}

// Heading 0 looks along x and grows towards y; left is a quarter turn further.
Vec3 forwardOf(double heading) { return Vec3(std::cos(heading), std::sin(heading), 0); }
Vec3 leftOf(double heading) { return Vec3(-std::sin(heading), std::cos(heading), 0); }
double radians(double degrees) { return degrees * kPi / 180.0; }

} // namespace

const char* BodyModel::postureName(Posture p)
{
    switch (p) {
    case Standing:
        return "standing";
    case Sitting:
        return "sitting";
    case Lying:
        return "lying";
    }
    return "standing";
}

// While the actions are laid out, `t` is the time reached and `state` what the person is doing
// then. An action that cannot be carried out (furniture not found, standing up while standing, a
// walk without length) is passed over with `continue`, so the next one starts from the same time
// and state, after any getting up already added.
BodyModel::BodyModel(const SceneDescription& scene, const SceneDescription::Person& person, int index)
    : m_person(person), m_index(index)
{
    const double h = person.height;
    // Sizes not given as a share of the height are meant for a height of 1.75 and scaled from
    // there. At that height the hips are at 0.53 * 1.75 = 0.9275.
    m_scale = h / 1.75;
    m_ankleHeight = 0.039 * h;
    m_shin = 0.246 * h;
    m_thigh = 0.245 * h;
    m_hipHeight = m_ankleHeight + m_shin + m_thigh;
    m_hipHalf = 0.085 * m_scale * person.build;
    m_footHalf = m_hipHalf;
    // The stance is the full width between the feet; without one they stand as far apart as the
    // hips.
    m_stanceHalf = person.stance > 0 ? person.stance / 2 : m_footHalf;

    using Action = SceneDescription::Action;
    State state;
    state.pos = person.start;
    state.heading = radians(person.heading);
    state.rest = standingPose(state.pos, state.heading);
    // The spot is where the person stands after getting up. While standing it is the position
    // itself; sitting or lying it is the place beside the furniture.
    state.spot = state.pos;
    state.spotHeading = state.heading;
    double t = person.enter;

    auto standUpFrom = [&](const State& from, double duration) {
        Segment s;
        s.kind = Action::StandUp;
        s.t0 = t;
        s.t1 = t + duration;
        s.from = from;
        s.to = from;
        s.to.posture = Standing;
        s.to.pos = from.spot;
        s.to.heading = from.spotHeading;
        s.to.rest = standingPose(from.spot, from.spotHeading);
        return s;
    };

    for (const Action& a : person.actions) {
        if (a.kind == Action::Leave) {
            // The person stays a moment where the last action ended (so that
            // a closing step lands in a frame), then is gone.
            Segment s;
            s.kind = Action::Wait;
            s.t0 = t;
            s.t1 = t + a.duration;
            s.from = s.to = state;
            m_segments.push_back(s);
            t = s.t1;
            // Open-ended until an Enter closes it: leaving done at 10 and an Enter 5 later make
            // the person absent from 10 to 15.
            m_away.emplace_back(t, std::numeric_limits<double>::infinity());
            continue;
        }
        // An Enter adds no segment, it only moves the time and the state. Without a place or
        // heading of its own it takes those of the last state.
        if (a.kind == Action::Enter) {
            // Back, standing, after the time away.
            if (m_away.empty())
                continue;
            t += a.after;
            m_away.back().second = t;
            if (a.hasAt)
                state.pos = Vec3(a.at.x, a.at.y, 0);
            if (a.hasHeading)
                state.heading = radians(a.heading);
            state.posture = Standing;
            state.rest = standingPose(state.pos, state.heading);
            state.spot = state.pos;
            state.spotHeading = state.heading;
            continue;
        }
        // A wait keeps the posture, and StandUp makes its own segment, so neither gets the extra
        // one here.
        if (state.posture != Standing
            && (a.kind == Action::Walk || a.kind == Action::Turn || a.kind == Action::Sit || a.kind == Action::Lie)) {
            // Get up first: every movement starts from standing.
            Segment up = standUpFrom(state, 1.5);
            m_segments.push_back(up);
            state = up.to;
            t = up.t1;
        }
        Segment s;
        s.kind = a.kind;
        s.t0 = t;
        s.from = state;
        s.to = state;
        switch (a.kind) {
        case Action::Walk: {
            // The walk starts from where the person is. Waypoints that repeat the point before are
            // dropped, so that each stretch has a length and a direction.
            s.path.push_back(Vec3(state.pos.x, state.pos.y, 0));
            for (const Vec3& p : a.waypoints)
                if ((p - s.path.back()).norm() > 1e-6)
                    s.path.push_back(p);
            s.speed = a.speed;
            s.step = a.stepLength;
            s.label = a.label;
            // Called before the size test because it cuts a path without length down to one point,
            // which the test then takes as no walk.
            buildWalk(s);
            if (s.path.size() < 2)
                continue;
            s.to.pos = s.path.back();
            s.to.heading = pathHeading(s, s.cumulative.back());
            s.to.rest = standingPose(s.to.pos, s.to.heading);
            s.to.spot = s.to.pos;
            s.to.spotHeading = s.to.heading;
            break;
        }
        case Action::Wait:
            s.t1 = t + a.duration;
            break;
        case Action::Turn: {
            s.t1 = t + a.duration;
            double target = radians(a.heading);
            // A point to look towards wins over a given heading.
            if (a.hasTowards)
                target = std::atan2(a.towards.y - state.pos.y, a.towards.x - state.pos.x);
            s.to.heading = target;
            s.to.rest = standingPose(state.pos, target);
            s.to.spotHeading = target;
            break;
        }
        case Action::Sit: {
            const SceneDescription::Furniture* chair = scene.findFurniture(a.target);
            if (!chair)
                continue;
            s.t1 = t + a.duration;
            const double facing = radians(chair->yaw);
            // In front of the chair by 0.22 from its edge: a seat 0.5 deep puts the spot 0.47 from
            // the centre. Sitting down passes through this spot, and getting up ends there.
            const Vec3 spot = chair->centre + forwardOf(facing) * (chair->size.x / 2 + 0.22);
            s.spotPose = standingPose(spot, facing);
            s.to.posture = Sitting;
            s.to.rest = sittingPose(*chair);
            s.to.spot = spot;
            s.to.spotHeading = facing;
            s.to.pos = spot;
            s.to.heading = facing;
            break;
        }
        case Action::StandUp:
            if (state.posture == Standing)
                continue;
            s = standUpFrom(state, a.duration);
            break;
        case Action::Lie: {
            s.t1 = t + a.duration;
            Vec3 at = a.at;
            double surface = 0;
            double headDir = radians(a.heading);
            Vec3 spot = at;
            // Without a target the person lies on the floor at the given place and stands on that
            // same place beforehand.
            if (!a.target.isEmpty()) {
                const SceneDescription::Furniture* bed = scene.findFurniture(a.target);
                if (!bed)
                    continue;
                at = bed->centre;
                surface = bed->size.z;
                headDir = radians(bed->yaw);
                // Stand beside the bed on the side nearer to where the person is.
                const Vec3 side = leftOf(headDir);
                // The sign of the projection on the bed's left axis tells the side; exactly on the
                // axis counts as left. A bed 0.9 wide puts the spot 0.45 + 0.3 = 0.75 from its
                // centre line.
                const double sign = (state.pos - at).dot(side) >= 0 ? 1.0 : -1.0;
                spot = at + side * (sign * (bed->size.y / 2 + 0.3));
            }
            at.z = 0;
            spot.z = 0;
            const double facing = headDir + kPi; // falls back onto the surface, head first
            s.spotPose = standingPose(spot, facing);
            s.to.posture = Lying;
            s.to.rest = lyingPose(at, surface, headDir);
            s.to.spot = spot;
            s.to.spotHeading = facing;
            s.to.pos = spot;
            s.to.heading = facing;
            break;
        }
        case Action::Leave:
        case Action::Enter:
            break;
        }
        m_segments.push_back(s);
        // The end state and end time carry over, so consecutive segments join without a jump in
        // pose.
        state = s.to;
        t = s.t1;
    }

    // Taken from the state rather than from the last segment, so that a closing Enter, which has
    // no segment, still counts.
    m_finalPose = state.rest;

    // Contact 0 is where the foot stood before the walk and no strike, so it is left out. The
    // strikes come foot by foot and need the sort to be in time order.
    for (const Segment& s : m_segments)
        if (s.kind == Action::Walk)
            for (int f = 0; f < 2; ++f)
                for (size_t k = 1; k < s.contacts[f].size(); ++k)
                    m_strikes.push_back(s.contacts[f][k]);
    std::sort(m_strikes.begin(), m_strikes.end(),
              [](const HeelStrike& a, const HeelStrike& b) { return a.time < b.time; });
}

std::vector<BodyModel::Walk> BodyModel::walks() const
{
    std::vector<Walk> out;
    for (const Segment& s : m_segments) {
        if (s.kind != SceneDescription::Action::Walk || s.path.size() < 2)
            continue;
        Walk w;
        w.start = s.t0;
        w.end = s.t1;
        w.distance = s.cumulative.back();
        // The closing step is counted too: 5 steps along the path are 6 footfalls. The step length
        // is the one buildWalk() fitted to the path, and the cadence is per minute, so speed 1.28
        // with steps of 0.64 gives 120.
        w.steps = s.steps + 1;
        w.stepLength = s.step;
        w.speed = s.speed;
        w.cadence = 60.0 * s.speed / s.step;
        w.label = s.label;
        out.push_back(w);
    }
    return out;
}

BodyModel::Pose BodyModel::standingPose(const Vec3& floorPos, double heading) const
{
    Pose p;
    p.present = true;
    p.pelvis = Vec3(floorPos.x, floorPos.y, m_hipHeight);
    if (m_stanceHalf > m_hipHalf) {
        // Feet wider apart than the hips: the straight legs slant outwards
        // and the pelvis comes down so that the feet stay on the floor.
        const double leg = m_thigh + m_shin, out = m_stanceHalf - m_hipHalf;
        // The lowered pelvis follows from Pythagoras, with 0.995 keeping the legs just short of
        // straight. At height 1.75, build 1 and a stance of 0.6, a leg of 0.859 slants out by
        // 0.215 and the pelvis drops from 0.9275 to about 0.896. A stance wider than the legs
        // allow is held at a root of 0.
        p.pelvis.z = m_ankleHeight + std::sqrt(std::max(0.0, leg * leg - out * out)) * 0.995;
    }
    p.heading = heading;
    const Vec3 l = leftOf(heading);
    p.foot[Left] = Vec3(floorPos.x, floorPos.y, m_ankleHeight) + l * m_stanceHalf;
    p.foot[Right] = Vec3(floorPos.x, floorPos.y, m_ankleHeight) - l * m_stanceHalf;
    p.posture = Standing;
    return p;
}

// The pelvis sits slightly behind the chair's centre and the feet about a thigh's length in front,
// so the shins come out nearly upright. The negative lean tips the trunk back.
BodyModel::Pose BodyModel::sittingPose(const SceneDescription::Furniture& chair) const
{
    Pose p;
    p.present = true;
    const double facing = radians(chair.yaw);
    const Vec3 f = forwardOf(facing), l = leftOf(facing);
    p.heading = facing;
    p.pelvis = chair.centre - f * 0.04 + Vec3(0, 0, chair.seatHeight + 0.09 * m_scale);
    const Vec3 feet = chair.centre + f * (m_thigh + 0.02) + Vec3(0, 0, m_ankleHeight);
    p.foot[Left] = feet + l * (m_footHalf * 1.1);
    p.foot[Right] = feet - l * (m_footHalf * 1.1);
    p.lean = -0.08;
    p.elbowFlex = 1.1;
    p.armSwing[0] = p.armSwing[1] = 0.25;
    p.posture = Sitting;
    return p;
}

// The heading is opposite to the head's direction because joints() builds the body upright and
// tips it backwards about the pelvis: the head then falls away from the heading and the person
// lies face up. The pelvis is raised above the surface by the body's thickness.
BodyModel::Pose BodyModel::lyingPose(const Vec3& at, double surface, double headDirection) const
{
    Pose p;
    p.present = true;
    p.heading = headDirection + kPi;
    p.pelvis = Vec3(at.x, at.y, surface + 0.1 * m_scale * m_person.build);
    p.recline = kPi / 2;
    p.posture = Lying;
    p.foot[Left] = p.foot[Right] = p.pelvis; // unused while reclined
    return p;
}

// Presence, posture and action are not blended but stay those of `a`; poseAt() sets the action,
// and the posture where it changes on the way. The heading takes the shorter way round.
BodyModel::Pose BodyModel::blend(const Pose& a, const Pose& b, double u)
{
    Pose p = a;
    p.pelvis = Vec3::lerp(a.pelvis, b.pelvis, u);
    p.heading = a.heading + wrapAngle(b.heading - a.heading) * u;
    p.lean = a.lean + (b.lean - a.lean) * u;
    p.recline = a.recline + (b.recline - a.recline) * u;
    for (int f = 0; f < 2; ++f) {
        p.foot[f] = Vec3::lerp(a.foot[f], b.foot[f], u);
        p.armSwing[f] = a.armSwing[f] + (b.armSwing[f] - a.armSwing[f]) * u;
    }
    p.elbowFlex = a.elbowFlex + (b.elbowFlex - a.elbowFlex) * u;
    return p;
}

// Fits a whole number of steps into the path and fixes each foot's contacts and lift-offs for
// walkPose(). A path of 3.2 with a wanted step of 0.6 gets 5 steps of 0.64; at speed 1.28 each
// takes 0.5 and the walk 2.5. The speed is kept, the step length gives way.
void BodyModel::buildWalk(Segment& s) const
{
    s.cumulative.assign(1, 0.0);
    for (size_t i = 1; i < s.path.size(); ++i)
        s.cumulative.push_back(s.cumulative.back() + (s.path[i] - s.path[i - 1]).norm());
    const double length = s.cumulative.back();
    if (s.path.size() < 2 || length < 1e-6) {
        s.path.resize(1);
        s.t1 = s.t0;
        return;
    }
    s.steps = std::max(1, int(std::lround(length / s.step)));
    s.step = length / s.steps;
    s.stepTime = s.step / s.speed;
    s.t1 = s.t0 + s.steps * s.stepTime;

    // Both feet begin where the starting pose has them. Entry k of the lift-offs is when the foot
    // leaves contact k - 1 for contact k, so entry 0 just keeps the two lists in step.
    for (int f = 0; f < 2; ++f) {
        HeelStrike start;
        start.time = s.t0;
        start.foot = Foot(f);
        start.position = s.from.rest.foot[f];
        s.contacts[f] = {start};
        s.liftOff[f] = {0.0};
    }
    // Footfalls along the path: strike j at distance (j + 1) step, left first,
    // then the trailing foot closes beside the other at the end.
    double previousEvent = s.t0;
    Foot last = Right;
    // The strikes come half a step time late against the step count, so a foot lands half a step
    // ahead of the pelvis. With 5 steps of 0.5 they fall at 0.25, 0.75, 1.25, 1.75 and 2.25 after
    // the start, the last one at the path's end, and the closing one at 2.5.
    for (int j = 0; j <= s.steps; ++j) {
        HeelStrike e;
        const bool closing = (j == s.steps);
        e.foot = closing ? (last == Left ? Right : Left) : (j % 2 == 0 ? Left : Right);
        e.time = closing ? s.t1 : s.t0 + s.stepTime / 2 + j * s.stepTime;
        const double dist = closing ? length : (j + 1) * s.step;
        const Vec3 c = pathPoint(s, dist);
        const double heading = pathHeading(s, dist);
        const double side = (e.foot == Left) ? 1.0 : -1.0;
        // The closing step puts the feet as the person stands.
        e.position = Vec3(c.x, c.y, m_ankleHeight) + leftOf(heading) * (side * (closing ? m_stanceHalf : m_footHalf));
        s.contacts[e.foot].push_back(e);
        // A foot lifts when the other one has landed, so one foot is on the floor at any moment of
        // the walk.
        s.liftOff[e.foot].push_back(previousEvent);
        previousEvent = e.time;
        last = e.foot;
    }
}

// Point at a distance along the path, held at its ends. Needs a path of at least two points, which
// buildWalk() ensures for walks that are kept.
Vec3 BodyModel::pathPoint(const Segment& s, double dist) const
{
    dist = std::clamp(dist, 0.0, s.cumulative.back());
    size_t i = 1;
    while (i + 1 < s.path.size() && s.cumulative[i] < dist)
        ++i;
    const double len = s.cumulative[i] - s.cumulative[i - 1];
    const double u = len > 0 ? (dist - s.cumulative[i - 1]) / len : 0;
    return Vec3::lerp(s.path[i - 1], s.path[i], u);
}

double BodyModel::pathHeading(const Segment& s, double dist) const
{
    // Tangent over a short stretch, so that corners are rounded.
    const double total = s.cumulative.back();
    // The inner 0.01 keeps the stretch from shrinking to nothing at the ends, where there would be
    // no direction. On a path of 3.2 the stretch runs from 0 to 0.26 at the start and from 2.94 to
    // 3.2 at the end.
    const double a = std::max(0.0, std::min(dist, total - 0.01) - 0.25);
    const double b = std::min(total, std::max(dist, 0.01) + 0.25);
    const Vec3 d = pathPoint(s, b) - pathPoint(s, a);
    return std::atan2(d.y, d.x);
}

// Pose within a walk: the pelvis moves along the path at constant speed, while the feet go from
// contact to contact as buildWalk() fixed them.
BodyModel::Pose BodyModel::walkPose(const Segment& s, double t) const
{
    Pose p;
    p.present = true;
    p.action = "walk";
    const double dist = s.speed * (t - s.t0);
    const Vec3 c = pathPoint(s, dist);
    p.heading = pathHeading(s, dist);
    const double legLength = m_thigh + m_shin;
    // With the legs spread by a step the hips are lower than when standing: a leg of 0.859 and
    // steps of 0.64 give about 0.862 instead of 0.9275. The limit of 0.9 legs keeps the root real
    // for very long steps.
    const double half = std::min(0.9 * legLength, s.step / 2);
    const double walkHeight = m_ankleHeight + std::sqrt(legLength * legLength - half * half) * 0.995;
    // Ease from the standing height into the gait and back.
    const double ramp = std::min(smooth((t - s.t0) / (s.stepTime / 2)), smooth((s.t1 - t) / (s.stepTime / 2)));
    const double bob = 0.006 * m_scale * (1 - std::cos(2 * kPi * (t - s.t0 - s.stepTime / 2) / s.stepTime));
    // From the pelvis's height standing at the walk's start, to the one at its end.
    const double rest = t - s.t0 < s.t1 - t ? s.from.rest.pelvis.z : s.to.rest.pelvis.z;
    p.pelvis = Vec3(c.x, c.y, rest + (walkHeight - bob - rest) * ramp);

    for (int f = 0; f < 2; ++f) {
        const auto& contacts = s.contacts[f];
        size_t k = 0;
        // Finds the last contact the foot has reached. It stays put there until its next lift-off,
        // or for good after its last contact.
        while (k + 1 < contacts.size() && contacts[k + 1].time <= t)
            ++k;
        if (k + 1 >= contacts.size() || t < s.liftOff[f][k + 1]) {
            p.foot[f] = contacts[k].position;
        } else {
            const double lift = s.liftOff[f][k + 1];
            // Share of the swing done; the foot rises along a half sine to 0.07 (scaled) at its
            // middle and is back down at the strike.
            const double u = (t - lift) / std::max(1e-9, contacts[k + 1].time - lift);
            p.foot[f] = Vec3::lerp(contacts[k].position, contacts[k + 1].position, smooth(u))
                        + Vec3(0, 0, 0.07 * m_scale * std::sin(kPi * std::clamp(u, 0.0, 1.0)));
        }
    }
    // Arms swing against the legs.
    const Vec3 fwd = forwardOf(p.heading);
    for (int f = 0; f < 2; ++f) {
        // How far the opposite foot is ahead of the pelvis, in half steps: the left arm goes
        // forward with the right foot, by at most 0.35, about 20 degrees.
        const double offset = (p.foot[1 - f] - p.pelvis).dot(fwd) / std::max(0.05, s.step / 2);
        p.armSwing[f] = 0.35 * std::clamp(offset, -1.0, 1.0);
    }
    p.elbowFlex = 0.3;
    p.posture = Standing;
    return p;
}

// The end of a time away already counts as present, so a person who enters again is there at that
// very moment.
bool BodyModel::presentAt(double t) const
{
    if (t < m_person.enter)
        return false;
    for (const auto& away : m_away)
        if (t >= away.first && t < away.second)
            return false;
    return true;
}

// Segments include their start but not their end: a time on the border belongs to the later one,
// and a segment without duration is never chosen, which keeps the division for `u` off zero. While
// absent the result is a default Pose.
BodyModel::Pose BodyModel::poseAt(double t) const
{
    using Action = SceneDescription::Action;
    if (!presentAt(t))
        return Pose();
    for (const Segment& s : m_segments) {
        if (t < s.t0 || t >= s.t1)
            continue;
        const double u = (t - s.t0) / (s.t1 - s.t0);
        Pose p;
        switch (s.kind) {
        case Action::Walk:
            return walkPose(s, t);
        case Action::Wait:
            p = s.from.rest;
            p.action = "wait";
            return p;
        case Action::Turn:
            p = blend(s.from.rest, s.to.rest, smooth(u));
            p.action = "turn";
            return p;
        case Action::Sit:
            // The first 35 % go to the spot before the chair, the rest to lowering onto it with a
            // forward lean that comes and goes. A sitting down of 2 is at the spot after 0.7 and
            // counts as sitting from 1.35.
            if (u < 0.35) {
                p = blend(s.from.rest, s.spotPose, smooth(u / 0.35));
                p.posture = Standing;
            } else {
                const double v = (u - 0.35) / 0.65;
                p = blend(s.spotPose, s.to.rest, smooth(v));
                p.lean += 0.5 * std::sin(kPi * v);
                p.posture = v < 0.5 ? Standing : Sitting;
            }
            p.action = "sit";
            return p;
        case Action::StandUp:
            p = blend(s.from.rest, s.to.rest, smooth(u));
            // Getting up from a chair leans forward as sitting down does. From lying, the posture
            // follows the recline and changes at 45 degrees, half way up.
            if (s.from.posture == Sitting) {
                p.lean += 0.5 * std::sin(kPi * u);
                p.posture = u < 0.5 ? Sitting : Standing;
            } else {
                p.posture = p.recline > kPi / 4 ? Lying : Standing;
            }
            p.action = "standup";
            return p;
        case Action::Lie:
            // The first 30 % go to standing with the back to the surface, the rest to tipping
            // over. A lying down of 3 starts to tip at 0.9 and counts as lying from just after
            // 1.95.
            if (u < 0.3) {
                p = blend(s.from.rest, s.spotPose, smooth(u / 0.3));
            } else {
                p = blend(s.spotPose, s.to.rest, smooth((u - 0.3) / 0.7));
            }
            p.posture = p.recline > kPi / 4 ? Lying : Standing;
            p.action = "lie";
            return p;
        case Action::Leave:
        case Action::Enter:
            break;
        }
    }
    // After the last action: hold the last posture.
    Pose p = m_finalPose;
    p.action = "wait";
    return p;
}

// Builds the skeleton upright, with the trunk leaning on its own and the feet where the pose has
// them, and then tips all of it for a reclined pose. Bone lengths stay fixed; a foot out of reach
// is moved instead.
BodyModel::Joints BodyModel::joints(const Pose& pose) const
{
    const double h = m_person.height, s = m_scale, b = m_person.build;
    Joints j;
    const Vec3 f = forwardOf(pose.heading), l = leftOf(pose.heading), u(0, 0, 1);
    // The trunk's axis and its front, both tilted by the lean; a positive lean goes forward. The
    // legs keep using the level heading.
    const Vec3 t = u * std::cos(pose.lean) + f * std::sin(pose.lean);
    const Vec3 fb = f * std::cos(pose.lean) - u * std::sin(pose.lean);
    j.pelvis = pose.pelvis;
    const Vec3 shoulderCentre = j.pelvis + t * (0.288 * h);
    j.chest = j.pelvis + t * (0.16 * h);
    // The head's centre is half a head below the top: at height 1.75, 0.9275 + 0.8225 - 0.115 =
    // 1.635. The 0.115 is the same half height primitives() gives the head.
    j.head = j.pelvis + t * (0.47 * h - 0.115 * s);
    j.neckTop = j.head - t * (0.08 * s);
    j.neckBase = shoulderCentre + t * (0.01 * h);
    const double shoulderHalf = 0.105 * h * (0.5 + 0.5 * b);
    for (int side = 0; side < 2; ++side) {
        const double sign = side == Left ? 1.0 : -1.0;
        j.hip[side] = j.pelvis + l * (sign * m_hipHalf);
        j.shoulder[side] = shoulderCentre + l * (sign * shoulderHalf);
        // The arm hangs along the trunk, swings forward for a positive value and is spread a
        // little outwards.
        Vec3 upper = (Vec3::rotate(-t, l, -pose.armSwing[side]) + l * (sign * 0.12)).normalized();
        if (side == Right && m_person.raisedArm > 0)
            upper = Vec3::rotate(-t, f, -radians(m_person.raisedArm)); // lifted sideways, to the right
        j.elbow[side] = j.shoulder[side] + upper * (0.186 * h);
        const Vec3 fore = Vec3::rotate(upper, l, -pose.elbowFlex);
        j.hand[side] = j.elbow[side] + fore * (0.146 * h);

        // A reclined body gets straight legs in line with the hips, which are tipped with the rest
        // below; the pose's feet are not read.
        Vec3 ankle = pose.recline > 1e-9 ? j.hip[side] - u * (m_thigh + m_shin) : pose.foot[side];
        // Two-bone leg: the knee bends forward.
        Vec3 d = ankle - j.hip[side];
        double dist = d.norm();
        const double reach = m_thigh + m_shin;
        const double shortest = std::fabs(m_thigh - m_shin) + 1e-3;
        // Thigh, shin and this distance must form a triangle. Beyond the limits the ankle is put
        // back on the line from the hip at the nearest distance that does.
        dist = std::clamp(dist, shortest, reach - 1e-6);
        const Vec3 dir = d.norm() > 1e-9 ? d / d.norm() : -u;
        ankle = j.hip[side] + dir * dist;
        // By the law of cosines, `a` is how far along the line from hip to ankle the knee lies and
        // `k` how far off it. Thigh 0.429 and shin 0.431 with the ankle 0.8 away give about 0.40
        // and 0.16.
        const double a = (m_thigh * m_thigh - m_shin * m_shin + dist * dist) / (2 * dist);
        const double k = std::sqrt(std::max(0.0, m_thigh * m_thigh - a * a));
        // Just the part of the heading at right angles to the leg is used, otherwise the bones
        // would change their length. If the leg points along the heading nothing is left of it,
        // and the heading itself is taken.
        Vec3 bend = f - dir * f.dot(dir);
        bend = bend.norm() > 1e-9 ? bend.normalized() : f;
        j.knee[side] = j.hip[side] + dir * a + bend * k;
        j.ankle[side] = ankle;
        j.toe[side] = ankle + f * (0.12 * s) - u * (0.025 * s);
        j.heel[side] = ankle - f * (0.04 * s) - u * (0.02 * s);
    }
    j.forward = fb;
    j.left = l;
    j.up = t;
    // A negative angle about the left axis tips the body backwards. The pelvis is the pivot and
    // the left direction the axis, so neither needs turning.
    if (pose.recline > 1e-9) {
        const double angle = -pose.recline;
        auto turn = [&](Vec3& p) { p = j.pelvis + Vec3::rotate(p - j.pelvis, l, angle); };
        turn(j.head);
        turn(j.neckTop);
        turn(j.neckBase);
        turn(j.chest);
        for (int side = 0; side < 2; ++side) {
            turn(j.shoulder[side]);
            turn(j.elbow[side]);
            turn(j.hand[side]);
            turn(j.hip[side]);
            turn(j.knee[side]);
            turn(j.ankle[side]);
            turn(j.toe[side]);
            turn(j.heel[side]);
        }
        j.forward = Vec3::rotate(j.forward, l, angle);
        j.up = Vec3::rotate(j.up, l, angle);
    }
    return j;
}

// Adds the person's shapes to `out` without clearing it, so several persons can share one list.
// The owner is the index plus one, which has to fit in 8 bits: index 0 gives 1, and 255 would wrap
// to 0.
void BodyModel::primitives(const Joints& j, std::vector<Primitive>& out) const
{
    const double s = m_scale, b = m_person.build, h = m_person.height;
    const std::uint8_t owner = std::uint8_t(m_index + 1);
    const SceneDescription::Person& p = m_person;

    Primitive head = Primitive::ellipsoid(j.head, j.forward, j.left, j.up, Vec3(0.095 * s, 0.078 * s, 0.115 * s),
                                          p.skin, owner);
    head.material = Primitive::Head;
    head.colour2 = p.hair;
    out.push_back(head);
    out.push_back(Primitive::capsule(j.neckBase, j.neckTop, 0.05 * s, p.skin, owner));
    // The build widens the trunk and limbs, while head, neck, hands and shoes follow the height
    // alone.
    out.push_back(Primitive::ellipsoid(j.chest, j.forward, j.left, j.up,
                                       Vec3(0.10 * s * b, 0.155 * s * b, 0.17 * h), p.shirt, owner));
    out.push_back(Primitive::capsule(j.shoulder[Left], j.shoulder[Right], 0.055 * s * b, p.shirt, owner));
    out.push_back(Primitive::capsule(j.hip[Left], j.hip[Right], 0.085 * s * b, p.trousers, owner));
    for (int side = 0; side < 2; ++side) {
        out.push_back(Primitive::capsule(j.shoulder[side], j.elbow[side], 0.045 * s * b, p.shirt, owner));
        out.push_back(Primitive::capsule(j.elbow[side], j.hand[side], 0.037 * s * b, p.shirt, owner));
        // The hand goes on from the wrist in the direction of the forearm.
        const Vec3 palm = j.hand[side] + (j.hand[side] - j.elbow[side]).normalized() * (0.04 * s);
        out.push_back(Primitive::capsule(j.hand[side], palm, 0.042 * s, p.skin, owner));
        out.push_back(Primitive::capsule(j.hip[side], j.knee[side], 0.07 * s * b, p.trousers, owner));
        out.push_back(Primitive::capsule(j.knee[side], j.ankle[side], 0.05 * s * b, p.trousers, owner));
        out.push_back(Primitive::capsule(j.heel[side], j.toe[side], 0.037 * s, p.shoes, owner));
    }
}
