#pragma once

#include "monitoring/MonitoringSettings.h"
#include "monitoring/StampText.h"
#include "vyrDataEvent.h"

#include <QSharedPointer>

#include <chrono>
#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <vector>

class CSynchronizer;

// Urgent events and the walking-test results go to an outside receiver as
// plain text lines over TCP (host and port from the program's settings,
// keys EventStreamingSocketConnectionURL and EventStreamingSocketConnectionPort).
//
// An event line, short form: id,name,begin,end
//                 long form:  patient,id,actor,name,begin,end
// each ending with "\n". A backslash, comma, carriage return or line break
// inside the patient identifier or the event name is written as "\\",
// "\,", "\r" or "\n", so no field can start another field or line.

// Events whose alarm level is exactly "URGENT", by identifier: the event
// first reported under the identifier, whose end stamp later reports
// move on. An entry leaves when its line is composed.
extern std::map<int, QSharedPointer<vyrDataEvent>> g_listOfEventsToNotify;

// Composed lines go to the receiver on a sending thread of their own, so
// that a slow, stalled or absent receiver never holds the frame loop. Lines
// the receiver has not acknowledged wait, oldest first, and go out in front
// of the next ones (or again after a pause); at most MaxUndeliveredLines
// wait, the oldest dropped beyond that.
constexpr std::size_t MaxUndeliveredLines = 1000;

// The text with "\", ",", "\r" and "\n" escaped by a backslash.
std::string escapeStreamField(const std::string& text);

// The event's line in the form selected by MessageFormat ("WITHPATIENTID"
// exactly: the long line; anything else: the short line).
std::string eventLine(const MonitoringSettings& settings, const vyrDataEvent& event);

// Sends the message to host:port over a connection of its own, on the
// calling thread. A failure is printed as "Communication Exception: " and
// its text on standard error; nothing is thrown.
void sendMsg(const MonitoringSettings& settings, std::string message, std::string host, std::string port);

// Called once per frame with the frame's events: queues the urgent ones and
// hands over, to be sent as one message behind any undelivered lines, the
// lines of the queued events that lie more than 5 whole seconds from the
// reference time (the end of the list's last event, or the current time for
// an empty list). Returns without waiting for the receiver.
// Programs that trace their streaming (the folder and mixed-input forms)
// ignore an empty list and print every step.
void manageEventStreaming(const MonitoringSettings& settings, std::list<QSharedPointer<vyrDataEvent>> events);

// Sends the undelivered lines once more (to the receiver of the settings)
// and waits for that, a few seconds
// at most; called at the end of the run. Lines that still cannot be
// delivered are reported and dropped. False when any line of the run was
// lost: not delivered by now, or dropped from a full queue.
bool flushEventStreaming(const MonitoringSettings& settings);

// The lines not yet delivered, oldest first.
std::vector<std::string> undeliveredEventLines();
// Waits, at most `limit`, until the sending thread has no attempt in
// progress or due; true when that is so.
bool waitForEventStreaming(std::chrono::milliseconds limit);
// Forgets the queued events and the undelivered lines.
void clearEventStreaming();

// The walking-test result lines of the completed-walk texts (single-task
// walk first, dual-task walk second), five lines per walk; an empty text
// (a walk found but not measured) gives none and is said not detected.
std::vector<std::string> eventsToBeSent(const MonitoringSettings& settings, std::vector<std::string> walks);

// Hands the result lines over as one message, when there are lines and
// event streaming is enabled; flushEventStreaming() at the end of the run
// waits for them.
void sendWalkAnalysis(const MonitoringSettings& settings, std::vector<std::string> lines);
