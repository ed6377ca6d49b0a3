#pragma once

// Golden runs of the frame chain: what the people detection, the tracker and
// the event recognition give frame by frame, written as text with every
// number to its last digit, and compared with the files stored under
// testdata/golden/. With the environment variable VYR_UPDATE_GOLDEN set to
// 1 the files are written instead (see testdata/golden/README.md).

#include "PhysicalObjs.h"
#include "vyrDataActor.h"
#include "vyrDataEvent.h"
#include "vyrDataLinkedPhysicalObject.h"

#include <QSharedPointer>

#include <list>
#include <ostream>
#include <string>

namespace golden {

// One line per detected object: type, image box, 3-D box and information,
// skeleton, and the pixel and voxel lists by count and digest.
void printObjects(std::ostream& out, const PhysicalObjs& objects);

// Node identifiers are written less `nodeBase` (the tracker's counter is
// library-wide: a run's nodes are numbered from its first).

// One line per node: identifier, box, and its father links (father's
// identifier and the link's reliability).
void printNodes(std::ostream& out, const std::list<QSharedPointer<vyrDataLinkedPhysicalObject>>& nodes,
                long nodeBase);

// One line per actor: identifier, reliability, speed, type, boxes, position,
// 3-D information, the identifiers of its linked objects, and its trajectory
// (points, first and last entry, digest of every point).
void printActors(std::ostream& out, const std::list<QSharedPointer<vyrDataActor>>& actors, long nodeBase);

// One line per event: name, type, level, actor, begin, end, confidence,
// duration and latency.
void printEvents(std::ostream& out, const std::list<QSharedPointer<vyrDataEvent>>& events);

// Compares the text with testdata/golden/<name>; a difference fails the
// running test at its first differing line and leaves the text in the test's
// working folder as <name>.actual. With VYR_UPDATE_GOLDEN=1 the file is
// written instead.
void expectMatchesFile(const std::string& name, const std::string& text);

} // namespace golden
