/*
 * Turns each frame's detected objects into actors that keep their identity from frame to frame by
 * identifier alone, with no matching by position. setPhysicalObjs sorts the incoming identifiers
 * into known and fresh, then passes both lists to free functions that update, drop and append in
 * the process's one actor list. The stamp must be set before that call, since it dates the
 * trajectory points. Lookups are linear searches in which the first match wins, which decides how
 * repeated identifiers behave.
 */
#include "FakeTrackerProcessFakeTracker.h"

#include "mroAbstractProcessFactory.h"
#include "vyrLog.h"

#include <algorithm>

mroAbstractProcess* createFakeTrackerProcessFakeTracker()
{
    return new FakeTrackerProcessFakeTracker;
}

FakeTrackerActors::iterator findActor(unsigned int id, FakeTrackerActors& actors)
{
    return std::find_if(actors.begin(), actors.end(),
                        [id](const QSharedPointer<vyrDataActor>& a) { return a->getIdent() == id; });
}

PhysicalObjs::const_iterator getPhysicalObj(const PhysicalObjs& objects, unsigned int id)
{
    return std::find_if(objects.begin(), objects.end(), [id](const vyrDataPhysicalObject& o) {
        return static_cast<unsigned int>(o.getId()) == id;
    });
}

void updateActor(const vyrDataPhysicalObject& object, vyrDataActor& actor, const CSynchronizer& stamp)
{
    actor.setIdent(static_cast<unsigned int>(object.getId()));
    actor.setType(object.getType());
    actor.setBoundingBox3D(object.getBoundingBox3D());
    actor.setBoundingBox2D(object.getBoundingBox2D());
    // Set before updateTrajectory, which records the current position: the other way round, the
    // point at this stamp would hold the previous frame's position.
    actor.setCurrentPosition(object.getPosition());
    actor.updateTrajectory(stamp);
    actor.setSkeleton(object.getSkeleton());
    std::list<cv::Point> pixels;
    object.getPixels(pixels);
    actor.setPixels(pixels); // the actor's previous pixels end in `pixels` and go
}

void updateActors(const PhysicalObjs& objects, const std::list<int>& ids, FakeTrackerActors& actors,
                  const CSynchronizer& stamp)
{
    for (int id : ids) {
        const unsigned int key = static_cast<unsigned int>(id);
        const auto object = getPhysicalObj(objects, key);
        const auto actor = findActor(key, actors);
        // An identifier listed twice, as for objects 9, 9, 4 with actor 9 present, updates the
        // same actor twice from the same first object.
        if (object != objects.end() && actor != actors.end())
            updateActor(*object, **actor, stamp);
    }
}

void removeActors(const std::list<int>& ids, FakeTrackerActors& actors)
{
    // With an empty list nothing is found, so a frame without known identifiers clears all earlier
    // actors.
    actors.remove_if([&ids](const QSharedPointer<vyrDataActor>& a) {
        return std::find(ids.begin(), ids.end(), static_cast<int>(a->getIdent())) == ids.end();
    });
}

void addActors(const PhysicalObjs& objects, const std::list<int>& ids, FakeTrackerActors& actors,
               const CSynchronizer& stamp)
{
    for (int id : ids) {
        const auto object = getPhysicalObj(objects, static_cast<unsigned int>(id));
        if (object == objects.end())
            continue;
        QSharedPointer<vyrDataActor> actor(new vyrDataActor);
        updateActor(*object, *actor, stamp);
        actors.push_back(actor);
    }
}

FakeTrackerProcessFakeTracker::FakeTrackerProcessFakeTracker()
    : vyrAbstractProcessFakeTracker(new FakeTrackerProcessFakeTrackerPrivate)
{
}

// The cast picks the private class's constructor from the base part, which leaves the actor list
// empty; the body then fills it. The lists are separate afterwards, but an update to a shared
// actor shows in both processes.
FakeTrackerProcessFakeTracker::FakeTrackerProcessFakeTracker(const FakeTrackerProcessFakeTracker& other)
    : vyrAbstractProcessFakeTracker(new FakeTrackerProcessFakeTrackerPrivate(
          *static_cast<const vyrAbstractProcessPrivate*>(other.d_func())))
{
    d_func()->actors = other.d_func()->actors;
}

FakeTrackerProcessFakeTracker::~FakeTrackerProcessFakeTracker() = default;

FakeTrackerProcessFakeTracker& FakeTrackerProcessFakeTracker::operator=(const FakeTrackerProcessFakeTracker& other)
{
    mroAbstractProcess::copy(other);
    if (other.identifier() != identifier()) {
        VYR_LOG(17) << "Copy can't be done at the vyrAbstractProcessAcquisitor level.";
    }
    return *this;
}

bool FakeTrackerProcessFakeTracker::registered()
{
    return mroAbstractProcessFactory::instance()->registerProcessType(
        QStringLiteral("FakeTrackerProcessFakeTracker"), createFakeTrackerProcessFakeTracker, QStringLiteral("vyrAbstractProcessFakeTracker"));
}

QString FakeTrackerProcessFakeTracker::identifier() const
{
    return QStringLiteral("FakeTrackerProcessFakeTracker");
}

void FakeTrackerProcessFakeTracker::setPhysicalObjs(const PhysicalObjs& objects)
{
    FakeTrackerProcessFakeTrackerPrivate* d = d_func();
    std::list<int> known;
    std::list<int> fresh;
    // Sorted before the list changes, so a new identifier given twice enters fresh twice and
    // yields two actors.
    for (const vyrDataPhysicalObject& object : objects) {
        const int id = object.getId();
        if (findActor(static_cast<unsigned int>(id), d->actors) != d->actors.end())
            known.push_back(id);
        else
            fresh.push_back(id);
    }
    // Removal must come before adding, because fresh identifiers are not in known and their actors
    // would be dropped at once. With actors 3, 7 and objects 7, 9: 7 is updated, 3 dropped, 9
    // appended.
    updateActors(objects, known, d->actors, d->synchronizer);
    removeActors(known, d->actors);
    addActors(objects, fresh, d->actors, d->synchronizer);
}

const std::list<QSharedPointer<const vyrDataActor> > FakeTrackerProcessFakeTracker::getActors() const
{
    // The list is built anew, so later frames don't alter its membership, though they do change
    // the actors it points to.
    std::list<QSharedPointer<const vyrDataActor> > actors;
    for (const QSharedPointer<vyrDataActor>& actor : d_func()->actors)
        actors.push_back(actor);
    return actors;
}
