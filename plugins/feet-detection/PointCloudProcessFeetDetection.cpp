/*
 * Runs the feet finder on each actor of a frame and carries what it remembers of an actor on to
 * the next. computeFeetPositions gathers points and image rows, passes them to findFeet with the
 * actor's own track, and fills the maps that the getters read. Time between frames comes from the
 * synchronizer, so it has to be set before that call. computeSpeeds works afterwards on the
 * movement stored there. init() drops everything learnt from frames but leaves the settings alone.
 */
#include "PointCloudProcessFeetDetection.h"

#include "PluginParameters.h"
#include "mroAbstractProcessFactory.h"

#include <algorithm>
#include <cmath>
#include <vector>

mroAbstractProcess* createPointCloudProcessFeetDetection()
{
    return new PointCloudProcessFeetDetection;
}

// Both constructors give the base a PointCloudProcessFeetDetectionPrivate: d_func() casts d_ptr to
// that type without a check, so every method relies on it.
PointCloudProcessFeetDetection::PointCloudProcessFeetDetection()
    : vyrAbstractProcessFeetDetection(new PointCloudProcessFeetDetectionPrivate)
{
}

PointCloudProcessFeetDetection::PointCloudProcessFeetDetection(const PointCloudProcessFeetDetection& other)
    : vyrAbstractProcessFeetDetection(new PointCloudProcessFeetDetectionPrivate(
          *static_cast<const vyrAbstractProcessPrivate*>(other.d_ptr)))
{
    const auto* o = static_cast<const PointCloudProcessFeetDetectionPrivate*>(other.d_ptr);
    PointCloudProcessFeetDetectionPrivate* d = d_func();
    // The private constructor used above takes only the base part, so the fields added by this
    // class are copied one by one; a new field left out here would start at its default in every
    // clone.
    d->settings = o->settings;
    d->lowestRow = o->lowestRow;
    d->actors = o->actors;
    d->states = o->states;
    d->feet = o->feet;
    d->legs = o->legs;
    d->speeds = o->speeds;
}

PointCloudProcessFeetDetection::~PointCloudProcessFeetDetection() = default;

bool PointCloudProcessFeetDetection::registered()
{
    return mroAbstractProcessFactory::instance()->registerProcessType(
        QStringLiteral("PointCloudProcessFeetDetection"), createPointCloudProcessFeetDetection,
        QStringLiteral("vyrAbstractProcessFeetDetection"));
}

QString PointCloudProcessFeetDetection::identifier() const
{
    return QStringLiteral("PointCloudProcessFeetDetection");
}

PointCloudProcessFeetDetection* PointCloudProcessFeetDetection::clone() const
{
    return new PointCloudProcessFeetDetection(*this);
}

void PointCloudProcessFeetDetection::init()
{
    PointCloudProcessFeetDetectionPrivate* d = d_func();
    // Negative tells findFeet that the lowest row is unknown, and lets std::max take the first row
    // seen.
    d->lowestRow = -1;
    d->actors.clear();
    d->states.clear();
    d->feet.clear();
    d->legs.clear();
    d->speeds.clear();
}

void PointCloudProcessFeetDetection::setParameterFile(std::string path)
{
    FeetSettings& s = d_func()->settings;
    vyr::PluginParameters parameters("PointCloudProcessFeetDetection");
    // Each name is tied to its setting and allowed range before read() runs. A value out of range
    // leaves the setting as it was: smoothing 0 is below 0.01, so 0.35 stays.
    parameters.add("ankleHeight", s.ankleHeight, 0.0, 300.0);
    parameters.add("bandLow", s.bandLow, 0.0, 1000.0);
    parameters.add("bandHigh", s.bandHigh, 1.0, 1500.0);
    parameters.add("legHeight", s.legHeight, 1.0, 1500.0);
    parameters.add("surfaceOffset", s.surfaceOffset, 0.0, 200.0);
    parameters.add("maxLegTilt", s.maxLegTilt, 0.0, 80.0);
    parameters.add("legSpread", s.legSpread, 1.0, 5000.0);
    parameters.add("legRadius", s.legRadius, 1.0, 1000.0);
    parameters.add("minLegPoints", s.minLegPoints, 1, 100000);
    parameters.add("stillDistance", s.stillDistance, 0.0, 500.0);
    parameters.add("smoothing", s.smoothing, 0.01, 1.0);
    parameters.add("maxMissing", s.maxMissing, 0, 10000);
    parameters.add("maxFootSpeed", s.maxFootSpeed, 1.0, 100000.0);
    parameters.add("oneLegShare", s.oneLegShare, 0.0, 1.0);
    parameters.add("maxFootAcceleration", s.maxFootAcceleration, 1.0, 1.0e9);
    parameters.add("minFeetDistance", s.minFeetDistance, 0.0, 1000.0);
    parameters.add("edgeRows", s.edgeRows, 0, 10000);
    parameters.read(path);
}

void PointCloudProcessFeetDetection::setActorList(std::list<QSharedPointer<const vyrDataActor> > actors)
{
    d_func()->actors = std::move(actors);
}

