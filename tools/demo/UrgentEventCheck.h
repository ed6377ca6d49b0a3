#pragma once

#include "vyrDataEvent.h"

#include <QSharedPointer>

#include <list>
#include <map>
#include <string>
#include <vector>

class SceneDescription;

// The urgent events of a run (level "URGENT", and "VERYURGENT" or above)
// against what the scene's people truly did: whether each one is a real one,
// as the clinician called by it would judge.
// - "Lying" is real when the person its actor follows lies in one of the
//   event's frames;
// - "SitsThenStands" is real when that person stands up from sitting within
//   the event (from its begin to half a second after its end) and the
//   event begins after the person's previous stand-up (it pairs the
//   stand-up with the sitting it ends, not with an older one); each stand-up
//   makes one event real, a second event for it is false.
// An actor following no person (a ghost, a merge) raises no real event.
// Urgent events of other names are counted apart, unjudged.
class UrgentEventCheck
{
public:
    // follows: the scene person each actor follows (ActorMatch), or null:
    // then every actor is taken for the scene's first person.
    UrgentEventCheck(const SceneDescription& scene, const std::list<QSharedPointer<vyrDataEvent>>& events,
                     const std::map<int, int>* follows = nullptr);

    int urgent = 0, falseUrgent = 0;         // level "URGENT"
    int veryUrgent = 0, falseVeryUrgent = 0; // "VERYURGENT" and above
    int unjudged = 0;                        // urgent events of other names
    // The false ones: name, level, actor, begin and end (seconds from the
    // scene's start), one a line.
    std::string describeFalse() const;

private:
    std::vector<std::string> m_false;
};
