#pragma once

#include "vyrAbstractProcessFakeTracker.h"
#include "vyrDataActor.h"
#include "vyrDataPhysicalObject.h"

#include <list>

class FakeTrackerProcessFakeTrackerPrivate : public vyrAbstractProcessFakeTrackerPrivate
{
public:
    FakeTrackerProcessFakeTrackerPrivate() = default;
    explicit FakeTrackerProcessFakeTrackerPrivate(const vyrAbstractProcessPrivate& base)
        : vyrAbstractProcessFakeTrackerPrivate(base)
    {
    }
    ~FakeTrackerProcessFakeTrackerPrivate() override = default;

    // The current actors: survivors of the previous frame first, then the
    // actors of identifiers seen for the first time.
    std::list<QSharedPointer<vyrDataActor> > actors;
};

// The identity tracker: the identifier a detector gave an object is the
// identifier of its actor. An actor is created when its identifier first
// appears, refreshed while the identifier is present (its trajectory grows
// by the process's stamp) and dropped in the first frame without it.
//
// Per frame: setSynchronizer with the frame's stamp, setPhysicalObjs with
// the frame's objects, then getActors.
class FakeTrackerProcessFakeTracker : public vyrAbstractProcessFakeTracker
{
    Q_OBJECT
public:
    FakeTrackerProcessFakeTracker();
    // Takes the stamp and parameters; the actor list shares the other's actors.
    FakeTrackerProcessFakeTracker(const FakeTrackerProcessFakeTracker& other);
    ~FakeTrackerProcessFakeTracker() override;

    // Copies the toolkit's process part only.
    FakeTrackerProcessFakeTracker& operator=(const FakeTrackerProcessFakeTracker& other);

    // Registers the process type with the process factory.
    static bool registered();

    QString identifier() const override;

    void setPhysicalObjs(const PhysicalObjs& objects) override;
    // The current actors, shared with the process (no copy is made).
    const std::list<QSharedPointer<const vyrDataActor> > getActors() const override;

private:
    FakeTrackerProcessFakeTrackerPrivate* d_func() { return static_cast<FakeTrackerProcessFakeTrackerPrivate*>(d_ptr); }
    const FakeTrackerProcessFakeTrackerPrivate* d_func() const
    {
        return static_cast<const FakeTrackerProcessFakeTrackerPrivate*>(d_ptr);
    }
};

mroAbstractProcess* createFakeTrackerProcessFakeTracker();

// The steps of setPhysicalObjs. Identifiers compare as 32-bit values: the
// object identifier -1 belongs to the actor identifier 4294967295.
using FakeTrackerActors = std::list<QSharedPointer<vyrDataActor> >;

// The first actor with the identifier, or the end of the list.
FakeTrackerActors::iterator findActor(unsigned int id, FakeTrackerActors& actors);
// The first object with the identifier, or the end of the list.
PhysicalObjs::const_iterator getPhysicalObj(const PhysicalObjs& objects, unsigned int id);
// Identifier, type, boxes, position, a trajectory point at the stamp (unless
// one of that millisecond exists), skeleton and a copy of the pixels.
void updateActor(const vyrDataPhysicalObject& object, vyrDataActor& actor, const CSynchronizer& stamp);
// For each identifier: the first actor updated from the first object.
void updateActors(const PhysicalObjs& objects, const std::list<int>& ids, FakeTrackerActors& actors,
                  const CSynchronizer& stamp);
// Drops every actor whose identifier is not in the list.
void removeActors(const std::list<int>& ids, FakeTrackerActors& actors);
// For each identifier: a new actor filled from the first object, appended.
void addActors(const PhysicalObjs& objects, const std::list<int>& ids, FakeTrackerActors& actors,
               const CSynchronizer& stamp);