void PointCloudProcessFeetDetection::computeFeetPositions(std::vector<double> groundPlane)
{
    PointCloudProcessFeetDetectionPrivate* d = d_func();
    d->feet.clear();
    d->legs.clear();
    d->speeds.clear();

    // Each actor's points and their image rows (none when the pixels do not
    // match the voxels one for one); the image's lowest row is learnt from
    // every actor of the frame before any feet are sought.
    struct Points
    {
        // A plain pointer is enough, since d->actors holds the shared pointers throughout the
        // call.
        const vyrDataActor* actor;
        std::vector<cv::Point3f> points;
        std::vector<int> rows;
    };
    std::vector<Points> all;
    for (const QSharedPointer<const vyrDataActor>& actor : d->actors) {
        if (!actor)
            continue;
        Points entry{actor.data(), {}, {}};
        std::list<cv::Point3f> voxels;
        actor->getVoxels(voxels);
        entry.points.assign(voxels.begin(), voxels.end());
        std::list<cv::Point> pixels;
        actor->getPixels(pixels);
        if (pixels.size() == voxels.size())
            for (const cv::Point& p : pixels) {
                entry.rows.push_back(p.y);
                // This only grows until init(): if an earlier frame reached row 479, a frame
                // reaching only row 300 leaves it at 479.
                d->lowestRow = std::max(d->lowestRow, p.y);
            }
        all.push_back(std::move(entry));
    }

    // Built afresh and swapped in at the end, so an actor that is absent or gives no feet in this
    // frame loses its track and its middle.
    std::map<int, PointCloudProcessFeetDetectionPrivate::ActorState> states;
    for (const Points& entry : all) {
        const int id = int(entry.actor->getIdent());
        // Only actors that gave feet are in states, so a second actor with the same identifier is
        // still tried when the first gave none.
        if (states.count(id))
            continue; // one actor per identifier and frame
        auto previous = d->states.find(id);
        PointCloudProcessFeetDetectionPrivate::ActorState state =
            previous != d->states.end() ? previous->second : PointCloudProcessFeetDetectionPrivate::ActorState();

        // Milliseconds to seconds, 33 ms giving 0.033; a new actor passes 0, which findFeet takes
        // as unknown.
        const double seconds = state.hasMiddle ? 0.001 * double(state.stamp.msecsTo(d->synchronizer)) : 0.0;
        FeetResult found = findFeet(entry.points, groundPlane, d->settings, state.track, seconds, entry.rows,
                                    d->lowestRow);
        if (!found.found) {
            continue; // the actor starts afresh when its feet are seen again
        }

        d->feet[id] = std::make_pair(found.feet[0], found.feet[1]);
        auto& legs = d->legs[id];
        legs.first.swap(found.legs[0]);
        legs.second.swap(found.legs[1]);

        // A foot not known (not a number) leaves the other as the middle.
        const bool known[2] = {std::isfinite(found.feet[0].x), std::isfinite(found.feet[1].x)};
        const cv::Point3f middle = known[0] && known[1] ? (found.feet[0] + found.feet[1]) * 0.5f
                                                        : found.feet[known[0] ? 0 : 1];
        // The state is a copy of the previous frame's, so both are reset. An actor without an
        // earlier middle then keeps elapsed at 0, which gives speed 0 here and makes computeSpeeds
        // pass it over.
        state.moved = 0.0f;
        state.elapsed = 0;
        if (state.hasMiddle) {
            state.moved = float(cv::norm(middle - state.middle));
            state.elapsed = state.stamp.msecsTo(d->synchronizer);
        }
        // Millimetres per millisecond times 1000: 50 mm in 100 ms gives 500 mm/s. Equal or
        // backward stamps give 0.
        d->speeds[id] = state.elapsed > 0 ? state.moved * 1000.0 / double(state.elapsed) : 0.0;
        // Middle and stamp are replaced only after the movement has been measured against the old
        // ones.
        state.middle = middle;
        state.stamp = d->synchronizer;
        state.hasMiddle = true;
        states[id] = state;
    }
    d->states.swap(states);
}

void PointCloudProcessFeetDetection::computeSpeeds(float rate)
{
    PointCloudProcessFeetDetectionPrivate* d = d_func();
    // Written as a negation so that a rate that is not a number is turned away too.
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return;
    for (auto& entry : d->speeds) {
        const auto state = d->states.find(entry.first);
        // Starts from the stored movement, not the present speed, so repeated calls do not build
        // up: 50 mm at 30 frames per second gives 1500 mm/s each time.
        if (state != d->states.end() && state->second.elapsed > 0)
            entry.second = double(state->second.moved) * double(rate);
    }
}

std::map<int, std::pair<std::list<cv::Point3_<float> >*, std::list<cv::Point3_<float> >*> >
PointCloudProcessFeetDetection::getLegsPoints()
{
    std::map<int, std::pair<std::list<cv::Point3f>*, std::list<cv::Point3f>*> > result;
    // The loop must go by reference: the pointers lead into the stored lists, which init() clears
    // as well.
    for (auto& entry : d_func()->legs)
        result[entry.first] = std::make_pair(&entry.second.first, &entry.second.second);
    return result;
}

std::map<int, std::pair<cv::Point3_<float>, cv::Point3_<float> > > PointCloudProcessFeetDetection::getFeetPositions()
{
    return d_func()->feet;
}

std::map<int, double> PointCloudProcessFeetDetection::getSpeed()
{
    return d_func()->speeds;
}
