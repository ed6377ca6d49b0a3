#pragma once

#include "CSynchronizer.h"
#include "vyrAbstractProcessEventRecognition.h"
#include "vyrDataActor.h"
#include "vyrDataEvent.h"

#include <QSharedPointer>
#include <QString>

#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace evr {

// The folder of the room's description files.
std::string dataFolder();
// The folder of the built operator plug-ins.
std::string operatorFolder();

// Loads the process plug-ins of the plug-in folder (once) and creates the
// process by its type name; null when the type is not provided.
std::unique_ptr<vyrAbstractProcessEventRecognition> createProcess();

using Entries = std::vector<std::pair<std::string, std::string> >;

// The entries of the room's parameter file with the operator folder of the
// build, the event log in `folder` and the changes of `overrides` (an entry
// with an empty value is left out).
Entries roomParameters(const std::string& folder, const Entries& overrides = Entries());
// Writes a parameter file (OpenCV storage XML) holding the entries as
// written (values are taken literally, quote strings yourself).
std::string writeParameters(const std::string& path, const Entries& entries);

// Copies the sample configuration's event-recognition folder (that of the
// monitoring programs) into `folder` as "cp -r" would, points its parameter
// file at the operators of the build and at an event log in the copy, sets
// the changes of `overrides` (values taken literally) and returns the
// parameter file's path; empty when an entry is missing from the file.
std::string copySampleConfiguration(const std::string& folder, const Entries& overrides = Entries());

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

CSynchronizer stamp(unsigned int frame, int hour, int minute, int second, int millisecond);

// A person-like actor: box (x, y, w, h), position and 3-D size.
QSharedPointer<const vyrDataActor> actor(unsigned int ident, const std::string& type, int x, int y, int w, int h,
                                         float px, float py, float pz, float height, float width, float depth);

// One line per event: every field, in the order of the event's setters.
std::string describe(const std::list<QSharedPointer<vyrDataEvent> >& events);

} // namespace evr
