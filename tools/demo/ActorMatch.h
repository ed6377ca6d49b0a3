#pragma once

#include <QString>

#include <map>

// Which of a scene's people each actor of a run follows, from the run's
// tracked people (its mobile-object file) and the scene's ground-truth
// actors (the generator's "mobiles.xml"), frame by frame at the same stamps:
// in each frame an actor is nearest to one person's floor position, within
// `reach` millimetres, or to nobody. An actor follows the person it is nearest
// to in more than half of its frames; an actor that follows nobody (a ghost
// of the background, two people merged most of the time) is left out.
class ActorMatch
{
public:
    // Actor identifier to person identifier; empty when a file cannot be read.
    static std::map<int, int> match(const QString& tracked, const QString& truth, double reach = 1000);
};
