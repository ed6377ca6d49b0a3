#pragma once

#include "monitoring/MonitoringSettings.h"

#include <string>

// Stores one frame's actor XML text and event text as one row each, with
// the database settings of `settings` (those of the first call: the
// connection is opened then). A failure prints
// "Error at storing Actor/Event Record into the database" (with the
// reason, in the recorder's form) on standard output and is not retried:
// that frame's rows are lost (recorded in lostOutputs(), with the reason),
// the next frame tries again. Never throws.
// The connection is kept from one frame to the next. A server that does not
// answer holds the frame loop a few seconds at most (DbFrameStore's limits),
// and the frames of the pause that follows fail at once.
void dbStore(const MonitoringSettings& settings, std::string actorXml, std::string eventText);

// Opens dbStore's connection before the first frame, so that a server
// that cannot be reached or a refused login stops the program before it
// starts. False, with "The database <dbName> at <dbHost>:<port> cannot be
// written: " and the client library's reason on the standard error stream,
// when it cannot be opened.
bool openDbStore(const MonitoringSettings& settings);

// "the database <dbName> at <dbHost>:<port>".
std::string dbStoreName(const MonitoringSettings& settings);

// Closes the connection kept by dbStore; the next call opens a new one
// with the settings then in force.
void closeDbStore();
